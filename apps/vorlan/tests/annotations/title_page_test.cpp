// Editing the title page in place: the field order, keys, typing, the default credit, styles
// and showing or hiding fields.
#include <gtest/gtest.h>

#include "../page/page_input_support.hpp"
#include "annotations/title_page/title_page.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;
using toolkit::NamedKey;
using vorlan_core::script::TitleField;

// Three visible fields and one scene heading. The tests address the fields by position: 0 is the
// title, 1 the author, 2 the contact, so reordering them breaks the indexes used below.
vorlan_core::script::Script titled() {
  vorlan_core::script::Script s;
  s.title_page.fields = {TitleField::make("Title", "Rain Song"), TitleField::make("Author", "Maya"),
                         TitleField::make("Contact", "maya@example.org")};
  s.blocks.push_back(vorlan_core::script::Block::make(K::SceneHeading, "INT. ROOM - DAY"));
  return s;
}

class TitlePage : public ::testing::Test {
 protected:
  void SetUp() override {
    booted = test::boot_app();
    test::install(app(), titled());
  }
  App& app() { return booted->app; }
  // Gives a reference into the live field list, so each check calls it again after an update
  // instead of holding on to the result.
  const std::string& value(std::size_t field) {
    return app().editor.script.title_page.fields[field].value;
  }
  void key(NamedKey k, toolkit::Modifiers m = {}) { (void)app().update(test::named(k, m)); }
  std::unique_ptr<test::Booted> booted;
};

TEST_F(TitlePage, WordEdges) {
  struct Case {
    std::string_view text;
    std::size_t at, start, end;
  };
  // In "one two  " from 9, the start steps back over both spaces and then over "two" to 4, while
  // the end stays at 9. From 5, inside "two", the edges are 4 and 7. Text of spaces alone has no
  // word to stop at, so the edges are the whole of it, 0 and 2.
  for (const auto& c : {Case{"one two  ", 9, 4, 9}, Case{"one two", 5, 4, 7},
                        Case{"one two", 0, 0, 3}, Case{"  ", 1, 0, 2}})
    EXPECT_EQ(std::pair(title_page::word_start(c.text, c.at), title_page::word_end(c.text, c.at)),
              std::pair(c.start, c.end))
        << c.text << " at " << c.at;
}

TEST_F(TitlePage, TabAndEnterStepThroughTheFieldsInPageOrder) {
  const auto order = title_page::title_order(app().document);
  // The steps below index the order up to 2, so a shorter one has to stop the test here.
  ASSERT_EQ(order.size(), 3u);
  (void)app().update(Message::edit_title_page());
  ASSERT_TRUE(app().title_edit);
  EXPECT_EQ(app().title_edit->field, order[0]);
  key(NamedKey::Tab, test::mods(false, true));
  EXPECT_EQ(app().title_edit->field, order[0]) << "Shift+Tab from the first does nothing";
  // Tab goes from the first field to the second and Enter from there to the last. Enter steps here
  // because the middle field isn't the contact, where it would break the line instead.
  key(NamedKey::Tab);
  key(NamedKey::Enter);
  EXPECT_EQ(app().title_edit->field, order[2]);
  key(NamedKey::Tab);
  EXPECT_EQ(app().title_edit->field, order[2]) << "Tab from the last does nothing";
}

TEST_F(TitlePage, ContactTakesLineBreaksOtherFieldsTakeSpaces) {
  (void)title_page::start_title_at(app(), 2, std::nullopt);
  // Starting without a position puts the caret after the last character, so the break lands at the
  // end of the address.
  key(NamedKey::Enter);
  EXPECT_EQ(value(2), "maya@example.org\n");
  (void)app().update(Message::pasted(std::string("555\n0101")));
  EXPECT_EQ(value(2), "maya@example.org\n555\n0101");
  key(NamedKey::Enter, test::mods(false, true));
  EXPECT_EQ(app().title_edit->field, 1u) << "Shift+Enter goes back a field";

  (void)title_page::start_title_at(app(), 0, std::nullopt);
  (void)app().update(Message::pasted(std::string(" of\nthe\tNight")));
  // Pasted into a one-line field, the line break turns into a space but the tab is dropped, which
  // is why "the" and "Night" join.
  EXPECT_EQ(value(0), "Rain Song of theNight");
}

