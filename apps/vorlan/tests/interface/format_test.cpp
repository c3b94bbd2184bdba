/*
 * Pins the exact English and Urdu text of the interface's messages, numbers and error lines. Most
 * tests build pairs of actual and expected text and hand them to one helper that compares them.
 * The message tables EN and UR supply the wording, while the language passed as an argument
 * supplies digits and grouping, so the rows keep table and argument in step. Messages that format
 * no number, such as those for exports and updates, take no language. Direction marks and isolates
 * are invisible on screen, so expected strings write them as escapes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"

namespace vorlan::i18n {
namespace {

// These differ from the tables EN and UR only in case. A table called with the other language's
// constant would still compile, and would mix one language's words with the other's digits.
constexpr UiLang En = UiLang::English;
constexpr UiLang Ur = UiLang::Urdu;

// Rows fill this by position, actual text first. Swapped, a row would still pass or fail alike,
// but the trace would name the wrong text as the expected one.
struct Case {
  std::string got;
  std::string want;
};

// EXPECT_EQ doesn't stop the loop, so one run reports each failing row. All failures point at the
// same line in here, which is why the trace adds the row's index, counted from 0, and its expected
// text.
void check(std::initializer_list<Case> cases) {
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << i++ << ": " << c.want);
    EXPECT_EQ(c.got, c.want);
  }
}

// --- Numbers ----------------------------------------------------------------------------------

TEST(Numbers, DigitsSeparatorsAndGrouping) {
  // Groups of three are counted from the right and by character: Urdu digits take two bytes each
  // in UTF-8, so counting bytes would split them. The 20-digit row is the largest unsigned 64-bit
  // value, which a trip through double would round. In Urdu, round_count names thousands when the
  // count is a whole multiple of 1,000: 5000 is 5 thousand and 2000000 is 2,000 thousand, but 5500
  // and 999 are written out. label changes the digits and leaves the letter, since "12A" is text
  // and not a number.
  check({
      {number(En, 999), "999"},
      {number(En, 1000), "1,000"},
      {number(Ur, 1234567), "۱٬۲۳۴٬۵۶۷"},
      {number(Ur, 0), "۰"},
      // Beyond 32 bits every digit stays.
      {number(En, 4294967296ull), "4,294,967,296"},
      {number(En, 18446744073709551615ull), "18,446,744,073,709,551,615"},
      {group_thousands("1234567", ","), "1,234,567"},
      {group_thousands("۱۲۳۴", "٬"), "۱٬۲۳۴"},
      {group_thousands("", ","), ""},
      {percent(En, 42), "42%"},
      {percent(Ur, 42), "۴۲٪"},
      {round_count(Ur, 5000), "۵ ہزار"},
      {round_count(Ur, 5500), "۵٬۵۰۰"},
      {round_count(Ur, 2000000), "۲٬۰۰۰ ہزار"},
      {round_count(En, 5000), "5,000"},
      {round_count(Ur, 999), "۹۹۹"},
      {label(Ur, "12A"), "۱۲A"},
      {label(En, "12A"), "12A"},
  });
}

// Hours run from 0 to 23. English gives 0 and 12 words of their own and counts the rest on a
// 12-hour clock, so 23 is 11 pm. Urdu puts the part of the day first, and the rows stand on both
// sides of two changes: 3 is still night and 4 is morning, 18 is evening and 19 is night again.
TEST(Numbers, ClockHours) {
  check({
      {clock_hour(En, 0), "midnight"},
      {clock_hour(En, 12), "noon"},
      {clock_hour(En, 13), "1 pm"},
      {clock_hour(En, 11), "11 am"},
      {clock_hour(En, 23), "11 pm"},
      {clock_hour(Ur, 0), "رات ۱۲ بجے"},
      {clock_hour(Ur, 3), "رات ۳ بجے"},
      {clock_hour(Ur, 4), "صبح ۴ بجے"},
      {clock_hour(Ur, 12), "دوپہر ۱۲ بجے"},
      {clock_hour(Ur, 15), "دوپہر ۳ بجے"},
      {clock_hour(Ur, 18), "شام ۶ بجے"},
      {clock_hour(Ur, 19), "رات ۷ بجے"},
  });
}

// Only the language at the front of the tag decides, in either case and whatever region or
// encoding follows. A tag too short to hold two letters, or an empty one, falls back to English.
TEST(Numbers, LanguageFromTheLocaleTag) {
  EXPECT_EQ(from_locale_tag("UR-pk"), UiLang::Urdu);
  EXPECT_EQ(from_locale_tag("ur_PK.UTF-8"), UiLang::Urdu);
  EXPECT_EQ(from_locale_tag("u"), UiLang::English);
  EXPECT_EQ(from_locale_tag("en_US"), UiLang::English);
  EXPECT_EQ(from_locale_tag(""), UiLang::English);
}

// --- Formatters -------------------------------------------------------------------------------

TEST(Formatters, CountedNounsAtZeroOneAndTwo) {
  // English takes the singular at exactly 1, so zero reads "0 scenes". Urdu has its own pair of
  // forms for each noun, and the two may be the same, as with days at 1 and 5. The five billion
  // row needs a count wider than 32 bits.
  check({
      {EN.scenes_count(En, 0), "0 scenes"},
      {EN.scenes_count(En, 1), "1 scene"},
      {EN.scenes_count(En, 2), "2 scenes"},
      {UR.scenes_count(Ur, 1), "۱ منظر"},
      {UR.scenes_count(Ur, 2), "۲ مناظر"},
      {EN.speeches(En, 1), "1 speech"},
      {EN.speeches(En, 1200), "1,200 speeches"},
      {UR.speeches(Ur, 0), "۰ مکالمے"},
      {EN.pages_count(En, 1), "1 page"},
      {UR.pages_count(Ur, 3), "۳ صفحات"},
      {EN.days_count(En, 1), "1 day"},
      {UR.days_count(Ur, 1), "۱ دن"},
      {UR.days_count(Ur, 5), "۵ دن"},
      {EN.versions_count(En, 2), "2 alternates"},
      {UR.versions_count(Ur, 1), "۱ متبادل"},
      {EN.words_count(En, 1), "1 word"},
      {UR.words_count(Ur, 1), "۱ لفظ"},
      {EN.words_count(En, 0), "0 words"},
      {EN.episodes_count(En, 1), "1 episode"},
      {UR.episodes_count(Ur, 1), "۱ قسط"},
      {EN.episodes_count(En, 3), "3 episodes"},
      {UR.words_count(Ur, 5000000000ull), "۵٬۰۰۰٬۰۰۰٬۰۰۰ الفاظ"},
  });
}

// The number may stand at the front, middle or end, and each language places it for itself.
// Numbers inside messages are still grouped, as in "of 1,000 words", and counted nouns still
// agree, as in "Longest 1 day". The reason given to export_failed comes without a full stop,
// because the message supplies one after it.
TEST(Formatters, PrefixAndSuffixMessages) {
  check({
      {EN.go_to_page(En, 12), "Go to page 12"},
      {UR.go_to_page(Ur, 12), "صفحہ ۱۲ پر جائیں"},
      {EN.runtime(En, 95), "≈ 95 min"},
      {UR.runtime(Ur, 95), "≈ ۹۵ منٹ"},
      {EN.open_comments(En, 3), "3 open"},
      {UR.open_comments(Ur, 3), "۳ باقی"},
      {EN.episode(En, 4), "Episode 4"},
      {UR.episode(Ur, 4), "قسط ۴"},
      {EN.episode_added(En, 2), "Episode 2 added, with this serial's page setup and title page."},
      {UR.episode_cut(Ur, 2), "قسط ۲ ڈرامے سے نکال دی گئی۔"},
      {EN.episode_moved(En, 3), "Now episode 3."},
      {UR.episode_moved(Ur, 3), "اب یہ قسط ۳ ہے۔"},
      {EN.episodes_exported(En, 5), "5 episodes exported, one file each"},
      {EN.replaced(En, 7), "Replaced 7"},
      {UR.replaced(Ur, 7), "۷ جگہ بدل دیا گیا"},
      {EN.goal_of(En, 1000), "of 1,000 words"},
      {UR.goal_of(Ur, 500), "ہدف ۵۰۰ الفاظ"},
      {EN.streak_tip(En, 4), "Written 4 days in a row"},
      {UR.streak_tip(Ur, 4), "۴ دن سے لگاتار تحریر"},
      {EN.longest_streak(En, 1), "Longest 1 day"},
      {UR.longest_streak(Ur, 9), "سب سے لمبا سلسلہ ۹ دن"},
      {EN.day_n(En, 3), "Day 3"},
      {UR.day_n(Ur, 3), "دن ۳"},
      {EN.start_sprint(En, 25), "Start a 25-minute writing sprint"},
      {UR.start_sprint(Ur, 25), "۲۵ منٹ کا لکھنے کا سپرنٹ شروع کریں"},
      {EN.exported("Draft.pdf"), "Exported Draft.pdf"},
      {UR.exported("Draft.pdf"), "Draft.pdf برآمد ہو گئی"},
      {EN.export_failed("disk full"),
       "Couldn’t export: disk full. Check that the folder is writable and try again."},
      {UR.export_failed("x"), "برآمد نہیں ہو سکی: x۔ فولڈر کی اجازت دیکھ کر دوبارہ کوشش کریں۔"},
  });
}

// Arguments keep one order for both languages and the wording may turn them round: today_of(200,
// 500) names 500 first in Urdu. alternate_added takes the new total, so 3 reads as "alternate 2 of
// 3", the place just before the last. ago is handed both forms of the unit and picks by the count.
// marking_as takes an index counted from 0, where 2 is Pink. inpage_opened takes a number of
// unrecognised characters and mentions it in the Urdu row with 3, while the English row with 0
// asks for a check of headings and names.
TEST(Formatters, TwoValuesInEachWordOrder) {
  check({
      {EN.episode_of(En, 2, 10), "Episode 2 of 10"},
      {UR.episode_of(Ur, 2, 10), "قسط ۲ از ۱۰"},
      {EN.page_of(En, 3, 120), "Page 3 of 120"},
      {UR.page_of(Ur, 3, 120), "صفحہ ۳ از ۱۲۰"},
      {EN.nth_of(En, 1, 4), "1 of 4"},
      {UR.nth_of(Ur, 1, 4), "۱ از ۴"},
      {EN.words_of(En, 12, 3400), "12 of 3,400 words"},
      {UR.words_of(Ur, 12, 3400), "۱۲ از ۳٬۴۰۰ الفاظ"},
      {EN.today_of(En, 200, 500), "200 of 500 today"},
      {UR.today_of(Ur, 200, 500), "آج ۵۰۰ میں سے ۲۰۰"},
      {EN.sprint_done(En, 250, 25), "Sprint done: 250 words in 25 minutes."},
      {UR.sprint_done(Ur, 250, 25), "سپرنٹ مکمل: ۲۵۰ الفاظ، ۲۵ منٹ میں۔"},
      {EN.replaced_in_episodes(En, 9, 3),
       "Replaced 9 times in 3 episodes. Ctrl Z undoes it across the serial."},
      {UR.replaced_in_episodes(Ur, 9, 3),
       "۹ جگہ بدل دیا گیا، ۳ اقساط میں۔ \u2066Ctrl Z\u2069 اسے پورے ڈرامے میں واپس کرتا ہے۔"},
      {EN.alternate_added(En, 3), "Kept as alternate 2 of 3. Write the new one over it."},
      {UR.alternate_added(Ur, 3), "متبادل ۲ از ۳ کے طور پر محفوظ۔ اس کی جگہ نیا لکھیں۔"},
      {EN.renamed(En, "ALI", "AHMED", 12), "Renamed ALI to AHMED in 12 places"},
      {UR.renamed(Ur, "علی", "احمد", 12), "علی کو احمد کر دیا گیا، ۱۲ جگہوں پر"},
      {EN.draft_n(En, 2, "7 Mar"), "Draft 2 · 7 Mar"},
      {UR.draft_n(Ur, 2, "۷ مارچ"), "مسودہ ۲، ۷ مارچ"},
      {EN.ago(En, 1, EN.unit_hour, EN.unit_hours), "1 hour ago"},
      {EN.ago(En, 3, EN.unit_hour, EN.unit_hours), "3 hours ago"},
      {UR.ago(Ur, 1, UR.unit_month, UR.unit_months), "۱ مہینہ پہلے"},
      {UR.ago(Ur, 2, UR.unit_month, UR.unit_months), "۲ مہینے پہلے"},
      {EN.marking_as(En, 2), "Changes are marked as the Pink revision."},
      {UR.marking_as(Ur, 0), "تبدیلیاں نیلی ترمیم میں نشان زد ہو رہی ہیں۔"},
      {EN.inpage_opened(En, 0),
       "Opened from InPage. Check the scene headings and names, then save it as a Vorlan script."},
      {UR.inpage_opened(Ur, 3), "اِن پیج سے کھولا گیا۔ نہ پہچانے گئے حروف: ۳ (� کی صورت میں)۔"},
  });
}

// Scene and page labels travel as strings because of letters such as the A in "12A". The flag
// chooses between omitting, where the other scenes keep their numbers, and deleting; omit_scene
// and scene_omitted need the same flag for the notice to match the action offered.
TEST(Formatters, LabelsKeepTheirLettersAndTakeUrduDigits) {
  check({
      {EN.page_label(En, "12A"), "p. 12A"},
      {UR.page_label(Ur, "12A"), "ص ۱۲A"},
      {EN.page_of_label(En, "12A", "40"), "Page 12A of 40"},
      {UR.page_of_label(Ur, "12A", "40"), "صفحہ ۱۲A از ۴۰"},
      {EN.omit_scene(En, "4", true), "Omit scene 4"},
      {EN.omit_scene(En, "4", false), "Delete scene 4"},
      {UR.omit_scene(Ur, "4", true), "منظر ۴ خارج کریں"},
      {UR.omit_scene(Ur, "4", false), "منظر ۴ حذف کریں"},
      {EN.scene_omitted(En, "4A", true),
       "Scene 4A omitted; the others keep their numbers. Ctrl Z brings it back."},
      {EN.scene_omitted(En, "4A", false), "Scene 4A deleted. Ctrl Z brings it back."},
      {UR.scene_omitted(Ur, "4", false), "منظر ۴ حذف ہوا۔ \u2066Ctrl Z\u2069 سے واپس لائیں۔"},
  });
}

// A version sits in a left-to-right isolate, U+2066 to U+2069, so its dots and digits keep their
// order inside Urdu text, and its digits stay Latin there. A name gets U+2068 instead, which takes
// the direction from the name's own letters.
TEST(Formatters, VersionsAndNamesAreIsolated) {
  check({
      {EN.update_available("0.15.0"), "Vorlan \u20660.15.0\u2069 is out"},
      {UR.update_available("0.15.0"), "ورلن \u20660.15.0\u2069 آ گیا ہے"},
      {EN.new_version("1.2"), "\u20661.2\u2069 is out"},
      {EN.downloading_update("1.2"), "Downloading Vorlan \u20661.2\u2069…"},
      {UR.downloading_update("1.2"), "ورلن \u20661.2\u2069 ڈاؤن لوڈ ہو رہا ہے…"},
      {EN.update_ready("1.2"), "Vorlan \u20661.2\u2069 is ready"},
      {UR.up_to_date("1.2"), "ورلن \u20661.2\u2069 تازہ ترین ہے"},
      {EN.read_swapped("Rachel", "Adam"),
       "\u2068Rachel\u2069 needs a paid ElevenLabs plan, so \u2068Adam\u2069 reads instead."},
  });
}

// Word order belongs to each template and not to the language: for 3 and 40 the Urdu read_at puts
// the total first, while the Urdu chapter_tried keeps 1 before 5.
TEST(Formatters, Templates) {
  check({
      {EN.read_lines(En, 1), "1 line"},
      {EN.read_lines(En, 2000), "2,000 lines"},
      {UR.read_lines(Ur, 1), "۱ سطر"},
      {EN.read_at(En, 3, 40), "3 of 40"},
      {UR.read_at(Ur, 3, 40), "۴۰ میں سے ۳"},
      {EN.read_failed_at(En, 3, 40), "Stopped at line 3 of 40."},
      {EN.read_left(En, 9000, 10000), "9,000 of 10,000 characters left"},
      {UR.read_left(Ur, 9, 10), "۱۰ میں سے ۹ حروف باقی"},
      {EN.lessons_tried(En, 4, 26), "4 of 26 tried"},
      {UR.lessons_tried(Ur, 4, 26), "۲۶ میں سے ۴ آزمائے"},
      {EN.chapter_tried(En, 1, 5), "1/5"},
      {UR.chapter_tried(Ur, 1, 5), "۱ از ۵"},
  });
}

// speed keeps at most two decimals and drops trailing zeros. The float nearest 1.255 lies just
// below it, so printing two decimals directly gives 1.25; times 100 in float it is 125.5, which
// rounds to 126. eighths never goes under 1/8, even for NaN: 1.0625 is 8.5 eighths and goes up to
// 9, giving 1 1/8. read_minutes gives 10 for 8400 at speed 1, so 840 a minute, and 500 falls under
// one. A sprint's negative count shows as 0, while words_since keeps the loss, as a sign in
// English and a word in Urdu.
TEST(Formatters, ComputedMessages) {
  check({
      {EN.speed(En, 1.0f), "1×"},
      {EN.speed(En, 0.75f), "0.75×"},
      {EN.speed(En, 0.8f), "0.8×"},
      {EN.speed(En, 1.255f), "1.26×"},
      {UR.speed(Ur, 1.5f), "۱٫۵×"},
      {UR.speed(Ur, 1.25f), "۱٫۲۵×"},
      {EN.eighths(En, 0.0f), "1/8"},
      {EN.eighths(En, std::nanf("")), "1/8"},
      {EN.eighths(En, 1.0f), "1"},
      {EN.eighths(En, 1.0625f), "1\u20021/8"},
      {EN.eighths(En, 2.375f), "2\u20023/8"},
      {EN.eighths(En, 0.05f), "1/8"},
      {EN.eighths(En, 3.0f), "3"},
      {UR.eighths(Ur, 2.375f), "۲\u2002۳/۸"},
      {EN.read_minutes(En, 500, 1.0f), "under a minute"},
      {EN.read_minutes(En, 8400, 1.0f), "about 10 min"},
      {EN.read_minutes(En, 8400, 0.25f), "about 20 min"},  // counts as 0.5
      {UR.read_minutes(Ur, 8400, 1.0f), "تقریباً ۱۰ منٹ"},
      {UR.read_minutes(Ur, 100, 1.0f), "ایک منٹ سے کم"},
      {EN.words_since(En, 0), "Same length as now"},
      {EN.words_since(En, 40), "+40 words since"},
      {EN.words_since(En, -40), "\u221240 words since"},
      {UR.words_since(Ur, 40), "اس کے بعد ۴۰ الفاظ زیادہ"},
      {UR.words_since(Ur, -1200), "اس کے بعد ۱٬۲۰۰ الفاظ کم"},
      {EN.sprint_running(En, "12:40", 250), "12:40 left  ·  +250 words"},
      {EN.sprint_running(En, "3:05", -4), "3:05 left  ·  0 words"},
      {EN.sprint_running(En, "3:05", 1), "3:05 left  ·  +1 word"},
      {UR.sprint_running(Ur, "12:40", 250), "۱۲:۴۰ باقی، \u2066+۲۵۰\u2069 الفاظ"},
  });
}

// An end past midnight is passed as more than 23, so 25 reads as 1 am. Urdu names the part of the
// day once when both hours share it, as 9 and 11 do; 11 to 13 crosses from morning to noon and
// names both.
TEST(Formatters, BestHoursSayThePartOfTheDayOnce) {
  check({
      {EN.best_hours(En, 9, 11), "Most between 9 am and 11 am"},
      {EN.best_hours(En, 23, 25), "Most between 11 pm and 1 am"},
      {UR.best_hours(Ur, 9, 11), "زیادہ تر صبح ۹ بجے سے ۱۱ بجے تک"},
      {UR.best_hours(Ur, 11, 13), "زیادہ تر صبح ۱۱ بجے سے دوپہر ۱ بجے تک"},
  });
}

// The noun, verb and pronoun all follow the count: "It is marked" at 1, "They are marked" at 2. In
// found_elsewhere the number counts matches, so the plural of "episode" needs its own flag, and
// the episode list arrives as finished text with its digits already in the right language.
// compare_counts takes rewritten, new and cut in that order and leaves out zeros, so three zeros
// give an empty string.
TEST(Formatters, ChangesElsewhereAndComparisons) {
  check({
      {EN.changes_since(En, 0, "Draft 2"), "Nothing has changed since “Draft 2”."},
      {UR.changes_since(Ur, 0, "مسودہ"), "“مسودہ” کے بعد کچھ نہیں بدلا۔"},
      {EN.changes_since(En, 1, "A"), "1 paragraph changed since “A”. It is marked in the margin."},
      {EN.changes_since(En, 2, "A"),
       "2 paragraphs changed since “A”. They are marked in the margin."},
      {EN.changes_since(En, 500, "A"),
       "500 paragraphs changed since “A”. They are marked in the margin."},
      {UR.changes_since(Ur, 1, "A"), "“A” کے بعد ۱ پیراگراف بدلا، حاشیے میں نشان لگا دیا۔"},
      {UR.changes_since(Ur, 3, "A"), "“A” کے بعد ۳ پیراگراف بدلے، حاشیے میں نشان لگا دیے۔"},
      {EN.found_elsewhere(En, 4, "2", false), "4 more in episode 2"},
      {EN.found_elsewhere(En, 9, "2–4, 7", true), "9 more in episodes 2–4, 7"},
      {UR.found_elsewhere(Ur, 4, "۲", false), "قسط ۲ میں ۴ اور"},
      {UR.found_elsewhere(Ur, 9, "۲–۴", true), "اقساط ۲–۴ میں ۹ اور"},
      {EN.compare_counts(En, {0, 0, 0}), ""},
      {EN.compare_counts(En, {1, 0, 2}), "1 rewritten  ·  2 cut"},
      {EN.compare_counts(En, {3, 1, 0}), "3 rewritten  ·  1 new"},
      {UR.compare_counts(Ur, {3, 1, 0}), "۳ بدلے، ۱ نیا"},
      {UR.compare_counts(Ur, {0, 2, 1}), "۲ نئے، ۱ نکالا"},
  });
}

// Each finding is a type of its own, and check_text chooses the sentence by that type. Page
// lengths are rounded to whole pages: 4.5 reads as 5 and 3.2 as 3.
TEST(Formatters, CheckTexts) {
  namespace c = vorlan_core::checks;
  // Names stand in isolates within both languages' findings, so the expected text is put together
  // from this piece.
  const std::string ali = "\u2068ALI\u2069";
  // An Urdu finding that opens with a Latin name is marked right to left in front.
  const std::string rlm = "\u200F";
  // The leading 0 in several findings doesn't show in the text. The last row borrows its middle
  // and suffix from UR itself, so it pins the mark, the isolates and the order of the names, but
  // not that wording.
  check({
      {EN.check_text(En, c::NoTimeOfDay{}), "No time of day in the heading"},
      {UR.check_text(Ur, c::EmptyScene{}), "اس منظر میں ابھی کچھ نہیں"},
      {EN.check_text(En, c::CueWithoutLines{0, "ALI"}), ali + "’s cue has no lines under it"},
      {UR.check_text(Ur, c::CueWithoutLines{0, "ALI"}),
       rlm + ali + " کے نام کے نیچے کوئی مکالمہ نہیں"},
      {EN.check_text(En, c::LoneParenthetical{}), "A parenthetical with no line after it"},
      {EN.check_text(En, c::LongSpeech{0, "ALI", 1200}), ali + " speaks 1,200 words at once"},
      {UR.check_text(Ur, c::LongSpeech{0, "ALI", 120}), rlm + ali + ": ایک مکالمے میں ۱۲۰ الفاظ"},
      {EN.check_text(En, c::LongScene{0, 4.5f}), "This scene runs 5 pages"},
      {UR.check_text(Ur, c::LongScene{0, 3.2f}), "یہ منظر ۳ صفحوں کا ہے"},
      {EN.check_text(En, c::TimeGoesBack{0, 2}),
       "Earlier in the day than the scene before, still day 2"},
      {UR.check_text(Ur, c::TimeGoesBack{0, 2}), "پچھلے منظر سے پہلے کا وقت، جبکہ دن ۲ ہی ہے"},
      {EN.check_text(En, c::NameVariants{0, "ALI", "ALEE"}),
       ali + " and \u2068ALEE\u2069: one character spelled two ways?"},
      {UR.check_text(Ur, c::NameVariants{0, "VOICE", "A VOICE"}),
       rlm + "\u2068VOICE\u2069" + std::string(UR.check_names_middle) + "\u2068A VOICE\u2069" +
           std::string(UR.check_names_suffix)},
  });
}

// A known kind of error has a fixed sentence and ignores the detail passed with it, as the
// PaidPlan row shows. Other passes the detail through unchanged. With no detail the two differ:
// ai_error still gives a sentence, while read_error returns an empty string, which its caller has
// to expect.
TEST(Formatters, ServiceErrors) {
  check({
      {EN.read_error(SpeechError::BadKey, "x"), "ElevenLabs doesn’t know this key."},
      {EN.read_error(SpeechError::PaidPlan, "from the service"),
       "This voice needs a paid ElevenLabs plan. Change the voice, or see the plans."},
      {UR.read_error(SpeechError::Network, ""), "ElevenLabs سے رابطہ نہیں ہو سکا۔"},
      {EN.read_error(SpeechError::Other, "Teapot"), "Teapot"},
      {EN.read_error(SpeechError::Other, ""), ""},
      {EN.ai_error(AiError::Declined, ""), "Gemini declined to answer this."},
      {UR.ai_error(AiError::Quota, ""),
       "اس کلید کا Gemini کوٹا فی الحال ختم ہے۔ بعد میں کوشش کریں۔"},
      {EN.ai_error(AiError::Other, ""), "Gemini gave no answer."},
      {UR.ai_error(AiError::Other, ""), "Gemini نے کوئی جواب نہیں دیا۔"},
      {EN.ai_error(AiError::Other, "Overloaded"), "Overloaded"},
  });
}

// --- Rows that mix scripts --------------------------------------------------------------------

// Where signs, commas and quotation marks stand when Urdu and Latin share a line: isolates hold
// a sign to its digits and a quote's marks to its text, and an Urdu comma never touches a Latin
// letter.
TEST(MixedRows, OneRuleForEachMarkAndSeparator) {
  // In the English list the comma follows the script of the name before it, so the mixed cast gets
  // an Urdu comma after the first name and a Latin one after Sara. The Urdu list isolates each
  // name and uses the Urdu comma.
  const std::vector<std::string> urdu_cast{"آصف", "ساره"}, latin_cast{"Asif", "Sara"},
      mixed_cast{"آصف", "Sara", "Bilal"};
  // Parts arrive with their digits already in the interface's language; meta_line only joins and
  // isolates them.
  const std::vector<std::string> latin_meta{"دن ۲", "INT.", "NIGHT", "۳/۸"};
  const std::vector<std::string> urdu_meta{"اندر", "رات", "۳/۸"};
  const std::vector<std::string> english_meta{"Day 3", "INT.", "DAY", "1\u20023/8"};
  // Opening with a Latin part is what calls for U+200F at the front of the expected line;
  // latin_meta opens with an Urdu word and gets none.
  const std::vector<std::string> latin_first{"INT.", "DAWN", "۲/۸"};
  // Zero has no sign, so it needs no isolate either. The flag of meta_line chooses the dot or the
  // comma; with the dot, Latin parts are isolated and Urdu ones left bare. quotation trims the
  // spaces around the quoted text and closes the isolate after the quotation marks, so they stay
  // with the text. An empty prefix and suffix leave the marks out.
  check({
      {EN.share(En, 17), "17%"},
      {UR.share(Ur, 17), "\u2066۱۷٪\u2069"},
      {EN.signed_count(En, 20), "+20"},
      {EN.signed_count(En, -20), "\u221220"},
      {EN.signed_count(En, 0), "0"},
      {UR.signed_count(Ur, 20), "\u2066+۲۰\u2069"},
      {UR.signed_count(Ur, 1500), "\u2066+۱٬۵۰۰\u2069"},
      {UR.signed_count(Ur, 0), "۰"},
      {UR.names_list(Ur, urdu_cast), "\u2068آصف\u2069، \u2068ساره\u2069"},
      {EN.names_list(En, urdu_cast), "آصف، ساره"},
      {EN.names_list(En, latin_cast), "Asif, Sara"},
      {EN.names_list(En, mixed_cast), "آصف، Sara, Bilal"},
      {EN.names_list(En, {}), ""},
      {EN.meta_line(En, english_meta, true), "Day 3  ·  INT.  ·  DAY  ·  1\u20023/8"},
      {UR.meta_line(Ur, urdu_meta, false), "اندر، رات، ۳/۸"},
      {UR.meta_line(Ur, latin_meta, true),
       "دن ۲  ·  \u2068INT.\u2069  ·  \u2068NIGHT\u2069  ·  ۳/۸"},
      {UR.meta_line(Ur, latin_first, true), "\u200F\u2068INT.\u2069  ·  \u2068DAWN\u2069  ·  ۲/۸"},
      {EN.quotation(En, EN.comment_on_prefix, "It will", EN.comment_on_suffix),
       "On \u2068“It will”\u2069"},
      {UR.quotation(Ur, UR.comment_on_prefix, "It will", UR.comment_on_suffix),
       "\u200F\u2068“It will”\u2069 پر"},
      {UR.quotation(Ur, "", "بارش", ""), "\u200F\u2068بارش\u2069"},
      {UR.quotation(Ur, UR.comment_on_prefix, " ٹین کی چھت پر ", UR.comment_on_suffix),
       "\u200F\u2068“ٹین کی چھت پر”\u2069 پر"},
  });
  // These must equal the joins meta_line made above for the same flag, so that a caller asking for
  // the separator alone gets the same spacing.
  EXPECT_EQ(UR.meta_separator(true), "  ·  ");
  EXPECT_EQ(UR.meta_separator(false), "، ");
}

}  // namespace
}  // namespace vorlan::i18n
