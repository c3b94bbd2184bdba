#include <vorlan_formats/fountain.hpp>
#include <vorlan_store/serial.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "../support/pool_work.hpp"
#include "app/startup.hpp"
#include "serial/episode_layouts.hpp"
#include "serial/first_pages.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using vorlan_core::lang::ScriptLanguage;

// Runs the work a task hands to the pool, as the toolkit would after the first frame.
void run_performed(const Task& task) {
  if (const auto* batch = task.get<Task::Batch>())
    for (const auto& inner : batch->tasks) run_performed(inner);
  if (const auto* perform = task.get<Task::Perform>()) (void)perform->work();
}

TEST(Startup, ChoosesTheFirstDocument) {
  test::TempDir dir;
  const auto fountain = dir.path / "a.fountain";
  const auto script = dir.path / "b.vorlan";
  test::write_file(fountain, "INT. ROOM - DAY\n");
  test::write_file(script, "");
  const auto missing = dir.path / "gone.fountain";
  struct Case {
    const char* name;
    std::vector<fs::path> args, recents;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"missing file, then a fountain file", {missing, fountain}, {}, fountain},
      {"a folder is skipped", {dir.path, script}, {}, script},
      {"a named file that is missing never gives way to a recent one",
       {missing},
       {script},
       std::nullopt},
      {"an argument beats the recent list", {fountain}, {script}, fountain},
      {"no arguments: the first recent", {}, {script, fountain}, script},
      {"a deleted first recent is not passed over", {}, {missing, fountain}, std::nullopt},
      {"nothing", {}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(choose_document(c.args, c.recents), c.expected);
  }
}

TEST(Startup, GuessesTheLanguageOfImportedBlocks) {
  const auto script_of = [](int english, int urdu) {
    vorlan_core::script::Script s;
    const auto add = [&](std::string text) {
      vorlan_core::script::Block block;
      block.text = std::move(text);
      s.blocks.push_back(std::move(block));
    };
    for (int i = 0; i < english; ++i) add("Hello there.");
    for (int i = 0; i < urdu; ++i) add("یہ خط");
    add("123 ...");  // no strong character: not counted
    return s;
  };
  struct Case {
    int english, urdu;
    ScriptLanguage expected;
  };
  for (const auto& c : {Case{9, 1, ScriptLanguage::English}, Case{8, 2, ScriptLanguage::Bilingual},
                        Case{1, 9, ScriptLanguage::Urdu}, Case{0, 0, ScriptLanguage::English}}) {
    SCOPED_TRACE(std::to_string(c.english) + " / " + std::to_string(c.urdu));
    EXPECT_EQ(guess_language(script_of(c.english, c.urdu)), c.expected);
  }
}

TEST(Startup, TheSampleHoldsWhatTheAutomationRunNeeds) {
  using vorlan_core::element::ElementKind;
  const auto script = vorlan_formats::fountain::parse(sample_script());
  EXPECT_EQ(script.title(), "The Monsoon Letters");
  EXPECT_EQ(script.title_page.fields.size(), 6u);
  const auto count = [&](auto pred) { return std::ranges::count_if(script.blocks, pred); };
  const auto of_kind = [&](ElementKind kind, std::string_view text = {}) {
    return count([&](const auto& b) { return b.kind == kind && b.text.starts_with(text); });
  };
  const auto scenes = script.scenes();
  ASSERT_GE(scenes.size(), 5u);
  EXPECT_EQ(scenes[0].heading, "INT. RAILWAY STATION - NIGHT");
  // The second scene is Urdu; the cues and places the tour completes and renames are there.
  EXPECT_EQ(vorlan_core::lang::detect_direction(scenes[1].heading),
            vorlan_core::lang::Direction::RightToLeft);
  EXPECT_EQ(of_kind(ElementKind::SceneHeading, "EXT. TEA STALL - NIGHT"), 1);
  EXPECT_GE(of_kind(ElementKind::Character, "AHMED"), 1);
  EXPECT_GE(of_kind(ElementKind::Character, "ZARA"), 1);
  EXPECT_EQ(of_kind(ElementKind::Character, "AH"), of_kind(ElementKind::Character, "AHMED"));
  EXPECT_GE(of_kind(ElementKind::Parenthetical), 1);
  EXPECT_GE(of_kind(ElementKind::Transition), 1);
  EXPECT_EQ(count([](const auto& b) { return b.dual; }), 1);
  EXPECT_EQ(count([](const auto& b) { return !b.marks.empty(); }), 2);
  EXPECT_EQ(guess_language(script), ScriptLanguage::Bilingual);
}

