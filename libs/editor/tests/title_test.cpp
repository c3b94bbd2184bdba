/*
 * Checks how marks follow a changed title value and how the editor adds, changes, hides and
 * removes title page fields. Field keys match without regard to case. A blank value removes the
 * field in set_title_field but is stored by set_title_value, and prune_title_fields clears such
 * leftovers. The tests read revision as a count of real changes, since calls that change nothing
 * leave it alone.
 */
#include <vorlan_editor/title.hpp>

#include "support.hpp"

#include <gtest/gtest.h>

namespace vorlan_editor {
namespace {

using namespace testing;
using vorlan_core::emphasis::kBold;
using vorlan_core::emphasis::Marks;
using vorlan_core::script::TitleField;
using K = ElementKind;

TEST(CarryMarks, TheChangedMiddleMovesTheTail) {
  struct Case {
    const char* old_text;
    const char* new_text;
    Marks marks, expected;
  };
  // Offsets are UTF-8 bytes. In the first case the common head is "one " and the tail "two", so
  // the 4 added bytes move the second mark from [4, 7) to [8, 11). In the last, four 2-byte
  // letters and a space put the second word at 9.
  const Case cases[] = {
      // A word inserted between two bold words.
      {"one two",
       "one big two",
       {{{0, 3}, kBold}, {{4, 7}, kBold}},
       {{{0, 3}, kBold}, {{8, 11}, kBold}}},
      // A bold word shortened from inside.
      {"a wonderful day", "a wonful day", {{{2, 11}, kBold}}, {{{2, 8}, kBold}}},
      // Repeated letters: the suffix never reaches into the common head.
      {"aaa", "aaaa", {{{0, 3}, kBold}}, {{{0, 4}, kBold}}},
      // Urdu: one letter replaced by another of the same length.
      {"سلام دنیا", "کلام دنیا", {{{9, 17}, kBold}}, {{{9, 17}, kBold}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.new_text);
    EXPECT_EQ(title::carry_marks(c.old_text, c.marks, c.new_text), c.expected);
  }
}

std::vector<std::string> keys(const Editor& e) {
  std::vector<std::string> out;
  for (const auto& f : e.script.title_page.fields) out.push_back(f.key);
  return out;
}

// Writes the fields straight into the script, not through the setters, so revision is still 0 when
// a test starts.
Editor with_fields(std::vector<TitleField> fields) {
  Editor e;
  e.script.title_page.fields = std::move(fields);
  return e;
}

TEST(TitlePage, SetFieldRemovesOnBlankAndAddsAtTheStandardPlace) {
  Editor e = with_fields({TitleField::make("Title", "Dawn"), TitleField::make("Contact", "x"),
                          TitleField::make("Studio", "y")});
  e.set_title_field("Draft date", "May");
  e.set_title_field("Agent", "z");
  EXPECT_EQ(keys(e),
            (std::vector<std::string>{"Title", "Draft date", "Contact", "Studio", "Agent"}));
  EXPECT_EQ(e.revision, 2u);

  // A single space counts as blank, so this removes "Title" and brings revision to 3 after the two
  // additions.
  e.set_title_field("title", " ");
  EXPECT_EQ(keys(e), (std::vector<std::string>{"Draft date", "Contact", "Studio", "Agent"}));
  e.set_title_field("title", "");     // not there: nothing
  e.set_title_field("CONTACT", "x");  // the same value: nothing
  EXPECT_EQ(e.revision, 3u);
  e.set_title_field("author", "Sana");
  EXPECT_EQ(keys(e)[0], "author");  // before "Draft date"
}

TEST(TitlePage, SetValueKeepsBlanksAndMarks) {
  Editor e = with_fields({TitleField::make("Title", "Dawn Rises")});
  e.script.title_page.fields[0].marks = {{{5, 10}, kBold}};
  e.set_title_value("Credit", "");
  EXPECT_EQ(keys(e), (std::vector<std::string>{"Title", "Credit"}));
  e.set_title_value("Credit", "  ");
  EXPECT_EQ(e.script.title_page.fields[1].value, "  ");
  e.set_title_value("title", "The Dawn Rises");
  // "The " puts 4 bytes before the unchanged text, so the mark on "Rises" moves from [5, 10) to
  // [9, 14).
  EXPECT_EQ(e.script.title_page.fields[0].marks, (Marks{{{9, 14}, kBold}}));
  e.set_title_value_at(0, "The Dawn Rises");
  e.set_title_value_at(7, "lost");
  // Adding Credit, blanking it with spaces and renaming the title make 3; the repeated value and
  // the index past the end add nothing.
  EXPECT_EQ(e.revision, 3u);
  e.set_title_value_at(0, "");
  EXPECT_EQ(e.script.title_page.fields[0].value, "");
  EXPECT_TRUE(e.script.title_page.fields[0].marks.empty());
  EXPECT_TRUE(e.history.undo.empty());
}

TEST(TitlePage, HiddenAndPrune) {
  Editor e = with_fields({TitleField::make("Title", "Dawn"), TitleField::make("Credit", " ")});
  // Hiding a field that isn't there and showing one already visible both change nothing.
  e.set_title_hidden("Author", true);
  e.set_title_hidden("title", false);
  EXPECT_EQ(e.revision, 0u);
  e.set_title_hidden("title", true);
  EXPECT_TRUE(e.script.title_page.fields[0].hidden);
  // The result tells whether a field went. Title is hidden but has a value, so it stays; Credit
  // holds only a space and goes.
  EXPECT_TRUE(e.prune_title_fields());
  EXPECT_EQ(keys(e), std::vector<std::string>{"Title"});
  EXPECT_FALSE(e.prune_title_fields());
  EXPECT_EQ(e.revision, 2u);
}

}  // namespace
}  // namespace vorlan_editor
