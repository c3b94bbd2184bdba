// The pure steps of a run: the prompt of each task, the speaker of a paragraph, the scene so far
// for "continue", and the paragraphs of a "continue" answer.
#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>
#include <vorlan_formats/fountain.hpp>

#include "ai/ai.hpp"

namespace vorlan::ai {
namespace {

using vorlan_core::element::ElementKind;
namespace text = vorlan_core::text;

// The words are made to follow "this" in the sentences of `prompt`. A lyric is described as
// dialogue. The switch has no default, which lets a compiler warn when a kind is added; the return
// after it covers a value not listed.
std::string_view kind_word(ElementKind kind) {
  switch (kind) {
    case ElementKind::SceneHeading:
      return "scene heading";
    case ElementKind::Action:
      return "action paragraph";
    case ElementKind::Character:
      return "character cue";
    case ElementKind::Parenthetical:
      return "parenthetical";
    case ElementKind::Dialogue:
    case ElementKind::Lyric:
      return "line of dialogue";
    case ElementKind::Transition:
      return "transition";
    case ElementKind::Shot:
      return "shot";
    case ElementKind::Centered:
      return "centred line";
  }
  return "paragraph";
}

}  // namespace

// This goes with the prompt as the system instruction. A model may still wrap its answer, so
// `clean_answer` in the client removes a code fence and surrounding quotes all the same.
const std::string_view kSystemInstruction =
    "You are a writing assistant inside Vorlan, a screenwriting app for English and Urdu "
    "scripts: feature films and Pakistani TV dramas. Answer with only the text asked for: no "
    "quotes around it, no preface, no notes, no explanation, no markdown. Urdu is always in Urdu "
    "script (Nastaliq letters), never in Roman letters, unless asked otherwise.";

// Tasks that must stay close to the given text have low values, 0.1 for a correction and 0.2 for a
// change of script; those that invent have high ones, up to 0.9 for a continuation. `prompt`
// returns the value along with the text.
float temperature(Task task) {
  switch (task) {
    case Task::RomanToUrdu:
      return 0.2f;
    case Task::Improve:
      return 0.7f;
    case Task::Shorten:
      return 0.5f;
    case Task::Correct:
      return 0.1f;
    case Task::Speech:
      return 0.8f;
    case Task::Translate:
      return 0.3f;
    case Task::Continue:
      return 0.9f;
  }
  return 0.5f;
}

// The result is one sentence of instruction, an empty line and then the text to work on. To
// improve dialogue by SARA, it begins "Improve this line of dialogue spoken by SARA in a
// screenplay".
std::pair<std::string, float> prompt(Task task, std::string_view body, ElementKind kind,
                                     const std::optional<std::string>& speaker,
                                     std::string_view context) {
  const std::string word(kind_word(kind));
  // The leading space belongs to this piece, so a missing speaker leaves no double space in the
  // sentence.
  const std::string by = speaker ? " spoken by " + *speaker : std::string();
  std::string sentence;
  switch (task) {
    case Task::RomanToUrdu:
      sentence =
          "Convert this Roman Urdu (Urdu written in English letters) into Urdu script, spelled "
          "correctly as an Urdu writer would. Keep words that are really English (names of apps "
          "and brands, technical words such as presentation or WhatsApp) in English letters, as "
          "Urdu scripts write them. Keep numbers and line breaks; use Urdu punctuation (۔ ، ؟) "
          "where Urdu uses it.";
      break;
    case Task::Improve:
      sentence = "Improve this " + word + by +
                 " in a screenplay: clearer, more vivid and more natural, keeping its meaning and "
                 "about its length, in the language it is written in.";
      break;
    case Task::Shorten:
      sentence = "Make this " + word + by +
                 " shorter and tighter, keeping what matters to the story, in the language it is "
                 "written in.";
      break;
    case Task::Correct:
      // The speaker is left out here, as a correction is not to touch the voice.
      sentence = "Correct the spelling, grammar and punctuation of this " + word +
                 ". Change nothing else: not the words chosen, not the voice, not the length.";
      break;
    case Task::Speech:
      sentence = "Rewrite this " + word + by +
                 " so it sounds like real speech for that character: natural rhythm, "
                 "contractions, the way people talk, in the language it is written in. Keep what "
                 "it says.";
      break;
    case Task::Translate: {
      // The target language follows from the text: one that reads right to left goes into English,
      // and anything else into Urdu.
      const bool urdu =
          vorlan_core::lang::detect_direction(body) == vorlan_core::lang::Direction::RightToLeft;
      sentence = "Translate this " + word + by + " into " +
                 (urdu ? std::string("English")
                       : std::string("Urdu, in Urdu script, as natural Pakistani Urdu (not a "
                                     "word-for-word translation)")) +
                 ". Keep character names as they are.";
      break;
    }
    case Task::Continue:
      sentence =
          "Here is a scene so far. Write its next few beats (about half a page): action and "
          "dialogue that move it on, in the script's own language and style. Do not repeat what "
          "is written, and do not start a new scene. Write in Fountain format: a character's "
          "name in capitals on its own line (start the line with @ for a name not in English "
          "letters), their dialogue on the lines under it, parentheticals in brackets under the "
          "name, action as plain paragraphs, and a blank line between elements.";
      // This task works on the scene so far, so the caller's `body` is dropped. The other tasks do
      // not use `context`.
      body = context;
      break;
  }
  return {sentence + "\n\n" + std::string(body), temperature(task)};
}

// Walks back from the block to the nearest character cue, passing over parentheticals, dialogue
// and lyrics. With a cue at 4, a parenthetical at 5 and dialogue at 6, block 6 gives the name at
// 4. An action or any other kind on the way ends the speech, and the result is nullopt.
std::optional<std::string> speaker(const vorlan_core::script::Script& script, std::size_t block) {
  const auto& blocks = script.blocks;
  // The start is one past the block and the test comes before the decrement, so index 0 is still
  // visited and the unsigned counter does not wrap inside the loop. A block beyond the end starts
  // from the last one.
  for (std::size_t i = std::min(block + 1, blocks.size()); i-- > 0;) {
    switch (blocks[i].kind) {
      case ElementKind::Character:
        return std::string(text::trim(vorlan_core::script::character_name(blocks[i].text)));
      case ElementKind::Parenthetical:
      case ElementKind::Dialogue:
      case ElementKind::Lyric:
        continue;
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

// Takes the blocks from the nearest scene heading at or before `block` up to and including
// `block`, and writes them as Fountain text, the format the "continue" prompt asks for in return.
std::string context(const vorlan_core::script::Script& script, std::size_t block) {
  const auto& blocks = script.blocks;
  if (blocks.empty()) return {};
  // The early return above matters here: with no blocks, `size() - 1` would wrap to a huge number.
  const std::size_t last = std::min(block, blocks.size() - 1);
  // Stays 0 when no heading is found, so the text then begins with the script's first block.
  std::size_t first = 0;
  for (std::size_t i = last + 1; i-- > 0;) {
    if (blocks[i].kind == ElementKind::SceneHeading) {
      first = i;
      break;
    }
  }
  vorlan_core::script::Script scene;
  // The end of the range is exclusive, hence the added one: a heading at 4 and a last block of 9
  // copy six blocks.
  scene.blocks.assign(blocks.begin() + std::ptrdiff_t(first),
                      blocks.begin() + std::ptrdiff_t(last) + 1);
  return vorlan_formats::fountain::write(scene);
}

// The order of the answer is kept. An answer with nothing but headings and blank blocks gives an
// empty list.
std::vector<vorlan_core::script::Block> beats(std::string_view answer) {
  auto parsed = vorlan_formats::fountain::parse(answer);
  std::vector<vorlan_core::script::Block> out;
  for (auto& b : parsed.blocks) {
    // The prompt asks for no new scene, but an answer may bring a heading anyway; it is dropped
    // and the blocks after it are kept.
    if (b.kind == ElementKind::SceneHeading || text::trim(b.text).empty()) continue;
    out.push_back(std::move(b));
  }
  return out;
}

}  // namespace vorlan::ai
