// The command bar's list as the state shapes it: the fixed rows, the conditional rows and
// their order, titles naming what choosing them produces, and the recent files and scenes.
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/app_support.hpp"
#include "commands/command_bar.hpp"

namespace vorlan {
namespace {

using commands::Code;
using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;
using vorlan_core::script::Script;

// Clears the path and the recent files and replaces the editor, so a test sets its own path,
// recents and caret after this call, not before. Typesetting is redone last, once the new script
// is in place.
void install(App& app, Script script) {
  app.editor = vorlan_editor::Editor(std::move(script));
  app.path.reset();
  app.recents.clear();
  app.serial.reset();
  app.retypeset();
}

// Titles from index `from` to the end; a start past the end gives an empty list. The tests pass 62
// to skip the fixed rows, 0 to 61.
std::vector<std::string> titles(const std::vector<commands::Entry>& entries, std::size_t from) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < entries.size(); ++i) out.push_back(entries[i].title);
  return out;
}

// Gives the first match, which matters for ops with several rows, such as 59 for colours and 69
// for recent files. The pointer goes into the caller's vector and lasts only as long as that
// vector is left alone.
const commands::Entry* find_op(const std::vector<commands::Entry>& entries, std::uint8_t op) {
  for (const auto& e : entries)
    if (e.code.op == op) return &e;
  return nullptr;
}

TEST(CommandList, NewEnglishScript) {
  auto b = test::boot_app();
  App& app = b->app;
  install(app, Script{});
  app.recents = {"/tmp/a/Other.fountain", "/tmp/b/Third.vorlan"};
  const auto entries = app.command_entries_in(i18n::UiLang::English);
  // The fixed rows are read by index up to 61, so a shorter list has to stop the test here.
  ASSERT_GE(entries.size(), 62u);
  EXPECT_EQ(entries[0].title, "Save");
  EXPECT_EQ(entries[0].shortcut, "S");
  // A toggle's title names the state it leads to: "On" here means the keyboard is off now.
  EXPECT_EQ(entries[9].title, "Urdu phonetic keyboard: On");
  EXPECT_EQ(entries[13].title, "Delete scene 1");
  EXPECT_EQ(entries[35].title, "Start a 25-minute writing sprint");
  EXPECT_EQ(entries[35].code, Code::sprint(true, 25));
  EXPECT_EQ(entries[55].title, "Interface in Urdu · اردو");
  EXPECT_EQ(entries[61].title, "Use Urdu numerals ۱۲۳");
  // The conditional rows in their exact order. What is already in force is not offered: English is
  // missing from the script languages, and an uncoloured scene gets no "No colour" row. The last,
  // empty title is the new script's one scene, whose heading has no text yet.
  const std::vector<std::string> expected = {"About Vorlan",
                                             "New episode",
                                             "Add alternate",
                                             "Check for updates",
                                             "Lock scene numbers",
                                             "Lock pages",
                                             "Mark changes: Blue revision",
                                             "Script language: Urdu",
                                             "Script language: Both",
                                             "Zoom in",
                                             "Zoom out",
                                             "Fit page width",
                                             "Actual size",
                                             "Element: Action",
                                             "Element: Character",
                                             "Element: Parenthetical",
                                             "Element: Dialogue",
                                             "Element: Transition",
                                             "Element: Shot",
                                             "Element: Centered",
                                             "Element: Lyric",
                                             "Scene colour: Rose",
                                             "Scene colour: Orange",
                                             "Scene colour: Green",
                                             "Scene colour: Blue",
                                             "Scene colour: Violet",
                                             "Bookmark scene",
                                             "Open recent: Other.fountain",
                                             "Open recent: Third.vorlan",
                                             ""};
  EXPECT_EQ(titles(entries, 62), expected);
  EXPECT_EQ(entries.back().code, Code::value(70, 0));
  for (const auto& e : entries) {
    SCOPED_TRACE(e.title);
    // Tests only the ASCII capitals; letters of other scripts pass.
    EXPECT_TRUE(std::ranges::none_of(e.keywords, [](char c) { return c >= 'A' && c <= 'Z'; }));
    EXPECT_NE(e.code.op, 62) << "go to page comes only from filtering";
  }
}

// With the caret in block 0 and the first heading at block 1, the caret is in no scene. Fixed rows
// keep their places, so the indexes still hold, while the colour and bookmark rows drop out.
TEST(CommandList, CaretBeforeTheFirstHeading) {
  auto b = test::boot_app();
  App& app = b->app;
  Script s;
  s.blocks = {Block::make(ElementKind::Action, "Before anything."),
              Block::make(ElementKind::SceneHeading, "INT. HOUSE - DAY")};
  install(app, std::move(s));
  app.editor.set_selection(0, 0, 0, 0);
  const auto entries = app.command_entries_in(i18n::UiLang::English);
  EXPECT_EQ(entries[13].title, "Delete scene ");
  EXPECT_EQ(entries[24].title, "New story day here");
  EXPECT_EQ(find_op(entries, 59), nullptr);
  EXPECT_EQ(find_op(entries, 60), nullptr);
  // Nothing to delete, colour or bookmark: those codes give no message.
  for (const Code& c : {Code::of(68), Code::byte(59, 0), Code::byte(60, 1), Code::byte(41, 1)})
    EXPECT_FALSE(app.command_message(c)) << int(c.op);
}

