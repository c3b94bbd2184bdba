#pragma once
// Interface text in English, Urdu or both: the font, size and line height of
// every run, the invisible marks that make a text's base direction come out
// right, width estimates, right-to-left line breaking, and the small layout
// helpers the views and the kit are built from.
#include <any>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <toolkit/element.hpp>
#include <vorlan_core/lang.hpp>

#include "interface/faces.hpp"

namespace vorlan::ui {

using toolkit::Color;
using toolkit::Element;
using toolkit::Font;
using toolkit::Span;
using toolkit::Wrapping;
using vorlan_core::lang::Direction;

// Written by the view at the start of every build (true for an Urdu interface)
// and read only by label_plain. Interface thread only.
inline bool UI_RTL = false;

inline constexpr std::string_view kArabicFamily = kInterfaceArabic;
inline constexpr std::string_view kCourier = "Courier Prime";
inline constexpr std::string_view kGulzar = "Gulzar";
inline constexpr std::string_view kNastaliq = "Noto Nastaliq Urdu";
inline constexpr std::string_view kRlm = "\u200F";
inline constexpr std::string_view kThinSpace = "\u2009";
// What a line feed becomes in the text handed to the toolkit.
inline constexpr std::string_view kLineSeparator = "\u2028";

// Character classes, per Unicode scalar value.
bool is_arabic_script(char32_t c);
bool is_latin_letter(char32_t c);  // ASCII letters only
bool is_alphanumeric(char32_t c);  // Unicode Alphabetic or Numeric
bool is_arabic_indic_digit(char32_t c);
bool has_arabic_script(std::string_view text);
bool has_latin_letter(std::string_view text);
// Both of the above: such a text is set as mixed rich text.
bool is_mixed(std::string_view text);

// s + 2 up to 12, s + 1.5 above: the size of Arabic-script runs for text of size s.
float urdu_size(float size);

Font figtree(toolkit::Weight weight = toolkit::Weight::Normal);
Font arabic_font();

// The text description inside a text element, for the builders that adjust a label.
toolkit::TextData& text_data(Element& text);
const toolkit::TextData& text_data(const Element& text);

// --- Labels -----------------------------------------------------------------------------------
Element label_plain(std::string_view text, float size);
Element label(std::string_view text, Color colour, float size);
// Semibold where the script allows: a right-to-left text keeps its regular Arabic face.
Element strong(std::string_view text, Color colour, float size);
// One line of any text.
Element any_script(std::string_view text, Color colour, bool strong, float size);
// Runs of one script; script changes only at letters and digits.
std::vector<Span> script_spans(std::string_view text, const Font& font, float size);
Element mixed_text(std::string_view text, Color colour, const Font& font, Wrapping wrapping,
                   float size);
// As wide as its semibold form whether or not it is bold.
Element steady_label(std::string_view text, bool bold, Color colour, float size);
// A wrapping block; right-to-left text holding Latin words is broken first.
Element paragraph(std::string_view text, Color colour, float size, float width);
// The text as it reads in the interface's direction, whatever letter it starts with: one whose
// first strong letter would turn it the other way ("Gemini مصروف ہے۔" under Urdu) gets the mark
// of the interface's direction in front.
std::string in_direction(bool rtl, std::string_view text);
// Script text in the page fonts, for miniature pages and cards.
Element page_text(std::string_view text, Color colour, bool bold, bool nastaliq, Wrapping wrapping,
                  float size, float width);
// A row of the children, reversed when `reverse`.
Element mirrored(bool reverse, std::vector<Element> children);

// --- Widths and line breaking -----------------------------------------------------------------
// The width of the text on one line as any_script sets it, measured by shaping
// and cached per thread (cleared when it would pass 4096 entries).
float line_width(std::string_view text, bool strong, float size);
std::size_t width_cache_size();
// The texts break_rtl_lines keeps measured breaks of (per thread, cleared past 4096).
std::size_t break_cache_size();

// One line at the reading start of a box `width` wide; the overflow is the text's
// direction when it does not fit (the end at which it is cut), else none.
std::pair<Element, std::optional<Direction>> start_line(bool side, std::string_view text,
                                                        Color colour, bool strong, float size,
                                                        float width);
// A line of both directions that does not fit `width`, cut at its end in reading order: the
// longest start of it that fits with "…" after it, its open isolates closed. A clip cuts a
// line at one edge, which in such a line is the middle of its reading (the start of a Latin run
// in an Urdu line). A text that fits is returned as it is.
std::string cut_in_reading_order(std::string_view text, bool strong, float size, float width);
// Greedy breaking of right-to-left text into lines of at most `max_width`; every line
// starts with RLM. Estimated widths suit faces line_width does not measure (the page's);
// measured ones are those of the interface's faces, as `paragraph` sets them. Measured breaks
// are kept per text, width and size; Uncached measures them afresh and keeps nothing.
enum class LineWidths : std::uint8_t { Estimated, Measured, Uncached };
std::string break_rtl_lines(std::string_view text, float max_width, float size,
                            LineWidths by = LineWidths::Estimated);

// --- Small layout helpers ---------------------------------------------------------------------
// Urdu labels are drawn 1 px higher, labels of Urdu digits (or empty) 1.5 px.
Element centred_in_control(std::string_view text, Element element);
Element icon(const toolkit::SvgSource& svg, Color colour, float size);
Element keycap(std::string_view key);
// Keys separated by two spaces.
Element key_caps(std::string_view shortcut, bool reversed);
Element rule_h();
Element rule_v();
// The content at the right edge (side) or the left edge of the full width, clipped.
Element aligned(bool side, Element content);

// One segment button of a segmented control, sending `message` when pressed.
Element segment_button(std::string_view label, bool chosen, std::any message);
// The track around the buttons.
Element segment_track(bool reverse, std::vector<Element> buttons);

// A segmented control over (value, label) options; on_select makes the message
// (any value the toolkit can carry) for a value.
template <class V, class F>
Element segmented(bool reverse, std::span<const std::pair<V, std::string_view>> options,
                  const V& selected, F&& on_select) {
  std::vector<Element> buttons;
  buttons.reserve(options.size());
  for (const auto& [value, text] : options)
    buttons.push_back(segment_button(text, value == selected, std::any(on_select(value))));
  return segment_track(reverse, std::move(buttons));
}

}  // namespace vorlan::ui
