// Text shaping over QTextLayout, with byte offsets at the interface.
#include <toolkit/text.hpp>
#include <toolkit/text_glyphs.hpp>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <unordered_set>

#include "ink.hpp"
#include "text_detail.hpp"
#include "ui_detail.hpp"

namespace toolkit {
namespace {

// Decodes one UTF-8 sequence at i; malformed input yields U+FFFD for one byte.
char32_t decode(std::string_view s, std::size_t i, std::size_t& len) {
  const auto b = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  len = 1;
  if (b < 0x80) return b;
  if (b >= 0xC2 && b < 0xE0 && cont(1)) {
    len = 2;
    return char32_t(b & 0x1F) << 6 | (s[i + 1] & 0x3F);
  }
  if (b >= 0xE0 && b < 0xF0 && cont(1) && cont(2)) {
    const char32_t c =
        char32_t(b & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
      len = 3;
      return c;
    }
    return 0xFFFD;
  }
  if (b >= 0xF0 && b < 0xF5 && cont(1) && cont(2) && cont(3)) {
    const char32_t c = char32_t(b & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 |
                       char32_t(s[i + 2] & 0x3F) << 6 | (s[i + 3] & 0x3F);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      len = 4;
      return c;
    }
  }
  return 0xFFFD;
}

}  // namespace

bool right_to_left(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFEFF);
}

bool holds_right_to_left(std::string_view utf8) {
  for (std::size_t i = 0, len = 1; i < utf8.size(); i += len)
    if (right_to_left(decode(utf8, i, len))) return true;
  return false;
}

Utf16Map::Utf16Map(std::string_view utf8) {
  utf16_of_byte_.resize(utf8.size() + 1);
  byte_of_utf16_.reserve(utf8.size() + 1);
  utf16_.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t len = 1;
    const char32_t c = decode(utf8, i, len);
    const auto u = static_cast<std::uint32_t>(utf16_.size());
    for (std::size_t k = 0; k < len; ++k) utf16_of_byte_[i + k] = u;
    byte_of_utf16_.push_back(static_cast<std::uint32_t>(i));
    if (c >= 0x10000) {
      utf16_.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      utf16_.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
      byte_of_utf16_.push_back(
          static_cast<std::uint32_t>(i));  // inside the pair: the character's start
    } else {
      utf16_.push_back(char16_t(c));
    }
    i += len;
  }
  utf16_of_byte_[utf8.size()] = static_cast<std::uint32_t>(utf16_.size());
  byte_of_utf16_.push_back(static_cast<std::uint32_t>(utf8.size()));
}

std::size_t Utf16Map::to_utf16(std::size_t byte) const {
  return utf16_of_byte_[std::min(byte, utf16_of_byte_.size() - 1)];
}

std::size_t Utf16Map::to_utf8(std::size_t index) const {
  return byte_of_utf16_[std::min(index, byte_of_utf16_.size() - 1)];
}

QString to_qstring(std::string_view utf8) {
  Utf16Map map(utf8);
  return QString(reinterpret_cast<const QChar*>(map.utf16().data()), qsizetype(map.utf16().size()));
}

namespace {
std::mutex fallback_lock;
QStringList& registered_families() {
  static QStringList families;
  return families;
}
}  // namespace

QStringList with_fallbacks(const QString& family) {
  QStringList families{family};
  const std::lock_guard guard(fallback_lock);
  for (const QString& other : registered_families())
    if (other != family) families.push_back(other);
  return families;
}

