// What the Checks and About popovers and the tutorial sheet show and send, read from the built
// element trees.
#include <gtest/gtest.h>

#include <vorlan_core/script.hpp>

#include "../support/app_support.hpp"
#include "../support/controls_support.hpp"
#include "report/checks.hpp"
#include "tutorial/tutorial.hpp"

namespace vorlan {
namespace {

using Tag = Message::Tag;
using vorlan_core::script::Block;
using K = vorlan_core::element::ElementKind;
namespace checks = vorlan_core::checks;

// A finding belongs to the scene of the last heading at or before its block. With headings at
// blocks 2 and 5, block 3 falls in scene 0, block 5 is itself the second heading and so scene 1,
// and block 0 has no scene at all.
TEST(ChecksView, FindingsBeforeTheFirstHeadingComeFirstThenByScene) {
  const std::vector<std::uint64_t> headings{2, 5};
  // Given out of order on purpose, with two findings on block 3, so the test can see both the
  // sorting and that equal blocks are not reordered.
  std::vector<checks::Finding> findings{checks::NoTimeOfDay{5}, checks::LoneParenthetical{3},
                                        checks::CueWithoutLines{0, "A"}, checks::EmptyScene{3},
                                        checks::NoTimeOfDay{2}};
  const auto placed = view::place_findings(findings, headings);
  std::vector<std::pair<std::optional<std::size_t>, std::uint64_t>> order;
  for (const auto& f : placed) order.emplace_back(f.scene, checks::block_of(f.finding));
  const std::vector<std::pair<std::optional<std::size_t>, std::uint64_t>> want{
      {std::nullopt, 0}, {0, 2}, {0, 3}, {0, 3}, {1, 5}};
  EXPECT_EQ(order, want);
  // On one block the order the checks gave is kept.
  EXPECT_TRUE(std::holds_alternative<checks::LoneParenthetical>(placed[2].finding));
  EXPECT_TRUE(std::holds_alternative<checks::EmptyScene>(placed[3].finding));
}

TEST(ChecksView, RowsJumpToTheirParagraphAndLinkTwoSpellings) {
  auto b = test::boot_app();
  App& app = b->app;
  vorlan_core::script::Script s;
  // Each block feeds a check below: the lower-case heading with spaces around it, the heading of
  // spaces alone, and AHMED and AHMAD, which are close enough to be reported as two spellings of
  // one name.
  s.blocks = {Block::make(K::SceneHeading, "  int. yard  "),
              Block::make(K::Character, "AHMED"),
              Block::make(K::Dialogue, "Rain."),
              Block::make(K::Character, "AHMAD"),
              Block::make(K::Dialogue, "Wait."),
              Block::make(K::SceneHeading, "   "),
              Block::make(K::Character, "AHMED")};
  app.set_document(std::move(s), std::nullopt, std::nullopt);
  app.checks_open = true;
  const auto tree = app.checks_view();
  const auto all = test::controls(tree);
  const std::string text = test::text_in(tree);
  EXPECT_NE(text.find("INT. YARD"), std::string::npos) << "trimmed and upper-cased";
  EXPECT_NE(text.find("Scene without a heading"), std::string::npos) << "the blank heading";

  const auto link =
      std::ranges::find_if(all, [](const auto& c) { return c.message.tag == Tag::LinkName; });
  ASSERT_NE(link, all.end());
  const auto names = link->message.get<Tag::LinkName>();
  // The finding is worked out again from the editor's own script, so the test does not fix which
  // spelling counts as the name and which as the other.
  const auto found = checks::check(app.editor.script, {});
  const auto finding = std::ranges::find_if(
      found, [](const auto& f) { return std::holds_alternative<checks::NameVariants>(f); });
  ASSERT_NE(finding, found.end());
  const auto& variants = std::get<checks::NameVariants>(*finding);
  // The fields cross over: the finding's other spelling is sent as the message's character, and
  // its name as the message's other. Passing them straight through would link the two the wrong
  // way round.
  EXPECT_EQ(names.character, variants.other);
  EXPECT_EQ(names.other, variants.name);
  std::size_t jumps = 0;
  for (const auto& c : all)
    if (c.message.tag == Tag::JumpToParagraph) {
      // The message carries a block index, so for these seven blocks it must lie between 0 and 6.
      EXPECT_LT(c.message.get<Tag::JumpToParagraph>(), app.editor.script.blocks.size());
      ++jumps;
    }
  // A lower bound rather than an exact count, so another finding on this script does not break the
  // test.
  EXPECT_GE(jumps, 2u);
}

TEST(ChecksView, ACleanScriptHasNothingToFlagAndCountsZero) {
  auto b = test::boot_app();
  App& app = b->app;
  vorlan_core::script::Script s;
  s.blocks = {Block::make(K::SceneHeading, "INT. ROOM - DAY"), Block::make(K::Action, "Rain.")};
  app.set_document(std::move(s), std::nullopt, std::nullopt);
  // The tree's texts are joined with nothing between them, so the title, the count and the message
  // read as one run.
  EXPECT_NE(test::text_in(app.checks_view()).find("Checks0Nothing to flag."), std::string::npos);
  app.ui_language = i18n::UiLang::Urdu;
  EXPECT_NE(test::text_in(app.checks_view()).find("۰"), std::string::npos);
}

TEST(AboutView, TheVersionRowFollowsTheUpdateCheck) {
  auto b = test::boot_app();
  App& app = b->app;
  const updates::Release release{"0.15.0", "https://example.test/v", std::nullopt};
  using Kind = UpdateStatus::Kind;
  // One state of the update check with what the row must then show. The staged flag matters for
  // Offered, where it turns the download button into a restart.
  struct Case {
    Kind kind;
    bool staged;
    std::string_view status;    // the text after the version, empty for none
    std::optional<Tag> action;  // the row's button
  };
  const Case cases[] = {
      {Kind::Idle, false, "", Tag::CheckForUpdates},
      {Kind::Checking, false, "Checking…", std::nullopt},
      {Kind::UpToDate, false, "Up to date", Tag::CheckForUpdates},
      {Kind::Offered, false, "0.15.0", Tag::OpenDownload},
      {Kind::Offered, true, "Update ready", Tag::RestartToUpdate},
      {Kind::Downloading, false, "Downloading…", std::nullopt},
      {Kind::Failed, false, "Couldn’t check for a new version", Tag::CheckForUpdates},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    app.update_status = {c.kind, release, std::nullopt};
    // The cases share one app, so a staged update left from the fifth case would still be there
    // for Downloading and Failed.
    app.staged.reset();
    if (c.staged) app.staged = updates::Staged{};
    const auto tree = app.about_view();
    const std::string text = test::text_in(tree);
    // Checked both ways: the dot after the version appears when a status follows it and is absent
    // when the row is idle. The version is written out here and must match the one the view shows.
    EXPECT_EQ(text.find("0.14.1·") != std::string::npos, !c.status.empty()) << text;
    if (!c.status.empty()) {
      EXPECT_NE(text.find(c.status), std::string::npos);
    }
    // Stays empty when the row has no update button, as while checking or downloading.
    // InstallUpdate is looked for although no case expects it, so a row that offers it as its last
    // update button fails.
    std::optional<Tag> action;
    for (const auto& ctl : test::controls(tree))
      if (ctl.message.tag == Tag::CheckForUpdates || ctl.message.tag == Tag::OpenDownload ||
          ctl.message.tag == Tag::InstallUpdate || ctl.message.tag == Tag::RestartToUpdate)
        action = ctl.message.tag;
    EXPECT_EQ(action, c.action);
  }
  const auto all = test::controls(app.about_view());
  for (const Tag t : {Tag::OpenTutorial, Tag::SetCheckUpdates, Tag::OpenUrl})
    EXPECT_NE(std::ranges::find_if(all, [t](const auto& c) { return c.message.tag == t; }),
              all.end());
}

// The lesson buttons of the shown chapter, in order: (text, enabled tag) pairs.
std::vector<std::string> lesson_buttons(const App& app) {
  // Each entry is the lesson's id, a colon and the button's text, as in "flow:Got it". A lesson
  // without a button leaves no entry.
  std::vector<std::string> out;
  for (const auto& c : test::controls(app.tutorial_view()))
    if (c.message.tag == Tag::TryLesson)
      out.push_back(std::string(c.message.get<Tag::TryLesson>()) + ":" + c.text);
  return out;
}

TEST(TutorialSheet, ButtonsCountsAndTheNextChapter) {
  auto b = test::boot_app();
  App& app = b->app;
  app.update(Message::open_tutorial());
  std::string text = test::text_in(app.tutorial_view());
  // Each string is the last word of a chapter's title run together with its count. The chapter
  // sizes 6, 6, 4, 6 and 4 add up to the 26 checked next.
  for (const char* count : {"Write0/6", "story0/6", "Revise0/4", "Share0/6", "yours0/4"})
    EXPECT_NE(text.find(count), std::string::npos) << count;
  EXPECT_NE(text.find("0 of 26 tried"), std::string::npos);
  EXPECT_EQ(lesson_buttons(app),
            (std::vector<std::string>{"flow:Got it", "urdu:Try it", "drama_form:Try it",
                                      "complete:Got it", "context:Got it", "style:Got it"}));

  // One lesson of each sort: flow's button only says "Got it", while urdu's starts something to
  // try, so the checks below see both ways a tried lesson is drawn.
  app.update(Message::try_lesson("flow"));
  app.update(Message::try_lesson("urdu"));
  app.update(Message::open_tutorial());
  text = test::text_in(app.tutorial_view());
  EXPECT_NE(text.find("Write2/6"), std::string::npos);
  EXPECT_NE(text.find("2 of 26 tried"), std::string::npos);
  // A tried lesson with an action keeps its button beside the mark; without one, only the mark.
  const auto buttons = lesson_buttons(app);
  // The button of flow, first before, is gone, which moves urdu to the front.
  EXPECT_EQ(buttons.front(), "urdu:Try it");
  EXPECT_NE(text.find("Try itTried"), std::string::npos);

  // The next-chapter button names the next chapter; the last chapter has none.
  const auto next_of = [&](std::size_t chapter) -> std::optional<std::string> {
    // Chapters are numbered from 0. The sheet stays on the chapter asked for, so later steps set
    // it again.
    app.tutorial = chapter;
    // A control for choosing a chapter may send the same message, but its text holds a count such
    // as "0/4", and the slash tells it from the next-chapter button. This relies on no chapter
    // being finished yet, since a finished one loses its count.
    for (const auto& c : test::controls(app.tutorial_view()))
      if (c.message.tag == Tag::TutorialChapter &&
          c.message.get<Tag::TutorialChapter>() == chapter + 1 && c.text != "")
        if (c.text.find('/') == std::string::npos) return c.text;
    return std::nullopt;
  };
  EXPECT_EQ(next_of(3), "Make it yours");
  EXPECT_EQ(next_of(4), std::nullopt);

  // Every chapter of Revise tried: a check in place of its count.
  app.tried = {"find", "versions", "checks", "revisions", "find", "nonsense"};
  app.tutorial = 2;
  text = test::text_in(app.tutorial_view());
  EXPECT_EQ(text.find("Revise4/4"), std::string::npos);
  // Six ids are stored, but find counts once and nonsense is no lesson, which leaves 4. The list
  // replaced the earlier one, so flow and urdu no longer count.
  EXPECT_NE(text.find("4 of 26 tried"), std::string::npos) << "repeats and strangers not counted";

  app.ui_language = i18n::UiLang::Urdu;
  text = test::text_in(app.tutorial_view());
  // The Urdu sentence puts the total before the number tried, 26 and then 4, both in Urdu digits.
  EXPECT_NE(text.find("۲۶ میں سے ۴ آزمائے"), std::string::npos);
}

}  // namespace
}  // namespace vorlan
