// The page canvas: the page column inside the "pages" scrollable, each page card a stack of its
// picture and its overlay, with the canvas controls layered above.
#include "page/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include "annotations/title_page/title_hint.hpp"
#include "editing/pointer.hpp"
#include "files/import.hpp"
#include "interface/picture_keys.hpp"
#include "interface/pieces.hpp"
#include "interface/row_heights.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/text_cut.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "page/find_views.hpp"
#include "page/ime.hpp"
#include "page/import_bar.hpp"
#include "page/page_geometry.hpp"
#include "readthrough/readthrough.hpp"
#include "readthrough/views/view.hpp"

namespace vorlan::view {
namespace {

using toolkit::Fill;
using toolkit::Fixed;
namespace geo = page_geometry;

// One page above the viewport and two below it.
std::pair<std::size_t, std::size_t> overlay_window(const App& app, float pitch) {
  const std::size_t count = app.page_slots.size();
  if (!(pitch > 0)) return {0, 0};
  float first = std::max(std::floor((app.scroll_y - 32) / pitch), 0.0f);
  first = std::max(first - 1, 0.0f);
  float end = std::max(std::ceil((app.scroll_y + app.viewport_height) / pitch), 0.0f) + 2;
  return {std::min(std::size_t(std::min(first, 1e9f)), count),
          std::min(std::size_t(std::min(end, 1e9f)), count)};
}

bool caret_hidden_by_overlay(const App& app) {
  return app.command_bar || app.versions || app.keywords_open || app.note_scene || app.profile ||
         app.export_open || app.shortcuts_open || app.tutorial || app.new_script_open ||
         app.rename || (app.find && app.find->has_keyboard);
}

bool caret_drawn(const App& app) {
  if (!app.window_focused || caret_hidden_by_overlay(app)) return false;
  const bool idle = app.clock.now() - app.last_input >= std::chrono::seconds(60);
  return app.caret_blink || !app.editor.selection.is_collapsed() || idle;
}

// The block of the line a reading run is speaking now; none between lines, while paused on
// none, and for the voice test's sample sentence.
std::optional<std::size_t> reading_block(const App& app) {
  const auto& session = app.read_through.session;
  if (!session) return std::nullopt;
  const auto* playing = std::get_if<readthrough::Playing>(&session->state);
  if (!playing || !playing->current || *playing->current >= session->lines.size())
    return std::nullopt;
  const std::size_t block = session->lines[*playing->current].block;
  if (block >= app.editor.script.blocks.size()) return std::nullopt;
  return block;
}

std::size_t script_text_size(const App& app, std::size_t block) {
  return app.editor.script.blocks[block].text.size();
}

page::Rect rect_of(const vorlan_layout::locate::Rect& r) {
  return {r.x0, r.y0, r.x1, r.y1};
}

// The edited title field's label, then "right-click for options"; none unless a title field is
// being edited.
std::optional<std::string> title_hint(const App& app) {
  const auto& fields = app.editor.script.title_page.fields;
  if (!app.title_edit || app.title_edit->field >= fields.size()) return std::nullopt;
  const i18n::Strings& s = i18n::strings_for(app.ui_language);
  const std::pair<std::string_view, std::string_view> labels[] = {
      {"Title", s.field_title},
      {"Credit", s.field_credit},
      {"Author", s.field_author},
      {"Source", s.field_source},
      {"Episode title", s.field_episode_title},
      {"Draft date", s.field_draft},
      {"Contact", s.field_contact}};
  const std::string& key = fields[app.title_edit->field].key;
  std::string_view label = key;
  for (const auto& [known, shown] : labels)
    if (vorlan_core::text::equals_ignore_ascii_case(key, known)) label = shown;
  return std::string(label) + " \u00B7 " + std::string(s.right_click_for_options);
}

// How far the bottom bar reaches up from the canvas's foot while it is shown: its 44 px bar over
// an 18 px padding.
constexpr float kBottomBarRoom = 18 + 44;
// A pill by the caret in a canvas of `area`: its top at `y` (its bottom, when `above`), and from
// 8 px before the caret's `x` on into the line: rightwards on a left-to-right line, leftwards on a
// right-to-left one.
Element bubble(Element text, toolkit::Padding inner, toolkit::Size area, float x, float y,
               bool above, bool rtl) {
  const float width = std::isfinite(area.width) ? area.width : x + 8;
  const float height = std::isfinite(area.height) ? area.height : y;
  toolkit::Padding outer{0};
  if (rtl)
    outer.right = std::max(width - (x + 8), 0.0f);
  else
    outer.left = std::max(x - 8, 0.0f);
  if (above)
    outer.bottom = std::max(height - y, 0.0f);
  else
    outer.top = std::max(y, 0.0f);
  return toolkit::container(
      toolkit::container(std::move(text), {.padding = inner, .style = theme::pill}),
      {.padding = outer,
       .width = Fill,
       .height = Fill,
       .align_x = rtl ? toolkit::Align::End : toolkit::Align::Start,
       .align_y = above ? toolkit::Align::End : toolkit::Align::Start});
}

// What the input-method layer shows by the caret: the composition, else the edited title
// field's hint.
struct CaretBubble {
  std::optional<std::string> preedit;
  std::optional<std::string> hint;
  bool rtl = false;                       // the caret's line runs right to left
  float foot_room = 0;                    // kept free at the canvas's foot (the bottom bar)
  std::optional<toolkit::Point> hint_at;  // the hint's top-left corner
  std::vector<toolkit::Rect> text;        // the script's lines around the caret, on the canvas
};

// About the hint pill's size, letters counted 6.5 px wide, for the title page to place it.
toolkit::Size hint_size(const std::string& hint) {
  const bool arabic = ui::has_arabic_script(hint);
  return {float(text_cut::char_count(hint)) * 6.5f + 18, arabic ? 27.0f : 19.0f};
}

// The composition's pill at a text size, and its size as laid out.
struct Pill {
  float size = 15;
  toolkit::Padding inner{2, 8, 2, 8};
  toolkit::Size box{};
};

Pill measured_pill(const std::string& text, float size, toolkit::Padding inner) {
  Pill pill{size, inner, {}};
  const auto& p = theme::p();
  pill.box.width = ui::line_width(text, false, size) + inner.left + inner.right;
  pill.box.height = ui::laid_out_height(
      toolkit::container(ui::any_script(text, p.text, false, size), {.padding = inner}),
      pill.box.width + 1);
  return pill;
}

// Whether a box of the canvas leaves every line of the script in sight (a pixel of touching
// allowed).
bool covers_no_text(const toolkit::Rect& box, const std::vector<toolkit::Rect>& text) {
  return std::ranges::none_of(text, [&](const toolkit::Rect& t) {
    const toolkit::Rect over = box.intersection(t);
    return over.width > 1 && over.height > 1;
  });
}

// The composition where it hides none of the script: in the caret's line itself, from the caret
// on, set to the line's height (where the line has nothing after the caret); else just under the
// caret's line; else just over it; and where each of those would hide words, in the line after
// all, over no more than the words after the caret on its own line; over the line when the line
// itself is under the bottom bar. Else the title field's hint above the caret.
std::optional<Element> ime_bubble(const CaretBubble& b, const toolkit::Rect& caret,
                                  toolkit::Size area) {
  const auto& p = theme::p();
  if (b.preedit) {
    const std::string& text = *b.preedit;
    const float floor_y =
        std::isfinite(area.height) ? area.height - b.foot_room : std::numeric_limits<float>::max();
    // A box `w` wide from `lead` px before the caret on into the line.
    auto span = [&](float w, float lead, float top, float h) {
      const float x = b.rtl ? caret.x + lead - w : caret.x - lead;
      return toolkit::Rect{x, top, w, h};
    };
    auto free = [&](const toolkit::Rect& box) {
      return box.y >= 0 && box.bottom() <= floor_y && covers_no_text(box, b.text);
    };
    // In the line: the text shrunk until the pill is no taller than the line.
    Pill in_line = measured_pill(text, 15, {0, 4, 0, 4});
    if (in_line.box.height > caret.height && in_line.box.height > 0) {
      const float size = std::max(std::floor(15 * caret.height / in_line.box.height), 9.0f);
      in_line = measured_pill(text, size, {0, 4, 0, 4});
    }
    const float line_top = caret.y + (caret.height - in_line.box.height) * 0.5f;
    const toolkit::Rect inline_box = span(in_line.box.width, 0, line_top, in_line.box.height);
    auto draw = [&](const Pill& pill, const toolkit::Rect& box, float lead) {
      // `bubble` stands the pill 8 px before the x it is given.
      const float x = b.rtl ? caret.x + lead - 8 : caret.x - lead + 8;
      return bubble(ui::any_script(text, p.text, false, pill.size), pill.inner, area, x, box.y,
                    false, b.rtl);
    };
    if (free(inline_box)) return draw(in_line, inline_box, 0);
    const Pill floating = measured_pill(text, 15, {2, 8, 2, 8});
    const toolkit::Rect below =
        span(floating.box.width, 8, caret.bottom() + 4, floating.box.height);
    if (free(below)) return draw(floating, below, 8);
    const toolkit::Rect above =
        span(floating.box.width, 8, caret.y - 4 - floating.box.height, floating.box.height);
    if (free(above)) return draw(floating, above, 8);
    if (inline_box.bottom() <= floor_y) return draw(in_line, inline_box, 0);
    const toolkit::Rect over_bar =
        span(floating.box.width, 8, std::min(caret.y, floor_y) - 4 - floating.box.height,
             floating.box.height);
    if (over_bar.y < 0) return draw(in_line, inline_box, 0);
    return draw(floating, over_bar, 8);
  }
  // The hint's corner is the title page's to choose (it keeps the hint off the other lines);
  // the bubble stands 8 px before the x it is given.
  if (b.hint && b.hint_at)
    return bubble(ui::any_script(*b.hint, p.text_secondary, false, 11), {1, 8, 1, 8}, area,
                  b.hint_at->x + 8, b.hint_at->y, false, false);
  return std::nullopt;
}

// Whether the line the input method composes in runs right to left: the edited title field's
// text, else the caret's block, each by the script's language where it says nothing.
bool caret_line_rtl(const App& app) {
  const auto& script = app.editor.script;
  const bool urdu = script.settings.language == vorlan_core::lang::ScriptLanguage::Urdu;
  const auto& fields = script.title_page.fields;
  if (app.title_edit && app.title_edit->field < fields.size()) {
    switch (vorlan_core::lang::detect_direction(fields[app.title_edit->field].value)) {
      case vorlan_core::lang::Direction::RightToLeft:
        return true;
      case vorlan_core::lang::Direction::LeftToRight:
        return false;
      default:
        return urdu;
    }
  }
  const auto block = app.editor.selection.focus.block;
  return block < script.blocks.size() && script.blocks[block].direction(urdu);
}

// The cards the column builds: those near the viewport, or every one.
struct CardRange {
  std::size_t first = 0;
  std::size_t end = 0;
  float top = 32;     // of the first card, as the column places it
  float rest = 0;     // the space standing for the cards after the last one built
  float bottom = 32;  // below the last card built
};

// The column's height with `cards` cards (and the space `rest`, when there is one) stacked
// between the paddings `top` and `bottom` with a gap between each two, summed in the order the
// column layout sums them; `used` is the cards' heights so summed.
float column_height(std::size_t cards, float used, float rest, float top, float bottom) {
  std::size_t children = cards;
  if (rest > 0) used += rest, ++children;
  const float spacing = geo::kGap * float(children > 0 ? children - 1 : 0);
  return used + spacing + (top + bottom);
}

float cards_height(std::size_t cards, float card) {
  float used = 0;
  for (std::size_t i = 0; i < cards; ++i) used += card;
  return used;
}

// The sums of `count` cards `card` high, made again for another height and grown for more cards.
void follow_tops(CardTops& sums, std::size_t count, float card) {
  if (sums.card != card || sums.tops.empty()) {
    sums.card = card;
    sums.tops.assign(1, geo::kGap);
    sums.used.assign(1, 0.0f);
  }
  const float pitch = card + geo::kGap;
  sums.tops.reserve(count);
  while (sums.tops.size() < count) sums.tops.push_back(sums.tops.back() + pitch);
  sums.used.reserve(count + 1);
  while (sums.used.size() <= count) sums.used.push_back(sums.used.back() + card);
}

// The cards within a viewport above and below the one shown. Each card's top is the previous
// top plus a card and a gap, added one card at a time as the column places them, so a built card
// stands where it stands in the full column; the space after the last built card is sized so
// that the column is exactly as high as the full one. `sums` keeps those sums between frames.
CardRange card_range(std::size_t count, float card, float bottom, float scroll, float viewport,
                     bool every, CardTops& sums) {
  if (every || count == 0 || !(card > 0)) return {0, count, geo::kGap, 0, bottom};
  follow_tops(sums, count, card);
  const float full = column_height(count, sums.used[count], 0, geo::kGap, bottom);
  const float shown = std::clamp(scroll, 0.0f, std::max(full - viewport, 0.0f));
  const float margin = std::max(viewport, 0.0f);
  const float from = shown - margin, to = shown + viewport + margin;
  const float pitch = card + geo::kGap;
  const auto tops = std::span(sums.tops).first(count);
  CardRange r;
  // The first card that reaches `from`, or the last; then the first past `to`, and one at least.
  const auto reaching = std::ranges::partition_point(tops.first(count - 1),
                                                     [&](float top) { return top + card < from; });
  r.first = std::size_t(reaching - tops.begin());
  r.top = tops[r.first];
  const auto past =
      std::ranges::partition_point(tops.subspan(r.first), [&](float top) { return top <= to; });
  r.end = std::max(std::size_t(past - tops.begin()), r.first + 1);
  const std::size_t built = r.end - r.first;
  // With the last card built the bottom padding takes up any rounding of the shorter sum;
  // otherwise a space stands for the cards not built and their gaps. Either is first set by
  // difference, then moved by the float's least steps until the column is exactly as high as the
  // full one, so that its scroll range is the same to the last bit.
  const bool last = r.end == count;
  float& length = last ? r.bottom : r.rest;
  r.bottom = bottom;
  if (!last) r.rest = float(count - r.end) * pitch;
  const float built_height = cards_height(built, card);
  const auto height = [&] { return column_height(built, built_height, r.rest, r.top, r.bottom); };
  for (int step = 0; step < 8 && height() != full; ++step) {
    const float moved = length + (full - height());
    if (moved == length || !(moved > 0)) break;
    length = moved;
  }
  for (int step = 0; step < 64 && height() != full; ++step)
    length =
        std::nextafter(length, height() < full ? std::numeric_limits<float>::infinity() : 0.0f);
  return r;
}

// What the page column shows: each built slot's picture (none before it is first drawn) and
// overlay, from slot `range.first` on. A preview's pages (files/import.hpp) have no overlays: no
// caret, nothing to click.
struct PageCards {
  std::vector<std::shared_ptr<const gpu::PageRaster>> pictures;
  std::vector<std::shared_ptr<const page::PageOverlay>> overlays;  // one a picture, or none
  CardRange range;
  float width = 0;
  float height = 0;
  theme::PageShadow shadow;
  bool preview = false;
};

Element page_column(const PageCards& c) {
  std::vector<Element> cards;
  cards.reserve(c.pictures.size() + 1);
  for (std::size_t k = 0; k < c.pictures.size(); ++k) {
    const std::size_t i = c.range.first + k;
    const std::uint64_t key = c.preview ? picture_key::preview_page(i) : picture_key::page(i);
    Element picture = c.pictures[k] ? page_picture(key, c.pictures[k], c.width, c.height)
                                    : toolkit::space(Fixed(c.width), Fixed(c.height));
    std::vector<Element> layers{std::move(picture)};
    if (k < c.overlays.size())
      layers.push_back(
          toolkit::canvas(c.overlays[k], {.width = Fixed(c.width), .height = Fixed(c.height)}));
    cards.push_back(toolkit::container(
        toolkit::stack(std::move(layers)), {.style = [shadow = c.shadow](const auto&) {
          return toolkit::ContainerStyle{
              .background = toolkit::Background{toolkit::Color{1, 1, 1, 1}},
              .shadow = {shadow.color, {shadow.x, shadow.y}, shadow.blur}};
        }}));
  }
  if (c.range.rest > 0) cards.push_back(toolkit::space(toolkit::Shrink, Fixed(c.range.rest)));
  return toolkit::column(std::move(cards), {.spacing = geo::kGap,
                                            .padding = {c.range.top, 32, c.range.bottom, 32},
                                            .align_x = toolkit::Align::Center});
}

// The "pages" scrollable around the column of `cards`, each `pw` wide.
Element pages_scroller(std::shared_ptr<const PageCards> cards, float pw, bool urdu_script) {
  return toolkit::responsive([cards = std::move(cards), pw, urdu_script](toolkit::Size size) {
    const float width = std::isnan(size.width) ? pw + 64 : std::max(pw + 64, size.width);
    return toolkit::scrollable(
        toolkit::container(page_column(*cards),
                           {.width = Fixed(width), .align_x = toolkit::Align::Center}),
        {.id = "pages",
         .direction = toolkit::ScrollDirection::Both,
         .scrollbar = {6, 3, 6},
         .anchor_x = urdu_script ? toolkit::Anchor::End : toolkit::Anchor::Start,
         .on_scroll =
             [](const toolkit::Viewport& vp) { return std::any(Message::pages_scrolled(vp)); },
         .width = Fill,
         .height = Fill,
         .style = theme::scrollbar});
  });
}

Element canvas_ground(std::vector<Element> layers) {
  return toolkit::container(toolkit::stack(std::move(layers), {.width = Fill, .height = Fill}),
                            {.width = Fill, .height = Fill, .style = [](const toolkit::Theme&) {
                               return toolkit::ContainerStyle{.background = theme::p().background};
                             }});
}

// The canvas while a script being imported shows its first pages: those pages, scrolled as the
// open script's are, under the progress bar, and none of the controls that act on the open
// script.
Element preview_canvas(const App& app, const files::Import& import) {
  const auto& doc = import.preview->document;
  const float s = geo::shown_zoom(app.zoom, app.viewport_width, doc.page_width) * geo::kPxPerPt;
  const float pw = doc.page_width * s, ph = doc.page_height * s;
  auto cards = std::make_shared<PageCards>();
  cards->range = card_range(import.preview_slots.size(), ph, 32, app.scroll_y, app.viewport_height,
                            app.every_page_card, app.card_tops);
  for (std::size_t i = cards->range.first; i < cards->range.end; ++i)
    cards->pictures.push_back(import.preview_slots[i].raster);
  cards->width = pw;
  cards->height = ph;
  cards->shadow = theme::p().page_shadow;
  cards->preview = true;
  std::vector<Element> layers{pages_scroller(std::move(cards), pw, import.preview->urdu)};
  if (auto bar = import_bar(app)) layers.push_back(std::move(*bar));
  return canvas_ground(std::move(layers));
}

// The overlays of slots first..end, with only their own pages' entries.
std::vector<page::PageOverlay> overlays_of(const App& app, std::size_t first, std::size_t end);

}  // namespace

Element page_picture(std::uint64_t key, std::shared_ptr<const gpu::PageRaster> raster, float width,
                     float height) {
  return toolkit::image(toolkit::Picture{key, std::move(raster)},
                        {.width = Fixed(width), .height = Fixed(height)});
}

std::vector<page::PageOverlay> page_overlays(const App& app) {
  return overlays_of(app, 0, app.page_slots.size());
}

namespace {

std::vector<page::PageOverlay> overlays_of(const App& app, std::size_t first, std::size_t end) {
  const auto& doc = app.document;
  const float z = app.shown_zoom();
  const float s = z * geo::kPxPerPt;
  end = std::min(end, app.page_slots.size());
  first = std::min(first, end);
  std::vector<page::PageOverlay> out(end - first);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].page = first + i;
    out[i].zoom = s;
    if (app.paper_colours) {
      const auto& ink = app.paper_colours->ink;
      out[i].caret_color = page::OverlayColor{ink.r / 255.0f, ink.g / 255.0f, ink.b / 255.0f, 1};
    }
  }
  const auto put = [&](std::uint64_t page, auto fn) {
    if (page >= first && page < end) fn(out[page - first]);
  };