TEST(Boot, WithoutRecentsStartsAScreenplayWithTheNewScriptSheet) {
  auto b = test::boot_app();
  App& app = b->app;
  EXPECT_TRUE(app.new_script_open);
  EXPECT_EQ(app.template_focus, 0);
  EXPECT_FALSE(app.path);
  ASSERT_TRUE(app.saved_prefs);
  EXPECT_EQ(app.prefs_path, b->prefs_file());
  // The first task asks the desktop for its colour scheme; the check for a new version (none has
  // ever been checked) waits for the first frame.
  EXPECT_TRUE(b->first.get<Task::QueryColorScheme>());
  EXPECT_EQ(b->app.update_status.kind, UpdateStatus::Kind::Idle);
  EXPECT_TRUE(b->app.check_after_first_frame);
}

TEST(Boot, UrduInterfaceStartsTheUrduTemplate) {
  auto b = test::boot_app({}, "ui=ur\n");
  EXPECT_TRUE(b->app.is_urdu());
  EXPECT_EQ(b->app.template_focus, 3);
  EXPECT_EQ(b->app.editor.script.settings.language, ScriptLanguage::Urdu);
}

TEST(Boot, OpensTheArgumentAndKeepsTheOpenSettingsOnImport) {
  test::TempDir docs;
  const auto file = docs.path / "night.fountain";
  test::write_file(file, "Title: Night Shift\n\nINT. ROOM - DAY\n\nRain.\n");
  auto b = test::boot_app({docs.path / "missing.vorlan", file});
  App& app = b->app;
  EXPECT_EQ(app.path, file);
  EXPECT_EQ(app.title(), "Night Shift — Vorlan");
  EXPECT_FALSE(app.new_script_open);
  ASSERT_FALSE(app.recents.empty());
  EXPECT_EQ(app.recents.front(), file);

  // A later import keeps the writer's page setup.
  app.editor.script.settings.paper = vorlan_core::script::Paper::A4;
  app.editor.script.settings.scene_numbers = true;
  const auto other = docs.path / "other.fountain";
  test::write_file(other, "INT. HALL - NIGHT\n");
  app.update(Message::opened(other));
  EXPECT_EQ(app.path, other);
  EXPECT_EQ(app.editor.script.settings.paper, vorlan_core::script::Paper::A4);
  EXPECT_TRUE(app.editor.script.settings.scene_numbers);
  EXPECT_EQ(app.document_name(), "other");

  // A script handed over in the drama form keeps it; what it does not say stays the writer's.
  auto drama = vorlan_formats::fountain::parse("INT. HALL - NIGHT\n");
  drama.settings.urdu_format = vorlan_core::lang::UrduFormat::Drama;
  app.set_document(std::move(drama), std::nullopt, std::nullopt);
  EXPECT_EQ(app.editor.script.settings.urdu_format, vorlan_core::lang::UrduFormat::Drama);
  EXPECT_EQ(app.editor.script.settings.paper, vorlan_core::script::Paper::A4);
  app.set_document(vorlan_formats::fountain::parse("INT. HALL - NIGHT\n"), std::nullopt,
                   std::nullopt);
  EXPECT_EQ(app.editor.script.settings.urdu_format, vorlan_core::lang::UrduFormat::Drama)
      << "an import keeps the writer's form";
}

// A document named at start-up is the first thing laid out and drawn: the sample never is.
TEST(Boot, ANamedDocumentIsTheFirstOneLaidOutAndDrawn) {
  test::TempDir docs;
  const auto file = docs.path / "night.fountain";
  test::write_file(file, "INT. ROOM - DAY\n\nRain.\n");
  auto b = test::boot_app({file});
  App& app = b->app;
  ASSERT_EQ(app.path, file);
  const auto sample = vorlan_formats::fountain::parse(sample_script());
  EXPECT_LT(app.typesetter->shaped_count, sample.blocks.size());
  EXPECT_EQ(app.render_counter, 1u);  // the named document's one page, once
  ASSERT_TRUE(app.page_renderer);
  EXPECT_EQ(app.page_renderer->look, app.paper_colours);
}

