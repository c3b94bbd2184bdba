// The floating panel of a reading run, at the bottom centre of the page canvas: a fixed header
// (speed, stop) over a body for each state of the run (ready, playing, finished, failed), with
// the voice chooser below it while one is open.
#include <algorithm>

#include <vorlan_core/heading.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_core/text.hpp>

#include "app/app.hpp"
#include "interface/icons.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/icons.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/text_cut.hpp"
#include "interface/theme/theme_styles.hpp"
#include "readthrough/estimate.hpp"
#include "readthrough/run.hpp"
#include "readthrough/views/icons.hpp"
#include "readthrough/views/view.hpp"
#include "readthrough/views/view_detail.hpp"

namespace vorlan::readthrough::view {
namespace {

using detail::mirrored_row;
using detail::small_btn;
using detail::swapped_row;
using kit::BtnKind;
using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;
using toolkit::Padding;
using vorlan_core::element::ElementKind;

const i18n::Strings& strings_of(const App& app) {
  return i18n::strings_for(app.ui_language);
}

// Fills one placeholder of a translated pattern. Only the first occurrence is replaced, and a
// pattern without the placeholder comes back unchanged.
std::string replaced(std::string_view pattern, std::string_view name, std::string_view value) {
  std::string out(pattern);
  if (const auto at = out.find(name); at != std::string::npos) out.replace(at, name.size(), value);
  return out;
}

// Counts with player::characters and not with the string's size, which would count the bytes of
// Urdu text several times over.
std::uint64_t characters_of(std::span<const lines::Line> lines) {
  std::uint64_t n = 0;
  for (const auto& l : lines) n += player::characters(l.text);
  return n;
}

// The scene holding a block: its index among the script's scenes.
std::optional<std::size_t> containing_scene(const std::vector<vorlan_core::script::Scene>& scenes,
                                            std::size_t block) {
  // Walks the scenes while they start at or before the block and keeps the last one, which needs
  // them in ascending order. With scenes starting at blocks 0, 12 and 30, block 15 gives 1; a
  // block before the first scene gives none.
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < scenes.size() && scenes[i].index <= block; ++i) found = i;
  return found;
}

std::string speaker_name(const App& app, const lines::Speaker& speaker) {
  if (const auto* c = std::get_if<lines::Character>(&speaker)) return c->name;
  return std::string(i18n::strings_for(app.ui_language).narrator);
}

std::optional<std::string> voice_name_of(const App& app, const lines::Speaker& speaker) {
  const auto& rt = app.read_through;
  const auto id = rt.voice_of(app.editor.script, speaker);
  return id ? rt.voice_name(*id) : std::nullopt;
}

bool chooser_open_for(const App& app, const lines::Speaker& speaker) {
  return app.read_through.choosing && *app.read_through.choosing == speaker;
}

// None means the credits are not known, which is different from 0 left: an unknown balance never
// marks a cost as too high.
std::optional<std::uint64_t> characters_left(const App& app) {
  const auto* credits = loaded(app.read_through.credits);
  if (!credits) return std::nullopt;
  // The counts are unsigned, so a use above the limit would wrap to a huge number; 10,200 used of
  // 10,000 gives 0 instead.
  return credits->limit > credits->used ? credits->limit - credits->used : 0;
}

// "about 2 min  ·  ≈ 340 characters", or what stands in for the cost while voices load.
std::string cost_text(const App& app, const Estimate& estimate) {
  const auto& s = strings_of(app);
  const auto& cost = estimate.cost;
  if (!cost) {
    // A voice list that failed is not awaited: say why, and the start button asks again.
    if (const auto* failed = std::get_if<LoadFailed>(&app.read_through.voices))
      return error_text(s, failed->error) + " " +
             std::string(i18n::view_strings_for(app.is_urdu()).readthrough.ask_voices_again);
    return std::string(s.getting_voices);
  }
  // The minutes come from the estimate's characters and the price from `cost`, so a passage that
  // costs 0 still shows how long it takes.
  std::string out = s.read_minutes(app.ui_language, estimate.characters, app.read_through.speed) +
                    std::string(s.separator);
  if (*cost == 0) return out + std::string(s.already_heard_free);
  return out + replaced(s.about_characters, "{n}", i18n::number(app.ui_language, *cost));
}

Element note_text(std::string_view shown, toolkit::Color colour, float size) {
  return ui::any_script(shown, colour, false, size);
}

// The width inside the panel's card: 460 less 16 at each side.
constexpr float kInner = 460 - 2 * 16;

// A small button and the note beside it, `spacing` apart, mirrored under Urdu: the note wraps in
// what the button leaves of the card's width, so a long one (an error, a long place) is never cut.
Element button_and_note(bool rtl, kit::Btn button, std::string_view note, toolkit::Color colour,
                        float size, float spacing, bool swapped) {
  // Direction and size are set here for whatever button comes in, before it is measured or drawn;
  // start_btn relies on this.
  button.rtl = rtl;
  button.size = kit::BtnSize::Small;
  // The button is measured only when the note might not fit beside the widest it could be.
  const float at_most = 2 * 10 + 14 + 6 + float(text_cut::char_count(button.label)) * 14;
  // A ten-character label gives at_most = 20 + 14 + 6 + 140 = 180; with a spacing of 10 the note
  // may then take 428 - 180 - 10 = 238 without measuring. A note not sure to fit that gets what
  // the button's real width leaves.
  const float room = kit::surely_fits(note, size, kInner - at_most - spacing)
                         ? kInner - at_most - spacing
                         : kInner - kit::width_of(button) - spacing;
  // At most that wide: under Urdu the note comes first in the row and would take the button's
  // room.
  Element text = ui::paragraph(note, colour, size, room);
  // Its lines stand against the button when they read from the right.
  if (vorlan_core::lang::detect_direction(note) == vorlan_core::lang::Direction::RightToLeft)
    ui::text_data(text).props.align_x = toolkit::TextAlign::Right;
  // Listed in left-to-right order, the button first; both row helpers turn the pair round under
  // Urdu.
  std::vector<Element> children{button.view(),
                                toolkit::container(std::move(text), {.max_width = room})};
  return swapped ? swapped_row(rtl, std::move(children), spacing)
                 : mirrored_row(rtl, std::move(children), spacing);
}

kit::Btn start_btn(BtnKind kind, std::string_view label, std::optional<Message> message,
                   const toolkit::SvgSource* icon) {
  // The direction given here is a placeholder that button_and_note overwrites. Without a message
  // on_press stays unset.
  kit::Btn b = kit::btn(false, kind, label);
  if (message) b.on_press = std::any(std::move(*message));
  if (icon) b.icon = *icon;
  return b;
}

// A step button: a tool with its tooltip, or a plain disabled icon without a message.
Element step_button(const App& app, const toolkit::SvgSource& icon, std::string_view label,
                    std::optional<Message> message) {
  // Callers pass no message when there is nowhere to step. The icon then stays in its place, so
  // the row keeps its layout at either end.
  if (message) return kit::tool(app.is_urdu(), icon, label, false, std::any(std::move(*message)));
  return toolkit::button(ui::icon(icon, theme::p().border_strong, 15),
                         {.padding = Padding(5), .style = theme::ghost});
}

float next_speed(float speed) {
  for (const float step : {0.75f, 1.0f, 1.25f, 1.5f, 2.0f})
    if (step > speed + 0.01f) return step;
  return 0.75f;
}

// Drawn above the body in each state of the run, so the speed can be changed and the run stopped
// in all of them.
Element header(const App& app) {
  const auto& p = theme::p();
  const auto& s = strings_of(app);
  const bool rtl = app.is_urdu();
  const float speed = app.read_through.speed;
  // The fixed width keeps the chip from growing and shrinking as its label changes from one speed
  // to the next. The message carries the new speed itself, worked out here, and not a request to
  // step.
  Element chip = toolkit::button(
      toolkit::container(ui::label(s.speed(app.ui_language, speed), p.text_secondary, 12),
                         {.width = Fixed(52),
                          .height = Fixed(26),
                          .align_x = Align::Center,
                          .align_y = Align::Center}),
      {.on_press = std::any(Message::read_set_speed(next_speed(speed))),
       .padding = Padding(0),
       .style = theme::chip});
  return mirrored_row(
      rtl,
      {ui::icon(icons::speaker(), p.accent_text, 15), ui::strong(s.read_aloud, p.text, 13),
       toolkit::space(Fill),
       kit::tip_at(rtl, std::move(chip), s.speed_label, std::nullopt,
                   toolkit::TooltipPosition::Bottom),
       kit::tool(rtl, kit::icons::cross(), s.stop, false, std::any(Message::read_stop()))},
      8, Fill);
}

// ---- Ready ------------------------------------------------------------------------------------

Element voice_chip(const App& app, const lines::Speaker& speaker) {
  // Pressing the chip asks for the chooser of this speaker. The chip looks selected while
  // rt.choosing holds the same speaker, which ties it to the list shown below.
  const auto& p = theme::p();
  const auto voice = voice_name_of(app, speaker);
  Element content = swapped_row(app.is_urdu(),
                                {ui::strong(speaker_name(app, speaker), p.text, 11),
                                 ui::any_script(voice.value_or("…"), p.text_secondary, false, 11),
                                 ui::icon(icons::chevron_down(), p.text_tertiary, 10)},
                                4);
  return toolkit::button(std::move(content),
                         {.on_press = std::any(Message::read_choose_voice(choice_of(speaker))),
                          .padding = Padding(3, 9),
                          .style = theme::filter_chip(chooser_open_for(app, speaker))});
}

// Has one form for each state of the credits: loaded gives the amount and a meter, failed gives
// the error, and what remains is taken as still checking.
Element credits_line(const App& app) {
  const auto& p = theme::p();
  const auto& s = strings_of(app);
  const bool rtl = app.is_urdu();
  const auto& credits = app.read_through.credits;
  if (const auto* c = loaded(credits)) {
    const std::uint64_t left = c->limit > c->used ? c->limit - c->used : 0;
    // A limit of 0 gives an empty meter instead of a division by zero. With 800 left of 10,000 the
    // fraction is 0.08, below the 0.1 at which the meter changes to the danger colour.
    const float fraction = c->limit == 0 ? 0.0f : float(double(left) / double(c->limit));
    return toolkit::column(
        {ui::aligned(rtl,
                     ui::label(s.read_left(app.ui_language, left, c->limit), p.text_tertiary, 11)),
         kit::meter(rtl, fraction < 0.1f ? theme::Fill::Danger : theme::Fill::Muted, fraction, 4)},
        {.spacing = 4, .width = Fill});
  }
  if (const auto* f = std::get_if<LoadFailed>(&credits)) {
    // The voices' failure already says the same beside the start button.
    const auto* voices = std::get_if<LoadFailed>(&app.read_through.voices);
    // The shown texts are compared and not the error values, since what matters is whether the
    // reader would see the same sentence twice. An element of no height then takes the line's
    // place.
    if (voices && error_text(s, voices->error) == error_text(s, f->error))
      return toolkit::space(Fill, Fixed(0));
    return ui::aligned(rtl, ui::paragraph(error_text(s, f->error), p.text_tertiary, 11, kInner));
  }
  return ui::aligned(rtl, ui::label(s.checking, p.text_tertiary, 11));
}

// Shows where the run starts, the voices of its first scene and the ways to start it. Nothing is
// read until one of the start buttons sends its message; the scene and voice controls just change
// what would be read.
Element ready_body(const App& app, const Session& session) {
  const auto& p = theme::p();
  const auto& s = strings_of(app);
  const bool rtl = app.is_urdu();
  // Leaves early because the rest needs at least one line: front() would have nothing to return,
  // and the clamp below would get a lower bound of 1 above an upper bound of 0.
  if (session.lines.empty())
    return ui::aligned(rtl, ui::label(s.nothing_to_read, p.text_secondary, 13));

  const auto& script = app.editor.script;
  // The number of lines in the first scene, held between 1 and the line count, so first() stays
  // within the list and the first start button has something to read.
  const std::size_t k = std::clamp<std::size_t>(session.scene_end, 1, session.lines.size());
  const auto first_scene = std::span(session.lines).first(k);
  const std::size_t block = session.lines.front().block;
  auto mid = read_mid_scene(app);
  std::vector<Element> parts;

  const auto scenes = script.scenes();
  if (const auto i = containing_scene(scenes, block)) {
    // `i` counts from 0 and the shown position from 1. The step buttons lose their message at the
    // first and last scene, which draws them disabled.
    const std::size_t n = scenes.size();
    Element label =
        toolkit::container(ui::any_script(scene_of(app, block).value_or(""), p.text, true, 13), {});
    parts.push_back(mirrored_row(
        rtl,
        {step_button(app, kit::icons::chevron_to_start(rtl), s.previous_scene,
                     *i > 0 ? std::optional(Message::read_from_scene_top(-1)) : std::nullopt),
         std::move(label),
         step_button(app, kit::icons::chevron_to_end(rtl), s.next_scene,
                     *i + 1 < n ? std::optional(Message::read_from_scene_top(1)) : std::nullopt),
         toolkit::space(Fill),
         ui::label(s.read_at(app.ui_language, *i + 1, n), p.text_tertiary, 11)},
        2, Fill));
  } else {
    parts.push_back(ui::aligned(
        rtl, note_text(replaced(s.read_from_where, "{where}", scene_of(app, block).value_or("")),
                       p.text_secondary, 12)));
  }
  // The element is moved out but the optional stays engaged, so `mid` can still be tested further
  // down to choose the label of the first start button.
  if (mid) parts.push_back(std::move(*mid));

  // The voices of the first scene: the narrator, then each character as it first speaks.
  std::vector<lines::Speaker> speakers{lines::Narrator{}};
  for (const auto& line : first_scene) {
    // The narrator heads the list already, whether or not it reads a line in this scene.
    if (std::holds_alternative<lines::Narrator>(line.speaker)) continue;
    if (std::ranges::find(speakers, line.speaker) == speakers.end())
      speakers.push_back(line.speaker);
  }
  // The limit includes the narrator, so at most six characters get a chip here; the voices of
  // others can be changed while they are speaking.
  if (speakers.size() > 7) speakers.resize(7);
  std::vector<Element> chips;
  for (const auto& speaker : speakers) chips.push_back(voice_chip(app, speaker));
  // Reversed by hand, since the wrapping row below is built directly and does not mirror itself.
  if (rtl) std::ranges::reverse(chips);
  parts.push_back(toolkit::column(
      {ui::aligned(rtl, mirrored_row(rtl,
                                     {ui::label(s.voices, p.text_secondary, 11),
                                      ui::label(s.click_to_change, p.text_tertiary, 11)},
                                     6)),
       ui::aligned(rtl, toolkit::row(std::move(chips), {.spacing = 4, .wrap = true}))},
      {.spacing = 6, .width = Fill}));

  // The ways to start, each with what it costs.
  const auto& rt = app.read_through;
  const auto left = characters_left(app);
  const bool voices_failed = std::holds_alternative<LoadFailed>(rt.voices);
  std::vector<Element> options;
  const auto option = [&](std::string_view label, BtnKind kind, std::span<const lines::Line> lines,
                          bool to_end) {
    // One start button with its cost beside it. A known cost makes it start the run; without one
    // it asks for the voices again if their list failed, and otherwise stays disabled until they
    // arrive.
    const Estimate estimate = readthrough::estimate(rt, script, session, lines);
    const auto& cost = estimate.cost;
    // Needs both the balance and the cost to be known. It colours the note as a warning but does
    // not disable the button.
    const bool over = left && cost && *cost > *left;
    std::optional<Message> press;
    if (cost)
      press = Message::read_start(to_end ? 1 : 0);
    else if (voices_failed)
      press = Message::read_from_here();  // prepares the run again and asks for the voices
    // The label changes under the same condition as the message above, so a button that asks for
    // the voices again never promises to read.
    options.push_back(button_and_note(rtl,
                                      start_btn(kind, !cost && voices_failed ? s.try_again : label,
                                                std::move(press), &icons::play()),
                                      cost_text(app, estimate), over ? p.danger : p.text_tertiary,
                                      12, 10, false));
  };
  const std::string_view caret = i18n::view_strings_for(rtl).readthrough.read_from_the_caret;
  option(mid ? caret : s.read_the_scene, BtnKind::Primary, first_scene, false);
  // Left out when the first scene already reaches the last line, as it would offer the same
  // reading twice. It is also left out after a failed voice list, when it would be a second "try
  // again" button.
  if (k < session.lines.size() && !voices_failed)
    option(s.read_to_end, BtnKind::Secondary, session.lines, true);
  std::vector<Element> aligned_options;
  for (auto& o : options) aligned_options.push_back(ui::aligned(rtl, std::move(o)));
  parts.push_back(toolkit::column(std::move(aligned_options), {.spacing = 8, .width = Fill}));

  parts.push_back(credits_line(app));
  return toolkit::column(std::move(parts), {.spacing = 10, .width = Fill});
}

// ---- Playing ----------------------------------------------------------------------------------

toolkit::ButtonStyle segment_look(const toolkit::Theme&, toolkit::ButtonStatus status) {
  // Draws nothing at rest, because the strip inside the button has its own colour. Hovering or
  // pressing shows the button's full height, which reaches 7 above and below the 4-high strip and
  // makes it easier to hit.
  toolkit::ButtonStyle look;
  if (status == toolkit::ButtonStatus::Hovered || status == toolkit::ButtonStatus::Pressed) {
    look.background = toolkit::Background{theme::p().hover};
    look.border = toolkit::Border{toolkit::Color::kTransparent, 0, 3};
  }
  return look;
}

// `known` is false while the first line is fetched; `cur` is then 0.
Element progress_strip(const App& app, const Session& session, bool known, std::size_t cur) {
  // The inner min keeps the unsigned subtraction from wrapping if `start` lies beyond `end`, and
  // the max leaves at least one cell, so the divisions by `segs` below are never by zero.
  const std::size_t count =
      std::max<std::size_t>(session.end - std::min(session.end, session.start), 1);
  // Up to 60 lines have a cell of their own; longer runs share the 60 cells among their lines.
  const std::size_t segs = std::min<std::size_t>(count, 60);
  std::vector<Element> cells;
  for (std::size_t k = 0; k < segs; ++k) {
    const std::size_t lo = session.start + count * k / segs;
    const std::size_t hi = std::max(session.start + count * (k + 1) / segs, lo + 1) - 1;
    std::uint8_t state = 2;  // to come
    // State 0 lies wholly before the current line and 1 contains it. Without a known line each
    // cell stays at 2.
    if (known && hi < cur) state = 0;
    if (known && lo <= cur && cur <= hi) state = 1;
    // Pressing a cell goes to the first line it covers. `lo` is an index into the session's lines
    // and not a distance from the start of the run.
    cells.push_back(
        toolkit::button(toolkit::container(toolkit::space(Fill, Fixed(4)),
                                           {.width = Fill, .style = theme::track_cell(state)}),
                        {.on_press = std::any(Message::read_jump_to_line(lo)),
                         .padding = Padding(7, 0),
                         .width = toolkit::FillPortion(1),
                         .style = segment_look}));
  }
  // The first line then lies at the right, in step with the mirrored transport buttons.
  if (app.is_urdu()) std::ranges::reverse(cells);
  return toolkit::container(toolkit::row(std::move(cells), {.spacing = 1, .width = Fill}),
                            {.width = Fill});
}

Element playing_body(const App& app, const Session& session, const Playing& playing) {
  const auto& p = theme::p();
  const auto& s = strings_of(app);
  const bool rtl = app.is_urdu();
  // The index is checked against the list as well, because `cur` is used to index session.lines
  // below. When it is not known `cur` is 0, a value that must not be read as the first line.
  const bool known = playing.current && *playing.current < session.lines.size();
  const std::size_t cur = known ? *playing.current : 0;
  // Stepping is kept within the run, from `start` up to but not including `end`. Comparing cur + 1
  // with `end` avoids subtracting from an unsigned 0.
  const bool can_prev = known && session.start < cur;
  const bool can_next = known && cur + 1 < session.end;

  // The icon and the tooltip name what a press will do, not the present state. The same message is
  // sent whether the run is paused or not.
  Element play = kit::tip_at(
      rtl,
      toolkit::button(
          toolkit::container(
              ui::icon(playing.paused ? icons::play() : icons::pause(), theme::on_accent_text(p),
                       16),
              {.width = Fill, .height = Fill, .align_x = Align::Center, .align_y = Align::Center}),
          {.on_press = std::any(Message::read_pause()),
           .padding = Padding(0),
           .width = Fixed(34),
           .height = Fixed(34),
           .style = theme::round_accent}),
      // Read aloud pauses and goes on while playing.
      playing.paused ? s.go_on : s.pause, std::string_view("⌥R"), toolkit::TooltipPosition::Bottom);
  // Under Urdu the row is mirrored, so "previous" stands at the right; the two glyphs are
  // exchanged to point outwards again. The labels and messages stay with their buttons.
  Element transport = mirrored_row(
      rtl,
      {step_button(app, rtl ? icons::skip_forward() : icons::skip_back(), s.previous_line,
                   can_prev ? std::optional(Message::read_step_line(-1)) : std::nullopt),
       std::move(play),
       step_button(app, rtl ? icons::skip_back() : icons::skip_forward(), s.next_line,
                   can_next ? std::optional(Message::read_step_line(1)) : std::nullopt)},
      2);

  std::vector<Element> parts;
  if (known) {
    const auto& line = session.lines[cur];
    Element chip =
        toolkit::button(swapped_row(rtl,
                                    {ui::strong(speaker_name(app, line.speaker), p.text, 12),
                                     ui::any_script(voice_name_of(app, line.speaker).value_or(""),
                                                    p.text_tertiary, false, 11),
                                     ui::icon(icons::chevron_down(), p.text_tertiary, 10)},
                                    4),
                        {.on_press = std::any(Message::read_choose_voice(choice_of(line.speaker))),
                         .padding = Padding(1, 4),
                         .style = theme::ghost});
    parts.push_back(
        swapped_row(rtl,
                    {kit::tip_at(rtl, std::move(chip), s.change_this_voice, std::nullopt,
                                 toolkit::TooltipPosition::Bottom),
                     toolkit::space(Fill),
                     note_text(scene_of(app, line.block).value_or(""), p.text_tertiary, 11)},
                    8, Fill));
    // The side and the height follow the line's own direction and not the interface's, so an
    // English line in an Urdu interface still starts at the left. Text beyond the height is cut
    // off.
    parts.push_back(toolkit::container(ui::paragraph(line.text, p.text_secondary, 12.5f, 412),
                                       {.width = Fill,
                                        .max_height = line.rtl ? 84.0f : 60.0f,
                                        .align_x = line.rtl ? Align::End : Align::Start,
                                        .clip = true}));
  } else {
    parts.push_back(ui::aligned(rtl, ui::label(s.first_line_ready, p.text_tertiary, 12)));
    // Takes the place of the line's text, so the transport row stays the third child whether or
    // not the line is known.
    parts.push_back(toolkit::space());
  }

  std::string position;
  // The position within the run, counted from 1, with 0 for not known. With start 40 and cur 44 it
  // is 5; a line before the start counts as 1, as the subtraction would otherwise wrap.
  const std::size_t pos = !known ? 0 : cur < session.start ? 1 : cur - session.start + 1;
  if (pos > 0) {
    // The time left includes the whole current line. Both ends are held within the list, and an
    // empty range gives 0 without taking a subspan that would be out of bounds.
    const std::size_t from = std::min(cur, session.end);
    const std::size_t to = std::min(session.end, session.lines.size());
    const auto remaining =
        from < to ? characters_of(std::span(session.lines).subspan(from, to - from)) : 0;
    position = s.read_at(app.ui_language, pos, session.end - session.start) +
               std::string(s.separator) +
               replaced(s.time_left, "{t}",
                        s.read_minutes(app.ui_language, remaining, app.read_through.speed));
  }
  parts.push_back(swapped_row(rtl,
                              {std::move(transport), progress_strip(app, session, known, cur),
                               ui::label(position, p.text_tertiary, 11)},
                              10, Fill));
  return toolkit::column(std::move(parts), {.spacing = 8, .width = Fill});
}

// ---- Finished ---------------------------------------------------------------------------------

Element done_body(const App& app, const Session& session) {
  // Offers to hear the finished part again and, when lines are left after it, to go on with the
  // next scene or to the end. The primary button is the one that goes on, and "play again" takes
  // that role when nothing is left.
  const auto& p = theme::p();
  const auto& s = strings_of(app);
  const bool rtl = app.is_urdu();
  const auto& rt = app.read_through;
  const auto& script = app.editor.script;
  const std::size_t total = session.lines.size();
  // Both ends are held within the list and in order, so the subspan below is valid, and possibly
  // empty, whatever the session holds.
  const std::size_t end = std::min(session.end, total);
  const std::size_t begin = std::min(end, session.start);
  const auto heard = std::span(session.lines).subspan(begin, end - begin);
  const bool more = session.end < total;
  // Used twice: its characters give the length shown in the heading, and its cost decides whether
  // replaying is announced as free.
  const Estimate replay = estimate(rt, script, session, heard);

  std::vector<Element> parts;
  parts.push_back(mirrored_row(
      rtl,
      {ui::icon(vorlan::view::icons::check(), p.success, 14),
       ui::strong(more ? s.finished_scene : s.finished_reading, p.text, 13), toolkit::space(Fill),
       ui::label(s.read_lines(app.ui_language, heard.size()) + std::string(s.separator) +
                     s.read_minutes(app.ui_language, replay.characters, rt.speed),
                 p.text_tertiary, 11)},
      8, Fill));

  // A replay that costs something, or whose cost is not known, gets no note.
  const std::string replay_note =
      replay.cost && *replay.cost == 0 ? std::string(s.free_already_heard) : std::string();
  const auto action = [&](kit::Btn button, std::string_view note) {
    parts.push_back(ui::aligned(
        rtl, button_and_note(rtl, std::move(button), note, p.text_tertiary, 11, 10, true)));
  };
  if (!more) {
    action(start_btn(BtnKind::Primary, s.play_again, Message::read_play_again(), &icons::play()),
           replay_note);
  } else {
    // session.end is a valid index here because `more` means that it is below the line count.
    const std::size_t b = session.lines[session.end].block;
    const std::size_t k =
        std::max<std::size_t>(scene_from(script.blocks, session.lines, session.end), 1);
    const auto next =
        std::span(session.lines).subspan(session.end, std::min(k, total - session.end));
    const auto rest = std::span(session.lines).subspan(session.end);
    action(
        start_btn(BtnKind::Primary, s.read_next_scene, Message::read_next_scene(), &icons::play()),
        scene_of(app, b).value_or("") + std::string(s.separator) +
            cost_text(app, estimate(rt, script, session, next)));
    action(start_btn(BtnKind::Secondary, s.play_again, Message::read_play_again(), &icons::play()),
           replay_note);
    // If the next scene is also the last, both buttons would read the same lines, so this one is
    // left out.
    if (rest.size() > next.size())
      action(start_btn(BtnKind::Secondary, s.read_on_to_end, Message::read_on_to_end(),
                       &icons::skip_forward()),
             cost_text(app, estimate(rt, script, session, rest)));
  }
  return toolkit::column(std::move(parts), {.spacing = 10, .width = Fill});
}

// ---- Failed -----------------------------------------------------------------------------------

Element failed_body(const App& app, const Session& session, const Failed& failed) {
  // Trying again is offered for each error; the other buttons depend on its kind, so that the
  // reader is led to what could remove the cause.
  const auto& p = theme::p();
  const auto& s = strings_of(app);
  const bool rtl = app.is_urdu();
  const auto& error = failed.error;
  std::vector<Element> buttons;
  buttons.push_back(small_btn(rtl, BtnKind::Primary, s.try_again, Message::read_retry()));
  // A rejected key or a lost connection has nothing to do with the voice, so changing it is not
  // offered. The range check comes first because the line is used as an index in the button's
  // message.
  const bool key_or_net = std::holds_alternative<eleven::BadKey>(error) ||
                          std::holds_alternative<eleven::Network>(error);
  if (failed.line < session.lines.size() && !key_or_net)
    buttons.push_back(
        small_btn(rtl, BtnKind::Secondary, s.change_this_voice,
                  Message::read_choose_voice(choice_of(session.lines[failed.line].speaker))));
  if (std::holds_alternative<eleven::BadKey>(error) ||
      std::holds_alternative<eleven::NoPermission>(error))
    buttons.push_back(
        small_btn(rtl, BtnKind::Link, s.read_through_settings, Message::toggle_ai_settings()));
  if (std::holds_alternative<eleven::Quota>(error) ||
      std::holds_alternative<eleven::PaidPlan>(error))
    buttons.push_back(small_btn(rtl, BtnKind::Link, s.elevenlabs_plans, Message::read_open_plans(),
                                &icons::external()));

  const std::size_t base = std::min(failed.line, session.start);
  return toolkit::column(
      {ui::aligned(rtl, ui::paragraph(error_text(s, error), p.danger, 13, 420)),
       ui::aligned(rtl, ui::label(s.read_failed_at(app.ui_language, failed.line + 1 - base,
                                                   std::max(failed.line + 1, session.end) - base),
                                  p.text_tertiary, 11)),
       ui::aligned(rtl, mirrored_row(rtl, std::move(buttons), 8))},
      {.spacing = 8, .width = Fill});
}

}  // namespace

