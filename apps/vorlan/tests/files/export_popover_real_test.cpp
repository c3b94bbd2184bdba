// The Export popover over a feature-length script in every look a writer uses: its format rows
// stand one height apart in both languages.
#include <gtest/gtest.h>

#include <QImage>

#include <toolkit/layout_check.hpp>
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

// An app over the feature-length script in the language, in a window of `size`, Export open.
std::unique_ptr<test::Booted> export_open(bool urdu, toolkit::Size size) {
  auto b = test::boot_app();
  App& app = b->app;
  app.new_script_open = false;
  app.update(Message::set_ui_language(urdu ? 1 : 0));
  test::open_feature_length(app, urdu);
  app.window_size = size;
  app.update(Message::toggle_export());
  return b;
}

TEST(ExportPopoverReal, TheFormatRowsAreOneHeightInBothLanguages) {
  test::qt_app();
  for (const bool urdu : {false, true}) {
    SCOPED_TRACE(urdu ? "ur" : "en");
    auto b = export_open(urdu, {1366, 768});
    App& app = b->app;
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

// In the smallest window the card's body scrolls; its bar keeps a strip of its own at the card's
// right, so that no row's text (an Urdu row starts there) lies under it.
TEST(ExportPopoverReal, TheScrollBarStandsBesideTheRows) {
  test::qt_app();
  for (const bool urdu : {false, true}) {
    SCOPED_TRACE(urdu ? "ur" : "en");
    const toolkit::Size size{880, 560};
    auto b = export_open(urdu, size);
    App& app = b->app;
    toolkit::UserInterface ui(test::text_defaults());
    ui.resize(size);
    for (int pass = 0; pass < 2; ++pass) ui.rebuild(app.view());
    ui.report_draws(true);
    test::save_screen(test::to_qimage(ui.render(app.theme())),
                      std::string("export-scrolled-") + (urdu ? "ur" : "en"));
    // The card, 380 wide and 12 from the reading-end edge, padded 18; the bar 10 wide at the
    // right of its body.
    const float card = urdu ? 12 : size.width - 392;
    const float bar = card + 380 - 18 - 10;
    std::size_t scrolled = 0;
    for (const auto& t : ui.draw_report().texts) {
      if (t.view == 0 || t.box.x < card || t.box.right() > card + 380) continue;
      const toolkit::Rect shown = t.ink.intersection(t.visible);
      if (shown.width <= 0 || shown.height <= 0) continue;
      ++scrolled;
      EXPECT_LE(shown.right(), bar + 0.5f) << t.text;
    }
    EXPECT_GT(scrolled, 5u) << "the body scrolls";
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
