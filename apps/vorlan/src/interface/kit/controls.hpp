#pragma once
// The small pieces of the kit: settings rows, section headings, groups, empty
// states, separators, badges, meters, switches, segmented tabs, tooltips, the
// kit's type scale, and the elapsed-time and date labels.
#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <toolkit/element.hpp>

#include "interface/theme/theme.hpp"

namespace vorlan::kit {

using toolkit::Element;

enum class TextStyle : std::uint8_t {
  Caption = 0,  // 11 medium
  Small = 1,    // 12
  Body = 2,     // 13
  Label = 3,    // 13 semibold
  Title = 4,    // 15 semibold
  Heading = 5,  // 18 semibold
  Display = 6,  // 22 semibold
};
float size_of(TextStyle style);
toolkit::Weight weight_of(TextStyle style);

// A label's font becomes Figtree at `weight` unless the text reads right to left
// (which keeps the Arabic face label_plain chose).
void set_latin_font(Element& text, std::string_view shown, toolkit::Weight weight);

Element text(TextStyle style, std::string_view text, toolkit::Color colour);
// Label at the reading start, the control at the reading end; 40 high, 44 in Urdu.
Element setting(bool rtl, std::string_view label, Element control);
Element section(bool rtl, std::string_view title, std::optional<Element> trailing = std::nullopt);
Element group(bool rtl, std::string_view title, std::vector<Element> rows);
Element empty(const toolkit::SvgSource& icon, std::string_view text);
Element divider();
Element badge(std::string_view text, bool accent);
// A bar `thickness` high whose fill grows from the reading start.
Element meter(bool rtl, theme::Fill fill, float fraction, float thickness);
// The share of 1000 a meter's fill takes (0 for no fill).
std::uint16_t meter_portion(float fraction);
// An on/off switch; toggling sends the message made from the new state.
Element switch_(bool on, std::function<std::any(bool)> on_toggle);

// Segmented tabs over (value, label) options; selecting sends make(value).
Element tabs(bool rtl, std::span<const std::pair<std::uint8_t, std::string_view>> options,
             std::uint8_t current, const std::function<std::any(std::uint8_t)>& make);

// A tooltip of the text (trailing ellipses dropped), with a "Ctrl " key cap.
Element tip_at(bool rtl, Element content, std::string_view text,
               std::optional<std::string_view> key, toolkit::TooltipPosition side);

// Minutes and seconds, "1:01"; minutes are not folded into hours.
std::string clock(bool urdu, std::int64_t seconds);
// A stored date "2024-3-7" as "7 Mar", with the year unless it is this year's.
std::string date(bool urdu, std::string_view date);
std::string date_on(bool urdu, std::string_view date, std::int64_t today);
// "Today", "Yesterday", so many days ago up to six, else the date.
std::string day(bool urdu, std::string_view date);
std::string day_on(bool urdu, std::string_view date, std::int64_t today);
// Today's local day number: days since 1970-01-01 in local time.
std::int64_t local_today();

}  // namespace vorlan::kit
