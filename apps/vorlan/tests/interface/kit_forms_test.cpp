/*
 * Clicks controls in an interface that is never drawn and checks the messages they send. One
 * interface serves all the cases: each rebuilds it with a new control, presses a node found by its
 * child indices in the layout, and reads back what was sent. The paths therefore follow how each
 * control nests its parts and change with it.
 */
#include "interface/kit/forms.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "interface/kit/tags.hpp"
#include "ui_support.hpp"

namespace vorlan::kit {
namespace {

using Tag = Message::Tag;

// Presses the centre of the node at the path and returns the messages sent.
std::vector<Message> press(toolkit::UserInterface& ui, std::initializer_list<int> path) {
  const toolkit::Point p = test::rect_at(ui.layout(), path).center();
  // The move comes first because hovering sends messages too: the tray case below expects its
  // hover message from this step.
  ui.dispatch(toolkit::event::PointerMoved{p});
  ui.dispatch(toolkit::event::PointerPressed{toolkit::MouseButton::Left, p});
  ui.dispatch(toolkit::event::PointerReleased{toolkit::MouseButton::Left, p});
  std::vector<Message> out;
  // The cast throws if a control sent anything but a Message, so a wrong type fails the test as
  // well.
  for (std::any& m : ui.take_messages()) out.push_back(std::any_cast<Message>(m));
  return out;
}

TEST(KitForms, ControlsSendTheApplicationsMessages) {
  test::qt_app();
  toolkit::UserInterface ui(test::text_defaults());
  ui.resize({400, 300});

  // The switch is off and its callback receives the state it would change to, hence true below.
  ui.rebuild(toolkit::row({switch_(false, &Message::set_contrast)}));
  auto sent = press(ui, {0});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].tag, Tag::SetContrast);
  EXPECT_TRUE(sent[0].get<Tag::SetContrast>());

  ui.rebuild(toolkit::row({switch_(true, Message::toggle_typewriter())}));
  sent = press(ui, {0});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].tag, Tag::ToggleTypewriter);

  const std::pair<bool, std::string_view> scope[] = {{false, "This episode"},
                                                     {true, "Every episode"}};
  ui.rebuild(toolkit::column({tabs(false, scope, false, &Message::set_export_every_episode)},
                             {.width = toolkit::Fill}));
  // The last index picks the second tab, whose value in scope is true.
  sent = press(ui, {0, 0, 1});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].tag, Tag::SetExportEveryEpisode);
  EXPECT_TRUE(sent[0].get<Tag::SetExportEveryEpisode>());

  ui.rebuild(sheet(toolkit::space(toolkit::Fixed(50), toolkit::Fixed(50)), 100, 200));
  sent = press(ui, {0});  // the backdrop
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].tag, Tag::CloseOverlays);

  ui.rebuild(tray(false, 0, tags::kNoHover, 12));
  // The tray is the root here, so one index reaches a dot. Hover and click both send, so the
  // checks search the list rather than expect one message.
  sent = press(ui, {2});  // Green
  bool coloured = false;
  for (const Message& m : sent)
    if (m.tag == Tag::SetSceneColour) {
      coloured = true;
      EXPECT_EQ(m.get<Tag::SetSceneColour>().colour, 2);
      EXPECT_EQ(m.get<Tag::SetSceneColour>().scene, 12u);
    }
  EXPECT_TRUE(coloured);
  EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const Message& m) {
    return m.tag == Tag::TagTrayHover && m.get<Tag::TagTrayHover>() == 2;
  }));
}

}  // namespace
}  // namespace vorlan::kit
