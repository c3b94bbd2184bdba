// The board layer: the header with the scene count, running time and scope tabs, the grid of
// scene cards with its drop markers, and the read-only overview of every episode of a serial.
#include <vorlan_core/lang.hpp>
#include <vorlan_core/stats.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>
#include <cmath>

#include <toolkit/virtual_list.hpp>

#include <memory>

#include "board/board_screen.hpp"
#include "board/card_text.hpp"
#include "interface/icons.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/forms.hpp"
#include "interface/kit/tags.hpp"
#include "interface/page_face.hpp"
#include "interface/pieces.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::board {
namespace {

// Between a card's colour stripe and its text, in pixels.
constexpr float kStripeGap = 10;

using toolkit::Color;
using toolkit::Fill;
using toolkit::Fixed;
using toolkit::Shrink;
using vorlan_core::element::ElementKind;
using vorlan_core::script::Script;

const toolkit::SvgSource& note_icon() {
  static const auto icon = view::icons::stroked(
      R"(<path d="M5.5 3.25h9c.69 0 1.25.56 1.25 1.25v8.25l-4 4h-6.25c-.69 0-1.25-.56-1.25-1.25v-11c0-.69.56-1.25 1.25-1.25Z"/><path d="M7.25 7.5h5.5M7.25 10.5h3.5"/>)");
  return icon;
}
const toolkit::SvgSource& bookmark_icon() {
  static const auto icon = view::icons::stroked(
      R"(<path d="M6 3.25h8c.41 0 .75.34.75.75v12.5l-4.75-3.25-4.75 3.25v-12.5c0-.41.34-.75.75-.75Z"/>)");
  return icon;
}
const toolkit::SvgSource& grid_icon() {
  static const auto icon = view::icons::stroked(
      R"(<rect x="3" y="3.75" width="6" height="5.5" rx="1.25"/><rect x="11" y="3.75" width="6" height="5.5" rx="1.25"/><rect x="3" y="10.75" width="6" height="5.5" rx="1.25"/><rect x="11" y="10.75" width="6" height="5.5" rx="1.25"/>)");
  return icon;
}

bool rtl_text(std::string_view text) {
  return vorlan_core::lang::detect_direction(text) == vorlan_core::lang::Direction::RightToLeft;
}

std::uint8_t tag_of(const vorlan_core::script::Block& b) {
  return b.tag ? std::uint8_t(*b.tag) : tags::kNoTag;
}

Element by_dir(bool rtl, Element element) {
  return toolkit::container(std::move(element),
                            {.padding = {0, rtl ? 4.0f : 0, 0, 0},
                             .width = Fill,
                             .align_x = rtl ? toolkit::Align::End : toolkit::Align::Start});
}

// The speakers joined while they fit in about `chars` characters, then "…" for the rest.
std::string cast_line(const std::vector<std::string>& speakers, std::size_t chars) {
  std::string out;
  const bool arabic = !speakers.empty() && rtl_text(speakers.front());
  const std::string_view separator = arabic ? "، " : ", ";
  for (const auto& name : speakers) {
    const std::string next = out.empty() ? name : out + std::string(separator) + name;
    if (char_count(next) > chars) return out.empty() ? clip_chars(name, chars) : out + "…";
    out = next;
  }
  return out;
}

// The cast line's height: 32 px, or the 36 that a line of Urdu names stands.
float cast_height(const std::vector<std::string>& speakers) {
  return !speakers.empty() && rtl_text(speakers.front()) ? 36.0f : 32.0f;
}

// One line of the scene's speakers in a text `width` pixels wide.
Element cast(const std::vector<std::string>& speakers, bool nastaliq, float width) {
  const bool rtl = !speakers.empty() && rtl_text(speakers.front());
  // The advance of a character at 11 px: Courier Prime's 0.6 em, or about that of a Nastaliq
  // letter at the size Urdu runs are set in.
  const float advance = rtl ? 5.7f : 6.6f;
  const std::string line =
      cast_line(speakers, std::max<std::size_t>(std::size_t(width / advance), 1));
  // The names are cut to the width already: the line is not clipped.
  return toolkit::container(
      by_dir(rtl_text(line), ui::page_text(line, theme::p().text_tertiary, false, nastaliq,
                                           toolkit::Wrapping::None, 11, 10000)),
      {.width = Fill, .height = Fixed(cast_height(speakers)), .align_y = toolkit::Align::Center});
}

std::vector<std::size_t> heading_blocks(const Script& script) {
  std::vector<std::size_t> out;
  for (const auto& scene : script.scenes()) out.push_back(scene.index);
  return out;
}

struct CardInput {
  std::size_t k = 0;
  const vorlan_core::stats::SceneOutline* outline = nullptr;
  std::string label;
  std::optional<std::uint16_t> day;
  float length = 0;
  bool current = false;  // the caret's scene
};

Element scene_card(const App& app, const CardInput& in, float w, bool rtl) {
  const auto& p = theme::p();
  const auto& s = i18n::strings_for(app.ui_language);
  const auto& script = app.editor.script;
  const auto& head = script.blocks[in.outline->heading];
  const bool nastaliq = view::nastaliq_in_effect(app, script.settings.urdu_face);
  const bool current = in.current;
  const auto& drag = app.scene_drag;
  const bool dragged = drag && drag->card && drag->moved && drag->scene == in.k;
  const bool hovered = app.board_hover == in.k;

  // Header: label, story day, then tools while hovered or the status marks.
  std::vector<Element> header{view::capsule(app.is_urdu(), in.label, current)};
  if (in.day)
    header.push_back(ui::label(s.day_n(app.ui_language, *in.day),
                               head.story_day ? p.text : p.text_tertiary, 11));
  header.push_back(toolkit::space(Fill, Shrink));
  if (hovered && !dragged) {
    std::vector<Element> tools{
        kit::tip_at(
            rtl,
            toolkit::button(toolkit::container(tags::dot(tag_of(head), 11),
                                               {.width = Fill,
                                                .height = Fill,
                                                .align_x = toolkit::Align::Center,
                                                .align_y = toolkit::Align::Center}),
                            {.on_press = std::any(Message::open_tag_tray(in.outline->heading)),
                             .padding = 0,
                             .width = Fixed(25),
                             .height = Fixed(25),
                             .style = theme::ghost}),
            (rtl ? i18n::UR : i18n::EN).scene_colour, {}, toolkit::TooltipPosition::Top),
        kit::tool(rtl, note_icon(), (rtl ? i18n::UR : i18n::EN).scene_note_menu, false,
                  std::any(Message::open_scene_note(in.outline->heading))),
        kit::tool(rtl, view::icons::external_link(), (rtl ? i18n::UR : i18n::EN).open, false,
                  std::any(Message::open_card(in.k))),
    };
    header.push_back(ui::mirrored(rtl, std::move(tools)));
  } else {
    if (head.bookmark) header.push_back(ui::icon(bookmark_icon(), p.accent, 13));
    if (!vorlan_core::text::trim(head.note).empty())
      header.push_back(ui::icon(note_icon(), p.text_tertiary, 13));
    header.push_back(ui::label(s.eighths(app.ui_language, in.length), p.text_tertiary, 11));
  }
  if (rtl) std::ranges::reverse(header);
  Element header_row = toolkit::row(
      std::move(header),
      {.spacing = 8, .width = Fill, .height = Fixed(25), .align_y = toolkit::Align::Center});

  // Broken into lines here, the heading needs no word joiner to keep its time of day with the
  // dash before it (and a joiner's face would make its line taller).
  std::string heading_text = card_heading(head.text);
  for (std::size_t at; (at = heading_text.find("\u2060")) != std::string::npos;)
    heading_text.erase(at, 3);
  const bool heading_rtl = vorlan_core::text::trim(head.text).empty() ? rtl : rtl_text(head.text);
  const std::string note(vorlan_core::text::trim(head.note));
  const std::string& body_source = note.empty() ? in.outline->action : note;
  const bool body_rtl = rtl_text(body_source);
  // A taller cast line takes its room from the heading and body.
  const float share = kTextShare - (cast_height(in.outline->speakers) - 32);
  const CardFit f = card_fit(w, heading_text, heading_rtl, body_source, body_rtl, nastaliq, share);
  const float tw = w - 47;
  // The lines come broken as the card shows them: a left-to-right one in Courier Prime is
  // never broken again.
  const auto wrapping = [](bool text_rtl) {
    return text_rtl ? toolkit::Wrapping::Word : toolkit::Wrapping::None;
  };
  Element heading =
      heading_text.empty()
          ? ui::label((rtl ? i18n::UR : i18n::EN).scene_without_heading, p.text_tertiary, 13)
          : ui::page_text(f.heading.text, p.text, true, nastaliq, wrapping(heading_rtl), 13, tw);
  Element heading_box = toolkit::container(
      std::move(heading), {.padding = {0, heading_rtl ? 4.0f : 0, 0, 0},
                           .width = Fill,
                           .max_height = float(f.heading.lines) * f.heading_line_height + 1,
                           .align_x = heading_rtl ? toolkit::Align::End : toolkit::Align::Start,
                           .clip = true});
  Element body = toolkit::space(Fill, Fixed(0));
  if (f.body.lines > 0) {
    body = toolkit::container(
        by_dir(body_rtl,
               ui::page_text(f.body.text, note.empty() ? p.text_tertiary : p.text_secondary, false,
                             nastaliq, wrapping(body_rtl), 12, tw)),
        {.width = Fill, .max_height = float(f.body.lines) * f.body_line_height + 1, .clip = true});
  }
  Element last = app.tag_tray == in.outline->heading
                     ? kit::tray(app.is_urdu(), tag_of(head), app.tray_hover, in.outline->heading)
                     : cast(in.outline->speakers, nastaliq, tw);
  Element content = toolkit::column(
      {std::move(header_row), std::move(heading_box), std::move(body), std::move(last)},
      {.spacing = 8, .width = Fill});
  Element inside = ui::mirrored(rtl, {tags::stripe(tag_of(head), 164), std::move(content)});
  std::get<toolkit::RowProps>(inside.props).spacing = kStripeGap;
  Element frame = toolkit::container(std::move(inside),
                                     {.padding = {13, rtl ? 9.0f : 14.0f, 13, rtl ? 14.0f : 9.0f},
                                      .width = Fixed(w),
                                      .height = Fixed(kCardHeight),
                                      .clip = true,
                                      .style = theme::card(dragged, hovered, current)});
  const bool grabbing = drag && drag->moved;
  return toolkit::mouse_area(
      std::move(frame),
      {.on_press = std::any(Message::card_press(in.k)),
       .on_double_click = std::any(Message::open_card(in.k)),
       .on_enter = std::any(Message::board_hover(in.k)),
       .on_exit = std::any(Message::board_hover(std::nullopt)),
       .interaction = grabbing ? toolkit::Interaction::Grabbing : toolkit::Interaction::Pointer});
}

Element drop_marker(bool lit) {
  return toolkit::container(
      toolkit::container(toolkit::space(Fixed(3), Fixed(168)),
                         {.width = Fixed(3), .height = Fixed(168), .style = theme::drop_slot(lit)}),
      {.width = Fixed(16),
       .height = Fixed(kCardHeight),
       .align_x = toolkit::Align::Center,
       .align_y = toolkit::Align::Center});
}

Element scroll_area(Element content) {
  return toolkit::scrollable(
      toolkit::container(std::move(content), {.width = Fill, .align_x = toolkit::Align::Center}),
      {.id = "board",
       .scrollbar = {6, 3, 6},
       .on_scroll = [](const toolkit::Viewport& v) { return std::any(Message::board_scrolled(v)); },
       .width = Fill,
       .height = Fill,
       .style = theme::scrollbar});
}

// An overview card is 150 px tall; one whose body is Urdu grows by what a line of it needs more
// than the room a Latin body has, so that its first line shows.
float overview_height(const Script& script, const vorlan_core::stats::SceneOutline& outline,
                      bool nastaliq) {
  const auto& head = script.blocks[outline.heading];
  const std::string_view note = vorlan_core::text::trim(head.note);
  const std::string_view source = note.empty() ? std::string_view(outline.action) : note;
  if (vorlan_core::text::trim(source).empty() || !rtl_text(source)) return 150;
  return 150 + std::ceil((nastaliq ? 34.5f : 26.25f) - 18) + 2;
}

Element overview_card(bool rtl, const App& app, const Script& script, std::size_t position,
                      std::size_t k, const vorlan_core::stats::SceneOutline& outline,
                      const std::string& label, float w, float height, bool current) {
  const auto& p = theme::p();
  const auto& head = script.blocks[outline.heading];
  const bool nastaliq = view::nastaliq_in_effect(app, script.settings.urdu_face);
  std::vector<Element> header{view::capsule(app.is_urdu(), label, current),
                              toolkit::space(Fill, Shrink)};
  if (head.bookmark) header.push_back(ui::icon(bookmark_icon(), p.accent, 13));
  if (rtl) std::ranges::reverse(header);
  const std::string heading_text = card_heading(head.text);
  // Two lines of a left-to-right heading fit the 40 px, one of a right-to-left one.
  const bool heading_rtl = rtl_text(heading_text);
  const std::size_t heading_lines = heading_rtl ? 1 : 2;
  const std::size_t per_line =
      std::max<std::size_t>(std::size_t((w - 40) / (heading_rtl ? 6.72f : 7.8f)), 1);
  Element heading = toolkit::space(Shrink, Shrink);
  if (!heading_text.empty()) {
    heading = ui::page_text(clip_chars(heading_text, heading_lines * per_line), p.text, true,
                            nastaliq, toolkit::Wrapping::Word, 13, w - 40);
  } else if (outline.heading > 0 &&
             script.blocks[outline.heading - 1].kind == ElementKind::Centered &&
             !vorlan_core::text::trim(script.blocks[outline.heading - 1].text).empty()) {
    heading = ui::any_script(vorlan_core::text::to_upper(
                                 vorlan_core::text::trim(script.blocks[outline.heading - 1].text)),
                             p.text_tertiary, false, 13);
  } else {
    heading = ui::label((rtl ? i18n::UR : i18n::EN).scene_without_heading, p.text_tertiary, 13);
  }
  const std::string note(vorlan_core::text::trim(head.note));
  const std::string& source = note.empty() ? outline.action : note;
  // The body takes the whole lines that fit the room left to it, and no part of a line: Urdu
  // lines are tall enough that a card may hold none under its heading.
  const bool body_rtl = rtl_text(source);
  const float line_height = !body_rtl ? 15.0f : nastaliq ? 34.5f : 26.25f;
  const std::size_t body_per_line =
      std::max<std::size_t>(std::size_t((w - 40) / (body_rtl ? 6.3f : 7.2f)), 1);
  const std::size_t most = body_rtl ? 90 : 160;
  const Color colour = note.empty() ? p.text_tertiary : p.text_secondary;
  Element body = toolkit::responsive([source = std::string(source), line_height, body_per_line,
                                      most, colour, nastaliq, w](toolkit::Size size) {
    const std::size_t lines = std::size_t(std::floor((size.height + 1) / line_height));
    if (lines == 0) return toolkit::space(Fill, Fill);
    const std::string cut = clip_chars(source, std::min(lines * body_per_line, most));
    return toolkit::container(
        by_dir(rtl_text(cut),
               ui::page_text(cut, colour, false, nastaliq, toolkit::Wrapping::Word, 12, w - 40)),
        {.width = Fill, .max_height = float(lines) * line_height + 1, .clip = true});
  });
  Element content = toolkit::column(
      {toolkit::row(std::move(header), {.width = Fill, .align_y = toolkit::Align::Center}),
       toolkit::container(std::move(heading), {.width = Fill, .max_height = 40, .clip = true}),
       toolkit::container(std::move(body), {.width = Fill, .height = Fill}),
       cast(outline.speakers, nastaliq, w - 40)},
      {.spacing = 6, .width = Fill, .height = Fill});
  Element inside = ui::mirrored(rtl, {tags::stripe(tag_of(head), height - 24), std::move(content)});
  std::get<toolkit::RowProps>(inside.props).spacing = kStripeGap;
  return toolkit::button(std::move(inside),
                         {.on_press = std::any(Message::open_episode_card({position, k})),
                          .padding = {11, 12},
                          .width = Fixed(w),
                          .height = Fixed(height),
                          .clip = true,
                          .style = [current](const toolkit::Theme&, toolkit::ButtonStatus status) {
                            const auto& p = theme::p();
                            const bool over = status == toolkit::ButtonStatus::Hovered;
                            return toolkit::ButtonStyle{.background = over ? p.surface : p.sunken,
                                                        .text_color = p.text,
                                                        .border = {current ? p.accent
                                                                   : over  ? p.border_strong
                                                                           : p.border,
                                                                   current ? 1.5f : 1.0f, 16}};
                          }});
}

Element empty_board(const App& app) {
  const auto& p = theme::p();
  const auto& s = i18n::strings_for(app.ui_language);
  return toolkit::container(
      toolkit::column(
          {ui::icon(grid_icon(), p.text_tertiary, 28), ui::strong(s.no_scenes_yet, p.text, 15),
           toolkit::container(ui::label(s.scenes_hint, p.text_secondary, 13),
                              {.max_width = 380, .align_x = toolkit::Align::Center})},
          {.spacing = 10, .align_x = toolkit::Align::Center}),
      {.width = Fill,
       .height = Fill,
       .align_x = toolkit::Align::Center,
       .align_y = toolkit::Align::Center,
       .style = [](const toolkit::Theme&) {
         return toolkit::ContainerStyle{.background = theme::p().background};
       }});
}

// The header's padding at the sides, the gap between its items, the width of the scope tabs,
// and a pixel a text for the layout's rounding of text widths.
constexpr float kHeaderInset = 26, kHeaderGap = 14, kScopeWidth = 260, kHeaderSlack = 3;

Element header_row(bool rtl, std::vector<Element> children) {
  if (rtl) std::ranges::reverse(children);
  return toolkit::row(std::move(children), {.spacing = kHeaderGap,
                                            .padding = {14, kHeaderInset},
                                            .width = Fill,
                                            .align_y = toolkit::Align::Center});
}

}  // namespace

