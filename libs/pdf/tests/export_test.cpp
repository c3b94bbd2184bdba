/*
 * Each test typesets a small script or builds a document by hand, exports it to PDF bytes in
 * memory, and judges the result from outside. The bytes go to a temporary file that poppler's
 * tools read back as text, page counts, fonts, outline entries or pixels; a few tests search the
 * raw bytes or inflated streams instead. An export returns either bytes or an error, so tests
 * assert success before they dereference the result. The typesetter is shared through
 * typesetter(), except where a test compares sets of font files and builds its own.
 */
#include <vorlan_layout/script_fonts.hpp>
#include <vorlan_pdf/export.hpp>

#include "pdf_tools.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <regex>
#include <sstream>
#include <thread>

namespace vorlan_pdf {
namespace {

using namespace vorlan_pdf::testing;
using vorlan_core::script::Block;
using vorlan_core::script::ElementKind;
using vorlan_core::script::Paper;
using vorlan_core::script::Script;
using vorlan_layout::typeset::Document;
using vorlan_layout::typeset::Page;
using vorlan_layout::typeset::PageRow;
using vorlan_layout::typeset::RowKind;
using vorlan_layout::typeset::RunFont;
using vorlan_layout::typeset::Shaped;

// Both the input and the expected output: sample() puts this speech in the script, and the text
// test looks for the same string in the PDF.
const std::string kDialogue = "کیا حال ہے؟ میں تو کب سے انتظار کر رہا تھا۔";

// Latin and Urdu text together, so that one export has to embed more than one face. It must stay
// short enough for a single page, because the first test counts one page of script after the title
// page.
Script sample() {
  return script_of({{ElementKind::SceneHeading, "INT. HOUSE - DAY"},
                    {ElementKind::Action,
                     "Maya walks in from the rain, drops her bag by the door and stands there, "
                     "listening to the empty house."},
                    {ElementKind::Character, "MAYA"},
                    {ElementKind::Dialogue, kDialogue},
                    {ElementKind::Transition, "CUT TO:"}});
}

// A script of `pages` pages: one action block per page.
Document pages_of(std::size_t pages) {
  Script script;
  for (std::size_t i = 0; i < pages; ++i) {
    Block block = Block::make(ElementKind::Action, "Page " + std::to_string(i + 1) + " begins.");
    // Only the first block goes without a break. For 3 pages the flags are false, true, true, and
    // the texts run from "Page 1 begins." to "Page 3 begins."
    block.page_break_before = i > 0;
    script.blocks.push_back(std::move(block));
  }
  return typesetter().typeset(script);
}

// If pdfinfo fails the result is an empty string, in which info_field finds no field at all.
std::string info(const std::vector<std::uint8_t>& pdf) {
  return run_tool({"pdfinfo", write_temp(pdf).string()}).value_or("");
}

std::string text_of(const std::vector<std::uint8_t>& pdf) {
  return run_tool({"pdftotext", write_temp(pdf).string(), "-"}).value_or("<pdftotext failed>");
}

// The outline as (title, page from 1), from pdftohtml's XML.
std::vector<std::pair<std::string, int>> outline(const std::vector<std::uint8_t>& pdf) {
  const auto xml =
      run_tool({"pdftohtml", "-xml", "-stdout", "-i", "-q", write_temp(pdf).string()}).value_or("");
  std::vector<std::pair<std::string, int>> out;
  // The page number is captured first and the title second, so the pair below is built in reverse.
  // A title runs up to the next tag.
  const std::regex item(R"re(<item page="(\d+)">([^<]*)</item>)re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), item); it != std::sregex_iterator();
       ++it)
    out.emplace_back((*it)[2].str(), std::stoi((*it)[1].str()));
  return out;
}

// The font lines of pdffonts, and whether each is embedded.
std::vector<std::pair<std::string, bool>> fonts(const std::vector<std::uint8_t>& pdf) {
  std::istringstream lines(run_tool({"pdffonts", write_temp(pdf).string()}).value_or(""));
  std::vector<std::pair<std::string, bool>> out;
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);  // the header and its rule
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    // Columns from the right: object id, generation, uni, sub, emb.
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // Counting from the right is needed because a font type can be two words. "ABCDEF+Name CID
    // TrueType Identity-H yes yes yes 8 0" has 9 words, so emb is w[4]; with the one-word type
    // "TrueType" it would be w[3]. The name keeps its subset tag.
    if (w.size() >= 6) out.emplace_back(w[0], w[w.size() - 5] == "yes");
  }
  return out;
}

