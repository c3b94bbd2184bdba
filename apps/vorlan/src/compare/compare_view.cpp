// The comparison screen: the heading with its counts and actions, the two column titles and the
// changes grouped under their scene headings, or a short empty state when nothing changed.
#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include <toolkit/memo.hpp>
#include <toolkit/virtual_list.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "app/window/window.hpp"
#include "compare/compare_screen.hpp"
#include "files/versions_panel.hpp"
#include "interface/fit_text.hpp"
#include "interface/icons.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/panel.hpp"
#include "interface/kit/view_head_fit.hpp"
#include "interface/row_heights.hpp"
#include "interface/row_pitches.hpp"
#include "interface/screen_scroll.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::compare {

namespace diff = vorlan_core::diff;
using toolkit::Align;
using toolkit::Fill;
using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;

namespace {

// The kinds that paragraph() shows in capitals. The change is for display alone: the blocks keep
// their text, and the word comparison runs on that text as written.
bool upper_cased(ElementKind kind) {
  return kind == ElementKind::SceneHeading || kind == ElementKind::Character ||
         kind == ElementKind::Transition;
}

// The inset in pixels on the side where reading starts: paragraph() puts it on the left of a
// left-to-right block and on the right of a right-to-left one. Kinds without a case of their own
// sit flush.
float indent(ElementKind kind) {
  switch (kind) {
    case ElementKind::Character:
      return 60;
    case ElementKind::Parenthetical:
      return 44;
    case ElementKind::Dialogue:
      return 28;
    default:
      return 0;
  }
}

// The colour of a piece by its word tag, the cell's mode and the block's script.
toolkit::Color piece_colour(diff::Word word, std::uint8_t mode, bool arabic) {
  const auto& p = theme::p();
  switch (word) {
    case diff::Word::Same:
      return p.text;
    case diff::Word::Removed:
      // Mode 2 is a paragraph cut as a whole, so its text is muted; the danger colour is for
      // single words cut from a rewritten paragraph.
      return mode == 2 ? p.text_secondary : p.danger;
    case diff::Word::Added:
      // Added words get the accent colour only in a rewritten paragraph with Arabic script.
      // Elsewhere they keep the plain text colour, and in mode 0 the highlight from mark() sets
      // them apart.
      return mode == 0 && arabic ? p.accent_text : p.text;
  }
  return p.text;
}

// The colour comes in by value, so the palette's own entry keeps its alpha.
toolkit::Color with_alpha(toolkit::Color c, float alpha) {
  c.a = alpha;
  return c;
}

// Strike-through and highlights show changed words in either script, so that they never rest
// on colour alone.
void mark(toolkit::Span& span, diff::Word word, std::uint8_t mode) {
  const auto& p = theme::p();
  if (word == diff::Word::Removed && (mode == 0 || mode == 2)) span.strike = true;
  // Backgrounds go on single words in mode 0 only, where changed words stand among unchanged ones.
  // In modes 2 and 3 the whole paragraph has one tag, and the cell's own style sets it apart.
  if (word == diff::Word::Removed && mode == 0) span.background = with_alpha(p.danger, 0.14f);
  if (word == diff::Word::Added && mode == 0) span.background = with_alpha(p.accent, 0.32f);
}

// The word changes of a rewritten paragraph, kept from frame to frame while its two texts stay
// (per thread, cleared past 16384 paragraphs): the screen draws the same rows at every frame.
const diff::WordChanges& word_changes(std::string_view old_text, std::string_view new_text) {
  struct Kept {
    std::string old_text, new_text;
    diff::WordChanges words;
  };
  // One map per thread, so lookups need no lock.
  thread_local std::unordered_map<std::uint64_t, Kept> kept;
  const std::hash<std::string_view> hash;
  // The old text's hash is multiplied before the two are combined, so that the order of the texts
  // counts: a plain xor would give the pair (a, b) the key of (b, a), and two equal texts the key
  // 0.
  const std::uint64_t key = hash(old_text) * 0x9E3779B97F4A7C15ull ^ hash(new_text);
  // Two different pairs can share a key, so the kept texts are compared in full before the result
  // is used. On a mismatch the code below replaces the entry with the new pair.
  if (auto it = kept.find(key);
      it != kept.end() && it->second.old_text == old_text && it->second.new_text == new_text)
    return it->second.words;
  // Clearing destroys the entries that earlier calls returned references to. A caller must be done
  // with one result before it asks for the next, as change_row() is.
  if (kept.size() >= 16384) kept.clear();
  Kept& k = kept[key];
  k = {std::string(old_text), std::string(new_text), diff::words(old_text, new_text)};
  return k.words;
}

// The space in pixels after each row but the last. measure() adds it to a row's pitch and screen()
// draws it as a separate space; if the two differed, the rows would drift from their computed
// places.
constexpr float kRowGap = 6;

// Beyond the part in sight, the rows within this many pixels are built too: more than a turn of
// the wheel, so that rows never come into sight unbuilt while the view follows a scroll.
constexpr float kMargin = 240;

// Everything a row's height depends on but the width: its kind, its paragraphs' kinds and texts
// and the interface's direction.
std::string row_key(bool rtl, const Item& item, std::span<const Block> old_blocks,
                    std::span<const Block> blocks) {
  std::string key = rtl ? "compare rtl" : "compare";
  // Adds one paragraph as a separator, its kind and its text. An index past the end adds nothing;
  // change_row() draws such a row as an empty space.
  const auto add = [&](std::span<const Block> from, std::size_t at) {
    if (at >= from.size()) return;
    ((key += '\x1f') += char(from[at].kind)) += from[at].text;
  };
  if (const auto* h = std::get_if<Heading>(&item)) {
    (key += "\x1fheading\x1f") += h->text;
  } else if (const auto* c = std::get_if<diff::Changed>(&std::get<Change>(item).row)) {
    // The literal is split because a hex escape takes in every hex digit after it: written
    // together, the "c" of "changed" would become part of the escape. The same holds for "cut"
    // below.
    key +=
        "\x1f"
        "changed";
    add(old_blocks, c->old_index);
    add(blocks, c->new_index);
  } else if (const auto* r = std::get_if<diff::Removed>(&std::get<Change>(item).row)) {
    key +=
        "\x1f"
        "cut";
    add(old_blocks, r->old_index);
  } else if (const auto* a = std::get_if<diff::Added>(&std::get<Change>(item).row)) {
    key +=
        "\x1f"
        "new";
    add(blocks, a->new_index);
  }
  return key;
}

// The index is a position in the present script, so only cells of the "now" side are wrapped. A
// cut paragraph has no block there to jump to.
Element clickable(Element cell, std::size_t block) {
  return toolkit::mouse_area(std::move(cell), {.on_press = std::any(Message::compare_jump(block)),
                                               .interaction = toolkit::Interaction::Pointer});
}

// The icon is built at the first call and shared by later ones.
const toolkit::SvgSource& pencil() {
  static const toolkit::SvgSource icon = view::icons::stroked(
      R"(<path d="M4.25 15.75h11.5"/><path d="M11.75 4.25 14.25 6.75 8 13H5.5v-2.5Z"/>)"
      R"(<path d="M15.75 11.5l1.5 1.5"/>)");
  return icon;
}

Element heading_item(bool rtl, std::string_view text, float room) {
  // A heading that is empty or all spaces stands for the changes above the first scene, and gets a
  // fixed title in the interface's language instead of a blank line.
  const auto trimmed = vorlan_core::text::trim(text);
  const std::string shown =
      trimmed.empty()
          ? std::string(i18n::strings_for(rtl ? i18n::UiLang::Urdu : i18n::UiLang::English)
                            .before_first_scene)
          : vorlan_core::text::to_upper(trimmed);
  return toolkit::container(ui::aligned(rtl, ui::any_script(view::fit_line(shown, true, 12, room),
                                                            theme::p().text_secondary, true, 12)),
                            {.padding = {14, 0, 2, 0}, .width = Fill});
}

// The room the head has: the canvas beside the rail, less the screen's padding, at most the
// head's own width. Before the window reports its size the head takes its widest form.
float head_room(const App& app, float most) {
  if (!app.window_size) return most;
  // The 56 is the 28 px padding on both sides. With a rail of 200, a window of 1000 gives 744, and
  // one of 1400 gives 1144, held to a limit of 1120. A window narrower than rail and padding gives
  // 0, not a negative width.
  return std::clamp(app.window_size->width - view::rail_inset(app) - 56.0f, 0.0f, most);
}

// Builds the actions and, in step with them, their widths: entry i of one list must describe entry
// i of the other, since view_head_within() gets both to fit the head into the room.
Element head(const App& app, const Compare& c, float room) {
  const bool rtl = app.is_urdu();
  const auto& s = i18n::strings_for(app.ui_language);
  // A clock before 1970 counts as the epoch itself.
  const std::int64_t now = std::max<std::int64_t>(0, app.clock.unix_seconds());
  const std::string age = std::string(s.separator) + versions::ago(app.ui_language, c.created, now);
  std::vector<Element> actions;
  std::vector<float> widths;
  // Without changes there is nothing to count or to mark, so only the restore and back actions
  // remain.
  if (!c.items.empty()) {
    const std::string counts = s.compare_counts(app.ui_language, c.counts);
    widths.push_back(ui::line_width(counts, false, 12));
    actions.push_back(ui::label(counts, theme::p().text_secondary, 12));
    kit::Btn mark = kit::btn(rtl, kit::BtnKind::Ghost, s.mark_on_pages)
                        .with_press(std::any(Message::mark_since_version(c.id)));
    mark.size = kit::BtnSize::Small;
    mark.icon = pencil();
    // Measured after the size and icon are set, as both bear on the button's width.
    widths.push_back(kit::natural_width(mark));
    actions.push_back(mark.view());
  }
  kit::Btn restore = kit::btn(rtl, kit::BtnKind::Secondary, s.restore)
                         .with_press(std::any(Message::restore_version(c.id)));
  restore.size = kit::BtnSize::Small;
  widths.push_back(kit::natural_width(restore));
  actions.push_back(restore.view());
  // This button is built only for its width; the one that is shown comes from kit::back() below.
  kit::Btn back = kit::btn(rtl, kit::BtnKind::Secondary, s.back_to_pages).with_key("Esc");
  back.size = kit::BtnSize::Small;
  widths.push_back(kit::natural_width(back));
  actions.push_back(kit::back(rtl, std::any(Message::close_compare())));
  // The version's label is the writer's: it is cut with "…" before the age is.
  const float fixed =
      ui::line_width(std::string(s.since_prefix) + std::string(s.since_suffix) + age, false, 12);
  // The label gets what the fixed words leave: in a room of 400 with 150 of fixed text it is cut
  // to 250. When the fixed text alone is wider than the room, the label's share is 0.
  const std::string since = std::string(s.since_prefix) +
                            view::fit_line(c.label, false, 12, std::max(room - fixed, 0.0f)) +
                            std::string(s.since_suffix) + age;
  return kit::view_head_within(rtl, s.compare, ui::label(since, theme::p().text_tertiary, 12),
                               ui::line_width(since, false, 12), std::move(actions), widths, room);
}

// The palette is read inside the lambda, each time the style is asked for, so the fill follows a
// change of theme.
toolkit::ContainerStyleFn window_fill() {
  return [](const toolkit::Theme&) {
    return toolkit::ContainerStyle{.background = theme::p().background};
  };
}

}  // namespace

