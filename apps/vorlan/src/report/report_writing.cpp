// The writing card of the report: words today against the daily goal, the goal and sprint
// controls, the last fourteen days as bars, the current run of writing days and the hours of
// the day the writer writes in most.
#include <vorlan_core/script.hpp>
#include <vorlan_core/writing.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>

#include "annotations/writing.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/view_head_fit.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "report/report.hpp"

namespace vorlan::report {

using toolkit::Align;
using toolkit::Fill;
using toolkit::FillPortion;
using toolkit::Fixed;
using toolkit::Shrink;

namespace {

// Height of the bar area. Bars are scaled to it, the goal line is placed by it, and each bar sits
// at the bottom of a box this tall.
constexpr float kChart = 56;

Element title(std::string_view text) {
  return ui::label(text, theme::p().text_secondary, 12);
}

Element start(bool rtl, Element e) {
  return ui::aligned(rtl, std::move(e));
}

Element tip(Element content, std::string_view text) {
  return toolkit::tooltip(std::move(content),
                          toolkit::container(ui::label(text, theme::p().text, 12),
                                             {.padding = {4, 8}, .style = theme::pill}),
                          {.position = toolkit::TooltipPosition::Top, .gap = 4});
}

// Reads the digits after the last dash, or the whole text when there is no dash. All of that part
// must parse: "2024-03-07" gives 7, while "2024-03-" or trailing letters give 0.
std::uint64_t day_of_month(std::string_view day) {
  const auto dash = day.rfind('-');
  const std::string_view part = dash == std::string_view::npos ? day : day.substr(dash + 1);
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), n);
  return error == std::errc() && end == part.data() + part.size() ? n : 0;
}

// Latin figures and labels are set bolder than the face line_width measures.
constexpr float kBolder = 1.08f;

// A negative count for the day is shown as zero. writing_card measures this same string to decide
// the arrangement, so the figure drawn and the figure measured stay equal.
std::string today_number(const App& app, std::int64_t written) {
  return i18n::strings_for(app.ui_language)
      .signed_count(app.ui_language, std::max<std::int64_t>(written, 0));
}

// With a goal of 500, 499 words give the goal_of text and 500 give goal_met; a goal of 0 means
// none is set and gives the plain report_words caption.
std::string today_caption(const App& app, std::int64_t written) {
  const auto& s = i18n::strings_for(app.ui_language);
  const bool met = app.daily_goal > 0 && written >= std::int64_t(app.daily_goal);
  return app.daily_goal == 0 ? std::string(s.report_words)
         : met               ? std::string(s.goal_met)
                             : s.goal_of(app.ui_language, app.daily_goal);
}

Element today_column(const App& app, std::int64_t written, toolkit::Length width) {
  const bool rtl = app.is_urdu();
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  const auto& p = theme::p();
  (void)lang;
  const std::string number = today_number(app, written);
  Element figure = ui::strong(number, p.text, 24);
  kit::set_latin_font(figure, number, toolkit::Weight::Bold);
  // The same test as in today_caption, repeated for the colour. The two must change together, or
  // the success colour would appear beside the wrong caption.
  const bool met = app.daily_goal > 0 && written >= std::int64_t(app.daily_goal);
  const std::string caption = today_caption(app, written);
  return toolkit::column({start(rtl, title(s.today)), start(rtl, std::move(figure)),
                          start(rtl, ui::label(caption, met ? p.success : p.text_tertiary, 11))},
                         {.spacing = 4, .width = width});
}

// Minutes are not padded and seconds are: 754 seconds left read 12:34, and 65 read 1:05.
std::string remaining_text(const App& app, const Sprint& sprint) {
  // The cast drops the fraction, so 1.9 seconds left count as 1.
  const auto left = std::chrono::duration_cast<std::chrono::seconds>(sprint.ends - app.clock.now());
  // A sprint whose end has passed stays at 0:00 instead of showing a negative time.
  const std::int64_t secs = std::max<std::int64_t>(left.count(), 0);
  const std::int64_t sec = secs % 60;
  return std::to_string(secs / 60) + ":" + (sec < 10 ? "0" : "") + std::to_string(sec);
}