TEST(Export, PagesFontsAndTextMatchTheDocument) {
  struct Case {
    Paper paper;
    const char* size;
  };
  // The paper has to be set before typesetting, since the page size comes from the document. The
  // size is searched for inside the field because pdfinfo may add the paper's name after it.
  for (const Case c : {Case{Paper::UsLetter, "612 x 792 pts"}, Case{Paper::A4, "595 x 842 pts"}}) {
    SCOPED_TRACE(c.size);
    Script script = sample();
    script.settings.paper = c.paper;
    script.title_page.fields.push_back(vorlan_core::script::TitleField::make("Title", "Rain"));
    const Document document = typesetter().typeset(script);
    ASSERT_EQ(document.pages.size(), 2u);  // the title page and one page of script

    const auto pdf = export_with_watermark(document, {}, nullptr);
    ASSERT_TRUE(pdf) << pdf.error();
    const std::string details = info(*pdf);
    EXPECT_EQ(info_field(details, "Pages"), "2");
    EXPECT_NE(info_field(details, "Page size").value_or("").find(c.size), std::string::npos);

    const auto embedded = fonts(*pdf);
    EXPECT_GE(embedded.size(), 2u);  // Courier Prime and the Urdu face
    for (const auto& [name, is_embedded] : embedded) EXPECT_TRUE(is_embedded) << name;

    const std::string text = text_of(*pdf);
    for (const char* words : {"Rain", "INT. HOUSE - DAY", "Maya walks in from the rain",
                              "listening to the empty house.", "MAYA", "CUT TO:"})
      EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
    // The speech is drawn right to left in joined shapes, yet it must come back as one unbroken
    // string in the order it was typed.
    EXPECT_NE(text.find(kDialogue), std::string::npos) << text;
  }
}

// Title and author appear only when the options give them, while the creator is there even with
// default options. The Urdu title also checks that text outside ASCII survives the way PDF stores
// its strings.
TEST(Export, Metadata) {
  const Document document = pages_of(1);
  const auto bare = export_with_watermark(document, {}, nullptr);
  ASSERT_TRUE(bare);
  const std::string plain = info(*bare);
  EXPECT_EQ(info_field(plain, "Creator"), "Vorlan");
  EXPECT_FALSE(info_field(plain, "Title"));
  EXPECT_FALSE(info_field(plain, "Author"));

  ExportOptions options;
  options.title = "بارش";
  options.author = "Ayesha Khan";
  const auto titled = export_with_watermark(document, options, nullptr);
  ASSERT_TRUE(titled);
  const std::string full = info(*titled);
  EXPECT_EQ(info_field(full, "Title"), "بارش");
  EXPECT_EQ(info_field(full, "Author"), "Ayesha Khan");
}

// No date or other varying thing goes into the file: the same script exports to the same bytes,
// laid out again or not, a second apart.
TEST(Export, TheSameScriptExportsToTheSameBytes) {
  Script script = sample();
  script.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
  script.title_page.fields.push_back(vorlan_core::script::TitleField::make("Title", "بارش"));
  ExportOptions options;
  options.title = "بارش";
  const auto first = export_with_watermark(typesetter().typeset(script), options, nullptr);
  ASSERT_TRUE(first);
  // PDF dates count whole seconds, so a wait of 1.1 seconds makes sure that a time written into
  // the file would differ between the two exports.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const auto second = export_with_watermark(typesetter().typeset(script), options, nullptr);
  ASSERT_TRUE(second);
  EXPECT_TRUE(*first == *second);
  // Checked twice: in the raw bytes, and through pdfinfo, which would also find a date stored in a
  // compressed object.
  EXPECT_EQ(count(std::string(first->begin(), first->end()), "CreationDate"), 0u);
  EXPECT_FALSE(info_field(info(*first), "CreationDate"));
}