TEST_F(TitlePage, KeysMoveAndDeleteInsideTheField) {
  (void)title_page::start_title_at(app(), 0, std::nullopt);
  test::type(app(), "  ");
  // Alt+Backspace after two words and two spaces takes the second word and both spaces.
  key(NamedKey::Backspace, test::mods(false, false, true));
  EXPECT_EQ(value(0), "Rain ");
  key(NamedKey::Home);
  // Shift+Right from the start selects the "R": the anchor stays at 0 and the cursor goes to 1.
  // Delete then takes just the selection. Had it ignored the selection and taken the character
  // after the cursor, "Rin " would be left instead of "ain ".
  key(NamedKey::ArrowRight, test::mods(false, true));
  EXPECT_EQ(app().title_edit->anchor, 0u);
  EXPECT_EQ(app().title_edit->cursor, 1u);
  key(NamedKey::Delete);
  EXPECT_EQ(value(0), "ain ");
  (void)app().update(test::ctrl("a"));
  (void)app().update(test::character("X"));
  // Ctrl+A selects the whole field, so the typed letter replaces all of "ain ".
  EXPECT_EQ(value(0), "X");
  // The revision moves with each edit, so an equal number afterwards shows that nothing was
  // written, even where the text would look the same.
  const auto revision = app().editor.revision;
  (void)app().update(test::ctrl("q"));
  EXPECT_EQ(app().editor.revision, revision) << "other Ctrl keys do nothing in a field";
  key(NamedKey::Escape);
  EXPECT_FALSE(app().title_edit);
}

TEST_F(TitlePage, ArrowLeftMovesForwardInAnUrduField) {
  app().editor.set_title_value_at(0, "بارش");
  (void)title_page::start_title_at(app(), 0, 0);
  key(NamedKey::ArrowLeft);
  // Right-to-left text runs on to the left, so Left goes to the next letter. The cursor counts
  // bytes: one Urdu letter in UTF-8 moves it by 2, not 1.
  EXPECT_EQ(app().title_edit->cursor, std::string("ب").size());
}

TEST_F(TitlePage, TheFirstAuthorBringsADefaultCredit) {
  struct Case {
    std::string author;
    std::optional<std::string> credit;
  };
  // The credit follows the script the author's name is written in, and a name of spaces alone
  // counts as no author, so it brings none.
  for (const auto& c :
       {Case{"Maya Noor", "Written by"}, Case{"مایا نور", "تحریر"}, Case{"   ", std::nullopt}}) {
    // Each case starts from a script with no title fields, since the credit comes with the first
    // author only. The 2 in the message below is therefore not a position in the field list: it
    // names the author even here, and also in titled(), where position 2 holds the contact.
    test::install(app(), {});
    (void)app().update(Message::set_title_field({2, c.author}));
    const auto credit = app().editor.script.title_page.get("Credit");
    EXPECT_EQ(credit ? std::optional(std::string(*credit)) : std::nullopt, c.credit) << c.author;
  }
  test::install(app(), titled());  // an author exists already: no credit is added
  (void)app().update(Message::set_title_field({2, "Omar"}));
  EXPECT_FALSE(app().editor.script.title_page.get("Credit"));
}

// Choosing the style a field already has must neither toggle it off nor add a revision, so the
// size stays 18 after the second press.
TEST_F(TitlePage, SameStyleAgainIsNoEdit) {
  (void)title_page::start_title_at(app(), 0, std::nullopt);
  (void)app().update(Message::set_title_style({std::uint8_t(18), 1}));
  const auto revision = app().editor.revision;
  (void)app().update(Message::set_title_style({std::uint8_t(18), 1}));
  EXPECT_EQ(app().editor.revision, revision);
  EXPECT_EQ(app().editor.script.title_page.fields[0].size, 18);
}