// Zero stands for no goal. goal_labels keeps this order, and goal_column pairs value and label by
// index.
constexpr std::uint32_t kGoals[] = {0, 250, 500, 1000, 2000};
constexpr std::uint32_t kSprints[] = {15, 25, 45};

std::vector<std::string> goal_labels(i18n::UiLang lang) {
  const auto& s = i18n::strings_for(lang);
  std::vector<std::string> labels;
  for (auto g : kGoals)
    labels.push_back(g == 0 ? std::string(s.goal_none) : i18n::round_count(lang, g));
  return labels;
}

std::string sprint_label(i18n::UiLang lang, std::uint32_t minutes) {
  return i18n::number(lang, minutes) + " " + std::string(i18n::strings_for(lang).unit_min);
}

std::string remaining_text(const App& app, const Sprint& sprint);

// The goal control and the sprint's buttons or status on one line each.
float goal_need(const App& app) {
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  // Fixed parts of the segmented control: 4 in all and 2 for each gap between segments, so five
  // goals take 12 before their labels are counted.
  float segmented = 4 + 2.0f * float(std::size(kGoals) - 1);
  // Each segment adds 20 around its label. Labels are measured in bold and widened by kBolder,
  // since the face drawn is bolder than the one measured.
  for (const auto& label : goal_labels(lang))
    segmented += 20 + ui::line_width(label, true, 12) * kBolder;
  // Only the state goal_column would draw now is measured: the start buttons without a sprint, the
  // status line and stop button with one. The need therefore changes when a sprint starts or
  // stops.
  float sprint = 0;
  if (!app.sprint) {
    // The 6 is the row spacing goal_column sets between the sprint buttons, so three buttons have
    // 12 between them.
    sprint = 6.0f * float(std::size(kSprints) - 1);
    for (const auto m : kSprints)
      sprint += 20 + ui::line_width(sprint_label(lang, m), false, 12) * kBolder;
  } else {
    // Built only to be measured, so it has no press message. Its label, kind and small size must
    // match the stop button in goal_column for natural_width to hold.
    kit::Btn stop = kit::btn(app.is_urdu(), kit::BtnKind::Secondary, s.stop_sprint);
    stop.size = kit::BtnSize::Small;
    // The status text carries the time left and the words so far, so this width can shift while
    // the sprint runs. The 8 added below is the spacing of that row.
    sprint = ui::line_width(s.sprint_running(lang, remaining_text(app, *app.sprint),
                                             writing::sprint_words(app)),
                            false, 12) +
             8 + kit::natural_width(stop);
  }
  // The four lines stand one above another, so the column needs the width of the widest and not
  // their sum.
  return std::max({segmented, sprint, ui::line_width(s.daily_goal, false, 12),
                   ui::line_width(s.sprint, false, 12)});
}

Element goal_column(const App& app, toolkit::Length width) {
  const bool rtl = app.is_urdu();
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  // Owns the label text for the whole function; the options below hold only views into these
  // strings, so the vector must not be changed or destroyed while they are in use.
  const std::vector<std::string> labels = goal_labels(lang);
  std::vector<std::pair<std::uint32_t, std::string_view>> options;
  for (std::size_t i = 0; i < std::size(kGoals); ++i) options.emplace_back(kGoals[i], labels[i]);
  Element goal = ui::segmented<std::uint32_t>(
      rtl, options, app.daily_goal, [](std::uint32_t g) { return Message::set_daily_goal(g); });
  Element sprint;
  if (!app.sprint) {
    std::vector<Element> buttons;
    for (std::uint32_t minutes : kSprints) {
      kit::Btn b = kit::btn(rtl, kit::BtnKind::Secondary, sprint_label(lang, minutes))
                       .with_press(std::any(Message::start_sprint(minutes)));
      b.size = kit::BtnSize::Small;
      buttons.push_back(b.view());
    }
    sprint = ui::mirrored(rtl, std::move(buttons));
    // Relies on ui::mirrored returning a row, whose properties are reached here to set the
    // spacing. goal_need counts on the same 6.
    std::get<toolkit::RowProps>(sprint.props).spacing = 6;
  } else {
    const std::int64_t words = writing::sprint_words(app);
    kit::Btn stop = kit::btn(rtl, kit::BtnKind::Secondary, s.stop_sprint)
                        .with_press(std::any(Message::stop_sprint()));
    stop.size = kit::BtnSize::Small;
    sprint = ui::mirrored(
        rtl, {ui::label(s.sprint_running(lang, remaining_text(app, *app.sprint), words),
                        theme::p().text, 12),
              stop.view()});
    auto& props = std::get<toolkit::RowProps>(sprint.props);
    // goal_need counts this 8 between the status text and the stop button.
    props.spacing = 8;
    props.align_y = Align::Center;
  }
  return toolkit::column({start(rtl, title(s.daily_goal)), start(rtl, std::move(goal)),
                          start(rtl, title(s.sprint)), start(rtl, std::move(sprint))},
                         {.spacing = 8, .width = width});
}