// An export's own typesetter reads only the faces its scripts need: an English script's PDF is the
// same, byte for byte, from the Latin faces alone as from the whole folder; a letter only another
// face holds, an Urdu word anywhere, or Urdu numerals take the whole folder.
TEST(Export, AnEnglishScriptNeedsOnlyTheLatinFacesAndExportsToTheSameBytes) {
  namespace fs = std::filesystem;
  using vorlan_core::script::TitleField;
  const fs::path folder(VORLAN_FONTS_DIR);
  const std::size_t every = vorlan_layout::fonts::font_files(folder).size();
  // The accents, dashes, curly quotes and ellipsis lie outside ASCII but within the Latin faces.
  // The 300 letters without a space leave the layout no ordinary place to break the line.
  Script english = script_of(
      {{ElementKind::SceneHeading, "INT. CAF\u00c9 \u2014 NIGHT"},
       {ElementKind::Action, "\u201cRain,\u201d she says\u2026 and waits by the door."},
       {ElementKind::Character, "MAYA"},
       {ElementKind::Parenthetical, "(beat)"},
       {ElementKind::Dialogue, std::string(300, 'a') + " \u00bfQu\u00e9? \u0141\u00f3d\u017a."},
       {ElementKind::Transition, "CUT TO:"}});
  english.settings.scene_numbers = true;
  // The second and third spans meet at 30, so the emphasis changes there with no plain text
  // between them.
  english.blocks[1].marks = {{{0, 8}, vorlan_core::emphasis::kBold},
                             {{12, 30}, vorlan_core::emphasis::Emphasis{true, true, false}},
                             {{30, 40}, vorlan_core::emphasis::kItalic}};
  english.title_page.fields.push_back(TitleField::make("Title", "The Long Rain"));
  struct Case {
    const char* name;
    Script script;
    bool latin_alone;
  };
  std::vector<Case> cases{{"English with accents and typographic marks", english, true}};
  // Each further case is a copy of the English script with one change, so a failure points to that
  // change alone.
  Script hyphen = english;
  hyphen.blocks[1].text += " A well\u2011known door.";  // a non-breaking hyphen
  cases.push_back({"a letter the Latin faces lack", hyphen, false});
  Script urdu_line = english;
  urdu_line.blocks[4].text = kDialogue;
  cases.push_back({"an Urdu speech", urdu_line, false});
  Script urdu_title = english;
  urdu_title.title_page.fields.push_back(
      TitleField::make("Author", "\u0639\u0627\u0626\u0634\u06c1"));
  cases.push_back({"an Urdu name on the title page", urdu_title, false});
  Script numerals = english;
  // Here the text stays entirely Latin; the setting alone must bring in the whole folder.
  numerals.settings.numerals = vorlan_core::lang::NumeralStyle::Urdu;
  cases.push_back({"Urdu numerals", numerals, false});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Script* scripts[] = {&c.script};
    // This typesetter gets the faces chosen for this one script. Its FontSet is the same default
    // as the reference typesetter's below, so the two differ only in the faces they can draw on.
    vorlan_layout::typeset::Typesetter own(
        vorlan_layout::typeset::font_context_for(folder, scripts), vorlan_layout::fonts::FontSet{});
    const auto& files = own.font_collection.files;
    if (!c.latin_alone) {
      EXPECT_EQ(files.size(), every);
      continue;
    }
    // Without this the byte comparison would prove nothing, as both typesetters could be holding
    // the same files.
    ASSERT_LT(files.size(), every);
    for (const auto& file : files)
      EXPECT_TRUE(file.filename().string().starts_with("CourierPrime"));
    vorlan_layout::typeset::Typesetter all(vorlan_layout::fonts::font_context(folder, false),
                                           vorlan_layout::fonts::FontSet{});
    const auto lean = export_with_watermark(own.typeset(c.script), {}, nullptr);
    const auto whole = export_with_watermark(all.typeset(c.script), {}, nullptr);
    ASSERT_TRUE(lean && whole);
    EXPECT_TRUE(*lean == *whole);
  }
}

// Cairo refuses a noncharacter anywhere in its text; it takes U+FFFD's place.
TEST(Export, NoncharactersInTheTextStillExport) {
  // The samples take in the last two code points of the basic plane, U+FFFE and U+FFFF, the end of
  // a higher plane, U+1FFFF, and both ends of the reserved block U+FDD0 to U+FDEF.
  const Script script =
      script_of({{ElementKind::Action, "Ma\uFFFEya waits\uFDD0 by the door\uFFFF."},
                 {ElementKind::Action, "She \U0001FFFFlistens\uFDEF."},
                 {ElementKind::Action, "The rest of the page."}});
  ExportOptions options;
  options.title = "Rain\uFFFE";
  const auto pdf = export_with_watermark(typesetter().typeset(script), options, nullptr);
  ASSERT_TRUE(pdf) << pdf.error();
  const std::string text = text_of(*pdf);
  // The pieces between the replaced characters are looked up one by one, so the check does not
  // depend on how the replacement itself is extracted.
  for (const char* words :
       {"Ma", "ya waits", "by the door", "She", "listens", "The rest of the page."})
    EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
  // Document information is cleaned in the same way as page text, and here the replacement
  // character is checked exactly.
  EXPECT_EQ(info_field(info(*pdf), "Title"), "Rain\uFFFD");
}

