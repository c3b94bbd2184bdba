#pragma once
// The pages whose paragraphs keep Pango's lines in the open document. A long script keeps the
// plain copy of every paragraph's lines (enough to draw and paginate), but Pango's own lines,
// glyph strings and character facts, some half of what its layout holds, only for the paragraphs
// of the pages near the view; the others are made again, the same, when a query reaches them
// (a click, a caret, a find hit), and laid aside again once the view has moved on.
#include <cstdint>

namespace vorlan {

struct App;

// Pages either side of those in view whose paragraphs keep their lines.
inline constexpr std::uint64_t kLinePagesAround = 8;

struct LineWindow {
  std::uint64_t first = 0;  // pages, end exclusive
  std::uint64_t end = 0;
  // The paragraph list of the layout it stands for: a whole layout makes a list of its own, and
  // an edit's relayout keeps the list and shapes again only what the edit touched, by the caret.
  const void* shaped = nullptr;
};

}  // namespace vorlan

namespace vorlan::pages {

// After the view or the layout changed: when the pages in view (first to last, inclusive) are
// not inside the window, it is set around them, and the paragraphs of the pages it left and a
// stretch of the others are laid aside. Interface thread only.
void keep_lines_near(App& app, std::uint64_t first, std::uint64_t last);
// A whole layout of the open script, its paragraphs laid aside as they are shaped: the pages in
// view make their lines again when first queried.
void lay_out_whole(App& app);

}  // namespace vorlan::pages
