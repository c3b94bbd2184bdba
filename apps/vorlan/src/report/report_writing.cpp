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

std::uint64_t day_of_month(std::string_view day) {
  const auto dash = day.rfind('-');
  const std::string_view part = dash == std::string_view::npos ? day : day.substr(dash + 1);
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), n);
  return error == std::errc() && end == part.data() + part.size() ? n : 0;
}

Element today_column(const App& app, std::int64_t written) {
  const bool rtl = app.is_urdu();
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  const auto& p = theme::p();
  const std::string number = s.signed_count(lang, std::max<std::int64_t>(written, 0));
  Element figure = ui::strong(number, p.text, 24);
  kit::set_latin_font(figure, number, toolkit::Weight::Bold);
  const bool met = app.daily_goal > 0 && written >= std::int64_t(app.daily_goal);
  const std::string caption = app.daily_goal == 0 ? std::string(s.report_words)
                              : met               ? std::string(s.goal_met)
                                                  : s.goal_of(lang, app.daily_goal);
  return toolkit::column({start(rtl, title(s.today)), start(rtl, std::move(figure)),
                          start(rtl, ui::label(caption, met ? p.success : p.text_tertiary, 11))},
                         {.spacing = 4, .width = FillPortion(2)});
}

std::string remaining_text(const App& app, const Sprint& sprint) {
  const auto left = std::chrono::duration_cast<std::chrono::seconds>(sprint.ends - app.clock.now());
  const std::int64_t secs = std::max<std::int64_t>(left.count(), 0);
  const std::int64_t sec = secs % 60;
  return std::to_string(secs / 60) + ":" + (sec < 10 ? "0" : "") + std::to_string(sec);
}

Element goal_column(const App& app) {
  const bool rtl = app.is_urdu();
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  static constexpr std::uint32_t kGoals[] = {0, 250, 500, 1000, 2000};
  std::vector<std::string> labels;
  for (auto g : kGoals)
    labels.push_back(g == 0 ? std::string(s.goal_none) : i18n::round_count(lang, g));
  std::vector<std::pair<std::uint32_t, std::string_view>> options;
  for (std::size_t i = 0; i < std::size(kGoals); ++i) options.emplace_back(kGoals[i], labels[i]);
  Element goal = ui::segmented<std::uint32_t>(
      rtl, options, app.daily_goal, [](std::uint32_t g) { return Message::set_daily_goal(g); });
  Element sprint;
  if (!app.sprint) {
    std::vector<Element> buttons;
    for (std::uint32_t minutes : {15u, 25u, 45u}) {
      kit::Btn b = kit::btn(rtl, kit::BtnKind::Secondary,
                            i18n::number(lang, minutes) + " " + std::string(s.unit_min))
                       .with_press(std::any(Message::start_sprint(minutes)));
      b.size = kit::BtnSize::Small;
      buttons.push_back(b.view());
    }
    sprint = ui::mirrored(rtl, std::move(buttons));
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
    props.spacing = 8;
    props.align_y = Align::Center;
  }
  return toolkit::column({start(rtl, title(s.daily_goal)), start(rtl, std::move(goal)),
                          start(rtl, title(s.sprint)), start(rtl, std::move(sprint))},
                         {.spacing = 8, .width = FillPortion(3)});
}

Element weeks_column(const App& app, std::int64_t today) {
  const bool rtl = app.is_urdu();
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  const auto& p = theme::p();
  const auto days = fortnight(app);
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
    const bool is_today = i == 13;
    Element bar;
    if (count == 0) {
      bar = toolkit::container(
          toolkit::space(),
          {.width = Fill, .height = Fixed(3), .style = theme::chart_bar(p.border_strong, 3, true)});
    } else {
      const float h = std::max(float(count) / float(scale) * kChart, 4.0f);
      const toolkit::Color colour = app.daily_goal > 0 && count >= app.daily_goal ? p.accent
                                    : is_today
                                        ? p.text_secondary
                                        : p.text_tertiary.with_alpha(0.75f * p.text_tertiary.a);
      bar = toolkit::container(
          toolkit::space(),
          {.width = Fill, .height = Fixed(h), .style = theme::chart_bar(colour, 3, false)});
    }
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
  if (rtl) {
    std::ranges::reverse(bars);
    std::ranges::reverse(numbers);
  }
  std::vector<Element> chart_layers{
      toolkit::row(std::move(bars), {.spacing = 5, .width = Fill, .height = Fixed(kChart)})};
  if (app.daily_goal > 0) {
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
      {.spacing = 10, .width = FillPortion(4)});
}

