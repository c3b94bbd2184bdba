#include "page/aftermath.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include <vorlan_editor/complete.hpp>
#include <vorlan_layout/placed_again.hpp>

#include "find/find_commands.hpp"
#include "page/page_follow.hpp"
#include "page/page_geometry.hpp"
#include "page/page_lines.hpp"
#include "page/scene_places.hpp"
#include "rail/rail_data.hpp"
#include "readthrough/run.hpp"
#include "serial/first_pages.hpp"

namespace vorlan::editing {
namespace {

using vorlan_core::element::ElementKind;

using vorlan_layout::typeset::Document;
using vorlan_layout::typeset::PageRow;
using vorlan_layout::typeset::RowKind;

// The top of a Line row's first line; none when the row names no line.
std::optional<float> row_top(const Document& doc, const PageGeometry& g, const PageRow& row,
                             std::uint64_t page) {
  if (row.shaped < doc.shaped.size() && doc.shaped[row.shaped] &&
      row.line_start < doc.shaped[row.shaped]->layout.lines.size())
    return g.y_of(page, doc.shaped[row.shaped]->layout.lines.box(row.line_start).top + row.y);
  return std::nullopt;
}

void offer_completion(App& app) {
  const auto& sel = app.editor.selection;
  app.completion.reset();
  app.completion_row = 0;
  app.completion_moved = false;
  if (!sel.is_collapsed()) return;
  app.completion =
      vorlan_editor::complete::complete(app.editor.script, sel.focus.block, sel.focus.offset);
}

Task scroll_pages(App& app, float target) {
  app.scroll_y = std::max(target, 0.0f);
  app.render_visible();
  return Task::scroll_to("pages", std::nullopt, app.scroll_y);
}

}  // namespace

PageGeometry page_geometry(const App& app) {
  PageGeometry g;
  g.scale = app.shown_zoom() * page_geometry::kPxPerPt;
  g.page_height = app.document.page_height;
  g.pitch = app.page_pitch();
  return g;
}

// The page lines and scene tops are always those of app.document, at the zoom in effect: every
// other change of the layout or the zoom measures them whole (App::mark_pages).
void relayout(App& app) {
  std::optional<vorlan_layout::typeset::PlacedAgain> placed;
  const auto touched = app.editor.take_touched();
  if (!serial::relayout_first_pages(app, touched, placed))
    app.document = vorlan_layout::typeset::retypeset(*app.typesetter, app.editor.script,
                                                     std::move(app.document), touched, placed);
  // The pages in view are drawn again only where their lines changed.
  const auto visible =
      page_geometry::visible_pages(app.scroll_y, app.viewport_height, app.page_pitch());
  std::vector<ChangedRows> changed;
  follow_layout(app.page_lines, app.document, app.page_slots, placed, {visible.first, visible.last},
                changed);
  follow_scene_positions(app, placed);
  ++app.layout_pass;
  follow_kept_rail_data(app, touched, placed);
  pages::draw_changed_rows(app, changed);
  app.render_visible();
}

std::vector<float> scene_positions(const App& app) {
  return scene_tops_of(scene_places(app.document, app.editor.script.blocks), page_geometry(app));
}

std::vector<float> scene_tops_of(const std::vector<ScenePlace>& places, const PageGeometry& g) {
  std::vector<float> tops;
  tops.reserve(places.size());
  for (const auto& place : places)
    tops.push_back(place.page == ScenePlace::kUnplaced ? 0.0f : g.y_of(place.page, place.y));
  return tops;
}

namespace {

// Whether tops[from, to) rise from the one before them to the one after, none unplaced (0).
bool rising(const std::vector<float>& tops, std::size_t from, std::size_t to) {
  from = std::min(from, tops.size());
  to = std::clamp(to, from, tops.size());
  if (from < to && !(tops[from] > 0)) return false;
  const auto a = tops.begin() + std::ptrdiff_t(from > 0 ? from - 1 : 0);
  const auto b = tops.begin() + std::ptrdiff_t(std::min(to + 1, tops.size()));
  return std::is_sorted(a, b);
}

}  // namespace

void take_scene_positions(App& app) {
  take_scene_positions(app, scene_places(app.document, app.editor.script.blocks));
}

void take_scene_positions(App& app, const std::vector<ScenePlace>& places) {
  app.scene_tops = scene_tops_of(places, page_geometry(app));
  app.scene_tops_rising = rising(app.scene_tops, 0, app.scene_tops.size());
}

// The headings on the pages not placed again are the same, at the same tops, and the tops rise
// with the pages, so those before and after the span are found by their values. Whether the tops
// rise is kept with them: only the span placed again is looked at.
void follow_scene_positions(App& app,
                            const std::optional<vorlan_layout::typeset::PlacedAgain>& placed) {
  auto& tops = app.scene_tops;
  if (!placed || !app.scene_tops_rising) {
    take_scene_positions(app);
    return;
  }
  const auto g = page_geometry(app);
  const auto& doc = app.document;
  const auto& blocks = app.editor.script.blocks;
  const std::uint64_t first = std::min<std::uint64_t>(placed->first, doc.pages.size());
  const std::uint64_t end = std::clamp<std::uint64_t>(placed->end, first, doc.pages.size());
  std::vector<float> middle;
  for (std::uint64_t q = first; q < end; ++q) {
    std::uint64_t last = vorlan_layout::typeset::kNoOwner;
    for (const auto& row : doc.pages[q].rows) {
      const std::uint64_t i = row.owner;
      if (row.kind != RowKind::Line || i == last || i >= blocks.size() ||
          blocks[i].kind != ElementKind::SceneHeading || doc.first_page_of(i) != q)
        continue;
      last = i;
      middle.push_back(row_top(doc, g, row, q).value_or(0));
    }
  }
  const auto a = std::lower_bound(tops.begin(), tops.end(), g.page_top(first));
  const auto b = std::lower_bound(a, tops.end(), g.page_top(end));
  const std::size_t from = std::size_t(a - tops.begin());
  if (std::size_t(b - a) == middle.size()) {  // as many headings there: nothing moves
    std::ranges::copy(middle, a);
  } else {
    tops.insert(tops.erase(a, b), middle.begin(), middle.end());
  }
  app.scene_tops_rising = rising(tops, from, from + middle.size());
}

namespace {

// What follows every change of the script, however it was made: a comparison of the script that
// was is gone, the pages follow, a reading run stops (the voice sample reads no line of it and
// goes on) and the find bar's matches are found again. The panels that name a block follow it
// at the end of the message (block_pins.hpp).
void script_changed(App& app) {
  app.compare.reset();
  relayout(app);
  if (app.read_through.session && !readthrough::is_voice_test(app))
    (void)app.update(Message::read_stop());
  (void)find::refresh_matches(app, false);
}

}  // namespace

Task after_change(App& app, Before was) {
  if (app.editor.revision != was.revision) {
    script_changed(app);
    offer_completion(app);
  } else if (app.editor.selection != was.selection) {
    app.completion.reset();
  } else {
    return Task::none();
  }
  return caret_into_view(app);
}

Task after_panel_change(App& app, Before was) {
  if (app.editor.selection.focus != was.selection.focus) return after_change(app, was);
  if (app.editor.revision != was.revision) {
    script_changed(app);
    offer_completion(app);
  }
  return Task::none();
}

Task caret_into_view(App& app) {
  const auto& focus = app.editor.selection.focus;
  const auto caret = app.document.caret(focus.block, focus.offset);
  if (!caret) return Task::none();
  const auto g = page_geometry(app);
  const float top = g.y_of(caret->page, caret->top);
  const float bottom = g.y_of(caret->page, caret->bottom);
  const float margin = app.focus_mode ? 64 : 78;
  float target = 0;
  if (app.typewriter) {
    target = (top + bottom) / 2 - app.viewport_height / 2;
    if (std::abs(target - app.scroll_y) <= 1) return Task::none();
  } else if (top < app.scroll_y + 64) {
    target = top - 128;
  } else if (bottom > app.scroll_y + app.viewport_height - margin) {
    target = bottom - app.viewport_height + margin + 64;
  } else {
    return Task::none();
  }
  return scroll_pages(app, target);
}

Task back_to_caret(App& app) {
  const auto& focus = app.editor.selection.focus;
  const auto caret = app.document.caret(focus.block, focus.offset);
  if (!caret) return Task::none();
  const auto g = page_geometry(app);
  return scroll_pages(
      app, g.y_of(caret->page, (caret->top + caret->bottom) / 2) - app.viewport_height / 2);
}

CaretAway caret_away(const App& app) {
  const auto& focus = app.editor.selection.focus;
  const auto caret = app.document.caret(focus.block, focus.offset);
  if (!caret) return CaretAway::InView;
  const auto g = page_geometry(app);
  if (app.scroll_y > g.y_of(caret->page, caret->bottom)) return CaretAway::Above;
  if (g.y_of(caret->page, caret->top) > app.scroll_y + app.viewport_height) return CaretAway::Below;
  return CaretAway::InView;
}

Task page_jump(App& app, bool down, bool extend) {
  const auto focus = app.editor.selection.focus;
  const auto caret = app.document.caret(focus.block, focus.offset);
  if (!caret || app.document.pages.empty()) return Task::none();
  const auto g = page_geometry(app);
  float step = std::max(0.85f * app.viewport_height, g.pitch / 4);
  if (!down) step = -step;
  const float target = g.y_of(caret->page, (caret->top + caret->bottom) / 2) + step;
  const auto last = static_cast<std::int64_t>(app.document.pages.size()) - 1;
  const auto page = std::clamp<std::int64_t>(
      static_cast<std::int64_t>(std::floor((target - 32) / g.pitch)), 0, last);
  const float y = std::clamp((target - g.page_top(std::uint64_t(page))) / g.scale, 0.0f,
                             app.document.page_height);
  const auto selection = app.editor.selection;
  app.editor.click(app.document, std::uint64_t(page), extend, caret->x, y);
  if (app.editor.selection == selection) app.editor.move_to_document_edge(down, extend);
  app.completion.reset();
  Task scroll = scroll_pages(app, app.scroll_y + step);
  return Task::batch({std::move(scroll), caret_into_view(app)});
}

void after_reorder(App& app) {
  script_changed(app);
  app.completion.reset();
}

Task move_completion(App& app, std::int32_t step) {
  if (!app.completion || app.completion->suggestions.empty()) return Task::none();
  const auto n = static_cast<std::int64_t>(app.completion->suggestions.size());
  const auto row = (static_cast<std::int64_t>(app.completion_row) + step) % n;
  app.completion_row = static_cast<std::size_t>(row < 0 ? row + n : row);
  app.completion_moved = true;
  return Task::none();
}

Task accept_completion(App& app, std::size_t index) {
  auto offer = std::move(app.completion);
  app.completion.reset();
  app.completion_row = 0;
  app.completion_moved = false;
  if (!offer || index >= offer->suggestions.size()) return Task::none();
  const auto was = before(app);
  app.editor.replace_text(offer->block, offer->range.start, offer->range.end,
                          offer->suggestions[index]);
  return after_change(app, was);
}

}  // namespace vorlan::editing
