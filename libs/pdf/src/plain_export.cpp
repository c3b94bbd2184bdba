// Our own PDF writer for pages of plain left-to-right text.
//
// Sections: number and string formatting; the embedded fonts (TrueType
// subsets as CIDFontType2 with Identity-H, their widths and ToUnicode maps);
// a page's content stream; the file (objects, pages, outline, metadata,
// cross-reference table).
//
// Every glyph is placed where Cairo places it and tied to the same text: a
// glyph stands for the character that the font's character map gives it
// through the font's ToUnicode map, and where it stands for other text (a
// line's last letter with the spaces after it, a letter and its accent in one
// glyph) or a cluster has more than one glyph, that occurrence carries its
// text as an ActualText span, as Cairo writes it. So each page's text is
// known from the page alone, and pages are written side by side.
#include "export_detail.hpp"

#include "draw_detail.hpp"
#include "truetype.hpp"

#include <vorlan_core/text.hpp>

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vorlan_pdf::detail {

namespace text = vorlan_core::text;
namespace typeset = vorlan_layout::typeset;

namespace {

// Pages are written by up to this many threads at once, the caller's among them.
constexpr std::size_t kMostThreads = 8;

// ---- Numbers and strings ----

// `value` with at most `decimals` decimals, trailing zeros dropped, never an
// exponent.
void put_real(std::string& out, double value, int decimals = 3) {
  const double scale = decimals == 3 ? 1e3 : std::pow(10.0, decimals);
  const double scaled = std::round(value * scale);
  if (!(std::fabs(scaled) < 9e15)) {
    out += '0';
    return;
  }
  auto n = static_cast<long long>(scaled);
  if (n < 0) {
    out += '-';
    n = -n;
  }
  const auto whole = static_cast<long long>(n / static_cast<long long>(scale));
  long long fraction = n % static_cast<long long>(scale);
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, whole).ptr;
  out.append(buffer, end);
  if (fraction == 0) return;
  int digits = decimals;
  while (fraction % 10 == 0) fraction /= 10, --digits;
  char frac[24];
  const auto frac_end = std::to_chars(frac, frac + sizeof frac, fraction).ptr;
  out += '.';
  out.append(std::size_t(digits - (frac_end - frac)), '0');
  out.append(frac, frac_end);
}

void put_int(std::string& out, long long value) {
  char buffer[24];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

constexpr char kHex[] = "0123456789ABCDEF";

void put_hex16(std::string& out, std::uint16_t v) {
  out += kHex[v >> 12];
  out += kHex[(v >> 8) & 0xF];
  out += kHex[(v >> 4) & 0xF];
  out += kHex[v & 0xF];
}

// A glyph code of a literal string: its two bytes, escaped where a reader would take them for
// the string's end, an escape, or a line end to normalise.
void put_code(std::string& out, std::uint16_t code) {
  for (const auto byte : {char(code >> 8), char(code & 0xFF)}) {
    if (byte == '(' || byte == ')' || byte == '\\') {
      out += '\\';
      out += byte;
    } else if (byte == '\r') {
      out += "\\r";
    } else {
      out += byte;
    }
  }
}

// UTF-8 as UTF-16BE in hex digits.
void put_utf16_hex(std::string& out, std::string_view utf8) {
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t c = text::next(utf8, at);
    if (c >= 0x10000) {
      const char32_t v = c - 0x10000;
      put_hex16(out, std::uint16_t(0xD800 + (v >> 10)));
      put_hex16(out, std::uint16_t(0xDC00 + (v & 0x3FF)));
    } else {
      put_hex16(out, std::uint16_t(c));
    }
  }
}

// A PDF text string: literal when plain ASCII, else UTF-16BE with its byte order mark.
std::string text_string(std::string_view raw) {
  const std::string utf8 = for_cairo(raw);
  const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
  std::string out;
  if (ascii) {
    out += '(';
    for (const char c : utf8) {
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += c;
    }
    out += ')';
    return out;
  }
  out = "<FEFF";
  put_utf16_hex(out, utf8);
  out += '>';
  return out;
}

std::string deflate(std::string_view data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                Z_BEST_SPEED) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

// ---- Fonts ----

struct EmbeddedFont {
  truetype::Face face;
  std::size_t index = 0;       // in the order first met
  std::uint32_t object = 0;    // the Type0 font
  std::string resource;        // "/F1"
  std::vector<double> widths;  // per glyph, thousandths of an em, as written in /W
  // Per glyph, its character in UTF-8, or empty; once the pages are written, for a glyph with
  // none, the text it shows (a ligature's letters).
  std::vector<std::string> unicode;
  std::vector<bool> used;  // the whole file's, once its pages are written
};

std::optional<std::string> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// ---- The file ----

struct Writer {
  Bytes out;
  std::vector<std::size_t> offsets{0};  // by object number; object 0 is the free list head

  void put(std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }
  std::uint32_t reserve() {
    offsets.push_back(0);
    return static_cast<std::uint32_t>(offsets.size() - 1);
  }
  void begin(std::uint32_t object) {
    offsets[object] = out.size();
    std::string head;
    put_int(head, object);
    head += " 0 obj\n";
    put(head);
  }
  void object(std::uint32_t number, std::string_view body) {
    begin(number);
    put(body);
    put("\nendobj\n");
  }
  // A deflated stream; `dict` holds the entries besides its length and filter.
  void stream(std::uint32_t number, std::string_view data, std::string_view dict = {}) {
    packed_stream(number, deflate(data), dict);
  }
  void packed_stream(std::uint32_t number, std::string_view packed, std::string_view dict = {}) {
    std::string head = "<< /Length ";
    put_int(head, static_cast<long long>(packed.size()));
    head += " /Filter /FlateDecode";
    if (!dict.empty()) head += ' ', head += dict;
    head += " >>\nstream\n";
    begin(number);
    put(head);
    put(packed);
    put("\nendstream\nendobj\n");
  }
};

std::string ref(std::uint32_t object) {
  std::string out;
  put_int(out, object);
  out += " 0 R";
  return out;
}

// The six capital letters of a subset's name, from its glyphs.
std::string subset_tag(const EmbeddedFont& font) {
  std::uint64_t h = 1469598103934665603ULL;
  for (std::size_t g = 0; g < font.used.size(); ++g) {
    if (!font.used[g]) continue;
    h = (h ^ g) * 1099511628211ULL;
  }
  h = (h ^ font.face.file.size()) * 1099511628211ULL;
  std::string tag;
  for (int i = 0; i < 6; ++i, h /= 26) tag += char('A' + h % 26);
  return tag;
}

std::string to_unicode_map(const EmbeddedFont& font) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::uint16_t> glyphs;
  for (std::size_t g = 0; g < font.used.size(); ++g)
    if (font.used[g] && !font.unicode[g].empty()) glyphs.push_back(std::uint16_t(g));
  for (std::size_t i = 0; i < glyphs.size(); i += 100) {
    const std::size_t n = std::min<std::size_t>(100, glyphs.size() - i);
    put_int(out, static_cast<long long>(n));
    out += " beginbfchar\n";
    for (std::size_t k = i; k < i + n; ++k) {
      out += '<';
      put_hex16(out, glyphs[k]);
      out += "> <";
      put_utf16_hex(out, font.unicode[glyphs[k]]);
      out += ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

void write_font(Writer& w, const EmbeddedFont& font, std::size_t number) {
  const truetype::Face& face = font.face;
  const std::string name =
      subset_tag(font) + "+" +
      (face.postscript_name.empty() ? "Font" + std::to_string(number + 1) : face.postscript_name);
  auto em = [&](double units) { return std::round(units * 1000.0 / face.units_per_em); };

  const std::string program = truetype::subset(face, font.used);
  const std::uint32_t file = w.reserve();
  std::string length1 = "/Length1 ";
  put_int(length1, static_cast<long long>(program.size()));
  w.stream(file, program, length1);

  const std::uint32_t descriptor = w.reserve();
  std::string d = "<< /Type /FontDescriptor /FontName /" + name + " /Flags ";
  put_int(d, 4 | (face.fixed_pitch ? 1 : 0) | (face.italic_angle != 0 ? 64 : 0));
  d += " /FontBBox [";
  for (const double v : {em(face.x_min), em(face.y_min), em(face.x_max), em(face.y_max)}) {
    put_real(d, v);
    d += ' ';
  }
  d.back() = ']';
  d += " /ItalicAngle ";
  put_real(d, face.italic_angle);
  d += " /Ascent ";
  put_real(d, em(face.ascent));
  d += " /Descent ";
  put_real(d, em(face.descent));
  d += " /CapHeight ";
  put_real(d, em(face.cap_height));
  d += " /StemV 80 /FontFile2 " + ref(file) + " >>";
  w.object(descriptor, d);

  // Widths of the glyphs shown, in runs of consecutive ids.
  std::string widths = "[";
  for (std::size_t g = 0; g < font.used.size();) {
    if (!font.used[g]) {
      ++g;
      continue;
    }
    put_int(widths, static_cast<long long>(g));
    widths += " [";
    for (; g < font.used.size() && font.used[g]; ++g) {
      put_real(widths, font.widths[g], 6);
      widths += ' ';
    }
    widths.back() = ']';
    widths += ' ';
  }
  if (widths.back() == ' ') widths.pop_back();
  widths += ']';
  const std::uint32_t cid = w.reserve();
  w.object(cid, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                    " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                    " /FontDescriptor " +
                    ref(descriptor) + " /W " + widths + " /CIDToGIDMap /Identity >>");

  const std::uint32_t unicode = w.reserve();
  w.stream(unicode, to_unicode_map(font));
  w.object(font.object, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                            " /Encoding /Identity-H /DescendantFonts [" + ref(cid) +
                            "] /ToUnicode " + ref(unicode) + " >>");
}

// ---- A page's content ----

struct Fonts {
  std::vector<std::unique_ptr<EmbeddedFont>> list;         // in the order first shown
  std::unordered_map<std::string, EmbeddedFont*> by_file;  // file and face index
  std::unordered_map<const typeset::RunFont*, EmbeddedFont*> by_run_font;
  Writer* writer = nullptr;

  const EmbeddedFont* find(const typeset::RunFont& run_font) const {
    const auto it = by_run_font.find(&run_font);
    return it == by_run_font.end() ? nullptr : it->second;
  }

  // None for a font our writer cannot embed.
  EmbeddedFont* get(const typeset::RunFont& run_font) {
    if (auto it = by_run_font.find(&run_font); it != by_run_font.end()) return it->second;
    if (run_font.file.empty() || !run_font.variations.empty()) return nullptr;
    const std::string key = run_font.file + '\0' + std::to_string(run_font.face_index);
    EmbeddedFont* font = nullptr;
    if (auto it = by_file.find(key); it != by_file.end()) {
      font = it->second;
    } else {
      auto bytes = read_whole(run_font.file);
      if (!bytes) return nullptr;
      auto face = truetype::parse(std::move(*bytes), run_font.face_index);
      if (!face) return nullptr;
      auto made = std::make_unique<EmbeddedFont>();
      made->face = std::move(*face);
      const std::size_t n = made->face.glyph_count;
      made->widths.resize(n);
      for (std::size_t g = 0; g < n; ++g) {
        // As written in /W, so that the pen follows what readers compute.
        std::string written;
        put_real(written, made->face.advances[g] * 1000.0 / made->face.units_per_em, 6);
        made->widths[g] = std::strtod(written.c_str(), nullptr);
      }
      made->used.assign(n, false);
      made->unicode.resize(n);
      for (std::size_t g = 0; g < n; ++g)
        if (const char32_t c = made->face.characters[g]) text::append_utf8(made->unicode[g], c);
      made->index = list.size();
      made->object = writer->reserve();
      made->resource = "/F" + std::to_string(list.size() + 1);
      font = made.get();
      list.push_back(std::move(made));
      by_file.emplace(key, font);
    }
    by_run_font.emplace(&run_font, font);
    return font;
  }
};

// The operators of one page, with the text state they leave, so that a
// line's glyphs go out as one array of glyph codes and small shifts.
struct Content {
  std::string out;
  bool in_text = false;   // between BT and ET
  bool in_array = false;  // inside [ ... ]TJ
  bool in_codes = false;  // inside ( ... ) of that array
  bool placed = false;    // the text matrix stands on the current line
  const EmbeddedFont* font = nullptr;
  double size = 0;
  double pen = 0;  // where the next glyph goes without a shift, page points
  double line_y = 0;
  std::optional<typeset::Rgba> fill;

  void close_codes() {
    if (in_codes) out += ')';
    in_codes = false;
  }
  void close_array() {
    close_codes();
    if (in_array) out += "]TJ\n";
    in_array = false;
  }
  void end_text() {
    close_array();
    if (in_text) out += "ET\n";
    in_text = false;
    placed = false;
  }
  void set_fill(typeset::Rgba c) {
    if (fill == c) return;
    close_array();
    fill = c;
    put_real(out, c.r / 255.0, 6);
    out += ' ';
    put_real(out, c.g / 255.0, 6);
    out += ' ';
    put_real(out, c.b / 255.0, 6);
    out += " rg\n";
  }
  void rectangle(double x, double y, double width, double height) {
    end_text();
    put_real(out, x);
    out += ' ';
    put_real(out, y);
    out += ' ';
    put_real(out, width);
    out += ' ';
    put_real(out, height);
    out += " re f\n";
  }
  void begin_text() {
    if (in_text) return;
    out += "BT\n";
    in_text = true;
    placed = false;
  }
  void glyph(const EmbeddedFont& f, double at_size, std::uint16_t id, double x, double y) {
    begin_text();
    if (font != &f || size != at_size) {
      close_array();
      font = &f;
      size = at_size;
      out += f.resource;
      out += ' ';
      put_real(out, at_size, 6);
      out += " Tf\n";
    }
    const double shift = x - pen;
    if (!placed || std::fabs(y - line_y) > 1e-4 || std::fabs(shift) > 1000) {
      close_array();
      out += "1 0 0 -1 ";
      put_real(out, x);
      out += ' ';
      put_real(out, y);
      out += " Tm\n";
      placed = true;
      pen = x;
      line_y = y;
    } else if (std::fabs(shift) > 5e-4) {
      // A shift in thousandths of the size, leftwards when positive, as written.
      std::string number;
      put_real(number, -shift * 1000.0 / size);
      const double written = std::strtod(number.c_str(), nullptr);
      if (written != 0) {
        close_codes();
        if (!in_array) out += '[';
        in_array = true;
        out += number;
        pen -= written * size / 1000.0;
      }
    }
    if (!in_array) out += '[';
    in_array = true;
    if (!in_codes) out += '(';
    in_codes = true;
    put_code(out, id);
    pen += f.widths[id] * size / 1000.0;
  }
  // Marked content nests inside the text object.
  void begin_actual_text(std::string_view utf8) {
    begin_text();
    close_array();
    out += "/Span << /ActualText <FEFF";
    put_utf16_hex(out, utf8);
    out += "> >> BDC\n";
  }
  void end_actual_text() {
    close_array();
    out += "EMC\n";
  }
};

// Of two texts a glyph stands for, the one its ToUnicode entry gives: the shorter, then the
// first in byte order, so that the choice is the same however the pages were shared out.
bool better_text(std::string_view a, std::string_view b) {
  if (b.empty()) return !a.empty();
  return !a.empty() && (a.size() != b.size() ? a.size() < b.size() : a < b);
}

// The glyphs a stretch of pages shows, by font, and for each glyph the character map gives no
// character (a ligature), the text of a cluster it alone shows.
struct GlyphUse {
  std::vector<std::vector<bool>> used;
  std::vector<std::unordered_map<std::uint16_t, std::string>> texts;
  explicit GlyphUse(const Fonts& fonts) : texts(fonts.list.size()) {
    for (const auto& font : fonts.list) used.emplace_back(font->face.glyph_count, false);
  }
  void add_text(std::size_t font, std::uint16_t glyph, std::string_view text) {
    std::string& kept = texts[font][glyph];
    if (better_text(text, kept)) kept = text;
  }
};

// Writes pages, any thread its own writer: the fonts are only read.
struct PageWriter {
  const Fonts& fonts;
  GlyphUse use;
  Content content;
  std::string cluster_text;

  explicit PageWriter(const Fonts& f) : fonts(f), use(f) {}

  // A glyph of a run: its place on the page and the bytes of the text it shows.
  struct Placed {
    std::uint32_t id;
    float x, y;
    std::uint32_t start, end;
  };
  std::vector<Placed> placed;
  std::vector<std::uint32_t> clusters;

  // The run's glyphs, each tied to its cluster up to the run's next cluster (so that a ligature
  // covers all its letters), or to the end of the run, as every drawing of a line ties them.
  void place(const typeset::Run& run, float x, float y) {
    placed.clear();
    bool growing = true;
    for (const typeset::Glyph g : run.glyphs) {
      if (!placed.empty() && g.cluster < placed.back().start) growing = false;
      placed.push_back({g.id, x + g.x, y + g.y, g.cluster, 0});
    }
    if (growing) {
      std::uint32_t next = run.range.end;
      for (std::size_t i = placed.size(); i-- > 0;) {
        placed[i].end = std::max(next, placed[i].start);
        if (i > 0 && placed[i - 1].start != placed[i].start) next = placed[i].start;
      }
      return;
    }
    clusters.clear();
    for (const auto& g : placed) clusters.push_back(g.start);
    std::sort(clusters.begin(), clusters.end());
    clusters.erase(std::unique(clusters.begin(), clusters.end()), clusters.end());
    for (auto& g : placed) {
      const auto next = std::upper_bound(clusters.begin(), clusters.end(), g.start);
      g.end = std::max<std::uint32_t>(next != clusters.end() ? *next : run.range.end, g.start);
    }
  }

  // False when the run is more than plain text in a face we embed.
  bool run(std::string_view text, const typeset::Run& r, float x, float y) {
    if (r.glyphs.empty()) return true;
    if (!r.font) return false;
    const EmbeddedFont* font = fonts.find(*r.font);
    if (!font) return false;
    const float size = r.font->size;
    if (!(size > 0) || !std::isfinite(size)) return true;  // nothing drawn, as through Cairo
    const RunPaint paint = run_paint(r, x + r.offset, y + r.baseline);
    if (paint.shear != 0 || paint.stroke_width || r.colour.a != 255) return false;
    place(r, x, y);
    for (const auto& g : placed)
      if (g.id >= font->face.glyph_count) return false;

    auto& used = use.used[font->index];
    content.set_fill(r.colour);
    for (std::size_t i = 0; i < placed.size();) {
      std::size_t j = i;
      while (++j < placed.size() && placed[j].start == placed[i].start &&
             placed[j].end == placed[i].end) {
      }
      cluster_text.clear();
      append_for_cairo(cluster_text, text, placed[i].start, placed[i].end);
      bool own = false;  // the glyph's ToUnicode entry gives the cluster's text
      if (j - i == 1) {
        const std::uint32_t id = placed[i].id;
        own = cluster_text.empty() || font->unicode[id] == cluster_text;
      }
      if (j - i == 1 && font->unicode[placed[i].id].empty()) {
        // Readers that take no replacement text read the glyph's own: its letters, without the
        // white space after them that a line's last cluster holds.
        const std::string_view letters = text::trim_end(cluster_text);
        use.add_text(font->index, static_cast<std::uint16_t>(placed[i].id), letters);
      }
      if (!own) content.begin_actual_text(cluster_text);
      for (std::size_t k = i; k < j; ++k) {
        const Placed& g = placed[k];
        if (!std::isfinite(g.x) || !std::isfinite(g.y)) return false;
        used[g.id] = true;
        content.glyph(*font, size, static_cast<std::uint16_t>(g.id), g.x, g.y);
      }
      if (!own) content.end_actual_text();
      i = j;
    }
    if (paint.underline) {
      const auto& u = *paint.underline;
      if (std::isfinite(u.x) && std::isfinite(u.y) && std::isfinite(u.width) &&
          std::isfinite(u.height) && u.width >= 0 && u.height >= 0)
        content.rectangle(u.x, u.y, u.width, u.height);
    }
    return true;
  }

  bool lines(const typeset::Shaped& paragraph, std::uint64_t first, std::uint64_t end, float x,
             float y) {
    const auto& all = paragraph.layout.lines;
    end = std::min<std::uint64_t>(end, all.size());
    for (std::uint64_t i = first; i < end; ++i) {
      const typeset::Line& line = all[i];
      const bool drawn = std::any_of(line.runs.begin(), line.runs.end(),
                                     [](const typeset::Run& r) { return !r.glyphs.empty(); });
      if (!drawn) continue;
      if (!writes_own_text(line, false)) return false;
      for (const auto& r : line.runs)
        if (!run(paragraph.text, r, x, y)) return false;
    }
    return true;
  }

  // The deflated content of page `index` of the document; none when it holds more than we write.
  std::optional<std::string> page(const typeset::Document& document, std::size_t index,
                                  std::span<const Highlight> highlights);
};

bool valid_size(float width, float height) {
  return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

bool valid_rect(const Highlight& h) {
  return std::isfinite(h.x0) && std::isfinite(h.y0) && std::isfinite(h.x1) && std::isfinite(h.y1) &&
         h.x1 >= h.x0 && h.y1 >= h.y0;
}

// Whether the page's rows hold a character of the right-to-left blocks or a right-to-left mark
// past a paragraph's first: a page of none reads left to right, without each character's
// direction looked up.
bool may_read_right_to_left(const typeset::Document& document, std::size_t index) {
  for (const auto& row : document.pages[index].rows) {
    if (row.shaped >= document.shaped.size() || !document.shaped[row.shaped]) continue;
    const std::string& text = document.shaped[row.shaped]->text;
    for (std::size_t at = 0; at < text.size();) {
      if (static_cast<unsigned char>(text[at]) < 0xD6) {
        ++at;
        continue;
      }
      const std::size_t from = at;
      const char32_t c = text::next(text, at);
      if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
          (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
          (c >= 0x1E800 && c <= 0x1EFFF) || (c == 0x200F && from > 0))
        return true;
    }
  }
  return false;
}

// Whether every run is of a kind our writer may take, before any page is written: a script with
// right-to-left lines or faux styles goes to Cairo at once.
bool looks_plain(std::span<const Part> parts, Fonts& fonts) {
  std::size_t pages = 0;
  for (const auto& part : parts) {
    if (!part.document) continue;
    const auto& document = *part.document;
    if (!document.pages.empty() && !valid_size(document.page_width, document.page_height))
      return false;
    pages += document.pages.size();
    for (const auto& shaped : document.shaped) {
      if (!shaped) continue;
      for (const auto& line : shaped->layout.lines) {
        for (const auto& run : line.runs) {
          if (run.glyphs.empty()) continue;
          if (run.level % 2 == 1 || !run.font || run.colour.a != 255 || run.font->synthetic_bold ||
              run.font->synthetic_slant != 0 || !run.font->variations.empty() ||
              !fonts.get(*run.font))
            return false;
        }
      }
    }
  }
  return pages > 0;
}

}  // namespace

std::optional<std::string> PageWriter::page(const typeset::Document& document, std::size_t index,
                                            std::span<const Highlight> highlights) {
  if (may_read_right_to_left(document, index) && reads_right_to_left(document, index, nullptr))
    return std::nullopt;
  Content& c = content;
  std::string out = std::move(c.out);
  c = Content{};
  out.clear();
  c.out = std::move(out);
  c.out += "1 0 0 -1 0 ";
  put_real(c.out, document.page_height);
  c.out += " cm\n";
  for (const auto& h : highlights) {
    if (h.page != index || !valid_rect(h)) continue;
    c.set_fill({255, 236, 140, 255});
    c.rectangle(h.x0, h.y0, h.x1 - h.x0, h.y1 - h.y0);
  }
  for (const auto& row : document.pages[index].rows) {
    if (row.shaped >= document.shaped.size() || !document.shaped[row.shaped]) continue;
    if (!lines(*document.shaped[row.shaped], row.line_start, row.line_end, row.x, row.y))
      return std::nullopt;
  }
  c.end_text();
  return deflate(c.out);
}

namespace {

struct PageRef {
  const Part* part = nullptr;
  std::size_t index = 0;
};

// Pages `first` up to `end` into `out`, by one writer; false when one holds more than we write.
bool write_pages(PageWriter& writer, std::span<const PageRef> pages, std::size_t first,
                 std::size_t end, std::vector<std::string>& out) {
  for (std::size_t i = first; i < end; ++i) {
    auto packed = writer.page(*pages[i].part->document, pages[i].index, pages[i].part->highlights);
    if (!packed) return false;
    out[i] = std::move(*packed);
  }
  return true;
}

}  // namespace

std::optional<Bytes> export_plain(std::span<const Part> parts, const ExportOptions& options) {
  Writer w;
  w.put("%PDF-1.7\n%\xB5\xED\xAE\xFB\n");
  const std::uint32_t pages_object = w.reserve();
  const std::uint32_t resources = w.reserve();
  Fonts fonts;
  fonts.writer = &w;
  if (!looks_plain(parts, fonts)) return std::nullopt;

  std::vector<PageRef> pages;
  struct Entry {
    std::string title;
    std::size_t page;  // counted over the whole file
  };
  std::vector<Entry> outline;
  std::size_t total = 0;
  for (const auto& part : parts) total += part.document ? part.document->pages.size() : 0;
  for (const auto& part : parts) {
    if (part.title && pages.size() < total) outline.push_back({*part.title, pages.size()});
    if (!part.document) continue;
    for (std::size_t p = 0; p < part.document->pages.size(); ++p) pages.push_back({&part, p});
  }

  // Stretches of pages side by side.
  const std::size_t threads =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostThreads);
  const std::size_t stretches = std::clamp<std::size_t>(pages.size() / 16, 1, threads);
  std::vector<std::string> contents(pages.size());
  std::vector<std::unique_ptr<PageWriter>> writers;
  for (std::size_t k = 0; k < stretches; ++k)
    writers.push_back(std::make_unique<PageWriter>(fonts));
  std::vector<char> done(stretches, 0);
  auto write = [&](std::size_t k) {
    done[k] = write_pages(*writers[k], pages, k * pages.size() / stretches,
                          (k + 1) * pages.size() / stretches, contents);
  };
  {
    std::vector<std::jthread> running;
    for (std::size_t k = 1; k < stretches; ++k) running.emplace_back(write, k);
    write(0);
  }
  if (std::find(done.begin(), done.end(), 0) != done.end()) return std::nullopt;
  for (const auto& font : fonts.list) {
    for (const auto& writer : writers) {
      for (std::size_t g = 0; g < font->face.glyph_count; ++g)
        if (writer->use.used[font->index][g]) font->used[g] = true;
      for (const auto& [glyph, letters] : writer->use.texts[font->index])
        if (better_text(letters, font->unicode[glyph])) font->unicode[glyph] = letters;
    }
  }

  std::size_t packed = 0;
  for (const auto& c : contents) packed += c.size() + 160;  // the page, its object, its entries
  w.out.reserve(w.out.size() + packed + 65536);
  std::vector<std::uint32_t> page_objects;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const typeset::Document& document = *pages[i].part->document;
    const std::uint32_t content = w.reserve();
    w.packed_stream(content, contents[i]);
    std::string().swap(contents[i]);
    const std::uint32_t page_object = w.reserve();
    std::string dict = "<< /Type /Page /Parent " + ref(pages_object) + " /MediaBox [0 0 ";
    put_real(dict, document.page_width);
    dict += ' ';
    put_real(dict, document.page_height);
    dict += "] /Resources " + ref(resources) + " /Contents " + ref(content) + " >>";
    w.object(page_object, dict);
    page_objects.push_back(page_object);
  }

  for (std::size_t i = 0; i < fonts.list.size(); ++i) write_font(w, *fonts.list[i], i);
  std::string font_dict = "<< /Font <<";
  for (const auto& font : fonts.list) font_dict += ' ' + font->resource + ' ' + ref(font->object);
  font_dict += " >> >>";
  w.object(resources, font_dict);

  std::string kids = "<< /Type /Pages /Kids [";
  for (std::size_t i = 0; i < page_objects.size(); ++i) {
    if (i) kids += ' ';
    kids += ref(page_objects[i]);
  }
  kids += "] /Count " + std::to_string(page_objects.size()) + " >>";
  w.object(pages_object, kids);

  std::optional<std::uint32_t> outlines;
  if (!outline.empty()) {
    outlines = w.reserve();
    std::vector<std::uint32_t> items;
    for (std::size_t i = 0; i < outline.size(); ++i) items.push_back(w.reserve());
    for (std::size_t i = 0; i < outline.size(); ++i) {
      // The page's top left corner: x 0 and y its height, in the page's own coordinates.
      const PageRef& target = pages[outline[i].page];
      std::string item = "<< /Title " + text_string(outline[i].title) + " /Parent " +
                         ref(*outlines) + " /Dest [" + ref(page_objects[outline[i].page]) +
                         " /XYZ 0 ";
      put_real(item, target.part->document->page_height);
      item += " 0]";
      if (i > 0) item += " /Prev " + ref(items[i - 1]);
      if (i + 1 < items.size()) item += " /Next " + ref(items[i + 1]);
      item += " >>";
      w.object(items[i], item);
    }
    w.object(*outlines, "<< /Type /Outlines /First " + ref(items.front()) + " /Last " +
                            ref(items.back()) + " /Count " + std::to_string(items.size()) + " >>");
  }

  const std::uint32_t info = w.reserve();
  std::string metadata = "<< /Creator (Vorlan)";
  if (options.title) metadata += " /Title " + text_string(*options.title);
  if (options.author) metadata += " /Author " + text_string(*options.author);
  metadata += " >>";
  w.object(info, metadata);

  const std::uint32_t catalog = w.reserve();
  std::string root = "<< /Type /Catalog /Pages " + ref(pages_object);
  if (outlines) root += " /Outlines " + ref(*outlines) + " /PageMode /UseOutlines";
  root += " >>";
  w.object(catalog, root);

  const std::size_t xref = w.out.size();
  std::string table = "xref\n0 " + std::to_string(w.offsets.size()) + "\n0000000000 65535 f \n";
  for (std::size_t i = 1; i < w.offsets.size(); ++i) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", w.offsets[i]);
    table += line;
  }
  table += "trailer\n<< /Size " + std::to_string(w.offsets.size()) + " /Root " + ref(catalog) +
           " /Info " + ref(info) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  w.put(table);
  return std::move(w.out);
}

}  // namespace vorlan_pdf::detail