std::optional<std::string> scene_of(const App& app, std::size_t block) {
  const auto& script = app.editor.script;
  const auto scenes = script.scenes();
  const auto i = containing_scene(scenes, block);
  if (!i) return std::nullopt;
  const auto labels = script.scene_labels();
  // A scene without an entry in the labels gets an empty label instead of a read past the end.
  std::string label = *i < labels.size() ? labels[*i] : std::string();
  // The place is the location parsed from the heading by the script's vocabulary. A heading that
  // does not parse, or has no location, is shown whole.
  const auto parts = vorlan_core::heading::parts_in(scenes[*i].heading, script.vocabulary);
  std::string place = parts && !parts->location.empty()
                          ? parts->location
                          : std::string(vorlan_core::text::trim(scenes[*i].heading));
  place = vorlan_core::text::to_upper(place);
  if (app.is_urdu())
    label = vorlan_core::lang::format_label(vorlan_core::lang::NumeralStyle::Urdu, label);
  const std::string joint = app.is_urdu() ? std::string(strings_of(app).separator) : " · ";
  // U+2068 and U+2069 isolate the place, so its own direction cannot reorder the label and the
  // separator when Urdu and Latin text meet in one line.
  return label + joint + "\u2068" + place + "\u2069";
}

std::optional<Element> read_mid_scene(const App& app) {
  const auto& session = app.read_through.session;
  if (!session || session->lines.empty()) return std::nullopt;
  const std::size_t block = session->lines.front().block;
  const auto scenes = app.editor.script.scenes();
  const auto i = containing_scene(scenes, block);
  // A run whose first block is the scene's heading starts at the top and needs no notice; neither
  // does one before the first scene, which has no heading to go back to.
  if (!i || scenes[*i].index == block) return std::nullopt;
  const bool rtl = app.is_urdu();
  const auto& s = strings_of(app);
  return ui::aligned(
      rtl,
      mirrored_row(rtl,
                   {ui::label(s.starts_at_caret, theme::p().text_tertiary, 12),
                    small_btn(rtl, BtnKind::Link, s.from_the_top, Message::read_from_scene_top(0))},
                   6));
}

