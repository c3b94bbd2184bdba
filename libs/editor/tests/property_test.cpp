// Random edits on a small script, then everything undone and redone: the
// script and the selection must come back exactly, marks, page locks and
// revision marks included.
#include <vorlan_editor/editor.hpp>

#include "support.hpp"

#include <vorlan_core/script_copy.hpp>
#include <vorlan_core/text.hpp>

#include <gtest/gtest.h>

#include <random>

namespace vorlan_editor {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using vorlan_core::emphasis::kBold;
using vorlan_core::emphasis::kItalic;
using vorlan_core::emphasis::kUnderline;
using vorlan_core::script::Alternate;
using vorlan_core::script::Comment;
using vorlan_core::script::PageLock;
using K = ElementKind;

Script small_script() {
  std::vector<Block> blocks = {
      block(K::SceneHeading, "INT. HOUSE - DAY"),
      block(K::Action, "Rain on the glass."),
      block(K::Character, "SARA"),
      block(K::Parenthetical, "(softly)"),
      block(K::Dialogue, "Stay here."),
      block(K::Action, "\xD9\x85\xD8\xA8\xD9\x90\xD9\x91 \xDA\xA9\xDB\x8C\xD8\xA7"),
      block(K::Transition, "CUT TO:"),
      block(K::Action, ""),
  };
  blocks[1].marks = {{{0, 4}, kBold}, {{5, 11}, kItalic}};
  blocks[1].page_lock = PageLock{"2", false};
  blocks[2].comments = {Comment{"SARA", "older?", "me", "2026-01-02", false}};
  blocks[4].alternates = {Alternate{"Go.", {{{0, 2}, kUnderline}}}};
  blocks[4].alternate_at = 1;
  blocks[5].page_lock = PageLock{"3", true};
  blocks[5].revision = 1;
  blocks[6].note = "maybe";
  Script s = script_of(std::move(blocks));
  s.settings.mark_revisions = true;
  s.settings.revision = 2;
  return s;
}

const char* const kTyped[] = {"a",
                              "Z",
                              " ",
                              ")",
                              "(",
                              ".",
                              "INT",
                              "e\xCC\x81",
                              "\xD8\xA8\xD9\x90",
                              "\xF0\x9F\x87\xB5\xF0\x9F\x87\xB0"};
const char* const kPasted[] = {"one\ntwo", "EXT. ROAD - NIGHT\n", "\r\nx\r\n\r\ny", "plain",
                               "\n",       "a\rINT. CAR - DAY"};

void check_invariants(const Editor& e) {
  ASSERT_FALSE(e.script.blocks.empty());
  for (const Position p : {e.selection.anchor, e.selection.focus}) {
    ASSERT_LT(p.block, e.script.blocks.size());
    ASSERT_TRUE(vorlan_core::text::is_boundary(e.script.blocks[p.block].text, p.offset));
  }
  for (const Block& b : e.script.blocks) {
    for (const auto& m : b.marks) ASSERT_LE(m.range.end, b.text.size());
  }
}

struct Snapshot {
  std::vector<Block> blocks;
  Selection selection;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot snapshot(const Editor& e) {
  return {e.script.blocks, e.selection};
}

void random_selection(Fixture& f, std::mt19937& rng) {
  auto& blocks = f.editor.script.blocks;
  auto pick = [&] {
    const std::size_t b = rng() % blocks.size();
    return Position{b, rng() % (blocks[b].text.size() + 1)};
  };
  const Position a = pick();
  const Position focus = rng() % 6 == 0 ? pick() : a;
  f.editor.set_selection(a.block, a.offset, focus.block, focus.offset);
}

void random_edit(Fixture& f, std::mt19937& rng) {
  Editor& e = f.editor;
  switch (rng() % 12) {
    case 0:
    case 1:
    case 2:
      e.insert_text(kTyped[rng() % std::size(kTyped)]);
      break;
    case 3:
      e.backspace();
      break;
    case 4:
      e.delete_forward();
      break;
    case 5:
      e.delete_word_backward();
      break;
    case 6:
      e.enter();
      break;
    case 7:
      e.tab(rng() % 2 == 0);
      break;
    case 8:
      e.paste(kPasted[rng() % std::size(kPasted)]);
      break;
    case 9: {
      const vorlan_core::emphasis::Emphasis styles[] = {kBold, kItalic, kUnderline};
      e.toggle_emphasis(styles[rng() % 3]);
      break;
    }
    case 10:
      e.set_kind(vorlan_core::element::kAllKinds[rng() % 9]);
      break;
    case 11:
      (void)e.cut();
      break;
  }
}

// The edits above, with soft breaks and replaced stretches of one block among them.
void random_edit_or_replace(Fixture& f, std::mt19937& rng) {
  Editor& e = f.editor;
  switch (rng() % 9) {
    case 0:
      e.soft_break();
      return;
    case 2:  // a note typed into the caret's block merges with typing there
      e.set_note(e.selection.focus.block, kTyped[rng() % std::size(kTyped)]);
      return;
    case 1: {
      const std::size_t b = rng() % e.script.blocks.size();
      const std::size_t n = e.script.blocks[b].text.size() + 1;
      const std::size_t from = rng() % n, to = std::min(from + rng() % 4, n - 1);
      // Now and then the stretch by itself: a step that changes nothing.
      const std::string same = e.script.blocks[b].text.substr(from, to - from);
      e.replace_text(b, from, to, rng() % 4 == 0 ? same : kTyped[rng() % std::size(kTyped)]);
      return;
    }
    default:
      random_edit(f, rng);
  }
}

// Bytes in the paragraph of with_long_paragraph, about: long enough that its words are counted
// around each edit.
constexpr std::size_t kLongParagraph = 6000;

// The small script with that paragraph as block `at`.
Script with_long_paragraph(std::size_t at, bool mark_revisions) {
  std::string paragraph;
  for (int i = 0; paragraph.size() < kLongParagraph; ++i)
    paragraph += "word" + std::to_string(i) + " ";
  Script script = small_script();
  script.blocks.insert(script.blocks.begin() + std::ptrdiff_t(at),
                       block(K::Action, std::move(paragraph)));
  script.settings.mark_revisions = mark_revisions;
  return script;
}

// The bytes of text the history holds.
std::size_t history_bytes(const history::History& h) {
  std::size_t bytes = 0;
  for (const auto* changes : {&h.undo, &h.redo}) {
    for (const history::Change& c : *changes) {
      if (c.edit) bytes += c.edit->text.size();
      for (const Block& b : c.blocks) bytes += b.text.size();
    }
  }
  return bytes;
}

TEST(Property, UndoAllAndRedoAllRestoreExactly) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Fixture f(small_script().blocks);
    f.editor.script = small_script();
    const std::vector<Block> original = f.editor.script.blocks;
    std::optional<Selection> first_before;
    Snapshot last_after = snapshot(f.editor);