// Fourteen day numbers that never run together, and the header on one line.
float weeks_need(const App& app, std::int64_t today) {
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  // The widest of the fourteen day numbers, since the columns are equally wide and the widest
  // decides for all of them.
  float day = 0;
  // Counts from thirteen days ago up to today, the same days and order as weeks_column.
  for (int i = 0; i < 14; ++i)
    day = std::max(
        day, ui::line_width(
                 i18n::number(lang, day_of_month(vorlan_core::script::day_string(today - 13 + i))),
                 true, 10) *
                 kBolder);
  std::uint64_t sum = 0;
  for (auto d : fortnight(app)) sum += d;
  // The header needs its title, 12 of clear space, and the total when there is one. weeks_column
  // also leaves the total out when nothing was written.
  const float header = ui::line_width(s.last_two_weeks, false, 12) + 12 +
                       (sum > 0 ? ui::line_width(s.words_count(lang, sum), false, 11) : 0);
  // Each number gets 4 of room beside it, and the 13 gaps of 5 match the spacing of the bar and
  // number rows. A widest number of 12 gives 14 * 16 + 65 = 289.
  return std::max(14 * (day + 4) + 13 * 5, header);
}

Element weeks_column(const App& app, std::int64_t today, toolkit::Length width) {
  const bool rtl = app.is_urdu();
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  const auto& p = theme::p();
  const auto days = fortnight(app);
  // The tallest bar stands for the goal or the best day, whichever is larger, so both the goal
  // line and every bar fit. Starting from at least 1 keeps the divisions below from dividing by
  // zero without a goal or words.
  std::uint64_t scale = std::max<std::uint64_t>(app.daily_goal, 1), sum = 0;
  for (auto d : days) {
    scale = std::max(scale, d);
    sum += d;
  }
  std::vector<Element> header{title(s.last_two_weeks), toolkit::space(Fill, Shrink)};
  if (sum > 0) header.push_back(ui::label(s.words_count(lang, sum), p.text_tertiary, 11));
  if (rtl) std::ranges::reverse(header);

  std::vector<Element> bars, numbers;
  for (int i = 0; i < 14; ++i) {
    const std::uint64_t count = days[std::size_t(i)];
    // fortnight puts today in the last slot.
    const bool is_today = i == 13;
    Element bar;
    // A day without words still gets a stub 3 high, so its place in the row stays visible.
    if (count == 0) {
      bar = toolkit::container(
          toolkit::space(),
          {.width = Fill, .height = Fixed(3), .style = theme::chart_bar(p.border_strong, 3, true)});
    } else {
      // With a scale of 800, 400 words give 28, half the chart. The floor of 4 keeps a day of few
      // words taller than the stub of an empty one: 10 words of 1000 would come to 0.56.
      const float h = std::max(float(count) / float(scale) * kChart, 4.0f);
      // A day that reached the goal takes the accent, today included. Otherwise today stands out
      // in the secondary colour, and earlier days are faded to three quarters of the tertiary
      // colour's own opacity.
      const toolkit::Color colour = app.daily_goal > 0 && count >= app.daily_goal ? p.accent
                                    : is_today
                                        ? p.text_secondary
                                        : p.text_tertiary.with_alpha(0.75f * p.text_tertiary.a);
      bar = toolkit::container(
          toolkit::space(),
          {.width = Fill, .height = Fixed(h), .style = theme::chart_bar(colour, 3, false)});
    }
    // The tooltip wraps the box of full chart height and not the bar alone, so a short bar does
    // not leave only a few units to point at.
    bars.push_back(
        tip(toolkit::container(std::move(bar),
                               {.width = Fill, .height = Fixed(kChart), .align_y = Align::End}),
            s.words_count(lang, count)));
    const auto n = day_of_month(vorlan_core::script::day_string(today - 13 + i));
    const std::string label = i18n::number(lang, n);
    numbers.push_back(toolkit::container(
        is_today ? ui::strong(label, p.text, 10) : ui::label(label, p.text_tertiary, 10),
        {.width = Fill, .align_x = Align::Center}));
  }
  // Turned round only after the loop, so that index i still means the same day in days, bars and
  // numbers while they are built. Both lists must be reversed together, or the numbers would stand
  // under the wrong bars.
  if (rtl) {
    std::ranges::reverse(bars);
    std::ranges::reverse(numbers);
  }
  // Layers of a stack: the bars go in first and the goal line, when a goal is set, is laid over
  // them.
  std::vector<Element> chart_layers{
      toolkit::row(std::move(bars), {.spacing = 5, .width = Fill, .height = Fixed(kChart)})};
  if (app.daily_goal > 0) {
    // Distance from the top of the chart down to the goal line: a goal of 500 on a scale of 1000
    // gives 28. The scale is never below the goal, so the line stays inside the chart.
    const float top = std::max(kChart - float(app.daily_goal) / float(scale) * kChart, 0.0f);
    chart_layers.push_back(toolkit::container(
        toolkit::container(toolkit::space(),
                           {.width = Fill,
                            .height = Fixed(1),
                            .style = theme::chart_bar(p.accent.with_alpha(0.45f), 0, false)}),
        {.padding = {top, 0, 0, 0}, .width = Fill, .height = Fixed(kChart)}));
  }
  std::vector<Element> chart{
      toolkit::stack(std::move(chart_layers), {.width = Fill, .height = Fixed(kChart)}),
      toolkit::row(std::move(numbers), {.spacing = 5, .width = Fill})};
  if (sum == 0) chart.push_back(start(rtl, ui::label(s.each_day_hint, p.text_tertiary, 11)));
  return toolkit::column(
      {toolkit::row(std::move(header), {.width = Fill, .align_y = Align::Center}),
       toolkit::column(std::move(chart), {.spacing = 6, .width = Fill})},
      {.spacing = 10, .width = width});
}

