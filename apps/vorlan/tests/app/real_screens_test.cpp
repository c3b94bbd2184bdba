// Every main screen with a feature-length script and long names, opened through messages the way
// a writer opens it, in each window size, interface size and language writers use, its layout
// checked; the screenshots go to screens/real-<screen>-<look>.png. One app is booted a language
// and shared by the screens.
#include <gtest/gtest.h>

#include <QImage>

#include <map>
#include <memory>

#include <vorlan_store/serial.hpp>
#include <vorlan_store/versions.hpp>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/real_content.hpp"
#include "app/app.hpp"

namespace vorlan {
namespace {

using test::RealLook;

class RealScreens : public testing::Test {
 protected:
  struct Language {
    std::unique_ptr<test::Booted> booted;
    std::filesystem::path file;  // the script saved, with an older version kept
    std::int64_t version = 0;
  };

  static void SetUpTestSuite() {
    test::qt_app();
    for (const bool urdu : {false, true}) {
      Language l;
      l.booted = test::boot_app();
      l.file = l.booted->dir.path / (urdu ? "monsoon-ur.vorlan" : "monsoon.vorlan");
      auto older = test::feature_length_script(urdu);
      older.blocks[1].text = urdu ? "بارش۔" : "Rain.";
      older.blocks.resize(older.blocks.size() - 40);
      ASSERT_TRUE(vorlan_store::save_serial(l.file, test::feature_length_script(urdu), nullptr));
      l.version = vorlan_store::snapshot_episode(l.file, older, "First draft", 0).value();
      languages().emplace(urdu, std::move(l));
    }
  }
  static void TearDownTestSuite() { languages().clear(); }

  static std::map<bool, Language>& languages() {
    static std::map<bool, Language> shared;
    return shared;
  }

