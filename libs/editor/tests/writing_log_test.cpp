/*
 * Pins how an editor keeps its per-day writing log. Word counts go through log_writing with a
 * date, an hour and a count held elsewhere, and the tests then read the day's start, finish and
 * hourly gains straight from the script. A second group shifts a logged day with rebase_writing
 * and checks that its counts stay within 32 bits.
 */
#include <vorlan_editor/editor.hpp>

#include "support.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace vorlan_editor {
namespace {

using namespace testing;
using vorlan_core::script::WritingDay;

constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

// An editor whose script holds no words; `elsewhere` stands in for them.
TEST(WritingLog, CountsOnlyAboveTheDaysPeak) {
  Editor e;
  e.log_writing("2024-05-01", 9, 1000);
  ASSERT_EQ(e.script.writing.size(), 1u);
  EXPECT_EQ(e.script.writing[0].start, 1000u);
  e.log_writing("2024-05-01", 9, 1200);
  // The drop to 1100 moves the finish but not the peak of 1200, so the next call credits hour 10
  // with 1300 - 1200 = 100, not 200.
  e.log_writing("2024-05-01", 9, 1100);
  EXPECT_EQ(e.script.writing[0].hours[9], 200u);
  EXPECT_EQ(e.script.writing[0].finish, 1100u);
  e.log_writing("2024-05-01", 10, 1300);
  EXPECT_EQ(e.script.writing[0].hours[10], 100u);
  EXPECT_EQ(e.script.writing[0].finish, 1300u);
  e.log_writing("2024-05-01", 24, 1500);  // no such hour: only the finish
  EXPECT_EQ(e.script.writing[0].finish, 1500u);
  EXPECT_EQ(e.script.writing[0].peak(), 1500u);
  e.log_writing("2024-05-02", 0, 1500);
  EXPECT_EQ(e.script.writing.size(), 2u);
  // Logging leaves the revision untouched.
  EXPECT_EQ(e.revision, 0u);
}

TEST(WritingLog, CountsSaturate) {
  Editor e(script_of({block(ElementKind::Action, "two words")}));
  // Adding the script's two words to this value in plain 64-bit arithmetic would wrap round to 1.
  e.log_writing("2024-05-01", 0, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(e.script.writing[0].start, kMax);
}

TEST(WritingLog, Rebase) {
  Editor e;
  e.script.writing = {WritingDay{"2024-05-01", {}, 300, 900}};
  // No day has this date, so nothing moves.
  e.rebase_writing("2024-04-30", 50);
  EXPECT_EQ(e.script.writing[0].start, 300u);
  e.rebase_writing("2024-05-01", -500);
  EXPECT_EQ(e.script.writing[0].start, 0u);
  EXPECT_EQ(e.script.writing[0].finish, 400u);
  e.rebase_writing("2024-05-01", std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(e.script.writing[0].finish, kMax);
  e.rebase_writing("2024-05-01", std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(e.script.writing[0].finish, 0u);
}

}  // namespace
}  // namespace vorlan_editor
