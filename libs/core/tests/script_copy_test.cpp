/*
 * Checks that copy_into makes one script equal to another whatever the target held before. A table
 * of single edits is followed forwards, backwards, from an empty copy and from an empty source. A
 * long random sequence then updates the same copy over and over, so a mistake in one step cannot
 * hide behind a fresh start.
 */
#include <vorlan_core/script_copy.hpp>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vorlan_core::script {
namespace {

// Each text carries its index, so a block copied to the wrong place shows up as a difference.
// Blocks 0, 5, 10 and so on are headings.
Script numbered(std::size_t count) {
  Script s;
  for (std::size_t i = 0; i < count; ++i)
    s.blocks.push_back(Block::make(i % 5 ? ElementKind::Action : ElementKind::SceneHeading,
                                   "block " + std::to_string(i)));
  return s;
}

// Compares part by part, so that a failure names the part that was not carried over.
void expect_same(const Script& copy, const Script& source) {
  EXPECT_EQ(copy.blocks, source.blocks);
  EXPECT_EQ(copy.title_page, source.title_page);
  EXPECT_EQ(copy.profiles, source.profiles);
  EXPECT_EQ(copy.writing, source.writing);
  EXPECT_EQ(copy.vocabulary, source.vocabulary);
  EXPECT_EQ(copy.settings, source.settings);
}

TEST(ScriptCopy, EveryKindOfEditIsFollowed) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*edit)(Script&);
  };
  const Case cases[] = {
      {"typed in the middle", [](Script& s) { s.blocks[10].text += "x"; }},
      {"inserted at the start",
       [](Script& s) { s.blocks.insert(s.blocks.begin(), Block::make(ElementKind::Action, "a")); }},
      {"inserted in the middle",
       [](Script& s) {
         // Three equal blocks in a row, so their texts alone cannot tell them apart.
         s.blocks.insert(s.blocks.begin() + 7, 3, Block::make(ElementKind::Dialogue, "d"));
       }},
      {"appended", [](Script& s) { s.blocks.push_back(Block::make(ElementKind::Action, "z")); }},
      {"erased at the end", [](Script& s) { s.blocks.pop_back(); }},
      {"erased in the middle",
       [](Script& s) { s.blocks.erase(s.blocks.begin() + 3, s.blocks.begin() + 9); }},
      {"a block that repeats its neighbour erased",
       [](Script& s) {
         s.blocks[4] = s.blocks[5];
         s.blocks.erase(s.blocks.begin() + 4);
       }},
      {"replaced by fewer",
       [](Script& s) {
         // Ten blocks give way to one, leaving 11 of the 20.
         s.blocks.erase(s.blocks.begin() + 2, s.blocks.begin() + 12);
         s.blocks.insert(s.blocks.begin() + 2, Block::make(ElementKind::Action, "r"));
       }},
      {"everything gone", [](Script& s) { s.blocks.clear(); }},
      {"a note, a comment and a setting",
       [](Script& s) {
         // Leaves the number and the texts of the blocks unchanged; only annotations and parts
         // outside the block list differ.
         s.blocks[15].note = "note";
         s.blocks[16].comments.push_back(Comment{});
         s.settings.scene_numbers = !s.settings.scene_numbers;
         s.writing.push_back(WritingDay{});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The edits reach up to index 16, so the script must not be made much shorter.
    const Script before = numbered(20);
    Script after = before;
    c.edit(after);
    Script copy = before;
    copy_into(copy, after);
    expect_same(copy, after);
    // And back again, from an empty copy, and from an empty source.
    copy_into(copy, before);
    expect_same(copy, before);
    Script empty;
    copy_into(empty, after);
    expect_same(empty, after);
    copy_into(copy, Script{});
    expect_same(copy, Script{});
  }
}

TEST(ScriptCopy, ACopyFollowsRandomEditsOneAfterAnother) {
  // The seed is fixed and the standard defines this generator's output, so a failing step can be
  // repeated.
  std::mt19937 random(7);
  Script source = numbered(40);
  Script copy = source;
  for (int step = 0; step < 300; ++step) {
    const auto size = source.blocks.size();
    // May equal the size, which for an insertion means appending. The other edits skip that value,
    // because there is no block at it.
    const auto at = size ? random() % (size + 1) : 0;
    switch (random() % 4) {
      case 0:
        source.blocks.insert(source.blocks.begin() + static_cast<std::ptrdiff_t>(at),
                             Block::make(ElementKind::Action, std::to_string(random() % 3)));
        break;
      case 1:
        if (at < size) source.blocks.erase(source.blocks.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      case 2:
        if (at < size) source.blocks[at].text += std::to_string(random() % 3);
        break;
      default:
        if (at < size) source.blocks[at].kind = ElementKind::Dialogue;
        break;
    }
    // Starts from the result of the step before, not from a new copy.
    copy_into(copy, source);
    // Ends the test at the first difference, since later steps would only repeat it.
    ASSERT_EQ(copy.blocks, source.blocks) << "step " << step;
  }
}

}  // namespace
}  // namespace vorlan_core::script