  // The screen `open` shows, in every look, the three themes in turn; `close` leaves the app as
  // the next screen expects it (every overlay closed after it in any case).
  template <class Open, class Close>
  static void sweep(const char* screen, Open open, Close close) {
    const auto looks = test::real_looks();
    for (std::size_t i = 0; i < looks.size(); ++i) {
      const RealLook& look = looks[i];
      SCOPED_TRACE(look.name());
      Language& l = languages().at(look.urdu);
      App& app = l.booted->app;
      test::use_look(app, look);
      app.path = l.file;
      app.update(Message::set_appearance(std::uint8_t(1 + i % 3)));
      open(app, l.version, look.urdu);
      const QImage image = test::real_shot(app, look);
      test::save_screen(image, std::string("real-") + screen + "-" + look.name());
      close(app);
      app.update(Message::close_overlays());
    }
  }
  template <class Open>
  static void sweep(const char* screen, Open open) {
    sweep(screen, open, [](App&) {});
  }
};

TEST_F(RealScreens, PagesWithTheRail) {
  // The second scene's row under the pointer, with its actions.
  sweep(
      "pages",
      [](App& app, std::int64_t, bool) {
        if (!app.rail_shown) app.update(Message::toggle_rail());
        app.update(Message::rail_hover(std::size_t(1)));
      },
      [](App& app) { app.update(Message::rail_hover(std::nullopt)); });
}

TEST_F(RealScreens, Board) {
  sweep(
      "board", [](App& app, std::int64_t, bool) { app.update(Message::toggle_board()); },
      [](App& app) { app.update(Message::toggle_board()); });
}

TEST_F(RealScreens, Report) {
  sweep(
      "report", [](App& app, std::int64_t, bool) { app.update(Message::toggle_report()); },
      [](App& app) { app.update(Message::close_report()); });
}

TEST_F(RealScreens, Compare) {
  sweep(
      "compare",
      [](App& app, std::int64_t version, bool) {
        app.update(Message::toggle_versions());
        app.update(Message::open_compare(version));
        ASSERT_TRUE(app.compare);
      },
      [](App& app) { app.update(Message::close_compare()); });
}

// Runs a background task here and feeds its message back; other tasks are dropped.
void run_here(App& app, Task task) {
  if (auto* batch = std::get_if<Task::Batch>(&task.value)) {
    for (auto& t : batch->tasks) run_here(app, std::move(t));
  } else if (auto* perform = std::get_if<Task::Perform>(&task.value)) {
    if (auto m = perform->work()) run_here(app, app.update(std::move(*m)));
  }
}

TEST_F(RealScreens, StartScreen) {
  // The two scripts, with their long titles in English and in Urdu, among the recent ones.
  sweep(
      "start",
      [](App& app, std::int64_t, bool) {
        app.recents = {languages().at(true).file, languages().at(false).file};
        run_here(app, app.update(Message::toggle_home()));
        ASSERT_TRUE(app.home && app.home->cards);
        EXPECT_EQ(app.home->cards->size(), 2u);
      },
      [](App& app) { app.update(Message::close_home()); });
}

TEST_F(RealScreens, Settings) {
  sweep("settings", [](App& app, std::int64_t, bool) { app.update(Message::toggle_settings()); });
}

// A new writer's first screen: on a short window the cards scroll and the footer, with its way
// into the tutorial, stands whole inside the sheet.
TEST_F(RealScreens, NewScriptSheet) {
  sweep("new-script", [](App& app, std::int64_t, bool) {
    app.update(Message::show_new_script());
    ASSERT_TRUE(app.new_script_open);
  });
}

TEST_F(RealScreens, ExportPopover) {
  sweep("export", [](App& app, std::int64_t, bool) { app.update(Message::toggle_export()); });
}

TEST_F(RealScreens, ShortcutsSheet) {
  sweep("shortcuts", [](App& app, std::int64_t, bool) { app.update(Message::toggle_shortcuts()); });
}

TEST_F(RealScreens, CommentsPopover) {
  // The first scene's action holds the comment that is one long link.
  sweep("comments",
        [](App& app, std::int64_t, bool) { app.update(Message::open_comments(std::size_t(1))); });
}

TEST_F(RealScreens, Profile) {
  sweep("profile", [](App& app, std::int64_t, bool urdu) {
    app.update(Message::open_profile(urdu ? test::kUrduLongCharacter : test::kLongCharacter));
  });
}

// Without the rail, the profile stands whole: its chips of other names fill their rows, a long
// name cut with "…" (three a row ran the long ones out of their chips).
TEST_F(RealScreens, ProfileWithoutTheRail) {
  sweep(
      "profile-no-rail",
      [](App& app, std::int64_t, bool urdu) {
        if (app.rail_shown) app.update(Message::toggle_rail());
        app.update(Message::open_profile(urdu ? test::kUrduLongCharacter : test::kLongCharacter));
      },
      [](App& app) {
        if (!app.rail_shown) app.update(Message::toggle_rail());
      });
}

TEST_F(RealScreens, CommandBar) {
  sweep("command-bar",
        [](App& app, std::int64_t, bool) { app.update(Message::open_command_bar()); });
}

TEST_F(RealScreens, FindAndReplace) {
  sweep(
      "find",
      [](App& app, std::int64_t, bool urdu) {
        app.update(Message::open_find(true));
        app.update(Message::find_input(urdu ? "خط" : "letter"));
      },
      [](App& app) { app.update(Message::close_find()); });
}

TEST_F(RealScreens, Tutorial) {
  sweep("tutorial", [](App& app, std::int64_t, bool) { app.update(Message::open_tutorial()); });
}

// The first chapter, whose drama form lesson has English lines holding Urdu words.
TEST_F(RealScreens, TutorialWithUrduWords) {
  sweep("tutorial-drama", [](App& app, std::int64_t, bool) {
    app.update(Message::open_tutorial());
    app.update(Message::tutorial_chapter(std::size_t(0)));
  });
}

TEST_F(RealScreens, Versions) {
  sweep("versions", [](App& app, std::int64_t, bool) {
    app.update(Message::toggle_versions());
    ASSERT_TRUE(app.versions);
  });
}

// The popovers opened from the pages, the top bar and the command bar, each alone.
TEST_F(RealScreens, Popovers) {
  struct Popover {
    const char* name;
    void (*open)(App&);
  };
  const Popover popovers[] = {
      {"scene-note", [](App& app) { app.update(Message::open_scene_note(std::size_t(1))); }},
      // The first action line given an alternate of its own, with the caret in it.
      {"alternates",
       [](App& app) {
         app.editor.set_focus(1, 0, false);
         if (app.editor.script.blocks[1].alternates.empty()) app.update(Message::add_alternate());
         app.update(Message::close_overlays());
         app.update(Message::open_alternates(std::size_t(1)));
         ASSERT_TRUE(app.alternates_line);
       }},
      {"keywords", [](App& app) { app.update(Message::open_keywords()); }},
      {"checks", [](App& app) { app.update(Message::toggle_checks()); }},
      {"about", [](App& app) { app.update(Message::toggle_about()); }},
      {"assistant-keys", [](App& app) { app.update(Message::toggle_ai_settings()); }},
      {"script-settings", [](App& app) { app.update(Message::open_script_settings()); }},
  };
  for (const Popover& p : popovers) {
    SCOPED_TRACE(p.name);
    sweep(p.name, [&](App& app, std::int64_t, bool) {
      app.toast_shown.reset();
      p.open(app);
    });
  }
}

}  // namespace
}  // namespace vorlan
