// Text copied out of an exported PDF: every line a reader finds reads as the page shows it, in
// Urdu, in English and in lines that mix the two, with the readers most viewers copy through:
// poppler's pdftotext, which takes a line's replacement text, mupdf's mutool, which follows the
// glyphs, and pdf.js (under node), which orders the glyphs by where they are and finds the
// spaces in the gaps between them.
#include <vorlan_pdf/export.hpp>

#include "../src/draw_detail.hpp"
#include "pdf_tools.hpp"

#include <fribidi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <span>
#include <sstream>

namespace vorlan_pdf {
namespace {

using namespace vorlan_pdf::testing;
using vorlan_core::lang::ScriptLanguage;
using vorlan_core::lang::UrduFormat;
using vorlan_core::script::ElementKind;
using vorlan_core::script::Script;
using vorlan_layout::typeset::Document;
namespace text = vorlan_core::text;

// Direction marks and embeddings are read as nothing; runs of white space as one space.
std::string normal(std::string_view line) {
  std::string out;
  bool gap = false;
  for (std::size_t at = 0; at < line.size();) {
    const char32_t c = text::next(line, at);
    if (c == U'\u200E' || c == U'\u200F' || c == U'\u061C' || (c >= U'\u202A' && c <= U'\u202E') ||
        (c >= U'\u2066' && c <= U'\u2069'))
      continue;
    if (text::is_white_space(c)) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += ' ';
    gap = false;
    text::append_utf8(out, c);
  }
  return out;
}

// What one page shows, line by line: the lines of the rows that share a baseline, joined in the
// page's reading order.
struct ShownLine {
  std::string joined;
  std::vector<std::string> parts;
};

std::vector<ShownLine> shown_lines(const Document& doc, std::size_t page, bool rtl) {
  struct Part {
    float baseline, x;
    std::string text;
  };
  std::vector<Part> parts;
  for (const auto& row : doc.pages[page].rows) {
    const auto& paragraph = *doc.shaped[row.shaped];
    for (auto i = row.line_start;
         i < std::min<std::uint64_t>(row.line_end, paragraph.layout.lines.size()); ++i) {
      const auto& line = paragraph.layout.lines[i];
      const auto range = detail::line_text_range(paragraph.text, line);
      std::string t =
          normal(std::string_view(paragraph.text).substr(range.start, range.end - range.start));
      if (!t.empty()) parts.push_back({row.y + line.baseline, row.x + line.offset, std::move(t)});
    }
  }
  std::sort(parts.begin(), parts.end(), [&](const Part& a, const Part& b) {
    if (std::fabs(a.baseline - b.baseline) > 1) return a.baseline < b.baseline;
    return rtl ? a.x > b.x : a.x < b.x;
  });
  std::vector<ShownLine> out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i == 0 || std::fabs(parts[i].baseline - parts[i - 1].baseline) > 1) out.emplace_back();
    out.back().joined += (out.back().joined.empty() ? "" : " ") + parts[i].text;
    out.back().parts.push_back(parts[i].text);
  }
  return out;
}

// The lines a reader gives for one page, each as often as it gives it.
std::map<std::string, int> read_lines(const std::string& out) {
  std::map<std::string, int> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const std::string n = normal(line);
    if (!n.empty()) ++lines[n];
  }
  return lines;
}

// The shown lines that the reader's lines do not hold: a line of rows side by side may come out
// whole or row by row.
std::vector<std::string> missing(const std::vector<ShownLine>& shown,
                                 std::map<std::string, int> read) {
  std::vector<std::string> out;
  auto take = [&](const std::string& line) {
    auto it = read.find(line);
    if (it == read.end() || it->second == 0) return false;
    --it->second;
    return true;
  };
  for (const auto& line : shown) {
    std::string tight;  // rows side by side with nothing between them
    for (const auto& part : line.parts) tight += part;
    if (take(line.joined) || take(tight)) continue;
    for (const auto& part : line.parts)
      if (!take(part)) out.push_back(part);
  }
  return out;
}

