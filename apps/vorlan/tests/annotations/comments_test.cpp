// Comments through the update loop: opening the panel with a quote, posting, replying, editing,
// resolving, deleting, the markers on the page and the quote shortener.
#include <gtest/gtest.h>

#include <toolkit/layout_check.hpp>

#include "../interface/ui_support.hpp"
#include "annotation_support.hpp"
#include "annotations/comments.hpp"
#include "page/canvas.hpp"

namespace vorlan {
namespace {

// Drives a booted app with messages and checks three places a comment passes through: the open
// panel's state, the text area, and the list of comments on a script block. A message opens the
// panel on a block, typed text gathers in the area, and posting moves it onto the block or, while
// a comment is being edited, rewrites that one. The panel has to be closed before an undo reaches
// the script, because while it is open undo belongs to its field. The clipping of long quotes is
// tested apart, without an app.
class Comments : public ::testing::Test {
 protected:
  void SetUp() override {
    booted = test::boot_app();
    test::install(app(), test::two_scenes());
  }
  App& app() { return booted->app; }
  // Returns a reference into the live script, so checks call it again after an update instead of
  // holding on to the result.
  const auto& comments_of(std::size_t block) { return app().editor.script.blocks[block].comments; }
  // Pastes into the panel's area, adding to what is already there; the block changes only when the
  // comment is posted.
  void write(std::string text) {
    (void)app().update(Message::comment_edit(test::paste(std::move(text))));
  }
  std::unique_ptr<test::Booted> booted;
};

// The limit is 80 characters before the ellipsis. With no space to cut at, 81 letters lose just
// the last one. With 75 letters, a space and 14 more, character 80 falls inside the second word,
// so the cut goes back to 75. A run of spaces before the cut is dropped whole: 70 letters and four
// spaces keep the 70 letters.
TEST(CommentClip, ShortensLongQuotesAtASpace) {
  const std::string eighty(80, 'a');
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {eighty, eighty},
      {std::string(81, 'b'), std::string(80, 'b') + "…"},
      {std::string(75, 'c') + " " + std::string(14, 'd'), std::string(75, 'c') + "…"},
      {std::string(70, 'e') + "    " + std::string(20, 'f'), std::string(70, 'e') + "…"},
      // Characters, not bytes: eighty Urdu letters stay whole.
      {[] {
         // Each of these letters takes two bytes in UTF-8, so the string is 160 bytes long and a
         // limit counted in bytes would cut it.
         std::string s;
         for (int i = 0; i < 80; ++i) s += "ب";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 80; ++i) s += "ب";
         return s;
       }()},
  };
  for (const auto& c : cases) EXPECT_EQ(comments::clip(c.in), c.out) << c.in;
}

TEST_F(Comments, SelectionInsideALineBecomesTheTrimmedQuote) {
  app().editor.set_selection(1, 0, 1, 5);  // "Rain "
  const Task task = app().update(Message::add_comment());
  ASSERT_TRUE(app().comments);
  EXPECT_EQ(app().comments->line, 1u);
  EXPECT_EQ(app().comments->quote, "Rain");
  // This checks that some widget operation came back with the update, not which one it is.
  const auto* focus = test::find_task<Task::Widget>(task);
  ASSERT_TRUE(focus);

  // The panel opens on the block holding the selection's focus, here 3 and not 1. The quote is
  // then present but empty, which differs from an absent one.
  app().editor.set_selection(1, 3, 3, 2);  // across lines: no quote
  (void)app().update(Message::add_comment());
  EXPECT_EQ(app().comments->line, 3u);
  EXPECT_EQ(app().comments->quote, "");
}

// A quote kept with spaces at its ends (from an older file) shows its words between the marks.
TEST_F(Comments, AStoredQuoteShowsItsWordsBetweenTheMarks) {
  test::qt_app();
  vorlan_core::script::Comment kept;
  kept.quote = "  Rain against  ";
  kept.text = "Too wet for the scene.";
  kept.author = "Noor";
  kept.day = "2026-11-02";
  // Put straight into the script, because a quote taken through the panel would already be
  // trimmed.
  app().editor.script.blocks[1].comments.push_back(kept);
  app().window_size = toolkit::Size{1360, 880};
  (void)app().update(Message::open_comments(std::size_t(1)));
  ASSERT_TRUE(app().comments);
  toolkit::UserInterface ui(test::text_defaults());
  ui.resize({1360, 880});
  for (int pass = 0; pass < 2; ++pass) ui.rebuild(app().view());
  // Turned on before rendering, since the check below reads the texts this render drew.
  ui.report_draws(true);
  (void)ui.render(app().theme());
  // Asking for the opening mark as well leaves out drawn text that has the words without it, and
  // the comparison below also fails if the quote is drawn twice.
  std::vector<std::string> quotes;
  for (const auto& t : ui.draw_report().texts)
    if (t.text.find("Rain against") != std::string::npos && t.text.find("“") != std::string::npos)
      quotes.push_back(t.text);
  EXPECT_EQ(quotes, std::vector<std::string>{"“Rain against”"});
  EXPECT_EQ(comments_of(1).back().quote, "  Rain against  ") << "the stored quote is kept";
}

