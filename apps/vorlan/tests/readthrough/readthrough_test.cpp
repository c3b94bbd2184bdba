/*
 * Checks how the read-through settles on a voice for the narrator and for a character, what jobs
 * and cost follow from the lines, and how the key, the player's speed and the error texts behave.
 * Voices and credits are written straight into the state instead of being fetched. The rules build
 * on each other: a character's voice depends on the narrator's, a job on the voice, and the cost
 * on the jobs less what the cache already holds. Two tests change environment variables, which
 * hold for the whole process, and unset them when done.
 */
#include "readthrough/readthrough.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <vorlan_core/script.hpp>
#include <vorlan_core/text.hpp>

#include "../support/child.hpp"
#include "interface/strings/strings.hpp"
#include "readthrough/estimate.hpp"
#include "readthrough/store.hpp"

namespace vorlan::readthrough {
namespace {

using eleven::Voice;
using lines::Character;
using lines::Narrator;

Voice voice(std::string id, std::string category = "premade", bool library = false) {
  Voice v;
  v.voice_id = id;
  v.name = "Name of " + id;
  v.category = std::move(category);
  v.library = library;
  return v;
}

// Without free_tier the credits are left as a new state has them, so the plan is not known.
ReadThrough with_voices(std::vector<Voice> list, std::optional<bool> free_tier = std::nullopt) {
  ReadThrough rt;
  rt.voices = Loaded<std::vector<Voice>>{std::move(list)};
  if (free_tier) rt.credits = Loaded<eleven::Credits>{{std::nullopt, 0, 10000, *free_tier}};
  return rt;
}

TEST(Voices, NarratorVoice) {
  ReadThrough none;
  EXPECT_EQ(none.narrator_voice(), std::nullopt);
  none.narrator = "unchecked";
  EXPECT_EQ(none.narrator_voice(), "unchecked");  // nothing to check it against

  auto rt = with_voices({voice("lib", "professional", true), voice("a"), voice("b")}, true);
  EXPECT_EQ(rt.narrator_voice(), "a");  // the first usable on the free tier
  rt.narrator = "b";
  EXPECT_EQ(rt.narrator_voice(), "b");
  rt.narrator = "not-in-list";
  EXPECT_EQ(rt.narrator_voice(), "not-in-list");
  // Listed but closed to the free tier, so the first usable voice steps in. The unlisted id above
  // stood, since the list says nothing against it.
  rt.narrator = "lib";
  EXPECT_EQ(rt.narrator_voice(), "a");
  rt.narrator = "b";
  rt.paid_only = {"b"};
  EXPECT_EQ(rt.narrator_voice(), "a");
}

TEST(Voices, CharactersGetAStableVoiceOtherThanTheNarrators) {
  auto rt = with_voices({voice("n"), voice("x"), voice("y"), voice("z")});
  rt.narrator = "n";
  const auto ali = rt.chosen_for("Ali");
  ASSERT_TRUE(ali.has_value());
  EXPECT_NE(*ali, "n");
  EXPECT_EQ(rt.chosen_for("ALI"), ali);
  // The pool is the usable voices in list order without the narrator's; the name's hash modulo its
  // size, here 3, picks one.
  const std::vector<std::string> candidates = {"x", "y", "z"};
  const auto hash = vorlan_core::text::fnv1a64("نادیہ");
  EXPECT_EQ(rt.chosen_for("نادیہ"), candidates[hash % 3]);

  // With only the narrator usable, characters share it.
  auto alone = with_voices({voice("n")});
  EXPECT_EQ(alone.chosen_for("ALI"), "n");
  EXPECT_EQ(ReadThrough{}.chosen_for("ALI"), std::nullopt);
}

TEST(Voices, ProfileVoices) {
  vorlan_core::script::Script script;
  script.profiles.push_back({"ALI", "", {}, "lib"});
  script.profiles.push_back({"SANA", "", {}, "new-voice"});
  auto rt = with_voices({voice("n"), voice("x"), voice("lib", "professional", true)}, false);
  rt.narrator = "n";
  EXPECT_EQ(rt.voice_of(script, Character{"ALI"}), "lib");         // paid plan
  EXPECT_EQ(rt.voice_of(script, Character{"SANA"}), "new-voice");  // not listed yet
  EXPECT_EQ(rt.voice_of(script, Narrator{}), "n");
  // With lib closed and n taken by the narrator only x is left, so the answer is x whatever the
  // hash.
  rt.credits = Loaded<eleven::Credits>{{std::nullopt, 0, 10000, true}};
  EXPECT_EQ(rt.voice_of(script, Character{"ALI"}), "x");  // free tier: a hashed choice
  rt.credits = NotYet{};
  rt.paid_only = {"lib"};
  EXPECT_EQ(rt.voice_of(script, Character{"ALI"}), "x");
}

TEST(Voices, JobsAndCost) {
  // The cache goes under a fresh folder, so the costs start with nothing kept.
  test::TempFolder dir;
  ::setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
  vorlan_core::script::Script script;
  auto rt = with_voices({voice("n")});
  rt.fast = true;
  // Fast changes the model of the first line only; the second, flagged true, stays on eleven_v4
  // and counts 4 for its four letters, not its eight bytes.
  const std::vector<lines::Line> said = {
      {"Seven c", Narrator{}, 0, false},
      {"سلام", Narrator{}, 1, true},
  };
  const auto jobs = rt.jobs(script, said);
  ASSERT_TRUE(jobs.has_value());
  EXPECT_EQ((*jobs)[0], (player::Job{"n", "eleven_flash_v2_5", "Seven c", std::nullopt, false}));
  EXPECT_EQ((*jobs)[1], (player::Job{"n", "eleven_v4", "سلام", std::nullopt, true}));
  Heard heard;
  EXPECT_EQ(cost(rt, script, said, heard), 4u + 4u);  // 7 fast characters count 4

  // Model, voice, flag and text must match those of the job for the line to drop out of the cost.
  store::keep("eleven_v4", "n", true, "سلام", "mp3");
  EXPECT_EQ(cost(rt, script, said, heard), 4u);
  store::keep("eleven_flash_v2_5", "n", false, "Seven c", "mp3");
  EXPECT_EQ(cost(rt, script, said, heard), 0u);

  // A folder left alone a while is looked at once a call, its lines' files not again; a line
  // removed there changes its time, and the cost follows.
  const auto folder = store::user_cache()->folder;
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(folder, old);
  EXPECT_EQ(cost(rt, script, said, heard), 0u);
  const auto kept = store::cache_path("eleven_v4", "n", true, "سلام").value();
  std::filesystem::rename(kept, folder / "aside");
  // The rename itself touches the folder's time, so it is set back to look unchanged.
  std::filesystem::last_write_time(folder, old);
  EXPECT_EQ(cost(rt, script, said, heard), 0u) << "kept while the folder's time stays";
  // A different time, though still an old one, has the folder looked at anew: the moved line costs
  // its 4 again, the other is still found.
  std::filesystem::last_write_time(folder, old + std::chrono::minutes(1));
  EXPECT_EQ(cost(rt, script, said, heard), 4u);

  EXPECT_EQ(ReadThrough{}.jobs(script, said), std::nullopt);  // no voice at all
  EXPECT_EQ(cost(ReadThrough{}, script, said, heard), std::nullopt);
  ::unsetenv("XDG_CACHE_HOME");
}

TEST(ReadThroughState, KeyIsReadOnceAndPlayerStartsWithTheClampedSpeed) {
  ::setenv("VORLAN_QA", "", 1);  // keeps the keyring out of it
  ReadThrough rt;
  EXPECT_EQ(rt.key(), std::nullopt);
  // That no key was found is remembered too.
  EXPECT_TRUE(rt.key_state.loaded);
  rt.key_state.text = "sk_kept";
  EXPECT_EQ(rt.key(), "sk_kept");  // not read again
  ::unsetenv("VORLAN_QA");

  rt.speed = 3.0f;
  EXPECT_EQ(rt.player().speed->load(), 2.0f);
  EXPECT_EQ(&rt.player(), &*rt.playback);
  EXPECT_EQ(clamp_speed(0.1f), 0.5f);
}

TEST(ReadThroughState, ErrorTexts) {
  EXPECT_EQ(error_text(i18n::EN, eleven::Quota{}), eleven::message(eleven::Quota{}));
  // The detail inside PaidPlan stays out of the text, while that of Other is the whole text.
  EXPECT_EQ(error_text(i18n::EN, eleven::PaidPlan{"not shown"}),
            eleven::message(eleven::PaidPlan{}));
  EXPECT_EQ(error_text(i18n::UR, eleven::Other{"HTTP 418"}), "HTTP 418");
  EXPECT_NE(error_text(i18n::UR, eleven::Busy{}), error_text(i18n::EN, eleven::Busy{}));
}

}  // namespace
}  // namespace vorlan::readthrough
