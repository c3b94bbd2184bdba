// Our own writer of plain pages against Cairo's PDF surface: readers get the same text, pages,
// page sizes and fonts from either, and the writer takes only what it writes.
#include <vorlan_pdf/export.hpp>

#include "../src/export_detail.hpp"
#include "../src/truetype.hpp"
#include "pdf_tools.hpp"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace vorlan_pdf {
namespace {

using namespace vorlan_pdf::testing;
using vorlan_core::emphasis::kBold;
using vorlan_core::emphasis::kItalic;
using vorlan_core::emphasis::kUnderline;
using vorlan_core::script::ElementKind;
using vorlan_core::script::Paper;
using vorlan_core::script::Script;
using vorlan_core::script::TitleField;
using vorlan_layout::typeset::Document;

std::string tool(const std::vector<std::string>& argv) {
  return run_tool(argv).value_or("<" + argv[0] + " failed>");
}

// What a reader takes from a PDF: the text of every page, the page sizes, and each font with
// whether it is embedded and has a Unicode map.
struct Read {
  std::string text;
  std::string glyph_text;  // as mupdf reads it, following the glyphs; empty without mutool
  std::string sizes;
  std::vector<std::string> fonts;
};

Read read(const Bytes& pdf) {
  const std::string file = write_temp(pdf).string();
  Read out;
  out.text = tool({"pdftotext", file, "-"});
  out.glyph_text = run_tool({"mutool", "draw", "-q", "-F", "txt", "-o", "-", file}).value_or("");
  std::istringstream info(tool({"pdfinfo", "-f", "1", "-l", "9999", file}));
  for (std::string line; std::getline(info, line);)
    if (line.starts_with("Page ") || line.starts_with("Pages:")) out.sizes += line + "\n";
  std::istringstream fonts(tool({"pdffonts", file}));
  std::string line;
  std::getline(fonts, line);
  std::getline(fonts, line);
  while (std::getline(fonts, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.size() < 6) continue;
    // The family without its subset tag; emb and uni.
    const std::string name = w[0].substr(w[0].find('+') + 1);
    out.fonts.push_back(name + " emb=" + w[w.size() - 5] + " uni=" + w[w.size() - 3]);
  }
  // Cairo may split one face into more than one subset.
  std::sort(out.fonts.begin(), out.fonts.end());
  out.fonts.erase(std::unique(out.fonts.begin(), out.fonts.end()), out.fonts.end());
  return out;
}

const std::string kUrdu = "کیا حال ہے؟ میں تو کب سے انتظار کر رہا تھا۔";

Script english() {
  Script script = script_of({
      {ElementKind::SceneHeading, "INT. CAF\u00c9 \u2014 NIGHT"},
      {ElementKind::Action,
       "Maya walks in from the rain, drops her bag by the door and stands there, listening to "
       "the empty house. The caf\u00e9 and the cafe\u0301 (the same word, typed two ways) both "
       "stay shut; the office\u00a0door too. Ma\uFFFEya waits."},
      {ElementKind::Character, "MAYA"},
      {ElementKind::Parenthetical, "(beat)"},
      {ElementKind::Dialogue, "\u201cRain,\u201d she says\u2026 and waits by the door."},
      {ElementKind::Transition, "CUT TO:"},
  });
  script.blocks[1].marks = {{{0, 4}, kBold}, {{5, 10}, kItalic}, {{16, 20}, kUnderline}};
  for (int i = 0; i < 60; ++i) {
    script.blocks.push_back(vorlan_core::script::Block::make(
        ElementKind::Action, "Line " + std::to_string(i) + " of a long night, waiting."));
  }
  script.settings.scene_numbers = true;
  script.title_page.fields.push_back(TitleField::make("Title", "The Long Rain"));
  return script;
}

TEST(PlainExport, ReadersGetWhatCairoGives) {
  struct Case {
    const char* name;
    Script script;
    bool plain;  // our writer takes it
  };
  std::vector<Case> cases{{"English", english(), true}};
  Script a4 = english();
  a4.settings.paper = Paper::A4;
  cases.push_back({"English on A4", a4, true});
  // Long enough to be written by several threads, each meeting letters first at a line's end.
  Script long_one = english();
  for (int i = 0; i < 1400; ++i)
    long_one.blocks.push_back(vorlan_core::script::Block::make(
        i % 2 ? ElementKind::Action : ElementKind::Dialogue,
        "Now " + std::to_string(i) + " the rain comes down on the caf\u00e9 roof and the w"));
  cases.push_back({"a long English script", long_one, true});
  Script urdu;
  for (int i = 0; i < 12; ++i) {
    const Script scene = script_of({{ElementKind::SceneHeading, "اندرونی۔ گھر - رات"},
                                    {ElementKind::Action, kUrdu + " " + kUrdu},
                                    {ElementKind::Character, "احمد"},
                                    {ElementKind::Dialogue, kUrdu}});
    urdu.blocks.insert(urdu.blocks.end(), scene.blocks.begin(), scene.blocks.end());
  }
  urdu.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
  cases.push_back({"Urdu", urdu, false});
  Script mixed = english();
  mixed.blocks[4].text = "Salaam, مایا! How is your امی?";
  cases.push_back({"English with Urdu words", mixed, false});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Document document = typesetter().typeset(c.script);
    ASSERT_GE(document.pages.size(), 3u);
    if (std::string_view(c.name) == "a long English script") {
      EXPECT_GE(document.pages.size(), 48u);  // three stretches of pages or more
    }
    ExportOptions options;
    options.title = "The Long Rain";
    const Part part{"The Long Rain", &document, {}};
    const auto plain = detail::export_plain({&part, 1}, options);
    EXPECT_EQ(plain.has_value(), c.plain);
    const auto exported = export_parts({&part, 1}, options, nullptr);
    const auto cairo = detail::export_with_cairo({&part, 1}, options, nullptr);
    ASSERT_TRUE(exported && cairo);
    if (plain) {
      EXPECT_TRUE(*plain == *exported);
    }

    const Read ours = read(*exported), theirs = read(*cairo);
    EXPECT_EQ(ours.text, theirs.text);
    EXPECT_EQ(ours.glyph_text, theirs.glyph_text);
    EXPECT_EQ(ours.sizes, theirs.sizes);
    EXPECT_NE(ours.sizes.find("Pages:"), std::string::npos);
    EXPECT_EQ(ours.fonts, theirs.fonts);
    for (const auto& font : ours.fonts) EXPECT_NE(font.find("emb=yes uni=yes"), std::string::npos);
    if (c.plain) {
      EXPECT_NE(ours.text.find("Maya walks in"), std::string::npos);
    }
  }
}

