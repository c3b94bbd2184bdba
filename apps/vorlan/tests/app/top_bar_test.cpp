// The bar over the canvas laid out at the widths where its middle is short of room: the
// document's name never runs under the clusters, and a cut name ends with "…".
#include <gtest/gtest.h>

#include <toolkit/ui.hpp>
#include <toolkit/widget.hpp>

#include "../annotations/annotation_support.hpp"
#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "../support/real_content.hpp"
#include "app/window/window.hpp"
#include "page/canvas.hpp"

namespace vorlan {
namespace {

struct Placed {
  std::string text;
  toolkit::Rect box;  // window coordinates
  float natural = 0;  // the width the text needs on its widest line
};

// Every laid-out text of a layout, with its box.
void placed_texts(const toolkit::LayoutNode& node, float x, float y, std::vector<Placed>& out) {
  x += node.bounds.x;
  y += node.bounds.y;
  if (node.paragraph)
    out.push_back({node.paragraph->text(),
                   {x, y, node.bounds.width, node.bounds.height},
                   node.paragraph->size().width});
  for (const auto& child : node.children) placed_texts(child, x, y, out);
}

const Placed* find(const std::vector<Placed>& all, std::string_view text) {
  for (const auto& p : all)
    if (p.text.find(text) != std::string::npos) return &p;
  return nullptr;
}

bool overlap(const toolkit::Rect& a, const toolkit::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(TopBar, TheNameStopsShortOfBothClusters) {
  test::qt_app();
  const std::string title = "The Monsoon Letters of a Long Summer in the Walled City";
  struct Case {
    float width;
    bool urdu;
    bool rail;
  };
  // 1046 is a 1360 px window at the Larger interface size.
  const Case cases[] = {{880, false, true},  {880, true, true},    {1360, false, false},
                        {1360, true, false}, {1100, false, false}, {700, false, false},
                        {1168, false, true}, {1168, true, true},   {1046, false, true},
                        {1046, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.width)) + (c.urdu ? " ur" : " en") + (c.rail ? " rail" : ""));
    auto b = test::boot_app();
    App& app = b->app;
    app.new_script_open = false;
    vorlan_core::script::Script s = test::two_scenes();
    s.title_page.fields = {vorlan_core::script::TitleField::make("Title", title)};
    test::install(app, std::move(s));
    (void)app.update(Message::set_ui_language(c.urdu ? 1 : 0));
    app.rail_shown = c.rail;

    toolkit::UserInterface ui(test::text_defaults());
    ui.resize({c.width, 44});
    ui.rebuild(view::top_bar(app, c.width));
    std::vector<Placed> texts;
    placed_texts(ui.layout(), 0, 0, texts);
    const Placed* name = find(texts, "The Monsoon");
    const Placed* english = find(texts, "EN");
    ASSERT_TRUE(name && english);
    EXPECT_FALSE(overlap(name->box, english->box)) << name->text;
    EXPECT_LE(name->natural, name->box.width + 0.5f) << "drawn whole: " << name->text;
    EXPECT_GE(name->box.x, 0.0f);
    EXPECT_LE(name->box.x + name->box.width, c.width);
    if (!name->text.ends_with(title)) {
      EXPECT_TRUE(name->text.ends_with("…")) << name->text;
    }
  }
}

// The feature-length script's long title in every look a writer uses: it shows, cut with "…",
// between the clusters, whatever room the rail and the Larger interface leave it.
TEST(TopBar, TheLongTitleShowsInEveryLook) {
  test::each_scaled_look([](App& app, const test::RealLook& look) {
    const toolkit::Rect strip = test::beside_rail(app, look);
    const QImage image = test::scaled_shot_within(app, look, {strip.x, 0, strip.width, 44});
    test::save_screen(image.copy(0, 0, image.width(), int(60 * look.ratio * look.scale())),
                      "top-bar-real-" + look.name());

    toolkit::UserInterface ui(test::text_defaults());
    ui.resize({strip.width, 44});
    ui.rebuild(view::top_bar(app, strip.width));
    std::vector<Placed> texts;
    placed_texts(ui.layout(), 0, 0, texts);
    const std::string title = look.urdu ? test::kUrduLongTitle : test::kLongTitle;
    // At 1024 px and 130 % with the rail only a couple of letters find room: "Th…".
    const std::string start = title.substr(0, look.urdu ? 4 : 2);
    const Placed* name = find(texts, start);
    const Placed* english = find(texts, "EN");
    ASSERT_TRUE(name && english) << "the title shows";
    if (!name->text.ends_with(title)) {
      EXPECT_TRUE(name->text.ends_with("…")) << name->text;
    }
    EXPECT_FALSE(overlap(name->box, english->box)) << name->text;
    EXPECT_LE(name->natural, name->box.width + 0.5f) << "drawn whole: " << name->text;
  });
}

}  // namespace
}  // namespace vorlan
