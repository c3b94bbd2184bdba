// Generated scripts over every kind, mark and annotation Fountain carries:
// writing, reading and writing again must give the same text, and reading
// must give back the same blocks.
#include <vorlan_formats/fountain.hpp>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vorlan_formats::fountain {
namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::emphasis::Emphasis;
using vorlan_core::emphasis::Mark;
using vorlan_core::emphasis::Marks;
using vorlan_core::script::Block;
using vorlan_core::script::Script;
using vorlan_core::script::TitleField;
namespace emphasis = vorlan_core::emphasis;
using K = ElementKind;

// Words chosen to meet every rule of the reader: forcing characters, marker
// and escape characters, boneyard openers, headings, cues, title keys,
// transitions, notes, Urdu and accented letters. No word ends in a backslash
// or a slash: those move past a marker that follows them.
const std::vector<std::string> kWords = {"the",  "house", "walks", "Bob", "BOB", "ANN",   "INT.",
                                         "EXT.", "TO:",   "CUT",   "*",   "_",   "a*b",   "x_y",
                                         "/*",   "*/x",   "a\\b",  "\\*", "#",   "#5#",   "[[",
                                         "]]",   "^",     "~",     "@",   "!",   ">",     "<",
                                         "=",    "===",   "(",     ")",   ":",   "Note:", "احمد",
                                         "گھر",  "é",     "ÉMILE", "12A", "..."};
const std::vector<std::string> kUpper = {"BOB", "ANN",    "DR.", "NO", "(V.O.)",
                                         "2",   "O'NEIL", "#",   "^"};
const std::vector<std::string> kNoteWords = {"see", "[[", "]]", "#", "*", "_", "@", "TO:", "é"};
const std::vector<std::string> kKeys = {"Title",      "Credit",  "Author", "Source",
                                        "Draft date", "Contact", "Notes_2"};
const std::vector<std::string> kNumbers = {"1", "12A", "3.1", "B-2", "۱۲"};

struct Generator {
  std::mt19937 random;

  std::size_t below(std::size_t n) { return random() % n; }
  bool chance(int percent) { return static_cast<int>(below(100)) < percent; }
  const std::string& pick(const std::vector<std::string>& from) { return from[below(from.size())]; }

  // Words joined by single spaces; marks over whole words.
  std::string line(const std::vector<std::string>& from, std::size_t min_words, Marks& marks,
                   std::size_t offset) {
    const std::size_t count = min_words + below(5);
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
      if (i) out += " ";
      const std::size_t start = out.size();
      out += pick(from);
      if (chance(25)) {
        const Emphasis style{chance(50), chance(50), chance(40)};
        if (!style.plain()) marks.push_back(Mark{{offset + start, offset + out.size()}, style});
      }
    }
    return out;
  }

  std::string lines(std::size_t most, Marks& marks, std::size_t min_words = 1) {
    std::string out;
    const std::size_t count = 1 + below(most);
    for (std::size_t i = 0; i < count; ++i) {
      if (i) out += "\n";
      out += line(kWords, min_words, marks, out.size());
    }
    return out;
  }

  Block make(K kind, std::string text, Marks marks) {
    Block block = Block::make(kind, std::move(text));
    block.marks = std::move(marks);
    if (chance(15)) {
      // Notes are written as they are; only a boneyard opener is broken up.
      Marks unused;
      block.note = line(kNoteWords, 1, unused, 0) + "\n " + pick(kNoteWords);
    }
    return block;
  }

  void add_speech(std::vector<Block>& blocks) {
    Marks marks;
    std::string cue = chance(80) ? line(kUpper, 1, marks, 0) : line(kWords, 1, marks, 0);
    Block character = make(K::Character, cue, marks);
    character.dual = chance(20);
    blocks.push_back(character);
    K previous = K::Character;
    const std::size_t count = below(4);
    for (std::size_t i = 0; i < count; ++i) {
      marks.clear();
      // Two dialogue blocks in a row read back as one.
      if (previous != K::Dialogue && chance(70)) {
        blocks.push_back(make(K::Dialogue, lines(3, marks), marks));
        previous = K::Dialogue;
      } else {
        std::string text = "(" + line(kWords, 1, marks, 1) + ")";
        blocks.push_back(make(K::Parenthetical, text, marks));
        previous = K::Parenthetical;
      }
    }
    // A lyric ends the speech: nothing of the speech may follow it.
    if (chance(20)) {
      marks.clear();
      blocks.push_back(make(K::Lyric, line(kWords, 1, marks, 0), marks));
    }
  }

  Script script() {
    Script out;
    if (chance(50)) {
      const std::size_t fields = 1 + below(4);
      for (std::size_t i = 0; i < fields; ++i) {
        TitleField field = TitleField::make(pick(kKeys), "");
        field.value = lines(3, field.marks);
        out.title_page.fields.push_back(field);
      }
    }
    const std::size_t count = below(30);
    while (out.blocks.size() < count) {
      Marks marks;
      const std::size_t start = out.blocks.size();
      switch (below(9)) {
        case 0: {
          std::string text;
          if (chance(70)) {
            const std::string prefix =
                pick_of({"INT.", "EXT.", "I/E", "INT./EXT.", "اندرونی"}) + std::string(" ");
            text = prefix + line(kWords, 1, marks, prefix.size());
          } else {
            // A forced heading begins with a letter or digit: other headings
            // have no Fountain form.
            const std::string lead =
                pick_of({"the", "Bob", "ÉMILE", "12A", "گھر"}) + std::string(" ");
            text = lead + line(kWords, 1, marks, lead.size());
          }
          Block heading = make(K::SceneHeading, text, marks);
          if (chance(30)) heading.scene_number = pick(kNumbers);
          out.blocks.push_back(heading);
          break;
        }
        case 1:
        case 2:
          out.blocks.push_back(make(K::Action, lines(3, marks), marks));
          break;
        case 3:
        case 4:
          add_speech(out.blocks);
          break;
        case 5:
          out.blocks.push_back(make(
              K::Transition,
              chance(50) ? line(kUpper, 1, marks, 0) + " TO:" : line(kWords, 1, marks, 0), marks));
          break;
        case 6: {
          // A title card of two lines is one block.
          std::string text = line(kWords, 1, marks, 0);
          if (chance(40)) text += "\n" + line(kWords, 1, marks, text.size() + 1);
          out.blocks.push_back(make(K::Centered, text, marks));
          break;
        }
        case 7:
          out.blocks.push_back(make(K::Lyric, line(kWords, 1, marks, 0), marks));
          break;
        case 8:
          out.blocks.push_back(make(K::Shot, line(kUpper, 1, marks, 0), marks));
          break;
      }
      if (chance(12)) out.blocks[start].page_break_before = true;
    }
    return out;
  }

  std::string pick_of(std::initializer_list<const char*> from) {
    return *(from.begin() + below(from.size()));
  }
};