// A ligature, one glyph for "fi" that the face's character map gives no character, copies as
// its letters from a reader that takes each glyph's own text (mupdf) as from one that takes the
// replacement text (poppler), written by either writer.
TEST(PlainExport, ALigatureCopiesAsItsLetters) {
  Script script = script_of({{ElementKind::SceneHeading, "EXT. PIER - DAY"},
                             {ElementKind::Action, "Wants to grab the first man"}});
  script.blocks[1].marks = {{{0, script.blocks[1].text.size()}, kItalic}};
  const Document document = typesetter().typeset(script);
  // The paragraph holds a glyph for two letters, or there is nothing to test.
  const auto& lines = document.shaped[1]->layout.lines;
  bool ligature = false;
  for (const auto& line : lines)
    for (const auto& run : line.runs)
      for (std::size_t g = 0; g + 1 < run.glyphs.size(); ++g)
        ligature = ligature || run.glyphs[g + 1].cluster - run.glyphs[g].cluster == 2;
  ASSERT_TRUE(ligature);

  const Part part{"Pier", &document, {}};
  const auto plain = detail::export_plain({&part, 1}, {});
  const auto cairo = detail::export_with_cairo({&part, 1}, {}, nullptr);
  ASSERT_TRUE(plain && cairo);
  for (const Bytes* pdf : {&*plain, &*cairo}) {
    SCOPED_TRACE(pdf == &*plain ? "our writer" : "Cairo");
    const Read got = read(*pdf);
    EXPECT_NE(got.text.find("Wants to grab the first man"), std::string::npos) << got.text;
    if (!got.glyph_text.empty()) {
      EXPECT_NE(got.glyph_text.find("Wants to grab the first man"), std::string::npos)
          << got.glyph_text;
    }
  }
}