  // Caret or selection in the script, or in the title field being edited.
  const auto& sel = app.editor.selection;
  const auto& fields = app.editor.script.title_page.fields;
  if (app.title_edit && app.title_edit->field < fields.size()) {
    const auto& value = fields[app.title_edit->field].value;
    const auto back = [&](std::size_t at) {
      at = std::min(at, value.size());
      while (at > 0 && (static_cast<unsigned char>(value[at]) & 0xC0) == 0x80) --at;
      return at;
    };
    const std::size_t a = back(app.title_edit->anchor), c = back(app.title_edit->cursor);
    if (a != c) {
      for (const auto& r :
           doc.title_selection_rects(app.title_edit->field, std::min(a, c), std::max(a, c)))
        put(r.page, [&](auto& o) { o.selection.push_back(rect_of(r.rect)); });
    } else if (caret_drawn(app)) {
      if (auto caret = doc.title_caret(app.title_edit->field, c))
        put(caret->page, [&](auto& o) {
          o.caret = true;
          o.caret_x = caret->x, o.caret_top = caret->top, o.caret_bottom = caret->bottom;
        });
    }
  } else if (!sel.is_collapsed()) {
    // Only the boxes of the pages drawn: a selection of the whole script has thousands.
    const auto from = sel.start(), to = sel.end();
    for (const auto& r :
         doc.selection_rects_on(from.block, from.offset, to.block, to.offset, first, end))
      put(r.page, [&](auto& o) { o.selection.push_back(rect_of(r.rect)); });
  } else if (caret_drawn(app)) {
    // At a line break or a direction change the side the editor last put the caret on decides
    // where it is drawn, as it decides where the next move starts.
    const auto& side = app.editor.affinity;
    const bool upstream = side && side->block == sel.focus.block &&
                          side->offset == sel.focus.offset && side->upstream;
    if (auto caret = doc.caret_at(sel.focus.block, sel.focus.offset, upstream))
      put(caret->page, [&](auto& o) {
        o.caret = true;
        o.caret_x = caret->x, o.caret_top = caret->top, o.caret_bottom = caret->bottom;
      });
  }

