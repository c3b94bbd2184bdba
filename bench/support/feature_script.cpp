/*
 * Builds screenplays as lists of blocks from fixed tables of names, places and words, and makes an
 * edited copy of such a list. One `Random` is passed through a whole call, and sentences,
 * paragraphs and scenes take their numbers from it in turn, so a draw added, dropped or moved
 * changes what is generated after it. A season is several such scripts joined, each from its own
 * seed. The short scenes draw nothing: their text follows from the scene's index.
 */
#include "support/feature_script.hpp"

#include <array>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace vorlan_bench {
namespace {

using vorlan_core::script::Block;
using vorlan_core::script::ElementKind;

constexpr std::array<std::string_view, 12> kCast = {
    "MAYA",  "DANIEL", "AHMED",    "SARA",  "INSPECTOR ROSS", "MRS. HALE",
    "TOMMY", "ZARA",   "DR. KHAN", "LUCAS", "NADIA",          "OLD MAN"};
constexpr std::array<std::string_view, 14> kPlaces = {"MAYA'S APARTMENT - KITCHEN",
                                                      "POLICE STATION",
                                                      "HIGHWAY",
                                                      "DINER",
                                                      "HALE HOUSE",
                                                      "HOSPITAL - CORRIDOR",
                                                      "ROOFTOP",
                                                      "DANIEL'S CAR",
                                                      "MARKET",
                                                      "TRAIN STATION",
                                                      "SCHOOL GYM",
                                                      "HARBOUR",
                                                      "MOTEL ROOM",
                                                      "CHURCH"};
constexpr std::array<std::string_view, 7> kTimes = {"DAY",   "NIGHT",      "MORNING", "EVENING",
                                                    "LATER", "CONTINUOUS", "DUSK"};
// Repeats weight the draw: three entries in six give INT., two EXT. and one INT./EXT.
constexpr std::array<std::string_view, 6> kPrefixes = {"INT.", "EXT.",      "INT.",
                                                       "EXT.", "INT./EXT.", "INT."};
// The declared size has to match the entries: a missing one would be an empty view, and `sentence`
// reads the first character of its opening word.
constexpr std::array<std::string_view, 64> kWords = {
    "the",      "a",       "she",     "he",    "looks",   "at",        "door",   "window",
    "slowly",   "back",    "never",   "again", "we",      "you",       "know",   "what",
    "rain",     "light",   "across",  "table", "phone",   "rings",     "nobody", "answers",
    "I",        "can't",   "believe", "this",  "is",      "happening", "why",    "now",
    "keys",     "coffee",  "cold",    "hands", "shaking", "outside",   "car",    "engine",
    "quiet",    "tell",    "me",      "the",   "truth",   "it",        "was",    "an",
    "accident", "listen",  "to",      "them",  "they",    "will",      "come",   "for",
    "us",       "tonight", "turns",   "away",  "smiles",  "finally",   "enough", "yes"};
constexpr std::array<std::string_view, 8> kUrdu = {
    "کیا حال ہے؟",         "مجھے نہیں معلوم۔",        "وہ کل واپس آئے گا۔", "یہ سب کیا ہو رہا ہے؟",
    "چلو، دیر ہو رہی ہے۔", "میں نے تمہیں بتایا تھا۔", "بس، اب اور نہیں۔",   "شکریہ۔"};
constexpr std::array<std::string_view, 6> kParentheticals = {
    "(beat)", "(quietly)", "(into phone)", "(re: the keys)", "(smiling)", "(O.S.)"};
constexpr std::array<std::string_view, 3> kTransitions = {
    "CUT TO:", "DISSOLVE TO:", "SMASH CUT TO:"};

// The standard fixes the sequence of `std::mt19937`, and a plain remainder, unlike the library's
// distributions, adds nothing that varies between implementations. `below` needs `n` above 0.
struct Random {
  std::mt19937 engine;
  std::size_t below(std::size_t n) { return engine() % n; }
  bool chance(unsigned percent) { return below(100) < percent; }
};

std::string sentence(Random& random, std::size_t words) {
  std::string out;
  for (std::size_t k = 0; k < words; ++k) {
    std::string_view word = kWords[random.below(kWords.size())];
    if (k) out += ' ';
    if (k == 0) {
      out += static_cast<char>(word[0] >= 'a' && word[0] <= 'z' ? word[0] - 32 : word[0]);
      out += word.substr(1);
    } else {
      out += word;
    }
    if (k + 1 < words && random.chance(8)) out += ',';
  }
  out += random.chance(20) ? "?" : ".";
  return out;
}

// `max_words` must not be below `min_words`, as the difference is unsigned. Both ends can be
// drawn: 12 and 60 give 12 plus 0 to 48.
std::string paragraph(Random& random, std::size_t min_words, std::size_t max_words) {
  std::string out;
  std::size_t words = min_words + random.below(max_words - min_words + 1);
  while (words > 0) {
    // A sentence has 4 to 12 words, cut to what is left, so the last can be shorter: of 15 words,
    // a first sentence of 12 leaves one of 3.
    const std::size_t n = std::min<std::size_t>(words, 4 + random.below(9));
    if (!out.empty()) out += ' ';
    out += sentence(random, n);
    words -= n;
  }
  return out;
}

}  // namespace

