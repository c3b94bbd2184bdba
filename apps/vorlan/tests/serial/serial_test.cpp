// Serial episodes through update on a five-episode document: switching, serial-wide rename with
// its undo, adding, cutting, restoring and moving episodes, and saving it all back.
#include <gtest/gtest.h>

#include <vorlan_core/script.hpp>
#include <vorlan_store/document.hpp>
#include <vorlan_store/serial.hpp>

#include <limits>
#include <map>

#include "../page/page_input_support.hpp"
#include "files/files.hpp"
#include "page/aftermath.hpp"
#include "serial/serial_episodes.hpp"
#include "serial/serial_steps.hpp"
#include "serial/serial_switch.hpp"
#include "serial_support.hpp"

namespace vorlan {
namespace {

using vorlan_core::script::Block;
using vorlan_core::script::Script;
using vorlan_core::script::TitleField;
using K = vorlan_core::element::ElementKind;

// Each test starts from a freshly saved five-episode document with episode 1 open at position 0.
// The declaration order matters, because app refers into b and file is written and opened through
// both.
struct Serial : ::testing::Test {
  std::unique_ptr<test::Booted> b = test::boot_app();
  App& app = b->app;
  std::filesystem::path file = test::open_serial(app, b->dir.path);

  std::size_t open() const { return app.serial->open_position(); }
  std::string text(std::size_t block) const { return app.editor.script.blocks.at(block).text; }
  // The document counts as saved while its revision equals the one recorded at the last save, so
  // these tests can tell a switch that dirties the document from one that does not.
  bool unsaved() const { return app.editor.revision != app.editor.saved_revision; }
};

TEST_F(Serial, SwitchingAwayAndBackKeepsTextCaretAndUndo) {
  ASSERT_EQ(open(), 0u);
  EXPECT_FALSE(unsaved());
  // Offset 4 in "Rain on the roof" is just behind "Rain", so the two letters join that word and
  // leave the caret at offset 6, which is checked after the way back.
  app.editor.set_focus(1, 4, false);
  test::type(app, "XY");
  ASSERT_EQ(text(1), "RainXY on the roof of house 1.");

  (void)app.update(Message::go_to_episode(3));
  // Positions count from zero, so position 3 is episode 4. Nothing has been moved yet, so its id
  // is 3 as well.
  EXPECT_EQ(open(), 3u);
  EXPECT_EQ(app.serial->open_id, 3);
  EXPECT_EQ(text(0), "INT. HOUSE 4 - DAY");
  EXPECT_EQ(app.editor.selection.focus.block, 0u) << "a first visit starts at the first heading";
  EXPECT_TRUE(unsaved()) << "an unsaved document stays unsaved";
  EXPECT_EQ(app.serial->before.size(), 3u);
  EXPECT_EQ(app.serial->after.size(), 1u);
  EXPECT_FALSE(app.serial->infos.contains(3)) << "the open episode has no stored summary";
  // "RainXY" is still one word, which is why the count of the untouched script is the right
  // expectation.
  EXPECT_EQ(app.serial->infos.at(0)->words, test::episode_script(1).word_count())
      << "the left episode's summary holds its words";

  (void)app.update(Message::go_to_episode(0));
  EXPECT_EQ(text(1), "RainXY on the roof of house 1.");
  EXPECT_EQ(app.editor.selection.focus.block, 1u);
  EXPECT_EQ(app.editor.selection.focus.offset, 6u);
  (void)app.update(Message::undo());
  EXPECT_EQ(text(1), "Rain on the roof of house 1.");

  // The order of the serial is kept throughout.
  for (std::size_t p = 1; p < 5; ++p)
    EXPECT_EQ(test::episode_line(test::stored_at(app, p)), "Episode " + std::to_string(p + 1));
}

// An episode visited and left unchanged is stored as it was read: the same image, so a save keeps
// the file's bytes of it; one changed in any way is stored anew.
TEST_F(Serial, AnEpisodeLeftUnchangedKeepsItsStoredBytes) {
  // Reads the stored images back from the file, keyed by episode id. The open episode sits in
  // neither list and is therefore missing from the map, so the tests go back to episode 1 before
  // saving and can then look up ids 1 to 4.
  const auto read_images = [&] {
    std::map<std::int64_t, std::vector<std::uint8_t>> out;
    auto document = vorlan_store::load_serial(file);
    EXPECT_TRUE(document && document->serial);
    for (const auto* list : {&document->serial->before, &document->serial->after})
      for (const auto& e : *list) {
        const auto bytes = serial::image_of(e);
        // The bytes are copied because the loaded document ends with this function.
        out[e.id].assign(bytes.begin(), bytes.end());
      }
    return out;
  };
  const auto first = read_images();
  // The address is kept, not the contents: an image encoded a second time could hold equal bytes
  // and would still be a different object.
  const auto* image = app.serial->after[0].image.get();

  (void)app.update(Message::go_to_episode(1));
  (void)app.update(Message::go_to_episode(2));
  ASSERT_EQ(app.serial->before[1].id, 1);
  EXPECT_EQ(app.serial->before[1].image.get(), image) << "not encoded again";
  (void)app.update(Message::go_to_episode(0));
  (void)app.update(Message::save());
  auto saved = read_images();
  EXPECT_EQ(saved.at(1), first.at(1));
  EXPECT_EQ(saved.at(2), first.at(2));

  // Typed into, or given another setting, the episode is encoded again and saved so.
  (void)app.update(Message::go_to_episode(1));
  // The caret still stands at the start of the first heading, so the letter lands before "INT." as
  // checked below.
  test::type(app, "Z");
  (void)app.update(Message::go_to_episode(2));
  (void)app.update(Message::set_mark_changes(true));
  (void)app.update(Message::go_to_episode(0));
  (void)app.update(Message::save());
  saved = read_images();
  EXPECT_NE(saved.at(1), first.at(1));
  EXPECT_EQ(test::stored_at(app, 1).blocks[0].text, "ZINT. HOUSE 2 - DAY");
  // Only a setting was changed in this episode, no text, and that alone has to be enough to store
  // it anew.
  EXPECT_TRUE(test::stored_at(app, 2).settings.mark_revisions);
  // Episode 4 was never opened, so its bytes must not differ from the first reading.
  EXPECT_EQ(saved.at(3), first.at(3));
}

// A switch back opens the script left with the episode's layout instead of decoding its image,
// as long as the episode is stored as that image; a serial-wide change that rewrites the image
// has the image read.
TEST_F(Serial, ASwitchBackTakesTheScriptLeftWithItsLayoutWhileItsImageStands) {
  app.editor.set_focus(1, 4, false);
  test::type(app, "XY");
  (void)app.update(Message::go_to_episode(1));
  // Layouts are kept by episode id, not by position. The reference is read before the next switch,
  // which may change the entry.
  const auto& kept = app.serial->layouts.at(0);
  ASSERT_TRUE(kept.script);
  // The kept script is tied to the image that was stored with it; this match is what allows a
  // switch back to skip decoding.
  EXPECT_EQ(kept.image, app.serial->before[0].image);
  EXPECT_EQ(kept.script->blocks, test::stored_at(app, 0).blocks);
  (void)app.update(Message::go_to_episode(0));
  EXPECT_EQ(text(1), "RainXY on the roof of house 1.");

  (void)app.update(Message::go_to_episode(1));
  (void)app.update(Message::start_rename("SAMI"));
  (void)app.update(Message::rename_input("SAMIR"));
  (void)app.update(Message::rename_character());
  // The rename rewrote the stored image but left the kept script in place, so the two no longer
  // belong together. Opening the kept script now would bring SAMI back.
  ASSERT_TRUE(app.serial->layouts.at(0).script);
  EXPECT_NE(app.serial->layouts.at(0).image, app.serial->before[0].image);
  (void)app.update(Message::go_to_episode(0));
  EXPECT_EQ(text(4), "SAMIR");
  // The earlier typing survives although the kept script was passed over, because the image stored
  // on leaving already held it.
  EXPECT_EQ(text(1), "RainXY on the roof of house 1.");
}

TEST_F(Serial, ASavedDocumentStaysSavedAndRequestsThatDoNotApplyChangeNothing) {
  // Three requests follow that lead nowhere: a step before the first episode, a jump to the one
  // already open, and position 5, where the last is 4. An unchanged count and no toast show that
  // they are dropped silently.
  const auto count = app.document_count;
  (void)app.update(Message::step_episode(-1));
  (void)app.update(Message::go_to_episode(0));
  (void)app.update(Message::go_to_episode(5));
  EXPECT_EQ(open(), 0u);
  EXPECT_EQ(app.document_count, count);
  EXPECT_FALSE(app.toast_shown);

  (void)app.update(Message::step_episode(1));
  EXPECT_EQ(open(), 1u);
  // Switching alone is not an edit: here the document was saved before the switch and stays so,
  // where the earlier test keeps an unsaved one unsaved.
  EXPECT_FALSE(unsaved());
  (void)app.update(Message::go_to_episode(4));
  (void)app.update(Message::step_episode(1));
  // The step past the last episode leaves it open; it does not wrap round to the first.
  EXPECT_EQ(open(), 4u);
  EXPECT_EQ(text(0), "INT. HOUSE 5 - DAY");
}

TEST_F(Serial, ProfilesVocabularyAndTheWritingLogTravelWithTheOpenEpisode) {
  app.editor.set_profile("SAMI", "The neighbour.");
  app.editor.script.vocabulary.set(false, vorlan_core::lang::Keyword::Night, "EVENING");
  (void)app.update(Message::go_to_episode(2));
  const auto& s = app.editor.script;
  // MAYA's profile came with the file, so SAMI's is added behind it at index 1.
  ASSERT_EQ(s.profiles.size(), 2u);
  EXPECT_EQ(s.profiles[1].name, "SAMI");
  // The expected vocabulary is an empty one given the same single change, so any other difference
  // picked up on the way would show.
  EXPECT_EQ(s.vocabulary, [] {
    vorlan_core::lang::Vocabulary v;
    v.set(false, vorlan_core::lang::Keyword::Night, "EVENING");
    return v;
  }());
  ASSERT_EQ(s.writing.size(), 1u) << "the day was logged when episode 1 was left";
  // The day's finish is the count of the whole serial, not of the episode that was left, so
  // switching to a longer or shorter episode does not look like writing.
  EXPECT_EQ(s.writing[0].finish, serial::total_words(app));

  // Stored images hold none of it.
  const auto left = test::stored_at(app, 0);
  // These belong to the serial and stay with the open script. Copies in the stored images could go
  // stale and come back on a later switch.
  EXPECT_TRUE(left.profiles.empty());
  EXPECT_TRUE(left.writing.empty());
}

TEST_F(Serial, SwitchingLeavesTheBoardForTheNewEpisodeAndThePageViewAsItWas) {
  app.main_view = 1;
  (void)app.update(Message::go_to_episode(1));
  // The board gives way to view 0 on a switch, while view 2 below is kept.
  EXPECT_EQ(app.main_view, 0);
  app.main_view = 2;
  (void)app.update(Message::go_to_episode(2));
  EXPECT_EQ(app.main_view, 2);
}

TEST_F(Serial, BoardScopeDecodesTheOtherEpisodesWithTheirPositions) {
  app.main_view = 0;
  (void)app.update(Message::go_to_episode(2));
  app.main_view = 0;
  const Task task = app.update(Message::set_board_scope(true));
  EXPECT_EQ(app.main_view, 1);
  // With position 2 open, the list holds positions 0, 1, 3 and 4. Index 2 is therefore position 3,
  // episode 4: the index in the list is not the position, and the number stored beside each script
  // has to be used.
  ASSERT_EQ(app.episodes.size(), 4u);
  EXPECT_EQ(app.episodes[2].first, 3u);
  EXPECT_EQ(app.episodes[2].second.blocks[0].text, "INT. HOUSE 4 - DAY");
  EXPECT_NE(task.get<Task::Widget>(), nullptr) << "the board scrolls back to the top";
  (void)app.update(Message::set_board_scope(false));
  // Turning the scope off drops the decoded scripts and returns to the view the board was opened
  // from.
  EXPECT_TRUE(app.episodes.empty());
  EXPECT_EQ(app.main_view, 0);

  (void)app.update(Message::open_episode_card({4, 0}));
  // The card names position 4 and block 0; opening it switches the episode and goes to the page
  // view even though the view before was 0.
  EXPECT_EQ(app.main_view, 2);
  EXPECT_EQ(open(), 4u);
}

TEST_F(Serial, EpisodeRowsPutTheOpenOneAtItsPlace) {
  (void)app.update(Message::go_to_episode(1));
  const auto rows = serial::episode_rows(app);
  ASSERT_EQ(rows.size(), 5u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].position, i);
    // Ids match positions only because no episode has been moved or cut; the restore test further
    // down shows them apart.
    EXPECT_EQ(rows[i].id, std::int64_t(i));
    EXPECT_EQ(rows[i].open, i == 1);
    ASSERT_EQ(rows[i].info->scenes.size(), 1u);
    EXPECT_EQ(rows[i].info->scenes[0], "INT. HOUSE " + std::to_string(i + 1) + " - DAY");
    ASSERT_EQ(rows[i].info->cast.size(), 2u);
    EXPECT_EQ(rows[i].info->cast[0].name, "MAYA");
  }
  // The open summary follows edits.
  app.editor.set_focus(1, 0, false);
  test::type(app, "Loud ");
  // "Loud " adds one word. The rows were taken before the typing, so their summary must still hold
  // the old count for this sum to work out.
  EXPECT_EQ(serial::episode_rows(app)[1].info->words, rows[1].info->words + 1);
}