// Draws one cell from its pieces. The mode says what the cell is: 0 a rewritten paragraph, 2 one
// that was cut, 3 one that is new; mode 1 is the placeholder drawn by missing(). The block gives
// kind, script and direction, while the words shown come from the pieces alone.
Element paragraph(const Block& block, std::span<const diff::Piece> pieces, std::uint8_t mode) {
  const bool arabic = ui::has_arabic_script(block.text);
  const bool strong =
      block.kind == ElementKind::SceneHeading || block.kind == ElementKind::Character;
  const toolkit::Font font =
      ui::figtree(strong ? toolkit::Weight::Semibold : toolkit::Weight::Normal);
  std::vector<toolkit::Span> spans;
  bool arabic_face = false;
  for (const diff::Piece& piece : pieces) {
    const std::string text =
        upper_cased(block.kind) ? vorlan_core::text::to_upper(piece.text) : piece.text;
    // One piece can yield several spans, so the colour and the mark are put on each of them.
    for (toolkit::Span span : ui::script_spans(text, font, 13)) {
      span.color = piece_colour(piece.word, mode, arabic);
      mark(span, piece.word, mode);
      // A single span in the Arabic face is enough to give the whole paragraph the taller line
      // height of 1.75.
      if (span.font && span.font->family == ui::kArabicFamily) arabic_face = true;
      spans.push_back(std::move(span));
    }
  }
  const bool rtl =
      vorlan_core::lang::detect_direction(block.text) == vorlan_core::lang::Direction::RightToLeft;
  const bool to_end = block.kind == ElementKind::Transition;
  // A transition is set against the far side, so the two flags cancel out: left-to-right text goes
  // left and its transitions right, right-to-left text goes right and its transitions left.
  const bool right = rtl != to_end;
  Element text = toolkit::rich_text(
      std::move(spans), {.line_height = arabic_face ? 1.75f : 1.5f,
                         .align_x = right ? toolkit::TextAlign::Right : toolkit::TextAlign::Left,
                         .width = Fill});
  // The inner container carries the kind's inset and the outer one the cell's padding and fill, so
  // the fill spans the full cell however deep the text is set in.
  const float in = indent(block.kind);
  return toolkit::container(
      toolkit::container(std::move(text),
                         {.padding = {0, rtl ? in : 0, 0, rtl ? 0 : in}, .width = Fill}),
      {.padding = {10, 14}, .width = Fill, .style = theme::diff_cell(mode)});
}

