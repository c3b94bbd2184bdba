// The kept layout: a retypeset from the document made last must give what a
// whole typeset of the same script gives, through every kind of edit.
#include "page_fixture.hpp"

#include <vorlan_core/lang.hpp>
#include <vorlan_layout/layout_in_steps.hpp>
#include <vorlan_layout/placed_again.hpp>
#include <vorlan_layout/typeset.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vorlan_layout::typeset::testing {
namespace {

using vorlan_core::script::PageLock;

// A typesetter of its own, so that its kept layout is never disturbed by the
// whole typesets of the shared one.
Typesetter& incremental_typesetter() {
  static Typesetter typesetter(fonts::font_context(std::filesystem::path(VORLAN_FONTS_DIR), false),
                               {});
  return typesetter;
}

bool same_paragraph(const Shaped& a, const Shaped& b) {
  if (a.text != b.text || a.marks != b.marks || a.rtl != b.rtl || a.align != b.align ||
      std::bit_cast<std::uint32_t>(a.width) != std::bit_cast<std::uint32_t>(b.width) ||
      a.size != b.size || a.layout.lines.size() != b.layout.lines.size())
    return false;
  for (std::size_t i = 0; i < a.layout.lines.size(); ++i) {
    const Line& x = a.layout.lines[i];
    const Line& y = b.layout.lines[i];
    if (x.range != y.range || x.offset != y.offset || x.advance != y.advance || x.top != y.top ||
        x.bottom != y.bottom || x.baseline != y.baseline || x.runs.size() != y.runs.size())
      return false;
    for (std::size_t k = 0; k < x.runs.size(); ++k) {
      const Run& u = x.runs[k];
      const Run& v = y.runs[k];
      if (u.range != v.range || u.offset != v.offset || u.glyphs.size() != v.glyphs.size())
        return false;
      for (std::size_t g = 0; g < u.glyphs.size(); ++g) {
        if (u.glyphs[g].id != v.glyphs[g].id || u.glyphs[g].x != v.glyphs[g].x ||
            u.glyphs[g].y != v.glyphs[g].y)
          return false;
      }
    }
  }
  return true;
}

// Equal pages, rows, paragraphs and lines, maps and first pages.
std::vector<const Shaped*> paragraphs_of(const Document& doc) {
  std::vector<const Shaped*> out;
  for (const auto& shaped : doc.shaped) out.push_back(shaped.get());
  return out;
}

void expect_same(const Document& got, const Document& want) {
  ASSERT_EQ(got.pages.size(), want.pages.size());
  for (std::size_t p = 0; p < want.pages.size(); ++p) {
    const Page& a = got.pages[p];
    const Page& b = want.pages[p];
    ASSERT_EQ(a.number, b.number) << "page " << p;
    ASSERT_EQ(a.label, b.label) << "page " << p;
    ASSERT_EQ(a.numbered, b.numbered) << "page " << p;
    ASSERT_EQ(a.rows.size(), b.rows.size()) << "page " << p;
    for (std::size_t r = 0; r < b.rows.size(); ++r) ASSERT_EQ(a.rows[r], b.rows[r]) << "page " << p;
  }
  ASSERT_EQ(got.shaped.size(), want.shaped.size());
  for (std::size_t i = 0; i < want.shaped.size(); ++i)
    ASSERT_TRUE(same_paragraph(*got.shaped[i], *want.shaped[i])) << "paragraph " << i;
  EXPECT_EQ(got.display_maps, want.display_maps);
  EXPECT_EQ(got.title_maps, want.title_maps);
  EXPECT_EQ(got.first_pages, want.first_pages);
  EXPECT_EQ(got.page_width, want.page_width);
  EXPECT_EQ(got.page_height, want.page_height);
}

constexpr std::string_view kWords[] = {"rain",  "door",   "slowly", "she", "never", "the",
                                       "light", "across", "keys",   "why", "now",   "quiet"};
constexpr std::string_view kUrduWords[] = {"بارش",  "دروازہ", "آہستہ",  "وہ",   "کبھی", "نہیں",
                                           "روشنی", "پار",    "چابیاں", "کیوں", "ابھی", "خاموش"};

struct Random {
  std::mt19937 engine;
  bool urdu = false;
  bool drama = true;    // an Urdu script in the drama form
  bool revised = true;  // the script shows its revision, with a label on marked pages
  std::size_t below(std::size_t n) { return n == 0 ? 0 : engine() % n; }
  std::string_view word() {
    return urdu ? kUrduWords[below(std::size(kUrduWords))] : kWords[below(std::size(kWords))];
  }
  std::string words(std::size_t min, std::size_t max) {
    std::string out;
    for (std::size_t k = 0, count = min + below(max - min + 1); k < count; ++k) {
      if (k) out += ' ';
      out += word();
    }
    return out;
  }
};

// Some eight pages of scenes: headings, action, speeches with
// parentheticals (the same speaker twice running now and then, for continued
// cues), a dual pair, transitions, an Urdu speech, a revised block. With
// `random.urdu` the words are Urdu and the script is set in the drama form.
Script screenplay(Random& random) {
  std::vector<Block> blocks;
  for (int scene = 0; scene < 9; ++scene) {
    // An Urdu heading takes the drama form, with the scene's cast.
    blocks.push_back(block(ElementKind::SceneHeading,
                           random.urdu ? "اندرونی۔ کمرہ " + std::to_string(scene) + " - رات"
                                       : "INT. ROOM " + std::to_string(scene)));
    blocks.push_back(block(ElementKind::Action, random.words(10, 60)));
    for (int s = 0; s < 5; ++s) {
      blocks.push_back(cue(random.below(2) ? "MAYA" : "DANIEL"));
      if (random.below(4) == 0) blocks.push_back(paren());
      blocks.push_back(block(ElementKind::Dialogue, random.words(3, 70)));
    }
    if (scene == 3) {
      blocks.push_back(cue("SARA"));
      blocks.push_back(dialogue(2));
      Block right = cue("AHMED");
      right.dual = true;
      blocks.push_back(std::move(right));
      blocks.push_back(block(ElementKind::Dialogue, "کیا حال ہے؟"));
    }
    if (scene % 3 == 2) blocks.push_back(block(ElementKind::Transition, "CUT TO:"));
  }
  blocks[5].revision = 1;
  Script script = script_of(std::move(blocks));
  script.settings.scene_numbers = true;
  script.settings.revision = random.revised ? 1 : 0;
  if (random.urdu) {
    script.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
    if (random.drama) script.settings.urdu_format = vorlan_core::lang::UrduFormat::Drama;
  }
  return script;
}

// The byte at or before `at` that starts a character.
std::size_t boundary(const std::string& text, std::size_t at) {
  at = std::min(at, text.size());
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

// One character's name linked to another's, as a profile's other name, or the link undone: who
// speaks a cue changes, and no block does.
void link_names(Script& script, Random& random) {
  auto& profiles = script.profiles;
  if (profiles.empty()) profiles.push_back({"MAYA", "", {}, std::nullopt});
  auto& also = profiles.front().also;
  if (also.empty())
    also.push_back(random.below(2) ? "DANIEL" : "SARA");
  else
    also.clear();
}

// One edit of the kinds a writer makes, at a random place; `touched` learns
// which blocks it replaced.
void edit(Script& script, Random& random, Touched& touched) {
  auto& blocks = script.blocks;
  const std::size_t at = random.below(blocks.size());
  const std::size_t size = blocks.size();
  switch (random.below(10)) {
    case 0:
    case 1: {  // typing: a character or a word
      std::string& text = blocks[at].text;
      const std::size_t where = boundary(text, random.below(text.size() + 1));
      text.insert(where, random.below(2) ? std::string(random.word()) + " " : "x");
      touched.splice(at, at + 1, size);
      break;
    }
    case 2: {  // Enter: the block split in two, or an empty block after it
      Block& b = blocks[at];
      const std::size_t where = boundary(b.text, random.below(b.text.size() + 1));
      Block rest = Block::make(b.kind == ElementKind::SceneHeading ? ElementKind::Action : b.kind,
                               b.text.substr(where));
      b.text.resize(where);
      blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(at) + 1, std::move(rest));
      touched.splice(at, at + 1, size);
      break;
    }
    case 3: {  // deleting across pages: the text between two blocks goes
      const std::size_t end = std::min(blocks.size() - 1, at + 1 + random.below(40));
      if (end <= at) break;
      const Block& last = blocks[end];
      blocks[at].text = blocks[at].text.substr(0, boundary(blocks[at].text, 4)) +
                        last.text.substr(boundary(last.text, last.text.size() / 2));
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                   blocks.begin() + static_cast<std::ptrdiff_t>(end) + 1);
      touched.splice(at, end + 1, size);
      break;
    }
    case 4: {  // moving a scene before another
      std::vector<std::size_t> heads;
      for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].kind == ElementKind::SceneHeading) heads.push_back(i);
      if (heads.size() < 2) break;
      heads.push_back(blocks.size());
      const std::size_t s = random.below(heads.size() - 1), to = random.below(heads.size() - 1);
      if (s == to) break;
      std::vector<Block> scene(blocks.begin() + static_cast<std::ptrdiff_t>(heads[s]),
                               blocks.begin() + static_cast<std::ptrdiff_t>(heads[s + 1]));
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(heads[s]),
                   blocks.begin() + static_cast<std::ptrdiff_t>(heads[s + 1]));
      const std::size_t slot = to < s ? heads[to] : heads[to] - scene.size();
      blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(std::min(slot, blocks.size())),
                    scene.begin(), scene.end());
      touched.splice(std::min(heads[s], slot), std::max(heads[s + 1], slot + scene.size()), size);
      break;
    }
    case 5: {  // dual dialogue switched on or off at a cue
      for (std::size_t i = at; i < blocks.size(); ++i) {
        if (blocks[i].kind == ElementKind::Character) {
          blocks[i].dual = !blocks[i].dual;
          touched.splice(i, i + 1, size);
          break;
        }
      }
      break;
    }
    case 6: {  // a page lock set or taken off
      Block& b = blocks[at];
      b.page_lock = b.page_lock ? std::nullopt
                                : std::optional(PageLock{std::to_string(1 + at % 7) + "A", false});
      touched.splice(at, at + 1, size);
      break;
    }
    case 7: {  // another element kind, or a revision
      Block& b = blocks[at];
      if (random.below(2)) {
        b.revision = b.revision ? std::nullopt : std::optional<std::uint8_t>(1);
      } else {
        b.kind = static_cast<ElementKind>(random.below(9));
      }
      touched.splice(at, at + 1, size);
      break;
    }
    case 8: {  // a word removed
      std::string& text = blocks[at].text;
      const std::size_t space = text.find(' ');
      if (space != std::string::npos) text.erase(0, space + 1);
      touched.splice(at, at + 1, size);
      break;
    }
    case 9:
      link_names(script, random);
      break;
  }
  if (blocks.empty()) {
    blocks.push_back(block(ElementKind::SceneHeading, ""));
    touched = Touched{};
  }
}

