// Sprints on an injected clock and the writing log's day and hour.
#include <gtest/gtest.h>

#include <vorlan_store/versions.hpp>

#include "../interface/ui_support.hpp"
#include "../serial/serial_support.hpp"
#include "../support/controls_support.hpp"
#include "annotation_support.hpp"
#include "annotations/writing.hpp"
#include "rail/rail_parts.hpp"
#include "report/report.hpp"

#include <numeric>

namespace vorlan {
namespace {

using namespace std::chrono_literals;

// Sprint time comes from the app's own clock, which the tests advance by hand, and a sprint's end
// is noticed when a tick message arrives. Advancing the clock alone therefore ends nothing: each
// test sends the tick after it.
class Writing : public ::testing::Test {
 protected:
  void SetUp() override {
    booted = test::boot_app();
    test::install(app(), test::two_scenes());
  }
  App& app() { return booted->app; }
  // Empty when no toast is up, so a comparison with the expected words fails plainly instead of
  // reading an unset value.
  std::string toast() { return app().toast_shown ? app().toast_shown->message : ""; }
  // Adds words to the action line, "w w w …".
  void add_words(std::size_t n) {
    std::string text;
    // Each word is two characters, a space and a letter, so erasing 2n characters from the end
    // takes n words back.
    for (std::size_t i = 0; i < n; ++i) text += " w";
    test::caret_at(app(), 5, app().editor.script.blocks[5].text.size());
    test::type(app(), text);
  }
  // Backspaces from the end of the block.
  void erase_end(std::size_t block, std::size_t chars) {
    test::caret_at(app(), block, app().editor.script.blocks[block].text.size());
    for (std::size_t i = 0; i < chars; ++i)
      (void)app().update(test::named(toolkit::NamedKey::Backspace));
  }
  std::unique_ptr<test::Booted> booted;
};

TEST_F(Writing, ASprintReportsTheWordsWrittenWhenTimeIsUp) {
  (void)app().update(Message::start_sprint(25));
  ASSERT_TRUE(app().sprint);
  add_words(30);
  // 30 words less 5 leaves 25. That it equals the sprint's 25 minutes is chance: the toast takes
  // one from the text and the other from the length asked for.
  erase_end(5, 10);  // five of them again
  app().clock.advance(25min - 1s);
  (void)app().update(Message::sprint_tick());
  EXPECT_TRUE(app().sprint) << "still running a second before the end";
  app().clock.advance(1s);
  (void)app().update(Message::sprint_tick());
  EXPECT_FALSE(app().sprint);
  EXPECT_EQ(toast(), "Sprint done: 25 words in 25 minutes.");
}

TEST_F(Writing, MoreDeletedThanWrittenReportsNoWords) {
  (void)app().update(Message::start_sprint(10));
  add_words(1);
  // The last 12 characters are " the window.", two words with the space before them. With the one
  // word added, the net is -1, which the toast reports as 0.
  erase_end(1, 12);  // "Rain against the window." loses two words
  app().clock.advance(10min);
  (void)app().update(Message::sprint_tick());
  EXPECT_EQ(toast(), "Sprint done: 0 words in 10 minutes.");
}

TEST_F(Writing, StoppingIsSilentAndRestartingCountsFromNow) {
  (void)app().update(Message::start_sprint(25));
  add_words(4);
  (void)app().update(Message::start_sprint(5));
  // Starting again while a sprint runs replaces it: the four words typed before are already in the
  // new baseline and no longer count.
  EXPECT_EQ(app().sprint->baseline, app().editor.word_count());
  (void)app().update(Message::stop_sprint());
  EXPECT_FALSE(app().sprint);
  app().clock.advance(30min);
  (void)app().update(Message::sprint_tick());
  // The clock is well past both sprints' ends, yet a tick with no sprint running reports nothing.
  EXPECT_FALSE(app().toast_shown);
}

TEST_F(Writing, TheLogKeepsTheLocalDayAndHour) {
  // POSIX zone strings count westward, so "PKT-5" is five hours ahead of UTC. Just after local
  // midnight it is still the evening before in UTC, so a log kept in UTC would give the wrong day
  // and an hour near 19 instead of 0.
  const test::TimeZone east("PKT-5");
  EXPECT_EQ(writing::written_today(app()), 0) << "no entry for today yet";
  app().clock.pinned_unix = test::kHalfPastMidnightEast;
  // The first call opens the day's entry at the present word count. Words typed before it would
  // not count as today's, so it has to come before add_words.
  writing::log_writing(app());
  ASSERT_EQ(app().editor.script.writing.size(), 1u);
  EXPECT_EQ(app().editor.script.writing[0].day, "2027-01-15");
  add_words(7);
  writing::log_writing(app());
  EXPECT_EQ(app().editor.script.writing[0].hours[0], 7u);
  EXPECT_EQ(writing::written_today(app()), 7);
  // 14 characters take back the seven words, and 12 more take two that were there when the day
  // began. The count is signed and read from the text as it stands, with no further log call.
  erase_end(5, 14);
  erase_end(1, 12);
  EXPECT_EQ(writing::written_today(app()), -2) << "below the day's start";
}

// A serial counts every episode: moving between episodes writes nothing, and today's words and
// the log's counts are of the whole serial.
TEST(WritingSerial, SwitchingEpisodesWritesNoWords) {
  auto b = test::boot_app();
  App& app = b->app;
  test::open_serial(app, b->dir.path, 5);
  const std::uint64_t serial = writing::serial_words(app);
  EXPECT_EQ(serial, app.editor.word_count() + app.serial->stored_words());
  // Makes sure the other episodes outweigh the open one, so that counting the open episode alone
  // could not pass for the serial's total.
  EXPECT_GT(app.serial->stored_words(), app.editor.word_count());
  writing::log_writing(app);
  (void)app.update(Message::go_to_episode(2));
  (void)app.update(Message::go_to_episode(4));
  (void)app.update(Message::save());
  (void)app.update(Message::go_to_episode(0));
  const auto& log = app.editor.script.writing;
  ASSERT_FALSE(log.empty());
  const auto& day = log.back();
  // Summed over all the hours, so the result doesn't depend on the time the test runs. The 64-bit
  // zero sets the type of the sum.
  EXPECT_EQ(std::accumulate(day.hours.begin(), day.hours.end(), std::uint64_t(0)), 0u);
  EXPECT_EQ(day.finish, serial);
  EXPECT_EQ(writing::written_today(app), 0);
}

// Types at the end of the open episode's second line.
void type_at_end(App& app, std::string_view text) {
  test::caret_at(app, 1, app.editor.script.blocks[1].text.size());
  test::type(app, text);
}

TEST(WritingSerial, ASprintCountsWhatIsWrittenInAnyEpisode) {
  test::qt_app();  // the card measures its lines in the interface's fonts
  auto b = test::boot_app();
  App& app = b->app;
  test::open_serial(app, b->dir.path, 5);
  (void)app.update(Message::start_sprint(25));
  // The baseline is the whole serial's count. Were it the open episode's, changing episodes would
  // look like writing or deleting hundreds of words.
  EXPECT_EQ(app.sprint->baseline, writing::serial_words(app));
  type_at_end(app, " one two three");
  EXPECT_EQ(writing::sprint_words(app), 3);
  (void)app.update(Message::go_to_episode(3));
  type_at_end(app, " four");
  // Three words in the first episode and one in the fourth: the first three still count once their
  // episode is no longer the open one.
  EXPECT_EQ(writing::sprint_words(app), 4) << "switching writes nothing";
  const std::string rail = view::progress_line(app);
  EXPECT_NE(rail.find("+4 words"), std::string::npos) << rail;
  const std::string card = test::text_in(report::writing_card(app));
  EXPECT_NE(card.find("+4 words"), std::string::npos) << card;
}

TEST(WritingSerial, RestoringAVersionKeepsTheDaysWrittenWordsAndFinishesAtTheTotal) {
  // The two cases differ in whether the log already has an entry for today when the version is
  // restored, as the restore must extend that entry or start a new one.
  for (const bool logged_today : {true, false}) {
    SCOPED_TRACE(logged_today ? "logged today" : "last logged another day");
    auto b = test::boot_app();
    App& app = b->app;
    const auto file = test::open_serial(app, b->dir.path, 5);
    (void)app.update(Message::go_to_episode(2));
    if (!logged_today) app.editor.script.writing.back().day = "2020-01-01";
    (void)app.update(Message::save_version());
    const auto versions = vorlan_store::snapshots_of(file, app.serial->open_id);
    ASSERT_TRUE(versions && !versions->empty());
    // Typed after the version was saved, so restoring it takes these three words out of the text
    // again.
    type_at_end(app, " one two three");
    const std::int64_t written = logged_today ? writing::written_today(app) : 0;
    EXPECT_EQ(written, logged_today ? 3 : 0);

    (void)app.update(Message::restore_version(versions->front().id));
    // Episodes count from 0 in the message, so episode 2 is the one whose line names house 3. The
    // line is back to its state before the typing.
    EXPECT_EQ(app.editor.script.blocks[1].text, "Rain on the roof of house 3.");
    const auto& log = app.editor.script.writing;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().day, writing::today(app));
    EXPECT_EQ(log.back().finish, writing::serial_words(app));
    // Restoring is not writing: the three words are gone from the text but stay in the day's
    // count, while the finish above drops to the restored total. With no entry for today, the
    // count stays 0.
    EXPECT_EQ(writing::written_today(app), written);
  }
}

}  // namespace
}  // namespace vorlan