// A best run longer than the current one is named: 3 now and 9 at best shows the 9. With no run
// and no better one the caption invites a start, and a current run that equals the best leaves it
// empty.
std::string streak_caption(const App& app, const vorlan_core::writing::Streak& run) {
  const auto& s = i18n::strings_for(app.ui_language);
  return run.best > run.current ? s.longest_streak(app.ui_language, run.best)
         : run.current == 0     ? std::string(s.start_a_run)
                                : std::string();
}

// Measures the three lines of streak_column at the sizes it draws them, 12, 18 and 11. Both call
// streak with the same arguments, so a change to one has to be made in the other.
float streak_need(const App& app, std::int64_t today, std::int64_t written) {
  const auto& s = i18n::strings_for(app.ui_language);
  const auto run =
      vorlan_core::writing::streak(app.editor.script.writing, today, written, app.daily_goal);
  return std::max({ui::line_width(s.days_in_a_row, false, 12),
                   ui::line_width(s.days_count(app.ui_language, run.current), true, 18) * kBolder,
                   ui::line_width(streak_caption(app, run), false, 11)});
}

Element streak_column(const App& app, std::int64_t today, std::int64_t written,
                      toolkit::Length width) {
  const bool rtl = app.is_urdu();
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  const auto& p = theme::p();
  const auto run =
      vorlan_core::writing::streak(app.editor.script.writing, today, written, app.daily_goal);
  const std::string days = s.days_count(lang, run.current);
  Element figure = ui::strong(days, run.current == 0 ? p.text_tertiary : p.text, 18);
  const std::string caption = streak_caption(app, run);
  return toolkit::column({start(rtl, title(s.days_in_a_row)), start(rtl, std::move(figure)),
                          start(rtl, ui::label(caption, p.text_tertiary, 11))},
                         {.spacing = 4, .width = width});
}