TEST_F(Serial, RenameAcrossTheSerialIsOneStepForUndoAndRedo) {
  (void)app.update(Message::go_to_episode(1));
  (void)app.update(Message::go_to_episode(0));  // today's log now exists
  // Words written today are the serial's total now, less the total at which the day's last log
  // entry started.
  const auto written = [&] {
    return std::int64_t(serial::total_words(app)) - app.editor.script.writing.back().start;
  };
  const auto written_before = written();
  const auto total_before = serial::total_words(app);
  // A copy of the stored episodes, to compare with the list that undo puts back.
  const auto original = app.serial->after;
  const auto first_step = serial::NEXT_STEP.load();

  (void)app.update(Message::start_rename("MAYA"));
  (void)app.update(Message::rename_input("NOOR JAHAN"));
  (void)app.update(Message::rename_character());
  // One step number covers all five episodes. That shared number is what lets a single undo reach
  // the stored ones along with the open one.
  EXPECT_EQ(serial::NEXT_STEP.load(), first_step + 1);
  EXPECT_EQ(text(2), "NOOR JAHAN");
  for (std::size_t p = 1; p < 5; ++p)
    EXPECT_EQ(test::stored_at(app, p).blocks[2].text, "NOOR JAHAN");
  EXPECT_EQ(test::stored_at(app, 1).blocks[5].text, "Noor jahan, look.")
      << "capitalised, as the match was";
  ASSERT_TRUE(app.toast_shown);
  // Each episode holds the name twice, as the cue in block 2 and in "Maya, look." in block 5; five
  // episodes make 10 places.
  EXPECT_EQ(app.toast_shown->message,
            "Renamed MAYA to NOOR JAHAN in 10 places, across the serial. Ctrl Z undoes it in "
            "every episode.");
  EXPECT_EQ(app.serial->infos.at(2)->cast[0].name, "NOOR JAHAN");
  // Each place grows from one word to two, so the total rises. The day's start has to move by the
  // same amount, or the rename would count as writing.
  EXPECT_NE(serial::total_words(app), total_before);
  EXPECT_EQ(written(), written_before) << "renamed words are not written words";

  (void)app.update(Message::undo());
  EXPECT_EQ(text(2), "MAYA");
  // Undo must bring back the stored episodes as well as the open text, and the summaries with
  // them.
  EXPECT_EQ(app.serial->after, original);
  EXPECT_EQ(app.serial->infos.at(2)->cast[0].name, "MAYA");
  (void)app.update(Message::redo());
  EXPECT_EQ(text(2), "NOOR JAHAN");
  EXPECT_EQ(test::stored_at(app, 3).blocks[2].text, "NOOR JAHAN");

  // Leaving the episode makes it permanent: undo back there changes the open episode only.
  (void)app.update(Message::go_to_episode(1));
  (void)app.update(Message::go_to_episode(0));
  (void)app.update(Message::undo());
  EXPECT_EQ(test::stored_at(app, 3).blocks[2].text, "NOOR JAHAN");
}

