#include "page/line_window.hpp"

#include <vorlan_layout/idle_lines.hpp>

#include <algorithm>

#include "app/app.hpp"

namespace vorlan::pages {
namespace {

namespace typeset = vorlan_layout::typeset;

// Paragraphs looked at each time the window moves, besides those of the pages it left: a stretch
// of the layout chosen by where the window stands, so that as the view goes through the script
// the paragraphs queried far from it are laid aside again, and no move costs more than a fraction
// of a millisecond however long the script.
constexpr std::size_t kSweep = 4096;

void idle(const typeset::Document& doc, std::uint64_t paragraph) {
  if (paragraph < doc.shaped.size() && doc.shaped[paragraph])
    typeset::idle_lines(*doc.shaped[paragraph]);
}

}  // namespace

// A whole layout needs no pass of its own: it was laid aside as it was shaped (lay_out_whole), or
// it is a kept or imported layout, laid aside when it was made.
void keep_lines_near(App& app, std::uint64_t first, std::uint64_t last) {
  auto& window = app.line_window;
  const auto& doc = app.document;
  const bool same = window.shaped == doc.shaped.data();
  if (same && first >= window.first && last < window.end) return;
  const std::uint64_t from = first > kLinePagesAround ? first - kLinePagesAround : 0;
  const std::uint64_t to = last + 1 + kLinePagesAround;
  const auto near = [&](std::uint64_t page) { return page >= from && page < to; };
  // The pages left behind. A paragraph that runs on into the window is made again when queried.
  if (same) {
    const std::uint64_t end = std::min<std::uint64_t>(window.end, doc.pages.size());
    for (std::uint64_t p = window.first; p < end; ++p)
      if (!near(p))
        for (const auto& row : doc.pages[p].rows) idle(doc, row.shaped);
  }
  const std::size_t count = doc.shaped.size();
  if (count > 0) {
    std::size_t i = std::size_t(from * kSweep) % count;
    for (std::size_t k = 0; k < std::min(kSweep, count); ++k, i = (i + 1) % count)
      if (i >= doc.first_pages.size() || !near(doc.first_pages[i])) idle(doc, i);
  }
  window.first = from;
  window.end = to;
  window.shaped = doc.shaped.data();
}

void lay_out_whole(App& app) {
  auto& typesetter = *app.typesetter;
  typesetter.idle_as_shaped = true;
  app.document = typesetter.typeset(app.editor.script);
  typesetter.idle_as_shaped = false;
}

}  // namespace vorlan::pages