QFont make_qfont(const Font& font, float size, const std::string& default_family, bool fallbacks) {
  QFont f(QString::fromStdString(font.family.empty() ? default_family : font.family));
  if (fallbacks) f.setFamilies(with_fallbacks(f.family()));
  // Qt sets a font at whole pixels only (a fractional size given in points is rounded too): a
  // paragraph lays out fractional sizes scaled up to whole ones.
  f.setPixelSize(std::max(1, int(std::lround(size))));
  f.setWeight(static_cast<QFont::Weight>(font.weight));
  f.setItalic(font.italic);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

namespace {

// Layout units a pixel for text of these sizes: 1 when all are whole, else the least of 2, 4 and
// 8 that makes them whole (8, to an eighth of a pixel, for sizes none does).
float layout_scale(const std::vector<float>& sizes) {
  for (const float k : {1.0f, 2.0f, 4.0f}) {
    const bool whole = std::all_of(sizes.begin(), sizes.end(), [&](float size) {
      return std::abs(size * k - std::round(size * k)) < 1e-3f;
    });
    if (whole) return k;
  }
  return 8;
}

}  // namespace

Paragraph::Paragraph() = default;
Paragraph::~Paragraph() = default;

namespace detail {

ColorSplit split_colors(const TextSpec& spec) {
  ColorSplit out;
  const bool plain = std::none_of(spec.spans.begin(), spec.spans.end(), [](const Span& span) {
    return span.underline || span.strike || span.background;
  });
  const bool colored = std::any_of(spec.spans.begin(), spec.spans.end(),
                                   [](const Span& span) { return span.color.has_value(); });
  // Underlines, strokes and backgrounds are drawn by the layout with its own colours.
  if (!plain || !colored) {
    out.shaping = spec;
    return out;
  }
  out.shaping = spec;
  out.shaping.spans.clear();
  bool last_rtl = false;
  std::size_t byte = 0;
  for (const Span& span : spec.spans) {
    if (span.color && !span.text.empty()) {
      if (!out.colors.empty() && out.colors.back().end == byte &&
          out.colors.back().color == *span.color)
        out.colors.back().end += span.text.size();
      else
        out.colors.push_back({byte, byte + span.text.size(), *span.color});
    }
    byte += span.text.size();
    // Spans that differ in colour alone are shaped as one, so a highlight breaks no kerning
    // or join; one with right-to-left letters keeps its own fallback faces apart.
    const bool rtl = holds_right_to_left(span.text);
    Span shaped = span;
    shaped.color.reset();
    auto& spans = out.shaping.spans;
    if (!spans.empty() && rtl == last_rtl && spans.back().font == shaped.font &&
        spans.back().size == shaped.size)
      spans.back().text += shaped.text;
    else
      spans.push_back(std::move(shaped));
    last_rtl = rtl;
  }
  return out;
}

}  // namespace detail

std::shared_ptr<const Paragraph> Paragraph::shape(const TextSpec& spec,
                                                  const std::string& default_family) {
  auto split = detail::split_colors(spec);
  if (split.colors.empty()) return shape_as_given(spec, default_family);
  return shape_as_given(split.shaping, default_family)->recolored(std::move(split.colors));
}

std::shared_ptr<const Paragraph> Paragraph::recolored(std::vector<ColorRun> colors) const {
  std::shared_ptr<Paragraph> p(new Paragraph(*this));
  p->colors_ = std::move(colors);
  return p;
}

std::shared_ptr<const Paragraph> Paragraph::rewrapped(float max_width) const {
  if (!(max_width >= 0)) return nullptr;
  // A line that ends short of the text's end ends at a line separator, the one break the layout
  // makes whatever the width (a line feed is wrapped like a space): its lines hold at any width
  // their ink fits in, with the half pixel a line is given to spare.
  for (std::size_t i = 0; i + 1 < lines_.size(); ++i) {
    const std::string_view line(text_.data() + lines_[i].start, lines_[i].end - lines_[i].start);
    if (!line.ends_with("\u2028")) return nullptr;
  }
  const detail::InkOverhang ink = detail::ink_overhang(*this);
  if (size_.width + ink.sides() > max_width) return nullptr;
  std::shared_ptr<Paragraph> p(new Paragraph(*this));
  p->wrap_width_ = max_width;
  return p;
}

std::shared_ptr<const Paragraph> Paragraph::shape_as_given(const TextSpec& spec,
                                                           const std::string& default_family) {
  std::shared_ptr<Paragraph> p(new Paragraph());
  struct Run {
    std::size_t start, end;  // UTF-16
    float size;
    bool rtl = false;               // holds right-to-left letters
    float ascent = 0, descent = 0;  // of its face, for a paragraph that keeps its base pitch
  };
  std::vector<Run> runs;
  for (const auto& span : spec.spans) p->text_ += span.text;
  p->map_ = Utf16Map(p->text_);
  const auto& u16 = p->map_.utf16();
  const QString qs(reinterpret_cast<const QChar*>(u16.data()), qsizetype(u16.size()));
  p->impl_ = std::make_shared<Impl>();
  QTextLayout& layout = p->impl_->layout;
  layout.setText(qs);
  // Right-to-left letters take the registered faces as fallbacks (a face list
  // costs Latin text its ligatures, and sets its lines as tall as the tallest
  // face of the list, so only the spans that hold such letters).
  const bool fallbacks =
      std::any_of(u16.begin(), u16.end(), [](char16_t c) { return right_to_left(c); });
  std::vector<float> sizes{spec.size};
  for (const auto& span : spec.spans) sizes.push_back(span.size.value_or(spec.size));
  const float k = layout_scale(sizes);
  p->impl_->scale = k;
  layout.setFont(make_qfont(spec.font, k * spec.size, default_family, fallbacks));

  QList<QTextLayout::FormatRange> formats;
  std::size_t byte = 0;
  for (const auto& span : spec.spans) {
    const std::size_t a = p->map_.to_utf16(byte), b = p->map_.to_utf16(byte + span.text.size());
    byte += span.text.size();
    const float size = span.size.value_or(spec.size);
    const bool rtl_letters =
        std::any_of(u16.begin() + std::ptrdiff_t(a), u16.begin() + std::ptrdiff_t(b),
                    [](char16_t c) { return right_to_left(c); });
    runs.push_back({a, b, size, rtl_letters});
    const bool own_fallbacks = fallbacks && rtl_letters;
    if (spec.base_pitch && !rtl_letters) {
      const QFontMetricsF m(
          make_qfont(span.font.value_or(spec.font), k * size, default_family, own_fallbacks));
      runs.back().ascent = float(m.ascent()) / k;
      runs.back().descent = float(m.descent()) / k;
    }
    if (!span.font && !span.size && !span.color && !span.underline && !span.strike &&
        !span.background && own_fallbacks == fallbacks)
      continue;
    QTextLayout::FormatRange range;
    range.start = int(a);
    range.length = int(b - a);
    range.format.setFont(
        make_qfont(span.font.value_or(spec.font), k * size, default_family, own_fallbacks));
    if (span.color)
      range.format.setForeground(
          QColor::fromRgbF(span.color->r, span.color->g, span.color->b, span.color->a));
    if (span.underline) range.format.setFontUnderline(true);
    if (span.strike) range.format.setFontStrikeOut(true);
    if (span.background)
      range.format.setBackground(QColor::fromRgbF(span.background->r, span.background->g,
                                                  span.background->b, span.background->a));
    formats.push_back(range);
  }
  layout.setFormats(formats);

  QTextOption option;
  option.setTextDirection(Qt::LayoutDirectionAuto);
  option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setUseDesignMetrics(true);
  switch (spec.wrapping) {
    case Wrapping::None:
      option.setWrapMode(QTextOption::NoWrap);
      break;
    case Wrapping::Word:
      option.setWrapMode(QTextOption::WordWrap);
      break;
    case Wrapping::Glyph:
      option.setWrapMode(QTextOption::WrapAnywhere);
      break;
    case Wrapping::WordOrGlyph:
      option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      break;
  }
  layout.setTextOption(option);
  layout.setCacheEnabled(true);

  // A small tolerance keeps a text laid out again in exactly its own width on one line.
  const bool wraps = spec.wrapping != Wrapping::None && !std::isinf(spec.max_width);
  const qreal width = wraps ? qreal(spec.max_width) + 0.5 : 1e7;
  float y = 0, widest = 0;
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width * k);
    const std::size_t s = std::size_t(line.textStart()), e = s + std::size_t(line.textLength());
    float largest = 0;
    for (const auto& r : runs)
      if (r.start < std::max(e, s + 1) && r.end > s) largest = std::max(largest, r.size);
    if (largest == 0) largest = runs.empty() ? spec.size : runs.back().size;
    float natural_height = float(line.ascent() + line.descent()) / k;
    // Where the line's baseline stands below its top, once the line's height is known.
    float baseline = float(line.ascent()) / k;
    if (spec.base_pitch && !qs.isRightToLeft()) {
      // The line as its left-to-right runs alone would set it; taller words overhang it.
      float base = 0, ascent = 0, descent = 0;
      for (const auto& r : runs)
        if (!r.rtl && r.start < std::max(e, s + 1) && r.end > s) {
          base = std::max(base, r.size);
          ascent = std::max(ascent, r.ascent);
          descent = std::max(descent, r.descent);
        }
      if (base > 0) {
        largest = base;
        natural_height = ascent + descent;
        baseline = ascent;
      }
    }
    const float lh = spec.exact_line_height ? spec.line_height * largest
                                            : std::max(spec.line_height * largest, natural_height);
    line.setPosition(
        QPointF(0, (y + (lh - natural_height) / 2 + baseline - float(line.ascent()) / k) * k));
    const float natural = float(line.naturalTextWidth()) / k;
    p->lines_.push_back({p->map_.to_utf8(s), p->map_.to_utf8(e), y, lh, natural});
    widest = std::max(widest, natural);
    y += lh;
  }
  layout.endLayout();
  p->size_ = {widest, y};
  p->rtl_ = qs.isRightToLeft();
  p->wrap_width_ = wraps ? spec.max_width : kInfinity;
  return p;
}