// The cell opposite a paragraph that exists on one side only, with a short note in place of text.
Element missing(bool rtl, std::string_view text) {
  return toolkit::container(ui::aligned(rtl, ui::label(text, theme::p().text_tertiary, 11)),
                            {.padding = {10, 14}, .width = Fill, .style = theme::diff_cell(1)});
}

Element column_title(bool rtl, std::string_view title, std::optional<std::string_view> detail) {
  Element t = ui::strong(vorlan_core::text::to_upper(title), theme::p().text_tertiary, 11);
  std::vector<Element> parts{std::move(t)};
  if (detail) parts.push_back(ui::any_script(*detail, theme::p().text_tertiary, false, 11));
  Element line = ui::mirrored(rtl, std::move(parts));
  // The spacing is set on the finished row. This relies on ui::mirrored() returning a row:
  // std::get throws if the element holds other properties.
  std::get<toolkit::RowProps>(line.props).spacing = 8;
  return toolkit::container(ui::aligned(rtl, std::move(line)), {.padding = {0, 14}, .width = Fill});
}

// Lays one change out as two cells of equal standing, "then" and "now". A rewritten paragraph
// fills both; a cut or new one fills its own side and leaves a note on the other.
Element change_row(bool rtl, const Change& change, std::span<const Block> old_blocks,
                   std::span<const Block> blocks) {
  // A paragraph cut or added as a whole needs no word comparison: one piece with one tag covers
  // all its text.
  const auto whole = [](const Block& b, diff::Word word) {
    return std::vector<diff::Piece>{{word, b.text}};
  };
  Element then = toolkit::space(Fill, toolkit::Shrink);
  Element now = toolkit::space(Fill, toolkit::Shrink);
  if (const auto* c = std::get_if<diff::Changed>(&change.row)) {
    // The indexes are checked before the blocks are read, so a row that points past either list
    // becomes an empty space.
    if (c->old_index >= old_blocks.size() || c->new_index >= blocks.size()) return toolkit::space();
    // The reference is used up within this branch, before another call can clear or replace the
    // kept entry.
    const auto& words = word_changes(old_blocks[c->old_index].text, blocks[c->new_index].text);
    then = paragraph(old_blocks[c->old_index], words.old_pieces, 0);
    now = clickable(paragraph(blocks[c->new_index], words.new_pieces, 0), c->new_index);
  } else if (const auto* r = std::get_if<diff::Removed>(&change.row)) {
    if (r->old_index >= old_blocks.size()) return toolkit::space();
    then = paragraph(old_blocks[r->old_index], whole(old_blocks[r->old_index], diff::Word::Removed),
                     2);
    now = missing(rtl,
                  i18n::strings_for(rtl ? i18n::UiLang::Urdu : i18n::UiLang::English).legend_cut);
  } else if (const auto* a = std::get_if<diff::Added>(&change.row)) {
    if (a->new_index >= blocks.size()) return toolkit::space();
    then = missing(rtl,
                   i18n::strings_for(rtl ? i18n::UiLang::Urdu : i18n::UiLang::English).legend_new);
    now = clickable(
        paragraph(blocks[a->new_index], whole(blocks[a->new_index], diff::Word::Added), 3),
        a->new_index);
  } else {
    return toolkit::space();
  }
  std::vector<Element> cells;
  cells.push_back(std::move(then));
  cells.push_back(std::move(now));
  // In a right-to-left interface the older text stands on the right. screen() turns the column
  // titles round in the same way, and the two must agree.
  if (rtl) std::ranges::reverse(cells);
  return toolkit::row(std::move(cells), {.spacing = 12, .width = Fill});
}