// Each hour mark within its six cells, and the note and title on one line.
float hours_need(const App& app) {
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  // The widest of the four hour marks; each mark stands under a quarter of the row, so the widest
  // is counted four times below, with 6 of room each.
  float mark = 0;
  for (std::uint64_t h : {0u, 6u, 12u, 18u})
    mark = std::max(mark, ui::line_width(i18n::clock_hour(lang, h), false, 10));
  const auto best = vorlan_core::writing::best_hours(app.editor.script.writing);
  // The note is measured as it will be drawn: the best hours when the log yields them, the hint
  // when it does not.
  const float note = best ? ui::line_width(s.best_hours(lang, best->start, best->end), false, 11)
                          : ui::line_width(s.best_hours_hint, false, 11);
  return std::max({4 * (mark + 6), note, ui::line_width(s.when_you_write, false, 12)});
}

Element hours_column(const App& app, toolkit::Length width) {
  const bool rtl = app.is_urdu();
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  const auto& p = theme::p();
  const auto& log = app.editor.script.writing;
  const auto totals = vorlan_core::writing::hours(log);
  // The busiest hour sets full strength for the colours below. Taking the maximum through the
  // iterator requires totals to hold at least one entry.
  const std::uint64_t top = std::max<std::uint64_t>(*std::ranges::max_element(totals), 1);
  const auto best = vorlan_core::writing::best_hours(log);
  // The best hours run from start up to but not including end, and may pass midnight: a start of
  // 22 and an end of 26 cover 22, 23, 0 and 1. Adding k to start, instead of subtracting start
  // from the unsigned end, makes a reversed range simply empty.
  const auto in_best = [&](std::uint64_t hour) {
    if (!best) return false;
    for (std::uint64_t k = 0; k + best->start < best->end; ++k)
      if ((best->start + k) % 24 == hour) return true;
    return false;
  };
  std::vector<Element> cells;
  for (std::uint64_t h = 0; h < 24; ++h) {
    const std::uint64_t total = totals[h];
    // Strength grows with the hour's share of the busiest one, from just above a quarter to full:
    // 50 words against a top of 200 give 0.4375. An hour without words takes the border colour and
    // skips the division.
    const toolkit::Color colour = total == 0
                                      ? p.border
                                      : (in_best(h) ? p.accent : p.text_tertiary)
                                            .with_alpha(0.25f + 0.75f * float(total) / float(top));
    Element cell = toolkit::container(
        toolkit::space(),
        {.width = Fill, .height = Fixed(22), .style = theme::chart_bar(colour, 4, true)});
    // The hour and its exact word count go into the tooltip, since the cell itself shows them only
    // as a shade.
    const std::string text =
        i18n::clock_hour(lang, h) + std::string(s.wide_separator) + s.words_count(lang, total);
    cells.push_back(tip(std::move(cell), text));
  }
  if (rtl) std::ranges::reverse(cells);
  std::vector<Element> marks;
  // Four equal parts of the row, each spanning six cells. A mark is set at the edge where its six
  // begin, which is the right edge when the row runs right to left.
  for (std::uint64_t h : {0u, 6u, 12u, 18u})
    marks.push_back(
        toolkit::container(ui::label(i18n::clock_hour(lang, h), p.text_tertiary, 10),
                           {.width = Fill, .align_x = rtl ? Align::End : Align::Start}));
  if (rtl) std::ranges::reverse(marks);
  Element note = best ? ui::label(s.best_hours(lang, best->start, best->end), p.text_secondary, 11)
                      : ui::label(s.best_hours_hint, p.text_tertiary, 11);
  return toolkit::column(
      {start(rtl, title(s.when_you_write)),
       toolkit::row(std::move(cells), {.spacing = 3, .width = Fill}),
       toolkit::row(std::move(marks), {.width = Fill}), start(rtl, std::move(note))},
      {.spacing = 6, .width = width});
}

}  // namespace