float Paragraph::line_offset(std::size_t i, float box_width, TextAlign align) const {
  if (i >= lines_.size()) return 0;
  if (align == TextAlign::Default) align = rtl_ ? TextAlign::Right : TextAlign::Left;
  const float free = box_width - lines_[i].width;
  switch (align) {
    case TextAlign::Left:
    case TextAlign::Default:
      return 0;
    case TextAlign::Center:
      return free / 2;
    case TextAlign::Right:
      return free;
  }
  return 0;
}

std::size_t Paragraph::hit(Point p, float box_width, TextAlign align) const {
  if (lines_.empty()) return 0;
  std::size_t i = 0;
  while (i + 1 < lines_.size() && p.y >= lines_[i].top + lines_[i].height) ++i;
  const QTextLine line = impl_->layout.lineAt(int(i));
  const int cursor = line.xToCursor((p.x - line_offset(i, box_width, align)) * impl_->scale,
                                    QTextLine::CursorBetweenCharacters);
  return map_.to_utf8(std::size_t(std::max(cursor, 0)));
}

Caret Paragraph::caret(std::size_t byte, float box_width, TextAlign align) const {
  if (lines_.empty()) return {};
  const std::size_t u = map_.to_utf16(byte);
  std::size_t i = 0;
  while (i + 1 < lines_.size() && std::size_t(impl_->layout.lineAt(int(i) + 1).textStart()) <= u)
    ++i;
  const QTextLine line = impl_->layout.lineAt(int(i));
  const float x = float(line.cursorToX(int(u))) / impl_->scale + line_offset(i, box_width, align);
  return {x, lines_[i].top, lines_[i].height};
}