namespace {

// What the rows show, the width apart: this comparison of the script as it is, in the
// interface's direction.
std::uint64_t rows_stamp(const App& app) {
  const Compare& c = *app.compare;
  // A change in any of these values is meant to make the measured rows stale. The address alone
  // would not do, since a later comparison can occupy the same place, so the id goes in too. The
  // final "| 1" makes the stamp odd, and so never 0.
  return toolkit::MemoKey()
             .add(std::uint64_t(reinterpret_cast<std::uintptr_t>(&c)))
             .add(std::uint64_t(c.id))
             .add(std::uint64_t(c.items.size()))
             .add(std::uint64_t(app.editor.script.blocks.size()))
             .add(app.editor.revision)
             .add(app.is_urdu())
             .value |
         1;
}

// Row i of the comparison shown, `room` wide: a scene's heading or a change.
Element item_row(const App& app, std::size_t i, float room) {
  // Needs a comparison to be open and i to be below its item count; neither is checked here.
  const Compare& c = *app.compare;
  const bool rtl = app.is_urdu();
  if (const auto* h = std::get_if<Heading>(&c.items[i])) return heading_item(rtl, h->text, room);
  return change_row(rtl, std::get<Change>(c.items[i]), c.old.blocks, app.editor.script.blocks);
}

template <class Build>
ui::MeasureRow measure(const App& app, float room, const Build& build) {
  const Compare& c = *app.compare;
  const bool rtl = app.is_urdu();
  // The returned function holds references to the app, the comparison and the build callback, so
  // it must not outlive the call it is made for. The height is looked up by row_key() and the
  // room, with the building of the row handed over as a callback.
  return [&app, &c, rtl, room, &build](std::size_t i) {
    const float height =
        ui::fitted_row_height(row_key(rtl, c.items[i], c.old.blocks, app.editor.script.blocks),
                              room, [&] { return build(i); });
    // The pitch includes the gap below the row: a row 40 px high counts as 46, or as 40 when it is
    // the last.
    return i + 1 < c.items.size() ? height + kRowGap : height;
  };
}

// The rows' pitches kept for the comparison shown at `room`.
template <class Build>
ui::RowPitches& follow_rows(const App& app, float room, const Build& build) {
  // The stamp, item count and room are passed on every call, so the kept pitches are matched to
  // the present comparison and width before a caller uses them.
  ui::follow(app.compare_rows, rows_stamp(app), app.compare->items.size(), room,
             measure(app, room, build));
  return app.compare_rows;
}

}  // namespace