vorlan_core::script::Script feature_script(std::size_t blocks, std::uint32_t seed) {
  Random random{std::mt19937(seed)};
  vorlan_core::script::Script script;
  auto& out = script.blocks;
  // The size is tested only before a scene and before a speech, so the list can run over: from one
  // short of `blocks`, a speech of four blocks and a transition end 4 past it. The spare places
  // cover that without a reallocation.
  out.reserve(blocks + 16);
  std::size_t scene = 0;
  while (out.size() < blocks) {
    ++scene;
    std::string heading(kPrefixes[random.below(kPrefixes.size())]);
    heading += ' ';
    heading += kPlaces[random.below(kPlaces.size())];
    heading += " - ";
    heading += kTimes[random.below(kTimes.size())];
    out.push_back(Block::make(ElementKind::SceneHeading, heading));
    out.push_back(Block::make(ElementKind::Action, paragraph(random, 12, 60)));
    // A scene has two or three players and some twenty paragraphs.
    const std::size_t first = random.below(kCast.size());
    const std::size_t players = 2 + random.below(2);
    const std::size_t speeches = 3 + random.below(10);
    for (std::size_t s = 0; s < speeches && out.size() < blocks; ++s) {
      // Players stand 5 places apart in the cast, which keeps them distinct among twelve names:
      // with `first` 10 and three players the choices are 10, 15 % 12 = 3 and 20 % 12 = 8.
      const std::string_view who = kCast[(first + random.below(players) * 5) % kCast.size()];
      std::string cue(who);
      if (random.chance(5)) cue += " (V.O.)";
      out.push_back(Block::make(ElementKind::Character, cue));
      if (random.chance(15)) {
        out.push_back(
            Block::make(ElementKind::Parenthetical,
                        std::string(kParentheticals[random.below(kParentheticals.size())])));
      }
      const bool urdu = random.chance(6);
      out.push_back(
          Block::make(ElementKind::Dialogue, urdu ? std::string(kUrdu[random.below(kUrdu.size())])
                                                  : paragraph(random, 3, 40)));
      if (random.chance(25))
        out.push_back(Block::make(ElementKind::Action, paragraph(random, 8, 45)));
    }
    if (random.chance(20)) {
      out.push_back(Block::make(ElementKind::Transition,
                                std::string(kTransitions[random.below(kTransitions.size())])));
    }
    if (scene == 1) out.front().story_day = 1;
  }
  // Only cuts, since the loop ends with at least `blocks`. The cut can fall inside a speech and
  // leave a cue last.
  out.resize(blocks);
  return script;
}