TEST_F(Serial, RenamingACharacterOnlyOtherEpisodesKnowStillGivesUndoAStep) {
  // Episode 3's SAMI is renamed where the open episode has no such name.
  auto script = test::episode_script(3);
  // Block 4 is the second cue, SAMI in the helper's script. Changing it in this episode alone
  // gives a name the open episode does not contain.
  script.blocks[4].text = "OMAR";
  app.serial->after[1] = vorlan_store::StoredEpisode::make(2, *vorlan_store::episode_bytes(script));
  (void)app.update(Message::start_rename("OMAR"));
  (void)app.update(Message::rename_input("ZAID"));
  (void)app.update(Message::rename_character());
  EXPECT_EQ(test::stored_at(app, 2).blocks[4].text, "ZAID");
  // The open text is untouched, yet a stored episode changed, so the document has to count as
  // unsaved or the rename could be lost.
  EXPECT_TRUE(unsaved());
  // The step sits in the open episode's history even though it changes nothing there; without it,
  // undo would have nothing to take back.
  ASSERT_FALSE(app.editor.history.undo.empty());
  (void)app.update(Message::undo());
  EXPECT_EQ(test::stored_at(app, 2).blocks[4].text, "OMAR");

  // Nothing anywhere: no step, no notice.
  app.toast_shown.reset();
  // The counter is read before the rename that finds nothing, so that a step number used up for no
  // change would show.
  const auto step = serial::NEXT_STEP.load();
  (void)app.update(Message::start_rename("NOBODY"));
  (void)app.update(Message::rename_input("SOMEONE"));
  (void)app.update(Message::rename_character());
  EXPECT_EQ(serial::NEXT_STEP.load(), step);
  EXPECT_FALSE(app.toast_shown);
}

