#pragma once
// The one check every writer of a file passes before it writes (saves, copies, exports, print,
// the breakdown): never over a document another window holds, never over the open document but
// by its own save, never over a folder or anything else that is not a plain file, and only under
// a name the file system takes.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vorlan_core/beside_name.hpp>

#include "app/app.hpp"

namespace vorlan::files {

// The longest file name the usual file systems take, in bytes.
constexpr std::size_t kNameMax = 255;
// What the writers add to a name for the files they make beside it while writing (the store's
// journal of its file beside the target is the longest), with room to spare.
constexpr std::size_t kBesideRoom = 40;
static_assert(kBesideRoom >= vorlan_core::beside::kExtraBytes);
// The longest name the program suggests, so that a file saved under it can be written.
constexpr std::size_t kWritableName = kNameMax - kBesideRoom;

enum class Writer : std::uint8_t {
  Save,   // the open document's own save or copy: it may write over its own file
  Other,  // an export, the breakdown, a printed copy, a recovery copy
};

// Whether the writer may write `target`; the reason to show when not (in the interface language).
[[nodiscard]] std::expected<void, std::string> may_write(const App& app,
                                                         const std::filesystem::path& target,
                                                         Writer writer);
// The notice of an export the gate refused: "Couldn’t export: " and the reason.
std::string export_refused(const App& app, std::string_view reason);

}  // namespace vorlan::files