vorlan_core::script::Script short_scenes(std::size_t n) {
  using vorlan_core::script::Block;
  using vorlan_core::script::ElementKind;
  vorlan_core::script::Script s;
  for (std::size_t i = 0; i < n; ++i) {
    const auto k = std::to_string(i + 1);
    s.blocks.push_back(Block::make(ElementKind::SceneHeading,
                                   (i % 3 ? "INT. HOUSE " : "EXT. ROAD ") + k + " - NIGHT"));
    s.blocks.push_back(Block::make(ElementKind::Action, "Rain on the roof, a fan turning."));
    s.blocks.push_back(Block::make(ElementKind::Character, i % 2 ? "ASIF" : "SARA"));
    s.blocks.push_back(Block::make(ElementKind::Dialogue, "Then start with letter " + k + "."));
    // This scene's four blocks were just added, so the fourth from the end is its heading.
    if (i % 4 == 0) s.blocks[s.blocks.size() - 4].note = "A note.";
  }
  return s;
}

// The first script is made before the loop, so `copies` of 0 still gives one. Seeds run from 1 to
// `copies`.
vorlan_core::script::Script season_script(std::size_t copies, std::size_t blocks) {
  vorlan_core::script::Script script = feature_script(blocks, 1);
  script.blocks.reserve(copies * blocks);
  for (std::size_t k = 1; k < copies; ++k) {
    auto more = feature_script(blocks, static_cast<std::uint32_t>(k + 1)).blocks;
    std::move(more.begin(), more.end(), std::back_inserter(script.blocks));
  }
  return script;
}

// Works on a copy, and a list of fewer than 4 blocks comes back unedited. In each round of five
// kinds the addition comes before the cut, so the list never gets shorter than it began and
// `out.size() - 2` cannot wrap.
std::vector<Block> scattered_edits(const std::vector<Block>& blocks, std::size_t edits,
                                   std::uint32_t seed) {
  Random random{std::mt19937(seed)};
  std::vector<Block> out = blocks;
  if (out.size() < 4) return out;
  for (std::size_t e = 0; e < edits; ++e) {
    // Spread the edits evenly, with a little jitter, from the first page to the last.
    const std::size_t span = out.size() / (edits + 1);
    // For 3,000 blocks and 24 edits `span` is 120, so the first edit falls between 120 and 180.
    // `span` follows the current size, which earlier edits change.
    std::size_t at = (e + 1) * span + random.below(span / 2 + 1);
    at = std::min(at, out.size() - 2);
    switch (e % 5) {
      case 0: {  // a few words changed
        Block& b = out[at];
        const auto space = b.text.find(' ');
        b.text.insert(space == std::string::npos ? b.text.size() : space, " really");
        break;
      }
      case 1:  // a new paragraph
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at),
                   Block::make(ElementKind::Action, paragraph(random, 10, 30)));
        break;
      case 2:  // a paragraph cut
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      case 3: {  // a paragraph moved down a little
        Block moved = out[at];
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(at));
        // The list is already one shorter here, so a block from 10 lands at 13, past the three
        // that followed it. Near the end the size is the limit and the block goes last.
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(std::min(at + 3, out.size())),
                   std::move(moved));
        break;
      }
      case 4: {  // a paragraph split in two
        Block& b = out[at];
        const auto mid = b.text.find(". ");
        if (mid == std::string::npos) {
          b.text += " Then nothing.";
          break;
        }
        // The tail is copied out before the text is shortened, and `b` must not be used after the
        // insert, which can move the blocks. "One. Two." has `mid` 3 and gives "One." and "Two.",
        // without the space.
        Block tail = Block::make(b.kind, b.text.substr(mid + 2));
        b.text.resize(mid + 1);
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at + 1), std::move(tail));
        break;
      }
    }
  }
  return out;
}

}  // namespace vorlan_bench