// Words written on each of the last fourteen days, oldest first and today last. The need, the
// chart and the card's key all read it, so they agree on the same numbers.
std::array<std::uint64_t, 14> fortnight(const App& app) {
  const std::int64_t today = writing::today_number(app);
  const std::int64_t written = writing::written_today(app);
  std::array<std::uint64_t, 14> out{};
  const auto& log = app.editor.script.writing;
  for (int i = 0; i < 14; ++i) {
    const std::int64_t day = today - 13 + i;
    std::int64_t words = 0;
    // Today's words come from the running count, not from the log, so any entry the log already
    // has for today is not used here.
    if (day == today) {
      words = written;
    } else {
      const std::string text = vorlan_core::script::day_string(day);
      // Days are matched by their text, so the log need not be in order or complete. A day with no
      // entry counts zero, and the first entry wins if a day occurs twice.
      const auto e = std::ranges::find(log, text, &vorlan_core::script::WritingDay::day);
      // Both ends are made signed before subtracting, so a day that ended with fewer words than it
      // began goes negative instead of wrapping to a huge count; the line that stores it then
      // makes it zero.
      if (e != log.end()) words = std::int64_t(e->finish) - std::int64_t(e->start);
    }
    out[std::size_t(i)] = words < 1 ? 0 : std::uint64_t(words);
  }
  return out;
}

// Columns that share a row by their portions while each holds its widest line there.
bool shares_fit(std::span<const float> needs, std::span<const std::uint16_t> portions, float width,
                float spacing) {
  // The needs must not be empty, and portions must give one share for each need, with a sum above
  // zero.
  float sum = 0;
  for (auto p : portions) sum += float(p);
  // Only what the gaps leave is shared out. A width of 900 with spacing 24 and portions 2, 3 and 4
  // leaves 852, so the columns get about 189, 284 and 379, and a single need above its share
  // refuses the row.
  const float free = width - spacing * float(needs.size() - 1);
  for (std::size_t i = 0; i < needs.size(); ++i)
    if (free * float(portions[i]) / sum < needs[i]) return false;
  return true;
}

std::string writing_card_key(const App& app) {
  const std::int64_t day = writing::today_number(app);
  const std::int64_t written = writing::written_today(app);
  const auto& log = app.editor.script.writing;
  const auto run = vorlan_core::writing::streak(log, day, written, app.daily_goal);
  const auto best = vorlan_core::writing::best_hours(log);
  std::string key = "report writing";
  // The separator before each number keeps neighbours from running together: 1 then 23 and 12 then
  // 3 would otherwise give the same key.
  const auto add = [&](std::int64_t n) { (key += '\x1f') += std::to_string(n); };
  add(std::int64_t(app.ui_language));
  add(day);
  add(written);
  add(app.daily_goal);
  for (const std::uint64_t words : fortnight(app)) add(std::int64_t(words));
  add(std::int64_t(run.current));
  add(std::int64_t(run.best));
  // Minus one marks that there are no best hours, so both places stay filled and the values after
  // them keep their position.
  add(best ? std::int64_t(best->start) : -1);
  add(best ? std::int64_t(best->end) : -1);
  // The time left is part of the key, so the key changes with each second a sprint counts down.
  // Without a sprint these two parts are left out.
  if (app.sprint) {
    (key += '\x1f') += remaining_text(app, *app.sprint);
    add(writing::sprint_words(app));
  }
  return key;
}