std::size_t Paragraph::line_of(std::size_t byte) const {
  std::size_t i = 0;
  while (i + 1 < lines_.size() && lines_[i + 1].start <= byte) ++i;
  return i;
}

std::vector<Cluster> Paragraph::clusters(std::size_t index) const {
  if (index >= lines_.size()) return {};
  auto& cache = impl_->clusters;
  if (cache.size() < lines_.size()) cache.resize(lines_.size());
  if (!cache[index]) cache[index] = find_clusters(index);
  return *cache[index];
}

std::vector<PlacedGlyph> glyphs(const Paragraph& paragraph, std::size_t index) {
  std::vector<PlacedGlyph> out;
  if (index >= paragraph.lines().size()) return out;
  const QTextLine line = paragraph.impl().layout.lineAt(int(index));
  const QPointF origin(line.x(), line.y() + line.ascent());
  for (const QGlyphRun& run : line.glyphRuns()) {
    const QRawFont font = run.rawFont();
    const std::string family = font.familyName().toStdString();
    const float size = float(font.pixelSize()) / paragraph.impl().scale;
    // The weight the face's file states (its OS/2 weight class): the font's own weight is the
    // one asked for, whichever face answered it.
    const QByteArray os2 = font.fontTable("OS/2");
    const int weight =
        os2.size() >= 6 ? (std::uint8_t(os2[4]) << 8 | std::uint8_t(os2[5])) : font.weight();
    const QList<quint32> ids = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype k = 0; k < ids.size() && k < positions.size(); ++k) {
      const QPointF at = (positions[k] - origin) / paragraph.impl().scale;
      out.push_back({ids[k], family, weight, size, float(at.x()), float(at.y())});
    }
  }
  return out;
}

