// The pieces of the memo card and of the note, comments, profile, alternates and title options
// popovers that decide what is shown.
#include <gtest/gtest.h>

#include "annotation_support.hpp"
#include "annotations/alternates_popover.hpp"
#include "annotations/comments_popover.hpp"
#include "annotations/memo_panel.hpp"
#include "annotations/note_popover.hpp"
#include "annotations/profile_popover.hpp"
#include "annotations/title_page/title_options_popover.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;

// Tests the small functions that settle what the popovers say, list and where they stand, without
// drawing anything. Some take plain values or a comments panel, some search a script for the
// heading, cue or day that applies to a block, and some read a booted app's state. The screens
// themselves are left out, so the expected labels, sizes and limits here are exact values that
// change with the wording or the layout.
TEST(MemoPanel, TheFaceFollowsTheTextThenTheInterface) {
  struct Case {
    std::string_view text;
    bool urdu_interface, arabic;
  };
  // The first letter decides the face: "سارہ from Lahore" is set as Arabic in an English interface
  // and "Sara سے" as Latin in an Urdu one. Digits, signs and an empty text decide nothing, so the
  // interface language does.
  for (const auto c : {Case{"", false, false}, Case{"", true, true}, Case{"123 …", false, false},
                       Case{"123 …", true, true}, Case{"سارہ from Lahore", false, true},
                       Case{"Sara سے", true, false}}) {
    const auto look = view::memo_look(c.text, c.urdu_interface);
    EXPECT_EQ(look.arabic_face, c.arabic) << c.text << " " << c.urdu_interface;
    // Direction, size and line height follow the face together, so a text never gets the Arabic
    // face with the Latin spacing.
    EXPECT_EQ(look.rtl, c.arabic);
    EXPECT_EQ(look.size, c.arabic ? 14.5f : 13.0f);
    EXPECT_EQ(look.line_height, c.arabic ? 2.4f : 2.2f);
  }
}

TEST(MemoPanel, PlacementBesideTheRailOrAtTheEnd) {
  auto b = test::boot_app();
  App& app = b->app;
  // The card beside the rail starts 13 past it: 288 + 13 = 301.
  app.rail_width = 288;
  EXPECT_EQ(view::memo_place(app, true).offset, 301.0f);
  EXPECT_TRUE(view::memo_place(app, true).start);
  EXPECT_FALSE(view::memo_place(app, false).start);
  EXPECT_EQ(view::memo_place(app, false).top, 52.0f);
  // In focus mode the card moves up, its top going from 52 to 16.
  app.focus_mode = true;
  EXPECT_EQ(view::memo_place(app, false).top, 16.0f);
}

TEST(CommentsPopover, HeadingFilterAndCap) {
  // One panel is changed step by step through the test, so each check relies on the values set
  // before it.
  comments::Panel panel;
  EXPECT_EQ(view::compose_heading(false, panel), "On this paragraph");
  panel.quote = "  ";
  EXPECT_EQ(view::compose_heading(false, panel), "On this paragraph")
      << "spaces alone quote nothing";
  panel.quote = " rain ";
  // The two invisible marks isolate the quoted words, so their direction can't reorder the text
  // around them.
  EXPECT_EQ(view::compose_heading(false, panel), "On \u2068“rain”\u2069")
      << "the marks close on the words";
  panel.quote = "بارش";
  // The leading right-to-left mark keeps the Urdu heading running from the right whatever script
  // the quoted words are in.
  EXPECT_EQ(view::compose_heading(true, panel), "\u200F\u2068“بارش”\u2069 پر");
  // Editing takes precedence: the quote is still set here, yet the heading no longer mentions it.
  panel.editing = std::pair{std::size_t(0), std::size_t(0)};
  EXPECT_EQ(view::compose_heading(false, panel), "Edit comment");

  std::vector<test::Block> blocks(2);
  blocks[0].comments = {{.text = "open"}, {.text = "done", .resolved = true}};
  blocks[1].comments = {{.text = "later"}};
  const auto all = comments::collect_comments(blocks);
  ASSERT_EQ(all.size(), 3u);
  // Comments are collected block by block, so the third one, "later", carries block index 1. The
  // popover needs that index to know which paragraph a comment belongs to.
  EXPECT_EQ(all[2].block, 1u);
  // Three were collected and "done" is resolved, which leaves two until show_resolved is set.
  EXPECT_EQ(view::visible_comments(all, panel).size(), 2u);
  panel.show_resolved = true;
  EXPECT_EQ(view::visible_comments(all, panel).size(), 3u);

  // The room for a list shrinks with the height given. At 700 the comments get 280 and the
  // alternates 440; at 570 and 410 both come to 160.
  EXPECT_EQ(view::comment_list_cap(700), 280.0f);
  EXPECT_EQ(view::comment_list_cap(570), 160.0f);
  EXPECT_EQ(view::alternates_list_cap(700), 440.0f);
  EXPECT_EQ(view::alternates_list_cap(410), 160.0f);
}