TEST_F(Comments, PostReplyEditResolveAndDelete) {
  // A fixed zone keeps the expected day the same on every machine.
  const test::TimeZone utc("UTC0");
  app().editor.set_selection(1, 0, 1, 4);
  (void)app().update(Message::add_comment());
  write("  Too wet?  ");
  (void)app().update(Message::post_comment());
  ASSERT_EQ(comments_of(1).size(), 1u);
  EXPECT_EQ(comments_of(1)[0].quote, "Rain");
  EXPECT_EQ(comments_of(1)[0].text, "Too wet?");
  EXPECT_EQ(comments_of(1)[0].day, "2027-01-15");  // 1.8e9 Unix seconds in UTC
  EXPECT_TRUE(app().comments) << "the panel stays open on the line";
  // The area is emptied, so the next post starts a new comment from nothing.
  EXPECT_EQ(app().comment_area.text(), "");

  write("A reply");
  (void)app().update(Message::post_comment());
  ASSERT_EQ(comments_of(1).size(), 2u);
  EXPECT_EQ(comments_of(1)[1].quote, "") << "the second comment quotes nothing";

  // Rewriting a comment; the same text again records no change.
  (void)app().update(Message::edit_comment({1, 0}));
  EXPECT_EQ(app().comments->editing, std::pair(std::size_t(1), std::size_t(0)));
  EXPECT_EQ(app().comment_area.text(), "Too wet?");
  auto revision = app().editor.revision;
  (void)app().update(Message::post_comment());
  EXPECT_EQ(app().editor.revision, revision);
  (void)app().update(Message::edit_comment({1, 0}));
  // The area holds the comment's old text with the caret at its end, so the paste extends it.
  // Posting trims only the outer ends, which keeps the space between the two parts.
  write(" Surely");
  (void)app().update(Message::post_comment());
  EXPECT_EQ(comments_of(1)[0].text, "Too wet? Surely");
  EXPECT_FALSE(app().comments->editing);

  (void)app().update(Message::toggle_resolved({1, 0, true}));
  EXPECT_TRUE(comments_of(1)[0].resolved);
  (void)app().update(Message::toggle_resolved({1, 0, false}));
  EXPECT_FALSE(comments_of(1)[0].resolved);

  // While the popover's field has the keyboard, undo belongs to the field.
  (void)app().update(Message::undo());
  // Had this undo reached the script, it would have taken back the last toggle and the comment
  // would be resolved again.
  EXPECT_FALSE(comments_of(1)[0].resolved);
  (void)app().update(Message::close_overlays());
  (void)app().update(Message::undo());
  EXPECT_TRUE(comments_of(1)[0].resolved) << "each change is one undo step";
}

TEST_F(Comments, TheDayIsTheLocalDate) {
  // POSIX zone strings count westward, so -5 means five hours ahead of UTC.
  const test::TimeZone east("PKT-5");
  // Half past midnight in that zone is 19:30 the day before in UTC, so a day taken from UTC would
  // read 2027-01-14.
  app().clock.pinned_unix = test::kHalfPastMidnightEast;
  (void)app().update(Message::open_comments(1));
  write("Late");
  (void)app().update(Message::post_comment());
  ASSERT_EQ(comments_of(1).size(), 1u);
  EXPECT_EQ(comments_of(1)[0].day, "2027-01-15");
}

TEST_F(Comments, WhiteSpaceOnlyPostsNothing) {
  (void)app().update(Message::open_comments(1));
  write("   \n ");
  // An unchanged revision shows that no edit was recorded, so undo gains no empty step.
  const auto revision = app().editor.revision;
  (void)app().update(Message::post_comment());
  EXPECT_EQ(app().editor.revision, revision);
  EXPECT_TRUE(comments_of(1).empty());
  EXPECT_EQ(app().comment_area.text(), "   \n ") << "the area keeps what was typed";
}