// Sets each piece of state that adds, removes or retitles a row, then checks the list once. The
// caret in block 1 makes "this line" the one with the alternate and the comments, and the scene
// the blue, bookmarked one.
TEST(CommandList, StateShapesTheConditionalRows) {
  auto b = test::boot_app();
  App& app = b->app;
  Script s;
  s.blocks = {Block::make(ElementKind::SceneHeading, "int. house - day"),
              Block::make(ElementKind::Action, "Rain."),
              Block::make(ElementKind::SceneHeading, "ext. street - night")};
  s.blocks[0].tag = vorlan_core::script::SceneTag::Blue;
  s.blocks[0].bookmark = true;
  s.blocks[0].story_day = 3;
  s.blocks[1].alternates.push_back({"Snow.", {}});
  s.blocks[1].comments.push_back({"", "Too wet?", "", "", false});
  s.blocks[1].comments.push_back({"", "Done", "", "", true});
  s.settings.revision = 2;
  s.settings.mark_revisions = true;
  s.settings.scene_numbers = true;
  s.settings.paper = vorlan_core::script::Paper::A4;
  install(app, std::move(s));
  app.editor.set_selection(1, 0, 1, 0);
  app.urdu_keys = true;
  app.path = "/tmp/a/Open.vorlan";
  app.recents = {"/tmp/a/Open.vorlan", "/tmp/b/Second.fdx"};

  const auto entries = app.command_entries_in(i18n::UiLang::English);
  EXPECT_EQ(entries[9].title, "Urdu phonetic keyboard: Off");
  // Two comments are stored, but the one whose last flag is true is not counted as open.
  EXPECT_EQ(entries[22].title, "Comments (1 open)");
  EXPECT_EQ(entries[24].title, "Same day as the scene before");
  // The scene has its own story day, 3, so the row offers to clear it: flag 0, where a scene
  // without a day gets flag 1.
  EXPECT_EQ(entries[24].code, Code::byte(41, 0));
  EXPECT_EQ(entries[56].title, "Hide scene numbers");
  EXPECT_EQ(entries[60].title, "Paper: US Letter");
  // The script is on A4, so the row offers the other paper and carries its value, 0.
  EXPECT_EQ(entries[60].code, Code::byte(8, 0));
  const auto rest = titles(entries, 62);
  const auto has = [&](std::string_view t) { return std::ranges::find(rest, t) != rest.end(); };
  // One alternate is stored, yet the title says 2: the line's current text, "Rain.", counts along
  // with "Snow.".
  EXPECT_TRUE(has("Alternates of this line (2 alternates)"));
  EXPECT_TRUE(has("Stop marking changes"));
  EXPECT_TRUE(has("Next bookmark"));
  EXPECT_TRUE(has("Previous bookmark"));
  EXPECT_TRUE(has("Remove bookmark"));
  EXPECT_FALSE(has("Clear revision marks"));
  // The scene is Blue: the other four colours, then No colour.
  std::vector<std::string> colours;
  // "Scene colour: " is 14 characters long, so substr(14) leaves just the colour name.
  for (const auto& t : rest)
    if (t.starts_with("Scene colour: ")) colours.push_back(t.substr(14));
  EXPECT_EQ(colours, (std::vector<std::string>{"Rose", "Orange", "Green", "Violet", "No colour"}));
  // The open document is skipped; the second file keeps its index.
  const commands::Entry* recent = find_op(entries, 69);
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(recent->title, "Open recent: Second.fdx");
  // The index refers to app.recents, not to the rows shown. Renumbering the only visible row to 0
  // would make it open the document that is already open.
  EXPECT_EQ(recent->code, Code::value(69, 1));
  // Scene rows close the list in script order, with the lower-case headings shown in capitals.
  EXPECT_EQ(rest[rest.size() - 2], "INT. HOUSE - DAY");
  EXPECT_EQ(rest.back(), "EXT. STREET - NIGHT");
  // The next revision colour follows the current level.
  const commands::Entry* next = find_op(entries, 32);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->title.starts_with("Start the ")) << next->title;
}

// Builds the list in both languages from the same state and compares it row by row: titles differ,
// while order, keywords and commands stay the same.
TEST(CommandList, UrduTitlesKeepEnglishKeywords) {
  auto b = test::boot_app();
  App& app = b->app;
  install(app, Script{});
  app.update(Message::set_ui_language(1));
  const auto ur = app.command_entries_in(i18n::UiLang::Urdu);
  const auto en = app.command_entries_in(i18n::UiLang::English);
  // The loop below indexes both lists by the length of the first, so they must be equally long.
  ASSERT_EQ(ur.size(), en.size());
  EXPECT_EQ(ur[0].title, "محفوظ کریں");
  EXPECT_EQ(ur[35].title, "۲۵ منٹ کا لکھنے کا سپرنٹ شروع کریں");
  EXPECT_EQ(ur[55].title, "انٹرفیس انگریزی میں | English");
  // This row follows the language the list is built in, not the app's own, which is Urdu for both
  // calls. The Urdu list offers English, 0, and the English list offers Urdu, 1.
  EXPECT_EQ(ur[55].code, Code::byte(7, 0));
  EXPECT_EQ(en[55].code, Code::byte(7, 1));
  for (std::size_t i = 0; i < ur.size(); ++i) {
    EXPECT_EQ(ur[i].keywords, en[i].keywords) << i;
    // Op 7 is left out because its payload differs between the two lists by design, as checked
    // above.
    if (ur[i].code.op != 7) {
      EXPECT_TRUE(commands::same_command(ur[i].code, en[i].code)) << i;
    }
  }
}

}  // namespace
}  // namespace vorlan
