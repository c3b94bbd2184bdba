// The assistant and voice keys popover, with no key stored, over a feature-length script in
// every look a writer uses: each key field shows its whole placeholder.
#include <gtest/gtest.h>

#include <QImage>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/real_content.hpp"
#include "ai/ai.hpp"
#include "interface/field/field.hpp"

namespace vorlan {
namespace {

// With a key but no connection, the model list has failed: its message stands under the Fast/Best
// choice, which keeps its whole width on the card.
TEST(KeysPopoverReal, AFailedModelListKeepsTheChoiceOnTheCard) {
  test::each_scaled_look([](App& app, const test::RealLook& look) {
    app.ai.stored = std::optional<std::string>("AIzaSyTest0123456789abcdefghijklmnopq");
    app.update(Message::toggle_ai_settings());
    ASSERT_TRUE(app.ai_settings_open);
    app.ai.models = ai::Failed{ai::gemini::Network{}};  // as the list's request comes back
    const toolkit::Size size = test::logical_size(look);
    const toolkit::Rect card{look.urdu ? 12.0f : size.width - 432, 52, 420, size.height - 64};
    const QImage image = test::scaled_shot_within(app, look, card);
    test::save_screen(image, "keys-no-connection-" + look.name());
  });
}

TEST(KeysPopoverReal, EveryLook) {
  test::each_scaled_look([](App& app, const test::RealLook& look) {
    app.update(Message::toggle_ai_settings());
    ASSERT_TRUE(app.ai_settings_open);
    // The card stands at the reading end, 420 wide and 12 from the edge.
    const toolkit::Size size = test::logical_size(look);
    const toolkit::Rect card{look.urdu ? 12.0f : size.width - 432, 52, 420, size.height - 64};
    const QImage image = test::scaled_shot_within(app, look, card);
    test::save_screen(image, "keys-real-" + look.name());
  });
}

}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {

// Each field of the tree with the room its text has, as its last layout left them.
void fields(const toolkit::Tree& tree, std::vector<const field::State*>& out) {
  if (const auto* state = std::any_cast<field::State>(&tree.state)) out.push_back(state);
  for (const auto& child : tree.children) fields(child, out);
}

TEST(KeysPopoverReal, BothKeyFieldsHoldTheirWholePlaceholder) {
  test::qt_app();
  for (const bool urdu : {false, true}) {
    SCOPED_TRACE(urdu ? "ur" : "en");
    auto b = test::boot_app();
    App& app = b->app;
    app.new_script_open = false;
    app.update(Message::set_ui_language(urdu ? 1 : 0));
    app.window_size = toolkit::Size{788, 538};  // 1024×700 at the Larger size
    app.update(Message::toggle_ai_settings());
    toolkit::UserInterface ui(test::text_defaults());
    ui.resize(*app.window_size);
    ui.rebuild(app.view());
    ui.rebuild(app.view());
    std::vector<const field::State*> found;
    fields(ui.tree(), found);
    ASSERT_EQ(found.size(), 2u) << "the Google AI and the ElevenLabs key fields";
    for (const auto* f : found) {
      ASSERT_TRUE(f->placeholder.paragraph);
      EXPECT_LE(f->placeholder.paragraph->size().width, f->text_box.width)
          << f->placeholder.paragraph->text();
    }
  }
}

}  // namespace
}  // namespace vorlan