// Words from pdftotext's boxes: the word and its box, in points.
struct Word {
  std::string text;
  double x0, y0, x1, y1;
};
std::vector<Word> words(const Bytes& pdf) {
  const std::string html = tool({"pdftotext", "-bbox", write_temp(pdf).string(), "-"});
  const std::regex word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<Word> out;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator();
       ++it)
    out.push_back({(*it)[5].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str()),
                   std::stod((*it)[3].str()), std::stod((*it)[4].str())});
  return out;
}

// The ink of page `page` at 72 dots to the inch: the sum of how dark each pixel is.
double ink(const Bytes& pdf, int page) {
  const auto stem = scratch_folder() / "page";
  const std::string number = std::to_string(page);
  run_tool({"pdftoppm", "-r", "72", "-gray", "-f", number, "-l", number, "-singlefile",
            write_temp(pdf).string(), stem.string()});
  std::ifstream in(stem.string() + ".pgm", std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  double sum = 0;
  for (std::size_t i = 15; i < image.size(); ++i) sum += 255 - static_cast<unsigned char>(image[i]);
  return sum;
}

// The glyphs land where Cairo puts them and draw as much ink. (Cairo rounds each advance to a
// thousandth of an em, so its words drift a little along a line; ours keep the shaped places.)
TEST(PlainExport, WordsStandWhereCairoPutsThem) {
  const Document document = typesetter().typeset(english());
  const Part part{std::nullopt, &document, {}};
  const auto ours = detail::export_plain({&part, 1}, {});
  const auto cairo = detail::export_with_cairo({&part, 1}, {}, nullptr);
  ASSERT_TRUE(ours && cairo);
  const auto a = words(*ours), b = words(*cairo);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 300u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i].text);
    EXPECT_EQ(a[i].text, b[i].text);
    EXPECT_NEAR(a[i].x0, b[i].x0, 1.0);
    EXPECT_NEAR(a[i].x1, b[i].x1, 1.0);
    EXPECT_NEAR(a[i].y0, b[i].y0, 0.1);
    EXPECT_NEAR(a[i].y1, b[i].y1, 0.1);
  }
  for (const int page : {1, 2}) {
    SCOPED_TRACE(page);
    const double mine = ink(*ours, page), theirs = ink(*cairo, page);
    EXPECT_GT(theirs, 10000);
    EXPECT_NEAR(mine, theirs, theirs * 0.02);
  }
}