// A long script named at start-up is laid out as far as its first pages before the first frame;
// the idle ticks the subscription asks for make the rest, which then takes their place as a whole
// layout of the script would.
TEST(Boot, ALongNamedScriptShowsItsFirstPagesAndTheRestFollowsWhileIdle) {
  test::TempDir docs;
  const auto file = docs.path / "long.fountain";
  std::string text;
  for (int scene = 0; scene < 300; ++scene) {
    const std::string n = std::to_string(scene);
    text += "INT. ROOM " + n + " - NIGHT\n\nThe rain keeps on over the town in scene " + n +
            ", and nobody sleeps.\n\nMAYA\nWe wait here until " + n + " is over.\n\n";
  }
  test::write_file(file, text);
  auto b = test::boot_app({file});
  App& app = b->app;
  ASSERT_EQ(app.path, file);
  const std::size_t blocks = app.editor.script.blocks.size();
  ASSERT_GE(blocks, 1200u);
  ASSERT_TRUE(serial::rest_under_way(app));
  EXPECT_LT(app.typesetter->shaped_count, blocks / 2) << "only the first pages are shaped";
  EXPECT_TRUE(serial::lays_out_ahead(app)) << "the idle ticks are asked for";
  const std::size_t first_pages = app.document.pages.size();
  // The first frame goes without the page below the one in view: the first slice draws it.
  ASSERT_GE(app.page_slots.size(), 2u);
  EXPECT_TRUE(app.page_slots[0].raster);
  EXPECT_FALSE(app.page_slots[1].raster);
  (void)app.update(Message::lay_out_ahead(app.document_count));
  EXPECT_TRUE(app.page_slots[1].raster) << "drawn ahead for typing";

  std::size_t ticks = 1;
  for (; serial::rest_under_way(app) && ticks < 1000; ++ticks)
    (void)app.update(Message::lay_out_ahead(app.document_count));
  EXPECT_GT(ticks, 1u) << "made in slices";
  EXPECT_FALSE(serial::rest_under_way(app));
  auto cold = test::boot_app();
  test::install(cold->app, app.editor.script);
  ASSERT_GT(cold->app.document.pages.size(), first_pages);
  ASSERT_EQ(app.document.pages.size(), cold->app.document.pages.size());
  for (std::size_t page = 0; page < app.document.pages.size(); ++page)
    ASSERT_EQ(app.document.pages[page], cold->app.document.pages[page]) << page;
  EXPECT_FALSE(serial::lays_out_ahead(app));
}

// The first key after a long script opens at start is answered from its first pages: it lays
// out its own block, not the rest, which the idle ticks go on making and which then holds it.
TEST(Boot, TheFirstKeyAfterALongStartLaysOutItsBlockAlone) {
  test::TempDir docs;
  const auto file = docs.path / "long.fountain";
  std::string text;
  for (int scene = 0; scene < 300; ++scene)
    text += "INT. ROOM " + std::to_string(scene) + " - NIGHT\n\nThe rain keeps on.\n\n";
  test::write_file(file, text);
  auto b = test::boot_app({file});
  App& app = b->app;
  ASSERT_TRUE(serial::rest_under_way(app));
  const std::uint64_t shaped = app.typesetter->shaped_count;
  test::type(app, "x");
  EXPECT_LE(app.typesetter->shaped_count - shaped, 2u);
  EXPECT_TRUE(serial::rest_under_way(app));
  for (std::size_t ticks = 0; serial::rest_under_way(app) && ticks < 1000; ++ticks)
    (void)app.update(Message::lay_out_ahead(app.document_count));
  ASSERT_FALSE(serial::rest_under_way(app));
  EXPECT_NE(app.editor.script.blocks.front().text, "INT. ROOM 0 - NIGHT");
  auto cold = test::boot_app();
  test::install(cold->app, app.editor.script);
  ASSERT_EQ(app.document.pages.size(), cold->app.document.pages.size());
  for (std::size_t page = 0; page < app.document.pages.size(); ++page)
    ASSERT_EQ(app.document.pages[page], cold->app.document.pages[page]) << page;
}

