#include <vorlan_core/diff.hpp>

#include <vorlan_core/script.hpp>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vorlan_core::diff {
namespace {

using script::Block;
using script::ElementKind;

Block action(std::string text) {
  return Block::make(ElementKind::Action, std::move(text));
}
Block line(std::string text) {
  return Block::make(ElementKind::Dialogue, std::move(text));
}
Block cue(std::string text) {
  return Block::make(ElementKind::Character, std::move(text));
}
Block heading(std::string text) {
  return Block::make(ElementKind::SceneHeading, std::move(text));
}

using Blocks = std::vector<Block>;
using Rows = std::vector<Row>;

// A scene of unique blocks: heading, action, and `speeches` cue/dialogue pairs.
Blocks scene(int n, int speeches) {
  Blocks out{heading("INT. ROOM " + std::to_string(n) + " - DAY"),
             action("Action of scene " + std::to_string(n) + ".")};
  for (int k = 0; k < speeches; ++k) {
    out.push_back(cue(k % 2 ? "SARA" : "AHMED"));
    out.push_back(line("Line " + std::to_string(k) + " of scene " + std::to_string(n) + "."));
  }
  return out;
}

TEST(Diff, TrivialLists) {
  const Blocks abc{action("a"), line("b"), cue("C")};
  EXPECT_EQ(diff(abc, abc), (BlockChanges{{false, false, false}, 0}));
  EXPECT_EQ(align(abc, abc), (Rows{Same{0, 0}, Same{1, 1}, Same{2, 2}}));

  EXPECT_EQ(diff({}, abc), (BlockChanges{{true, true, true}, 0}));
  EXPECT_EQ(align({}, abc), (Rows{Added{0}, Added{1}, Added{2}}));

  const Blocks two{action("a"), action("b")};
  EXPECT_EQ(diff(two, {}), (BlockChanges{{}, 2}));
  EXPECT_EQ(align(two, {}), (Rows{Removed{0}, Removed{1}}));
  EXPECT_TRUE(align({}, {}).empty());
}

TEST(Diff, AnnotationsAreNoChange) {
  const Blocks before{heading("INT. HOUSE - DAY"), action("He waits.")};
  Blocks after = before;
  after[1].note = "shorter?";
  after[1].revision = 3;
  after[1].comments.push_back({"waits", "sits?", "me", "2026-01-01", false});
  after[0].tag = script::SceneTag::Blue;
  EXPECT_EQ(diff(before, after), (BlockChanges{{false, false}, 0}));

  // Marks, the dual flag and a page break print, so they count.
  after = before;
  after[1].marks = {{{0, 2}, emphasis::kBold}};
  after[0].page_break_before = true;
  EXPECT_EQ(diff(before, after), (BlockChanges{{true, true}, 2}));
  EXPECT_EQ(align(before, after), (Rows{Changed{0, 0}, Changed{1, 1}}));
}

TEST(Diff, GapPutsNewBlocksBeforeOldLeftovers) {
  const Blocks old_blocks{action("A"), action("B"), action("C")};
  EXPECT_EQ(align(old_blocks, Blocks{action("A"), action("X"), action("C")}),
            (Rows{Same{0, 0}, Changed{1, 1}, Same{2, 2}}));
  EXPECT_EQ(align(old_blocks, Blocks{action("A"), line("X"), action("C")}),
            (Rows{Same{0, 0}, Added{1}, Removed{1}, Same{2, 2}}));
  // Within a gap each new block takes the first old block of its kind left.
  EXPECT_EQ(align(Blocks{cue("S"), action("a"), line("d")}, Blocks{action("b"), line("e")}),
            (Rows{Removed{0}, Changed{1, 0}, Changed{2, 1}}));
}

TEST(Diff, SwappedPairKeepsTheSecond) {
  const Blocks old_blocks{action("A"), action("B")};
  const Blocks new_blocks{action("B"), action("A")};
  EXPECT_EQ(diff(old_blocks, new_blocks), (BlockChanges{{false, true}, 1}));
  EXPECT_EQ(align(old_blocks, new_blocks), (Rows{Removed{0}, Same{1, 0}, Added{1}}));
}

// Edits a writer makes, inside a scene of a script.
TEST(Diff, RealisticEdits) {
  const Blocks base = scene(1, 3);  // H A C D C D C D
  const auto old_text = [&](std::size_t i) { return base[i].text; };

  {  // The action moved to the end of the scene.
    Blocks moved = base;
    moved.erase(moved.begin() + 1);
    moved.push_back(base[1]);
    Rows expected{Same{0, 0}, Removed{1}};
    for (std::size_t k = 2; k < base.size(); ++k) expected.push_back(Same{k, k - 1});
    expected.push_back(Added{base.size() - 1});
    EXPECT_EQ(align(base, moved), expected);
    const BlockChanges changes = diff(base, moved);
    EXPECT_EQ(changes.removed, 1u);
    EXPECT_EQ(std::count(changes.changed.begin(), changes.changed.end(), true), 1);
    EXPECT_TRUE(changes.changed.back());
  }
  {  // A dialogue line split in two.
    Blocks split = base;
    split[3] = line("Line 0");
    split.insert(split.begin() + 4, line("of scene 1."));
    const Rows rows = align(base, split);
    ASSERT_EQ(rows.size(), base.size() + 1);
    EXPECT_EQ(rows[3], (Row{Changed{3, 3}}));
    EXPECT_EQ(rows[4], (Row{Added{4}}));
    EXPECT_EQ(rows[5], (Row{Same{4, 5}}));
    const WordChanges w = words(old_text(3), split[3].text);
    EXPECT_EQ(w.old_pieces,
              (std::vector<Piece>{{Word::Same, "Line 0 "}, {Word::Removed, "of scene 1."}}));
    EXPECT_EQ(w.new_pieces, (std::vector<Piece>{{Word::Same, "Line 0"}}));
  }
  {  // Two speeches of one character merged: the cue and line between go.
    Blocks merged = base;
    merged[3] = line(old_text(3) + " " + old_text(7));
    merged.erase(merged.begin() + 4, merged.begin() + 8);
    EXPECT_EQ(align(base, merged), (Rows{Same{0, 0}, Same{1, 1}, Same{2, 2}, Changed{3, 3},
                                         Removed{4}, Removed{5}, Removed{6}, Removed{7}}));
    EXPECT_EQ(diff(base, merged), (BlockChanges{{false, false, false, true}, 5}));
    const WordChanges w = words(old_text(3), merged[3].text);
    EXPECT_EQ(w.new_pieces, (std::vector<Piece>{{Word::Same, "Line 0 of scene 1. "},
                                                {Word::Added, "Line 2 of scene 1."}}));
  }
  {  // A line rewritten, with a new parenthetical before it.
    Blocks rewritten = base;
    rewritten[5] = line("No. Not this time, of all times.");
    rewritten.insert(rewritten.begin() + 5, Block::make(ElementKind::Parenthetical, "(softly)"));
    EXPECT_EQ(align(base, rewritten),
              (Rows{Same{0, 0}, Same{1, 1}, Same{2, 2}, Same{3, 3}, Same{4, 4}, Added{5},
                    Changed{5, 6}, Same{6, 7}, Same{7, 8}}));
    EXPECT_EQ(diff(base, rewritten).changed,
              (std::vector<bool>{false, false, false, false, false, true, true, false, false}));
  }
}

// Past the table's cap (the first and last blocks changed leave 2001 × 2001
// middles) the blocks unique to both versions keep the match in order.
TEST(Diff, LongMiddlesAreCutAtUniqueBlocks) {
  Blocks old_blocks;
  for (int k = 0; k < 2001; ++k) old_blocks.push_back(action("Paragraph " + std::to_string(k)));
  Blocks new_blocks = old_blocks;
  new_blocks.front().text = "Opening, rewritten";
  new_blocks.back().text = "Closing, rewritten";
  std::swap(new_blocks[10], new_blocks[1000]);

  const BlockChanges changes = diff(old_blocks, new_blocks);
  EXPECT_EQ(changes.removed, 4u);
  std::vector<bool> expected(2001, false);
  expected[0] = expected[10] = expected[1000] = expected[2000] = true;
  EXPECT_EQ(changes.changed, expected);

  Rows rows;
  for (std::size_t k = 0; k < 2001; ++k) {
    const bool edited = k == 0 || k == 10 || k == 1000 || k == 2000;
    rows.push_back(edited ? Row{Changed{k, k}} : Row{Same{k, k}});
  }
  EXPECT_EQ(align(old_blocks, new_blocks), rows);
}

// A feature-length script with edits on the first and the last page (so the
// middles exceed the table) and, between them, a moved "(beat)" and a new
// speech of a character who speaks all the time. Repeated texts such as cues
// must not pull the match away from where the edits are.
TEST(Diff, FeatureLengthEditsStayLocal) {
  Blocks old_blocks;
  for (int n = 0; n < 300; ++n) {
    Blocks s = scene(n, 4);
    s.insert(s.begin() + 3, Block::make(ElementKind::Parenthetical, "(beat)"));
    old_blocks.insert(old_blocks.end(), s.begin(), s.end());
  }
  ASSERT_EQ(old_blocks.size(), 3300u);
  const std::size_t beat = 100 * 11 + 3, insert_at = 200 * 11 + 7;
  Blocks new_blocks = old_blocks;
  new_blocks.front().text = "INT. ROOM 0 - NIGHT";
  new_blocks.back().text = "The end, rewritten.";
  new_blocks.insert(new_blocks.begin() + insert_at, {cue("SARA"), line("A new line.")});
  new_blocks.erase(new_blocks.begin() + beat);  // the beat moves down one line
  new_blocks.insert(new_blocks.begin() + beat + 1, old_blocks[beat]);

  std::vector<Row> edits;
  for (const Row& row : align(old_blocks, new_blocks)) {
    if (!std::holds_alternative<Same>(row)) edits.push_back(row);
  }
  EXPECT_EQ(edits, (Rows{Changed{0, 0}, Removed{beat}, Added{beat + 1}, Added{insert_at},
                         Added{insert_at + 1}, Changed{3299, 3301}}));

  const BlockChanges changes = diff(old_blocks, new_blocks);
  EXPECT_EQ(changes.removed, 3u);
  std::vector<std::size_t> flagged;
  for (std::size_t k = 0; k < changes.changed.size(); ++k) {
    if (changes.changed[k]) flagged.push_back(k);
  }
  EXPECT_EQ(flagged, (std::vector<std::size_t>{0, beat + 1, insert_at, insert_at + 1, 3301}));
}

// Without any block unique to both, the greedy match in order is the last resort.
TEST(Diff, LongMiddlesWithoutUniqueBlocks) {
  Blocks old_blocks, new_blocks;
  for (int k = 0; k < 2002; ++k) {
    old_blocks.push_back(action(k % 2 ? "B" : "A"));
    new_blocks.push_back(action(k % 2 ? "A" : "B"));
  }
  Rows rows{Removed{0}};
  for (std::size_t k = 0; k < 2001; ++k) rows.push_back(Same{k + 1, k});
  rows.push_back(Added{2001});
  EXPECT_EQ(align(old_blocks, new_blocks), rows);
  EXPECT_EQ(diff(old_blocks, new_blocks).removed, 1u);
}

// The class numbering and narrow table cells must not change the result:
// compare with the match written out over `prints_like` itself.
TEST(Diff, MatchesTheDirectTable) {
  const auto direct = [](const Blocks& full_a, const Blocks& full_b) {
    std::size_t p = 0, s = 0;
    const std::size_t shorter = std::min(full_a.size(), full_b.size());
    while (p < shorter && full_a[p].prints_like(full_b[p])) ++p;
    while (s < shorter - p &&
           full_a[full_a.size() - 1 - s].prints_like(full_b[full_b.size() - 1 - s])) {
      ++s;
    }
    const Blocks a(full_a.begin() + p, full_a.end() - s), b(full_b.begin() + p, full_b.end() - s);
    const std::size_t g = a.size(), c = b.size();
    std::vector<std::vector<std::uint32_t>> t(g + 1, std::vector<std::uint32_t>(c + 1, 0));
    for (std::size_t i = g; i-- > 0;) {
      for (std::size_t j = c; j-- > 0;) {
        t[i][j] = a[i].prints_like(b[j]) ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
      }
    }
    std::vector<bool> changed(c, true);
    std::size_t i = 0, j = 0, matched = 0;
    while (i < g && j < c) {
      if (a[i].prints_like(b[j])) {
        changed[j++] = false;
        ++i, ++matched;
      } else if (t[i + 1][j] < t[i][j + 1]) {
        ++j;
      } else {
        ++i;
      }
    }
    changed.insert(changed.begin(), p, false);
    changed.insert(changed.end(), s, false);
    return BlockChanges{changed, g - matched};
  };
  std::mt19937 random(7);
  const Blocks pool{action("a"), action("b"), line("a"), line("c"), cue("A"), cue("B")};
  for (int round = 0; round < 300; ++round) {
    Blocks a, b;
    for (int k = static_cast<int>(random() % 12); k > 0; --k) a.push_back(pool[random() % 6]);
    for (int k = static_cast<int>(random() % 12); k > 0; --k) b.push_back(pool[random() % 6]);
    SCOPED_TRACE(round);
    ASSERT_EQ(diff(a, b), direct(a, b));
  }
}

TEST(Diff, Tokens) {
  using Views = std::vector<std::string_view>;
  EXPECT_EQ(tokens("  hi there"), (Views{"  ", "hi ", "there"}));
  EXPECT_EQ(tokens("a\n\tb  "), (Views{"a\n\t", "b  "}));
  EXPECT_EQ(tokens("کیا\u00a0حال"), (Views{"کیا\u00a0", "حال"}));  // no-break space is white
  EXPECT_TRUE(tokens("").empty());
  EXPECT_EQ(tokens("   "), (Views{"   "}));
}

TEST(Diff, Words) {
  struct Case {
    std::string_view old_text, new_text;
    std::vector<Piece> old_pieces, new_pieces;
  };
  const Case cases[] = {
      {"the cat sat",
       "the dog sat",
       {{Word::Same, "the "}, {Word::Removed, "cat "}, {Word::Same, "sat"}},
       {{Word::Same, "the "}, {Word::Added, "dog "}, {Word::Same, "sat"}}},
      // Trailing white space is ignored in the match; each side keeps its own.
      {"a b", "a  b", {{Word::Same, "a b"}}, {{Word::Same, "a  b"}}},
      {"", "new words", {}, {{Word::Added, "new words"}}},
      {"gone", "", {{Word::Removed, "gone"}}, {}},
      {"one two three",
       "three two one",
       {{Word::Removed, "one two "}, {Word::Same, "three"}},
       {{Word::Same, "three "}, {Word::Added, "two one"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.old_text) + " -> " + std::string(c.new_text));
    const WordChanges w = words(c.old_text, c.new_text);
    EXPECT_EQ(w.old_pieces, c.old_pieces);
    EXPECT_EQ(w.new_pieces, c.new_pieces);
  }
}

TEST(Diff, LongTextsFallBackToWholeTexts) {
  std::string a, b;
  for (int k = 0; k < 600; ++k) {
    a += "w" + std::to_string(k) + " ";
    b += "w" + std::to_string(k) + (k == 300 ? "x " : " ");
  }
  const WordChanges w = words(a, b);
  EXPECT_EQ(w.old_pieces, (std::vector<Piece>{{Word::Removed, a}}));
  EXPECT_EQ(w.new_pieces, (std::vector<Piece>{{Word::Added, b}}));
  // Just under the cap (500 × 500) the words are matched.
  const WordChanges under = words(a.substr(0, a.find("w500 ")), b.substr(0, b.find("w500 ")));
  EXPECT_EQ(under.new_pieces.size(), 3u);
}

}  // namespace
}  // namespace vorlan_core::diff