TEST_F(Serial, CutRestoreAndMoveRenumberTheTitlePages) {
  (void)app.update(Message::go_to_episode(1));
  // This edit marks the episode that is about to be cut. Its text and its undo step must both be
  // there after the restore.
  app.editor.set_focus(1, 0, false);
  test::type(app, "Z");

  (void)app.update(Message::cut_episode());
  EXPECT_EQ(app.serial->count(), 4u);
  EXPECT_EQ(app.serial->open_id, 2) << "the old episode 3 opens as episode 2";
  EXPECT_EQ(open(), 1u);
  EXPECT_EQ(test::episode_line(app.editor.script), "Episode 2");
  // The cut closes the gap in the title pages of the open script and of the stored episodes behind
  // it, so the stored images are rewritten too.
  EXPECT_EQ(test::episode_line(test::stored_at(app, 2)), "Episode 3");
  EXPECT_EQ(test::episode_line(test::stored_at(app, 3)), "Episode 4");
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->message, "Episode 2 cut from the serial.");
  EXPECT_EQ(app.toast_shown->action, ToastAction{ToastAction::RestoreEpisode{}});
  EXPECT_FALSE(app.toast_shown->expires) << "the restore stays on offer";
  // The cut episode's summary goes with it; an entry left under id 1 would belong to no episode of
  // the serial.
  EXPECT_FALSE(app.serial->infos.contains(1));

  // Move the open episode later, then restore: the cut one goes back to position 1.
  (void)app.update(Message::move_episode(1));
  // The cut left ids 0, 2, 3, 4 with id 2 open at position 1. Moving it one place later gives 0,
  // 3, 2, 4.
  EXPECT_EQ(open(), 2u);
  EXPECT_EQ(app.toast_shown->message, "Now episode 3.");
  EXPECT_EQ(test::episode_line(app.editor.script), "Episode 3");
  EXPECT_EQ(test::episode_line(test::stored_at(app, 1)), "Episode 2");

  (void)app.update(Message::restore_episode());
  EXPECT_FALSE(app.cut_episode);
  // The offer to restore does not expire on its own, so restoring has to take it down.
  EXPECT_FALSE(app.toast_shown);
  EXPECT_EQ(app.serial->count(), 5u);
  EXPECT_EQ(app.serial->open_id, 1);
  EXPECT_EQ(open(), 1u);
  EXPECT_EQ(text(1), "ZRain on the roof of house 2.");
  // Id 1 goes back into 0, 3, 2, 4 at the position it was cut from, which gives 0, 1, 3, 2, 4. The
  // move made in between is kept, and only the title lines are renumbered.
  const std::int64_t ids[] = {0, 1, 3, 2, 4};
  for (std::size_t p = 0; p < 5; ++p) {
    SCOPED_TRACE(p);
    // The restored episode is open at position 1 and has no stored image, so it is read from the
    // editor.
    const auto script = p == 1 ? app.editor.script : test::stored_at(app, p);
    EXPECT_EQ(test::episode_line(script), "Episode " + std::to_string(p + 1));
    EXPECT_EQ(serial::episode_rows(app)[p].id, ids[p]);
  }
  (void)app.update(Message::undo());
  EXPECT_EQ(text(1), "Rain on the roof of house 2.") << "the restored episode keeps its history";
}

