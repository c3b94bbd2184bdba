// The command bar's pure functions: scoring, filtering with and without the other language's
// titles, the matched characters, page numbers, code pairing and shortcut labels in words.
#include "commands/commands.hpp"

#include <gtest/gtest.h>

#include "interface/kit/shortcuts.hpp"

namespace vorlan::commands {
namespace {

Entry entry(std::string title, Code code, std::string_view keywords = "") {
  return {std::move(title), code, keywords, std::nullopt};
}

TEST(Commands, Score) {
  const struct {
    std::string_view text, query;
    std::optional<std::int32_t> expected;
  } cases[] = {
      {"export pdf", "ep", 29},        // start 20, then a letter-preceded skip of one: 10 − 1
      {"keep", "ep", 18},              // 10 − 1 twice
      {"export pdf", "ex", 45},        // start, then adjacent
      {"export pdf", "pd", 13},        // 'p' at 2: 10 − 2; 'd' at 8, not adjacent: 10 − 5
      {"zoom in", "zi", 20 + 20 - 4},  // 'i' follows a space: 10 + 10, less four skipped
      {"export pdf", "", 0},
      {"export pdf", "   ", 0},
      {"export pdf", "e p", 29},                           // white space in the query is skipped
      {"export pdf", "px", std::nullopt},                  // in order only
      {"abcdefghijklmnopqrstuvwxyz", "az", 20 + 10 - 10},  // a skip costs at most 10
      {"Export", "e", std::nullopt},  // exact comparison: callers lower-case first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.query));
    EXPECT_EQ(score(c.text, c.query), c.expected);
  }
}

TEST(Commands, FilterRanksTitlesAboveKeywordsAndKeepsListOrderOnTies) {
  const std::vector<Entry> entries = {
      entry("Zoom in", Code::of(3), "zoom in bigger larger"),
      entry("Export PDF", Code::of(1), "export pdf print save share"),
      entry("Print…", Code::of(45), "print printer paper"),
      entry("Save", Code::of(20), "save write fountain"),
      entry("Save version", Code::of(29), "save version snapshot"),
  };
  // Blank queries list everything in list order.
  EXPECT_EQ(filter(entries, ""), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(filter(entries, "   "), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  // Upper case matches as lower case.
  EXPECT_EQ(filter(entries, "EXP"), (std::vector<std::size_t>{1}));
  // "Print…" matches on its title (score 65); "Export PDF" only on its keyword, 5 below the
  // same match on a title.
  const auto print = filter(entries, "print");
  ASSERT_EQ(print, (std::vector<std::size_t>{2, 1}));
  // "Save" and "Save version" tie on "sav"; list order stays.
  const auto save = filter(entries, "sav");
  ASSERT_GE(save.size(), 2u);
  EXPECT_EQ(save[0], 3u);
  EXPECT_EQ(save[1], 4u);
  EXPECT_TRUE(filter(entries, "qqq").empty());
}

TEST(Commands, FilterWithTheOtherLanguageScoresThreeBelow) {
  const std::vector<Entry> en = {
      entry("Save", Code::of(20), "save"),
      entry("Bold", Code::emphasis(true, false, false)),
      entry("Interface in Urdu · اردو", Code::byte(7, 1)),
      entry("Stop the sprint", Code::sprint(false, 25)),
  };
  const std::vector<Entry> ur = {
      entry("محفوظ کریں", Code::of(20), "save"),
      entry("جلی", Code::emphasis(true, false, false)),
      entry("انٹرفیس انگریزی میں | English", Code::byte(7, 0)),
      entry("سپرنٹ روکیں", Code::sprint(false, 10)),
  };
  // Urdu typed into the English interface finds the Urdu title of the same command.
  EXPECT_EQ(filter_with(en, ur, "محفوظ"), (std::vector<std::size_t>{0}));
  EXPECT_TRUE(filter(en, "محفوظ").empty());
  // The language entries propose different languages, so they never pair.
  EXPECT_TRUE(filter_with(en, ur, "انٹرفیس").empty());
  // Two sprint stops pair whatever their minutes.
  EXPECT_EQ(filter_with(en, ur, "سپرنٹ"), (std::vector<std::size_t>{3}));
  // A shown-title match beats the same quality of match on the other title by 3.
  const std::vector<Entry> a = {entry("جلی", Code::of(1)), entry("x", Code::of(2))};
  const std::vector<Entry> b = {entry("x", Code::of(1)), entry("جلی", Code::of(2))};
  EXPECT_EQ(filter_with(a, b, "جلی"), (std::vector<std::size_t>{0, 1}));
}

TEST(Commands, SameCommand) {
  const struct {
    Code a, b;
    bool same;
  } cases[] = {
      {Code::of(20), Code::of(20), true},
      {Code::of(20), Code::of(19), false},
      {Code::byte(64, 1), Code::byte(64, 2), false},
      {Code::emphasis(true, false, false), Code::emphasis(false, true, false), false},
      {Code::sprint(false, 25), Code::sprint(false, 10), true},
      {Code::sprint(true, 25), Code::sprint(true, 10), false},
      {Code::sprint(true, 25), Code::sprint(false, 25), false},
      {Code::value(70, 300), Code::value(70, 300), true},
      {Code::value(70, 300), Code::value(70, 44), false},  // 300 and 44 share a low byte
      {Code::page(12), Code::page(268), false},
  };
  for (const auto& c : cases) EXPECT_EQ(same_command(c.a, c.b), c.same) << int(c.a.op);
}

TEST(Commands, MatchedChars) {
  using V = std::vector<std::size_t>;
  EXPECT_EQ(matched_chars("Export PDF", "ep"), V({0, 2}));
  EXPECT_EQ(matched_chars("Export PDF", " E P "), V({0, 2}));
  EXPECT_EQ(matched_chars("Export PDF", "pdf"), V({2, 8, 9}));
  EXPECT_EQ(matched_chars("Export PDF", "x z"), std::nullopt);
  EXPECT_EQ(matched_chars("Export PDF", "   "), std::nullopt);
  // "İ" lower-cases to two characters; positions still count the title's own characters.
  EXPECT_EQ(matched_chars("İstanbul sahil", "is"), V({0, 1}));
  EXPECT_EQ(matched_chars("İİ ab", "b"), V({4}));
  // Positions are characters, not bytes.
  EXPECT_EQ(matched_chars("Café crème", "cr"), V({0, 6}));
}

TEST(Commands, PageNumber) {
  const struct {
    std::string_view query;
    std::optional<std::uint32_t> n;
  } cases[] = {
      {"12", 12},
      {"p12", 12},
      {"P. 12", 12},
      {"p.12", 12},
      {"ص ۱۲", 12},
      {"۱2", 12},
      {"  300 ", 300},
      {"٣٠٠", 300},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"page 12", std::nullopt},
      {"12p", std::nullopt},
      {"p", std::nullopt},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(page_number(c.query), c.n);
  }
}

TEST(Commands, ShortcutLabelsInWords) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"⌥⌘L", "Ctrl Alt L"},
      {"⇧⌘F", "Ctrl Shift F"},
      {"⌘B  ⌘I", "Ctrl B  Ctrl I"},
      {"PgUp  PgDn", "PgUp  PgDn"},
      {"⌥⇧⌘J", "Ctrl Alt Shift J"},
      {"⇧⌥S", "Alt Shift S"},
      {"Ctrl ⌥M", "Ctrl Alt M"},  // a written Ctrl joins the glyphs after it
      {"Ctrl ⇧H", "Ctrl Shift H"},
      {"⌘", "Ctrl"},
      {"press ⌥⌘← and ⌥⌘→.", "press Ctrl Alt ← and Ctrl Alt →."},
  };
  for (const auto& [label, words] : cases) {
    SCOPED_TRACE(label);
    EXPECT_EQ(shortcuts::keys(label), words);
  }
}

}  // namespace
}  // namespace vorlan::commands