// The same for a reader that may break a line where its direction changes: the page's text
// with its line breaks read as spaces holds every shown line.
std::vector<std::string> missing_within(const std::vector<ShownLine>& shown,
                                        const std::string& out) {
  std::string page;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) page += normal(line) + " ";
  page = " " + normal(page) + " ";
  std::vector<std::string> missed;
  auto take = [&](const std::string& line) {
    const std::size_t at = page.find(" " + line + " ");
    if (at == std::string::npos) return false;
    page.replace(at + 1, line.size(), "|");  // each found once
    return true;
  };
  for (const auto& line : shown) {
    std::string tight;
    for (const auto& part : line.parts) tight += part;
    if (!take(line.joined) && !take(tight)) missed.push_back(line.joined);
  }
  return missed;
}

// The text of every page as pdf.js gives it, or why it cannot be had here.
struct PdfjsPages {
  std::vector<std::string> pages;
  std::string skipped;  // why pdf.js was not run
};

PdfjsPages pdfjs_pages(const std::string& file) {
  const auto module = std::filesystem::path(VORLAN_FONTS_DIR).parent_path() / "pdfjs" / "package" /
                      "legacy" / "build" / "pdf.mjs";
  if (!run_tool({"node", "--version"})) return {{}, "node is not installed"};
  if (!std::filesystem::exists(module))
    return {{}, "pdf.js is not fetched (scripts/make-pdfjs): no " + module.string()};
  const auto out =
      run_tool({"node", std::string(VORLAN_TEST_DATA) + "/pdfjs_text.mjs", module.string(), file});
  if (!out) {
    ADD_FAILURE() << "pdf.js could not read " << file;
    return {};
  }
  PdfjsPages read;
  std::istringstream in(*out);
  for (std::string page; std::getline(in, page, '\f');) read.pages.push_back(page);
  return read;
}

Script script(ScriptLanguage language, UrduFormat format,
              std::vector<std::pair<ElementKind, std::string>> blocks, int repeats) {
  std::vector<std::pair<ElementKind, std::string>> all;
  for (int i = 0; i < repeats; ++i) all.insert(all.end(), blocks.begin(), blocks.end());
  Script s = script_of(std::move(all));
  s.settings.language = language;
  s.settings.urdu_format = format;
  return s;
}

// One PDF as the three readers copy it.
struct Readings {
  std::string file;
  PdfjsPages pdfjs;
  bool mutool = false;
};

Readings read_pdf(const Bytes& pdf) {
  Readings r;
  r.file = write_temp(pdf, "copy.pdf").string();
  r.pdfjs = pdfjs_pages(r.file);
  r.mutool =
      run_tool({"mutool", "draw", "-q", "-F", "txt", "-o", "/dev/null", r.file, "1"}).has_value();
  return r;
}

// The shown lines of one page that each reader misses.
struct Missed {
  std::vector<std::string> poppler, mupdf, pdfjs;
  std::string poppler_read, mupdf_read, pdfjs_read;
};

Missed missed_on(const Readings& r, const Document& doc, std::size_t page, bool rtl,
                 std::size_t pdf_page) {
  Missed m;
  const std::string number = std::to_string(pdf_page + 1);
  const auto shown = shown_lines(doc, page, rtl);
  if (const auto poppler = run_tool({"pdftotext", "-f", number, "-l", number, r.file, "-"})) {
    m.poppler = missing(shown, read_lines(*poppler));
    m.poppler_read = *poppler;
  } else {
    ADD_FAILURE() << "pdftotext could not read page " << number;
  }
  // pdf.js keeps a space only where the glyphs leave a gap a space wide.
  if (pdf_page < r.pdfjs.pages.size()) {
    m.pdfjs = missing(shown, read_lines(r.pdfjs.pages[pdf_page]));
    m.pdfjs_read = r.pdfjs.pages[pdf_page];
  }
  if (r.mutool) {
    // mupdf puts an English name inside an Urdu line (and Urdu inside an English one) on a
    // line of its own, in its place in the text.
    if (const auto mupdf =
            run_tool({"mutool", "draw", "-q", "-F", "txt", "-o", "-", r.file, number})) {
      m.mupdf = missing_within(shown, *mupdf);
      m.mupdf_read = *mupdf;
    }
  }
  return m;
}

