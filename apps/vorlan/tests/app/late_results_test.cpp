// What belongs to one document stays with it: a voice chosen for a character in a script since
// closed, a sprint, the board of every episode of a serial since replaced, the notice of a
// restore; and the keys and composed text that must not reach a script hidden behind a
// popover, a screen or the board.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../page/page_input_support.hpp"
#include "../serial/serial_support.hpp"
#include "../support/app_support.hpp"
#include "board/board_screen.hpp"
#include "files/document_lock.hpp"
#include "files/recovery.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using K = vorlan_core::element::ElementKind;
using toolkit::NamedKey;

// A script of `words` words: a heading of three and action lines of the rest.
std::string fountain_of(std::size_t words) {
  std::string text = "INT. OFFICE - NIGHT\n\n";
  for (std::size_t i = 3; i < words; ++i) text += i + 1 == words ? "word.\n" : "word ";
  return text;
}

fs::path write_other(const test::Booted& b, std::size_t words = 6) {
  const auto other = b.dir.path / "other.fountain";
  test::write_file(other, fountain_of(words));
  return other;
}

TEST(LateResults, ALibraryVoiceForACharacterLandsOnlyInItsScript) {
  enum class Then { Stay, OpenAnother, SwitchEpisode };
  for (const Then then : {Then::Stay, Then::OpenAnother, Then::SwitchEpisode}) {
    const bool other = then != Then::Stay;
    SCOPED_TRACE(int(then));
    auto b = test::boot_app();
    App& app = b->app;
    if (then == Then::SwitchEpisode) test::open_serial(app, b->dir.path);
    auto& rt = app.read_through;
    rt.voices = readthrough::Loaded<std::vector<readthrough::eleven::Voice>>{};
    readthrough::eleven::Voice lib;
    lib.voice_id = "libv";
    lib.name = "Layla";
    lib.public_owner_id = "owner";
    rt.library = readthrough::Loaded<std::vector<readthrough::eleven::Voice>>{{lib}};
    rt.key_state = readthrough::Key{true, "sk_test_0123456789abcdef"};
    // The request is asked for and answered later (not run here).
    (void)app.update(Message::read_add_voice(AddVoice{"ALI", "libv"}));
    ASSERT_EQ(rt.adding, std::vector<std::string>{"libv"});
    if (then == Then::OpenAnother) (void)app.update(Message::opened(write_other(*b)));
    if (then == Then::SwitchEpisode) (void)app.update(Message::go_to_episode(1));
    const auto revision = app.editor.revision;
    (void)app.update(Message::read_voice_added(VoiceAdded{"ALI", "libv", std::string("added")}));
    // The voice is the account's either way.
    ASSERT_EQ(readthrough::loaded(rt.voices)->size(), 1u);
    const auto* ali = app.editor.script.profile("ALI");
    if (other) {
      EXPECT_FALSE(ali);
      EXPECT_EQ(app.editor.revision, revision) << "the script opened since is not changed";
    } else {
      ASSERT_TRUE(ali);
      EXPECT_EQ(ali->voice, "added");
    }
  }
}

// Two library voices asked for at once, for two characters: each answer, in either order, gives
// its character its voice.
TEST(LateResults, TwoLibraryVoicesAddedAtOnceEachReachTheirCharacter) {
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "the later answer first" : "in order");
    auto b = test::boot_app();
    App& app = b->app;
    auto& rt = app.read_through;
    rt.voices = readthrough::Loaded<std::vector<readthrough::eleven::Voice>>{};
    std::vector<readthrough::eleven::Voice> library;
    for (const char* id : {"lib1", "lib2"}) {
      readthrough::eleven::Voice lib;
      lib.voice_id = id;
      lib.name = "Layla";
      lib.public_owner_id = "owner";
      library.push_back(lib);
    }
    rt.library = readthrough::Loaded<std::vector<readthrough::eleven::Voice>>{library};
    rt.key_state = readthrough::Key{true, "sk_test_0123456789abcdef"};
    (void)app.update(Message::read_add_voice(AddVoice{"ALI", "lib1"}));
    (void)app.update(Message::read_add_voice(AddVoice{"BOB", "lib2"}));
    std::vector<Message> answers{
        Message::read_voice_added(VoiceAdded{"ALI", "lib1", std::string("ali-voice")}),
        Message::read_voice_added(VoiceAdded{"BOB", "lib2", std::string("bob-voice")})};
    if (reversed) std::swap(answers[0], answers[1]);
    for (auto& answer : answers) (void)app.update(std::move(answer));
    EXPECT_EQ(readthrough::loaded(rt.voices)->size(), 2u);
    for (const auto& [name, voice] :
         {std::pair{"ALI", "ali-voice"}, std::pair{"BOB", "bob-voice"}}) {
      const auto* profile = app.editor.script.profile(name);
      ASSERT_TRUE(profile) << name;
      EXPECT_EQ(profile->voice, voice) << name;
    }
    EXPECT_TRUE(rt.adding.empty());
  }
}

