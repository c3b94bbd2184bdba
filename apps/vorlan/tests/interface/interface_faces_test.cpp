// What Qt draws for the interface's labels and fields: the bundled faces at the weight and size
// asked, whatever the system has installed, with the glyphs HarfBuzz gives the bundled file under
// the text's language (Urdu's own digit forms among them).
#include <hb.h>

#include <gtest/gtest.h>

#include <toolkit/layout_check.hpp>
#include <toolkit/text_glyphs.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "interface/face_check.hpp"
#include "interface/faces.hpp"
#include "interface/field/field.hpp"
#include "interface/theme/chrome_fonts.hpp"
#include "interface/ui.hpp"
#include "ui_support.hpp"

namespace vorlan {
namespace {

using Bytes = std::vector<std::uint8_t>;
using toolkit::Weight;

const std::filesystem::path kFonts = VORLAN_FONTS_DIR;

// Glyph ids as HarfBuzz's own font functions shape the text in one direction
// and script with the language.
std::vector<std::uint32_t> harfbuzz(const Bytes& font, std::string_view text, bool rtl,
                                    const char* language) {
  hb_blob_t* blob =
      hb_blob_create(reinterpret_cast<const char*>(font.data()), unsigned(font.size()),
                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* hb_font = hb_font_create(face);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
  hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, rtl ? HB_SCRIPT_ARABIC : HB_SCRIPT_LATIN);
  hb_buffer_set_language(buffer, hb_language_from_string(language, -1));
  hb_shape(hb_font, buffer, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
  std::vector<std::uint32_t> out;
  for (unsigned i = 0; i < n; ++i) out.push_back(info[i].codepoint);
  hb_buffer_destroy(buffer);
  hb_font_destroy(hb_font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

const toolkit::Paragraph* first_paragraph(const toolkit::LayoutNode& node) {
  if (node.paragraph) return node.paragraph.get();
  for (const auto& child : node.children)
    if (const auto* p = first_paragraph(child)) return p;
  return nullptr;
}

// The glyphs drawn for an element's first text, in visual order.
std::vector<toolkit::PlacedGlyph> drawn(toolkit::Element element) {
  test::qt_app();
  toolkit::UserInterface ui(test::text_defaults());
  ui.resize({1200, 200});
  ui.rebuild(toolkit::row({std::move(element)}));
  const toolkit::Paragraph* paragraph = first_paragraph(ui.layout());
  if (!paragraph) return {};
  auto glyphs = toolkit::glyphs(*paragraph, 0);
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const auto& a, const auto& b) { return a.x < b.x; });
  return glyphs;
}

toolkit::Element text(std::string_view words, toolkit::Font font, float size) {
  return toolkit::rich_text(
      {toolkit::Span{.text = std::string(words), .font = std::move(font), .size = size}},
      {.wrapping = toolkit::Wrapping::None});
}

struct Case {
  const char* what;
  toolkit::Element element;
  const char* file;  // the bundled file the glyphs must come from
  std::string family;
  int weight;
  float size;
  const char* words;  // the text HarfBuzz shapes
  bool rtl;
};

TEST(InterfaceFaces, LabelsAndFieldsAreDrawnInTheBundledFacesAtTheSizeAsked) {
  const std::string figtree(ui::kFigtree), arabic(ui::kInterfaceArabic);
  const char* const urdu = "۱۴ جنوری ۶۷";
  std::vector<Case> cases;
  cases.push_back({"label", ui::label("Birthday party", {0, 0, 0, 1}, 15), "ui/Figtree-Regular.ttf",
                   figtree, 400, 15, "Birthday party", false});
  cases.push_back({"medium", text("Birthday party", ui::figtree(Weight::Medium), 14.5f),
                   "ui/Figtree-Medium.ttf", figtree, 500, 14.5f, "Birthday party", false});
  cases.push_back({"strong", ui::strong("Birthday party", {0, 0, 0, 1}, 15.5f),
                   "ui/Figtree-SemiBold.ttf", figtree, 600, 15.5f, "Birthday party", false});
  cases.push_back({"bold", text("Birthday party", ui::figtree(Weight::Bold), 13),
                   "ui/Figtree-Bold.ttf", figtree, 700, 13, "Birthday party", false});
  // A label's Urdu: its face and size as the label sets them (without the marks it adds).
  cases.push_back({"Urdu label", text(urdu, ui::arabic_font(), ui::urdu_size(13)),
                   "ui/NotoSansArabic-Regular.ttf", arabic, 400, ui::urdu_size(13), urdu, true});
  cases.push_back(
      {"Urdu field",
       toolkit::rich_text(field::spans_by_script(urdu, 14), {.wrapping = toolkit::Wrapping::None}),
       "ui/NotoSansArabic-Regular.ttf", arabic, 400, 15.5f, urdu, true});
  cases.push_back({"Urdu bold", text(urdu, {arabic, Weight::Bold, false}, 15),
                   "ui/NotoSansArabic-Bold.ttf", arabic, 700, 15, urdu, true});
  cases.push_back({"Urdu semibold", text(urdu, {arabic, Weight::Semibold, false}, 14.5f),
                   "ui/NotoSansArabic-Bold.ttf", arabic, 700, 14.5f, urdu, true});
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto glyphs = drawn(std::move(c.element));
    ASSERT_FALSE(glyphs.empty());
    std::vector<std::uint32_t> ids;
    for (const auto& g : glyphs) {
      EXPECT_EQ(g.family, c.family);
      EXPECT_EQ(g.weight, c.weight);
      EXPECT_FLOAT_EQ(g.size, c.size);
      ids.push_back(g.id);
    }
    // The file as it is bundled, unedited: the edits change no glyph Urdu's rules choose.
    const auto file = chrome_fonts(kFonts, c.file);
    ASSERT_TRUE(file);
    std::vector<std::uint32_t> expected = harfbuzz(*file, c.words, c.rtl, c.rtl ? "ur" : "en");
    // One HarfBuzz buffer sets the digits of a right-to-left text in its own order, where the
    // layout turns them left to right: the same glyphs, whatever their order.
    if (c.rtl) {
      std::ranges::sort(ids);
      std::ranges::sort(expected);
    }
    EXPECT_EQ(ids, expected);
    if (c.rtl) {
      // Persian forms of ۴ ۶ ۷ would pass for Urdu ones in a test that shaped only letters.
      auto persian = harfbuzz(*file, c.words, true, "fa");
      std::ranges::sort(persian);
      EXPECT_NE(ids, persian);
    }
  }
}

TEST(InterfaceFaces, TheLayoutCheckFailsWordsInAForeignFace) {
  test::qt_app();
  struct Row {
    const char* what;
    toolkit::Element element;
    bool fault;
  };
  Row rows[] = {
      {"Figtree", ui::label("Scene heading", {0, 0, 0, 1}, 14), false},
      {"Latin in a system face", text("Scene heading", {"DejaVu Sans"}, 14), true},
      {"Latin in the Urdu face", text("Scene heading", {std::string(ui::kInterfaceArabic)}, 14),
       true},
      {"Urdu in the interface's face", ui::label("منظر", {0, 0, 0, 1}, 14), false},
      {"Urdu in the system's copy", text("منظر", {"Noto Sans Arabic"}, 14), true},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.what);
    toolkit::UserInterface ui(test::text_defaults());
    ui.resize({600, 100});
    ui.rebuild(toolkit::row({std::move(row.element)}));
    ui.report_draws(true);
    (void)ui.render(toolkit::Theme{});
    bool found = false;
    for (const auto& fault : toolkit::check_layout(ui.draw_report(), ui::face_check()))
      found |= fault.kind == toolkit::LayoutFaultKind::MissingLetters;
    EXPECT_EQ(found, row.fault);
  }
}

}  // namespace
}  // namespace vorlan
