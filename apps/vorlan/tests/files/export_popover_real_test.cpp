// The Export popover over a feature-length script in every look a writer uses: its format rows
// stand one height apart in both languages.
#include <gtest/gtest.h>

#include <QImage>

#include <toolkit/ui.hpp>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/real_content.hpp"
#include "interface/strings/strings.hpp"

namespace vorlan {
namespace {

// The middle of each laid-out text whose whole text (an Urdu label may start with a thin space)
// ends with `text`; a name stands in the middle of its row.
void middles_of(const toolkit::LayoutNode& node, float y, std::string_view text,
                std::vector<float>& out) {
  y += node.bounds.y;
  if (node.paragraph && node.paragraph->text().ends_with(text))
    out.push_back(y + node.bounds.height / 2);
  for (const auto& child : node.children) middles_of(child, y, text, out);
}

float middle_of(const toolkit::LayoutNode& root, std::string_view text) {
  std::vector<float> found;
  middles_of(root, 0, text, found);
  EXPECT_EQ(found.size(), 1u) << text;
  return found.empty() ? 0 : found.front();
}

TEST(ExportPopoverReal, TheFormatRowsAreOneHeightInBothLanguages) {
  test::qt_app();
  for (const bool urdu : {false, true}) {
    SCOPED_TRACE(urdu ? "ur" : "en");
    auto b = test::boot_app();
    App& app = b->app;
    app.new_script_open = false;
    app.update(Message::set_ui_language(urdu ? 1 : 0));
    test::open_feature_length(app, urdu);
    app.update(Message::toggle_export());
    toolkit::UserInterface ui(test::text_defaults());
    ui.resize({1366, 768});
    ui.rebuild(app.view());
    const auto& s = i18n::strings_for(app.ui_language);
    // PDF is chosen and carries its note; the four rows under it have no note.
    const float word = middle_of(ui.layout(), s.format_word);
    const float final_draft = middle_of(ui.layout(), s.format_final_draft);
    const float fountain = middle_of(ui.layout(), s.format_fountain);
    const float plain = middle_of(ui.layout(), s.format_plain_text);
    // A row and the list's spacing of 2: Figtree's 17 px line and the padding of 7 above and
    // below, + 2, in English; under Urdu every row is as tall as an Urdu name needs, Latin names
    // as well.
    const float pitch = urdu ? 43 : 33;
    EXPECT_NEAR(final_draft - word, pitch, 0.5f);
    EXPECT_NEAR(fountain - final_draft, pitch, 0.5f);
    EXPECT_NEAR(plain - fountain, pitch, 0.5f) << s.format_plain_text;
  }
}

TEST(ExportPopoverReal, EveryLook) {
  test::each_scaled_look([](App& app, const test::RealLook& look) {
    app.update(Message::toggle_export());
    ASSERT_TRUE(app.export_open);
    // The card stands at the reading end, 380 wide and 12 from the edge.
    const toolkit::Size size = test::logical_size(look);
    const toolkit::Rect card{look.urdu ? 12.0f : size.width - 392, 52, 380, size.height - 64};
    const QImage image = test::scaled_shot_within(app, look, card);
    test::save_screen(image, "export-real-" + look.name());
  });
}

}  // namespace
}  // namespace vorlan
