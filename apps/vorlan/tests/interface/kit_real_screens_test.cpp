// Cards and chips holding the writer's own long names, drawn with a feature-length script at the
// window sizes, interface sizes and languages writers use: the rename card titled with a long
// character name, the comments popover with a comment that is one long link, and the export
// popover's highlight chips. Screenshots go to screens/.
#include <gtest/gtest.h>

#include <QImage>

#include "../app/look_shot.hpp"
#include "../support/app_support.hpp"
#include "interface/fit_text.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/icons.hpp"
#include "interface/kit/panel.hpp"
#include "interface/ui.hpp"

namespace vorlan {
namespace {

// The first block carrying a comment that is the long link.
std::size_t link_comment_block(const App& app) {
  const auto& blocks = app.editor.script.blocks;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    for (const auto& c : blocks[i].comments)
      if (c.text == test::kLongLink) return i;
  return 0;
}

constexpr const char* kUnbrokenLink =
    "https://archive.example.org/monsoonlettersfromthekarachigeneralpostofficesortinghall1947";

struct Screen {
  const char* name;
  void (*open)(App&, bool urdu);
};

const Screen kScreens[] = {
    {"rename",
     [](App& app, bool urdu) {
       (void)app.update(
           Message::start_rename(urdu ? test::kUrduLongCharacter : test::kLongCharacter));
     }},
    {"comments",
     [](App& app, bool) {
       // Before the fixture's link, one whose last part has no place to break at all.
       const std::size_t block = link_comment_block(app);
       auto& comments = app.editor.script.blocks[block].comments;
       comments.insert(comments.begin(), comments.front());
       comments.front().text = kUnbrokenLink;
       (void)app.update(Message::open_comments(block));
     }},
    {"export", [](App& app, bool) { (void)app.update(Message::toggle_export()); }},
};

TEST(KitRealScreens, LongNamesInCardsAndChips) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  const auto looks = test::real_looks();
  for (const auto& screen : kScreens) {
    for (std::size_t i = 0; i < looks.size(); ++i) {
      const auto& look = looks[i];
      const std::string name = std::string("kit-") + screen.name + "-" + look.name();
      SCOPED_TRACE(name);
      app.new_script_open = false;
      (void)app.update(Message::close_overlays());
      test::use_scaled_look(app, look);
      app.appearance = test::theme_of(i);
      app.toast_shown.reset();
      screen.open(app, look.urdu);
      const auto region = test::beside_rail(app, look);
      test::save_screen(test::look_shot(app, look, {.region = region}),
                        name + "-" + test::theme_name(app.appearance));
      if (std::string_view(screen.name) == "export") {
        // The highlight chips stand at the foot of the card's scrolled body.
        const float width = test::logical_size(look).width;
        const toolkit::Point card{look.urdu ? 200.0f : width - 200.0f, 300};
        test::save_screen(test::look_shot(app, look, {.region = region, .wheel = {{card, -600}}}),
                          name + "-chips-" + test::theme_name(app.appearance));
      }
    }
  }
}

// A title longer than its card, beside each of the head's other parts, in both directions: it is
// cut with "…" before it meets them or leaves the card.
TEST(KitRealScreens, APanelTitleKeepsToItsCard) {
  test::qt_app();
  const std::string title = std::string("Rename ") + test::kLongCharacter + " everywhere";
  const std::string urdu_title = std::string(test::kUrduLongCharacter) + " کا نام ہر جگہ بدلیں";
  for (const bool rtl : {false, true})
    for (const bool back : {false, true})
      for (const bool meta : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "rtl " << rtl << " back " << back << " meta " << meta);
        kit::Panel panel = kit::Panel::make(rtl).with_title(rtl ? urdu_title : title);
        panel.width = 340;
        panel.icon = kit::icons::cross();
        if (back) panel = std::move(panel).with_back(std::any(0), "Back");
        if (meta) panel.meta = ui::label("76 pages  ·  ≈ 76 min", toolkit::Color{}, 12);
        toolkit::UserInterface ui(test::text_defaults());
        ui.resize({400, 200});
        ui.rebuild(std::move(panel).card());
        (void)test::checked_render(ui, {});
      }
}

}  // namespace
}  // namespace vorlan