TEST_F(Serial, CuttingTheLastOpensTheOneBeforeAndTheOnlyOneStays) {
  (void)app.update(Message::go_to_episode(4));
  (void)app.update(Message::cut_episode());
  // Nothing follows the last episode, so the one before it takes over, at position 3 with id 3.
  EXPECT_EQ(app.serial->open_id, 3);
  EXPECT_EQ(open(), 3u);
  EXPECT_TRUE(unsaved());

  auto b2 = test::boot_app();
  // A count of 1 writes a serial whose lists of other episodes are empty, so a cut would leave
  // nothing to open.
  test::open_serial(b2->app, b2->dir.path, 1);
  (void)b2->app.update(Message::cut_episode());
  ASSERT_TRUE(b2->app.toast_shown);
  EXPECT_EQ(b2->app.toast_shown->message, "A serial keeps at least one episode.");
  EXPECT_FALSE(b2->app.toast_shown->ok);
}

TEST_F(Serial, MovesPastEitherEndOrByOtherStepsDoNothing) {
  // From position 0 these are a move past the start, a move by more than one place, and no move at
  // all. Only single steps within the serial are carried out.
  for (const std::ptrdiff_t delta : {-1, 2, 0}) {
    (void)app.update(Message::move_episode(delta));
    EXPECT_EQ(open(), 0u);
    EXPECT_FALSE(app.toast_shown);
  }
}

