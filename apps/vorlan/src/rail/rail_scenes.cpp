// The Scenes tab: a row per scene heading with its colour stripe, label, title, second line of
// story day, prefix, time and length, its marks and the page it starts on; hover tools; drop
// slots between the rows while a row is dragged. Only rows near the visible part are built.
#include <vorlan_core/heading.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>

#include <toolkit/memo.hpp>
#include <toolkit/virtual_list.hpp>

#include "interface/icons.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/forms.hpp"
#include "interface/kit/tags.hpp"
#include "interface/pieces.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "rail/rail.hpp"
#include "rail/rail_icons.hpp"
#include "rail/rail_parts.hpp"

namespace vorlan::view {

using toolkit::Fill;
using toolkit::Fixed;
using toolkit::Shrink;
using vorlan_core::lang::Direction;
using vorlan_core::script::ElementKind;

SceneRowText scene_row_text(const App& app, const RailFrame& f, std::size_t i, float length) {
  const auto& script = app.editor.script;
  const auto& scene = f.scenes[i];
  const auto& block = script.blocks[scene.index];
  const auto lang = app.ui_language;
  SceneRowText t;
  const auto parts = vorlan_core::heading::parts_in(scene.heading, script.vocabulary);
  const std::string_view shown = parts && !parts->location.empty()
                                     ? std::string_view(parts->location)
                                     : vorlan_core::text::trim(scene.heading);
  t.heading_rtl = vorlan_core::lang::detect_direction(shown) == Direction::RightToLeft;
  t.title = vorlan_core::text::to_upper(vorlan_core::text::trim(shown));
  if (t.title.empty() && scene.index > 0) {
    const auto& before = script.blocks[scene.index - 1];
    const auto text = vorlan_core::text::trim(before.text);
    if (before.kind == ElementKind::Centered && !text.empty()) {
      t.title = vorlan_core::text::to_upper(text);
      t.borrowed = true;
    }
  }
  if (t.title.empty()) {
    t.title = std::string(f.strings->scene_without_heading);
    t.borrowed = true;
  }
  // The pieces join with the separator of the heading's own direction (`Strings::meta_line`).
  std::vector<std::string> meta;
  if (block.story_day) meta.push_back(f.strings->day_n(lang, *block.story_day));
  if (parts) {
    if (auto prefix = vorlan_core::text::to_upper(vorlan_core::text::trim(parts->prefix));
        !prefix.empty())
      meta.push_back(std::move(prefix));
    if (parts->time)
      if (auto time = vorlan_core::text::to_upper(vorlan_core::text::trim(*parts->time));
          !time.empty())
        meta.push_back(std::move(time));
  }
  // Under the Urdu interface a Latin heading's pieces still read from the right: each is
  // isolated, so that its own letters and stops keep their order.
  t.meta = f.strings->meta_line(lang, meta, !t.heading_rtl);
  t.eighths = f.strings->eighths(lang, length);
  if (t.heading_rtl) t.eighths = "\u2066" + t.eighths + "\u2069";
  t.separator = meta.empty() ? (t.heading_rtl || f.rtl ? i18n::UR : i18n::EN).separator
                             : f.strings->meta_separator(!t.heading_rtl);
  return t;
}

namespace {

struct RowState {
  std::size_t index = 0;
  std::size_t count = 0;
  std::size_t block = 0;
  std::uint8_t tag = tags::kNoTag;
  bool bookmark = false;
  bool note = false;
  bool current = false;
  bool hovered = false;  // pointer over the row, or its tray open
  bool pressed = false;  // the rail drag started on this row
};

// A cut line fades out at its cut end into the row's own colour.
Element faded(std::pair<Element, std::optional<Direction>> line, bool current, bool hovered,
              bool dragged) {
  if (!line.second) return std::move(line.first);
  const bool rtl = *line.second == Direction::RightToLeft;
  Element fade = toolkit::container(
      toolkit::space(Fixed(18), Fill),
      {.height = Fill, .style = theme::row_fade(current, hovered, dragged, rtl)});
  return toolkit::stack(
      {std::move(line.first),
       toolkit::container(std::move(fade),
                          {.width = Fill,
                           .height = Fill,
                           .align_x = rtl ? toolkit::Align::Start : toolkit::Align::End})},
      {.width = Fill});
}

Element tool(bool rtl, Element icon, std::string_view tip, Message message) {
  Element button =
      toolkit::button(toolkit::container(std::move(icon), {.width = Fill,
                                                           .height = Fill,
                                                           .align_x = toolkit::Align::Center,
                                                           .align_y = toolkit::Align::Center}),
                      {.on_press = std::any(std::move(message)),
                       .padding = {0},
                       .width = Fixed(22),
                       .height = Fixed(22),
                       .style = theme::icon_ghost});
  return kit::tip_at(rtl, std::move(button), tip, std::nullopt, toolkit::TooltipPosition::Bottom);
}

std::size_t tool_count(const RowState& r) {
  return 3 + (r.index > 0 ? 1 : 0) + (r.index + 1 < r.count ? 1 : 0);
}

Element rail_tools(bool rtl, const i18n::Strings& s, const RowState& r) {
  const auto tint = theme::p().text_secondary;
  std::vector<Element> tools;
  tools.push_back(tool(rtl, ui::icon(rail_icons::speaker(), tint, 14), s.read_scene_aloud,
                       Message::read_scene(r.index)));
  tools.push_back(tool(rtl, tags::dot(r.tag, 11), s.scene_colour, Message::open_tag_tray(r.block)));
  tools.push_back(tool(rtl, ui::icon(rail_icons::note(), tint, 14), s.scene_note_menu,
                       Message::open_scene_note(r.block)));
  if (r.index > 0)
    tools.push_back(tool(rtl, ui::icon(icons::chevron_up(), tint, 14), s.move_scene_up,
                         Message::move_scene_at(SceneMove{0, r.index})));
  if (r.index + 1 < r.count)
    tools.push_back(tool(rtl, ui::icon(icons::chevron_down(), tint, 14), s.move_scene_down,
                         Message::move_scene_at(SceneMove{1, r.index})));
  if (rtl) std::ranges::reverse(tools);
  return toolkit::row(std::move(tools), {.spacing = 2, .align_y = toolkit::Align::Center});
}

// Whether the row shows its tools: hovered (or its tray open) and not pressed.
bool tools_shown(const RowState& r) {
  return r.hovered && !r.pressed;
}

// The least room worth giving the second line's text, and the meta beside the length, in pixels:
// below it the marks, then the meta, give way to the tools.
constexpr float kLeastLine = 16, kLeastMeta = 24;

Element text_block(bool rtl, const i18n::Strings& s, const RowState& r, const SceneRowText& t,
                   float width) {
  const auto& p = theme::p();
  const auto title_colour = t.borrowed ? p.text_tertiary : r.current ? p.text : p.text_secondary;
  Element title =
      faded(ui::start_line(rtl, t.title, title_colour, r.current && !t.borrowed, 13, width),
            r.current, r.hovered, r.pressed);
  const bool tools = tools_shown(r);
  const auto n = float(tool_count(r));
  const float tools_width = tools ? 22 * n + 2 * (n - 1) + 4 : 0;
  const float marks_width = 18 * float((r.bookmark ? 1 : 0) + (r.note ? 1 : 0));
  float avail = width - tools_width - marks_width;
  // On a narrow rail the hovered row's marks make room for its tools.
  const bool marks = !tools || avail >= kLeastLine;
  if (!marks) avail += marks_width;
  const auto fade = [&](std::string_view text, float w) {
    return faded(ui::start_line(rtl, text, p.text_tertiary, false, 11, w), r.current, r.hovered,
                 r.pressed);
  };
  Element second = [&] {
    if (avail < kLeastLine) return toolkit::space(Fill, Shrink);
    if (t.meta.empty()) return fade(t.eighths, avail);
    const std::string whole = t.meta + t.separator + t.eighths;
    if (ui::line_width(whole, false, 11) <= avail) return fade(whole, avail);
    const std::string sep(vorlan_core::text::trim(t.separator));
    const float meta_room =
        avail - (ui::line_width(t.eighths, false, 11) + ui::line_width(sep, false, 11) + 8);
    // Too little room for any of the meta: the length alone.
    if (meta_room < kLeastMeta) return fade(t.eighths, avail);
    Element eighths = ui::label(t.eighths, p.text_tertiary, 11);
    ui::text_data(eighths).props.wrapping = toolkit::Wrapping::None;
    // A line of both directions (a Latin heading's pieces under the Urdu interface) is cut at
    // its end in reading order; one of one direction fades out at its cut edge.
    Element meta = fade(t.meta, meta_room);
    if (rtl && !t.heading_rtl && ui::has_latin_letter(t.meta)) {
      meta = ui::label(ui::cut_in_reading_order(t.meta, false, 11, meta_room), p.text_tertiary, 11);
      ui::text_data(meta).props.wrapping = toolkit::Wrapping::None;
    }
    std::vector<Element> parts =
        toolkit::elements(std::move(meta), ui::label(sep, p.text_tertiary, 11), std::move(eighths));
    if (t.heading_rtl || rtl) std::ranges::reverse(parts);
    return toolkit::row(std::move(parts),
                        {.spacing = 4, .width = Fill, .align_y = toolkit::Align::Center});
  }();
  std::vector<Element> line;
  if (marks && r.bookmark) line.push_back(ui::icon(rail_icons::bookmark(), p.accent, 12));
  if (rtl) {
    if (marks && r.note) line.push_back(ui::icon(rail_icons::note(), p.text_tertiary, 12));
    line.push_back(std::move(second));
  } else {
    line.push_back(std::move(second));
    if (marks && r.note) line.push_back(ui::icon(rail_icons::note(), p.text_tertiary, 12));
  }
  Element second_row = toolkit::row(
      std::move(line), {.spacing = 6, .width = Fill, .align_y = toolkit::Align::Center});
  if (tools) {
    // The line takes what the tools leave, so that it is cut and faded where they begin.
    std::vector<Element> with = toolkit::elements(std::move(second_row), rail_tools(rtl, s, r));
    if (rtl) std::ranges::reverse(with);
    second_row = toolkit::row(std::move(with),
                              {.spacing = 4, .width = Fill, .align_y = toolkit::Align::Center});
  }
  return toolkit::container(
      toolkit::column(toolkit::elements(std::move(title),
                                        toolkit::container(std::move(second_row),
                                                           {.width = Fill,
                                                            .height = Fixed(22),
                                                            .align_y = toolkit::Align::Center})),
                      {.width = Fill}),
      {.width = Fill, .height = Fill, .align_y = toolkit::Align::Center});
}

bool rail_drag_on(const App& app) {
  return app.scene_drag && !app.scene_drag->card;
}

Element drop_slot(bool active) {
  return toolkit::container(toolkit::space(Fill, Fixed(rail::kSlot)),
                            {.width = Fill, .style = theme::drop_slot(active)});
}

// The scene being read aloud: the last heading at or before the current line's block.
std::optional<std::size_t> read_block(const App& app, const RailFrame& f) {
  const auto& session = app.read_through.session;
  if (!session) return std::nullopt;
  const auto* playing = std::get_if<readthrough::Playing>(&session->state);
  if (!playing || !playing->current || *playing->current >= session->lines.size())
    return std::nullopt;
  const auto block = session->lines[*playing->current].block;
  std::optional<std::size_t> found;
  for (const auto& scene : f.scenes)
    if (scene.index <= block) found = scene.index;
  return found;
}

// A row's place among the rows, its marks and its pointer state, and the height rows start from.
void add_row_state(toolkit::MemoKey& k, const RowState& r, float base_height) {
  k.add(std::uint64_t(r.index))
      .add(std::uint64_t(r.count))
      .add(std::uint64_t(r.block))
      .add(std::uint64_t(r.tag))
      .add(r.bookmark)
      .add(r.note)
      .add(r.current)
      .add(r.hovered)
      .add(r.pressed)
      .add(base_height);
}

// What a scene row's shape follows: everything it shows.
std::uint64_t scene_row_key(const App& app, const RowState& r, float base_height,
                            const SceneRowText& t, const std::string& label, bool being_read,
                            const std::string* page) {
  toolkit::MemoKey k;
  k.add(std::uint64_t(app.ui_language)).add(std::uint64_t(theme::MODE)).add(theme::CONTRAST);
  add_row_state(k, r, base_height);
  k.add(t.title)
      .add(t.borrowed)
      .add(t.meta)
      .add(t.separator)
      .add(t.eighths)
      .add(t.heading_rtl)
      .add(label)
      .add(being_read)
      .add(page != nullptr)
      .add(page ? std::string_view(*page) : std::string_view())
      .add(app.tag_tray == r.block)
      .add(std::uint64_t(app.tray_hover));
  return k.value;
}

// What every row of the list is made from alike: the interface's language, look and drag, and
// the words that headings are read with.
std::uint64_t scene_list_inputs(const App& app, const RailFrame& f) {
  toolkit::MemoKey k;
  k.add(std::uint64_t(app.ui_language))
      .add(std::uint64_t(theme::MODE))
      .add(theme::CONTRAST)
      .add(f.rtl)
      .add(rail_drag_on(app))
      .add(app.tag_tray.has_value())
      .add(std::uint64_t(app.tag_tray.value_or(0)))
      .add(std::uint64_t(app.tray_hover));
  for (const auto& [key, word] : app.editor.script.vocabulary.words)
    k.add(key.first).add(std::uint64_t(key.second)).add(std::string_view(word));
  return k.value;
}

// What one row is made from beside those: its place and marks, its heading and the block before
// it (a centred line there titles a heading without a place), its length, label and page.
std::uint64_t scene_row_inputs(const App& app, const RailFrame& f, const RowState& r,
                               std::uint64_t frame, float base_height, float length,
                               const std::string& label, bool being_read, const std::string* page) {
  const auto& blocks = app.editor.script.blocks;
  const auto& block = blocks[r.block];
  toolkit::MemoKey k{frame};
  add_row_state(k, r, base_height);
  k.add(std::string_view(f.scenes[r.index].heading))
      .add(block.story_day.has_value())
      .add(std::uint64_t(block.story_day.value_or(0)))
      .add(length)
      .add(std::string_view(label))
      .add(being_read)
      .add(page != nullptr)
      .add(page ? std::string_view(*page) : std::string_view());
  if (r.block > 0 && blocks[r.block - 1].kind == ElementKind::Centered)
    k.add(std::string_view(blocks[r.block - 1].text));
  return k.value;
}

// The page the scene starts on, shown unless the row's tools take its place.
std::optional<std::string> page_label(const App& app, const RailFrame& f, const RowState& r) {
  if (tools_shown(r)) return std::nullopt;
  const auto& page = app.document.printed_page_of_block(r.block);
  // A scene the first pages of a long script do not reach has no page yet.
  if (!page && pages_partial(app)) return std::nullopt;
  return f.strings->page_label(app.ui_language, page ? *page : std::string("1"));
}

Element scene_row(const App& app, const RailFrame& f, const RowState& r, float base_height,
                  const SceneRowText& t, const std::string& label, bool being_read,
                  const std::optional<std::string>& page, std::uint64_t key) {
  const auto& p = theme::p();
  const auto& s = *f.strings;
  std::vector<Element> parts;
  parts.push_back(tags::stripe(r.tag, base_height - 16));
  parts.push_back(view::capsule(f.rtl, label, r.current));
  parts.push_back(toolkit::responsive([rtl = f.rtl, &s, r, t](toolkit::Size size) {
    return text_block(rtl, s, r, t, size.width);
  }));
  if (being_read)
    parts.push_back(kit::tip_at(f.rtl, ui::icon(rail_icons::speaker(), p.accent_text, 13),
                                s.being_read, std::nullopt, toolkit::TooltipPosition::Bottom));
  if (page) parts.push_back(ui::label(*page, p.text_tertiary, 11));
  if (f.rtl) std::ranges::reverse(parts);
  Element body = toolkit::container(
      toolkit::row(std::move(parts),
                   {.spacing = 8, .width = Fill, .align_y = toolkit::Align::Center}),
      {.width = Fill, .height = Fixed(base_height), .align_y = toolkit::Align::Center});
  if (app.tag_tray == r.block) {
    std::vector<Element> tray{toolkit::space(Fixed(41), Shrink),
                              kit::tray(f.rtl, r.tag, app.tray_hover, r.block)};
    if (f.rtl) std::ranges::reverse(tray);
    body = toolkit::column({std::move(body), toolkit::row(std::move(tray))},
                           {.padding = {0, 0, 6, 0}, .width = Fill});
  }
  Element boxed = toolkit::container(std::move(body),
                                     {.padding = {0, 8, 0, 8},
                                      .width = Fill,
                                      .style = theme::row_box(r.pressed, r.current, r.hovered)});
  // The row's text is laid out again only when what it shows changes.
  boxed = toolkit::memo(key, std::move(boxed));
  return toolkit::mouse_area(std::move(boxed),
                             {.on_press = std::any(Message::rail_press(r.index)),
                              .on_enter = std::any(Message::rail_hover(r.index)),
                              .on_exit = std::any(Message::rail_hover(std::nullopt)),
                              .interaction = rail_drag_on(app) ? toolkit::Interaction::Grabbing
                                                               : toolkit::Interaction::Pointer});
}

}  // namespace

// How far beyond the list's visible part rows are built, in pixels. A scroll is a message whose
// update builds the rows for the new offset before the frame that shows it, so a few rows' room
// is enough; every row built costs each frame of the window, a typed key's too.
constexpr float kRowsBeyond = 200;

Element scene_list(const App& app, const RailFrame& f) {
  // Kept with the rail's data from frame to frame.
  const RailRows& rows = rail_rows(*f.data, app.is_urdu(), app.tag_tray);
  const auto& heights = rows.heights;
  const auto active = app.active_scene();
  const auto reading = read_block(app, f);
  const bool dragging = rail_drag_on(app) && app.scene_drag->kind == SceneDrag::Kind::Dragging;
  // The lit drop slot; past every slot when none is.
  const std::size_t slot =
      dragging && app.scene_drag->slot ? *app.scene_drag->slot : f.scenes.size() + 1;

  const float visible = app.rail_scroll_height > 0 ? app.rail_scroll_height : app.viewport_height;
  const auto& blocks = app.editor.script.blocks;
  const float offset = app.rail_scroll_offset;
  const std::string none;
  std::vector<RailData::BuiltRow> last = std::move(f.data->built_rows), built;
  const std::uint64_t frame_inputs = scene_list_inputs(app, f);
  std::size_t old = 0;
  const toolkit::RowWindow window =
      toolkit::rows_within_tops(rows.tops, offset - kRowsBeyond, offset + visible + kRowsBeyond);
  // Everything the list shows: the rows' window, the lit slot and each row, by its address (the
  // last list holds its rows, so a row built since has an address of its own).
  toolkit::MemoKey shows;
  shows.add(std::uint64_t(window.first))
      .add(std::uint64_t(window.end))
      .add(window.before)
      .add(window.after)
      .add(std::uint64_t(slot))
      .add(std::uint64_t(f.scenes.size()));
  // The rows in the window, in order; the list is made of them only when it shows something new.
  std::vector<std::shared_ptr<const Element>> shown;
  shown.reserve(window.end - std::min(window.first, window.end));
  const auto show = [&](std::shared_ptr<const Element> row) {
    shows.add(std::uint64_t(reinterpret_cast<std::uintptr_t>(row.get())));
    shown.push_back(std::move(row));
  };
  for (std::size_t i = window.first; i < window.end; ++i) {
    const float height = i < heights.size() ? heights[i] : rail::kUnknownRow;
    const auto& block = blocks[f.scenes[i].index];
    RowState r{.index = i,
               .count = f.scenes.size(),
               .block = f.scenes[i].index,
               .tag = block.tag ? std::uint8_t(*block.tag) : tags::kNoTag,
               .bookmark = block.bookmark,
               .note = !vorlan_core::text::trim(block.note).empty(),
               .current = active == i,
               .hovered = app.rail_hover == i || app.tag_tray == f.scenes[i].index,
               .pressed = rail_drag_on(app) && app.scene_drag->scene == i};
    const float base = app.tag_tray == r.block ? height - 32 : height;
    const float length = scene_length(app, *f.data, i);
    const std::string& label = i < f.labels.size() ? f.labels[i] : none;
    const bool being_read = reading == r.block;
    const auto page = page_label(app, f, r);
    const std::uint64_t inputs = scene_row_inputs(app, f, r, frame_inputs, base, length, label,
                                                  being_read, page ? &*page : nullptr);
    while (old < last.size() && last[old].scene < i) ++old;
    const bool kept = old < last.size() && last[old].scene == i;
    // Made from the same as in the last frame: the same row, its texts not worked out again.
    if (kept && last[old].inputs == inputs) {
      show(last[old].element);
      built.push_back(std::move(last[old++]));
      continue;
    }
    const SceneRowText t = scene_row_text(app, f, i, length);
    const std::uint64_t key =
        scene_row_key(app, r, base, t, label, being_read, page ? &*page : nullptr);
    // The row as the last frame built it while it shows the same: a key typed into the
    // script seldom changes a row, and building one costs many times copying it.
    const std::uint64_t whole = toolkit::MemoKey{key}.add(rail_drag_on(app)).value;
    if (kept && last[old].key == whole) {
      show(last[old].element);
      built.push_back(std::move(last[old++]));
      built.back().inputs = inputs;
      continue;
    }
    auto row = std::make_shared<const Element>(
        scene_row(app, f, r, base, t, label, being_read, page, key));
    show(row);
    built.push_back({i, whole, std::move(row), inputs});
  }
  f.data->built_rows = std::move(built);
  // The same list as the last frame's while it shows the same: kept, it is laid out and drawn
  // again only when something in it changes.
  auto& list = f.data->list;
  if (!list || list->key != shows.value) {
    std::vector<Element> column =
        toolkit::virtual_rows(window, [&](std::size_t i, std::vector<Element>& out) {
          out.push_back(drop_slot(slot == i));
          out.push_back(toolkit::shared(shown[i - window.first]));
        });
    column.push_back(drop_slot(slot == f.scenes.size()));
    list = RailData::KeptElement{
        shows.value,
        std::make_shared<const Element>(toolkit::mouse_area(
            toolkit::container(toolkit::column(std::move(column), {.width = Fill}),
                               {.padding = {0, 8, 0, 8}, .width = Fill}),
            {.on_exit = std::any(Message::drag_leave()),
             .on_move = [](toolkit::Point at) { return std::any(Message::rail_drag(at)); }}))};
  }
  return toolkit::scrollable(
      toolkit::shared(list->element),
      {.id = std::string(rail::kSceneList),
       .scrollbar = {6, 3, 6},
       .on_scroll =
           [](const toolkit::Viewport& v) { return std::any(Message::contents_scrolled(v)); },
       .height = Fill,
       .style = theme::scrollbar});
}

}  // namespace vorlan::view