TEST(AlternatesPopover, HeadLabel) {
  vorlan_core::script::Script s;
  // The headings are blocks 1 and 5 and the one cue is block 3, so block 2 is a speech with no cue
  // between it and its heading.
  s.blocks = {test::Block::make(K::Action, "Cold open."),
              test::Block::make(K::SceneHeading, "INT. KITCHEN - DAY"),
              test::Block::make(K::Dialogue, "No cue above."),
              test::Block::make(K::Character, "sara (V.O.)"),
              test::Block::make(K::Dialogue, "Here."),
              test::Block::make(K::SceneHeading, "Somewhere odd")};
  EXPECT_EQ(view::alternates_label(s, 0), "") << "before the first heading";
  EXPECT_EQ(view::alternates_label(s, 2), "KITCHEN") << "no cue: the scene's place";
  // The cue is "sara (V.O.)"; the label drops the extension and puts the name in capitals.
  EXPECT_EQ(view::alternates_label(s, 4), "SARA");
  EXPECT_EQ(view::alternates_label(s, 5), "SOMEWHERE ODD") << "no place: the whole heading";
}

TEST(NotePopover, InheritedDay) {
  auto s = test::two_scenes();
  EXPECT_FALSE(view::inherited_day(s, 0));
  // Block 4, the second heading, has no day of its own and takes 3 from the heading before it.
  // Block 0 has no earlier heading to take one from.
  s.blocks[0].story_day = 3;
  EXPECT_EQ(view::inherited_day(s, 4), 3);
  EXPECT_FALSE(view::inherited_day(s, 1)) << "not a heading";
}

TEST(ProfilePopover, SuggestsTheOtherScriptFirstAndAtMostSix) {
  auto b = test::boot_app();
  vorlan_core::script::Script s;
  s.blocks.push_back(test::Block::make(K::SceneHeading, "INT. ROOM - DAY"));
  // Nine names, one being the profile's own, left out although it is asked for as "Sara". The
  // three Urdu names come first in script order, then Latin ones until there are six, which cuts
  // off HINA and ZARA.
  for (auto* name : {"SARA", "AHMED", "علی", "BILAL", "زینب", "OMAR", "HINA", "ZARA", "سارہ"}) {
    s.blocks.push_back(test::Block::make(K::Character, name));
    s.blocks.push_back(test::Block::make(K::Dialogue, "Yes."));
  }
  test::install(b->app, std::move(s));
  const auto names = view::other_character_names(b->app, "Sara");
  EXPECT_EQ(names, (std::vector<std::string>{"علی", "زینب", "سارہ", "AHMED", "BILAL", "OMAR"}));
  // SARA has one speech of one word; a name with no cue counts zero and isn't an error.
  EXPECT_EQ(view::speech_words(b->app, "SARA"), 1u);
  EXPECT_EQ(view::speech_words(b->app, "NOBODY"), 0u);
}

TEST(TitleOptionsPopover, SizesAndHeading) {
  const std::uint8_t sizes[] = {10, 12};
  const auto ur = view::numbered_labels("خودکار", sizes, i18n::UiLang::Urdu);
  ASSERT_EQ(ur.size(), 3u);
  // The first entry is the automatic choice and carries no number, so it can't be mistaken for a
  // size. The sizes follow in their given order, with Urdu digits in an Urdu interface.
  EXPECT_EQ(ur[0], (std::pair{std::optional<std::uint8_t>(), std::string("خودکار")}));
  EXPECT_EQ(ur[1].second, "۱۰");

  auto b = test::boot_app();
  vorlan_core::script::Script s;
  s.title_page.fields = {vorlan_core::script::TitleField::make("title", "Rain"),
                         vorlan_core::script::TitleField::make("Notes", "x")};
  s.blocks.push_back(test::Block::make(K::SceneHeading, "INT. ROOM - DAY"));
  test::install(b->app, std::move(s));
  EXPECT_EQ(view::title_options_heading(b->app), "Title page");
  // The field number is an index into the title page's fields: 0 is the lower-case "title", which
  // still finds its proper heading, while 1 is "Notes", which gets the general one, as when
  // nothing is being edited.
  b->app.title_edit = TitleEdit{.field = 0};
  EXPECT_EQ(view::title_options_heading(b->app), "Title") << "keys match in any ASCII case";
  b->app.title_edit = TitleEdit{.field = 1};
  EXPECT_EQ(view::title_options_heading(b->app), "Title page");
}

}  // namespace
}  // namespace vorlan