Element streak_column(const App& app, std::int64_t today, std::int64_t written) {
  const bool rtl = app.is_urdu();
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  const auto& p = theme::p();
  const auto run =
      vorlan_core::writing::streak(app.editor.script.writing, today, written, app.daily_goal);
  const std::string days = s.days_count(lang, run.current);
  Element figure = ui::strong(days, run.current == 0 ? p.text_tertiary : p.text, 18);
  const std::string caption = run.best > run.current ? s.longest_streak(lang, run.best)
                              : run.current == 0     ? std::string(s.start_a_run)
                                                     : std::string();
  return toolkit::column({start(rtl, title(s.days_in_a_row)), start(rtl, std::move(figure)),
                          start(rtl, ui::label(caption, p.text_tertiary, 11))},
                         {.spacing = 4, .width = FillPortion(2)});
}

Element hours_column(const App& app) {
  const bool rtl = app.is_urdu();
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  const auto& p = theme::p();
  const auto& log = app.editor.script.writing;
  const auto totals = vorlan_core::writing::hours(log);
  const std::uint64_t top = std::max<std::uint64_t>(*std::ranges::max_element(totals), 1);
  const auto best = vorlan_core::writing::best_hours(log);
  const auto in_best = [&](std::uint64_t hour) {
    if (!best) return false;
    for (std::uint64_t k = 0; k + best->start < best->end; ++k)
      if ((best->start + k) % 24 == hour) return true;
    return false;
  };
  std::vector<Element> cells;
  for (std::uint64_t h = 0; h < 24; ++h) {
    const std::uint64_t total = totals[h];
    const toolkit::Color colour = total == 0
                                      ? p.border
                                      : (in_best(h) ? p.accent : p.text_tertiary)
                                            .with_alpha(0.25f + 0.75f * float(total) / float(top));
    Element cell = toolkit::container(
        toolkit::space(),
        {.width = Fill, .height = Fixed(22), .style = theme::chart_bar(colour, 4, true)});
    const std::string text =
        i18n::clock_hour(lang, h) + std::string(s.wide_separator) + s.words_count(lang, total);
    cells.push_back(tip(std::move(cell), text));
  }
  if (rtl) std::ranges::reverse(cells);
  std::vector<Element> marks;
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
      {.spacing = 6, .width = FillPortion(7)});
}

}  // namespace

std::array<std::uint64_t, 14> fortnight(const App& app) {
  const std::int64_t today = writing::today_number(app);
  const std::int64_t written = writing::written_today(app);
  std::array<std::uint64_t, 14> out{};
  const auto& log = app.editor.script.writing;
  for (int i = 0; i < 14; ++i) {
    const std::int64_t day = today - 13 + i;
    std::int64_t words = 0;
    if (day == today) {
      words = written;
    } else {
      const std::string text = vorlan_core::script::day_string(day);
      const auto e = std::ranges::find(log, text, &vorlan_core::script::WritingDay::day);
      if (e != log.end()) words = std::int64_t(e->finish) - std::int64_t(e->start);
    }
    out[std::size_t(i)] = words < 1 ? 0 : std::uint64_t(words);
  }
  return out;
}

Element writing_card(const App& app) {
  const bool rtl = app.is_urdu();
  const std::int64_t day = writing::today_number(app);
  const std::int64_t written = writing::written_today(app);
  std::vector<Element> upper{today_column(app, written), goal_column(app), weeks_column(app, day)};
  std::vector<Element> lower{streak_column(app, day, written), hours_column(app)};
  if (rtl) {
    std::ranges::reverse(upper);
    std::ranges::reverse(lower);
  }
  return toolkit::container(
      toolkit::column({toolkit::row(std::move(upper), {.spacing = 24, .width = Fill}), ui::rule_h(),
                       toolkit::row(std::move(lower), {.spacing = 24, .width = Fill})},
                      {.spacing = 14, .width = Fill}),
      {.padding = {14, 16}, .width = Fill, .style = theme::tile});
}

}  // namespace vorlan::report
