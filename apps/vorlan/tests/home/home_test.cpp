// The start screen through update: cards read in the background from recent files of every
// format, the recent list pruned, opening a card, and the three actions of a card's menu.
#include <gtest/gtest.h>

#include <vorlan_store/image.hpp>
#include <vorlan_store/serial.hpp>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "home/home_screen.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using vorlan_core::element::ElementKind;

// Runs a background task here and feeds its message back; other tasks are dropped.
void run(App& app, Task task) {
  // Works depth first and on the calling thread: whatever task update returns for a message is run
  // too, so the whole chain has been applied when the outermost call returns.
  if (auto* batch = std::get_if<Task::Batch>(&task.value)) {
    for (auto& t : batch->tasks) run(app, std::move(t));
  } else if (auto* perform = std::get_if<Task::Perform>(&task.value)) {
    if (auto m = perform->work()) run(app, app.update(std::move(*m)));
  }
}

// The single action has three words and the author is fixed; the card test checks both values.
vorlan_core::script::Script titled(std::string title) {
  vorlan_core::script::Script s;
  s.title_page.fields.push_back(vorlan_core::script::TitleField::make("Title", title));
  s.title_page.fields.push_back(vorlan_core::script::TitleField::make("Author", "R. Abbas"));
  s.blocks.push_back(vorlan_core::script::Block::make(ElementKind::Action, "one two three"));
  return s;
}

// With no other episodes a null serial is passed and the file holds a single script. With 2, the
// open episode has id 1, the others get ids 2 and 3, and next_id is 4, one past the last id used.
void save_vorlan(const fs::path& path, const vorlan_core::script::Script& script,
                 std::size_t other_episodes = 0) {
  vorlan_store::Serial serial;
  for (std::size_t i = 0; i < other_episodes; ++i)
    serial.after.push_back(vorlan_store::StoredEpisode::make(std::int64_t(i + 2),
                                                             *vorlan_store::episode_bytes(script)));
  serial.open_id = 1;
  serial.next_id = std::int64_t(other_episodes + 2);
  // A failed ASSERT leaves this helper but not the test that called it, and it needs the helper to
  // return void.
  ASSERT_TRUE(vorlan_store::save_serial(path, script, other_episodes ? &serial : nullptr));
}

// The order of the members matters: app and dir are both initialised from b, so b has to come
// first.
struct Screen : ::testing::Test {
  std::unique_ptr<test::Booted> b = test::boot_app();
  App& app = b->app;
  fs::path dir = b->dir.path / "scripts";
  void SetUp() override { fs::create_directories(dir); }
};

