// What a drawn paragraph covers: glyph ink, missing glyphs and the faces that
// set its right-to-left words.
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "text_detail.hpp"
#include "ui_detail.hpp"

namespace toolkit::detail {
namespace {

// Whole blocks are taken, so the marks and digits in them count as letters too, and a vowel mark
// does not split a word.
bool right_to_left_letter(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
         (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x0590 && c <= 0x05FF);
}

// U+00D7 and U+00F7 are the times and division signs, which stand among the accented letters.
bool latin_letter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7);
}

// An empty rectangle still counts with its position: one at 0,0 would pull the result to the
// window's corner, so callers start from the first glyph instead.
Rect unite(Rect a, Rect b) {
  const float l = std::min(a.x, b.x), t = std::min(a.y, b.y);
  return {l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t};
}

// Each edge may stick out by `slack`: with 0.5, a right edge at 100.4 is inside one at 100, and
// 100.6 is not.
bool inside(Rect inner, Rect outer, float slack) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.right() <= outer.right() + slack && inner.bottom() <= outer.bottom() + slack;
}

// Where the text's last "…" stands, past trailing spaces and direction marks.
std::optional<std::size_t> ending_ellipsis(const std::u16string& s) {
  // The result is an index in UTF-16 units, as the layout's positions are: for "ab… " n goes from
  // 4 to 3, and 2 is returned.
  std::size_t n = s.size();
  auto ignorable = [](char16_t c) {
    return c == u' ' || c == u'\u00A0' || c == u'\u200E' || c == u'\u200F' ||
           (c >= u'\u202A' && c <= u'\u202E') || (c >= u'\u2066' && c <= u'\u2069');
  };
  while (n > 0 && ignorable(s[n - 1])) --n;
  if (n > 0 && s[n - 1] == u'\u2026') return n - 1;
  return std::nullopt;
}

}  // namespace

void report_text(DrawReport& report, const Paragraph& paragraph, Rect box, Rect at, TextAlign align,
                 Rect clip, Rect visible, std::size_t view, std::optional<std::size_t> layer,
                 std::optional<Color> color) {
  TextReport r;
  r.layer = layer;
  r.color = color;
  // Texts and covers are numbered in one sequence, so the two lists can be put back in drawing
  // order: after two texts and one cover this text is 3. Nothing may be pushed between here and
  // the push at the end.
  r.order = report.texts.size() + report.covers.size();
  r.text = paragraph.text();
  r.box = box;
  r.clip = clip;
  r.visible = visible;
  r.view = view;
  const QTextLayout& layout = paragraph.impl().layout;
  const qreal units = paragraph.impl().scale;
  // A glyph's ink in window coordinates, from layout units.
  const auto placed = [units](const QRectF& g, const QPointF& origin) {
    // `origin` is in window units already, so it is added after the division. With units 4, a left
    // edge at 8 and an origin at 100 give 102.
    return QRectF(g.topLeft() / units + origin, g.size() / units);
  };
  bool inked = false;
  for (std::size_t i = 0; i < paragraph.lines().size(); ++i) {
    const QTextLine line = layout.lineAt(int(i));
    // y is the same for every line, since the glyph positions already hold the line's place in the
    // layout; only the alignment offset differs.
    const QPointF origin(at.x + paragraph.line_offset(i, at.width, align), at.y);
    for (const QGlyphRun& run : line.glyphRuns()) {
      const QRawFont font = run.rawFont();
      const QList<quint32> ids = run.glyphIndexes();
      const QList<QPointF> positions = run.positions();
      for (qsizetype k = 0; k < ids.size() && k < positions.size(); ++k) {
        // Index 0 is the glyph a face shows for a character it lacks. It is counted before the
        // test for an empty box, which would drop it where the face draws nothing for it.
        if (ids[k] == 0) ++r.missing_glyphs;
        const QRectF g = placed(font.boundingRect(ids[k]).translated(positions[k]), origin);
        if (g.width() <= 0 || g.height() <= 0) continue;
        const Rect glyph{float(g.x()), float(g.y()), float(g.width()), float(g.height())};
        r.glyphs.push_back(glyph);
        r.ink = inked ? unite(r.ink, glyph) : glyph;
        inked = true;
      }
    }
  }
  // Half a unit of overhang is let pass. Text without ink, such as spaces alone, is never cut.
  r.cut = inked && !inside(r.ink, clip, 0.5f);
  const Utf16Map& map = paragraph.map();
  const std::u16string& u16 = map.utf16();
  // The ink of the closing "…", wherever its line set it: whether it shows is
  // what tells a reader that the text goes on.
  if (const auto dots = ending_ellipsis(u16)) {
    r.ellipsis = true;
    for (std::size_t i = 0; i < paragraph.lines().size(); ++i) {
      const QTextLine line = layout.lineAt(int(i));
      // A line's range is half-open: one that starts at 10 with 5 units holds 10 to 14.
      if (int(*dots) < line.textStart() || int(*dots) >= line.textStart() + line.textLength())
        continue;
      const QPointF origin(at.x + paragraph.line_offset(i, at.width, align), at.y);
      for (const QGlyphRun& run : line.glyphRuns(int(*dots), 1)) {
        const QRawFont font = run.rawFont();
        const QList<quint32> ids = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype k = 0; k < ids.size() && k < positions.size(); ++k) {
          const QRectF g = placed(font.boundingRect(ids[k]).translated(positions[k]), origin);
          if (g.width() <= 0 || g.height() <= 0) continue;
          const Rect glyph{float(g.x()), float(g.y()), float(g.width()), float(g.height())};
          // Empty boxes were skipped above, so a positive width means that a glyph is already
          // stored.
          r.ellipsis_ink = r.ellipsis_ink.width > 0 ? unite(r.ellipsis_ink, glyph) : glyph;
        }
      }
    }
  }

  // Each word of right-to-left letters, and each of Latin ones, with the faces its glyphs came
  // from.
  const auto words = [&](bool (*is_letter)(char32_t), std::vector<ScriptRun>& into) {
    for (std::size_t i = 0; i < u16.size();) {
      auto letter_at = [&](std::size_t k) {
        // Half of a surrogate pair is no letter, so a character beyond U+FFFF ends a word.
        return !QChar::isSurrogate(u16[k]) && is_letter(char32_t(u16[k]));
      };
      if (!letter_at(i)) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < u16.size() && letter_at(j)) ++j;
      ScriptRun word{map.to_utf8(i), map.to_utf8(j), {}, 0};
      // The whole layout is asked, so a word broken over two lines gives the runs of both.
      const QList<QGlyphRun> runs = layout.glyphRuns(int(i), int(j - i));
      std::vector<QRawFont> fonts;
      for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        for (quint32 id : run.glyphIndexes())
          if (id == 0) {
            ++word.missing;
            if (word.lacking.find("(box)") == std::string::npos) word.lacking += "(box)";
          }
        const std::string family = font.familyName().toStdString();
        if (std::find(word.families.begin(), word.families.end(), family) == word.families.end())
          word.families.push_back(family);
        fonts.push_back(font);
      }
      // A letter the faces do not all have was set apart from its neighbours, and
      // lost its joins to them.
      for (std::size_t k = i; k < j; ++k)
        for (const QRawFont& font : fonts)
          if (!font.supportsCharacter(QChar(u16[k]))) {
            // Each letter is tested against every face of the word, whichever set it: one that
            // came from a second face because the first lacks it adds 1 here, though it is drawn.
            // The `break` below counts it once even when several faces lack it.
            ++word.missing;
            const std::string letter = QString(QChar(u16[k])).toStdString();
            if (word.lacking.find(letter) == std::string::npos) word.lacking += letter;
            break;
          }
      into.push_back(std::move(word));
      i = j;
    }
  };
  words(right_to_left_letter, r.right_to_left);
  words(latin_letter, r.latin);
  report.texts.push_back(std::move(r));
}