  // The line being read aloud: its whole block.
  if (const auto block = reading_block(app))
    for (const auto& r : doc.selection_rects(*block, 0, *block, script_text_size(app, *block)))
      put(r.page, [&](auto& o) { o.reading.push_back(rect_of(r.rect)); });

  // Find matches and markers of the blocks that start in the window (or the page before it).
  const auto [near, far] = overlay_window(app, app.page_pitch());
  const auto in_window = [&, near = near, far = far](std::uint64_t block) {
    const auto page = doc.first_page_of(block);
    return page && ((*page >= near && *page < far) || (*page + 1 >= near && *page + 1 < far));
  };
  if (app.find)
    for (const auto& m : app.find->matches) {
      if (!in_window(m.block)) continue;
      for (const auto& r : doc.selection_rects(m.block, m.start, m.block, m.end))
        put(r.page, [&](auto& o) { o.find.push_back(rect_of(r.rect)); });
    }
  const auto& script = app.editor.script;
  const bool urdu = script.settings.language == vorlan_core::lang::ScriptLanguage::Urdu;
  const float gap = script.settings.scene_numbers ? 54.0f : 20.0f;
  // The blocks whose first line is on a page of the window or the page before it, read from
  // those pages' rows rather than from every block of the script, in block order.
  std::vector<std::uint64_t> starting;
  const std::size_t last_page = std::min<std::size_t>(far, doc.pages.size());
  for (std::size_t p = near > 0 ? near - 1 : 0; p < last_page; ++p)
    for (const auto& row : doc.pages[p].rows)
      if (row.kind == vorlan_layout::typeset::RowKind::Line && row.owner < script.blocks.size() &&
          doc.first_page_of(row.owner) == p)
        starting.push_back(row.owner);
  std::ranges::sort(starting);
  starting.erase(std::unique(starting.begin(), starting.end()), starting.end());
  for (const std::uint64_t b : starting) {
    const auto& block = script.blocks[b];
    if (!in_window(b)) continue;
    const bool has_note = block.kind == vorlan_core::script::ElementKind::SceneHeading &&
                          block.note.find_first_not_of(" \t\r\n") != std::string::npos;
    const bool has_comment =
        std::ranges::any_of(block.comments, [](const auto& c) { return !c.resolved; });
    // Most blocks carry no marker: their caret is not looked up.
    if (!has_note && !has_comment && block.alternates.empty()) continue;
    const auto caret = doc.caret(b, 0);
    if (!caret) continue;
    const float mid = (caret->top + caret->bottom) / 2;
    if (has_note) {
      // The caret at the heading's start stands at its first line's leading edge.
      const float x = block.direction(urdu) ? caret->x + gap : caret->x - gap;
      put(caret->page, [&](auto& o) { o.notes.push_back({x, mid, b}); });
    }
    if (has_comment)
      put(caret->page, [&](auto& o) {
        o.comments.push_back({urdu ? 30.0f : doc.page_width - 30, mid, b});
      });
    if (!block.alternates.empty())
      put(caret->page, [&](auto& o) {
        o.groups.push_back({b, block.alternates.size() + 1, block.alternate_at,
                            urdu ? 52.0f : doc.page_width - 52, mid, urdu});
      });
  }
  return out;
}

}  // namespace

}  // namespace vorlan::view