Element board_scope(const App& app) {
  if (!app.serial || app.serial->count() <= 1) return toolkit::space(Shrink, Shrink);
  const bool rtl = app.is_urdu();
  const std::pair<bool, std::string_view> options[] = {
      {false, (rtl ? i18n::UR : i18n::EN).this_episode},
      {true, (rtl ? i18n::UR : i18n::EN).every_episode}};
  return toolkit::container(kit::tabs(rtl, options, app.main_view == 1, &Message::set_board_scope),
                            {.width = Fixed(kScopeWidth)});
}

namespace {

// Beyond the part of the overview in sight, the rows within this many pixels are built too: more
// than a turn of the wheel, so that rows never come into sight unbuilt while the view follows a
// scroll, and more than the titles' estimates above can be off by.
constexpr float kOverviewMargin = 240;

// A section title's height, near enough to find the rows in view: a Latin line at 1.3 and an
// Urdu one at 1.75 of its size, as the titles are set on one line. Sections take their titles'
// real heights when laid out.
float estimated_title_height(bool rtl) {
  return rtl ? ui::urdu_size(13) * 1.75f : 13 * 1.3f;
}

// What the overview shows of one episode, kept from frame to frame while what it was found from
// stays: the episode's script (the open one by its document, revision and layout, another by the
// stored image it was read from), the script's face and the grid's columns. A frame that only
// scrolls reads no scene of the episode.
struct KeptEpisode {
  std::size_t position = 0;
  const Script* script = nullptr;
  std::size_t blocks = 0;
  std::uint64_t document = 0, revision = 0, layout_pass = 0;  // the open episode's
  std::weak_ptr<const vorlan_store::Blob> image;              // another's
  std::uint64_t hash = 0;
  bool nastaliq = false;
  std::size_t columns = 0;
  std::vector<vorlan_core::stats::SceneOutline> outline;
  std::vector<std::string> labels;
  std::vector<float> heights, pitches;  // each row's, and with the gap below it
  float rows_height = 0;
};

// The stored episode at `position` of the serial; none for the open one.
const vorlan_store::StoredEpisode* stored_at(const App& app, std::size_t position) {
  if (!app.serial) return nullptr;
  const auto& before = app.serial->before;
  const auto& after = app.serial->after;
  if (position < before.size()) return &before[position];
  if (position > before.size() && position - before.size() - 1 < after.size())
    return &after[position - before.size() - 1];
  return nullptr;
}

bool same_image(const std::weak_ptr<const vorlan_store::Blob>& kept,
                const std::shared_ptr<const vorlan_store::Blob>& image) {
  return !kept.owner_before(image) && !image.owner_before(kept) && !kept.expired();
}

// The episode's kept outline, found again when its script may have changed.
KeptEpisode& kept_outline(std::vector<KeptEpisode>& kept, const App& app, std::size_t position,
                          const Script& script) {
  const bool open = &script == &app.editor.script;
  const vorlan_store::StoredEpisode* stored = open ? nullptr : stored_at(app, position);
  auto it = std::ranges::find(kept, position, &KeptEpisode::position);
  if (it == kept.end()) {
    it = kept.insert(kept.end(), KeptEpisode());
    it->position = position;
  }
  KeptEpisode& k = *it;
  const bool fresh =
      k.script == &script && k.blocks == script.blocks.size() &&
      (open ? k.image.expired() && k.document == app.document_count &&
                  k.revision == app.editor.revision && k.layout_pass == app.layout_pass
            : stored && same_image(k.image, stored->image) && k.hash == stored->hash);
  if (fresh) return k;
  k = KeptEpisode();
  k.position = position;
  k.script = &script;
  k.blocks = script.blocks.size();
  if (open) {
    k.document = app.document_count;
    k.revision = app.editor.revision;
    k.layout_pass = app.layout_pass;
  } else if (stored) {
    k.image = stored->image;
    k.hash = stored->hash;
  }
  k.outline = vorlan_core::stats::outline(script);
  k.labels = script.scene_labels();
  return k;
}

// The same with its rows' heights for the script's face and the grid's columns.
const KeptEpisode& kept_rows(std::vector<KeptEpisode>& kept, const App& app, std::size_t position,
                             const Script& script, bool nastaliq, std::size_t columns) {
  KeptEpisode& k = kept_outline(kept, app, position, script);
  if (k.columns == columns && k.nastaliq == nastaliq &&
      k.heights.size() == (k.outline.size() + columns - 1) / columns)
    return k;
  k.columns = columns;
  k.nastaliq = nastaliq;
  k.heights.clear();
  k.pitches.clear();
  k.rows_height = 0;
  // Each row is as tall as its tallest card, 16 px above the next.
  const auto& outline = k.outline;
  for (std::size_t at = 0; at < outline.size(); at += columns) {
    const std::size_t end = std::min(at + columns, outline.size());
    float height = 0;
    for (std::size_t i = at; i < end; ++i)
      height = std::max(height, overview_height(script, outline[i], nastaliq));
    k.heights.push_back(height);
    k.pitches.push_back(end < outline.size() ? height + 16 : height);
    k.rows_height += k.pitches.back();
  }
  return k;
}

// Per thread: the episodes the overview showed last, by position.
std::vector<KeptEpisode>& kept_episodes() {
  thread_local std::vector<KeptEpisode> kept;
  return kept;
}

// The scenes of every episode.
std::size_t overview_scenes(const App& app) {
  std::size_t total = 0;
  for (const auto& [position, episode] : every_episode(app))
    total += kept_outline(kept_episodes(), app, position, *episode).outline.size();
  return total;
}

}  // namespace