std::vector<Cluster> Paragraph::find_clusters(std::size_t index) const {
  std::vector<Cluster> out;
  const QTextLayout& layout = impl_->layout;
  const QTextLine line = layout.lineAt(int(index));
  const int from = line.textStart(), to = from + line.textLength();
  // Qt's glyph runs carry no string indices, so each grapheme asks for its own
  // glyphs; graphemes given the very same glyphs share a ligature.
  struct Glyphs {
    std::vector<std::pair<quint32, float>> ids;  // glyph and x
    float left = 0, right = 0;
    bool rtl = false;
  };
  auto glyphs_of = [&](int a, int b) {
    Glyphs g;
    bool first = true;
    for (const QGlyphRun& run : line.glyphRuns(a, b - a)) {
      const QList<quint32> ids = run.glyphIndexes();
      const QList<QPointF> pos = run.positions();
      const QList<QPointF> adv =
          run.rawFont().advancesForGlyphIndexes(ids, QRawFont::UseDesignMetrics);
      for (qsizetype k = 0; k < ids.size(); ++k) {
        const float x = float(pos[k].x() - line.x()) / impl_->scale,
                    w = float(adv[k].x()) / impl_->scale;
        g.ids.emplace_back(ids[k], x);
        g.left = first ? x : std::min(g.left, x);
        g.right = first ? x + w : std::max(g.right, x + w);
        first = false;
      }
      g.rtl = run.isRightToLeft();
    }
    return g;
  };
  Glyphs previous;
  for (int a = from; a < to;) {
    int b = layout.nextCursorPosition(a, QTextLayout::SkipCharacters);
    if (b <= a || b > to) b = to;
    Glyphs g = glyphs_of(a, b);
    if (!g.ids.empty()) {
      if (!out.empty() && g.ids == previous.ids && out.back().end == map_.to_utf8(std::size_t(a))) {
        out.back().end = map_.to_utf8(std::size_t(b));
        ++out.back().graphemes;
      } else {
        out.push_back({map_.to_utf8(std::size_t(a)), map_.to_utf8(std::size_t(b)), g.left,
                       g.right - g.left, g.rtl, 1});
      }
      previous = std::move(g);
    }
    a = b;
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Cluster& l, const Cluster& r) { return l.x < r.x; });
  return out;
}