// A first document that fails, from the recent list or the command line, leaves the recent list
// and starts an untitled script, never the sample; the notice names the file and stays.
TEST(Boot, AFirstDocumentThatFailsStartsAnUntitledScript) {
  for (const bool argument : {false, true}) {
    SCOPED_TRACE(argument ? "named on the command line" : "first recent");
    test::TempDir docs;
    const auto broken = docs.path / "broken.vorlan";
    test::write_file(broken, "not a database at all");
    auto b = argument ? test::boot_app({broken})
                      : test::boot_app({}, "recent=" + broken.string() + "\n");
    App& app = b->app;
    EXPECT_FALSE(app.path);
    EXPECT_EQ(app.document_name(), "Untitled");
    EXPECT_FALSE(app.new_script_open);  // the notice is the first thing to read
    EXPECT_TRUE(app.recents.empty());
    ASSERT_TRUE(app.toast_shown);
    EXPECT_FALSE(app.toast_shown->ok);
    EXPECT_TRUE(app.toast_shown->message.starts_with("Couldn’t open “broken.vorlan”: "))
        << app.toast_shown->message;
    EXPECT_FALSE(app.toast_shown->expires);
    app.clock.advance(std::chrono::minutes(5));
    app.update(Message::toast_tick());
    EXPECT_TRUE(app.toast_shown);
  }
}

// A file named at start that is not there or is not a file is said by name with the reason, and
// the start opens an untitled script, never the recent document in its place.
TEST(Boot, ANamedFileThatIsNotThereIsSaidAndAnUntitledScriptOpens) {
  test::TempDir docs;
  const auto recent = docs.path / "DayB.fountain";
  test::write_file(recent, "INT. ROOM - DAY\n");
  fs::create_directory(docs.path / "Scenes");
  const auto fountain = docs.path / "Draft.fountain";
  test::write_file(fountain, "INT. HALL - NIGHT\n");
  struct Case {
    std::vector<fs::path> args;
    const char* notice;
    bool opens_draft;
  };
  const Case cases[] = {
      {{docs.path / "Draft2.fountain"},
       "Couldn’t open “Draft2.fountain”: there is no such file",
       false},
      {{docs.path / "Scenes"}, "Couldn’t open “Scenes”: this is a folder", false},
      {{docs.path / "Gone.vorlan", fountain},
       "Couldn’t open “Gone.vorlan”: there is no such file",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    auto b = test::boot_app(c.args, "recent=" + recent.string() + "\n");
    App& app = b->app;
    if (c.opens_draft) {
      EXPECT_EQ(app.path, fountain);
    } else {
      EXPECT_FALSE(app.path);
      EXPECT_EQ(app.document_name(), "Untitled");
      EXPECT_FALSE(app.new_script_open);  // the notice is the first thing to read
    }
    ASSERT_TRUE(app.toast_shown);
    EXPECT_EQ(app.toast_shown->message, c.notice);
    EXPECT_FALSE(app.toast_shown->ok);
    EXPECT_FALSE(app.toast_shown->expires);
    EXPECT_NE(std::ranges::find(app.recents, recent), app.recents.end()) << "still a recent one";
  }
}

// A skipped argument is said together with what the document that did open has to say.
TEST(Boot, ASkippedArgumentKeepsTheNoticeOfTheDocumentThatOpened) {
  test::TempDir docs;
  const auto western = docs.path / "Cafe.fountain";
  test::write_file(western, "INT. CAF\xC9 - DAY\n\nRain.\n");
  auto b = test::boot_app({docs.path / "Gone.vorlan", western});
  App& app = b->app;
  EXPECT_EQ(app.path, western);
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->message,
            "Couldn’t open “Gone.vorlan”: there is no such file. “Cafe.fountain” was not in UTF-8, "
            "so it was read as Windows-1252 (Western European). Check its accented letters; "
            "saving writes it in UTF-8.");
  EXPECT_FALSE(app.toast_shown->expires);
}