// Focus mode shows the pages alone. Chosen on the board it closes the board, and typed text reaches
// the pages shown; the board opened in focus mode ends it, so that the board shows.
TEST(LateResults, FocusModeChosenOnTheBoardTakesTypedText) {
  auto b = test::boot_app();
  App& app = b->app;
  vorlan_core::script::Script s;
  s.blocks = {vorlan_core::script::Block::make(K::SceneHeading, "INT. OFFICE - NIGHT"),
              vorlan_core::script::Block::make(K::Action, "")};
  test::install(app, std::move(s));
  app.editor.set_focus(1, 0, false);
  (void)app.update(test::ctrl("b", true));
  ASSERT_NE(app.main_view, 2);
  (void)app.update(test::ctrl("f", true));
  EXPECT_TRUE(app.focus_mode);
  EXPECT_EQ(app.main_view, 2);
  test::type(app, "Why");
  EXPECT_EQ(app.editor.script.blocks[1].text, "Why");

  (void)app.update(test::ctrl("b", true));
  EXPECT_FALSE(app.focus_mode);
  EXPECT_NE(app.main_view, 2);
}

TEST(LateResults, ASprintEndsWithTheScriptItCounts) {
  auto b = test::boot_app();
  App& app = b->app;
  vorlan_core::script::Script four;
  four.blocks = {vorlan_core::script::Block::make(K::Action, "One two three four.")};
  test::install(app, std::move(four));
  (void)app.update(Message::start_sprint(25));
  ASSERT_TRUE(app.sprint);
  (void)app.update(Message::opened(write_other(*b, 500)));
  EXPECT_FALSE(app.sprint);
  (void)app.update(Message::start_sprint(25));
  (void)app.update(Message::new_script());
  EXPECT_FALSE(app.sprint);
}

std::vector<std::string> board_headings(const App& app) {
  std::vector<std::string> out;
  for (const auto& [position, script] : board::every_episode(app))
    out.push_back(std::to_string(position) + " " + script->blocks.at(0).text + " " +
                  (script->blocks.size() > 2 ? script->blocks[2].text : std::string()));
  return out;
}

TEST(LateResults, TheBoardOfEveryEpisodeShowsTheSerialAsItIs) {
  auto b = test::boot_app();
  App& app = b->app;
  test::open_serial(app, b->dir.path);
  (void)app.update(Message::toggle_board());
  (void)app.update(Message::set_board_scope(true));
  ASSERT_EQ(app.main_view, 1);
  ASSERT_EQ(board_headings(app).size(), 5u);

  (void)app.update(Message::move_episode(1));  // the open first episode goes second
  EXPECT_EQ(board_headings(app),
            (std::vector<std::string>{"0 INT. HOUSE 2 - DAY MAYA", "1 INT. HOUSE 1 - DAY MAYA",
                                      "2 INT. HOUSE 3 - DAY MAYA", "3 INT. HOUSE 4 - DAY MAYA",
                                      "4 INT. HOUSE 5 - DAY MAYA"}));
  (void)app.update(Message::start_rename("MAYA"));
  (void)app.update(Message::rename_input("NOOR"));
  (void)app.update(Message::rename_character());
  for (const auto& row : board_headings(app)) {
    EXPECT_TRUE(row.ends_with(" NOOR")) << row;
  }

  // Another document: the serial's episodes go with it.
  (void)app.update(Message::opened(write_other(*b)));
  EXPECT_NE(app.main_view, 1);
  EXPECT_TRUE(app.episodes.empty());
  EXPECT_EQ(board_headings(app).size(), 1u);
}

