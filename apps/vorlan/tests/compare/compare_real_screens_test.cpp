// The comparison screen over a feature-length script, in every window size, interface size and
// language a writer uses; its subtitle names the version and says how old it is.
#include <gtest/gtest.h>

#include <QImage>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/real_content.hpp"
#include "compare/compare_screen.hpp"

namespace vorlan {
namespace {

using vorlan_core::script::Block;
using K = vorlan_core::element::ElementKind;

void collect_texts(const toolkit::Element& e, std::vector<std::string>& out) {
  if (const auto* t = std::get_if<toolkit::TextData>(&e.props)) {
    std::string joined;
    for (const auto& span : t->spans) joined += span.text;
    out.push_back(std::move(joined));
  }
  for (const auto& child : e.children) collect_texts(child, out);
}

bool shows(const toolkit::Element& root, std::string_view text) {
  std::vector<std::string> all;
  collect_texts(root, all);
  // An Urdu label may start with a thin space that sets its first letter clear of the edge.
  return std::ranges::any_of(all, [&](const std::string& t) { return t.ends_with(text); });
}

// The open script with a rewritten line, a cut line and a new one, set beside the version it
// was; the version was kept two hours ago.
void open_comparison(App& app, bool urdu) {
  const auto old = app.editor.script;
  auto& blocks = app.editor.script.blocks;
  blocks[1].text += urdu ? " دروازہ کھلتا ہے۔" : " The door bangs open.";
  blocks.erase(blocks.begin() + 10);
  blocks.insert(blocks.begin() + 20,
                Block::make(K::Action, urdu ? "بجلی چلی جاتی ہے۔" : "The lights go out."));
  app.clock.pinned_unix = 1'800'000'000;
  app.compare = compare::Compare::make(7, urdu ? "چینل کو بھیجا گیا مسودہ" : "Sent to the channel",
                                       1'800'000'000 - 2 * 3600, old, blocks);
}

TEST(CompareRealScreens, TheSubtitleSaysHowOldTheVersionIs) {
  test::qt_app();
  const struct {
    bool urdu;
    const char* subtitle;
  } cases[] = {
      {false, "Since “Sent to the channel”  ·  2 hours ago"},
      {true, "“چینل کو بھیجا گیا مسودہ” کے بعد، ۲ گھنٹے پہلے"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.urdu ? "ur" : "en");
    auto b = test::boot_app();
    App& app = b->app;
    app.new_script_open = false;
    app.update(Message::set_ui_language(c.urdu ? 1 : 0));
    test::open_feature_length(app, c.urdu);
    open_comparison(app, c.urdu);
    EXPECT_TRUE(shows(app.view(), c.subtitle));
  }
}

TEST(CompareRealScreens, EveryLook) {
  test::qt_app();
  std::uint8_t appearance = 1;
  for (const test::RealLook& look : test::real_looks()) {
    SCOPED_TRACE(look.name());
    auto b = test::boot_app();
    App& app = b->app;
    app.new_script_open = false;
    test::use_scaled_look(app, look);
    app.appearance = appearance;
    open_comparison(app, look.urdu);
    const QImage image = test::scaled_shot_within(app, look, test::beside_rail(app, look));
    test::save_screen(image, "compare-real-" + look.name() + "-" +
                                 (appearance == 1   ? "light"
                                  : appearance == 2 ? "dark"
                                                    : "sepia"));
    appearance = appearance % 3 + 1;
  }
}

}  // namespace
}  // namespace vorlan