    for (int step = 0; step < 300; ++step) {
      if (rng() % 2 == 0) random_selection(f, rng);
      // Pauses around the merge window, so that some typing merges.
      f.time.advance(std::chrono::milliseconds(rng() % 2000));
      const Selection before = f.editor.selection;
      const auto revision = f.editor.revision;
      random_edit(f, rng);
      check_invariants(f.editor);
      if (f.editor.revision == revision) continue;
      if (!first_before) first_before = before;
      // What redo would restore is what the edit left.
      ASSERT_EQ(f.editor.selection, f.editor.history.undo.back().after);
      last_after = snapshot(f.editor);

      if (rng() % 10 == 0) {
        const std::size_t k = 1 + rng() % f.editor.history.undo.size();
        for (std::size_t i = 0; i < k; ++i) ASSERT_TRUE(f.editor.undo());
        check_invariants(f.editor);
        for (std::size_t i = 0; i < k; ++i) ASSERT_TRUE(f.editor.redo());
        ASSERT_EQ(snapshot(f.editor), last_after);
      }
    }
    ASSERT_TRUE(first_before);
    ASSERT_LT(f.editor.history.undo.size(), history::kMaxUndo);
    ASSERT_NE(f.editor.script.blocks, original);

    while (f.editor.undo()) check_invariants(f.editor);
    EXPECT_EQ(f.editor.script.blocks, original);
    EXPECT_EQ(f.editor.selection, *first_before);
    while (f.editor.redo()) {
    }
    EXPECT_EQ(snapshot(f.editor), last_after);
  }
}

