// The interface sets Urdu in the Nastaliq page face as HarfBuzz shapes the bundled face with
// Urdu's rules (as the page view does): the same glyphs at the same places, whatever the
// locale; and the font edits that make it so stay inside the data they are given.
#include <hb.h>

#include <gtest/gtest.h>

#include <toolkit/text_glyphs.hpp>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "interface/faces.hpp"
#include "interface/theme/chrome_fonts.hpp"
#include "interface/theme/face_edits.hpp"
#include "interface/ui.hpp"
#include "ui_support.hpp"

namespace vorlan {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path kFonts = VORLAN_FONTS_DIR;

// Dots, joins, keheh and heh forms, yeh barree, and a sentence with spaces.
const char* const kWords[] = {
    "اندرونی", "بیرونی", "حامد", "گھر",  "صحن میں بارش ہو رہی ہے",
    "کھینچتے", "بھیجتے", "نہیں", "چائے", "حامد بعد گھر",
};

// One placed glyph, in the form both sides are brought to before they are compared: glyph number
// and position in pixels, y growing downwards.
struct Glyph {
  std::uint32_t id = 0;
  float x = 0, y = 0;
};

// HarfBuzz with its own font functions, right to left, in the order a shaper hands a
// right-to-left run over (logical), pen positions plus offsets in pixels, y down.
std::vector<Glyph> harfbuzz(const Bytes& font, std::string_view text, const char* language,
                            float pixels) {
  // The blob borrows the bytes without copying them and has no destroy callback, so font must live
  // until the blob is destroyed below.
  hb_blob_t* blob =
      hb_blob_create(reinterpret_cast<const char*>(font.data()), unsigned(font.size()),
                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* hb_font = hb_font_create(face);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
  hb_buffer_set_direction(buffer, HB_DIRECTION_RTL);
  hb_buffer_set_script(buffer, HB_SCRIPT_ARABIC);
  // The language decides which of the font's language rules apply, so it is the one input the
  // tests vary. The -1 says that the string ends at its null byte.
  hb_buffer_set_language(buffer, hb_language_from_string(language, -1));
  hb_shape(hb_font, buffer, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
  // A new HarfBuzz font works in font units, so this factor brings advances and offsets to pixels:
  // at 20 pixels and 1000 units to the em, one unit is 0.02.
  const float scale = pixels / float(hb_face_get_upem(face));
  std::vector<Glyph> out;
  float pen = 0;
  for (unsigned i = 0; i < n; ++i) {
    // HarfBuzz counts y upwards, hence the minus sign. The offset moves this glyph alone; only the
    // advance below moves the pen on.
    out.push_back({info[i].codepoint, (pen + float(pos[i].x_offset)) * scale,
                   -float(pos[i].y_offset) * scale});
    pen += float(pos[i].x_advance);
  }
  hb_buffer_destroy(buffer);
  hb_font_destroy(hb_font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  // HarfBuzz returns a right-to-left run from left to right, so the list is turned round to get
  // logical order.
  return {out.rbegin(), out.rend()};
}

std::vector<std::uint32_t> ids(const std::vector<Glyph>& glyphs) {
  std::vector<std::uint32_t> out;
  for (const auto& g : glyphs) out.push_back(g.id);
  return out;
}

// Searches depth first and gives null where no node has a paragraph. The node owns the result, so
// the interface must outlive it.
const toolkit::Paragraph* first_paragraph(const toolkit::LayoutNode& node) {
  if (node.paragraph) return node.paragraph.get();
  for (const auto& child : node.children)
    if (const auto* p = first_paragraph(child)) return p;
  return nullptr;
}

// A missing font is reported here with its name, and the empty bytes let the function still
// return; an ASSERT cannot be used in a function that returns a value.
Bytes bundled(std::string_view name) {
  auto bytes = chrome_fonts(kFonts, name);
  EXPECT_TRUE(bytes) << name;
  return bytes.value_or(Bytes{});
}

TEST(NastaliqShaping, TheInterfaceSetsUrduAsHarfBuzzShapesTheBundledFace) {
  test::qt_app();
  const Bytes face = bundled(kNastaliqFont);
  for (const float size : {12.0f, 16.0f}) {
    for (const char* word : kWords) {
      SCOPED_TRACE(testing::Message() << word << " at " << size);
      toolkit::UserInterface ui(test::text_defaults());
      ui.resize({1000, 200});
      ui.rebuild(toolkit::row({ui::page_text(word, toolkit::Color{0, 0, 0, 1}, false, true,
                                             toolkit::Wrapping::None, size, 1000)}));
      const toolkit::Paragraph* paragraph = first_paragraph(ui.layout());
      ASSERT_NE(paragraph, nullptr);
      std::vector<Glyph> drawn;
      // Glyphs set in another family are left out, so only the Nastaliq face is compared.
      for (const auto& g : toolkit::glyphs(*paragraph, 0))
        if (g.family == ui::kInterfaceNastaliq) drawn.push_back({g.id, g.x, g.y});
      // The page face is set a quarter larger and rounded to whole pixels: 12 becomes 15 and 16
      // becomes 20.
      const std::vector<Glyph> expected = harfbuzz(face, word, "ur", std::round(1.25f * size));
      // Equal ids also mean equal lengths, which the loop and the two first elements rely on.
      ASSERT_EQ(ids(drawn), ids(expected));
      // The text stands somewhere in a wide box while HarfBuzz starts at 0, so x is compared
      // relative to the first glyph. y is compared as it is.
      const float dx = drawn[0].x - expected[0].x;
      for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_NEAR(drawn[i].x - dx, expected[i].x, 0.3f) << "glyph " << i;
        EXPECT_NEAR(drawn[i].y, expected[i].y, 0.3f) << "glyph " << i;
      }
    }
  }
}

TEST(NastaliqShaping, ArabicScriptFacesTakeUrdusRulesWhateverTheLanguage) {
  const Bytes original = bundled(kNastaliqFont);
  // Without the edit a Persian or Arabic locale would choose other forms.
  ASSERT_NE(ids(harfbuzz(original, "چائے", "fa", 15)), ids(harfbuzz(original, "چائے", "ur", 15)));
  std::vector<std::string> texts(std::begin(kWords), std::end(kWords));
  texts.push_back("۱۲۳۴۵۶۷۸۹۰");  // Urdu digit forms
  for (const auto name : {kNastaliqFont, kUrduInterfaceFont}) {
    const Bytes before = bundled(name);
    const auto edited = interface_font(kFonts, name);
    ASSERT_TRUE(edited);
    for (const auto& text : texts)
      for (const char* language : {"fa", "ar", "en", "ur"}) {
        SCOPED_TRACE(testing::Message() << name << " " << text << " " << language);
        // The unedited face under Urdu is the measure for the edited face under all four
        // languages, including Urdu itself.
        EXPECT_EQ(ids(harfbuzz(*edited, text, language, 15)),
                  ids(harfbuzz(before, text, "ur", 15)));
      }
  }
}

TEST(FaceEdits, AnchorsTurnToCoordinatesOnce) {
  Bytes face = bundled(kNastaliqFont);
  EXPECT_GT(anchors_to_coordinates(face), 80u);
  // A second run finds nothing left to turn, so the edit can be repeated without harm.
  EXPECT_EQ(anchors_to_coordinates(face), 0u);
  Bytes sans = bundled(kUrduInterfaceFont);
  const Bytes before = sans;
  (void)anchors_to_coordinates(sans);
  EXPECT_EQ(sans.size(), before.size());
}

TEST(FaceEdits, StayInsideTruncatedOrForeignData) {
  const Bytes face = bundled(kNastaliqFont);
  ASSERT_GT(face.size(), 1000u);
  std::vector<Bytes> inputs{{}, {0, 1, 0}, Bytes(12, 0xFF)};
  // The step is the size divided by 97, so about 97 prefixes are tried. A font of fewer than 97
  // bytes would make the step 0 and the loop endless; the assertion on the size rules that out.
  for (std::size_t cut = 7; cut < face.size(); cut += face.size() / 97)
    inputs.emplace_back(face.begin(), face.begin() + std::ptrdiff_t(cut));
  Bytes scrambled = face;
  // The first 300 bytes stay as they are; after them every seventh byte is changed.
  for (std::size_t i = 300; i < scrambled.size(); i += 7) scrambled[i] ^= 0x5A;
  inputs.push_back(std::move(scrambled));
  for (Bytes& d : inputs) {
    SCOPED_TRACE(d.size());
    const std::size_t size = d.size();
    (void)anchors_to_coordinates(d);
    (void)keep_one_language(d, "arab", "URD ");
    EXPECT_EQ(d.size(), size);
    const Bytes before = d;
    // A rename that reports failure must have left every byte alone, not stopped half way.
    if (!rename_family(d, "Family")) {
      EXPECT_EQ(d, before);
    }
  }
  Bytes whole = face;
  // The face has no such language, so nothing is edited and the bytes stay equal.
  EXPECT_EQ(keep_one_language(whole, "arab", "XYZ "), 0);
  EXPECT_EQ(whole, face);
}

}  // namespace
}  // namespace vorlan