std::vector<std::pair<float, float>> merge_spans(std::vector<std::pair<float, float>> spans,
                                                 float gap) {
  std::stable_sort(spans.begin(), spans.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<float, float>> merged;
  for (const auto& s : spans) {
    if (!merged.empty() && s.first <= merged.back().second + gap)
      merged.back().second = std::max(merged.back().second, s.second);
    else
      merged.push_back(s);
  }
  std::erase_if(merged, [](const auto& s) { return !(s.first < s.second); });
  return merged;
}

std::vector<Rect> Paragraph::selection(std::size_t start, std::size_t end, float box_width,
                                       TextAlign align) const {
  std::vector<Rect> rects;
  if (start >= end) return rects;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].end <= start) continue;
    if (lines_[i].start >= end) break;
    std::vector<std::pair<float, float>> spans;
    for (const Cluster& c : clusters(i))
      if (c.start < end && c.end > start) spans.emplace_back(c.x, c.x + c.width);
    const float offset = line_offset(i, box_width, align);
    for (const auto& [l, r] : merge_spans(std::move(spans), 0.5f))
      rects.push_back({l + offset, lines_[i].top, r - l, lines_[i].height});
  }
  return rects;
}

std::size_t Paragraph::step(std::size_t byte, CursorStep step) const {
  const QTextLayout& layout = impl_->layout;
  const int u = int(map_.to_utf16(byte));
  const int size = int(map_.utf16_size());
  int to = u;
  switch (step) {
    case CursorStep::NextGrapheme:
      to = layout.nextCursorPosition(u, QTextLayout::SkipCharacters);
      break;
    case CursorStep::PreviousGrapheme:
      to = layout.previousCursorPosition(u, QTextLayout::SkipCharacters);
      break;
    case CursorStep::NextWord:
      to = layout.nextCursorPosition(u, QTextLayout::SkipWords);
      break;
    case CursorStep::PreviousWord:
      to = layout.previousCursorPosition(u, QTextLayout::SkipWords);
      break;
    case CursorStep::VisualLeft:
      to = layout.leftCursorPosition(u);
      break;
    case CursorStep::VisualRight:
      to = layout.rightCursorPosition(u);
      break;
    case CursorStep::LineStart:
      return lines_.empty() ? 0 : lines_[line_of(byte)].start;
    case CursorStep::LineEnd: {
      if (lines_.empty()) return 0;
      const std::size_t i = line_of(byte);
      // A wrapped line ends before the break, so the caret stays on that line.
      if (i + 1 < lines_.size() && lines_[i].end > lines_[i].start)
        return map_.to_utf8(std::size_t(layout.previousCursorPosition(
            int(map_.to_utf16(lines_[i].end)), QTextLayout::SkipCharacters)));
      return lines_[i].end;
    }
  }
  return map_.to_utf8(std::size_t(std::clamp(to, 0, size)));
}

namespace {
// Mirrors Qt's process-wide font database, which any thread may add to.
std::atomic<std::uint32_t> fonts_registered{0};

// The families registered so far, in order, which stand in for a text's own
// family where it lacks a script, before any face of the system's: letters the
// first face has not come from faces the application chose, not from whichever
// the system offers (which may lack some of a word's letters).
void add_fallbacks(int id) {
  const std::lock_guard guard(fallback_lock);
  for (const QString& family : QFontDatabase::applicationFontFamilies(id))
    if (!registered_families().contains(family)) registered_families().push_back(family);
}

bool registered(int id) {
  if (id < 0) return false;
  add_fallbacks(id);
  ++fonts_registered;
  return true;
}

}  // namespace

bool load_font(const std::string& path) {
  return registered(QFontDatabase::addApplicationFont(QString::fromStdString(path)));
}

namespace {
// The bytes of the fonts given as bytes, for as long as the process runs (addresses stay put).
std::mutex kept_fonts_lock;
std::deque<std::vector<std::uint8_t>>& kept_fonts() {
  static std::deque<std::vector<std::uint8_t>> kept;
  return kept;
}
}  // namespace

bool keep_font_data(std::vector<std::uint8_t> bytes) {
  const std::vector<std::uint8_t>* held = nullptr;
  {
    const std::lock_guard guard(kept_fonts_lock);
    held = &kept_fonts().emplace_back(std::move(bytes));
  }
  return registered(QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
      reinterpret_cast<const char*>(held->data()), qsizetype(held->size()))));
}

bool load_font_data(const std::vector<std::uint8_t>& bytes) {
  return keep_font_data(bytes);
}

std::uint32_t font_generation() {
  return fonts_registered.load();
}

