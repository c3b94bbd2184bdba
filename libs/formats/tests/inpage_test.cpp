#include <vorlan_formats/inpage.hpp>

#include <gtest/gtest.h>

#include <random>

namespace vorlan_formats::inpage {
namespace {

namespace core = vorlan_core;
using core::element::ElementKind;
using Lines = std::vector<std::string>;
using ByteList = std::vector<std::uint8_t>;

// InPage bytes of a text in the ASCII and Urdu letters the tests use.
ByteList urdu(std::u32string_view chars) {
  ByteList out;
  for (const char32_t c : chars) {
    bool found = false;
    for (unsigned code = 0; code < 256 && !found; ++code) {
      if (character(static_cast<std::uint8_t>(code)) == c && c >= 0x80) {
        out.push_back(0x04);
        out.push_back(static_cast<std::uint8_t>(code));
        found = true;
      }
    }
    if (!found) out.push_back(static_cast<std::uint8_t>(c));
  }
  return out;
}

// A file: some leading bytes, then for each stream a marker and its records.
struct File {
  ByteList bytes = ByteList(40, 0xAB);

  File& marker() {
    for (const std::uint8_t b : {0x0D, 0, 0, 0, 0, 0}) bytes.push_back(b);
    return *this;
  }
  File& header(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
  }
  File& raw(const ByteList& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  // A record whose text ends in 0x0D; the length's high half is noise.
  File& record(ByteList text, std::uint32_t high = 0x00370000) {
    text.push_back(0x0D);
    header(high | static_cast<std::uint32_t>(text.size()));
    return raw(text);
  }
};

std::string utf8(std::u32string_view chars) {
  std::string out;
  for (const char32_t c : chars) core::text::append_utf8(out, c);
  return out;
}

TEST(InPage, CodeTable) {
  struct Case {
    std::uint8_t code;
    char32_t want;
  };
  const Case cases[] = {
      {0x81, U'\u0627'},
      {0x82, U'\u0628'},
      {0x83, U'\u067E'},
      {0x88, U'\u0686'},
      {0x8C, U'\u0688'},
      {0x8F, U'\u0691'},
      {0x98, U'\u0639'},
      {0x9C, U'\u06A9'},
      {0x9D, U'\u06AF'},
      {0xAF, U'\u06AF'},  // gaf twice
      {0xA1, U'\u06BA'},
      {0xBA, U'\u06BA'},  // noon ghunna twice
      {0xA4, U'\u06CC'},
      {0xA5, U'\u06D2'},
      {0xA6, U'\u06C1'},
      {0xA7, U'\u06BE'},
      {0xA8, U'\u064D'},
      {0xB0, U'\u0656'},
      {0xB3, U'\u0653'},
      {0xB6, U'\u0624'},
      {0xB8, U'\u064A'},
      {0xBB, U'\u06BB'},
      {0xBD, U'\u0670'},
      {0xBF, U'\u0654'},
      {0xC8, U'\u0622'},
      {0xCB, U'\uFDF2'},
      {0xCF, U'\u0614'},
      {0xD0, U'\u06F0'},
      {0xD5, U'\u06F5'},
      {0xD9, U'\u06F9'},
      {0xDA, U'!'},
      {0xDE, U'\u066A'},
      {0xDF, U'/'},
      {0xE0, U'\u2026'},
      {0xE1, U')'},
      {0xE2, U'('},
      {0xE4, U'+'},
      {0xE9, U':'},
      {0xEA, U'\u061B'},
      {0xED, U'\u060C'},
      {0xCC, U'\u061F'},
      {0xCE, U'\u061F'},
      {0xEE, U'\u061F'},
      {0xEF, U'\u00F7'},
      {0xF3, U'\u06D4'},
      {0xF5, U'\u2212'},
      {0xF8, U'\u0610'},
      {0xF9, U'\u066B'},
      {0xFC, U'.'},
      {0xFE, U'\u2019'},
      {0x3A, U'^'},
      {0x20, U' '},
      {0x0D, U'\r'},
      {0x09, U'\t'},
      // unknown codes
      {0x00, U'\uFFFD'},
      {0x08, U'\uFFFD'},
      {0x0E, U'\uFFFD'},
      {0x21, U'\uFFFD'},
      {0x39, U'\uFFFD'},
      {0x3B, U'\uFFFD'},
      {0x41, U'\uFFFD'},
      {0x80, U'\uFFFD'},
      {0xB1, U'\uFFFD'},
      {0xB2, U'\uFFFD'},
      {0xB7, U'\uFFFD'},
      {0xBC, U'\uFFFD'},
      {0xC0, U'\uFFFD'},
      {0xC6, U'\uFFFD'},
      {0xE5, U'\uFFFD'},
      {0xF0, U'\uFFFD'},
      {0xFF, U'\uFFFD'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(static_cast<std::uint32_t>(character(c.code)), static_cast<std::uint32_t>(c.want));
  }
}

TEST(InPage, Paragraph) {
  struct Case {
    ByteList bytes;
    std::string want;
  };
  const Case cases[] = {
      {{0x04, 0x81, 0x04, 0x82}, "\u0627\u0628"},
      {{0x04, 0x3A}, "^"},
      {{0x04, 0xE9}, ":"},
      {{0x04, 0x41}, "\uFFFD"},
      {{'a', 0x04}, "a"},                        // a lone lead byte at the end
      {{'a', 0x0D, 'b', 0x0A, 'c'}, "a\nb\nc"},  // 0x0D is a paragraph end
      {{0x09, 0x0B, 0x0C, ' ', '~', 0xE9, 0xFE}, "\t\v\f ~\u00e9\u00fe"},  // Latin-1
      {{0x00, 0x03, 0x05, 0x08, 0x0E, 0x1F, 0xFF, 'x'}, "x"},              // dropped
      {{0x04, 0x04, 0x04, 0x20}, "\uFFFD "},
      // Bytes outside a pair are Windows-1252: an ellipsis and two dashes,
      // not C1 controls; the code page's five holes keep their values.
      {{0x85, 0x96, 0x97, 0x81}, "\u2026\u2013\u2014\u0081"},
      // Digits are stored in drawing order; they read back in reading order,
      // the separators inside a number with them. Latin digits are stored as read.
      {{0x04, 0xD6, 0x04, 0xD1, 0x04, 0xD9, 0x04, 0xD1}, "\u06F1\u06F9\u06F1\u06F6"},
      {{0x04, 0xD0, 0x04, 0xD3, 0x04, 0x20, 0x04, 0x8B}, "\u06F3\u06F0 \u062F"},
      {{0x04, 0xD0, 0x04, 0xD3, 0x04, 0xDF, 0x04, 0xD2, 0x04, 0xD1}, "\u06F1\u06F2/\u06F3\u06F0"},
      {{0x04, 0xD1, 0x04, 0xD2, 0x04, 0xFC, 0x04, 0xD3}, "\u06F3.\u06F2\u06F1"},
      // A separator that ends the number stays where it is.
      {{0x04, 0xD1, 0x04, 0xD2, 0x04, 0xFC, 0x04, 0x20, 0x04, 0xD3}, "\u06F2\u06F1. \u06F3"},
      {{0x04, 0xD1, 0x04, 0xD2, 0x04, 0xFC}, "\u06F2\u06F1."},
      {{'1', '2'}, "12"},
      // One code serves hamza on its seat and standalone hamza: at the end of
      // a word it is the standalone one.
      // ...عرائ and a space: the word ends.
      {{0x04, 0x98, 0x04, 0x8E, 0x04, 0x81, 0x04, 0xA3, 0x04, 0x20}, "\u0639\u0631\u0627\u0621 "},
      {{0x04, 0x81, 0x04, 0xA3}, "\u0627\u0621"},
      // جائز: a letter follows, past a vowel mark too.
      {{0x04, 0x87, 0x04, 0x81, 0x04, 0xA3, 0x04, 0x90}, "\u062C\u0627\u0626\u0632"},
      {{0x04, 0xA3, 0x04, 0xAA, 0x04, 0xA4}, "\u0626\u0650\u06CC"},
      // The year mark after a number.
      {{0x04, 0xD5, 0x04, 0xD1, 0x04, 0xD9, 0x04, 0xD1, 0x04, 0xA3},
       "\u06F1\u06F9\u06F1\u06F5\u0621"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(paragraph(c.bytes), c.want);
  }
}

TEST(InPage, RecordScan) {
  const std::string ab = utf8(U"\u0627\u0628");
  struct Case {
    std::string_view name;
    File file;
    std::optional<Lines> want;
  };
  File split;
  split.marker().record(urdu(U"\u0627\u0628")).record({'x', 0x0D, 'y', ' ', ' '});
  File resumed;  // a record without its final 0x0D: search again from its text
  resumed.marker().header(3).raw({'b', 'a', 'd'}).marker().record({'o', 'k'});
  File zero;
  zero.marker().header(0).raw({1, 2, 3, 4, 5, 6}).marker().record({'z'});
  File ended;
  ended.marker().record({'a'}).header(0).raw({0x00, 0xFF, 0xFF, 0xFF, 0xFF}).marker().record({'b'});
  File stop;
  stop.marker().record({'a'}).header(0xFFFFFFFF).marker().record({'b'});
  File past_end;
  past_end.marker().record({'a'}).header(500).raw({'b', 'c', 0x0D});
  File streams;
  streams.marker().record({'a'}).raw({9, 9, 9}).marker().record({'b'});
  File blank_then_fallback;
  blank_then_fallback.marker().record({' ', 0x0D, ' '});
  File empty;
  empty.bytes.clear();
  const Case cases[] = {
      {"bare 0x0D splits; trailing blanks go", split, Lines{ab, "x", "y"}},
      {"resumed", resumed, Lines{"ok"}},
      {"zero length resumes", zero, Lines{"z"}},
      {"zero length end mark", ended, Lines{"a"}},
      {"end header", stop, Lines{"a"}},
      {"past the end", past_end, Lines{"a"}},
      {"after a stream the search goes on", streams, Lines{"a"}},
      {"blank records only", blank_then_fallback, std::nullopt},
      {"empty file", empty, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_file(c.file.bytes), c.want);
  }
}

TEST(InPage, AllocationTablesAreCutOut) {
  ByteList table(2048, 0);
  for (std::uint32_t i = 0; i < 128; ++i) {
    const std::uint32_t v = i < 20 ? i + 1 : i == 20 ? 0xFFFFFFFE : 0xFFFFFFFF;
    for (int b = 0; b < 4; ++b) table[i * 4 + b] = static_cast<std::uint8_t>(v >> (8 * b));
  }
  // The table falls in the middle of a record: once it is removed the record reads whole.
  File file;
  file.marker().header(5).raw({'a', 'b'}).raw(table).raw({'c', 'd', 0x0D});
  EXPECT_EQ(decode_file(file.bytes), (Lines{"abcd"}));
  // A near copy stays, and breaks the record.
  ByteList near = table;
  near[2047] = 1;
  File kept;
  kept.marker().header(5).raw({'a', 'b'}).raw(near).raw({'c', 'd', 0x0D});
  EXPECT_EQ(decode_file(kept.bytes), std::nullopt);
}

ByteList utf16(std::u32string_view chars, bool odd) {
  ByteList out(odd ? 1 : 0, 0x00);
  for (const char32_t c : chars) {
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return out;
}

TEST(InPage, Utf16Fallback) {
  const std::u32string nineteen(19, U'\u0628');
  const std::u32string twenty(20, U'\u0628');
  EXPECT_EQ(decode_file(utf16(nineteen, false)), std::nullopt);
  EXPECT_EQ(decode_file(utf16(twenty, false)), (Lines{utf8(twenty)}));
  EXPECT_EQ(decode_file(utf16(twenty, true)), (Lines{utf8(twenty)}));

  // Runs from the first to the last with two letters, short runs dropped, split
  // at CR and LF and trimmed; the junk unit U+0001 breaks runs.
  std::u32string text = U"ab\u0001 \u0627\u0628 one\r\n \u0628\u0628 two \u0001xy\u0001";
  text += U"mid\u0001" + std::u32string(16, U'\u0627') + U"\u0001tail";
  EXPECT_EQ(unicode_text(utf16(text, false)),
            (Lines{utf8(U"\u0627\u0628 one"), "", utf8(U"\u0628\u0628 two"), "mid",
                   utf8(std::u32string(16, U'\u0627'))}));
  // A surrogate is a break, not text.
  EXPECT_EQ(
      unicode_text(
          utf16(std::u32string(10, U'\u0628') + U"\xD800" + std::u32string(10, U'\u0628'), false))
          ->size(),
      2u);
}

TEST(InPage, PastedText) {
  EXPECT_EQ(decode_text("plain text"), std::nullopt);
  // Clipboard text arrives as Windows-1252: U+201A is byte 0x82, bē.
  EXPECT_EQ(decode_text("\x04\u0081\x04\u201A\r\x04\u00e9"), utf8(U"\u0627\u0628\n:"));
  EXPECT_EQ(decode_text("\x04\u20AC x\u0100"), "\uFFFD x");  // € is code 0x80; Ā has no byte
}

TEST(InPage, LinesToBlocks) {
  struct Want {
    ElementKind kind;
    std::string text;
  };
  const auto blocks_of = [](const Lines& lines) {
    std::vector<Want> out;
    for (const auto& b : script(lines).blocks) out.push_back({b.kind, b.text});
    return out;
  };
  const Lines lines = {
      "  int. house - day ",
      "منظر ۱ گھر",
      "EXT/INT. not a prefix",
      "احمد: (آہستہ) چلو",
      "SARA:",
      "INT. read as speech",
      "ONE TWO THREE FOUR: action",
      "Mr. Smith: action",
      "Agent 7: action",
      "علی：",
      "(رک کر)",
      "after the parenthetical",
      "BEN:",
      "",
      "blank line ended the cue",
      ": no name",
  };
  const std::vector<Want> want = {
      {ElementKind::SceneHeading, "int. house - day"},
      {ElementKind::SceneHeading, "منظر ۱ گھر"},
      {ElementKind::Action, "EXT/INT. not a prefix"},
      {ElementKind::Character, "احمد"},
      {ElementKind::Parenthetical, "(آہستہ)"},
      {ElementKind::Dialogue, "چلو"},
      {ElementKind::Character, "SARA"},
      {ElementKind::Dialogue, "INT. read as speech"},
      {ElementKind::Action, "ONE TWO THREE FOUR: action"},
      {ElementKind::Action, "Mr. Smith: action"},
      {ElementKind::Action, "Agent 7: action"},
      {ElementKind::Character, "علی"},
      {ElementKind::Parenthetical, "(رک کر)"},
      {ElementKind::Action, "after the parenthetical"},
      {ElementKind::Character, "BEN"},
      {ElementKind::Action, "blank line ended the cue"},
      {ElementKind::Action, ": no name"},
  };
  const auto got = blocks_of(lines);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_EQ(got[i].text, want[i].text);
  }
  const auto nothing = script({"", "  "});
  ASSERT_EQ(nothing.blocks.size(), 1u);
  EXPECT_EQ(nothing.blocks[0], core::script::Block::make(ElementKind::SceneHeading, ""));
  EXPECT_TRUE(nothing.title_page.fields.empty());
  EXPECT_EQ(nothing.settings, core::script::ScriptSettings{});
}

TEST(InPage, ErrorText) {
  EXPECT_EQ(message(Error::NoText),
            "no InPage text found: open the file in InPage, then copy the text or save it as text");
}

// Random and mutated files, hostile record chains included: every one answers.
TEST(InPage, FuzzEveryInputGetsAnAnswer) {
  File seed;
  seed.marker().record(urdu(U"\u0627\u0628 \u0633: (x) y")).record({'a', 0x0D, 'b'});
  seed.marker().header(0).raw({0x00, 0xFF, 0xFF, 0xFF, 0xFF});
  const ByteList wide = utf16(std::u32string(30, U'\u0628') + U"\r\nabc", true);
  std::mt19937 rng(7);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
  int found = 0;
  for (int i = 0; i < 4000; ++i) {
    ByteList input;
    if (i % 8 == 0) {
      input.resize(pick(600));
      for (auto& b : input) b = static_cast<std::uint8_t>(rng());
    } else {
      input = i % 2 ? seed.bytes : wide;
      for (std::size_t edits = 1 + pick(5); edits > 0; --edits) {
        const std::size_t at = pick(input.size());
        switch (pick(4)) {
          case 0:
            if (at < input.size()) input[at] = static_cast<std::uint8_t>(rng());
            break;
          case 1:
            input.resize(at);
            break;
          case 2:  // a record header of any length, 0xFFFF included
            for (int k = 0; k < 4; ++k)
              input.insert(input.begin() + at, static_cast<std::uint8_t>(rng()));
            break;
          case 3:
            for (std::uint8_t b : {0x0D, 0, 0, 0, 0, 0}) input.insert(input.begin() + at, b);
            break;
          default:
            input.insert(input.begin() + at, input.begin(), input.begin() + pick(at));
        }
      }
    }
    const auto lines = decode_file(input);
    if (lines) {
      ++found;
      EXPECT_FALSE(script(*lines).blocks.empty());
    }
    std::string pasted(input.begin(), input.end());
    (void)decode_text("\x04" + pasted);
  }
  EXPECT_GT(found, 0);
}

}  // namespace
}  // namespace vorlan_formats::inpage
