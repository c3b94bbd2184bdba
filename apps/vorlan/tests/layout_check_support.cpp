// The layout check every screen test runs on what it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include <toolkit/layout_check.hpp>

#include "ui_support.hpp"

namespace vorlan::test {
namespace {

// Screens whose faults are known and not yet mended: their faults are printed,
// not failed. Keep this short; mend a screen and take it off.
constexpr std::string_view kKnownFaults[] = {
    // A letter whose ink reaches past its advance at a line's start (a heh in the
    // assistant key card's Urdu paragraph, the "J" of a tutorial lesson title) is
    // cut by 1.6-2 px where a clip stands flush with the text.
    "AssistantScreens.CardFacesAndATaskUnderWay",
    "ReadScreens.TheKeysPopoverWithAndWithoutAKey",
    "PopoverScreens.TutorialChapters",
};

bool known(std::string_view test) {
  return std::find(std::begin(kKnownFaults), std::end(kKnownFaults), test) !=
         std::end(kKnownFaults);
}

}  // namespace

QImage checked_render(toolkit::UserInterface& ui, const toolkit::Theme& theme) {
  ui.report_draws(true);
  QImage image = to_qimage(ui.render(theme));
  const toolkit::LayoutCheckOptions options{
      .right_to_left_families = {"Noto Sans Arabic", "Noto Nastaliq Urdu", "Gulzar"}};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name =
      info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
  for (const auto& fault : toolkit::check_layout(ui.draw_report(), options)) {
    if (known(name))
      std::printf("known layout fault: %s\n", toolkit::describe(fault).c_str());
    else
      ADD_FAILURE() << "layout: " << toolkit::describe(fault);
  }
  ui.report_draws(false);
  return image;
}

}  // namespace vorlan::test