namespace detail {

InkOverhang ink_overhang(const Paragraph& paragraph) {
  auto& kept = paragraph.impl().overhang;
  if (!kept) {
    const QTextLayout& layout = paragraph.impl().layout;
    const float units = paragraph.impl().scale;
    float left = 0, right = 0;
    for (std::size_t i = 0; i < paragraph.lines().size(); ++i) {
      const QTextLine line = layout.lineAt(int(i));
      const float start = float(line.x()) / units, end = start + paragraph.lines()[i].width;
      for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> ids = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype k = 0; k < ids.size() && k < positions.size(); ++k) {
          const QRectF g = font.boundingRect(ids[k]).translated(positions[k]);
          if (g.width() <= 0 || g.height() <= 0) continue;
          left = std::max(left, start - float(g.left()) / units);
          right = std::max(right, float(g.right()) / units - end);
        }
      }
    }
    kept = std::pair{left, right};
  }
  return {kept->first, kept->second};
}

namespace {

std::uint64_t fnv(std::uint64_t h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// `width`: with the wrap width; without it, a text's layouts at every width share their hash.
std::uint64_t hash_spec(const TextSpec& s, bool width = true) {
  std::uint64_t h = 1469598103934665603ull;
  for (const auto& span : s.spans) {
    h = fnv(h, span.text.data(), span.text.size());
    const float sz = span.size.value_or(-1);
    h = fnv(h, &sz, sizeof sz);
  }
  h = fnv(h, &s.size, sizeof s.size);
  if (width) h = fnv(h, &s.max_width, sizeof s.max_width);
  h = fnv(h, s.font.family.data(), s.font.family.size());
  return h;
}

}  // namespace

std::shared_ptr<const Paragraph> ParagraphCache::shape(const TextSpec& spec,
                                                       const std::string& family) {
  const std::uint64_t h = hash_spec(spec);
  auto [first, last] = entries_.equal_range(h);
  for (auto it = first; it != last; ++it) {
    if (it->second.spec == spec) {
      it->second.used = true;
      return it->second.paragraph;
    }
  }
  // A text shaped before in other colours is only recoloured; one shaped at another width where
  // its lines hold at this one too (a window made narrower or wider) is only rewrapped.
  auto split = split_colors(spec);
  const std::uint64_t sh = hash_spec(split.shaping, false);
  std::shared_ptr<const Paragraph> shaped;
  auto [from, to] = shapings_.equal_range(sh);
  for (auto it = from; it != to && !shaped; ++it) {
    if (it->second.spec == split.shaping) {
      it->second.used = true;
      shaped = it->second.paragraph;
    }
  }
  if (!shaped) {
    const float width = split.shaping.max_width;
    for (auto it = from; it != to && !shaped; ++it) {
      split.shaping.max_width = it->second.spec.max_width;
      const bool same = it->second.spec == split.shaping;
      split.shaping.max_width = width;
      if (same) shaped = it->second.paragraph->rewrapped(width);
    }
    if (!shaped) {
      shaped = Paragraph::shape(split.shaping, family);
      ++shaped_count_;
    }
    shapings_.emplace(sh, Entry{split.shaping, shaped, true});
  }
  auto p = split.colors.empty() ? shaped : shaped->recolored(std::move(split.colors));
  entries_.emplace(h, Entry{spec, p, true, shaped.get()});
  return p;
}

void ParagraphCache::trim() {
  // A layout stays while a text recoloured from it does, for its next colours.
  std::unordered_set<const Paragraph*> kept;
  for (const auto& [h, e] : entries_)
    if (e.used) kept.insert(e.shaping);
  for (auto& [h, e] : shapings_) e.used = e.used || kept.contains(e.paragraph.get());
  for (auto* entries : {&entries_, &shapings_}) {
    std::erase_if(*entries, [](const auto& kv) { return !kv.second.used; });
    for (auto& [h, e] : *entries) e.used = false;
  }
}

}  // namespace detail
}  // namespace toolkit
