#pragma once
// The memo element's widget and what it keeps in its tree node.
#include <optional>

#include <toolkit/element.hpp>
#include <toolkit/quiet_widget.hpp>

namespace toolkit::detail {

// What a memo's tree node keeps: the last layout and what it was made from.
struct MemoState {
  std::optional<std::uint64_t> laid_out;  // the key
  Limits limits;
  Size viewport;
  TextDefaults text;
  LayoutNode node;
};

class MemoWidget final : public QuietWidget {
 public:
  MemoWidget(std::uint64_t key, Length width, Length height)
      : key_(key), width_(width), height_(height) {}
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  std::uint64_t tag() const override;
  std::any state() const override { return MemoState{}; }
  std::uint64_t key() const { return key_; }

 private:
  std::uint64_t key_;
  Length width_, height_;
};

// The memo widget of an element, if it is a memo.
const MemoWidget* memo_of(const Element& e);

}  // namespace toolkit::detail