// Episodes on Letter and on A4 in one file: each page keeps its own size, and the outline
// points at each episode's first page.
TEST(PlainExport, PartsOfTwoPaperSizes) {
  Script letter = english(), a4 = english();
  a4.settings.paper = Paper::A4;
  const Document first = typesetter().typeset(letter), second = typesetter().typeset(a4);
  const std::vector<Part> parts{{"One", &first, {}}, {"Two", &second, {}}};
  const auto ours = detail::export_plain(parts, {});
  const auto cairo = detail::export_with_cairo(parts, {}, nullptr);
  ASSERT_TRUE(ours && cairo);
  const Read a = read(*ours), b = read(*cairo);
  EXPECT_EQ(a.sizes, b.sizes);
  EXPECT_NE(a.sizes.find("595 x 842"), std::string::npos);
  EXPECT_NE(a.sizes.find("612 x 792"), std::string::npos);
  EXPECT_EQ(a.text, b.text);
  const auto outline = [](const Bytes& pdf) {
    const std::string xml =
        tool({"pdftohtml", "-xml", "-stdout", "-i", "-q", write_temp(pdf).string()});
    const auto start = xml.find("<outline>"), end = xml.rfind("</outline>");
    return start == std::string::npos || end == std::string::npos ? std::string()
                                                                  : xml.substr(start, end - start);
  };
  EXPECT_EQ(outline(*ours), outline(*cairo));
  EXPECT_NE(outline(*ours).find(">Two</item>"), std::string::npos);
}

TEST(PlainExport, TakesOnlyWhatItWrites) {
  const Document document = typesetter().typeset(english());
  const Part part{std::nullopt, &document, {}};
  EXPECT_TRUE(detail::export_plain({&part, 1}, {}));
  // A watermark goes to Cairo, and so do no pages at all.
  const auto watermark = typesetter().watermark("DRAFT");
  const auto marked = export_parts({&part, 1}, {}, &watermark);
  ASSERT_TRUE(marked);
  EXPECT_NE(count(std::string(marked->begin(), marked->end()), "cairo"), 0u);
  EXPECT_FALSE(detail::export_plain({}, {}));
}

TEST(TrueType, SubsetKeepsGlyphIdsAndOnlyTheOutlinesShown) {
  std::ifstream in(std::string(VORLAN_FONTS_DIR) + "/CourierPrime-Regular.ttf", std::ios::binary);
  const auto face = truetype::parse(std::string((std::istreambuf_iterator<char>(in)), {}), 0);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->postscript_name, "CourierPrime-Regular");
  EXPECT_TRUE(face->fixed_pitch);
  EXPECT_FALSE(truetype::parse(face->file, 1));                 // one face only
  EXPECT_FALSE(truetype::parse(face->file.substr(0, 300), 0));  // cut short

  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face original = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(face->file.data()),
                               FT_Long(face->file.size()), 0, &original),
            0);
  const FT_UInt a = FT_Get_Char_Index(original, 'A'), b = FT_Get_Char_Index(original, 'B');
  const FT_UInt accented = FT_Get_Char_Index(original, U'\u00e9');
  ASSERT_TRUE(a && b && accented);
  // Each glyph's character, for its ToUnicode entry; none for the missing glyph.
  EXPECT_EQ(face->characters[a], U'A');
  EXPECT_EQ(face->characters[accented], U'\u00e9');
  EXPECT_EQ(face->characters[0], U'\0');
  std::vector<bool> used(face->glyph_count);
  used[a] = used[accented] = true;
  const std::string subset = truetype::subset(*face, used);
  EXPECT_LT(subset.size(), face->file.size() / 2);

  FT_Face cut = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(subset.data()),
                               FT_Long(subset.size()), 0, &cut),
            0);
  EXPECT_EQ(cut->num_glyphs, original->num_glyphs);
  auto points = [](FT_Face f, FT_UInt glyph) {
    if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return -1;
    return int(f->glyph->outline.n_points);
  };
  for (const FT_UInt glyph : {a, accented}) {
    SCOPED_TRACE(glyph);
    EXPECT_GT(points(cut, glyph), 0);
    EXPECT_EQ(points(cut, glyph), points(original, glyph));
  }
  EXPECT_EQ(points(cut, b), 0);
  // An accented letter made of others keeps its parts.
  for (const auto part : truetype::components(*face, std::uint16_t(accented)))
    EXPECT_GT(points(cut, part), 0) << part;
  FT_Done_Face(cut);
  FT_Done_Face(original);
  FT_Done_FreeType(library);
}

}  // namespace
}  // namespace vorlan_pdf