// Every undo puts back exactly the script and selection from before its step, and every redo
// those after it, with the counts of words right at each, through edits of a long paragraph, with
// revision marking on and off.
TEST(Property, EachUndoAndRedoRestoresItsStep) {
  for (const unsigned seed : {21u, 22u, 23u, 24u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const Script script = with_long_paragraph(2, seed % 2 == 0);
    Fixture f(script.blocks);
    f.editor.script = script;
    // The script before and after each step of the history, by its place there; unknown inside an
    // edit that makes two steps (Enter over a selection).
    std::vector<std::optional<Snapshot>> befores, afters;
    for (int step = 0; step < 400; ++step) {
      if (rng() % 3 == 0) random_selection(f, rng);
      if (rng() % 4 == 0) f.editor.set_focus(2, rng() % kLongParagraph, false);
      f.time.advance(std::chrono::milliseconds(rng() % 2000));
      const Snapshot before = snapshot(f.editor);
      const std::size_t depth = f.editor.history.undo.size();
      const auto revision = f.editor.revision;
      random_edit_or_replace(f, rng);
      if (f.editor.revision == revision) continue;
      const std::size_t now = f.editor.history.undo.size();
      ASSERT_GE(now, depth);
      if (now > depth) {
        befores.resize(now), afters.resize(now);
        befores[depth] = before;
        for (std::size_t d = depth + 1; d < now; ++d) befores[d].reset(), afters[d - 1].reset();
      }
      afters.back() = snapshot(f.editor);
      ASSERT_EQ(f.editor.word_count(), Editor(f.editor.script).word_count()) << "step " << step;
    }
    const std::size_t steps = f.editor.history.undo.size();
    ASSERT_EQ(befores.size(), steps);
    ASSERT_GT(steps, 100u);
    for (std::size_t d = steps; d-- > 0;) {
      ASSERT_TRUE(f.editor.undo());
      if (befores[d]) {
        ASSERT_EQ(snapshot(f.editor), *befores[d]) << "undo to " << d;
      }
      ASSERT_EQ(f.editor.word_count(), Editor(f.editor.script).word_count()) << "undo to " << d;
    }
    EXPECT_FALSE(f.editor.undo());
    for (std::size_t d = 0; d < steps; ++d) {
      ASSERT_TRUE(f.editor.redo());
      if (afters[d]) {
        ASSERT_EQ(snapshot(f.editor), *afters[d]) << "redo of " << d;
      }
      ASSERT_EQ(f.editor.word_count(), Editor(f.editor.script).word_count()) << "redo of " << d;
    }
  }
}

// An edit of one block done in place leaves the editor as the same block put in through replace
// would: the script, the caret, the blocks touched, the splices and the words counted, and an undo
// of it the same script and selection again.
TEST(Property, AnEditInPlaceDoesWhatReplaceDoes) {
  int compared = 0;
  for (const unsigned seed : {31u, 32u, 33u, 34u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const Script script = with_long_paragraph(1, seed % 2 == 1);
    Fixture f(script.blocks);
    f.editor.script = script;
    f.editor.splices.emplace();
    (void)f.editor.word_count();
    for (int step = 0; step < 300; ++step) {
      if (rng() % 3 == 0) random_selection(f, rng);
      if (rng() % 4 == 0) f.editor.set_focus(1, rng() % kLongParagraph, false);
      f.time.advance(std::chrono::milliseconds(rng() % 2000));
      Editor reference = f.editor;
      const std::size_t depth = f.editor.history.undo.size();
      random_edit_or_replace(f, rng);
      if (f.editor.history.undo.size() != depth + 1 || !f.editor.history.undo.back().edit) continue;
      const history::Change& change = f.editor.history.undo.back();
      const std::size_t i = change.index;
      Block put = f.editor.script.blocks[i];
      put.revision = reference.script.blocks[i].revision;
      reference.replace(i, i + 1, {put}, i, f.editor.selection.focus.offset, change.kind);
      if (f.editor.selection.is_collapsed()) {
        ASSERT_EQ(reference.selection, f.editor.selection);
      }
      reference.selection = f.editor.selection;
      reference.history.undo.back().after = change.after;
      ASSERT_EQ(reference.script.blocks, f.editor.script.blocks) << "step " << step;
      ASSERT_EQ(reference.revision, f.editor.revision);
      ASSERT_EQ(reference.touched, f.editor.touched);
      ASSERT_EQ(reference.copied, f.editor.copied);
      ASSERT_EQ(reference.splices, f.editor.splices) << "step " << step;
      ASSERT_EQ(reference.counts.reworded.has_value(), f.editor.counts.reworded.has_value());
      if (reference.counts.reworded) {
        ASSERT_EQ(reference.counts.reworded->words, f.editor.counts.reworded->words);
      }
      ASSERT_EQ(reference.word_count(), f.editor.word_count());
      Editor undone = f.editor;
      ASSERT_TRUE(reference.undo() && undone.undo());
      ASSERT_EQ(reference.script.blocks, undone.script.blocks) << "step " << step;
      ASSERT_EQ(reference.selection, undone.selection);
      ASSERT_EQ(reference.splices, undone.splices);
      ++compared;
    }
  }
  EXPECT_GT(compared, 200);
}

// Keys typed a pause apart into a long paragraph are steps of their own, each of which keeps what
// it typed, not the paragraph.
TEST(Property, SpacedKeysInALongParagraphKeepTheirHistorySmall) {
  const std::string paragraph(256 << 10, 'x');
  Fixture f({block(K::Action, paragraph)});
  f.editor.script.settings.mark_revisions = true;
  f.editor.script.settings.revision = 1;
  f.editor.set_focus(0, paragraph.size() / 2, false);
  constexpr int kKeys = 300;
  for (int i = 0; i < kKeys; ++i) {
    f.time.advance(2s);
    f.editor.insert_text(i % 5 == 4 ? " " : "ab");
    if (i % 7 == 6) f.editor.backspace();
  }
  EXPECT_GT(f.editor.history.undo.size(), std::size_t(kKeys));
  EXPECT_LT(history_bytes(f.editor.history), std::size_t(4 * kKeys));
  while (f.editor.undo()) {
  }
  EXPECT_EQ(f.editor.script.blocks.front().text, paragraph);
  EXPECT_FALSE(f.editor.script.blocks.front().revision);
  EXPECT_LT(history_bytes(f.editor.history), std::size_t(4 * kKeys));
}

// A copy of the script kept elsewhere follows it by the blocks the editor says changed since the
// copy last took them: through random edits, undo and redo, a profile's note, and a change made
// to the script directly, after which the editor promises nothing and the copy is compared whole.
TEST(Property, AKeptCopyFollowsByTheBlocksChangedAlone) {
  for (const unsigned seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Fixture f(small_script().blocks);
    Script copy = f.editor.script;
    (void)f.editor.take_copied();
    int letters = 0;  // taken as a single letter typed at a caret
    auto taken = f.editor.revision;
    for (int step = 0; step < 400; ++step) {
      if (rng() % 2 == 0) random_selection(f, rng);
      f.time.advance(std::chrono::milliseconds(rng() % 2000));
      bool letter = false;
      switch (rng() % 20) {
        case 0:
          (void)f.editor.undo();
          break;
        case 1:
          (void)f.editor.redo();
          break;
        case 2:
          f.editor.script.blocks.back().text += "!";  // not told
          ++f.editor.revision;
          break;
        case 3:
          f.editor.set_profile("SARA", "tall " + std::to_string(step));
          break;
        case 4:
        case 5:
        case 6:
          letter = f.editor.selection.anchor == f.editor.selection.focus;
          f.editor.insert_text("a");
          break;
        default:
          random_edit(f, rng);
      }
      if (rng() % 3 != 0 && !letter) continue;  // changes gather between copies
      const bool alone = letter && f.editor.revision == taken + 1;
      taken = f.editor.revision;
      const auto touched = f.editor.take_copied();
      if (touched == vorlan_layout::typeset::Touched{}) {
        vorlan_core::script::copy_into(copy, f.editor.script);
      } else {
        auto patch =
            vorlan_core::script::patch_for(copy, f.editor.script, touched.before, touched.after);
        if (alone) {
          ASSERT_EQ(patch.blocks.size(), 1u) << "step " << step;
          ++letters;
        }
        vorlan_core::script::apply(copy, std::move(patch));
      }
      ASSERT_EQ(copy.blocks, f.editor.script.blocks) << "step " << step;
      ASSERT_EQ(copy.profiles, f.editor.script.profiles) << "step " << step;
      ASSERT_EQ(copy.settings, f.editor.script.settings) << "step " << step;
    }
    EXPECT_GT(letters, 20);
  }
}

}  // namespace
}  // namespace vorlan_editor