TEST(Export, OutlineEntriesPointAtEachTitledPartsFirstPage) {
  // A Part holds a pointer to its document, so the documents are named variables that outlive the
  // export.
  const Document three = pages_of(3), two = pages_of(2), four = pages_of(4);
  const std::vector<Part> parts{
      {"Episode 1", &three, {}}, {std::nullopt, &two, {}}, {"قسط ۳", &four, {}}};
  const auto pdf = export_parts(parts, {}, nullptr);
  ASSERT_TRUE(pdf) << pdf.error();
  EXPECT_EQ(info_field(info(*pdf), "Pages"), "9");
  // Pages are counted across the whole file: 3 of the first part and 2 of the untitled one come
  // before the third, which starts at 3 + 2 + 1 = 6. The untitled part takes up pages 4 and 5 but
  // gets no entry.
  const std::vector<std::pair<std::string, int>> expected{{"Episode 1", 1}, {"قسط ۳", 6}};
  EXPECT_EQ(outline(*pdf), expected);

  const std::vector<Part> untitled{{std::nullopt, &three, {}}, {std::nullopt, &two, {}}};
  const auto none = export_parts(untitled, {}, nullptr);
  ASSERT_TRUE(none);
  EXPECT_TRUE(outline(*none).empty());
  // With no titles the outline is left out altogether, not written as an empty one.
  EXPECT_EQ(count(std::string(none->begin(), none->end()), "/Outlines"), 0u);
}

TEST(Export, HighlightsOnTheirPartsOwnPages) {
  const Document two = pages_of(2);
  // A highlight gives its page within the part, from 0, then x0, y0, x1 and y1 in points. This one
  // covers x 100 to 300 and y 400 to 450 on the part's first page.
  const std::vector<Highlight> first{{0, 100, 400, 300, 450}};
  const std::vector<Highlight> second{
      {1, 350, 500, 100, 550},  // x1 < x0: skipped
      {1, 100, 400, 300, 450},
      {7, 100, 400, 300, 450},  // beyond the part's pages
  };
  // Both parts share one document, which shows that highlights belong to the part and not to the
  // document.
  const std::vector<Part> parts{{std::nullopt, &two, first}, {std::nullopt, &two, second}};
  const auto pdf = export_parts(parts, {}, nullptr);
  ASSERT_TRUE(pdf) << pdf.error();
  const auto path = write_temp(*pdf);
  // A page that can't be rendered gives "none", so the comparison fails with readable text.
  auto at = [&](int page, double x, double y) {
    const auto p = pixel(path, page, x, y);
    return p ? std::to_string(p->r) + "," + std::to_string(p->g) + "," + std::to_string(p->b)
             : std::string("none");
  };
  // The point (200, 425) lies inside the valid boxes. It must be coloured on page 1 and on page 2
  // + 2 = 4, and white on the two pages between.
  EXPECT_EQ(at(1, 200, 425), "255,236,140");
  EXPECT_EQ(at(2, 200, 425), "255,255,255");
  EXPECT_EQ(at(3, 200, 425), "255,255,255");
  EXPECT_EQ(at(4, 200, 425), "255,236,140");  // page 1 of the second part
  // This point would lie inside the reversed box if its x values were swapped, so white shows that
  // the box was skipped and not put right.
  EXPECT_EQ(at(4, 200, 525), "255,255,255");
}

TEST(Export, WatermarkOnEveryPageUnderTheText) {
  const Document three = pages_of(3);
  const Shaped watermark = typesetter().watermark("CONFIDENTIAL");
  const auto pdf = export_with_watermark(three, {}, &watermark);
  ASSERT_TRUE(pdf) << pdf.error();
  // Diagonal text comes out of pdftotext letter by letter: look at the pages.
  std::size_t shown = 0;
  // Page contents are compressed, so the text operator is counted in the inflated streams. Three
  // hits for three pages means that the watermark's text is written out once per page.
  for (const auto& stream : streams(*pdf)) shown += count(stream, "(CONFIDENTIAL)Tj");
  EXPECT_EQ(shown, 3u);
  // The /ca entry is the PDF's fill opacity, here about a tenth.
  EXPECT_NE(count(std::string(pdf->begin(), pdf->end()), "/ca 0.101961"), 0u);

  // A watermark with nothing to show places nowhere: no watermark, no error.
  const Shaped blank = typesetter().watermark("   ");
  const auto plain = export_with_watermark(three, {}, &blank);
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(info_field(info(*plain), "Pages"), "3");
}

