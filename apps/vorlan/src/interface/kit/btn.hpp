#pragma once
// The interface's push buttons: the `Btn` description that views fill in and
// convert, and the fixed forms built on it (back, round icon button, tool,
// chip, settings link row, navigation row). Messages are carried as the
// toolkit carries them: a std::any holding the application's message.
#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <toolkit/element.hpp>

namespace vorlan::kit {

using toolkit::Element;

enum class BtnKind : std::uint8_t { Primary = 0, Secondary = 1, Ghost = 2, Link = 3 };
enum class BtnSize : std::uint8_t { Small = 0, Regular = 1 };
enum class IconBtnSize : std::uint8_t { Large = 0, Medium = 1, Small = 2 };

struct Btn {
  std::string label{};
  std::optional<std::string> key{};    // shortcut hint after the label
  std::optional<std::any> on_press{};  // none: disabled
  std::optional<toolkit::SvgSource> icon{};
  bool rtl = false;
  BtnSize size = BtnSize::Regular;
  bool wide = false;  // a full-width block button
  BtnKind kind = BtnKind::Primary;

  // Replace the message (with_press_maybe without one disables the button) or the hint.
  Btn with_press(std::any message) &&;
  Btn with_press_maybe(std::optional<std::any> message) &&;
  Btn with_key(std::string_view hint) &&;
  Element view() const;
  operator Element() const { return view(); }
};

Btn btn(bool rtl, BtnKind kind, std::string_view label);

// Metrics of a button form: text and icon size, height, horizontal padding.
struct BtnMetrics {
  float text = 13;
  float icon = 16;
  float height = 32;
  float padding = 12;
};
BtnMetrics metrics(const Btn& b);
// The width the button takes, its parts measured as they are set (the medium weight of its label
// counted as semibold, so that the figure is never short).
float width_of(const Btn& b);
// Whether a line of the text at that size fits `width` for certain, without measuring it: each
// letter counted a whole size wide (and an Arabic one two pixels more, as its face is set), more
// than any of them takes. A text that may not fit is measured before it is cut.
bool surely_fits(std::string_view text, float size, float width);

// "Back to the pages" with the Esc hint.
Element back(bool urdu, std::any message);
// A round icon-only button; returns the toolkit button so callers can wrap it.
Element icon_btn(const toolkit::SvgSource& icon, IconBtnSize size, std::any message);
// Icon-only with a tooltip below it.
Element tool(bool rtl, const toolkit::SvgSource& icon, std::string_view label, bool danger,
             std::any message);
Element chip(std::string_view label, bool selected, std::any message);
Element link_setting(bool rtl, std::string_view label, std::optional<std::string_view> note,
                     std::any message);
// The hint shows only while the pointer is over the row.
Element nav_row(bool rtl, const toolkit::SvgSource& icon, std::string_view label,
                std::string_view hint, bool selected, std::any message);

}  // namespace vorlan::kit
