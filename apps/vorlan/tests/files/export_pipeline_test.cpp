// The export paths end to end: a Fountain text is read, typeset, and written
// as PDF and as Word, so that the libraries are known to fit together.
#include <vorlan_core/print.hpp>
#include <vorlan_formats/docx.hpp>
#include <vorlan_formats/docx_font.hpp>
#include <vorlan_formats/fountain.hpp>
#include <vorlan_layout/print.hpp>
#include <vorlan_layout/typeset.hpp>
#include <vorlan_pdf/export.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace vorlan_layout;

constexpr std::string_view kFountain =
    "Title: The Long Night\n"
    "Author: A. Writer\n"
    "\n"
    "INT. KITCHEN - NIGHT\n"
    "\n"
    "Rain hammers the window.\n"
    "\n"
    "AHMED\n"
    "Is anyone there?\n"
    "\n"
    "AHMED\n"
    "وہ آہستہ سے دروازہ کھولتی ہے۔\n"
    "\n"
    "CUT TO:\n";

bool contains(const std::vector<std::uint8_t>& bytes, std::string_view needle) {
  // Compared as bytes: `char` is signed, so UTF-8 lead bytes would never match.
  return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end(),
                     [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }) !=
         bytes.end();
}

TEST(ExportPipeline, FountainToPdfAndWord) {
  const auto script = vorlan_formats::fountain::parse(kFountain);
  ASSERT_FALSE(script.blocks.empty());
  typeset::Typesetter typesetter(fonts::font_context(VORLAN_FONTS_DIR, false), fonts::FontSet{});
  const typeset::Document document = typesetter.typeset(script);
  ASSERT_EQ(document.pages.size(), 2u);  // the title page and one script page

  const vorlan_pdf::Part part{"The Long Night", &document, {}};
  const auto pdf = vorlan_pdf::export_parts({&part, 1}, {}, nullptr);
  ASSERT_TRUE(pdf.has_value()) << vorlan_pdf::message(pdf.error());
  EXPECT_TRUE(contains(*pdf, "%PDF-"));
  EXPECT_TRUE(contains(*pdf, "/Count 2"));

  const vorlan_core::print::Print print = vorlan_layout::print::print(document, script);
  EXPECT_EQ(print.pages.size(), document.pages.size());
  const auto word = vorlan_formats::docx::write(script, print,
                                                vorlan_formats::docx::read_fonts(VORLAN_FONTS_DIR));
  ASSERT_GE(word.size(), 4u);
  EXPECT_TRUE(std::equal(word.begin(), word.begin() + 2, "PK"));
  // Entries are stored, not deflated, so the body's text is in the archive as it stands.
  EXPECT_TRUE(contains(word, "Rain hammers the window."));
  EXPECT_TRUE(contains(word, "دروازہ"));
}

}  // namespace