void skip_unless_every_reader(const Readings& r) {
  if (!r.mutool || !r.pdfjs.skipped.empty())
    GTEST_SKIP() << (r.mutool ? "" : "mutool (mupdf-tools) is not installed; ")
                 << (r.pdfjs.skipped.empty() ? "" : r.pdfjs.skipped + "; ")
                 << "read with the other readers only";
}

TEST(CopiedText, EveryLineReadsAsShownWithEachReader) {
  const std::vector<std::pair<ElementKind, std::string>> urdu = {
      {ElementKind::SceneHeading, "اندرونی۔ گھر - رات"},
      {ElementKind::Action, "بارش ہو رہی ہے، پھر Maya کمرے میں آتی ہے اور 12 خط میز پر رکھتی ہے۔"},
      {ElementKind::Character, "احمد"},
      {ElementKind::Parenthetical, "(آہستہ سے)"},
      {ElementKind::Dialogue, "کیا تم نے دیکھا؟ Maya نے کہا تھا کہ وہ ۳ بجے آئے گی۔"},
      {ElementKind::Character, "مایا"},
      {ElementKind::Dialogue, "Maya کیا کرتی؟ یہ ہے، پھر سب ٹھیک ہو جائے گا!"},
      {ElementKind::Action, "ٹکٹ 50% سستا ہے، پرواز PK.302 ہے۔"},
  };
  const std::vector<std::pair<ElementKind, std::string>> plain = {
      {ElementKind::SceneHeading, "EXT. STATION - DAY"},
      {ElementKind::Action,
       "Maya checks the board: flight PK.302, delayed again. She sits, 12 bags "
       "at her feet, and waits."},
      {ElementKind::Character, "MAYA"},
      {ElementKind::Parenthetical, "(to herself)"},
      {ElementKind::Dialogue, "Not again. It is half past 12!"},
  };
  const std::vector<std::pair<ElementKind, std::string>> english = {
      {ElementKind::SceneHeading, "INT. GHAR - NIGHT"},
      {ElementKind::Action, "Maya meets احمد at the gate of the گھر, then waits."},
      {ElementKind::Character, "AHMED"},
      {ElementKind::Dialogue, "Salaam, مایا! How is your امی? It is 12 o'clock."},
      {ElementKind::Dialogue, "سلام"},
  };
  struct Case {
    const char* name;
    Script script;
  };
  const Case cases[] = {
      {"an English script", script(ScriptLanguage::English, UrduFormat::Screenplay, plain, 10)},
      {"an Urdu screenplay", script(ScriptLanguage::Urdu, UrduFormat::Screenplay, urdu, 8)},
      {"an Urdu drama", script(ScriptLanguage::Urdu, UrduFormat::Drama, urdu, 8)},
      {"an English script with Urdu names",
       script(ScriptLanguage::English, UrduFormat::Screenplay, english, 10)},
  };
  Readings readings;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Document doc = typesetter().typeset(c.script);
    ASSERT_GE(doc.pages.size(), 2u);
    const auto pdf = export_with_watermark(doc, {}, nullptr);
    ASSERT_TRUE(pdf);
    readings = read_pdf(*pdf);
    if (readings.pdfjs.skipped.empty()) {
      EXPECT_EQ(readings.pdfjs.pages.size(), doc.pages.size());
    }
    std::size_t lines = 0;
    const bool rtl = c.script.settings.language == ScriptLanguage::Urdu;
    for (std::size_t page = 0; page < doc.pages.size(); ++page) {
      SCOPED_TRACE(page + 1);
      lines += shown_lines(doc, page, rtl).size();
      const Missed m = missed_on(readings, doc, page, rtl, page);
      EXPECT_EQ(m.poppler, std::vector<std::string>{}) << "pdftotext read:\n" << m.poppler_read;
      EXPECT_EQ(m.pdfjs, std::vector<std::string>{}) << "pdf.js read:\n" << m.pdfjs_read;
      EXPECT_EQ(m.mupdf, std::vector<std::string>{}) << "mutool read:\n" << m.mupdf_read;
    }
    EXPECT_GT(lines, 40u);
  }
  skip_unless_every_reader(readings);
}