// A serial of twenty episodes, one of whose stored copies does not read as it was saved (a byte
// of its image flipped, or only its stored hash changed): the serial opens, naming that episode;
// the other nineteen open as ever; the damaged one stays unopened and its bytes stay as they
// were through a save.
TEST(SerialOpen, OneDamagedEpisodeLeavesTheOtherNineteenOpen) {
  const struct {
    const char* what;
    bool flip;  // a byte of the image, else its stored hash
  } cases[] = {{"a byte flipped", true}, {"its stored hash changed", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto b = test::boot_app();
    App& app = b->app;
    const auto file = b->dir.path / "Twenty.vorlan";
    // The stored list leaves out episode 1, which is open and is passed to the save as the script
    // itself.
    const auto serial = test::stored_serial(20, 1);
    ASSERT_TRUE(vorlan_store::save_serial(file, test::episode_script(1), &serial).has_value());
    {
      // The connection lives only in this block, so it is closed before the app opens the file.
      auto db = vorlan_store::open_existing(file);
      ASSERT_TRUE(db);
      if (c.flip) {
        auto image = db->read_blob("episodes", "script", 6);  // its row id is its position
        // The image must reach past byte 3000, or the flip below would fall outside it.
        ASSERT_TRUE(image && image->size() > 3000);
        std::vector<std::uint8_t> bytes(image->begin(), image->end());
        // A single bit is changed, so the length stays the same and only the contents disagree
        // with the stored hash.
        bytes[3000] ^= 0x40;
        auto update = db->prepare("UPDATE episodes SET script = ?1 WHERE pos = 6");
        ASSERT_TRUE(update);
        update->bind(1, std::span<const std::uint8_t>(bytes));
        ASSERT_TRUE(update->step());
      } else {
        // The image is intact here and only its hash is off. The episode must still be refused,
        // since nothing tells which of the two is wrong.
        ASSERT_TRUE(db->exec("UPDATE episodes SET hash = hash + 1 WHERE pos = 6"));
      }
    }
    // Reads the damaged row's image and hash as one string, so a save that kept the bytes but
    // wrote a fresh hash would be noticed too.
    const auto kept = [&] {
      auto db = vorlan_store::open_existing(file);
      auto query = db->prepare("SELECT hex(script) || ':' || hash FROM episodes WHERE pos = 6");
      (void)query->step();
      return query->text(0).value_or("");
    };
    const std::string damaged_bytes = kept();

    (void)app.update(Message::opened(file));
    ASSERT_EQ(app.path, file);
    ASSERT_TRUE(app.serial);
    // The damaged episode still counts and keeps its place, so the numbers of those behind it do
    // not shift.
    EXPECT_EQ(app.serial->count(), 20u);
    const std::string notice =
        "Episode 7 can’t be read. Its stored copy is kept in the file as it was.";
    ASSERT_TRUE(app.toast_shown);
    EXPECT_EQ(app.toast_shown->message, notice);
    (void)app.update(Message::go_to_episode(6));
    // Position 6 is episode 7, the damaged one: the switch is refused and the first episode stays
    // open.
    EXPECT_EQ(app.serial->open_position(), 0u);
    EXPECT_EQ(app.toast_shown->message, notice);
    // Both neighbours of the damaged episode and the last one of all, so a mistake in stepping
    // over position 6 would show on either side.
    for (const std::size_t position : {std::size_t(5), std::size_t(7), std::size_t(19)}) {
      (void)app.update(Message::go_to_episode(position));
      ASSERT_EQ(app.serial->open_position(), position);
      EXPECT_EQ(app.editor.script.blocks.front().text,
                "INT. HOUSE " + std::to_string(position + 1) + " - DAY");
    }
    // Cutting the episode before it would open the damaged one in its place: nothing is cut,
    // and the writer is told why.
    (void)app.update(Message::go_to_episode(5));
    (void)app.update(Message::cut_episode());
    EXPECT_EQ(app.serial->count(), 20u);
    EXPECT_EQ(app.serial->open_position(), 5u);
    EXPECT_EQ(app.toast_shown->message,
              "Episode 6 was not cut: episode 7, which would open in its place, can’t be read. Its "
              "stored copy is kept in the file as it was.");
    ASSERT_TRUE(files::write_to(app, file));
    EXPECT_EQ(kept(), damaged_bytes) << "written back as it was";
    // Cleared so that the notice checked next can only come from opening the file again.
    app.toast_shown.reset();
    (void)app.update(Message::opened(file));
    ASSERT_TRUE(app.toast_shown);
    EXPECT_EQ(app.toast_shown->message, notice) << "and still damaged";
  }
}

// Opening summarises every stored episode under its own id, a damaged image as the empty summary.
TEST(SerialOpen, EverySummaryBelongsToItsEpisode) {
  auto b = test::boot_app();
  const auto file = b->dir.path / "Long.vorlan";
  auto serial = test::stored_serial(11, 1);
  // With episode 1 open, index 4 of after is id 5; the new entry keeps that id and has an image
  // that does not decode.
  serial.after[4] = vorlan_store::StoredEpisode::make(5, {1, 2, 3});
  ASSERT_TRUE(vorlan_store::save_serial(file, test::episode_script(1), &serial).has_value());
  (void)b->app.update(Message::opened(file));
  ASSERT_TRUE(b->app.serial.has_value());
  const auto& infos = b->app.serial->infos;
  // Eleven episodes less the open one, id 0, whose summary is not stored.
  ASSERT_EQ(infos.size(), 10u);
  for (std::int64_t id = 1; id < 11; ++id) {
    SCOPED_TRACE(id);
    if (id == 5) {
      // The damaged episode has an entry of its own, though an empty one, so looking up its id
      // does not fail and the others do not slide into its place.
      EXPECT_EQ(*infos.at(id), serial::EpisodeInfo{});
      continue;
    }
    const auto script = test::episode_script(int(id) + 1);
    EXPECT_EQ(*infos.at(id), serial::EpisodeInfo::of(script));
    EXPECT_EQ(infos.at(id)->scenes.at(0), "INT. HOUSE " + std::to_string(id + 1) + " - DAY");
  }
}

// The notice says which episode cannot be read and that its bytes are kept, and they are: a save
// writes them back as they were.
TEST_F(Serial, ADamagedEpisodeStopsTheSwitchWithANotice) {
  // Index 0 of after is id 1, so the switch to position 1 below asks for exactly this episode.
  app.serial->after[0] = vorlan_store::StoredEpisode::make(1, {1, 2, 3});
  const auto before = app.editor.script;
  (void)app.update(Message::go_to_episode(1));
  EXPECT_EQ(open(), 0u);
  // The refused switch must leave the open script whole; nothing may be put away before the target
  // has been decoded.
  EXPECT_EQ(app.editor.script.blocks, before.blocks);
  ASSERT_TRUE(app.toast_shown);
  EXPECT_FALSE(app.toast_shown->ok);
  EXPECT_EQ(app.toast_shown->message,
            "Episode 2 can’t be read. Its stored copy is kept in the file as it was.");
  (void)app.update(Message::set_ui_language(1));
  (void)app.update(Message::go_to_episode(1));
  ASSERT_TRUE(app.toast_shown);
  // The episode number is written in the digits of the interface language, ۲ instead of 2.
  EXPECT_EQ(app.toast_shown->message,
            "قسط ۲ پڑھی نہیں جا سکتی۔ اس کا محفوظ نسخہ فائل میں جوں کا توں رکھا گیا ہے۔");

  ASSERT_TRUE(files::write_to(app, file));
  const auto loaded = vorlan_store::load_serial(file);
  ASSERT_TRUE(loaded && loaded->serial);
  ASSERT_FALSE(loaded->serial->after.empty());
  // The images are compared by content, since the loaded one is a separate object from the one put
  // in above.
  EXPECT_EQ(*loaded->serial->after[0].image,
            *vorlan_store::StoredEpisode::make(1, {1, 2, 3}).image);
}

TEST_F(Serial, SavingAndReopeningGivesEveryEpisodeBackInItsBlocks) {
  (void)app.update(Message::go_to_episode(2));
  app.editor.set_focus(1, 0, false);
  test::type(app, "Wet. ");
  (void)app.update(Message::move_episode(1));
  // Taken before the save, with the typed text and the move in it: the open episode stands at
  // position 3 and its title line is renumbered.
  const auto expected = serial::episode_scripts(app);
  ASSERT_TRUE(files::write_to(app, file));

  auto loaded = vorlan_store::load_serial(file);
  ASSERT_TRUE(loaded.has_value());
  ASSERT_TRUE(loaded->serial.has_value());
  // A second app starts without the first one's kept layouts and scripts, so what it shows can
  // only come from the file.
  auto other = test::boot_app();
  other->app.set_document(std::move(loaded->script), std::move(loaded->serial), file);
  const auto reopened = serial::episode_scripts(other->app);
  ASSERT_EQ(reopened.scripts.size(), 5u);
  EXPECT_TRUE(reopened.unreadable.empty());
  // Which episode was open, and where it stood after the move, is saved with the document.
  EXPECT_EQ(other->app.serial->open_position(), 3u);
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reopened.scripts[i].second.blocks, expected.scripts[i].second.blocks);
    EXPECT_EQ(reopened.scripts[i].second.title_page, expected.scripts[i].second.title_page);
  }
}