TEST(Export, InvalidPageSizeGivesNoBytes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float width, height;
    const char* text;
  };
  // Zero, negative, NaN and infinite sides are all refused, and one bad side is enough. Messages
  // print floats without an exponent or a needless ".0": 1e20f appears as the exact value of the
  // nearest float, 100000002004087734272.
  const Case cases[] = {{0, 792, "invalid page size 0x792"},
                        {612.5f, -1, "invalid page size 612.5x-1"},
                        {nan, 792, "invalid page size NaNx792"},
                        {612, inf, "invalid page size 612xinf"},
                        {-inf, 1e20f, "invalid page size -infx100000002004087734272"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Document document = pages_of(1);
    // The size is overwritten after typesetting, so the pages are good and only the size can cause
    // the error.
    document.page_width = c.width;
    document.page_height = c.height;
    const auto pdf = export_with_watermark(document, {}, nullptr);
    ASSERT_FALSE(pdf);
    EXPECT_EQ(message(pdf.error()), c.text);
  }
  // The debug form keeps the decimal part, "792.0", where the message prints "792".
  EXPECT_EQ(debug(PdfError::PageSize{0, 792}), "PageSize(0.0, 792.0)");
  EXPECT_EQ(debug(PdfError::PageSize{612.5f, nan}), "PageSize(612.5, NaN)");
  EXPECT_EQ(debug(PdfError::Font{}), "Font");
}

TEST(Export, FontThatCannotBeEmbeddedFailsTheWholeExport) {
  const Shaped& good = *pages_of(1).shaped[0];
  auto broken = std::make_shared<Shaped>();
  broken->text = good.text;
  broken->layout.lines = good.layout.lines;
  auto font = std::make_shared<RunFont>();
  // The path names no file, so the failure comes when the export tries to load the font.
  font->file = "/nonexistent/font.ttf";
  font->size = 12;
  for (auto& run : broken->layout.lines.own()[0].runs) run.font = font;

  // Built by hand, with a single row that shows the broken paragraph. A row is needed, since a
  // font that no page uses might never be loaded.
  Document document;
  document.shaped = {broken};
  document.pages.push_back(Page{{PageRow{RowKind::Line, 0, 0, 0, 1, 108, 72}}, {}, 1, true});
  const auto pdf = export_with_watermark(document, {}, nullptr);
  ASSERT_FALSE(pdf);
  EXPECT_EQ(message(pdf.error()), "could not load font for PDF embedding");
}

TEST(Export, FontsAreEmbeddedOncePerExport) {
  const Document four = pages_of(4);
  const auto one = export_parts(std::vector<Part>{{"1", &four, {}}}, {}, nullptr);
  std::vector<Part> serial;
  // 25 parts of 4 pages give the 100 pages expected below, and all of them point to one document.
  for (int i = 0; i < 25; ++i) serial.push_back({std::to_string(i + 1), &four, {}});
  const auto many = export_parts(serial, {}, nullptr);
  ASSERT_TRUE(one && many);
  EXPECT_EQ(info_field(info(*many), "Pages"), "100");
  // The names include their subset tags, so this asks for the same subset as well as the same
  // number of fonts. A font embedded anew for each part would add lines to the list.
  EXPECT_EQ(fonts(*many), fonts(*one));
  EXPECT_EQ(fonts(*one).size(), 1u);
}

TEST(Export, RowsThatPointNowhereAreSkipped) {
  Document document = pages_of(1);
  // The third value is 99 where the broken-font test has 0, which is far past anything a document
  // with one block holds. The good row before it must still be drawn.
  document.pages[0].rows.push_back(PageRow{RowKind::Line, 0, 99, 0, 1, 108, 300});
  const auto pdf = export_with_watermark(document, {}, nullptr);
  ASSERT_TRUE(pdf) << pdf.error();
  EXPECT_NE(text_of(*pdf).find("Page 1 begins."), std::string::npos);
}

// Checks only that pdfinfo can read the file and reports a page count, whatever that count is.
TEST(Export, NoPartsStillMakesADocument) {
  const auto pdf = export_parts({}, {}, nullptr);
  ASSERT_TRUE(pdf) << pdf.error();
  EXPECT_TRUE(info_field(info(*pdf), "Pages"));
}

}  // namespace
}  // namespace vorlan_pdf
