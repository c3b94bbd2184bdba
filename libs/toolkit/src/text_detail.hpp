#pragma once
// Qt text objects for the painter.
#include <QFont>
#include <QTextLayout>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <toolkit/text.hpp>

namespace toolkit {

// fallbacks: the faces registered with the toolkit stand in where the family
// lacks a letter, before the system's.
QFont make_qfont(const Font& font, float size, const std::string& default_family,
                 bool fallbacks = false);

// load_font_data for bytes handed over: they are kept for the process, where Qt's font database
// (which is never emptied) reads them, instead of being copied for it.
bool keep_font_data(std::vector<std::uint8_t> bytes);

// A letter of a right-to-left script (Hebrew, Arabic and their presentation forms).
bool right_to_left(char32_t c);
bool holds_right_to_left(std::string_view utf8);

namespace detail {
// A text's shaping apart from its colours: the spans that differ in colour alone made one, and
// the colours as runs over the text. A text with underlines, strokes or backgrounds, or with no
// colour of its own, is left whole.
struct ColorSplit {
  TextSpec shaping;
  std::vector<ColorRun> colors;
};
ColorSplit split_colors(const TextSpec& spec);
}  // namespace detail

struct Paragraph::Impl {
  QTextLayout layout;
  // Layout units a pixel: Qt sets a font only at whole pixels, so a text with a fractional size
  // is laid out this many times larger, and every length read from or given to the layout is
  // scaled by it (1 for whole sizes).
  float scale = 1;
  // Each line's clusters, found on first request: asking Qt for them is costly.
  // A paragraph is used on one thread at a time.
  mutable std::vector<std::optional<std::vector<Cluster>>> clusters;
  // How far the ink passes the lines' ends (left, right), found on first request.
  mutable std::optional<std::pair<float, float>> overhang;
};

}  // namespace toolkit