Element board_grid(const App& app, const Grid& grid, const std::vector<float>& lengths) {
  const auto& script = app.editor.script;
  // The scenes' outline and labels are kept from frame to frame, as the overview keeps them: a
  // frame that only scrolls or resizes the board reads no scene.
  const KeptEpisode& kept = kept_outline(kept_episodes(), app, open_position(app), script);
  const auto& outline = kept.outline;
  const auto& labels = kept.labels;
  const auto days = script.story_days();
  const std::size_t n = outline.size();
  const auto current = current_scene(app);
  const auto& drag = app.scene_drag;
  // The lit drop place; past every place when no drag shows one.
  std::size_t lit = n + 1;
  if (drag && drag->card && drag->kind == SceneDrag::Kind::Dragging && drag->slot)
    lit = *drag->slot;
  // Only the rows near the board's visible part are built; the rest stand as empty space.
  const std::size_t row_count = (n + grid.columns - 1) / grid.columns;
  std::vector<float> pitches(row_count, kRowPitch);
  if (!pitches.empty()) pitches.back() = kCardHeight;
  const float visible = app.board_viewport > 0 ? app.board_viewport
                        : app.window_size      ? app.window_size->height
                                               : app.viewport_height;
  std::vector<Element> rows = toolkit::virtual_rows(
      pitches, std::max(app.board_scroll - kTopInset, 0.0f), visible, kRowPitch,
      [&](std::size_t r, std::vector<Element>& out) {
        const std::size_t at = r * grid.columns;
        const std::size_t end = std::min(at + grid.columns, n);
        std::vector<Element> row;
        for (std::size_t k = at; k < end; ++k) {
          row.push_back(drop_marker(lit == k));
          CardInput in{k,
                       &outline[k],
                       k < labels.size() ? labels[k] : std::string(),
                       k < days.size() ? days[k] : std::nullopt,
                       k < lengths.size() ? lengths[k] : 0.0f,
                       current == k};
          row.push_back(scene_card(app, in, grid.card_width, grid.rtl));
        }
        row.push_back(drop_marker(end == n && lit == n));
        if (grid.rtl) std::ranges::reverse(row);
        out.push_back(toolkit::container(
            toolkit::row(std::move(row)),
            {.width = Fill, .align_x = grid.rtl ? toolkit::Align::End : toolkit::Align::Start}));
        if (r + 1 < row_count)
          out.push_back(toolkit::space(Shrink, Fixed(kRowPitch - kCardHeight)));
      });
  Element column = toolkit::container(
      toolkit::column(std::move(rows), {.padding = {kTopInset, 0, 40, 0}, .width = Fill}),
      {.width = Fixed(grid.content_width())});
  Element area = toolkit::mouse_area(
      std::move(column),
      {.on_exit = std::any(Message::drag_leave()), .on_move = [grid](toolkit::Point at) {
         return std::any(Message::card_drag({at, grid}));
       }});
  return scroll_area(std::move(area));
}

