// The read-through panel over a feature-length script with its long names and places, at the
// window sizes, interface sizes and languages writers use: ready without a connection, ready with
// the voices and credits loaded, playing, finished and failed. Screenshots go to screens/.
#include <gtest/gtest.h>

#include <QImage>

#include "../app/look_shot.hpp"
#include "interface/strings/strings.hpp"
#include "readthrough/lines.hpp"
#include "readthrough/readthrough.hpp"
#include "readthrough/views/view.hpp"
#include "readthrough_support.hpp"

namespace vorlan {
namespace {

namespace rt = readthrough;
using Voices = std::vector<rt::eleven::Voice>;

// A run prepared from the action under the second scene's heading (a long place), partway into
// the scene, reading to the end of the script.
void prepare(App& app) {
  const auto scenes = app.editor.script.scenes();
  const std::size_t block = scenes.at(2).index + 1;
  app.editor.set_focus(block, 0, false);
  rt::Session s;
  s.lines = rt::lines::lines(app.editor.script, block, app.editor.script.blocks.size());
  s.id = 1;
  s.scene_end = 6;
  s.end = s.lines.size();
  app.read_through.session = std::move(s);
  app.read_through.key_state = rt::Key{true, test::kSpeechKey};
}

void connected(App& app) {
  auto& r = app.read_through;
  r.voices = rt::Loaded<Voices>{
      {test::speech_voice("narr", "Nadia Rahman-Whitfield"), test::speech_voice("ali", "Asad")}};
  r.credits = rt::Loaded<rt::eleven::Credits>{{std::nullopt, 1200, 10000, true}};
  r.narrator = "narr";
}

struct State {
  const char* name;
  void (*set)(App&);
};

const State kStates[] = {
    {"offline",
     [](App& app) {
       app.read_through.voices = rt::LoadFailed{rt::eleven::Network{}};
       app.read_through.credits = rt::LoadFailed{rt::eleven::Network{}};
       app.read_through.narrator.reset();
     }},
    {"ready", connected},
    {"playing",
     [](App& app) {
       connected(app);
       app.read_through.session->state = rt::Playing{3, false};
     }},
    {"finished",
     [](App& app) {
       connected(app);
       app.read_through.session->state = rt::Finished{};
       app.read_through.session->end = 6;
     }},
    {"failed",
     [](App& app) {
       connected(app);
       app.read_through.session->state = rt::Failed{rt::eleven::NoPermission{}, 2};
     }},
};

TEST(ReadRealScreens, ThePanelInEachStateInEveryLook) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  const auto looks = test::real_looks();
  for (const auto& state : kStates) {
    for (std::size_t i = 0; i < looks.size(); ++i) {
      const auto& look = looks[i];
      const std::string name = std::string("read-real-") + state.name + "-" + look.name();
      SCOPED_TRACE(name);
      app.new_script_open = false;
      test::use_scaled_look(app, look);
      app.appearance = test::theme_of(i);
      app.toast_shown.reset();
      prepare(app);
      state.set(app);
      // The panel stands on the canvas, under the top bar.
      toolkit::Rect canvas = test::beside_rail(app, look);
      canvas.y = 44;
      canvas.height -= 44;
      test::save_screen(test::look_shot(app, look, {.region = canvas}),
                        name + "-" + test::theme_name(app.appearance));
    }
  }
}

// Without a connection neither the voices nor the credits come: the panel says why once, beside
// the button that asks again, and not once more where the credits would stand.
TEST(ReadRealScreens, AnOfflinePanelSaysWhyOnce) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  for (const bool urdu : {false, true}) {
    SCOPED_TRACE(urdu ? "ur" : "en");
    test::use_scaled_look(app, {.width = 1024, .height = 700, .ui_scale = 130, .urdu = urdu});
    prepare(app);
    kStates[0].set(app);
    const std::string why =
        rt::error_text(i18n::strings_for(app.ui_language), rt::eleven::Network{});
    const auto panel = *rt::view::read_player(app);
    EXPECT_EQ(std::ranges::count_if(
                  test::texts(panel),
                  [&](const std::string& t) { return t.find(why) != std::string::npos; }),
              1);
    // Credits that failed for another reason still say so.
    app.read_through.credits = rt::LoadFailed{rt::eleven::BadKey{}};
    const std::string bad_key =
        rt::error_text(i18n::strings_for(app.ui_language), rt::eleven::BadKey{});
    EXPECT_TRUE(test::shows(*rt::view::read_player(app), bad_key));
  }
}

// Focus mode chosen while the panel is open: its notice stands clear of the panel, whose "Read to
// the end" and the rest stay in sight, in every look and state.
TEST(ReadRealScreens, TheFocusNoticeLeavesThePanelInSight) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  const auto looks = test::real_looks();
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const auto& look = looks[i];
    const State& state = kStates[i % std::size(kStates)];
    SCOPED_TRACE(look.name() + " " + state.name);
    app.new_script_open = false;
    test::use_scaled_look(app, look);
    app.appearance = test::theme_of(i);
    prepare(app);
    state.set(app);
    app.focus_mode = false;
    (void)app.update(Message::toggle_focus());
    ASSERT_TRUE(app.toast_shown && app.toast_shown->info);
    ASSERT_TRUE(app.read_through.session) << "the panel stays open";
    (void)test::look_shot(app, look, {.keep = [](const toolkit::LayoutFault& f) {
                            return f.kind == toolkit::LayoutFaultKind::NoticeOverLayer;
                          }});
    (void)app.update(Message::toggle_focus());
  }
}

}  // namespace
}  // namespace vorlan
