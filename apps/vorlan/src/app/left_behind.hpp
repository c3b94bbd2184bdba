#pragma once
// What a document leaves behind when another takes its place: its editor (the script and its
// undo history), its layout, the band lists of its pages (which hold its paragraphs), what the
// typesetter kept of it (its record of the layout and its shape cache) and the script its last
// automatic copy was written from. A long script's hundreds of thousands of blocks and paragraphs
// take long enough to free that the frame showing the new document would wait for them, so
// App::update hands them to a worker once the message that replaced them is handled, which frees
// them a share at a time (free_left_behind). The paragraphs' Pango layouts come back to this
// thread, which frees them a share at a time too (files/released_layouts.hpp).
#include <memory>
#include <vector>

#include <vorlan_core/script.hpp>
#include <vorlan_editor/editor.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/kept_layout.hpp>
#include <vorlan_layout/shape_cache.hpp>

#include "page/page_lines.hpp"

namespace vorlan {

struct LeftBehind {
  std::vector<vorlan_editor::Editor> editors;
  std::vector<vorlan_layout::typeset::Document> documents;
  std::vector<PageLines> page_lines;
  std::vector<vorlan_layout::typeset::KeptLayout> kept;
  std::vector<vorlan_layout::typeset::ShapeCache> caches;
  std::vector<std::shared_ptr<vorlan_core::script::Script>> copied;
};

// Frees everything in `left`, on a worker, a few hundred elements at a time with a short rest
// after each share. The memory was taken on the window's thread, so each free takes that thread's
// allocator lock: freed all at once, the window's own allocations would queue behind it for as
// long as it lasts (tens of milliseconds at a key), where the rests leave the lock free.
void free_left_behind(LeftBehind& left);

}  // namespace vorlan