Element serial_board(const App& app, float width) {
  const bool rtl = app.is_urdu();
  const auto& p = theme::p();
  const auto& s = i18n::strings_for(app.ui_language);
  const Grid grid = Grid::for_width(width, rtl);
  const std::size_t open = open_position(app);
  const auto here = current_scene(app);
  // Only the rows near the visible part are built, in whatever section they fall; the others
  // stand as empty space of their height.
  const float visible = app.board_viewport > 0 ? app.board_viewport
                        : app.window_size      ? app.window_size->height
                                               : app.viewport_height;
  const float from = app.board_scroll - kOverviewMargin,
              to = app.board_scroll + visible + kOverviewMargin;
  auto& kept = kept_episodes();
  float top = 8;  // the section's top in the scrolled column
  std::vector<Element> sections;
  for (const auto& [position, script] : every_episode(app)) {
    const bool nastaliq = view::nastaliq_in_effect(app, script->settings.urdu_face);
    const KeptEpisode& episode = kept_rows(kept, app, position, *script, nastaliq, grid.columns);
    const auto& outline = episode.outline;
    const auto& labels = episode.labels;
    const std::string title = s.episode(app.ui_language, position + 1) + std::string(s.separator) +
                              s.scenes_count(app.ui_language, outline.size());
    const auto title_element = [&] {
      return toolkit::container(
          ui::strong(title, p.text_secondary, 13),
          {.width = Fill, .align_x = rtl ? toolkit::Align::End : toolkit::Align::Start});
    };
    const float rows_top = top + estimated_title_height(rtl) + 12;
    std::vector<Element> rows = toolkit::virtual_rows(
        toolkit::rows_within(episode.pitches, from - rows_top, to - rows_top),
        [&](std::size_t r, std::vector<Element>& out) {
          const std::size_t at = r * grid.columns;
          const std::size_t end = std::min(at + grid.columns, outline.size());
          std::vector<Element> row;
          for (std::size_t k = at; k < end; ++k)
            row.push_back(overview_card(rtl, app, *script, position, k, outline[k],
                                        k < labels.size() ? labels[k] : std::string(),
                                        grid.card_width, episode.heights[r],
                                        position == open && here == k));
          if (rtl) std::ranges::reverse(row);
          out.push_back(toolkit::container(
              toolkit::row(std::move(row), {.spacing = 16}),
              {.width = Fill, .align_x = rtl ? toolkit::Align::End : toolkit::Align::Start}));
          if (end < outline.size()) out.push_back(toolkit::space(Shrink, Fixed(16)));
        });
    top = rows_top + episode.rows_height + 28;
    sections.push_back(
        toolkit::column({title_element(), toolkit::column(std::move(rows), {.width = Fill})},
                        {.spacing = 12, .width = Fill}));
  }
  return scroll_area(toolkit::container(
      toolkit::column(std::move(sections),
                      {.spacing = 28, .padding = {8, 16, 40, 16}, .width = Fill}),
      {.width = Fixed(grid.content_width())}));
}