bool rows_pending(const App& app) {
  if (!app.compare || app.compare->items.empty()) return false;
  // The stamp and the room must be worked out just as for follow_rows(), or this would ask about
  // other rows than those being measured.
  return ui::pending(app.compare_rows, rows_stamp(app), head_room(app, 1120));
}

float measure_rows(const App& app, std::chrono::steady_clock::time_point until) {
  if (!app.compare || app.compare->items.empty()) return 0;
  const float room = head_room(app, 1120);
  const auto build = [&](std::size_t i) { return item_row(app, i, room); };
  // The pitches are brought to the present stamp and room first, so that the time up to the
  // deadline goes into rows that are still shown.
  ui::RowPitches& pitches = follow_rows(app, room, build);
  return ui::measure_more(pitches, until, measure(app, room, build));
}

Element screen(const App& app) {
  // The comparison must be open: it is read here without a check, unlike in rows_pending() and
  // measure_rows().
  const Compare& c = *app.compare;
  const bool rtl = app.is_urdu();
  const auto& s = i18n::strings_for(app.ui_language);
  if (c.items.empty()) {
    Element empty = toolkit::column({ui::icon(view::icons::check(), theme::p().success, 26),
                                     ui::label(s.nothing_changed, theme::p().text_secondary, 14)},
                                    {.spacing = 10, .align_x = Align::Center});
    return toolkit::opaque(toolkit::container(
        toolkit::column({toolkit::container(head(app, c, head_room(app, 1120)),
                                            {.width = Fill, .max_width = 1120}),
                         toolkit::container(std::move(empty), {.width = Fill,
                                                               .height = Fill,
                                                               .align_x = Align::Center,
                                                               .align_y = Align::Center})},
                        {.width = Fill, .height = Fill, .align_x = Align::Center}),
        {.padding = {18, 28},
         .width = Fill,
         .height = Fill,
         .align_x = Align::Center,
         .style = window_fill()}));
  }
  const float room = head_room(app, 1120);
  // Each column title has half the room, less its 14 px sides; the version's label is cut.
  const float half = (room - 12) / 2 - 28;
  // The title's width is taken 6% larger, plus the 8 px that column_title() puts before the label.
  // A title of 50 px takes 61, which leaves 465 of 526 for the label.
  const float then_width =
      ui::line_width(vorlan_core::text::to_upper(s.then), true, 11) * 1.06f + 8;
  const std::string label = view::fit_line(c.label, false, 11, std::max(half - then_width, 0.0f));
  std::vector<Element> titles{column_title(rtl, s.then, label),
                              column_title(rtl, s.now, std::nullopt)};
  if (rtl) std::ranges::reverse(titles);
  // Only the rows near the part in sight are built, within a margin of it; the others stand as
  // spaces of their height (or of an estimate until they are measured), 6 px apart.
  const auto build = [&](std::size_t i) { return item_row(app, i, room); };
  ui::RowPitches& pitches = follow_rows(app, room, build);
  const auto& seen = app.screen_list;
  // Until the list has reported its height, the window's height stands in for it, and before that
  // is known the viewport's.
  const float visible = seen.bounds.height > 0 ? seen.bounds.height
                        : app.window_size      ? app.window_size->height
                                               : app.viewport_height;
  // The rows begin below the list's top padding of 8.
  const float at = seen.offset.y - 8;
  // At a scroll offset of 1000 with 700 px visible, the part in sight starts at 992 and rows are
  // built from 752 to 1932.
  std::vector<Element> rows =
      toolkit::virtual_rows(ui::rows_in_view(pitches, at - kMargin, at, at + visible + kMargin,
                                             measure(app, room, build)),
                            [&](std::size_t i, std::vector<Element>& out) {
                              out.push_back(build(i));
                              // The gap is an element of its own and must follow the same rule as
                              // in measure(): none after the last row.
                              if (i + 1 < c.items.size())
                                out.push_back(toolkit::space(Fill, toolkit::Fixed(kRowGap)));
                            });
  Element list =
      toolkit::container(toolkit::container(toolkit::column(std::move(rows), {.width = Fill}),
                                            {.width = Fill, .max_width = 1120}),
                         {.padding = {8, 28, 48, 28}, .width = Fill, .align_x = Align::Center});
  Element scroll = view::screen_scroll("compare", std::move(list), app.screen_list,
                                       app.slice_scroll.has_value());
  // The head and the column titles stay outside the scrolled list, so they remain in view. Their
  // limit of 1176 is 1120 plus the 28 px padding on both sides, which gives them the same inner
  // width as the rows.
  return toolkit::opaque(toolkit::container(
      toolkit::column(
          {toolkit::container(head(app, c, head_room(app, 1120)),
                              {.padding = {18, 28}, .width = Fill, .max_width = 1176}),
           toolkit::container(toolkit::row(std::move(titles), {.spacing = 12, .width = Fill}),
                              {.padding = {0, 28}, .width = Fill, .max_width = 1176}),
           std::move(scroll)},
          {.spacing = 10, .width = Fill, .height = Fill, .align_x = Align::Center}),
      {.width = Fill, .height = Fill, .style = window_fill()}));
}

}  // namespace vorlan::compare