// Measures what each column needs, then picks the widest arrangement that holds them. When
// arrangement is given, two characters are appended to whatever it holds: one for the upper part
// and one for the lower, such as "31".
Element writing_card(const App& app, float width, std::string* arrangement) {
  const bool rtl = app.is_urdu();
  const std::int64_t day = writing::today_number(app);
  const std::int64_t written = writing::written_today(app);
  // Takes off the side padding of 16 that the container at the end sets on both sides; the two
  // must change together.
  const float inner = width - 2 * 16;
  constexpr float kGap = 24;
  // Columns are passed in reading order and reversed here for right to left, so callers need not
  // care. The spacing must stay the kGap that shares_fit is given.
  const auto row_of = [&](std::vector<Element> columns) {
    if (rtl) std::ranges::reverse(columns);
    return toolkit::row(std::move(columns), {.spacing = kGap, .width = Fill});
  };
  const auto& s = i18n::strings_for(app.ui_language);
  // The three lines of today_column at the sizes it draws them: 12, 24 and 11.
  const float today_need = std::max({ui::line_width(s.today, false, 12),
                                     ui::line_width(today_number(app, written), true, 24) * kBolder,
                                     ui::line_width(today_caption(app, written), false, 11)});
  const float goal = goal_need(app), weeks = weeks_need(app, day);
  // Today, the goal and sprint, and the last two weeks share one row at 2 : 3 : 4 where each
  // holds its lines there; else the weeks go under the other two, else all three stack.
  std::vector<Element> parts;
  const auto arranged = [&](char way) {
    if (arrangement) *arrangement += way;
  };
  // Needs and shares are listed in the order of the columns, and the shares must equal the
  // FillPortion values used below, or the test would judge another layout than the one drawn.
  const float three[] = {today_need, goal, weeks};
  const std::uint16_t three_shares[] = {2, 3, 4};
  const float two[] = {today_need, goal};
  const std::uint16_t two_shares[] = {2, 3};
  // The arrangements are tried from the most columns to the fewest, and the first that fits is
  // taken.
  if (shares_fit(three, three_shares, inner, kGap)) {
    arranged('3');
    parts.push_back(
        row_of({today_column(app, written, FillPortion(2)), goal_column(app, FillPortion(3)),
                weeks_column(app, day, FillPortion(4))}));
  } else if (shares_fit(two, two_shares, inner, kGap) && weeks <= inner) {
    arranged('2');
    parts.push_back(
        row_of({today_column(app, written, FillPortion(2)), goal_column(app, FillPortion(3))}));
    parts.push_back(weeks_column(app, day, Fill));
  } else if (today_need + kGap + goal <= inner && weeks <= inner) {
    // The goal control as wide as it needs, today in what is left.
    arranged('g');
    // Reached when a 2 : 3 split is too tight for one column but both fit side by side. With 500
    // inside, today needing 150 and the goal 300, the split gives the goal only 285.6; fixed at
    // 300 it leaves today 176.
    parts.push_back(row_of({today_column(app, written, Fill), goal_column(app, Fixed(goal))}));
    parts.push_back(weeks_column(app, day, Fill));
  } else {
    // The last resort, taken without a check of its own: each column gets the full inner width
    // even if that is less than it needs.
    arranged('1');
    parts.push_back(today_column(app, written, Fill));
    parts.push_back(goal_column(app, Fill));
    parts.push_back(weeks_column(app, day, Fill));
  }
  parts.push_back(ui::rule_h());
  // The lower part is decided on its own, so the run and the hours may share a row while the upper
  // columns are stacked, and the other way round.
  const float lower[] = {streak_need(app, day, written), hours_need(app)};
  const std::uint16_t lower_shares[] = {2, 7};
  if (shares_fit(lower, lower_shares, inner, kGap)) {
    arranged('2');
    parts.push_back(row_of(
        {streak_column(app, day, written, FillPortion(2)), hours_column(app, FillPortion(7))}));
  } else {
    arranged('1');
    parts.push_back(streak_column(app, day, written, Fill));
    parts.push_back(hours_column(app, Fill));
  }
  return toolkit::container(toolkit::column(std::move(parts), {.spacing = 14, .width = Fill}),
                            {.padding = {14, 16}, .width = Fill, .style = theme::tile});
}

}  // namespace vorlan::report
