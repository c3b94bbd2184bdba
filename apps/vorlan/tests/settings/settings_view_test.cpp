// The settings popover: every control sends its message with the value it shows, and what it
// changes reaches the pages, the palette and the preferences file.
#include <gtest/gtest.h>

#include <vorlan_core/revision.hpp>
#include <vorlan_core/script.hpp>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/controls_support.hpp"
#include "../support/pool_work.hpp"
#include "interface/theme/theme.hpp"

namespace vorlan {
namespace {

using Tag = Message::Tag;
using vorlan_core::script::Block;
using K = vorlan_core::element::ElementKind;

// One expected control: the text it shows, the message it sends, and that message's payload as
// test::payload_text spells it.
struct Wire {
  std::string_view text;
  Tag tag;
  std::string_view payload;
};

// Checks in one direction: each wire needs an enabled control, but controls without a wire pass
// unnoticed. A missing control ends this helper, not the calling test, so the wires after it go
// unchecked while the test goes on.
void expect_wired(const std::vector<test::Control>& all, std::span<const Wire> wires) {
  for (const auto& w : wires) {
    SCOPED_TRACE(std::string(w.text));
    const auto* c = test::find_control(all, w.text);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->enabled);
    EXPECT_EQ(c->message.tag, w.tag);
    EXPECT_EQ(test::payload_text(c->message), w.payload);
  }
}

TEST(SettingsView, ThisScriptTabSendsEveryScriptSetting) {
  auto b = test::boot_app();
  App& app = b->app;
  auto& s = app.editor.script.settings;
  // These three lines bring out rows that depend on the script: scene numbers on shows the lock
  // row, a revision above 0 shows the start row, and a marked block enables "Clear marks".
  s.scene_numbers = true;
  s.revision = 2;
  app.editor.script.blocks.at(0).revision = 2;
  app.settings_open = true;
  app.settings_tab = 7;  // anything but 1 is this script's tab
  const auto all = test::controls(app.settings_view());
  const Wire wires[] = {
      {"This script", Tag::SetSettingsTab, "0"},
      {"Preferences", Tag::SetSettingsTab, "1"},
      {"US Letter", Tag::SetPaper, "0"},
      {"A4", Tag::SetPaper, "1"},
      {"Title page", Tag::EditTitlePage, ""},
      {"English", Tag::SetScriptLanguage, "0"},
      {"Urdu", Tag::SetScriptLanguage, "1"},
      {"Both", Tag::SetScriptLanguage, "2"},
      {"123", Tag::SetNumerals, "0"},
      {"۱۲۳", Tag::SetNumerals, "1"},
      {"Keywords", Tag::OpenKeywords, ""},
      {"Screenplay", Tag::SetUrduFormat, "0"},
      {"TV drama", Tag::SetUrduFormat, "1"},
      {"Gulzar", Tag::SetUrduFace, "0"},
      {"Noto Nastaliq", Tag::SetUrduFace, "1"},
      {"Tight", Tag::SetUrduSpacing, "0"},
      {"Looser", Tag::SetUrduSpacing, "3"},
      {"Scene numbers", Tag::SetSceneNumbers, "false"},  // a switch sends its new state
      {"Lock numbers", Tag::LockSceneNumbers, "true"},
      {"Lock pages", Tag::LockPages, "true"},
      {"Each scene on a new page", Tag::SetScenePerPage, "true"},
      {"Episode header", Tag::SetEpisodeHeader,
       std::string_view(s.episode_header ? "false" : "true")},
      {"Mark changes", Tag::SetMarkChanges, "true"},
      {"Clear marks", Tag::ClearRevisionMarks, ""},
  };
  expect_wired(all, wires);
  // Found by its tag, because the label names a colour that depends on the revision level. Only
  // the words around the colour are checked.
  const auto start =
      std::ranges::find_if(all, [](const auto& c) { return c.message.tag == Tag::StartRevision; });
  ASSERT_NE(start, all.end());
  EXPECT_TRUE(start->text.starts_with("Start ") && start->text.ends_with(" revision"));
}

TEST(SettingsView, RowsFollowTheScriptState) {
  auto b = test::boot_app();
  App& app = b->app;
  auto& script = app.editor.script;
  script.settings.scene_numbers = false;
  script.settings.revision = 0;
  script.vocabulary.words.clear();
  // With no block marked, "Clear marks" has nothing to clear, which the last check of this test
  // relies on.
  for (auto& block : script.blocks) block.revision.reset();
  // Builds the view anew on each call, so the tags reflect the script as it is at that moment.
  const auto tags = [&] {
    std::vector<Tag> out;
    for (const auto& c : test::controls(app.settings_view())) out.push_back(c.message.tag);
    return out;
  };
  const auto has = [](const std::vector<Tag>& all, Tag t) {
    return std::ranges::find(all, t) != all.end();
  };
  auto now = tags();
  EXPECT_FALSE(has(now, Tag::LockSceneNumbers)) << "no lock row while numbers are off";
  EXPECT_FALSE(has(now, Tag::StartRevision)) << "no revision row at level 0";
  const auto keywords = test::find_control(test::controls(app.settings_view()), "Keywords");
  ASSERT_NE(keywords, nullptr) << "an empty vocabulary gives the link no note";

  // At level 255 the next colour is that of 255 again; with no marked block nothing is cleared.
  script.settings.revision = 255;
  const auto all = test::controls(app.settings_view());
  // The expected name comes from the same colour function as the revision level, so the check
  // holds whatever that colour is called.
  const auto& colour = vorlan_core::revision::color(255);
  const auto* start = test::find_control(all, "Start " + std::string(colour.english) + " revision");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->message.tag, Tag::StartRevision);
  const auto* clear = test::find_control(all, "Clear marks");
  ASSERT_NE(clear, nullptr);
  // The row stays in the list but is disabled, unlike the lock and start rows, which disappear
  // when they do not apply.
  EXPECT_FALSE(clear->enabled);
}