// Picks the body by the state of the run, adds the chooser when one is open and wraps both in the
// card. It reads the state and changes nothing; the controls send messages instead.
std::optional<Element> read_player(const App& app) {
  const auto& rt = app.read_through;
  if (!rt.session || is_voice_test(app)) return std::nullopt;
  const Session& session = *rt.session;
  const auto& script = app.editor.script;

  std::vector<Element> body;
  // The last branch takes whatever is not one of the first three to be Failed, and std::get throws
  // if it is not, so a further state needs a branch of its own.
  if (std::holds_alternative<Ready>(session.state))
    body.push_back(ready_body(app, session));
  else if (const auto* playing = std::get_if<Playing>(&session.state))
    body.push_back(playing_body(app, session, *playing));
  else if (std::holds_alternative<Finished>(session.state))
    body.push_back(done_body(app, session));
  else
    body.push_back(failed_body(app, session, std::get<Failed>(session.state)));

  // A finished run has no controls that open the chooser, so one left open from playing is not
  // shown there.
  if (!std::holds_alternative<Finished>(session.state) && rt.choosing) {
    std::optional<std::string> current;
    if (const auto* c = std::get_if<lines::Character>(&*rt.choosing)) {
      // A character without a profile leaves `current` empty, which the chooser shows as the
      // automatic choice.
      if (const auto* profile = script.profile(c->name)) current = profile->voice;
    } else {
      current = rt.narrator;
    }
    body.push_back(ui::rule_h());
    body.push_back(voice_list(app, *rt.choosing, current));
  }

  // The width of 460 and the side padding of 16 are also what kInner is computed from; changing
  // them here alone would let the notes be laid out for the wrong width.
  Element card = toolkit::container(
      toolkit::column(
          {header(app), toolkit::column(std::move(body), {.spacing = 8, .width = Fill})},
          {.spacing = 12, .width = Fill}),
      {.padding = Padding(12, 16), .width = Fixed(460), .style = theme::raised});
  // The outer container fills the space it is given and serves to place the card at the bottom
  // centre, with 72 kept free below it.
  return toolkit::container(toolkit::opaque(std::move(card)), {.padding = Padding(22, 22, 72, 22),
                                                               .width = Fill,
                                                               .height = Fill,
                                                               .align_x = Align::Center,
                                                               .align_y = Align::End});
}

}  // namespace vorlan::readthrough::view
