/*
 * Checks which timers and event listeners the app asks for in a given state, and which messages
 * its listeners make of window events. Each test boots an app, sets its fields or sends it
 * messages, then asks for the subscription again, because a list already taken does not follow
 * later changes. Timers are recognised by their period alone, so the periods here must match the
 * app's. Nothing waits in real time: idleness comes from moving the app's own clock forward.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/app_support.hpp"

namespace vorlan {
namespace {

using namespace std::chrono_literals;

// Looks for an exact period, so two features that shared one could not be told apart here.
bool has_timer(const App& app, std::chrono::nanoseconds period) {
  const auto subs = app.subscription();
  return std::ranges::any_of(subs.sources, [&](const Subscription::Source& s) {
    const auto* t = std::get_if<Subscription::Timer>(&s);
    return t && t->period == period;
  });
}

std::size_t listeners(const App& app) {
  const auto subs = app.subscription();
  return std::ranges::count_if(subs.sources, [](const Subscription::Source& s) {
    return std::holds_alternative<Subscription::Listener>(s);
  });
}

TEST(Subscription, AutosaveTimerRunsWhileSomethingIsUnsaved) {
  auto b = test::boot_app();
  App& app = b->app;
  EXPECT_FALSE(has_timer(app, 2s));
  // Unsaved work shows as the revision differing from the saved one, so moving the two numbers
  // stands in for an edit and a save.
  app.editor.revision += 1;
  EXPECT_TRUE(has_timer(app, 2s));
  app.editor.saved_revision = app.editor.revision;
  EXPECT_FALSE(has_timer(app, 2s));
}

TEST(Subscription, CaretBlinksOnlyWhenNothingElseHasTheKeyboard) {
  auto b = test::boot_app();
  App& app = b->app;
  app.new_script_open = false;
  // The starting point must blink, or every case below could pass without its stopper doing
  // anything. The new script sheet is closed first because it is a stopper itself.
  ASSERT_TRUE(has_timer(app, 530ms));
  struct Case {
    const char* name;
    void (*make)(App&);
  };
  const Case stoppers[] = {
      {"unfocused window", [](App& a) { a.window_focused = false; }},
      {"command bar", [](App& a) { a.command_bar = CommandBar{}; }},
      {"versions", [](App& a) { a.versions = versions::VersionsPanel{}; }},
      {"keywords", [](App& a) { a.keywords_open = true; }},
      {"scene note", [](App& a) { a.note_scene = 0; }},
      {"profile", [](App& a) { a.profile = "RAVI"; }},
      {"export", [](App& a) { a.export_open = true; }},
      {"shortcuts", [](App& a) { a.shortcuts_open = true; }},
      {"tutorial", [](App& a) { a.tutorial = 0; }},
      {"new script", [](App& a) { a.new_script_open = true; }},
      {"rename", [](App& a) { a.rename = RenamePanel{}; }},
      {"active find bar",
       [](App& a) {
         // The bar alone does not stop the caret, as the check after the loop shows; holding the
         // keyboard does.
         a.find = find::FindBar{};
         a.find->has_keyboard = true;
       }},
      {"a selection",
       [](App& a) { a.editor.selection.anchor.offset = a.editor.selection.focus.offset + 1; }},
      {"a minute idle", [](App& a) { a.clock.advance(60s); }},
  };
  for (const auto& c : stoppers) {
    SCOPED_TRACE(c.name);
    // A newly booted app for each case, not a copy of the outer one, so no stopper hides behind an
    // earlier one and the outer app's clock stays unmoved for the checks after the loop.
    auto copy = test::boot_app();
    copy->app.new_script_open = false;
    c.make(copy->app);
    EXPECT_FALSE(has_timer(copy->app, 530ms));
  }
  // An idle find bar leaves the caret blinking; 59 seconds idle still blink.
  app.find = find::FindBar{};
  app.clock.advance(59s);
  EXPECT_TRUE(has_timer(app, 530ms));
  // 59 and 1 make exactly 60 seconds, so the limit itself already counts as idle.
  app.clock.advance(1s);
  EXPECT_FALSE(has_timer(app, 530ms));
  // Even an empty key event counts as activity and starts the minute again.
  app.update(Message::key_pressed({}));
  EXPECT_TRUE(has_timer(app, 530ms));
}

TEST(Subscription, ConditionalTimersFollowTheirFeatures) {
  auto b = test::boot_app();
  App& app = b->app;
  EXPECT_TRUE(has_timer(app, 3600s));  // check updates on, a preferences path kept
  app.check_updates = false;
  EXPECT_FALSE(has_timer(app, 3600s));

  EXPECT_FALSE(has_timer(app, 250ms));
  app.toast("Saved", std::nullopt, true);
  EXPECT_TRUE(has_timer(app, 250ms));
  // Without an expiry there is nothing to count down to, so the timer goes although the notice is
  // still shown.
  app.toast_shown->expires.reset();  // a notice that stays
  EXPECT_FALSE(has_timer(app, 250ms));

  EXPECT_FALSE(has_timer(app, 1s));
  app.sprint = Sprint{};
  EXPECT_TRUE(has_timer(app, 1s));

  EXPECT_FALSE(has_timer(app, 80ms));
  app.read_through.preview = std::pair<std::uint64_t, std::string>{1, "voice"};
  EXPECT_TRUE(has_timer(app, 80ms));

  // The one listener is the global one; resizing the rail adds its own beside it rather than
  // replacing it.
  EXPECT_EQ(listeners(app), 1u);
  app.update(Message::rail_drag_start());
  EXPECT_EQ(listeners(app), 2u);

  // An automation run steps instead of blinking, whatever the focus.
  app.qa = qa::Qa{};
  app.window_focused = true;
  EXPECT_TRUE(has_timer(app, 220ms));
  EXPECT_FALSE(has_timer(app, 530ms));
}

TEST(Subscription, TheGlobalListenerMapsWindowEventsAndLeavesTakenKeys) {
  using namespace toolkit::event;
  using Tag = Message::Tag;
  auto b = test::boot_app();
  const auto subs = b->app.subscription();
  // The global listener must come first in the list. The pointer leads into subs, which therefore
  // has to outlive it.
  const auto* listener = std::get_if<Subscription::Listener>(&subs.sources.at(0));
  ASSERT_TRUE(listener);
  const auto tag_of = [&](const toolkit::Event& e) -> std::optional<Tag> {
    // Events are passed as already captured by a widget, so a tag that comes back shows what the
    // listener lets through even then.
    auto m = listener->fn(e, toolkit::Status::Captured);
    return m ? std::optional(m->tag) : std::nullopt;
  };
  EXPECT_EQ(tag_of(PointerReleased{toolkit::MouseButton::Left, {}}), Tag::DragRelease);
  EXPECT_EQ(tag_of(PointerReleased{toolkit::MouseButton::Right, {}}), std::nullopt);
  EXPECT_EQ(tag_of(WindowResized{{900, 600}}), Tag::WindowResized);
  EXPECT_EQ(tag_of(WindowFocused{}), Tag::WindowFocus);
  EXPECT_EQ(tag_of(PointerMoved{}), std::nullopt);
  EXPECT_EQ(tag_of(ModifiersChanged{{.shift = true, .control = true}}), Tag::ModifiersChanged);
  // The modifiers travel as a single number, 3 for shift and control together.
  EXPECT_EQ(listener->fn(ModifiersChanged{{.shift = true, .control = true}}, {})
                ->get<Tag::ModifiersChanged>(),
            3u);
  // With Ctrl held a letter is the physical key's Latin letter, on any layout.
  const auto key =
      listener->fn(KeyPressed{toolkit::Key::of("ک"), {.control = true}, "ک", 'k', false}, {});
  ASSERT_TRUE(key);
  EXPECT_EQ(key->get<Tag::KeyPressed>().key.character, "k");
  // A key a widget took is that widget's; Escape goes on to close the layer as well.
  EXPECT_EQ(tag_of(KeyPressed{toolkit::Key::of("a"), {}, "a", std::nullopt, false}), std::nullopt);
  EXPECT_EQ(tag_of(KeyPressed{
                toolkit::Key::named_key(toolkit::NamedKey::Escape), {}, "", std::nullopt, false}),
            Tag::KeyPressed);
  // Gaining and losing focus share one message, and its flag tells them apart.
  const auto unfocused = listener->fn(WindowUnfocused{}, {});
  EXPECT_FALSE(unfocused->get<Tag::WindowFocus>());

  // While the rail is resized a second listener follows the pointer.
  b->app.update(Message::rail_drag_start());
  const auto dragging = b->app.subscription();
  // The rail's listener is found as the one whose function differs from the global one's, so the
  // app must give the same global function each time it is asked.
  const Subscription::Listener* drag = nullptr;
  for (const auto& source : dragging.sources)
    if (const auto* l = std::get_if<Subscription::Listener>(&source); l && l->fn != listener->fn)
      drag = l;
  ASSERT_TRUE(drag);
  EXPECT_EQ(drag->fn(PointerMoved{{300, 5}}, {})->get<Tag::RailDragMove>(),
            (toolkit::Point{300, 5}));
  // The same left release that the global listener turns into DragRelease ends the resize here.
  EXPECT_EQ(drag->fn(PointerReleased{toolkit::MouseButton::Left, {}}, {})->tag, Tag::RailDragEnd);
  EXPECT_FALSE(drag->fn(WindowFocused{}, {}));
}

// The counterpart of the hourly check above: here the app has no place to keep preferences, and
// the timer is absent from the start.
TEST(Subscription, WithoutAConfigurationFolderNoHourlyCheck) {
  auto b = test::boot_app({}, std::nullopt, /*with_config=*/false);
  EXPECT_FALSE(has_timer(b->app, 3600s));
}

}  // namespace
}  // namespace vorlan