TEST(SettingsView, PreferencesTabSendsEveryPreference) {
  auto b = test::boot_app();
  App& app = b->app;
  app.settings_tab = 1;
  // With a goal outside the list, the goal buttons must still be there and send their own values.
  app.daily_goal = 300;  // not one of the choices
  const auto all = test::controls(app.settings_view());
  // A label may differ from what is sent: "1,000" carries 1000. A row's key hint runs straight on
  // from its label, hence "Keyboard shortcutsCtrl /".
  const Wire wires[] = {
      {"Auto", Tag::SetAppearance, "0"},
      {"Sepia", Tag::SetAppearance, "3"},
      {"English", Tag::SetUiLanguage, "0"},
      {"اردو", Tag::SetUiLanguage, "1"},
      {"Dark page in the dark theme", Tag::SetNightPage, "true"},
      {"Default", Tag::SetUiScale, "100"},
      {"Larger", Tag::SetUiScale, "130"},
      {"Increase contrast", Tag::SetContrast, "true"},
      {"None", Tag::SetDailyGoal, "0"},
      {"250", Tag::SetDailyGoal, "250"},
      {"1,000", Tag::SetDailyGoal, "1000"},
      {"2,000", Tag::SetDailyGoal, "2000"},
      {"Typewriter scrolling", Tag::ToggleTypewriter, ""},
      {"Urdu phonetic keyboard", Tag::ToggleUrduKeyboard, ""},
      {"CRULP", Tag::SetUrduLayout, "0"},
      {"InPage", Tag::SetUrduLayout, "1"},
      {"Keyboard shortcutsCtrl /", Tag::ToggleShortcuts, ""},
  };
  expect_wired(all, wires);

  // In Urdu the goals read in Urdu digits and thousands.
  app.ui_language = i18n::UiLang::Urdu;
  // The controls collected above keep their English texts, so the view has to be built again after
  // the language changes.
  const auto urdu = test::controls(app.settings_view());
  EXPECT_NE(test::find_control(urdu, "۲۵۰"), nullptr);
  EXPECT_NE(test::find_control(urdu, "۱ ہزار"), nullptr);
  EXPECT_NE(test::find_control(urdu, "یہ اسکرپٹ"), nullptr);
  // The numeral choices show each style's own digits, and the paper names read in Urdu.
  app.settings_tab = 0;
  const auto script_tab = test::controls(app.settings_view());
  // The paper name contains a no-break space; typed with an ordinary space it would be a different
  // string.
  for (const std::string_view text : {"123", "۱۲۳", "اے\u00A0فور", "ترجیحات"}) {
    SCOPED_TRACE(std::string(text));
    EXPECT_NE(test::find_control(script_tab, text), nullptr);
  }
}

