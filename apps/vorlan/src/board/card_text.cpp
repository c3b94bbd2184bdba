// A card's text broken into the lines it shows.
#include "board/card_text.hpp"

#include <vorlan_core/text.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "interface/text_cut.hpp"

namespace vorlan::board {

namespace {
std::size_t char_count(std::string_view text) {
  return text_cut::char_count(text);
}
}  // namespace

CardLines card_lines(std::string_view text, std::size_t per_line, std::size_t most) {
  per_line = std::max<std::size_t>(per_line, 1);
  std::vector<std::string> lines;
  std::string line;
  std::size_t line_chars = 0;
  bool cut = false;
  const auto finish = [&] {
    lines.push_back(std::move(line));
    line.clear();
    line_chars = 0;
  };
  // Words at ASCII spaces; a new line in the text ends a line.
  std::size_t at = 0;
  while (at <= text.size() && !cut) {
    const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
    std::string_view word = text.substr(at, end - at);
    const bool breaks = end < text.size() && text[end] == '\n';
    while (!word.empty()) {
      const std::size_t chars = char_count(word);
      const std::size_t need = line_chars == 0 ? chars : line_chars + 1 + chars;
      if (need <= per_line) {
        if (line_chars > 0) line += ' ';
        line += word;
        line_chars = need;
        break;
      }
      if (line_chars > 0) {
        finish();
      } else {
        // A word longer than a line fills it and goes on in the next.
        const auto head = text_cut::first_chars(word, per_line);
        line = std::string(head);
        line_chars = per_line;
        word.remove_prefix(head.size());
        finish();
      }
      if (lines.size() >= most) cut = true;
      if (cut) break;
    }
    if (breaks && !cut) {
      finish();
      if (lines.size() >= most) cut = end + 1 < text.size();
    }
    if (end >= text.size()) break;
    at = end + 1;
  }
  if (!cut && line_chars > 0) finish();
  if (lines.size() > most) {
    lines.resize(most);
    cut = true;
  }
  if (cut && !lines.empty()) {
    // The last line keeps what leaves room for "…", cut back to a word where it has one.
    std::string& last = lines.back();
    if (char_count(last) + 1 > per_line) {
      const auto head = text_cut::first_chars(last, per_line - std::min<std::size_t>(per_line, 1));
      const auto word = text_cut::before_last_space(head);
      last = std::string(word.empty() ? head : word);
    }
    last = std::string(vorlan_core::text::trim_end(last)) + "…";
  }
  CardLines out;
  out.lines = lines.size();
  out.cut = cut;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.text += '\n';
    out.text += lines[i];
  }
  return out;
}

CardFit card_fit(float card_width, std::string_view heading, bool heading_rtl,
                 std::string_view body, bool body_rtl, bool nastaliq, float share) {
  const float text_width = card_width - 47;
  // Line heights as the card's faces set them (Courier Prime at 13 and 12 px, Noto Nastaliq
  // Urdu, and the Gulzar stack, at 1.25 times those), and character widths that Courier Prime
  // has exactly and that stand for an Urdu letter. Urdu lines are broken a tenth short, as its
  // letters are not all as wide.
  struct Metrics {
    float heading_height, heading_char;
    std::size_t most_lines;
    float body_height, body_char, share;
  };
  static constexpr Metrics kLtr{16.25f, 7.8f, 3, 15.0f, 7.2f, 1.0f};
  static constexpr Metrics kGulzar{34.0f, 6.72f, 2, 32.0f, 6.3f, 0.9f};
  static constexpr Metrics kNastaliq{40.0f, 6.72f, 2, 38.0f, 6.3f, 0.9f};
  const auto& h = !heading_rtl ? kLtr : nastaliq ? kNastaliq : kGulzar;
  const auto& b = !body_rtl ? kLtr : nastaliq ? kNastaliq : kGulzar;
  const auto per_line = [&](float char_width, float share) {
    return std::max<std::size_t>(std::size_t(std::floor(share * text_width / char_width)), 1);
  };
  CardFit out;
  out.heading =
      card_lines(vorlan_core::text::trim(heading), per_line(h.heading_char, h.share), h.most_lines);
  out.heading.lines = std::max<std::size_t>(out.heading.lines, 1);
  out.heading_line_height = h.heading_height;
  out.body_line_height = b.body_height;
  const float left = share - float(out.heading.lines) * h.heading_height;
  const std::size_t body_lines = left <= 0 ? 0 : std::size_t(std::floor(left / b.body_height));
  if (body_lines > 0)
    out.body =
        card_lines(vorlan_core::text::trim(body), per_line(b.body_char, b.share), body_lines);
  return out;
}

}  // namespace vorlan::board