// ---- Adding an episode ----

Script with_acts() {
  // The values are chosen for the tests below: an episode line with stray spaces and a mark, an
  // Urdu episode line under another key, a note on an act line, and settings of which only the
  // paper should reach a new episode.
  Script s;
  s.title_page.fields = {
      TitleField::make("Title", "Monsoon"), TitleField::make("Episode", "  Episode 7  "),
      TitleField::make("Episode title", "The Flood"), TitleField::make("Credit", "قسط ۷")};
  s.title_page.fields[1].marks.push_back({{0, 3}, {true, false, false}});
  Block act = Block::make(K::Centered, "ACT ONE");
  act.note = "a note";
  s.blocks = {act, Block::make(K::SceneHeading, "INT. HALL - DAY"), Block::make(K::Action, "Rain."),
              Block::make(K::Centered, "ACT TWO"),
              Block::make(K::SceneHeading, "EXT. ROOF - NIGHT")};
  s.settings.mark_revisions = true;
  s.settings.revision = 3;
  s.settings.paper = vorlan_core::script::Paper::A4;
  return s;
}

TEST(SerialSkeleton, KeepsActLinesWithEmptyHeadingsAndAlwaysOneHeading) {
  const auto blocks = serial::skeleton(with_acts());
  // Five blocks become four: the action line is dropped, the two centred act lines stay, and each
  // scene heading stays in its place with its text emptied.
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0], Block::make(K::Centered, "ACT ONE")) << "the note stays behind";
  EXPECT_EQ(blocks[1], Block::make(K::SceneHeading, ""));
  EXPECT_EQ(blocks[2].text, "ACT TWO");
  EXPECT_EQ(blocks[3].kind, K::SceneHeading);

  Script plain;
  plain.blocks = {Block::make(K::Action, "Only action."), Block::make(K::Centered, "END")};
  const auto one = serial::skeleton(plain);
  // The action goes and the centred line stays. As the script has no scene heading, an empty one
  // is added at the end, so a new episode has somewhere to start.
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[1], Block::make(K::SceneHeading, ""));
}