// Pressing a control of the popover: the message it sends goes through update.
Task press(App& app, std::uint8_t tab, std::string_view text) {
  // The tab is set first because the view offers the settings of the chosen tab only. Setting it
  // directly sends no message, so the press is the single update.
  app.settings_tab = tab;
  const auto all = test::controls(app.settings_view());
  const auto* c = test::find_control(all, text);
  if (!c) {
    // A missing control fails the test without stopping it, and the empty task lets the caller
    // carry on as if nothing had been pressed.
    ADD_FAILURE() << "no control " << text;
    return Task::none();
  }
  // The returned task has not been run. A caller that needs its effect, such as the file being
  // written, must pass it to test::run_pool_work.
  return app.update(c->message);
}

// Measured as the height of the caret at the start of the block. It is 0 when the block has no
// caret there, so callers should also check that the height is above zero.
float first_line_height(const App& app, std::size_t block) {
  const auto caret = app.document.caret(block, 0);
  return caret ? caret->bottom - caret->top : 0;
}

TEST(SettingsView, ScriptChoicesReachThePages) {
  auto b = test::boot_app();
  App& app = b->app;
  // Replaces the booted document with an empty one, so the blocks below are all the text there is
  // to measure.
  app.editor = vorlan_editor::Editor(vorlan_core::script::Script{});
  auto& script = app.editor.script;
  script.blocks = {Block::make(K::SceneHeading, "اندرونی۔ گھر۔ دن"),
                   Block::make(K::Action, "بارش ہو رہی ہے اور دروازہ کھلا ہے۔")};
  script.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
  // The blocks and the language were changed directly, not through a message, so the pages must be
  // laid out by hand before anything is measured.
  app.retypeset();

  const float letter = app.document.page_height;
  press(app, 0, "A4");
  EXPECT_GT(app.document.page_height, letter);
  EXPECT_EQ(script.settings.paper, vorlan_core::script::Paper::A4);

  press(app, 0, "Tight");
  // Block 1 is the Urdu action line. Its height is kept here because the next press lays the pages
  // out again.
  const float tight = first_line_height(app, 1);
  press(app, 0, "Looser");
  EXPECT_GT(first_line_height(app, 1), tight);

  // The face is the document's: kept in its settings as a change to save. (The build's fonts
  // folder holds one Nastaliq face, so the pages cannot show the difference here.)
  press(app, 0, "Gulzar");
  // Taken after "Gulzar" has been pressed, so the next press is a real change of face whichever
  // one the script started with.
  const auto revision = app.editor.revision;
  press(app, 0, "Noto Nastaliq");
  EXPECT_EQ(script.settings.urdu_face, vorlan_core::lang::UrduFace::NotoNastaliq);
  EXPECT_GT(app.editor.revision, revision);
  // Without this a missing caret would give 0 for the tight height, and any looser height would
  // pass the comparison above.
  EXPECT_GT(tight, 0);
}

TEST(SettingsView, PreferencesReachThePaletteAndThePreferencesFile) {
  test::qt_app();  // the views measure text in the interface fonts
  auto b = test::boot_app();
  App& app = b->app;
  // The view must be built before theme::p() is read; otherwise the palette would still be the one
  // from before the press.
  const auto palette = [&] {
    app.view();  // the view writes the theme mode
    return theme::p();
  };
  press(app, 1, "Light");
  const auto light = palette();
  press(app, 1, "Sepia");
  // Each palette is compared with the one just before it, so every press has to change something
  // by itself.
  EXPECT_NE(palette(), light);
  const auto sepia = palette();
  press(app, 1, "Increase contrast");
  EXPECT_NE(palette(), sepia);
  press(app, 1, "Larger");
  press(app, 1, "1,000");
  press(app, 1, "Typewriter scrolling");
  press(app, 1, "InPage");
  // The preferences are written on a worker, each time whole: the last write holds them all.
  test::run_pool_work(press(app, 1, "Dark page in the dark theme"));

  // Read only after the last write has been run. The tasks of the earlier presses were dropped, so
  // their values are here because that write holds the whole record.
  const std::string file = test::read_file(b->prefs_file());
  // The newline added to each line below makes the value match to its end, so "contrast=1" cannot
  // be found in a longer number.
  for (const char* line : {"appearance=sepia", "contrast=1", "ui_scale=130", "daily_goal=1000",
                           "typewriter=1", "urdu_layout=inpage", "night_page=1"})
    EXPECT_NE(file.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << file;

  test::run_pool_work(press(app, 1, "اردو"));
  EXPECT_TRUE(app.is_urdu());
  EXPECT_NE(test::read_file(b->prefs_file()).find("ui=ur\n"), std::string::npos);
  // The contrast switch is global and outlives this App, so it is turned off again for tests that
  // run later in the same process.
  theme::CONTRAST = false;
}

}  // namespace
}  // namespace vorlan