// Seeds 6 and 7 write Urdu in the drama form, 8 and 9 Urdu in the screenplay
// form, 10 to 12 English without the revision shown. Between passes there are one to three edits,
// each naming the blocks it replaced (every sixth pass a name linked or unlinked alone), and the
// retypeset is told which blocks they touched; every seventh pass is told nothing, as by a caller
// without that record.
TEST(Retypeset, EqualsAWholeTypesetThroughRandomEdits) {
  Typesetter& incremental = incremental_typesetter();
  std::size_t followed = 0;  // passes that named the pages they placed again
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u}) {
    SCOPED_TRACE(seed);
    Random random{std::mt19937(seed), seed > 5 && seed < 10, seed < 8, seed < 10};
    Script script = screenplay(random);
    Document doc = incremental.retypeset(script, Document{});
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE(step);
      Touched touched = Touched::none();
      if (step % 6 == 5) {
        link_names(script, random);  // and nothing else
      } else {
        for (std::size_t k = 0, edits = 1 + random.below(3); k < edits; ++k)
          edit(script, random, touched);
      }
      const std::vector<Page> old_pages = doc.pages;
      const std::vector<const Shaped*> old_shaped = paragraphs_of(doc);
      std::optional<PlacedAgain> placed;
      doc = retypeset(incremental, script, std::move(doc), step % 7 == 6 ? Touched{} : touched,
                      placed);
      const Document whole = shared_typesetter().typeset(script);
      expect_same(doc, whole);
      if (::testing::Test::HasFatalFailure()) return;
      // The pages outside the span it reports are the old ones, row for row and paragraph for
      // paragraph.
      if (!placed) continue;
      ++followed;
      ASSERT_EQ(doc.pages.size(), old_pages.size());
      ASSERT_LE(placed->first, placed->end);
      ASSERT_LE(placed->end, doc.pages.size());
      const std::vector<const Shaped*> now_shaped = paragraphs_of(doc);
      for (std::size_t q = 0; q < doc.pages.size(); ++q) {
        if (q >= placed->first && q < placed->end) continue;
        ASSERT_EQ(doc.pages[q].rows, old_pages[q].rows) << "page " << q;
        for (const PageRow& row : doc.pages[q].rows)
          ASSERT_EQ(now_shaped[row.shaped], old_shaped[row.shaped]) << "page " << q;
      }
    }
  }
  EXPECT_GT(followed, 20u);
}