// A serial another program left in WAL mode, its log beside it (it ended without closing the
// file), named at start: it opens the first time with what the log holds, no notice.
TEST(SerialOpen, AFileLeftInWalModeOpensAtStart) {
  test::TempDir dir;
  const auto file = dir.path / "Pilot.vorlan", left = dir.path / "Left.vorlan";
  const auto serial = test::stored_serial(5, 1);
  ASSERT_TRUE(vorlan_store::save_serial(file, test::episode_script(1), &serial).has_value());
  {
    auto db = vorlan_store::open(file);
    ASSERT_TRUE(db);
    // With automatic checkpoints off, the update below stays in the log and does not reach the
    // main file.
    ASSERT_TRUE(db->exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"));
    ASSERT_TRUE(db->exec("UPDATE blocks SET text = text || ' (logged)' WHERE pos = 0"));
    // Both files are copied while the connection is open, because SQLite folds the log into the
    // main file and removes it when the last connection closes cleanly.
    std::filesystem::copy_file(file, left);
    // SQLite looks for the log under the database's full name with "-wal" added, so the copy has
    // to be renamed along with its file.
    std::filesystem::copy_file(file.string() + "-wal", left.string() + "-wal");
  }
  auto b = test::boot_app({left});
  App& app = b->app;
  EXPECT_EQ(app.path, left);
  EXPECT_FALSE(app.toast_shown) << app.toast_shown->message;
  ASSERT_TRUE(app.serial);
  EXPECT_EQ(app.serial->count(), 5u);
  // The suffix was written only to the log; a start that read the main file alone would show the
  // plain heading.
  EXPECT_EQ(app.editor.script.blocks.front().text, "INT. HOUSE 1 - DAY (logged)");
}

TEST(SerialNumbered, RewritesEpisodeLinesInTheirOwnDigits) {
  const auto fields = serial::numbered(with_acts(), 3);
  EXPECT_EQ(fields[0].value, "Monsoon");
  // The spaces around "  Episode 7  " go along with the old number, and so does the mark, whose
  // range was measured on the old text.
  EXPECT_EQ(fields[1].value, "Episode 3");
  EXPECT_TRUE(fields[1].marks.empty());
  EXPECT_EQ(fields[1].key, "Episode");
  // The key mentions an episode, but the value is no episode line, so it is left alone.
  EXPECT_EQ(fields[2].value, "The Flood");
  // This field's key is Credit, so it is the value that marks it as an episode line. Its digit ۷
  // is Urdu, and the new number is written as ۳ to match.
  EXPECT_EQ(fields[3].value, "قسط ۳");
}

TEST(SerialNewEpisode, ASingleScriptBecomesASerialOfTwo) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, with_acts());
  app.editor.set_profile("MAYA", "Sister.");
  ASSERT_FALSE(app.serial);

  (void)app.update(Message::new_episode());
  ASSERT_TRUE(app.serial);
  // The script that was open becomes the first stored episode with id 0, the new one opens as id
  // 1, and 2 is the next id to give out.
  ASSERT_EQ(app.serial->before.size(), 1u);
  EXPECT_EQ(app.serial->before[0].id, 0);
  EXPECT_EQ(app.serial->open_id, 1);
  EXPECT_EQ(app.serial->next_id, 2);
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->message,
            "Episode 2 added, with this serial's page setup and title page.");

  const auto& s = app.editor.script;
  EXPECT_EQ(s.blocks, serial::skeleton(with_acts()));
  // Block 0 is "ACT ONE", so the caret goes to block 1, the first empty heading, ready for typing.
  EXPECT_EQ(app.editor.selection.focus.block, 1u);
  // The fields are looked up here in other letter cases than they were stored in, so the lookup
  // has to ignore case. The old episode's own title is not carried over.
  EXPECT_EQ(s.title_page.get("episode"), "Episode 2");
  EXPECT_FALSE(s.title_page.get("EPISODE TITLE"));
  // Revision marking starts afresh in the new episode, while the paper size below is taken over as
  // part of the page setup.
  EXPECT_FALSE(s.settings.mark_revisions);
  EXPECT_EQ(s.settings.revision, 0);
  EXPECT_EQ(s.settings.paper, vorlan_core::script::Paper::A4);
  ASSERT_EQ(s.profiles.size(), 1u);
  EXPECT_NE(app.editor.revision, app.editor.saved_revision);
  // The first episode keeps its full text, including the note on its act line; only the new
  // episode is cut down to the skeleton.
  EXPECT_EQ(test::stored_at(app, 0).blocks, with_acts().blocks);
}

}  // namespace
}  // namespace vorlan
