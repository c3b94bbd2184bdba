// A word processor opens the file: when LibreOffice is installed, the
// package is converted to PDF headless and its pages and text are checked.
#include <vorlan_formats/docx.hpp>

#include "docx_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_formats::docx {
namespace {

using vorlan_core::print::Item;
using vorlan_core::print::Line;
using vorlan_core::print::Page;
using vorlan_core::print::Print;

Item at(float x, float y, float width, std::vector<std::string> lines, std::uint8_t kind) {
  Item it;
  for (auto& text : lines) it.lines.push_back(Line{std::move(text), {}});
  it.x = x;
  it.y = y;
  it.width = width;
  it.size = 12;
  it.urdu_size = 14;
  it.height = 12;
  it.kind = kind;
  return it;
}

// Three pages: a title page, a page of action and dual dialogue, and an
// Urdu page set right to left with widened blanks.
Print three_pages() {
  Print print;
  Item title = at(108, 300, 432, {"THE LONG RAIN"}, 9);
  title.align = vorlan_core::print::kAlignCentre;
  Item heading = at(108, 72, 432, {"INT. HOUSE - DAY"}, 0);
  heading.lines[0].runs = {{{0, 16}, {true, false, false}}};
  Item action = at(108, 96, 432, {"Rain against the window.", "Nobody moves."}, 1);
  Item anna = at(90, 140, 216, {"ANNA", "We should go."}, 2);
  Item ben = at(324, 140, 216, {"BEN", "Not yet."}, 2);
  Item page_number = at(500, 36, 40, {"2."}, 10);
  page_number.align = vorlan_core::print::kAlignRight;
  Item urdu = at(108, 72, 432, {"\u0633\u0644\u0627\u0645 \u062f\u0646\u06cc\u0627"}, 1);
  urdu.rtl = true;
  urdu.align = vorlan_core::print::kAlignRight;
  urdu.urdu_space = 2;
  urdu.height = 28;
  print.pages = {Page{{title}}, Page{{page_number, heading, action, anna, ben}}, Page{{urdu}}};
  return print;
}

// One word of poppler's bounding-box listing, in points from the page's
// top-left corner.
struct Word {
  std::string text;
  double x_min = -1;
  double y_min = -1;
  double x_max = -1;
};
std::vector<Word> words_in(std::string_view listing) {
  std::vector<Word> words;
  for (std::size_t at = listing.find("<word "); at != std::string_view::npos;
       at = listing.find("<word ", at + 1)) {
    const std::size_t open_end = listing.find('>', at);
    const std::size_t close = listing.find("</word>", open_end);
    if (open_end == std::string_view::npos || close == std::string_view::npos) break;
    const std::string tag(listing.substr(at, open_end - at));
    const auto value = [&](const std::string& name) {
      const auto found = tag.find(name + "=\"");
      return found == std::string::npos ? -1.0 : std::stod(tag.substr(found + name.size() + 2));
    };
    words.push_back({std::string(listing.substr(open_end + 1, close - open_end - 1)), value("xMin"),
                     value("yMin"), value("xMax")});
  }
  return words;
}

std::optional<std::filesystem::path> office() {
  if (auto found = testing::program("soffice")) return found;
  return testing::program("libreoffice");
}

TEST(DocxOffice, ConvertsToPdfWithEveryPageAndItsText) {
  const auto soffice = office();
  if (!soffice) GTEST_SKIP() << "LibreOffice is not installed";
  const auto pdfinfo = testing::program("pdfinfo");
  const auto pdftotext = testing::program("pdftotext");
  if (!pdfinfo || !pdftotext) GTEST_SKIP() << "poppler's tools are not installed";

  testing::Scratch scratch;
  const auto docx = scratch.path / "script.docx";
  vorlan_core::script::Script script;
  script.settings.urdu_face = vorlan_core::lang::UrduFace::NotoNastaliq;
  ASSERT_TRUE(save(docx, write(script, three_pages(), read_fonts(VORLAN_FONTS_DIR))).has_value());
  // A profile of its own, so that a running instance or the user's settings
  // play no part.
  const auto converted = testing::run(
      {soffice->string(), "-env:UserInstallation=file://" + (scratch.path / "profile").string(),
       "--headless", "--norestore", "--convert-to", "pdf", "--outdir", scratch.path.string(),
       docx.string()},
      scratch.path / "office.log");
  ASSERT_EQ(converted.status, 0) << converted.output;
  const auto pdf = scratch.path / "script.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf)) << converted.output;

  const auto info = testing::run({pdfinfo->string(), pdf.string()}, scratch.path / "info.log");
  ASSERT_EQ(info.status, 0) << info.output;
  EXPECT_NE(info.output.find("Pages:"), std::string::npos);
  const auto pages_at = info.output.find("Pages:");
  ASSERT_NE(pages_at, std::string::npos) << info.output;
  EXPECT_EQ(std::stoi(info.output.substr(pages_at + 6)), 3) << info.output;

  // The embedded faces were taken up (the system has no Courier Prime of
  // its own), so their key and obfuscation were read back correctly.
  if (const auto pdffonts = testing::program("pdffonts")) {
    const auto fonts = testing::run({pdffonts->string(), pdf.string()}, scratch.path / "fonts.log");
    EXPECT_NE(fonts.output.find("CourierPrime-Regular"), std::string::npos) << fonts.output;
    EXPECT_NE(fonts.output.find("CourierPrime-Bold"), std::string::npos) << fonts.output;
    EXPECT_NE(fonts.output.find("NotoNastaliqUrdu"), std::string::npos) << fonts.output;
  }

  const auto text_file = scratch.path / "script.txt";
  const auto text = testing::run({pdftotext->string(), pdf.string(), text_file.string()},
                                 scratch.path / "text.log");
  ASSERT_EQ(text.status, 0) << text.output;
  const std::string got = testing::read_text(text_file);
  for (const char* wanted :
       {"THE LONG RAIN", "INT. HOUSE - DAY", "Nobody moves.", "ANNA", "BEN", "Not yet."}) {
    EXPECT_NE(got.find(wanted), std::string::npos) << wanted << " not in:\n" << got;
  }

  // The words stand where the pages put them (the listing is in points).
  const auto boxes_file = scratch.path / "boxes.html";
  const auto boxes = testing::run({pdftotext->string(), "-bbox", pdf.string(), boxes_file.string()},
                                  scratch.path / "boxes.log");
  ASSERT_EQ(boxes.status, 0) << boxes.output;
  const std::string listing = testing::read_text(boxes_file);
  const auto words = words_in(listing);
  const auto find = [&](std::string_view text) {
    for (const Word& w : words) {
      if (w.text == text) return w;
    }
    return Word{};
  };
  struct Expected {
    std::string_view word;
    double x_min;
    double y_min;  // the glyphs' top, a little below the line box's
  };
  const Expected expected[] = {{"Rain", 108, 96}, {"ANNA", 90, 140}, {"BEN", 324, 140}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.word);
    const Word w = find(e.word);
    ASSERT_GE(w.x_min, 0) << listing;
    EXPECT_NEAR(w.x_min, e.x_min, 3);
    EXPECT_NEAR(w.y_min, e.y_min, 8);
  }
  // The Urdu line is right-aligned: its words end at the right edge of the
  // text column (540 pt) and stay in the right half of the page. (They come
  // out in visual order, so they are not looked up by text.)
  const auto urdu_words = words_in(std::string_view(listing).substr(listing.rfind("<page")));
  ASSERT_FALSE(urdu_words.empty()) << listing;
  double left = 1e9;
  double right = -1;
  for (const Word& w : urdu_words) {
    left = std::min(left, w.x_min);
    right = std::max(right, w.x_max);
  }
  EXPECT_NEAR(right, 540, 6) << listing;
  EXPECT_GT(left, 306) << listing;
}

}  // namespace
}  // namespace vorlan_formats::docx
