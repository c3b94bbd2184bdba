// The foot and head of the rail: the progress block (page, words, running time, a bar and the
// writing streak, all one button to the report) and, in a serial, the episode switcher.
#include <vorlan_core/text.hpp>
#include <vorlan_core/writing.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include <toolkit/memo.hpp>

#include "annotations/writing.hpp"
#include "interface/fit_text.hpp"
#include "interface/icons.hpp"
#include "interface/kit/controls.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "page/canvas.hpp"
#include "rail/rail_icons.hpp"
#include "rail/rail_parts.hpp"

namespace vorlan::view {

using toolkit::Fill;
using toolkit::Fixed;
using toolkit::Shrink;

namespace {

// The progress block's side padding, its report button's, the report icon's width and the gap
// before it, and the gap at the line's end under Urdu, in pixels.
constexpr float kBlockInset = 10, kButtonInset = 8, kIconWidth = 14, kIconGap = 6, kUrduEndGap = 3;

// The length and the numbered pages come from the rail's kept data, which follows the layout
// without a walk over every page.
std::uint64_t running_pages(const App& app) {
  if (pages_partial(app)) return 0;  // the script's length is not known yet
  const float length = kept_rail_data(app)->total;
  if (app.editor.word_count() == 0 || !(length > 0)) return 0;
  return std::max<std::uint64_t>(std::uint64_t(std::lround(length)), 1);
}

std::string clock_text(std::int64_t seconds) {
  seconds = std::max<std::int64_t>(seconds, 0);
  const auto s = seconds % 60;
  return std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

}  // namespace

namespace {

// The parts of the info line, in reading order; `written` is today's words (the day is read
// from the clock's time zone, which costs more than the rest).
std::vector<std::string> progress_texts(const App& app, std::int64_t written) {
  const auto& s = i18n::strings_for(app.ui_language);
  const auto lang = app.ui_language;
  const auto& pages = app.document.pages;
  const std::size_t at = std::min(app.current_page(), pages.empty() ? 0 : pages.size() - 1);
  std::vector<std::string> texts;
  const auto data = kept_rail_data(app);
  if (pages_partial(app)) {
    // The pages of the whole are not known yet: the page alone.
    const std::uint32_t n = pages.empty() || pages[at].number == 0 ? 1 : pages[at].number;
    texts.push_back(std::string(s.page_of_prefix) + i18n::number(lang, n) +
                    std::string(s.page_of_suffix));
  } else if (data->pages_locked) {
    const auto last = std::ranges::find_if(pages.rbegin(), pages.rend(),
                                           [](const auto& p) { return p.numbered; });
    texts.push_back(s.page_of_label(lang, pages.empty() ? "1" : pages[at].printed(),
                                    last == pages.rend() ? "1" : last->printed()));
  } else {
    const std::uint32_t n = pages.empty() || pages[at].number == 0 ? 1 : pages[at].number;
    const std::uint64_t numbered = data->numbered_before.empty() ? 0 : data->numbered_before.back();
    texts.push_back(s.page_of(lang, n, numbered));
  }
  if (app.sprint) {
    const auto left =
        std::chrono::duration_cast<std::chrono::seconds>(app.sprint->ends - app.clock.now());
    texts.push_back(s.sprint_running(lang, clock_text(left.count()), writing::sprint_words(app)));
  } else if (app.daily_goal > 0) {
    texts.push_back(s.today_of(lang, std::uint64_t(written), app.daily_goal));
  } else {
    texts.push_back(words_label(app));
  }
  const auto running = running_pages(app);
  if (running > 0 && app.daily_goal == 0 && app.editor.selection.is_collapsed() && !app.sprint)
    texts.push_back(s.runtime(lang, running));
  std::erase_if(texts, [](const std::string& text) { return text.empty(); });
  return texts;
}

std::string narrow_separator(const App& app) {
  const auto& s = i18n::strings_for(app.ui_language);
  return "  " + std::string(vorlan_core::text::trim(s.wide_separator)) + "  ";
}

// The info line of `texts` (joined by the wide separator when `wide`) on one line of `room`
// pixels: with narrow separators when the wide ones do not fit, then ever tighter ones, then
// without the running time, and cut with "…" as the last resort.
std::string progress_line_in(const App& app, std::vector<std::string> texts, bool wide,
                             float room) {
  const auto& s = i18n::strings_for(app.ui_language);
  std::vector<std::string> steps = separator_steps(s.wide_separator, 2);
  if (wide && steps.front() != s.wide_separator)
    steps.insert(steps.begin(), std::string(s.wide_separator));
  const std::size_t narrow = steps.size() - 3;  // two spaces a side
  if (!wide) steps.erase(steps.begin(), steps.begin() + std::ptrdiff_t(narrow));
  return fit_parts(std::move(texts), steps, false, 12, room, 2, wide ? narrow : 0);
}

}  // namespace

std::string progress_line(const App& app) {
  const auto& s = i18n::strings_for(app.ui_language);
  return joined(
      progress_texts(app, std::max<std::int64_t>(writing::written_today(app), 0)),
      app.daily_goal == 0 && !app.sprint ? std::string(s.wide_separator) : narrow_separator(app));
}

Element progress_block(const App& app) {
  const auto& p = theme::p();
  const auto& s = i18n::strings_for(app.ui_language);
  const bool rtl = app.is_urdu();
  // The info line, one button to the report: what the rail leaves it once the block's and the
  // button's padding, the icon and its spacing (and the end gap under Urdu) are taken.
  const float room = app.rail_width - 2 * kBlockInset - 2 * kButtonInset - kIconWidth - kIconGap -
                     (rtl ? kUrduEndGap : 0.0f);
  const std::int64_t written = std::max<std::int64_t>(writing::written_today(app), 0);
  std::vector<std::string> texts = progress_texts(app, written);
  const bool wide = app.daily_goal == 0 && !app.sprint;

  // The bar: today's words against the goal, or the page against the pages.
  float fraction = 0;
  theme::Fill fill = theme::Fill::Muted;
  const auto data = kept_rail_data(app);
  if (app.daily_goal > 0) {
    fraction = float(written) / float(app.daily_goal);
    if (written >= std::int64_t(app.daily_goal)) fill = theme::Fill::Accent;
  } else {
    const auto& pages = app.document.pages;
    const std::size_t at = std::min(app.current_page(), pages.empty() ? 0 : pages.size() - 1);
    const float n = pages.empty() || pages[at].number == 0 ? 1.0f : float(pages[at].number);
    const std::uint64_t numbered = data->numbered_before.empty() ? 0 : data->numbered_before.back();
    // Of a script whose pages are not all known, the bar stays at its start.
    fraction = pages_partial(app) ? 0.0f : n / float(std::max<std::uint64_t>(numbered, 1));
  }
  fraction = std::clamp(fraction, 0.001f, 1.0f);
  const auto streak =
      vorlan_core::writing::streak(app.editor.script.writing, writing::today_number(app), written,
                                   app.daily_goal)
          .current;
  const bool met = app.daily_goal > 0 ? written >= std::int64_t(app.daily_goal) : written > 0;

  // A key seldom changes what the block shows: the block is kept, laid out, until it does, and
  // its line is not measured again meanwhile.
  toolkit::MemoKey shows;
  for (const auto& text : texts) shows.add(text);
  shows.add(wide).add(room).add(rtl).add(std::uint64_t(streak)).add(std::uint64_t(fill));
  shows.add(fraction).add(met).add(std::uint64_t(app.ui_language));
  shows.add(std::uint64_t(theme::MODE)).add(theme::CONTRAST);
  auto& kept = data->progress;
  if (kept && kept->key == shows.value) return toolkit::shared(kept->element);

  const std::string shown = progress_line_in(app, std::move(texts), wide, room);
  Element line = ui::label(shown, p.text_tertiary, 12);
  ui::text_data(line).props.wrapping = toolkit::Wrapping::None;
  std::vector<Element> info{
      toolkit::container(std::move(line),
                         {.padding = {0, rtl ? kUrduEndGap : 0.0f, 0, 0},
                          .width = Fill,
                          .align_x = rtl ? toolkit::Align::End : toolkit::Align::Start}),
      toolkit::container(ui::icon(rail_icons::bar_chart(), p.text_tertiary, 14),
                         {.width = Fixed(kIconWidth)})};
  if (rtl) std::ranges::reverse(info);
  Element report = kit::tip_at(
      rtl,
      toolkit::button(
          toolkit::row(std::move(info),
                       {.spacing = kIconGap, .width = Fill, .align_y = toolkit::Align::Center}),
          {.on_press = std::any(Message::toggle_report()),
           .padding = {4, kButtonInset, 4, kButtonInset},
           .width = Fill,
           .style = theme::ghost}),
      s.report, "⇧R", toolkit::TooltipPosition::Top);

  std::vector<Element> bar{kit::meter(rtl, fill, fraction, 3)};
  if (streak >= 2) {
    std::string count = i18n::number(app.ui_language, streak);
    // Urdu names the unit beside the figure; English leaves the flame to say it.
    if (rtl) count += s.day_many_suffix;
    Element flame =
        toolkit::row({ui::icon(rail_icons::flame(), met ? p.accent : p.text_tertiary, 12),
                      ui::label(count, p.text_tertiary, 11)},
                     {.spacing = 3, .align_y = toolkit::Align::Center});
    bar.push_back(kit::tip_at(rtl, std::move(flame), s.streak_tip(app.ui_language, streak),
                              std::nullopt, toolkit::TooltipPosition::Top));
    if (rtl) std::ranges::reverse(bar);
  }
  Element bar_line = toolkit::container(
      toolkit::row(std::move(bar),
                   {.spacing = 8, .width = Fill, .align_y = toolkit::Align::Center}),
      {.padding = {0, 8, 0, 8}, .width = Fill});
  toolkit::MemoKey key;
  key.add(shown).add(app.rail_width).add(rtl).add(std::uint64_t(streak)).add(std::uint64_t(fill));
  key.add(fraction);
  key.add(std::uint64_t(app.ui_language));
  auto block = std::make_shared<const Element>(toolkit::memo(
      key.value, toolkit::container(toolkit::column({std::move(report), std::move(bar_line)},
                                                    {.spacing = 6, .width = Fill}),
                                    {.padding = {8, kBlockInset, 8, kBlockInset}, .width = Fill})));
  kept = RailData::KeptElement{shows.value, block};
  return toolkit::shared(std::move(block));
}

namespace {

Element step_button(const App& app, std::ptrdiff_t step, bool enabled) {
  const bool rtl = app.is_urdu();
  const auto& s = i18n::strings_for(app.ui_language);
  const bool left = (step < 0) != rtl;
  Element icon = ui::icon(left ? rail_icons::chevron_left() : rail_icons::chevron_right(),
                          enabled ? theme::p().text_secondary : theme::p().border_strong, 14);
  toolkit::ButtonProps props{.padding = {6}, .style = theme::icon_ghost};
  if (enabled) props.on_press = std::any(Message::step_episode(step));
  return kit::tip_at(rtl, toolkit::button(std::move(icon), std::move(props)),
                     step < 0 ? s.previous_episode : s.next_episode, step < 0 ? "⌥[" : "⌥]",
                     toolkit::TooltipPosition::Bottom);
}

}  // namespace

Element episode_switcher(const App& app) {
  const auto& p = theme::p();
  const auto& s = i18n::strings_for(app.ui_language);
  const bool rtl = app.is_urdu();
  const auto before = app.serial->before.size();
  const auto after = app.serial->after.size();
  std::vector<Element> inner{
      ui::icon(rail_icons::stack(), p.text_tertiary, 14),
      ui::strong(s.episode_of(app.ui_language, before + 1, before + after + 1), p.text, 13),
      toolkit::space(Fill, Shrink), ui::icon(icons::chevron_down(), p.text_tertiary, 12)};
  if (rtl) std::ranges::reverse(inner);
  Element list = toolkit::button(
      toolkit::row(std::move(inner),
                   {.spacing = 8, .width = Fill, .align_y = toolkit::Align::Center}),
      {.on_press = std::any(Message::toggle_episodes()),
       .padding = {6, 10, 6, 10},
       .width = Fill,
       .style = theme::choice(app.episodes_open)});
  std::vector<Element> row{step_button(app, -1, before > 0), std::move(list),
                           step_button(app, 1, after > 0)};
  if (rtl) std::ranges::reverse(row);
  return toolkit::container(
      toolkit::row(std::move(row),
                   {.spacing = 4, .width = Fill, .align_y = toolkit::Align::Center}),
      {.padding = {0, 12, 10, 12}, .width = Fill});
}

}  // namespace vorlan::view