// The six cases of the switch each occur five times in 30 files. Four of them leave a file on disk
// and give a card, which makes 20; the missing files and the folders make up the 10 that are
// pruned.
TEST_F(Screen, ThirtyRecentFilesOfEveryFormatBecomeCardsAndPruneTheList) {
  std::vector<fs::path> recent;
  for (int i = 0; i < 30; ++i) {
    const fs::path base = dir / ("s" + std::to_string(i));
    switch (i % 6) {
      case 0:
        // s0 alone is saved as a serial, with two episodes besides the open one; the other files
        // of this case are single scripts.
        save_vorlan(base.string() + ".vorlan", titled("Draft " + std::to_string(i)),
                    i == 0 ? 2 : 0);
        recent.push_back(base.string() + ".vorlan");
        break;
      case 1:
        test::write_file(base.string() + ".fountain",
                         "INT. HOUSE - DAY\n\nRain on the glass.\n\nSARA\nHello.\n");
        recent.push_back(base.string() + ".fountain");
        break;
      case 2:
        test::write_file(base.string() + ".fdx",
                         "<FinalDraft><Content><Paragraph Type=\"Action\">"
                         "<Text>A door opens.</Text></Paragraph>"
                         "</Content></FinalDraft>");
        recent.push_back(base.string() + ".fdx");
        break;
      case 3:  // not a document at all
        // The file exists but can't be parsed, so it keeps its place in the list and gets an
        // unreadable card instead of being pruned.
        test::write_file(base.string() + ".vorlan", "garbage");
        recent.push_back(base.string() + ".vorlan");
        break;
      case 4:  // gone
        recent.push_back(base.string() + ".fountain");
        break;
      case 5:  // a folder
        fs::create_directories(base);
        recent.push_back(base);
        break;
    }
  }
  app.recents = recent;
  // One entry belongs to a file that exists and one to s4, which was never written. Pruning has to
  // drop the second, so one entry is left afterwards.
  app.opened = {{recent[0], 1700000000}, {recent[4], 5}};

  Task task = app.update(Message::toggle_home());
  ASSERT_TRUE(app.home);
  EXPECT_FALSE(app.home->cards);  // placeholders until the task reports
  run(app, std::move(task));
  ASSERT_TRUE(app.home->cards);
  const auto& cards = *app.home->cards;
  ASSERT_EQ(cards.size(), 20u);  // missing files and folders give no card
  EXPECT_EQ(app.recents.size(), 20u);
  ASSERT_EQ(app.opened.size(), 1u);

  EXPECT_EQ(cards[0].name, "Draft 0");
  // The time comes from app.opened, which has an entry for this path. cards[1] has no entry there
  // and falls back to the time of its file.
  EXPECT_EQ(cards[0].edited, 1700000000u);
  // The open episode counts as well: 1 + 2 = 3.
  EXPECT_EQ(cards[0].episodes, 3u);
  EXPECT_EQ(std::get<home::TitleSheet>(cards[0].sheet).author, "R. Abbas");
  EXPECT_EQ(cards[0].words, 3u);

  // The file has no title page, so the card is named after the file without its extension.
  EXPECT_EQ(cards[1].name, "s1");
  const auto& paragraphs = std::get<home::ParagraphSheet>(cards[1].sheet).paragraphs;
  // Heading, action, speaker and dialogue are one paragraph each.
  ASSERT_EQ(paragraphs.size(), 4u);
  EXPECT_EQ(paragraphs[0], std::pair(ElementKind::SceneHeading, std::string("INT. HOUSE - DAY")));
  EXPECT_TRUE(cards[1].edited.has_value());  // the file's own time

  EXPECT_EQ(std::get<home::ParagraphSheet>(cards[2].sheet).paragraphs.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<home::UnreadableSheet>(cards[3].sheet));
  EXPECT_EQ(cards[3].words, 0u);
  EXPECT_EQ(cards[3].name, "s3");
  EXPECT_FALSE(cards[4].episodes) << "a single script shows words, not an episode count";
}

TEST_F(Screen, EmptyRecentListAndCardsArrivingAfterTheScreenClosed) {
  Task task = app.update(Message::toggle_home());
  run(app, std::move(task));
  ASSERT_TRUE(app.home && app.home->cards);
  EXPECT_TRUE(app.home->cards->empty());

  const fs::path a = dir / "a.fountain";
  test::write_file(a, "Hello.\n");
  // The second path is never written, so it stands for a file that vanished.
  app.recents = {a, dir / "gone.fountain"};
  // No reading task is run from here on; the message below is sent by hand to play a result that
  // arrives late. It carries a card for a alone, which is what removes the other path from the
  // list.
  task = app.update(Message::close_home());
  EXPECT_FALSE(app.home);
  (void)app.update(Message::home_read({home::unreadable(a, std::nullopt)}));
  EXPECT_FALSE(app.home);
  EXPECT_EQ(app.recents, std::vector<fs::path>{a}) << "the list is pruned even when closed";
}

// The reading task is created while both files are listed but run after one is removed, so its
// result has to be matched against the list as it is on arrival. Action 2 of the card menu is the
// removal.
TEST_F(Screen, RemovingFromRecentWhileLoadingDropsTheArrivingCard) {
  const fs::path a = dir / "a.fountain", c = dir / "c.fountain";
  test::write_file(a, "One.\n");
  test::write_file(c, "Two.\n");
  app.recents = {a, c};
  app.opened = {{a, 10}, {c, 20}};
  app.places = {{std::nullopt, a, 0, 0}};
  Task task = app.update(Message::toggle_home());
  (void)app.update(Message::home_action({2, a}));
  EXPECT_EQ(app.recents, std::vector<fs::path>{c});
  EXPECT_EQ(app.opened.size(), 1u);
  // Removal clears the path from all three records: the recent list, the opening times and the
  // remembered places.
  EXPECT_TRUE(app.places.empty());
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->message, "Removed from Recent. The file stays where it is.");
  EXPECT_TRUE(fs::exists(a)) << "the file itself stays";
  run(app, std::move(task));
  ASSERT_EQ(app.home->cards->size(), 1u);
  EXPECT_EQ(app.home->cards->front().path, c);
  (void)app.update(Message::home_action({2, c}));
  EXPECT_TRUE(app.home->cards->empty()) << "a loaded card goes at once";
}

