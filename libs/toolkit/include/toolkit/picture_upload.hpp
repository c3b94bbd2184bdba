#pragma once
// Which pixel rows of a picture a GPU texture needs so that it shows the
// picture's current version, given the version it last received.
#include <cstdint>
#include <vector>

#include <toolkit/picture.hpp>

namespace toolkit {

struct RowSpan {
  std::uint32_t start = 0;  // half-open, in rows
  std::uint32_t end = 0;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

struct UploadPlan {
  bool whole = false;         // every row; `rows` then holds the one span 0..height
  std::vector<RowSpan> rows;  // in the order to write them; empty: nothing to send
  friend bool operator==(const UploadPlan&, const UploadPlan&) = default;
};

// fresh: the texture was just made (or remade at another size) and holds nothing.
// uploaded: the picture version the texture last received.
// History ranges newer than `uploaded` are sent as they come, repeats included;
// ranges are cut to the picture's height and empty ones dropped. Everything is
// sent when the texture is fresh, when it holds a later version than the picture
// (the picture was replaced), or when the history no longer reaches back to it.
UploadPlan plan_upload(const Pixels& pixels, bool fresh, std::uint64_t uploaded);

}  // namespace toolkit