Element layer(const App& app) {
  const bool rtl = app.is_urdu();
  const auto& script = app.editor.script;
  const bool blank = std::ranges::all_of(
      script.blocks, [](const auto& b) { return vorlan_core::text::trim(b.text).empty(); });
  // The overview keeps the open episode's scenes from frame to frame; the board has the lengths
  // of its scenes.
  std::size_t scenes = 0;
  std::vector<float> lengths;
  if (app.main_view == 1) {
    scenes = kept_outline(kept_episodes(), app, open_position(app), script).outline.size();
  } else {
    const auto headings = heading_blocks(script);
    scenes = headings.size();
    lengths =
        app.document.scene_lengths(std::vector<std::uint64_t>(headings.begin(), headings.end()));
  }
  if (scenes == 0 || blank) return toolkit::opaque(empty_board(app));
  // The header and the grid are laid out for the board's own width.
  Element content = toolkit::responsive([&app, rtl, scenes,
                                         lengths = std::move(lengths)](toolkit::Size size) {
    const auto& p = theme::p();
    const auto& s = i18n::strings_for(app.ui_language);
    if (app.main_view == 1) {
      const std::size_t total = overview_scenes(app);
      Element header =
          header_row(rtl, {ui::strong(s.scenes_count(app.ui_language, total), p.text, 13),
                           toolkit::space(Fill, Shrink), board_scope(app)});
      Element grid = toolkit::responsive(
          [&app](toolkit::Size inner) { return serial_board(app, inner.width); });
      return toolkit::column({std::move(header), std::move(grid)}, {.width = Fill, .height = Fill});
    }
    std::uint64_t minutes = 0;
    const float pages = app.document.length_in_pages();
    const auto& blocks = app.editor.script.blocks;
    if (pages > 0 && std::ranges::any_of(blocks, [](const auto& b) {
          return vorlan_core::text::word_count(b.text) > 0;
        }))
      minutes = std::max<std::uint64_t>(std::uint64_t(std::llround(pages)), 1);
    const std::string count = s.scenes_count(app.ui_language, scenes);
    const std::string runtime = minutes ? s.runtime(app.ui_language, minutes) : std::string();
    // The hint shows only where it has its one line beside the figures and the tabs.
    const bool tabs = app.serial && app.serial->count() > 1;
    const float room = size.width - 2 * kHeaderInset - 4 * kHeaderGap -
                       ui::line_width(count, true, 13) - ui::line_width(runtime, false, 12) -
                       (tabs ? kScopeWidth : 0) - kHeaderSlack;
    const bool hint = scenes > 1 && ui::line_width(s.board_hint, false, 12) <= room;
    Element hint_label = ui::label(hint ? s.board_hint : std::string_view(), p.text_tertiary, 12);
    ui::text_data(hint_label).props.wrapping = toolkit::Wrapping::None;
    Element header =
        header_row(rtl, {ui::strong(count, p.text, 13), ui::label(runtime, p.text_tertiary, 12),
                         toolkit::space(Fill, Shrink), std::move(hint_label), board_scope(app)});
    Element grid = toolkit::responsive([&app, rtl, lengths](toolkit::Size inner) {
      const Grid g = Grid::for_width(inner.width, rtl);
      app.board_columns = g.columns;
      return board_grid(app, g, lengths);
    });
    return toolkit::column({std::move(header), std::move(grid)}, {.width = Fill, .height = Fill});
  });
  return toolkit::opaque(toolkit::container(
      std::move(content), {.width = Fill, .height = Fill, .style = [](const toolkit::Theme&) {
                             return toolkit::ContainerStyle{.background = theme::p().background};
                           }}));
}

}  // namespace vorlan::board