TEST_F(TitlePage, HidingTheEditedFieldEndsEditing) {
  (void)app().update(Message::show_title_field({3, true}));
  (void)app().update(Message::set_title_field({3, "A story"}));
  (void)app().update(Message::show_title_field({2, true}));
  // Showing a field also starts editing it and opens the options, which gives the hiding below an
  // edited field to end.
  ASSERT_TRUE(app().title_edit);
  EXPECT_TRUE(app().title_options_open);
  (void)app().update(Message::show_title_field({2, false}));
  EXPECT_FALSE(app().title_edit);
  ASSERT_TRUE(app().editor.script.title_page.field("Author"));
  // Hiding sets a flag and leaves the field in the title page, so it can still be looked up by its
  // key.
  EXPECT_TRUE(app().editor.script.title_page.field("Author")->hidden);
  // The popover stays open, no field edited: the next field is hidden from it too, and a style
  // pressed there changes nothing.
  EXPECT_TRUE(app().title_options_open);
  (void)app().update(Message::show_title_field({3, false}));
  EXPECT_TRUE(app().title_options_open);
  ASSERT_TRUE(app().editor.script.title_page.field("Source"));
  EXPECT_TRUE(app().editor.script.title_page.field("Source")->hidden);
  // Taken after both fields are hidden, as those are edits themselves. Every later check against
  // it covers the style, the typed keys and the Ctrl keys pressed while the popover is open.
  const auto revision = app().editor.revision;
  (void)app().update(Message::set_title_style({std::uint8_t(18), 1}));
  EXPECT_EQ(app().editor.revision, revision);
  // Keys typed meanwhile reach neither a title field nor the script, and leave the page where it
  // is; Escape closes the popover.
  app().scroll_y = 0;
  test::type(app(), "qz");
  key(NamedKey::Backspace);
  key(NamedKey::Enter);
  EXPECT_EQ(app().editor.script.blocks.at(0).text, "INT. ROOM - DAY");
  EXPECT_EQ(app().editor.script.blocks.size(), 1u);
  EXPECT_EQ(app().editor.revision, revision);
  EXPECT_EQ(app().scroll_y, 0);
  // The view keys still reach the window; a key that edits the script does not.
  const float zoom = app().zoom;
  (void)app().update(test::ctrl("="));
  EXPECT_NE(app().zoom, zoom);
  const bool rail = app().rail_shown;
  (void)app().update(test::ctrl("\\"));
  EXPECT_NE(app().rail_shown, rail);
  (void)app().update(test::ctrl("b"));
  (void)app().update(test::ctrl("x"));
  EXPECT_EQ(app().editor.revision, revision);
  EXPECT_TRUE(app().title_options_open);
  key(NamedKey::Escape);
  EXPECT_FALSE(app().title_options_open);
  // With the popover closed, the same kind of key reaches the script again, so it was the open
  // popover that held the earlier ones back. The heading has no "q" of its own.
  test::type(app(), "q");
  EXPECT_EQ(app().editor.script.blocks.at(0).text.find('q') != std::string::npos, true);
}

TEST_F(TitlePage, OpeningOnAScriptWithoutTitlePageCreatesTheTitle) {
  test::install(app(), {});
  // Scrolled away from the top first, so that the 0 below shows that opening the title page moved
  // the view.
  app().scroll_y = 400;
  const Task task = app().update(Message::edit_title_page());
  ASSERT_TRUE(app().title_edit);
  // The script had no fields, so opening must add the title before there is one to edit. It is
  // found through the edited field's index and not assumed to stand first.
  EXPECT_EQ(app().editor.script.title_page.fields.at(app().title_edit->field).key, "Title");
  EXPECT_EQ(app().scroll_y, 0);
  EXPECT_TRUE(test::find_task<Task::Widget>(task));
}

}  // namespace
}  // namespace vorlan
