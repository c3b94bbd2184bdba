#include <vorlan_editor/editor.hpp>

#include "support.hpp"

#include <gtest/gtest.h>

namespace vorlan_editor {
namespace {

using namespace testing;
using vorlan_core::script::Profile;

Profile profile(std::string name, std::string note = {}, std::vector<std::string> also = {},
                std::optional<std::string> voice = std::nullopt) {
  return Profile{std::move(name), std::move(note), std::move(also), std::move(voice)};
}

Editor with_profiles(std::vector<Profile> profiles) {
  Editor e;
  e.script.profiles = std::move(profiles);
  return e;
}

TEST(Profiles, SetProfile) {
  Editor e;
  e.set_profile("  Ali (V.O.) ", "  ");  // blank note, no profile: nothing
  EXPECT_EQ(e.revision, 0u);
  e.set_profile("  Ali (V.O.) ", "Her brother.");
  EXPECT_EQ(e.script.profiles, std::vector<Profile>{profile("Ali", "Her brother.")});
  e.set_profile("ALI", "Her brother.");
  EXPECT_EQ(e.revision, 1u);
  e.set_profile("ALI", "");
  EXPECT_TRUE(e.script.profiles.empty());

  Editor v = with_profiles({profile("ALI", "note", {}, "Adam")});
  v.set_profile("Ali", "");
  EXPECT_EQ(v.script.profiles, std::vector<Profile>{profile("ALI", "", {}, "Adam")});
  EXPECT_TRUE(v.history.undo.empty());
}

// A note or a voice changes no block: the next retypeset is told nothing moved, and the counts
// follow without reading the script again.
TEST(Profiles, ANoteOrAVoiceTouchesNoBlock) {
  Editor e;
  e.script.blocks = {Block::make(ElementKind::Character, "ALI"),
                     Block::make(ElementKind::Dialogue, "Three words here.")};
  EXPECT_EQ(e.word_count(), 4u);
  (void)e.take_touched();
  e.set_profile("ALI", "Her brother.");
  EXPECT_EQ(e.take_touched(), vorlan_layout::typeset::Touched::none());
  e.set_voice("ALI", "Adam");
  EXPECT_EQ(e.take_touched(), vorlan_layout::typeset::Touched::none());
  // The tally is the one made before: a block changed behind its back shows it was not read again.
  e.script.blocks[1].text = "One.";
  EXPECT_EQ(e.word_count(), 4u);
  e.set_profile("ALI", "");
  EXPECT_EQ(e.word_count(), 4u);
}

TEST(Profiles, SetVoice) {
  Editor e = with_profiles({profile("ALI", "note", {}, "Adam")});
  e.set_voice("ALI", "Adam");
  e.set_voice("SANA", std::nullopt);
  EXPECT_EQ(e.revision, 0u);
  e.set_voice("ali", std::nullopt);  // the note keeps the profile
  EXPECT_EQ(e.script.profiles, std::vector<Profile>{profile("ALI", "note")});
  e.set_voice("SANA (O.S.)", "Bella");
  EXPECT_EQ(e.script.profiles.back(), profile("SANA", "", {}, "Bella"));
  e.set_voice("SANA", std::nullopt);
  EXPECT_EQ(e.script.profiles.size(), 1u);
  EXPECT_EQ(e.revision, 3u);
}

TEST(Profiles, LinkAbsorbsTheAliasProfile) {
  Editor e = with_profiles({
      profile("ALI", "Her brother.", {"ALLY"}),
      profile("علی", "Speaks softly.", {"Ali", "A.", "ally"}, "Adam"),
  });
  e.link_name("ALLY", "علی");  // the cue is one of the character's other names
  ASSERT_EQ(e.script.profiles.size(), 1u);
  EXPECT_EQ(e.script.profiles[0],
            profile("ALI", "Her brother.\n\nSpeaks softly.", {"ALLY", "علی", "A."}, "Adam"));
  EXPECT_EQ(e.revision, 1u);

  e.link_name("ALI", "ally");  // already linked: moves to the end, still a change
  EXPECT_EQ(e.script.profiles[0].also, (std::vector<std::string>{"علی", "A.", "ally"}));
  EXPECT_EQ(e.revision, 2u);
  e.link_name("ALI", "Ali");  // the same name in other letters: nothing
  e.link_name("", "X");
  EXPECT_EQ(e.revision, 2u);

  Editor fresh;
  fresh.link_name("SANA (V.O.)", "ثنا (cont'd)");
  EXPECT_EQ(fresh.script.profiles, std::vector<Profile>{profile("SANA", "", {"ثنا"})});
}

TEST(Profiles, Unlink) {
  Editor e = with_profiles({profile("ALI", " ", {"ALLY"}), profile("SANA", "", {"S."}, "Bella")});
  e.unlink_name("ALI", "nobody");
  EXPECT_EQ(e.revision, 0u);
  e.unlink_name("ali", "Ally");
  EXPECT_EQ(e.script.profiles, std::vector<Profile>{profile("SANA", "", {"S."}, "Bella")});
  e.unlink_name("SANA", "s.");
  EXPECT_EQ(e.script.profiles, std::vector<Profile>{profile("SANA", "", {}, "Bella")});
  EXPECT_EQ(e.revision, 2u);
}

}  // namespace
}  // namespace vorlan_editor