// Lines that change direction inside themselves, each one a block of its own: numbers, times,
// percentages and scene numbers in Urdu, names of either script inside the other, and
// punctuation where the direction changes. All of them go into one PDF, an Urdu screenplay and
// an English script one after the other.
TEST(CopiedText, MixedLinesReadInTheOrderTyped) {
  const std::string_view urdu_frames[] = {
      "X",
      "سین X",
      "سین X شروع ہوتا ہے۔",
      "وہ X بجے آئی۔",
      "کل X اور احمد آئے۔",
      "وہ (X) بولی۔",
      "قیمت X ہے، پھر بھی۔",
      "X، پھر خاموشی۔",
      "یہ “X” ہے۔",
      "X: ہاں، ابھی۔",
  };
  const std::string_view in_urdu[] = {
      "12",      "۱۲",       "۱۲۱A",       "121A",     "50%",   "3:45", "50%، 3:45",
      "PK.302",  "Maya",     "John Smith", "Dr. Khan", "Maya!", "A-12", "12.5",
      "Rs. 500", "10:30 PM", "Maya's",     "۵۰٪",      "خُدا",   "بَچّہ",
  };
  const std::string_view english_frames[] = {
      "Then X arrives.",       "X",
      "Scene X begins.",       "She calls X, twice.",
      "He says (X) and goes.", "“X,” she says.",
      "X: not now.",
  };
  const std::string_view in_english[] = {
      "احمد", "مایا خان", "۱۲", "۱۲۱A", "احمد،", "احمد!", "گھر 12", "خُدا حافِظ",
  };
  auto lines_of = [](std::span<const std::string_view> frames,
                     std::span<const std::string_view> inserts) {
    std::vector<std::pair<ElementKind, std::string>> out;
    // Each insert in every frame in turn, so that every page holds mostly the frames' script.
    for (const auto insert : inserts) {
      for (const auto frame : frames) {
        std::string line(frame);
        line.replace(line.find('X'), 1, insert);
        out.emplace_back(ElementKind::Action, std::move(line));
      }
    }
    return out;
  };
  const Document urdu = typesetter().typeset(
      script(ScriptLanguage::Urdu, UrduFormat::Screenplay, lines_of(urdu_frames, in_urdu), 1));
  const Document english = typesetter().typeset(script(
      ScriptLanguage::English, UrduFormat::Screenplay, lines_of(english_frames, in_english), 1));
  const Part parts[] = {{std::nullopt, &urdu, {}}, {std::nullopt, &english, {}}};
  const auto pdf = export_parts(parts, {}, nullptr);
  ASSERT_TRUE(pdf);
  const Readings readings = read_pdf(*pdf);
  // pdf.js puts a mark (a zer, a pesh) in the same piece of text as its letter and turns that
  // piece about, mark first; a mark kept apart from its letter is moved off it by pdftotext. So
  // pdf.js is not asked for the lines with marks.
  auto with_mark = [](const std::string& line) {
    for (std::size_t at = 0; at < line.size();)
      if (fribidi_get_bidi_type(static_cast<FriBidiChar>(text::next(line, at))) == FRIBIDI_TYPE_NSM)
        return true;
    return false;
  };
  auto leave_out = [](std::vector<std::string> lines, const auto& known) {
    std::erase_if(lines, known);
    return lines;
  };
  std::size_t pdf_page = 0, lines = 0;
  for (const auto& [doc, rtl] : {std::pair{&urdu, true}, std::pair{&english, false}}) {
    for (std::size_t page = 0; page < doc->pages.size(); ++page, ++pdf_page) {
      SCOPED_TRACE(pdf_page + 1);
      lines += shown_lines(*doc, page, rtl).size();
      const Missed m = missed_on(readings, *doc, page, rtl, pdf_page);
      EXPECT_EQ(m.poppler, std::vector<std::string>{}) << "pdftotext read:\n" << m.poppler_read;
      EXPECT_EQ(leave_out(m.pdfjs, with_mark), std::vector<std::string>{}) << "pdf.js read:\n"
                                                                           << m.pdfjs_read;
      EXPECT_EQ(m.mupdf, std::vector<std::string>{}) << "mutool read:\n" << m.mupdf_read;
    }
  }
  EXPECT_GT(lines, 220u);
  skip_unless_every_reader(readings);
}

}  // namespace
}  // namespace vorlan_pdf