// A named file this account may not read is said by name with the reason; as root, the
// start runs under another account, for which the file is unreadable.
TEST(Boot, ANamedFileThatCannotBeReadIsSaidWithTheReason) {
  test::TempDir docs;
  fs::permissions(docs.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  const auto fountain = docs.path / "locked.fountain";
  const auto script = docs.path / "locked.vorlan";
  test::write_file(fountain, "INT. ROOM - DAY\n");
  ASSERT_TRUE(vorlan_store::save_serial(script, vorlan_formats::fountain::parse("INT. A - DAY\n"),
                                        nullptr));
  for (const auto& f : {fountain, script}) fs::permissions(f, fs::perms::none);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    int failed = 0;
    for (const auto& f : {fountain, script}) {
      auto b = test::boot_app({f});
      const std::string want =
          "Couldn’t open “" + f.filename().string() + "”: this account isn’t allowed to read it";
      if (b->app.path || !b->app.toast_shown || b->app.toast_shown->message != want) {
        std::fprintf(stderr, "%s\n",
                     b->app.toast_shown ? b->app.toast_shown->message.c_str() : "no notice");
        ++failed;
      }
      if (b->app.document_name() != "Untitled") ++failed;
    }
    ::_exit(failed);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Boot, AFileThatFailsToOpenLaterKeepsTheOpenDocument) {
  test::TempDir docs;
  auto b = test::boot_app();
  App& app = b->app;
  app.set_document(vorlan_formats::fountain::parse("Title: Kept\n\nINT. A - DAY\n"), std::nullopt,
                   std::nullopt);
  // A name that became a folder cannot be read.
  std::filesystem::create_directory(docs.path / "folder.fountain");
  app.update(Message::opened(docs.path / "folder.fountain"));
  EXPECT_FALSE(app.path);
  ASSERT_TRUE(app.toast_shown);
  EXPECT_FALSE(app.toast_shown->ok);
  EXPECT_EQ(app.toast_shown->message, "Couldn’t open “folder.fountain”: this is a folder");
  EXPECT_EQ(app.document_name(), "Kept");
}

// A document named by a relative path is remembered by its absolute one, so Recent, its card's
// folder and "Show in folder" do not depend on where the program starts next time.
TEST(Boot, ARelativeArgumentIsKeptAbsolute) {
  test::TempDir docs;
  test::write_file(docs.path / "rel.fountain", "INT. A - DAY\n");
  const auto was = std::filesystem::current_path();
  std::filesystem::current_path(docs.path);
  auto b = test::boot_app({"rel.fountain"});
  std::filesystem::current_path(was);
  App& app = b->app;
  const auto file = docs.path / "rel.fountain";
  ASSERT_TRUE(app.path);
  EXPECT_TRUE(app.path->is_absolute());
  EXPECT_TRUE(prefs::same_path(*app.path, file));
  ASSERT_FALSE(app.recents.empty());
  EXPECT_TRUE(app.recents.front().is_absolute());
  EXPECT_TRUE(prefs::same_path(app.recents.front(), file));
  EXPECT_EQ(app.opened.front().path, app.recents.front());
  // Started again from another folder, the remembered document opens. What the start changed in
  // the preferences is written on a worker, never before the first frame; so is what a message
  // changes.
  EXPECT_FALSE(fs::exists(b->prefs_file()));
  run_performed(b->first);
  test::run_pool_work(app.update(Message::dismiss_toast()));
  const auto kept = test::read_file(b->prefs_file());
  ASSERT_NE(kept.find("rel.fountain"), std::string::npos);
  b.reset();  // that window closes first: it holds the document
  auto again = test::boot_app({}, kept);
  ASSERT_TRUE(again->app.path);
  EXPECT_TRUE(prefs::same_path(*again->app.path, file));
}

TEST(Boot, OpensAVorlanSerialWithItsEpisodeInTheTitle) {
  test::TempDir docs;
  const auto file = docs.path / "serial.vorlan";
  const auto script = vorlan_formats::fountain::parse("Title: Dhoop\n\nINT. ROOM - DAY\n");
  const auto encoded = [&] {
    vorlan_store::Serial serial;
    serial.open_id = 2;
    serial.next_id = 3;
    for (int i = 0; i < 2; ++i)
      serial.before.push_back(vorlan_store::StoredEpisode::make(i, {1, 2, 3}));
    return serial;
  }();
  ASSERT_TRUE(vorlan_store::save_serial(file, script, &encoded));
  auto b = test::boot_app({file});
  EXPECT_EQ(b->app.title(), "Dhoop · Episode 3 — Vorlan");
  b->app.update(Message::set_ui_language(1));
  EXPECT_EQ(b->app.title(), "Dhoop · قسط ۳ — Vorlan");
}

TEST(Boot, WithoutAConfigurationFolderTheSampleStays) {
  test::TempDir docs;
  const auto file = docs.path / "x.fountain";
  test::write_file(file, "INT. ROOM - DAY\n");
  auto b = test::boot_app({file}, std::nullopt, /*with_config=*/false);
  EXPECT_FALSE(b->app.prefs_path);
  EXPECT_FALSE(b->app.path);
  EXPECT_EQ(b->app.document_name(), "The Monsoon Letters");
  b->app.update(Message::set_daily_goal(500));
  EXPECT_FALSE(fs::exists(b->prefs_file()));
}

TEST(Boot, OffersALeftoverRecoveryExceptInAnAutomationRun) {
  // The helper's recovery folder lives inside its own temporary folder, so place the leftover
  // through a first boot's paths.
  for (const bool automation : {false, true}) {
    SCOPED_TRACE(automation);
    test::plain_environment();
    test::TempDir dir;
    const auto own = dir.path / "recovery" / "session-2.vorlan";
    std::filesystem::create_directories(dir.path / "recovery");
    ASSERT_TRUE(vorlan_store::save_serial(dir.path / "recovery" / "session-1.vorlan",
                                          vorlan_core::script::Script{}, nullptr));
    if (automation) ::setenv("VORLAN_QA", (dir.path / "shots").c_str(), 1);
    Startup s;
    s.prefs_path = dir.path / "prefs.txt";
    s.recovery_path = own;
    s.fonts_dir = fs::path(VORLAN_FONTS_DIR);
    auto [app, task] = App::boot(std::move(s));
    ::unsetenv("VORLAN_QA");
    if (automation) {
      EXPECT_FALSE(app.toast_shown);
      EXPECT_FALSE(app.saved_prefs);
      continue;
    }
    ASSERT_TRUE(app.toast_shown);
    EXPECT_EQ(app.toast_shown->message,
              "Vorlan found unsaved changes from your last session. “Untitled”, 0 words, copied "
              "just now.");
    EXPECT_FALSE(app.toast_shown->expires);
    EXPECT_EQ(
        app.toast_shown->action,
        ToastAction{ToastAction::RestoreRecovery{dir.path / "recovery" / "session-1.vorlan"}});
  }
}

TEST(Boot, DocumentNameComesFromTheTitleFieldEvenWhenEmpty) {
  auto b = test::boot_app();
  App& app = b->app;
  app.set_document(vorlan_formats::fountain::parse("Title:\n\nINT. A - DAY\n"), std::nullopt,
                   fs::path("/tmp/draft.fountain"));
  EXPECT_EQ(app.document_name(), "");
  app.set_document(vorlan_formats::fountain::parse("INT. A - DAY\n"), std::nullopt,
                   fs::path("/tmp/draft.fountain"));
  EXPECT_EQ(app.document_name(), "draft");
  app.set_document(vorlan_formats::fountain::parse("INT. A - DAY\n"), std::nullopt, std::nullopt);
  EXPECT_EQ(app.document_name(), "Untitled");
}

TEST(Boot, InstallingADocumentPutsTheCaretOnTheFirstHeadingAndCountsIt) {
  auto b = test::boot_app();
  App& app = b->app;
  const auto before = app.document_count;
  app.scroll_y = 300;
  app.report_open = true;
  app.set_document(vorlan_formats::fountain::parse("Some action.\n\nINT. A - DAY\n\nMore.\n"),
                   std::nullopt, std::nullopt);
  EXPECT_EQ(app.document_count, before + 1);
  EXPECT_EQ(app.editor.selection.focus.block, 1u);
  EXPECT_EQ(app.scroll_y, 0);
  EXPECT_FALSE(app.report_open);
  EXPECT_EQ(app.page_slots.size(), app.document.pages.size());
}

TEST(Boot, SerialTemplatesStartASerial) {
  auto b = test::boot_app();
  b->app.new_from(2);
  ASSERT_TRUE(b->app.serial);
  EXPECT_EQ(b->app.serial->next_id, 1);
  b->app.new_from(0);
  EXPECT_FALSE(b->app.serial);
}

}  // namespace
}  // namespace vorlan