// Keys typed into one long action paragraph, and a passage pasted into it and taken out: each
// layout equals a whole typeset, and the paragraph is set again around the edit alone, its
// pieces away from the edit taken over.
TEST(Retypeset, EditsOfALongParagraphEqualAWholeTypeset) {
  Typesetter& incremental = incremental_typesetter();
  std::string long_text = "Rain";
  for (std::size_t k = 0; long_text.size() < 12000; ++k)
    long_text += k % 9 == 8 ? " again. The" : k % 3 ? " keeps falling" : " on the roof";
  Script script;
  script.blocks.push_back(Block::make(ElementKind::SceneHeading, "INT. FLAT - NIGHT"));
  script.blocks.push_back(Block::make(ElementKind::Action, long_text));
  script.blocks.push_back(Block::make(ElementKind::Character, "MARA"));
  script.blocks.push_back(Block::make(ElementKind::Dialogue, "Still nothing."));
  Document doc = incremental.retypeset(script, Document{});
  std::size_t taken_over = 0;
  std::string& text = script.blocks[1].text;
  const std::string pasted = " A car stops below, its lights on the wall, and goes.";
  for (int step = 0; step < 12; ++step) {
    SCOPED_TRACE(step);
    const std::size_t at = (text.size() * std::size_t(step * 5 + 1) / 61) & ~std::size_t(1);
    if (step % 4 == 3) {
      text.insert(at, pasted);
    } else if (step % 4 == 2) {
      text.erase(at, 1);
    } else {
      text.insert(at, "a");
    }
    const std::shared_ptr<const Shaped> before = doc.shaped[1];
    doc = incremental.retypeset(script, std::move(doc));
    expect_same(doc, shared_typesetter().typeset(script));
    if (::testing::Test::HasFatalFailure()) return;
    for (const Piece& p : doc.shaped[1]->layout.pieces)
      for (const Piece& q : before->layout.pieces) taken_over += p.pango == q.pango;
  }
  EXPECT_GT(taken_over, 12u);
}