TEST_F(Comments, ACommentWithoutAQuoteIsKept) {
  // The caret collapsed: nothing quoted, yet the words are kept with an empty quote.
  test::caret_at(app(), 3, 2);
  (void)app().update(Message::add_comment());
  app().comments->quote.reset();  // as when the quoted words are gone
  write("Say it louder");
  (void)app().update(Message::post_comment());
  ASSERT_EQ(comments_of(3).size(), 1u);
  EXPECT_EQ(comments_of(3)[0].quote, "");
  EXPECT_EQ(comments_of(3)[0].text, "Say it louder");
}

// The edited comment is remembered by its index. With "two" being edited at index 1, deleting
// index 2 leaves it in place. Deleting index 0 slides "two" down to 0, and index 1 would then name
// "three", so editing ends rather than rewrite the wrong comment.
TEST_F(Comments, DeletingTheEditedOrAnEarlierCommentEndsEditing) {
  for (auto* text : {"one", "two", "three"}) {
    (void)app().update(Message::open_comments(1));
    write(text);
    (void)app().update(Message::post_comment());
  }
  struct Case {
    std::size_t edited, deleted;
    bool still_editing;
  };
  for (const auto c : {Case{1, 2, true}, Case{1, 1, false}, Case{1, 0, false}}) {
    (void)app().update(Message::edit_comment({1, c.edited}));
    ASSERT_TRUE(app().comments->editing);
    (void)app().update(Message::delete_comment({1, c.deleted}));
    EXPECT_EQ(app().comments->editing.has_value(), c.still_editing) << c.deleted;
    (void)app().update(Message::close_overlays());
    (void)app().update(Message::undo());
    // The undo puts the deleted comment back, so the next case starts from the same three.
    ASSERT_EQ(comments_of(1).size(), 3u);
    (void)app().update(Message::open_comments(1));
  }
}

TEST_F(Comments, ShowResolvedOnlyWhileOpenAndKeptOnReopen) {
  (void)app().update(Message::show_resolved(true));
  EXPECT_FALSE(app().comments);
  (void)app().update(Message::open_comments(1));
  (void)app().update(Message::show_resolved(true));
  (void)app().update(Message::open_comments(5));
  // The setting lives in the panel's state: changing lines while the panel is open carries it
  // over, and closing the panel drops it.
  EXPECT_TRUE(app().comments->show_resolved);
  (void)app().update(Message::close_overlays());
  (void)app().update(Message::open_comments(5));
  EXPECT_FALSE(app().comments->show_resolved);
}

TEST_F(Comments, GoToMovesTheNewCommentButNotAnEditedOne) {
  (void)app().update(Message::open_comments(1));
  write("x");
  (void)app().update(Message::post_comment());
  (void)app().update(Message::go_to_comment(5));
  EXPECT_EQ(app().comments->line, 5u);
  EXPECT_EQ(app().editor.selection.focus, (vorlan_editor::Position{5, 0}));
  (void)app().update(Message::edit_comment({1, 0}));
  (void)app().update(Message::go_to_comment(3));
  // The comment being edited keeps its own address, {1, 0}, so going elsewhere moves the caret and
  // leaves the panel's line at 5.
  EXPECT_EQ(app().comments->line, 5u);
  EXPECT_EQ(app().editor.selection.focus.block, 3u);
}

TEST_F(Comments, TheMarkerFollowsItsLineThroughEdits) {
  (void)app().update(Message::open_comments(3));
  write("Louder");
  (void)app().update(Message::post_comment());
  // Collects the markers of every page afresh on each call, so each check sees the script as it
  // then stands.
  const auto marker_blocks = [&] {
    std::vector<std::uint64_t> out;
    for (const auto& page : view::page_overlays(app()))
      for (const auto& m : page.comments) out.push_back(m.block);
    return out;
  };
  EXPECT_EQ(marker_blocks(), std::vector<std::uint64_t>{3});
  // A new line above moves the comment, and its marker, one block down.
  (void)app().update(Message::close_overlays());
  // Enter at the end of block 1 makes a new block 2, which pushes block 3 to 4. The panel is
  // closed first because an open one would take the key.
  test::caret_at(app(), 1, app().editor.script.blocks[1].text.size());
  (void)app().update(test::named(toolkit::NamedKey::Enter));
  ASSERT_EQ(comments_of(4).size(), 1u);
  EXPECT_EQ(marker_blocks(), std::vector<std::uint64_t>{4});
  // Resolved comments show no marker.
  (void)app().update(Message::toggle_resolved({4, 0, true}));
  EXPECT_TRUE(marker_blocks().empty());
}

}  // namespace
}  // namespace vorlan