std::size_t report_order(const DrawContext& cx) {
  return cx.report ? cx.report->texts.size() + cx.report->covers.size() : 0;
}

namespace {

// A cover drawn now, in the layer being drawn.
CoverReport cover_at(const DrawContext& cx, Rect bounds) {
  CoverReport c;
  c.order = report_order(cx);
  c.bounds = bounds;
  c.layer = cx.layer;
  c.keeps_clear = cx.keeps_clear;
  c.view = cx.view;
  return c;
}

}  // namespace

void report_cover(const DrawContext& cx, Rect bounds, const std::optional<Background>& background) {
  if (!cx.report || !background || bounds.width <= 0 || bounds.height <= 0) return;
  CoverReport cover = cover_at(cx, bounds);
  if (const auto* c = std::get_if<Color>(&*background)) {
    // A plain fill under 0.95 is not noted at all, while a gradient may still count as a fade.
    if (c->a < 0.95f) return;
    cover.fill = *c;
    cx.report->covers.push_back(cover);
    return;
  }
  const auto& stops = std::get<Gradient>(*background).stops;
  const bool opaque = std::all_of(stops.begin(), stops.end(),
                                  [](const GradientStop& s) { return s.color.a >= 0.95f; });
  const bool seen = std::any_of(stops.begin(), stops.end(),
                                [](const GradientStop& s) { return s.color.a >= 0.5f; });
  // Stops of 1.0 and 0.0 give a cover with `fade`, 1.0 and 0.96 a full one, and 0.3 and 0.4 none.
  if (!opaque && !seen) return;
  cover.fade = !opaque;
  cx.report->covers.push_back(cover);
}

void report_icon(const DrawContext& cx, Rect bounds) {
  if (!cx.report || bounds.width <= 0 || bounds.height <= 0) return;
  CoverReport cover = cover_at(cx, bounds);
  cover.icon = true;
  cx.report->covers.push_back(cover);
}

void report_scroll_bar(const DrawContext& cx, Rect strip, std::size_t view) {
  if (!cx.report || strip.width <= 0 || strip.height <= 0) return;
  CoverReport cover = cover_at(cx, strip);
  // The view the bar belongs to; `cover.view` is the one being drawn.
  cover.bar_of = view;
  cx.report->covers.push_back(cover);
}

}  // namespace toolkit::detail