std::string normal_note(std::string_view note) {
  std::string out;
  std::size_t start = 0;
  while (start <= note.size()) {
    std::size_t end = note.find('\n', start);
    if (end == std::string_view::npos) end = note.size();
    std::string line(vorlan_core::text::trim(note.substr(start, end - start)));
    // "]]" would end the note: it is written apart.
    for (std::size_t at = line.find("]]"); at != std::string::npos; at = line.find("]]", at)) {
      line.insert(at + 1, " ");
    }
    if (!line.empty()) {
      if (!out.empty()) out += "\n";
      out += line;
    }
    start = end + 1;
  }
  return out;
}

TEST(FountainRoundTrip, GeneratedScripts) {
  Generator generate{std::mt19937(20240601)};
  for (int round = 0; round < 400; ++round) {
    const Script script = generate.script();
    const std::string written = write(script);
    SCOPED_TRACE(written);
    const Script read = parse(written);
    // Writing what was read gives the same text, and that text is a fixed point.
    const std::string again = write(read);
    ASSERT_EQ(again, written);
    ASSERT_EQ(write(parse(again)), again);

    ASSERT_EQ(read.title_page.fields.size(), script.title_page.fields.size());
    for (std::size_t i = 0; i < script.title_page.fields.size(); ++i) {
      const TitleField& want = script.title_page.fields[i];
      const TitleField& got = read.title_page.fields[i];
      EXPECT_EQ(got.key, want.key);
      EXPECT_EQ(got.value, want.value);
      EXPECT_EQ(emphasis::runs(got.value.size(), got.marks),
                emphasis::runs(want.value.size(), want.marks));
    }

    ASSERT_EQ(read.blocks.size(), script.blocks.size());
    for (std::size_t i = 0; i < script.blocks.size(); ++i) {
      SCOPED_TRACE(i);
      const Block& want = script.blocks[i];
      const Block& got = read.blocks[i];
      // No Fountain line reads as a shot; it comes back as action.
      EXPECT_EQ(got.kind, want.kind == K::Shot ? K::Action : want.kind);
      EXPECT_EQ(got.text, want.text);
      EXPECT_EQ(emphasis::runs(got.text.size(), got.marks),
                emphasis::runs(want.text.size(), want.marks));
      EXPECT_EQ(got.dual, want.dual);
      const bool in_speech = want.kind == K::Parenthetical || want.kind == K::Dialogue;
      EXPECT_EQ(got.page_break_before, want.page_break_before && !in_speech);
      EXPECT_EQ(got.scene_number, want.scene_number);
      EXPECT_EQ(got.note, normal_note(want.note));
    }
  }
}

}  // namespace
}  // namespace vorlan_formats::fountain