TEST_F(Screen, OpeningACardClosesMenusFirstAndAsksAboutUnsavedChanges) {
  const fs::path a = dir / "a.fountain", open = dir / "open.fountain";
  test::write_file(a, "INT. ROOM - NIGHT\n\nDark.\n");
  test::write_file(open, "Open one.\n");
  app.recents = {a, open};
  (void)app.update(Message::open_recent(open));
  ASSERT_EQ(app.path, open);

  (void)app.update(Message::toggle_home());
  // The menu is set directly, so the next click finds it open and is used up by closing it.
  app.home->menu = a;
  (void)app.update(Message::home_open(a));
  EXPECT_FALSE(app.home->menu);
  EXPECT_EQ(app.path, open) << "a click while a menu is open only closes it";

  (void)app.update(Message::home_open(open));
  EXPECT_FALSE(app.home) << "the open document's card goes back to the pages";

  (void)app.update(Message::toggle_home());
  // The edit moves the editor's revision away from saved_revision, which is what makes the
  // document count as unsaved.
  app.editor.insert_text("x");
  // The Ask task is inspected but not run, so the question stays unanswered and the open document
  // must not change.
  const Task asked = app.update(Message::home_open(a));
  EXPECT_TRUE(asked.get<Task::Ask>()) << "unsaved changes are asked about";
  EXPECT_EQ(app.path, open);

  // Making the two revisions equal marks the document as saved, so the same click now opens the
  // file without a question.
  app.editor.saved_revision = app.editor.revision;
  (void)app.update(Message::home_open(a));
  EXPECT_EQ(app.path, a);
  EXPECT_FALSE(app.home) << "installing the document closes the screen";
}

TEST_F(Screen, DuplicateNamesTheCopyAndReloadsTheCards) {
  const fs::path a = dir / "Monsoon.fountain";
  test::write_file(a, "Rain.\n");
  app.recents = {a};
  (void)app.update(Message::toggle_home());
  // The task returned by toggle_home was dropped, so the cards have no value yet. Cards found
  // after this run can come only from the reload that follows the copy.
  Task task = app.update(Message::home_action({1, a}));
  run(app, std::move(task));
  const fs::path copy = dir / "Monsoon copy.fountain";
  EXPECT_EQ(test::read_file(copy), "Rain.\n");
  // The copy goes to the front of the recent list, ahead of its source.
  EXPECT_EQ(app.recents.front(), copy);
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->message, "Duplicated as “Monsoon copy”");
  EXPECT_EQ(app.toast_shown->action, ToastAction{ToastAction::Reveal{copy}});
  ASSERT_TRUE(app.home->cards);
  EXPECT_EQ(app.home->cards->size(), 2u) << "the cards were read again";

  (void)app.update(Message::home_duplicated(std::unexpected(std::string("No space left"))));
  EXPECT_EQ(app.toast_shown->message, "Couldn’t duplicate the script: No space left");
  EXPECT_FALSE(app.toast_shown->ok);
}

