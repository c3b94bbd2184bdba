// Notices beside open panels with a feature-length script and its long names, at the window
// sizes, interface sizes and languages writers use, and in the smallest window: the notice stands
// clear of the profile card beside the rail and of the Settings card, and its message leaves its
// button the button's whole width. Screenshots go to screens/.
#include <gtest/gtest.h>

#include <QImage>

#include <toolkit/layout_check.hpp>

#include "../support/app_support.hpp"
#include "annotations/memo_panel.hpp"
#include "app/window/window.hpp"
#include "interface/kit/btn.hpp"
#include "interface/strings/strings.hpp"
#include "look_shot.hpp"

namespace vorlan {
namespace {

// The box of the last drawn text that holds `part`: the notice is drawn over everything else.
std::optional<toolkit::Rect> box_of(const toolkit::DrawReport& report, std::string_view part) {
  std::optional<toolkit::Rect> box;
  for (const auto& t : report.texts)
    if (t.text.find(part) != std::string::npos) box = t.box;
  return box;
}

bool meet(const toolkit::Rect& a, const toolkit::Rect& b) {
  return !test::apart(a, b);
}

struct Case {
  const char* name;
  bool settings;  // else the profile beside the rail
};

std::vector<test::RealLook> looks_and_smallest() {
  auto looks = test::real_looks();
  for (const bool urdu : {false, true})
    looks.push_back({.width = 880, .height = 560, .ui_scale = 100, .urdu = urdu});
  return looks;
}

TEST(ToastRealScreens, ClearOfTheOpenPanelWithItsButtonWhole) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  const auto looks = looks_and_smallest();
  for (const Case c : {Case{"profile", false}, Case{"settings", true}}) {
    for (std::size_t i = 0; i < looks.size(); ++i) {
      const auto& look = looks[i];
      const std::string name = std::string("toast-") + c.name + "-" + look.name();
      SCOPED_TRACE(name);
      app.new_script_open = false;
      (void)app.update(Message::close_overlays());
      test::use_scaled_look(app, look);
      app.appearance = test::theme_of(i);
      app.rail_shown = true;
      app.focus_mode = false;
      const auto& s = i18n::strings_for(app.ui_language);
      const char* person = look.urdu ? test::kUrduLongCharacter : test::kLongCharacter;
      std::string message;
      std::string_view button;
      if (c.settings) {
        (void)app.update(Message::toggle_settings());
        message = s.exported(std::string(look.urdu ? test::kUrduLongTitle : test::kLongTitle) +
                             " — " + person + ".pdf");
        app.toast(message, ToastAction{ToastAction::Reveal{"/tmp/monsoon.pdf"}}, true);
        button = s.show;
      } else {
        (void)app.update(Message::open_profile(person));
        message = s.renamed(app.ui_language, person, person, 127);
        app.toast(message, std::nullopt, true);
      }
      ASSERT_TRUE(app.toast_shown);
      app.toast_shown->expires.reset();  // a notice that stays, with its close button

      // The notice's own faults, and those of texts it meets; the panels have screen tests of
      // their own.
      const std::string first = message.substr(0, message.find(' '));
      const auto notice = [&](std::string_view text) {
        return text.find(first) != std::string_view::npos ||
               (!button.empty() && text.find(button) != std::string_view::npos);
      };
      toolkit::DrawReport report;
      const auto keep = [&](const toolkit::LayoutFault& f) {
        return notice(f.text) || notice(f.other);
      };
      test::save_screen(test::look_shot(app, look, {.report = &report, .keep = keep}),
                        name + "-" + test::theme_name(app.appearance));

      // The card: the profile's beside the rail, Settings' at the end side, 420 wide.
      const toolkit::Size size = test::logical_size(look);
      const float top = view::popover_top(app), bottom = size.height - 12;
      toolkit::Rect card;
      if (c.settings) {
        card = {look.urdu ? 12 : size.width - 12 - 420, top, 420, bottom - top};
      } else {
        const float from = view::memo_place(app, true).offset;
        card = {look.urdu ? size.width - from - 380 : from, top, 380, bottom - top};
      }
      // The notice stands on screen, clear of the card.
      const auto shown = box_of(report, first);
      ASSERT_TRUE(shown) << "the notice is drawn";
      EXPECT_FALSE(meet(*shown, card)) << "the notice covers the card";
      if (!button.empty()) {
        const auto at = box_of(report, button);
        ASSERT_TRUE(at);
        kit::Btn b = kit::btn(look.urdu, kit::BtnKind::Link, button);
        b.size = kit::BtnSize::Small;
        EXPECT_GE(at->width + 2 * 10 + 1, kit::width_of(b)) << "the button keeps its width";
        EXPECT_FALSE(meet(*at, card));
      }
      app.toast_shown.reset();
    }
  }
}

}  // namespace
}  // namespace vorlan
