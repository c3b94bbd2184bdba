/*
 * Builds the small pieces that settings and panels are put together from, and turns second counts
 * and stored dates into labels. The builders keep nothing between calls: they read colours from
 * the current palette, take child elements by move and return a new element. Rows are turned for
 * right-to-left reading by ui::mirrored, while the meter and the tabs reverse their own parts. The
 * date labels come in pairs: `date` and `day` ask local_today for the current day and hand it to
 * `date_on` and `day_on`, and `day_on` falls back to `date_on` for days it has no words for.
 */
#include "interface/kit/controls.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include <vorlan_core/script.hpp>

#include "interface/kit/btn.hpp"
#include "interface/kit/shortcuts.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "platform/local_time.hpp"

namespace vorlan::kit {
namespace {

using toolkit::Align;
using toolkit::Color;
using toolkit::Fill;
using toolkit::FillPortion;
using toolkit::Fixed;
using toolkit::Padding;
using toolkit::Weight;

// The text itself decides, not the direction of the interface, so an English name shown in an Urdu
// interface still counts as left to right.
bool is_rtl(std::string_view text) {
  return vorlan_core::lang::detect_direction(text) == vorlan_core::lang::Direction::RightToLeft;
}

// Everything is captured by value because the returned function runs after this call has ended.
// The colours are therefore fixed when the element is built: the theme passed in is ignored, and a
// changed palette shows only once the element is built again.
toolkit::ContainerStyleFn fill_style(Color colour, float radius = 0, Color border = {},
                                     float border_width = 0) {
  return [=](const toolkit::Theme&) {
    toolkit::ContainerStyle s{};
    s.background = toolkit::Background{colour};
    s.border = toolkit::Border{border, border_width, radius};
    return s;
  };
}

// A whole number of ASCII digits with an optional leading "+".
std::optional<std::int64_t> read_number(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  std::int64_t value = 0;
  // from_chars stops at the first character it can't use, so `end` has to be compared with the end
  // of the text: "7" and "+7" give 7, while "7th" gives nothing. A value too large for 64 bits
  // comes back as an error, and so does an empty text or a lone "+".
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return value;
}

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point to a
// newly added style. The return after it serves values outside the enumeration, which get the body
// size.
float size_of(TextStyle style) {
  switch (style) {
    case TextStyle::Caption:
      return 11;
    case TextStyle::Small:
      return 12;
    case TextStyle::Body:
    case TextStyle::Label:
      return 13;
    case TextStyle::Title:
      return 15;
    case TextStyle::Heading:
      return 18;
    case TextStyle::Display:
      return 22;
  }
  return 13;
}

// Label, Title, Heading and Display share the default, so a style added later is semibold unless
// it gets a case here.
Weight weight_of(TextStyle style) {
  switch (style) {
    case TextStyle::Caption:
      return Weight::Medium;
    case TextStyle::Small:
    case TextStyle::Body:
      return Weight::Normal;
    default:
      return Weight::Semibold;
  }
}

// Call this on a text element that is already built and not yet moved into a parent. For
// right-to-left text it does nothing, so `weight` has no effect there.
void set_latin_font(Element& text, std::string_view shown, Weight weight) {
  if (!is_rtl(shown)) ui::text_data(text).props.font = ui::figtree(weight);
}

// The font is set in a second step because ui::label takes only a colour and a size. Right-to-left
// content gets the style's size but not its weight.
Element text(TextStyle style, std::string_view content, Color colour) {
  Element e = ui::label(content, colour, size_of(style));
  set_latin_font(e, content, weight_of(style));
  return e;
}

Element setting(bool rtl, std::string_view label, Element control) {
  Element name = ui::label(label, theme::p().text_secondary, 13);
  set_latin_font(name, label, Weight::Normal);
  // The row has a fixed height, so the name has to stay on one line: a wrapped second line would
  // not fit in 40 or 44.
  ui::text_data(name).props.wrapping = toolkit::Wrapping::None;
  // The control stands at the row's far end in a filling box rather than after a filling space,
  // so a single small gap separates the two and a wide control leaves the name its whole width.
  Element end = toolkit::container(std::move(control),
                                   {.width = Fill, .align_x = rtl ? Align::Start : Align::End});
  Element row = ui::mirrored(rtl, {std::move(name), std::move(end)});
  // ui::mirrored takes no layout options, so they are set on the finished row. std::get throws if
  // the element is anything but a row, and the reference must not be used after the row has been
  // moved.
  auto& props = std::get<toolkit::RowProps>(row.props);
  props.spacing = 8;
  props.width = Fill;
  props.align_y = Align::Center;
  return toolkit::container(
      std::move(row), {.width = Fill, .height = Fixed(rtl ? 44 : 40), .align_y = Align::Center});
}

Element section(bool rtl, std::string_view title, std::optional<Element> trailing) {
  std::vector<Element> parts;
  parts.push_back(text(TextStyle::Caption, title, theme::p().text_tertiary));
  // The filling space takes all the width left over and so pushes `trailing` to the far end;
  // without a trailing element the title simply stays at the reading start.
  parts.push_back(toolkit::space(Fill));
  if (trailing) parts.push_back(std::move(*trailing));
  Element row = ui::mirrored(rtl, std::move(parts));
  auto& props = std::get<toolkit::RowProps>(row.props);
  props.width = Fill;
  props.align_y = Align::Center;
  return row;
}

// Rows are moved out of the vector and stand in one card, under a heading outside it. The heading
// has the same side padding of 12 as the card, so that the title lines up with the rows.
Element group(bool rtl, std::string_view title, std::vector<Element> rows) {
  const theme::Palette& c = theme::p();
  std::vector<Element> column;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A line one pixel high goes before each row but the first, so none lies against the card's
    // edge: three rows make five children. With no rows the card is still drawn, with an empty
    // column.
    if (i > 0)
      column.push_back(toolkit::container(
          toolkit::row({}),
          {.width = Fill, .height = Fixed(1), .style = fill_style(c.text.with_alpha(0.08f))}));
    column.push_back(std::move(rows[i]));
  }
  Element heading =
      toolkit::container(section(rtl, title), {.padding = Padding(0, 12), .width = Fill});
  Element card =
      toolkit::container(toolkit::column(std::move(column), {.width = Fill}),
                         {.padding = Padding(0, 12),
                          .width = Fill,
                          .style = fill_style(c.text.with_alpha(0.03f), 10, c.border, 1)});
  return toolkit::column({std::move(heading), std::move(card)}, {.spacing = 6, .width = Fill});
}

Element empty(const toolkit::SvgSource& icon, std::string_view content) {
  const theme::Palette& c = theme::p();
  Element label = ui::label(content, c.text_tertiary, 12);
  set_latin_font(label, content, Weight::Normal);
  return toolkit::container(toolkit::column({ui::icon(icon, c.text_tertiary, 20), std::move(label)},
                                            {.spacing = 8, .align_x = Align::Center}),
                            {.padding = Padding(16, 8), .width = Fill, .align_x = Align::Center});
}

Element divider() {
  return toolkit::container(
      toolkit::container(
          toolkit::row({}),
          {.width = Fixed(1), .height = Fixed(18), .style = fill_style(theme::p().border)}),
      {.padding = Padding(0, 6)});
}

Element badge(std::string_view content, bool accent) {
  Element label = ui::label_plain(content, 11);
  ui::text_data(label).props.font = ui::figtree(Weight::Medium);
  return toolkit::container(std::move(label),
                            {.padding = Padding(1, 8), .style = theme::badge(accent)});
}

// Any fraction above zero gets at least 20 of the 1000 shares, so that a barely started meter
// still shows a fill: 0.005 gives 20, 0.5 gives 500 and 1.7 gives 1000.
std::uint16_t meter_portion(float fraction) {
  // Written as a negation so that NaN, for which each comparison is false, also ends here instead
  // of reaching the cast.
  if (!(fraction > 0)) return 0;
  const float f = std::clamp(fraction, 0.02f, 1.0f);
  return static_cast<std::uint16_t>(std::clamp(std::round(f * 1000), 0.0f, 65535.0f));
}

Element meter(bool rtl, theme::Fill fill, float fraction, float thickness) {
  // Fill and remainder share the width as portions that add up to 1000: a fraction of 0.25 gives
  // 250 and 750. A part whose portion would be 0 is left out, so an empty or a full meter has a
  // single child.
  const std::uint16_t p = meter_portion(fraction);
  std::vector<Element> parts;
  if (p > 0)
    parts.push_back(toolkit::container(
        toolkit::space(Fill, Fixed(thickness)),
        {.width = FillPortion(p), .style = theme::groove_fill(thickness, fill)}));
  if (p < 1000)
    parts.push_back(toolkit::space(FillPortion(std::uint16_t(1000 - p)), Fixed(thickness)));
  // The parts are built fill first; reversing them puts the fill at the right, where right-to-left
  // reading starts.
  if (rtl) std::reverse(parts.begin(), parts.end());
  return toolkit::container(
      toolkit::row(std::move(parts), {.width = Fill}),
      {.width = Fill, .height = Fixed(thickness), .style = theme::groove(thickness)});
}

Element switch_(bool on, std::function<std::any(bool)> on_toggle) {
  return toolkit::toggler(
      {.on = on, .on_toggle = std::move(on_toggle), .size = 18, .style = theme::switch_});
}

// `make` is called once for each option while the tabs are built, not when one is pressed, so it
// must have no side effects; it need not outlive the call. The selected tab carries its message
// too, so pressing it sends the current value again. Equal portions give the tabs the same width
// whatever their labels, and if no option matches `current`, none is marked.
Element tabs(bool rtl, std::span<const std::pair<std::uint8_t, std::string_view>> options,
             std::uint8_t current, const std::function<std::any(std::uint8_t)>& make) {
  const theme::Palette& c = theme::p();
  std::vector<Element> buttons;
  for (const auto& [value, label] : options) {
    const bool selected = value == current;
    Element text =
        selected ? ui::strong(label, c.text, 12) : ui::label(label, c.text_secondary, 12);
    buttons.push_back(toolkit::button(
        toolkit::container(
            ui::centred_in_control(label, std::move(text)),
            {.width = Fill, .height = Fill, .align_x = Align::Center, .align_y = Align::Center}),
        // No padding above and below: an Urdu label needs the whole height of the tab.
        {.on_press = make(value),
         .padding = Padding(0, 10),
         .width = FillPortion(1),
         .height = Fixed(28),
         .style = theme::segment(selected)}));
  }
  if (rtl) std::reverse(buttons.begin(), buttons.end());
  return toolkit::container(
      toolkit::row(std::move(buttons), {.spacing = 2, .width = Fill}),
      {.padding = Padding(2), .width = Fill, .style = fill_style(c.text.with_alpha(0.06f), 8)});
}

Element tip_at(bool rtl, Element content, std::string_view text_value,
               std::optional<std::string_view> key, toolkit::TooltipPosition side) {
  // Only ellipses at the end are dropped, and several in a row all go: "Export……" becomes
  // "Export". The suffix is removed by its size in bytes, since the sign takes more than one in
  // UTF-8.
  std::string_view shown = text_value;
  constexpr std::string_view kEllipsis = "…";
  while (shown.ends_with(kEllipsis)) shown.remove_suffix(kEllipsis.size());
  std::vector<Element> parts;
  parts.push_back(ui::label(shown, theme::p().text, 12));
  // Callers pass the bare key, such as "K"; the modifier is put before it here and the whole "⌘K"
  // goes through shortcuts::keys.
  if (key) parts.push_back(ui::keycap(shortcuts::keys("⌘" + std::string(*key))));
  Element row = ui::mirrored(rtl, std::move(parts));
  auto& props = std::get<toolkit::RowProps>(row.props);
  props.spacing = 8;
  props.align_y = Align::Center;
  Element tip =
      toolkit::container(std::move(row), {.padding = Padding(4, 8), .style = theme::pill});
  // The pill is the whole look: the tooltip's own box draws nothing.
  return toolkit::tooltip(std::move(content), std::move(tip),
                          {.position = side, .gap = 6, .style = [](const toolkit::Theme&) {
                             return toolkit::ContainerStyle{};
                           }});
}

// Division truncates towards zero, so the minutes carry the sign and the seconds are printed
// without theirs: 61 gives "1:01" and -65 gives "-1:05". The digits are turned into Urdu numerals
// last, once the text is complete.
std::string clock(bool urdu, std::int64_t seconds) {
  const std::int64_t m = seconds / 60, s = seconds % 60;
  const std::int64_t abs_s = s < 0 ? -s : s;
  std::string text = std::to_string(m) + ":" + (abs_s < 10 ? "0" : "") + std::to_string(abs_s);
  // Between -59 and -1 the minutes are 0 and have no sign to show, so it is added by hand: -5
  // gives "-0:05".
  if (seconds < 0 && m == 0) text.insert(0, "-");
  return urdu ? vorlan_core::lang::format_label(vorlan_core::lang::NumeralStyle::Urdu, text) : text;
}

// The lower bound also catches the -1 that std::time returns when it fails.
std::int64_t local_today() {
  // A clock before 1970 counts as second 0.
  return platform::local_day(std::max<std::int64_t>(std::int64_t(std::time(nullptr)), 0));
}

// Text without two hyphens is not taken for a date and comes back unchanged. For "2024-3-7" the
// hyphens are at 4 and 6, which gives the year "2024", the month "3" and the day "7"; anything
// from a third hyphen on is dropped.
std::string date_on(bool urdu, std::string_view text_value, std::int64_t today) {
  const std::size_t first = text_value.find('-');
  if (first == std::string_view::npos) return std::string(text_value);
  const std::size_t second = text_value.find('-', first + 1);
  if (second == std::string_view::npos) return std::string(text_value);
  const std::string_view year = text_value.substr(0, first);
  const std::string_view month_part = text_value.substr(first + 1, second - first - 1);
  std::string_view day_part = text_value.substr(second + 1);
  if (const std::size_t third = day_part.find('-'); third != std::string_view::npos)
    day_part = day_part.substr(0, third);

  const i18n::UiLang lang = urdu ? i18n::UiLang::Urdu : i18n::UiLang::English;
  const i18n::Strings& s = i18n::strings_for(lang);
  // A month that can't be read counts as January and one out of range as the nearest end, 14 as
  // December, which keeps the index into `months` between 0 and 11. A day that can't be read
  // counts as 1, and no upper limit is put on it.
  const std::int64_t month = std::clamp<std::int64_t>(read_number(month_part).value_or(1), 1, 12);
  const std::int64_t day_number = read_number(day_part).value_or(1);
  const std::string_view months[] = {s.month_jan, s.month_feb, s.month_mar, s.month_apr,
                                     s.month_may, s.month_jun, s.month_jul, s.month_aug,
                                     s.month_sep, s.month_oct, s.month_nov, s.month_dec};
  std::string out = i18n::number(lang, std::uint64_t(std::max<std::int64_t>(day_number, 0)));
  out += ' ';
  out += months[month - 1];
  // The whole year is compared: "20-3-7" is not this year's date in 2024.
  const std::string today_text = vorlan_core::script::day_string(today);
  // `this_year` is a view into `today_text`, which therefore has to stay alive until the
  // comparison is done.
  const std::string_view this_year = std::string_view(today_text).substr(0, today_text.find('-'));
  // The years are compared as text, so a year spelt another way, such as "02024", counts as a
  // different one and is shown.
  if (year != this_year) {
    out += ' ';
    out += i18n::label(lang, year);
  }
  return out;
}

std::string date(bool urdu, std::string_view text_value) {
  return date_on(urdu, text_value, local_today());
}

// Text that day_number can't read is returned as it stands. The words cover differences from 0 to
// 6 days; a week or more, and a date still to come, whose difference is negative, go to `date_on`
// with the same `today`.
std::string day_on(bool urdu, std::string_view text_value, std::int64_t today) {
  const auto number = vorlan_core::script::day_number(text_value);
  if (!number) return std::string(text_value);
  const i18n::UiLang lang = urdu ? i18n::UiLang::Urdu : i18n::UiLang::English;
  const i18n::Strings& s = i18n::strings_for(lang);
  const std::int64_t d = today - *number;
  if (d == 0) return std::string(s.today);
  if (d == 1) return std::string(s.yesterday);
  if (d >= 2 && d <= 6) return s.ago(lang, std::uint64_t(d), s.unit_day, s.unit_days);
  return date_on(urdu, text_value, today);
}

std::string day(bool urdu, std::string_view text_value) {
  return day_on(urdu, text_value, local_today());
}

}  // namespace vorlan::kit