namespace vorlan {

using toolkit::Fill;
using toolkit::Fixed;

Element App::canvas() const {
  namespace geo = page_geometry;
  if (files::preview_of(*this)) return view::preview_canvas(*this, *import);
  const float s = shown_zoom() * geo::kPxPerPt;
  const float pw = document.page_width * s, ph = document.page_height * s;
  const float bottom = typewriter ? std::max(viewport_height * 0.5f, 32.0f) : 32.0f;
  const auto range = view::card_range(page_slots.size(), ph, bottom, scroll_y, viewport_height,
                                      every_page_card, card_tops);
  auto overlays = view::overlays_of(*this, range.first, range.end);

  // The column is built where the pages are laid out, from what each card shows, rather than
  // built here and copied at every layout.
  auto cards = std::make_shared<view::PageCards>();
  cards->range = range;
  cards->pictures.reserve(overlays.size());
  cards->overlays.reserve(overlays.size());
  for (std::size_t k = 0; k < overlays.size(); ++k) {
    cards->pictures.push_back(page_slots[range.first + k].raster);
    cards->overlays.push_back(std::make_shared<page::PageOverlay>(std::move(overlays[k])));
  }
  cards->width = pw;
  cards->height = ph;
  cards->shadow = theme::p().page_shadow;
  const bool urdu_script =
      editor.script.settings.language == vorlan_core::lang::ScriptLanguage::Urdu;
  Element pages = view::pages_scroller(std::move(cards), pw, urdu_script);

  // The input method composes at the page caret; with the caret elsewhere (a field of a panel
  // has the text) the layer stands aside.
  ime::Ime input;
  const auto caret = editing::ime_caret_rect(*this);
  input.active = caret.has_value();
  input.caret = caret.value_or(toolkit::Rect{});
  input.preedit = preedit;
  input.on_commit = [](std::string text) { return Message::ime_commit(std::move(text)); };
  input.on_preedit = [](std::string text) { return Message::ime_preedit(std::move(text)); };
  view::CaretBubble shown;
  if (caret) {
    if (preedit && !preedit->empty()) shown.preedit = *preedit;
    shown.hint = view::title_hint(*this);
    if (shown.hint)
      shown.hint_at = title_page::hint_place(*this, *caret, view::hint_size(*shown.hint));
    shown.rtl = view::caret_line_rtl(*this);
    shown.foot_room = view::bottom_bar_shown(*this) ? view::kBottomBarRoom : 0;
    if (shown.preedit) shown.text = editing::text_near_caret(*this);
  }
  // The canvas is as large as the pages' viewport.
  const auto bubble =
      caret ? view::ime_bubble(shown, *caret, {viewport_width, viewport_height}) : std::nullopt;
  Element composing = ime::layer(std::move(input));
  if (bubble) composing = toolkit::stack({std::move(composing), std::move(*bubble)});

  // Bottom to top: the pages; the bars and the element menu; the right-click menu; the
  // read-through player; the input method with the composition (above the bars, so that it is
  // seen at the foot of the canvas); the completion list, the find bar and the way back to the
  // caret.
  std::vector<Element> layers{std::move(pages)};
  for (auto& layer : view::canvas_controls(*this)) layers.push_back(std::move(layer));
  if (auto menu = view::context_menu_layer(*this)) {
    layers.push_back(view::click_away());
    layers.push_back(std::move(*menu));
  }
  if (auto reading = readthrough::view::read_player(*this)) layers.push_back(std::move(*reading));
  layers.push_back(std::move(composing));
  for (auto layer : {view::completion_popover(*this), view::find_bar(*this),
                     view::back_to_caret_button(*this), view::import_bar(*this)})
    if (layer) layers.push_back(std::move(*layer));
  return view::canvas_ground(std::move(layers));
}

}  // namespace vorlan