// The first copy has no number and counting starts at 2. The number goes after the filled-in
// template and before the extension, and a name without an extension works the same way.
TEST(HomeDuplicate, NumbersTakenNamesAndKeepsNoPartialCopy) {
  test::TempDir dir;
  const fs::path a = dir.path / "Film.fountain";
  test::write_file(a, "x");
  EXPECT_EQ(home::duplicate(a, "{name} copy"), dir.path / "Film copy.fountain");
  EXPECT_EQ(home::duplicate(a, "{name} copy"), dir.path / "Film copy 2.fountain");
  EXPECT_EQ(home::duplicate(a, "{name} copy"), dir.path / "Film copy 3.fountain");
  EXPECT_EQ(home::duplicate(a, home::copy_template(true)), dir.path / "Film (نقل).fountain");
  const fs::path bare = dir.path / "notes";
  test::write_file(bare, "y");
  EXPECT_EQ(home::duplicate(bare, "{name} copy"), dir.path / "notes copy");

  // A source that opens but cannot be read: the new file is removed again.
  const fs::path folder = dir.path / "Folder.fountain";
  // A folder with a script's name serves as the source, because reading from it fails.
  fs::create_directories(folder);
  const auto failed = home::duplicate(folder, "{name} copy");
  ASSERT_FALSE(failed);
  EXPECT_FALSE(failed.error().empty());
  EXPECT_FALSE(fs::exists(dir.path / "Folder copy.fountain"));

  // Together with the loop this takes all 999 names, the plain one and numbers 2 to 999. The
  // search then gives up with an error rather than overwrite a file or go on counting.
  test::write_file(dir.path / "Full copy.txt", "");
  for (int n = 2; n <= 999; ++n)
    test::write_file(dir.path / ("Full copy " + std::to_string(n) + ".txt"), "");
  test::write_file(dir.path / "Full.txt", "z");
  EXPECT_EQ(home::duplicate(dir.path / "Full.txt", "{name} copy"),
            std::unexpected(std::string("no free name")));
}

TEST(HomePlain, TitleValuesLoseTheirMarkup) {
  // The first line with text left after its markup is stripped wins. In the second case the empty
  // line is skipped, the carriage return goes, the inner double space stays and "second" is
  // ignored. When no line has text there is no value.
  const struct {
    std::string_view in;
    std::optional<std::string> out;
  } cases[] = {
      {"The Letters", "The Letters"},
      {"\n**The  Long Night**\r\nsecond", "The  Long Night"},
      {"*_ _*\n  __ ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(home::plain(c.in), c.out) << c.in;

  vorlan_core::script::Script s;
  // The value is markup alone, so it counts as no title and the name falls back to the stem of the
  // path.
  s.title_page.fields.push_back(vorlan_core::script::TitleField::make("TITLE", "**"));
  // The blank action is left out and the nine lines are trimmed and cut to seven, which is why the
  // first paragraph is "Line".
  s.blocks.push_back(vorlan_core::script::Block::make(ElementKind::Action, "  "));
  for (int i = 0; i < 9; ++i)
    s.blocks.push_back(vorlan_core::script::Block::make(ElementKind::Dialogue, " Line "));
  const auto card = home::card("/x/Stem.fdx", s, true, 1, std::nullopt);
  EXPECT_EQ(card.name, "Stem");
  const auto& p = std::get<home::ParagraphSheet>(card.sheet).paragraphs;
  EXPECT_EQ(p.size(), 7u);
  EXPECT_EQ(p.front().second, "Line");
  EXPECT_FALSE(card.episodes);
}

TEST(HomeFolderLabel, HomeFolderAndLongFolders) {
  // A label of up to 26 characters stays whole; at 27 it becomes an ellipsis and the last two
  // folders. The limit decides when to shorten, not how long the result is: the "Long folder name
  // here" label has 31 characters before and after. A trailing slash on the home folder makes no
  // difference, and a path without a folder is shown as it is.
  const struct {
    const char* path;
    const char* home;
    std::string label;
  } cases[] = {
      {"/home/sara/a.vorlan", "/home/sara", "~"},
      {"/home/sara/Drama/Ep/a.vorlan", "/home/sara", "~/Drama/Ep"},
      {"/home/sara/Drama/a.vorlan", "/home/sara/", "~/Drama"},
      {"/srv/abcdefghij/klmnopqrst/a.vorlan", nullptr, "/srv/abcdefghij/klmnopqrst"},  // 26
      {"/srv/abcdefghij/klmnopqrstu/a.vorlan", nullptr, "…/abcdefghij/klmnopqrstu"},   // 27
      {"/home/sara/Scripts/Long folder name here/a.vorlan", "/home/sara",
       "…/Scripts/Long folder name here"},
      {"a.vorlan", nullptr, "a.vorlan"},
  };
  for (const auto& c : cases) EXPECT_EQ(home::folder_label(c.path, c.home), c.label) << c.path;
}

}  // namespace
}  // namespace vorlan