// A revised paragraph of some sixteen pages: letters typed and taken out, and
// passages that add lines and pages pasted and taken out again, at its start, middle and end.
// Each layout equals a whole typeset; a letter that leaves the lines where they were has only
// the pages around it measured again, the others' breaks taken over.
TEST(Retypeset, EditsOfAParagraphOfManyPagesTakeItsOtherPageBreaksOver) {
  Typesetter& incremental = incremental_typesetter();
  Random random{std::mt19937(3), false, false, false};
  Script script;
  script.blocks.push_back(Block::make(ElementKind::SceneHeading, "INT. FLAT - NIGHT"));
  Block paragraph = Block::make(ElementKind::Action, random.words(9000, 9000));
  paragraph.revision = 1;  // a mark beside every line
  script.blocks.push_back(std::move(paragraph));
  script.blocks.push_back(Block::make(ElementKind::Character, "MARA"));
  script.blocks.push_back(Block::make(ElementKind::Dialogue, "Still nothing."));
  Document doc = incremental.retypeset(script, Document{});
  ASSERT_GT(doc.pages.size(), 15u);
  std::string& text = script.blocks[1].text;
  const std::string passage(2600, 'x');  // one word of some forty lines
  std::string pasted;
  for (std::size_t k = 0; pasted.size() < 6000; ++k) pasted += k % 2 ? " and goes" : " a car stops";
  struct Step {
    double where;  // of the text's length; a passage is taken out where it was put
    enum { Letter, Erase, Paste, Unpaste, Word, Unword } what;
  };
  const Step steps[] = {{0.5, Step::Letter},  {0.5, Step::Erase}, {0.01, Step::Letter},
                        {0.99, Step::Letter}, {0.3, Step::Paste}, {0.7, Step::Letter},
                        {0.3, Step::Unpaste}, {0.6, Step::Word},  {0.2, Step::Letter},
                        {0.6, Step::Unword},  {0.0, Step::Paste}, {0.0, Step::Unpaste},
                        {0.45, Step::Letter}};
  std::size_t measured_letters = 0, letters = 0;
  std::set<std::size_t> page_counts;
  std::size_t last_at = 0;
  for (std::size_t k = 0; k < std::size(steps); ++k) {
    SCOPED_TRACE(k);
    const std::size_t at = steps[k].what == Step::Unpaste || steps[k].what == Step::Unword
                               ? last_at
                               : std::size_t(double(text.size()) * steps[k].where);
    last_at = at;
    switch (steps[k].what) {
      case Step::Letter:
        text.insert(at, "a");
        break;
      case Step::Erase:
        text.erase(at, 1);
        break;
      case Step::Paste:
        text.insert(at, pasted);
        break;
      case Step::Unpaste:
        text.erase(at, pasted.size());
        break;
      case Step::Word:
        text.insert(at, passage);
        break;
      case Step::Unword:
        text.erase(at, passage.size());
        break;
    }
    const std::uint64_t before = incremental.pages_measured;
    doc = incremental.retypeset(script, std::move(doc));
    const std::uint64_t measured = incremental.pages_measured - before;
    expect_same(doc, shared_typesetter().typeset(script));
    if (::testing::Test::HasFatalFailure()) return;
    page_counts.insert(doc.pages.size());
    // The first edit after a whole layout sets the lines of its own.
    if (k > 0 && steps[k].what == Step::Letter) {
      ++letters;
      measured_letters += measured;
    }
  }
  EXPECT_GT(page_counts.size(), 1u) << "the passages add pages";
  // Most letters reach two pages at most: the edit's and the paragraph's first, which it begins
  // below the top of; a letter that moves a line end onto the next page reaches one more.
  EXPECT_LE(measured_letters, 3 * letters);
}