TEST(LateResults, ARestoredDocumentHeldElsewhereKeepsTheNoticeThatSaysSo) {
  auto b = test::boot_app();
  App& app = b->app;
  fs::create_directories(app.recovery_path->parent_path());
  const fs::path origin = b->dir.path / "mine.vorlan";
  vorlan_core::script::Script saved;
  saved.blocks = {vorlan_core::script::Block::make(K::SceneHeading, "INT. HALL - DAY")};
  test::install(app, saved);
  ASSERT_TRUE(vorlan_store::save_serial(origin, saved, nullptr));
  // Another window, a run of its own over the same data folder, holds it.
  Startup s;
  s.args = {origin};
  s.prefs_path = b->dir.path / "other" / "prefs.txt";
  s.fonts_dir = fs::path(VORLAN_FONTS_DIR);
  s.recovery_path = app.recovery_path->parent_path() / "session-2-2.vorlan";
  s.update_endpoint.feed = "https://127.0.0.1:9/downloads/vorlan/latest.json";
  App other = App::boot(std::move(s)).first;
  ASSERT_EQ(other.path, origin);

  const auto leftover = app.recovery_path->parent_path() / "session-1-1.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(leftover, saved, nullptr));
  test::write_file(files::origin_file(leftover), origin.string());
  (void)app.update(Message::restore_recovery(leftover));
  EXPECT_FALSE(app.path);
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->message, files::opened_as_copy(app, origin));
}

// Composed text goes where typed keys go: nowhere on the page while a popover, a screen or the
// board is in front of it.
TEST(LateResults, ComposedTextStaysOffAScriptBehindAPopover) {
  auto b = test::boot_app();
  App& app = b->app;
  (void)app.update(Message::close_overlays());  // the New script sheet of the start
  const auto blocks = app.editor.script.blocks;
  const std::pair<const char*, Message> openers[] = {
      {"settings", Message::toggle_settings()},
      {"about", Message::toggle_about()},
      {"report", Message::toggle_report()},
      {"board", Message::toggle_board()},
  };
  for (const auto& [what, open] : openers) {
    SCOPED_TRACE(what);
    (void)app.update(open);
    (void)app.update(test::character("q"));
    (void)app.update(Message::ime_commit("ک"));
    EXPECT_EQ(app.editor.script.blocks, blocks);
    (void)app.update(test::named(NamedKey::Escape));
    (void)app.update(Message::close_overlays());
  }
  (void)app.update(Message::ime_commit("ک"));
  EXPECT_NE(app.editor.script.blocks, blocks) << "with nothing in front it types";
}

// Escape closes what is open first; only with nothing open does it end a reading run.
TEST(LateResults, EscapeClosesTheScreenBeforeItStopsTheReading) {
  auto b = test::boot_app();
  App& app = b->app;
  (void)app.update(Message::close_overlays());
  app.read_through.session = readthrough::Session{};
  for (auto open : {Message::toggle_report(), Message::toggle_shortcuts(),
                    Message::toggle_episodes(), Message::toggle_board()}) {
    (void)app.update(open);
    (void)app.update(test::named(NamedKey::Escape));
    EXPECT_TRUE(app.read_through.session);
    EXPECT_FALSE(app.report_open || app.shortcuts_open || app.episodes_open);
    EXPECT_EQ(app.main_view, 2);
  }
  (void)app.update(test::named(NamedKey::Escape));
  EXPECT_FALSE(app.read_through.session);
}

// Enter on "Nothing matches" closes the bar, and the next Ctrl+K opens it again.
TEST(LateResults, EnterOnNoRowClosesTheCommandBar) {
  auto b = test::boot_app();
  App& app = b->app;
  (void)app.update(Message::close_overlays());
  const auto blocks = app.editor.script.blocks;
  (void)app.update(test::ctrl("k"));
  (void)app.update(Message::command_input("zzqxqzz"));
  ASSERT_TRUE(app.filtered_commands().order.empty());
  (void)app.update(Message::command_run(std::nullopt));
  EXPECT_FALSE(app.command_bar);
  EXPECT_EQ(app.editor.script.blocks, blocks);
  (void)app.update(test::ctrl("k"));
  EXPECT_TRUE(app.command_bar);
}

}  // namespace
}  // namespace vorlan
