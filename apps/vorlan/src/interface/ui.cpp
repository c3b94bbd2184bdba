/*
 * Turns interface text in Latin letters, Arabic script or both into toolkit text elements.
 * Direction and script tests come first: label_plain sets a text whole in one face, while
 * script_spans cuts a mixed one into runs that mixed_text and page_text colour and put together as
 * one rich text. Builders such as strong and paragraph start from one of these elements and adjust
 * its font, wrapping or line height through text_data. UI_RTL has to be set before label_plain
 * runs, because it decides whether a right-to-left mark goes in front. line_width repeats these
 * font and size choices, so the two must change together.
 */
#include "interface/ui.hpp"

#include <algorithm>
#include <cmath>

#include <unicode/uchar.h>

#include "interface/faces.hpp"
#include "interface/joins.hpp"
#include "interface/ui_detail.hpp"

namespace vorlan::ui {
namespace {

using detail::for_each_char;
using toolkit::TextData;
using toolkit::Weight;
namespace lang = vorlan_core::lang;

bool is_rtl(std::string_view text) {
  return lang::detect_direction(text) == Direction::RightToLeft;
}

// Latin letters and no Arabic script, whatever direction marks it holds.
bool latin_only(std::string_view text) {
  return has_latin_letter(text) && !has_arabic_script(text);
}

// The toolkit's text layout breaks lines only at U+2028, so line feeds become that.
std::string with_line_separators(std::string text) {
  // The separator holds no line feed itself, so each pass removes one and the loop ends.
  for (std::size_t at; (at = text.find('\n')) != std::string::npos;)
    text.replace(at, 1, kLineSeparator);
  return text;
}

Element text_element(std::string text, Font font, float size, float line_height) {
  return toolkit::text(with_line_separators(std::move(text)),
                       {.font = std::move(font), .size = size, .line_height = line_height});
}

// Recognises the runs to which script_spans gave arabic_font(). A span without a font does not
// count.
bool is_arabic_regular(const std::optional<Font>& font) {
  return font && font->family == kArabicFamily && font->weight == Weight::Normal;
}

Element rich(std::vector<Span> spans, float line_height, Wrapping wrapping) {
  for (Span& span : spans) span.text = with_line_separators(std::move(span.text));
  return toolkit::rich_text(std::move(spans), {.line_height = line_height, .wrapping = wrapping});
}

// Joins the last two words of a paragraph's last line with a no-break space, so
// that a wrapped right-to-left paragraph never ends in a lone word. A short
// paragraph, or one ending in a long word, is left as it is.
std::string bind_last_word(std::string_view text) {
  std::string s(text);
  const std::size_t end = s.find_last_not_of(' ');
  if (end == std::string::npos) return s;
  const std::size_t gap = s.rfind(' ', end);
  const std::size_t line = s.rfind('\n', end);
  // With no space, or the last space lying before the last line feed, the last line is a single
  // word and has nothing to join.
  if (gap == std::string::npos || (line != std::string::npos && gap < line)) return s;
  // Looks for a third word on the last line: "a b" is left alone, while "a b c" gets its second
  // space replaced. The test for gap 0 keeps gap - 1 from wrapping round. The 24 is in bytes,
  // which is 12 Arabic letters at two bytes each in UTF-8.
  const std::size_t before = gap == 0 ? std::string::npos : s.find_last_of(" \n", gap - 1);
  if (before == std::string::npos || s[before] == '\n' || end - gap > 24) return s;
  s.replace(gap, 1, "\u00A0");
  return s;
}

}  // namespace

// The blocks hold punctuation and digits as well as letters, so a text whose only such character
// is "،" (U+060C) already counts as having Arabic script.
bool is_arabic_script(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool is_latin_letter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_alphanumeric(char32_t c) {
  return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Both sets count: U+0660 to U+0669 and the extended digits U+06F0 to U+06F9 that Urdu uses.
// Western digits do not.
bool is_arabic_indic_digit(char32_t c) {
  return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

bool has_arabic_script(std::string_view text) {
  bool found = false;
  for_each_char(text, [&](char32_t c, std::size_t, std::size_t) { found |= is_arabic_script(c); });
  return found;
}

bool has_latin_letter(std::string_view text) {
  // Single bytes are enough here: every byte of a multi-byte UTF-8 character is 0x80 or more and
  // cannot pass for an ASCII letter.
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return is_latin_letter(static_cast<unsigned char>(c)); });
}

bool is_mixed(std::string_view text) {
  return has_latin_letter(text) && has_arabic_script(text);
}

float urdu_size(float size) {
  // Size 12 gives 14 and 13 gives 14.5. The step at 12 means a size just above it comes out
  // smaller than 14: 12.2 gives 13.7.
  return size <= 12 ? size + 2 : size + 1.5f;
}

Font figtree(Weight weight) {
  return Font{std::string(kFigtree), weight, false};
}

Font arabic_font() {
  return Font{std::string(kArabicFamily), Weight::Normal, false};
}

TextData& text_data(Element& text) {
  // Valid only for an element built as text or rich text; std::get throws for another kind. The
  // reference points into the element and must not outlive it.
  return std::get<TextData>(text.props);
}

const TextData& text_data(const Element& text) {
  return std::get<TextData>(text.props);
}

Element label_plain(std::string_view text, float size) {
  const bool rtl = is_rtl(text);
  // The mark goes only into the shown copy. The direction found from the original text still picks
  // the face, so an English text under an Urdu interface stays in Figtree.
  std::string shown(text);
  // An English text holding Urdu under an Urdu interface reads from the right.
  if (UI_RTL && !rtl && has_arabic_script(text)) shown.insert(0, kRlm);
  // A text marked right to left that holds Latin letters and no Arabic script (a Latin heading's
  // pieces isolated in an Urdu line) keeps Figtree at its own size, as line_width measures it.
  if (rtl && !latin_only(text))
    return text_element(std::string(kThinSpace) + shown, arabic_font(), urdu_size(size), 1.75f);

  bool any_digit = false, only_digits = true;
  for_each_char(shown, [&](char32_t c, std::size_t, std::size_t) {
    const bool digit = is_arabic_indic_digit(c);
    any_digit |= digit;
    // Marks, signs and separators go with the digits; any letter makes it text.
    only_digits &= digit || !is_alphanumeric(c);
  });
  // "۱۲:۳۰" passes and at size 12 is set at 14, while "۱۲ kg" fails on its letters. Without
  // any_digit, an empty text or a lone dash would pass too.
  if (any_digit && only_digits)
    return text_element(std::move(shown), arabic_font(), size + 2, 1.4f);
  return text_element(std::move(shown), figtree(), size, 1.3f);
}

Element label(std::string_view text, Color colour, float size) {
  Element e = label_plain(text, size);
  text_data(e).props.color = colour;
  return e;
}

Element strong(std::string_view text, Color colour, float size) {
  Element e = label(text, colour, size);
  // The same test as in label_plain, turned round: a right-to-left text it set in the Arabic face
  // keeps that face. Size and line height stay as label chose them in both cases.
  if (!is_rtl(text) || latin_only(text)) text_data(e).props.font = figtree(Weight::Semibold);
  return e;
}

std::vector<Span> script_spans(std::string_view text, const Font& font, float size) {
  enum class Script : std::uint8_t { Unknown, Arabic, Other };
  std::vector<Span> spans;
  // Without this return, the last close() would add an empty span.
  if (text.empty()) return spans;
  std::string run;
  Script script = Script::Unknown;
  const auto close = [&] {
    const bool arabic = script == Script::Arabic;
    // A run that met no letter or digit is still Unknown here and takes the caller's font.
    spans.push_back(Span{.text = std::move(run),
                         .font = arabic ? arabic_font() : font,
                         .size = arabic ? urdu_size(size) : size});
    // A moved-from string has unspecified content, so it is emptied before the next run.
    run.clear();
  };
  for_each_char(text, [&](char32_t c, std::size_t at, std::size_t length) {
    // Spaces and punctuation stay with the run before them, and those at the very start join the
    // first run. "Gemini مصروف" becomes "Gemini " and "مصروف"; a bracket before an Urdu word stays
    // in the Urdu run.
    if (is_alphanumeric(c)) {
      const Script own = is_arabic_script(c) ? Script::Arabic : Script::Other;
      if (script != Script::Unknown && own != script && !run.empty()) close();
      script = own;
    }
    run.append(text.substr(at, length));
  });
  close();
  return spans;
}

namespace {

constexpr std::string_view kZeroWidthJoiner = "\u200D";

// The joining type of the letter at an end of a text, past marks (which are transparent).
UJoiningType end_joining(std::string_view text, bool last) {
  // A text that is empty or holds only marks reports non-joining, so keep_joins adds nothing
  // beside it.
  UJoiningType found = U_JT_NON_JOINING;
  bool seen = false;
  for_each_char(text, [&](char32_t c, std::size_t, std::size_t) {
    // For the first letter, later ones are skipped; for the last, each overwrites the one before.
    if (seen && !last) return;
    const auto type = UJoiningType(u_getIntPropertyValue(UChar32(c), UCHAR_JOINING_TYPE));
    if (type == U_JT_TRANSPARENT) return;
    found = type;
    seen = true;
  });
  return found;
}

}  // namespace

// Puts a zero-width joiner on both sides of a boundary that falls inside a joined pair, so that
// each letter keeps its joined form when its span is shaped alone. Split after "ب", "با" gets the
// pair; split after "ا", "اب" gets none, since "ا" joins only to the letter before it. Call it
// once per list: the joiner is itself join-causing, so a second call would add another pair.
void keep_joins(std::vector<Span>& spans) {
  for (std::size_t i = 1; i < spans.size(); ++i) {
    const UJoiningType before = end_joining(spans[i - 1].text, true);
    const UJoiningType after = end_joining(spans[i].text, false);
    const bool joins_forward = before == U_JT_DUAL_JOINING || before == U_JT_JOIN_CAUSING;
    const bool joins_back =
        after == U_JT_DUAL_JOINING || after == U_JT_RIGHT_JOINING || after == U_JT_JOIN_CAUSING;
    if (!joins_forward || !joins_back) continue;
    spans[i - 1].text.append(kZeroWidthJoiner);
    spans[i].text.insert(0, kZeroWidthJoiner);
  }
}

Element mixed_text(std::string_view text, Color colour, const Font& font, Wrapping wrapping,
                   float size) {
  bool arabic_first = false, decided = false;
  for_each_char(text, [&](char32_t c, std::size_t, std::size_t) {
    if (decided || !is_alphanumeric(c)) return;
    decided = true;
    arabic_first = is_arabic_script(c);
  });
  // The thin space has no script, so it falls into the leading Arabic run. measure adds the same
  // one, which keeps measured and drawn widths equal.
  std::vector<Span> spans = script_spans(
      arabic_first ? std::string(kThinSpace) + std::string(text) : std::string(text), font, size);
  bool arabic = false;
  for (Span& s : spans) {
    s.color = colour;
    arabic |= is_arabic_regular(s.font);
  }
  // One Arabic run is enough to give the whole block the taller lines.
  return rich(std::move(spans), arabic ? 1.75f : 1.3f, wrapping);
}

Element any_script(std::string_view text, Color colour, bool strong_flag, float size) {
  if (is_mixed(text))
    return mixed_text(text, colour, figtree(strong_flag ? Weight::Semibold : Weight::Normal),
                      Wrapping::None, size);
  Element e = strong_flag ? strong(text, colour, size) : label(text, colour, size);
  text_data(e).props.wrapping = Wrapping::None;
  return e;
}

Element steady_label(std::string_view text, bool bold, Color colour, float size) {
  Element visible = bold ? strong(text, colour, size) : label(text, colour, size);
  // strong leaves Urdu text in its regular face, so both forms are already equally wide.
  if (is_rtl(text)) return visible;
  // The invisible bold copy alone sizes the stack.
  return toolkit::stack(
      {strong(text, Color::kTransparent, size),
       toolkit::container(std::move(visible),
                          {.width = toolkit::Fill, .align_x = toolkit::Align::Center})});
}

Element paragraph(std::string_view text, Color colour, float size, float width) {
  const bool rtl = is_rtl(text), latin = has_latin_letter(text);
  // The breaks are made before layout because break_rtl_lines starts each line with a
  // right-to-left mark; a line that begins with a Latin word then still reads from the right.
  if (rtl && latin)
    return mixed_text(break_rtl_lines(text, width, size, LineWidths::Measured), colour, figtree(),
                      Wrapping::Word, size);
  if (latin && has_arabic_script(text)) {
    Element e = mixed_text(text, colour, figtree(), Wrapping::Word, size);
    // An English paragraph keeps its own pitch: a line holding Urdu words is as tall as its
    // English words ask, the Urdu ones standing on the same baseline.
    text_data(e).props.line_height = 1.3f;
    text_data(e).props.base_pitch = true;
    return e;
  }
  // Only unbroken right-to-left text needs this: break_rtl_lines has its own rule against a lone
  // last word.
  Element e = label(rtl ? bind_last_word(text) : std::string(text), colour, size);
  text_data(e).props.wrapping = Wrapping::Word;
  return e;
}

std::string in_direction(bool rtl, std::string_view text) {
  const Direction d = lang::detect_direction(text);
  if (rtl && d == Direction::LeftToRight) return std::string(kRlm) + std::string(text);
  if (!rtl && d == Direction::RightToLeft) return "\u200E" + std::string(text);
  return std::string(text);
}

Element page_text(std::string_view text, Color colour, bool bold, bool nastaliq, Wrapping wrapping,
                  float size, float width) {
  const bool rtl = is_rtl(text);
  const bool by_word = wrapping == Wrapping::Word || wrapping == Wrapping::WordOrGlyph;
  // The breaks use estimated widths here, so a tenth of the width is held back: a box of 200 is
  // broken at 180.
  std::string shown = has_latin_letter(text) && by_word && rtl
                          ? break_rtl_lines(text, 0.9f * width, size)
                          : std::string(text);
  if (rtl && by_word) shown = bind_last_word(shown);
  if (rtl) shown.insert(0, kThinSpace);
  std::vector<Span> spans = script_spans(
      shown, Font{std::string(kCourier), bold ? Weight::Bold : Weight::Normal, false}, size);
  bool arabic = false;
  for (Span& s : spans) {
    // script_spans marks Arabic runs with the interface face, so the test has to come before that
    // face is replaced by the page's.
    if (is_arabic_regular(s.font)) {
      arabic = true;
      s.font = Font{std::string(nastaliq ? kInterfaceNastaliq : kGulzar),
                    bold ? Weight::Bold : Weight::Normal, false};
      // Replaces the size from urdu_size: 12 becomes 15, and 13 becomes 16 after rounding 16.25.
      s.size = std::round(1.25f * size);
    }
    s.color = colour;
  }
  const float line_height = !arabic ? 1.25f : nastaliq ? 2.3f : 1.75f;
  return rich(std::move(spans), line_height, wrapping);
}

Element mirrored(bool reverse, std::vector<Element> children) {
  if (reverse) std::reverse(children.begin(), children.end());
  return toolkit::row(std::move(children));
}

}  // namespace vorlan::ui