// Letters typed into scene headings, with some numbers locked: the labels stay those of the
// whole typeset, also when a number is locked or unlocked, or a heading becomes action, in the
// same pass.
TEST(Retypeset, TypingInHeadingsKeepsEveryLabel) {
  Typesetter& incremental = incremental_typesetter();
  Random random{std::mt19937(21), false, false, false};
  Script script = screenplay(random);
  std::vector<std::size_t> heads;
  for (std::size_t i = 0; i < script.blocks.size(); ++i)
    if (script.blocks[i].kind == ElementKind::SceneHeading) heads.push_back(i);
  script.blocks[heads[2]].scene_number = "3";
  script.blocks[heads[5]].scene_number = "5A";
  Document doc = incremental.typeset(script);
  for (int step = 0; step < 40; ++step) {
    SCOPED_TRACE(step);
    const std::size_t n = script.blocks.size();
    const std::size_t i = heads[random.below(heads.size())];
    Block& heading = script.blocks[i];
    if (step % 10 == 9) {
      heading.scene_number = heading.scene_number ? std::nullopt : std::optional<std::string>("7");
    } else if (step % 13 == 12) {
      heading.kind = heading.kind == ElementKind::SceneHeading ? ElementKind::Action
                                                               : ElementKind::SceneHeading;
    } else {
      heading.text.insert(boundary(heading.text, random.below(heading.text.size() + 1)), "x");
    }
    std::optional<PlacedAgain> placed;
    doc = retypeset(incremental, script, std::move(doc), Touched{i, n - 1 - i}, placed);
    expect_same(doc, shared_typesetter().typeset(script));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Letters typed and taken back here and there, as a writer does: most passes
// place a page or two again and take the old pages' numbers over, and the
// layout is the whole typeset's every time.
TEST(Retypeset, TypedLettersKeepTheOtherPagesAndTheirNumbers) {
  Typesetter& incremental = incremental_typesetter();
  Random random{std::mt19937(13), false, false, false};
  Script script = screenplay(random);
  Document doc = incremental.typeset(script);
  std::size_t followed = 0;
  for (int step = 0; step < 80; ++step) {
    SCOPED_TRACE(step);
    const std::size_t n = script.blocks.size();
    const std::size_t i = random.below(n);
    std::string& text = script.blocks[i].text;
    if (step % 3 == 2 && !text.empty()) {
      text.erase(text.size() - 1);
    } else {
      text.insert(boundary(text, random.below(text.size() + 1)), random.below(6) ? "e" : " word");
    }
    std::optional<PlacedAgain> placed;
    doc = retypeset(incremental, script, std::move(doc), Touched{i, n - 1 - i}, placed);
    expect_same(doc, shared_typesetter().typeset(script));
    if (::testing::Test::HasFatalFailure()) return;
    if (placed) ++followed;
  }
  EXPECT_GT(followed, 60u);
}

// A one-character edit in the middle takes the pages after it over (their
// row lists are the very ones of the document before), shapes one paragraph
// and tells that it placed only the pages around it again.
TEST(Retypeset, ATypedCharacterTakesTheLaterPagesOver) {
  Typesetter& incremental = incremental_typesetter();
  Random random{std::mt19937(9)};
  Script script = screenplay(random);
  Document doc = incremental.typeset(script);
  ASSERT_GT(doc.pages.size(), 4u);
  const PageRow* last_rows = doc.pages.back().rows.data();
  const std::uint64_t shaped = incremental.shaped_count;
  std::size_t middle = script.blocks.size() / 2;
  while (script.blocks[middle].kind != ElementKind::Dialogue) ++middle;
  script.blocks[middle].text.insert(0, "x");
  std::optional<PlacedAgain> placed;
  doc = retypeset(incremental, script, std::move(doc), Touched{}, placed);
  EXPECT_EQ(doc.pages.back().rows.data(), last_rows);
  ASSERT_TRUE(placed);  // the pages placed again are those around the edit
  EXPECT_GT(placed->first, 0u);
  EXPECT_LT(placed->end, doc.pages.size());
  EXPECT_LE(placed->end - placed->first, 2u);
  EXPECT_EQ(incremental.shaped_count, shaped + 1);
  expect_same(doc, shared_typesetter().typeset(script));
}

// A layout made in steps shapes a request once, as a whole typeset does: a cue or a line said
// again and again through a long script is one paragraph, not one a block.
TEST(Retypeset, ALayoutMadeInStepsSharesTheParagraphOfOneRequest) {
  Typesetter fresh(fonts::font_context(std::filesystem::path(VORLAN_FONTS_DIR), false), {});
  Script script;
  for (const char* line : {"Yes.", "No.", "Yes.", "No.", "Yes."}) {
    script.blocks.push_back(vorlan_core::script::Block::make(ElementKind::Character, "Quillon"));
    script.blocks.push_back(vorlan_core::script::Block::make(ElementKind::Dialogue, line));
  }
  LayoutInSteps steps(fresh, script);
  while (!steps.step(1)) {
  }
  const Document doc = steps.take().document;
  expect_same(doc, shared_typesetter().typeset(script));
  std::size_t shared = 0;
  for (std::size_t i = 0; i < script.blocks.size(); ++i)
    for (std::size_t j = i + 1; j < script.blocks.size(); ++j) {
      SCOPED_TRACE(::testing::Message() << i << " and " << j);
      EXPECT_EQ(doc.shaped[i] == doc.shaped[j], doc.shaped[i]->text == doc.shaped[j]->text);
      shared += doc.shaped[i] == doc.shaped[j];
    }
  EXPECT_GE(shared, 4u) << "the three Yes and the two No at least";
}

// Whether a row is page furniture set once the pages are made, whose paragraph a layout
// still in steps makes at another index than the finished one.
bool is_furniture(RowKind kind) {
  return kind == RowKind::PageNumber || kind == RowKind::Header || kind == RowKind::RevisionLabel;
}

// The pages a layout in steps hands over as it goes are the finished layout's first pages, row
// for row and with their numbers, labels, header and revision labels; they come while the layout
// is far from done; and the finished layout is the whole typeset's. The scripts have a title page,
// forced breaks, page locks, long speeches split with "(MORE)" and a repeated cue, dual dialogue,
// revisions and transitions, in English, in Urdu, in the drama form and with the episode header.
TEST(Retypeset, ALayoutInStepsHandsOverItsPagesAsTheySettle) {
  struct Case {
    const char* name;
    std::uint32_t seed;
    bool urdu, drama, header;
  };
  const Case kCases[] = {{"English", 2, false, false, false},
                         {"English with the episode header", 4, false, false, true},
                         {"Urdu screenplay", 8, true, false, false},
                         {"Urdu drama", 6, true, true, true}};
  std::set<RowKind> kinds;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Random random{std::mt19937(c.seed), c.urdu, c.drama};
    Script script = screenplay(random);
    Script more = screenplay(random);  // twice as long, with longer speeches
    for (Block& b : more.blocks)
      if (b.kind == ElementKind::Dialogue && random.below(6) == 0) b.text = random.words(90, 160);
    script.blocks.insert(script.blocks.end(), more.blocks.begin(), more.blocks.end());
    script.title_page.fields.push_back(vorlan_core::script::TitleField::make("Title", "Rain"));
    script.title_page.fields.push_back(vorlan_core::script::TitleField::make("Author", "M. Quill"));
    script.settings.episode_header = c.header;
    script.blocks[30].page_break_before = true;
    script.blocks[70].page_lock = PageLock{"9A", false};
    script.blocks[110].page_break_before = true;
    const Document whole = shared_typesetter().typeset(script);
    for (const Page& page : whole.pages)
      for (const PageRow& row : page.rows) kinds.insert(row.kind);

    Typesetter& typesetter = incremental_typesetter();
    LayoutInSteps steps(typesetter, script);
    std::size_t shown = 0;
    float half_way_pages = 0;  // pages settled with half the work done
    while (!steps.step(5)) {
      if (steps.progress() <= 0.5f) half_way_pages = float(steps.settled_pages());
      if (steps.settled_pages() == shown) continue;
      const Document part = steps.settled();
      ASSERT_EQ(part.pages.size(), steps.settled_pages());
      ASSERT_GT(part.pages.size(), shown);
      ASSERT_LT(part.pages.size(), whole.pages.size());
      shown = part.pages.size();
      EXPECT_EQ(part.page_height, whole.page_height);
      for (std::size_t p = 0; p < part.pages.size(); ++p) {
        SCOPED_TRACE(::testing::Message() << "page " << p << " of " << part.pages.size());
        const Page& a = part.pages[p];
        const Page& b = whole.pages[p];
        ASSERT_EQ(a.number, b.number);
        ASSERT_EQ(a.label, b.label);
        ASSERT_EQ(a.numbered, b.numbered);
        ASSERT_EQ(a.rows.size(), b.rows.size());
        for (std::size_t r = 0; r < b.rows.size(); ++r) {
          PageRow row = a.rows[r];
          ASSERT_TRUE(part.shaped[row.shaped]);
          ASSERT_TRUE(same_paragraph(*part.shaped[row.shaped], *whole.shaped[b.rows[r].shaped]));
          if (is_furniture(row.kind)) row.shaped = b.rows[r].shaped;
          ASSERT_EQ(row, b.rows[r]);
        }
      }
    }
    EXPECT_GT(shown + 3, whole.pages.size()) << "the pages up to the last are handed over";
    EXPECT_GT(half_way_pages, 0.3f * float(whole.pages.size()));
    expect_same(steps.take().document, whole);
  }
  // What the scripts hold, that the pages handed over are checked with.
  for (const RowKind kind :
       {RowKind::TitleField, RowKind::More, RowKind::Cue, RowKind::SceneNumber, RowKind::PageNumber,
        RowKind::Header, RowKind::RevisionMark, RowKind::RevisionLabel})
    EXPECT_TRUE(kinds.contains(kind)) << kind;
}

// Only the document made last is taken over: a copy of it, an older one or
// an empty one gives a whole layout, as does a change of a setting.
// A layout made in steps, between edits of another script on the same typesetter, is the whole
// typeset's; it leaves that script's cache and kept layout as they were (its next edit shapes one
// paragraph); and it is a kept layout: a retypeset from it after edits equals a whole typeset.
TEST(Retypeset, ALayoutMadeInStepsIsAWholeOne) {
  Typesetter& typesetter = incremental_typesetter();
  for (std::uint32_t seed : {1u, 6u, 8u}) {
    SCOPED_TRACE(seed);
    Random random{std::mt19937(seed), seed > 5, seed < 8};
    Script open = screenplay(random);
    Script script = screenplay(random);
    Document doc = typesetter.typeset(open);
    LayoutInSteps steps(typesetter, script);
    std::size_t count = 0;
    while (!steps.step(7)) {
      ASSERT_TRUE(steps.fits(typesetter));
      ++count;
      if (count % 4 == 0) {  // the writer types in the open script meanwhile
        open.blocks[1].text += " x";
        doc = typesetter.retypeset(open, std::move(doc));
      }
    }
    EXPECT_GT(count, script.blocks.size() / 7);
    open.blocks[1].text += " y";
    const std::uint64_t shaped = typesetter.shaped_count;
    doc = typesetter.retypeset(open, std::move(doc));
    EXPECT_EQ(typesetter.shaped_count, shaped + 1);
    expect_same(doc, shared_typesetter().typeset(open));

    auto made = steps.take();
    expect_same(made.document, shared_typesetter().typeset(script));
    typesetter.kept = std::move(made.kept);
    Touched touched = Touched::none();
    edit(script, random, touched);
    const Document again = typesetter.retypeset(script, std::move(made.document), touched);
    expect_same(again, shared_typesetter().typeset(script));
    if (::testing::Test::HasFatalFailure()) return;
  }
  // Steps stop fitting when the typesetter's Urdu face is not the script's.
  Random random{std::mt19937(3)};
  Script script = screenplay(random);
  script.settings.urdu_face = typesetter.urdu_face == vorlan_core::lang::UrduFace::Gulzar
                                  ? vorlan_core::lang::UrduFace::NotoNastaliq
                                  : vorlan_core::lang::UrduFace::Gulzar;
  EXPECT_FALSE(LayoutInSteps(typesetter, script).fits(typesetter));
}

TEST(Retypeset, AnyOtherDocumentGivesAWholeLayout) {
  Typesetter& incremental = incremental_typesetter();
  Random random{std::mt19937(11)};
  Script script = screenplay(random);
  const Document first = incremental.typeset(script);
  Document copy = first;
  script.blocks[3].text += " more words here";
  expect_same(incremental.retypeset(script, copy), shared_typesetter().typeset(script));
  script.blocks[4].text.insert(0, "Then ");
  expect_same(incremental.retypeset(script, first), shared_typesetter().typeset(script));
  Document doc = incremental.retypeset(script, Document{});
  for (auto change :
       {+[](Script& s) { s.settings.paper = vorlan_core::script::Paper::A4; },
        +[](Script& s) { s.settings.urdu_spacing = vorlan_core::lang::UrduSpacing::Loose; },
        +[](Script& s) { s.vocabulary.set(false, vorlan_core::lang::Keyword::More, "(MAS)"); },
        +[](Script& s) { s.settings.episode_header = true; }}) {
    change(script);
    doc = incremental.retypeset(script, std::move(doc));
    expect_same(doc, shared_typesetter().typeset(script));
  }
}

}  // namespace
}  // namespace vorlan_layout::typeset::testing
