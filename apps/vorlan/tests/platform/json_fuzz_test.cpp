// Random and mutated input for the JSON reader: it must never crash, hang or recurse deeply, and
// whatever it accepts must survive being written out and read again. Seeded, so a failure repeats.
#include "platform/json/json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <string>

namespace vorlan::json {
namespace {

// Only for finite numbers; `ok` turns false when a value cannot be written as JSON.
void write(const Json& json, std::string& out, bool& ok) {
  if (json.is_null()) {
    out += "null";
  } else if (const auto* b = json.as_bool()) {
    out += *b ? "true" : "false";
  } else if (const auto* n = json.as_number()) {
    // A literal such as 1e400 reads as infinity, which JSON cannot express. Nothing here sets ok
    // back to true, so one such number at any depth spoils the whole text and the caller must drop
    // it.
    if (!std::isfinite(*n)) {
      ok = false;
      return;
    }
    char buffer[64];
    // Without a precision, to_chars gives the shortest digits that read back as the same double,
    // which the round trip relies on. They fit easily in 64 bytes.
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, *n).ptr);
  } else if (const auto* s = json.as_string()) {
    out += quote(*s);
  } else if (const auto* items = json.as_array()) {
    out += '[';
    for (std::size_t i = 0; i < items->size(); ++i) {
      if (i) out += ',';
      write((*items)[i], out, ok);
    }
    out += ']';
  } else if (const auto* members = json.as_object()) {
    out += '{';
    for (std::size_t i = 0; i < members->size(); ++i) {
      if (i) out += ',';
      // Members go out in stored order, duplicates included, because equality compares them in
      // order.
      out += quote((*members)[i].name) + ':';
      write((*members)[i].value, out, ok);
    }
    out += '}';
  }
}

// NaN differs from itself, so a tree holding one could not pass the equality checks in check. An
// infinity does not count here.
bool has_nan(const Json& json) {
  if (const auto* n = json.as_number()) return std::isnan(*n);
  if (const auto* items = json.as_array()) {
    for (const Json& item : *items) {
      if (has_nan(item)) return true;
    }
  }
  if (const auto* members = json.as_object()) {
    for (const Member& member : *members) {
      if (has_nan(member.value)) return true;
    }
  }
  return false;
}

// Reads the text as a whole and again through a Parser that stops after one value, then writes an
// accepted value out and reads that too. Refused text only has to leave the depth at zero. A
// failed ASSERT here ends just this call, so the loops in the tests go on.
void check(const std::string& text) {
  const auto value = parse(text);
  // A caller reading only the leading value gets the same value.
  Parser parser{text};
  const auto leading = parser.value();
  EXPECT_EQ(parser.depth, 0u);
  // A leading value may be readable where the whole text is not, as in "1 2", so after a refusal
  // there is nothing to compare.
  if (!value) return;
  ASSERT_TRUE(leading) << text;
  EXPECT_FALSE(has_nan(*value)) << text;
  EXPECT_EQ(*leading, *value) << text;

  std::string written;
  bool ok = true;
  write(*value, written, ok);
  if (!ok) return;
  const auto again = parse(written);
  ASSERT_TRUE(again) << text << "\nwritten as\n" << written;
  EXPECT_EQ(*again, *value) << text;
}

// Pieces that make the reader take its various paths.
const std::string_view kTokens[] = {
    "{",
    "}",
    "[",
    "]",
    ",",
    ":",
    "\"",
    "\\",
    "\\u",
    "\\ud83d",
    "\\ude00",
    "\\n",
    "true",
    "false",
    "null",
    "0",
    "1",
    "-",
    "+",
    ".",
    "e",
    "E",
    "1e400",
    "\"a\"",
    " ",
    "\n",
    "\f",
    "\t",
    "\xc3\xa9",
    "\xff",
    "\xed\xa0\x80",
    "\xf0\x9f\x98\x80",
    "x",
    "\"k\":",
    std::string_view("\0", 1),
};

// Each seed must be valid JSON: MutatedAnswers asserts that before it starts editing.
const std::string_view kSeeds[] = {
    R"({"version":"1.4.2","url":"https://example.org/v.AppImage","sha256":"00ff","notes":["a","b"]})",
    R"({"candidates":[{"content":{"parts":[{"text":"\u0627\u0631\u062f\u0648\n"}],"role":"model"}}]})",
    R"([1,-2.5e-3,0.0,1e308,true,false,null,"\"\\\/\b\f\n\r\t",{"a":{"b":{"c":[[[]]]}}}])",
    R"({"voices":[{"voice_id":"x1","name":"Zara","labels":{"accent":"pk"}},{"voice_id":"x2"}]})",
};

TEST(JsonFuzz, RandomTokens) {
  std::mt19937 random(20240611);
  // Both bounds of the distribution are inclusive, hence the - 1.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kTokens) - 1);
  std::uniform_int_distribution<int> length(1, 40);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int i = length(random); i > 0; --i) text += kTokens[pick(random)];
    check(text);
  }
}

// A random value of at most `depth` levels of arrays and objects, and its nesting depth.
Json random_value(std::mt19937& random, int depth, std::size_t& deepest, std::size_t level = 0) {
  // The value is only raised here, so the caller sets it to zero before each new tree.
  deepest = std::max(deepest, level);
  // These are all well-formed UTF-8. quote repairs ill-formed bytes, and the value read back would
  // then differ from the one written.
  static const std::string_view kTexts[] = {
      "", "a", "\"\\/", "\x01\x1f\n", "\u00e9", "\U0001F600", "\u0627\u0631\u062f\u0648"};
  static const double kNumbers[] = {0, -0.0, 1, -1, 0.5, 1e-300, 12345.678, -2.5e300};
  // With no depth left only cases 0 to 4 come up, so the result is a scalar and the recursion
  // ends. Two cases give a string, which makes strings about twice as likely as the other kinds.
  switch (random() % (depth > 0 ? 7 : 5)) {
    case 0:
      return Json{};
    case 1:
      return Json{random() % 2 == 0};
    case 2:
      return Json{kNumbers[random() % std::size(kNumbers)]};
    case 3:
    case 4:
      return Json{std::string(kTexts[random() % std::size(kTexts)])};
    case 5: {
      Json::Array items;
      for (int i = random() % 4; i > 0; --i) {
        items.push_back(random_value(random, depth - 1, deepest, level + 1));
      }
      // Needed for an empty array, where the loop never ran: [] at level 0 still makes one level.
      deepest = std::max(deepest, level + 1);
      return Json{std::move(items)};
    }
    default: {
      Json::Object members;
      for (int i = random() % 4; i > 0; --i) {
        // Braces evaluate from left to right, so the name is drawn before the value and the
        // sequence of random numbers stays the same on every compiler.
        members.push_back(Member{std::string(kTexts[random() % std::size(kTexts)]),
                                 random_value(random, depth - 1, deepest, level + 1)});
      }
      deepest = std::max(deepest, level + 1);
      return Json{std::move(members)};
    }
  }
}

// The same JSON with random blanks around the punctuation.
std::string spaced(const std::string& compact, std::mt19937& random) {
  static const char kBlanks[] = {' ', '\t', '\n', '\r', '\f'};
  std::string out;
  bool in_string = false;
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    const bool structural = std::string_view("[]{},:").find(c) != std::string_view::npos;
    // Punctuation inside a string is part of its value, and a blank added there would change it.
    if (!in_string && structural && random() % 2 == 0) {
      out += kBlanks[random() % std::size(kBlanks)];
    }
    out += c;
    if (!in_string && structural && random() % 2 == 0) {
      out += kBlanks[random() % std::size(kBlanks)];
    }
    // The escaped character is copied along with its backslash, so \" does not end the string.
    // Text from write has no unfinished escape, so ++i stays inside it.
    if (in_string && c == '\\') {
      out += compact[++i];
    } else if (c == '"') {
      in_string = !in_string;
    }
  }
  return out;
}

// The value inside `levels` more arrays and objects, each with a scalar beside it.
Json wrapped(Json value, std::size_t levels, std::mt19937& random) {
  std::size_t ignored = 0;
  for (std::size_t i = 0; i < levels; ++i) {
    Json sibling = random_value(random, 0, ignored);  // a scalar: adds no depth
    if (random() % 2 == 0) {
      value = Json{Json::Array{std::move(sibling), std::move(value)}};
    } else {
      value = Json{Json::Object{{"s", std::move(sibling)}, {"v", std::move(value)}}};
    }
  }
  return value;
}

TEST(JsonFuzz, GeneratedValuesReadBack) {
  std::mt19937 random(5);
  int deep_accepted = 0;
  int deep_refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::size_t deepest = 0;
    Json value = random_value(random, 4, deepest);
    // Every tenth value is buried around the nesting limit.
    if (round % 10 == 0) {
      // random_value adds at most 4 levels, so these values end up 58 to 71 deep, on both sides of
      // the limit. With 60 wraps around a value 3 deep, deepest becomes 63 and the text must still
      // be read.
      const std::size_t levels = 58 + random() % 10;
      value = wrapped(std::move(value), levels, random);
      deepest += levels;
    }
    std::string compact;
    bool ok = true;
    write(value, compact, ok);
    // kNumbers holds finite values only, so write has no reason to give up.
    ASSERT_TRUE(ok);
    const std::string text = spaced(compact, random);
    const auto read = parse(text);
    if (deepest > Parser::kMaxDepth) {
      EXPECT_FALSE(read) << text;
      ++deep_refused;
    } else {
      ASSERT_TRUE(read) << text;
      EXPECT_EQ(*read, value) << text;
      if (deepest > 56) ++deep_accepted;
    }
  }
  // Shows that the 300 wrapped rounds really landed on both sides of the limit, as otherwise the
  // test could pass without trying it.
  EXPECT_GT(deep_accepted, 10);
  EXPECT_GT(deep_refused, 10);
}

TEST(JsonFuzz, RandomBytes) {
  std::mt19937 random(7);
  // The standard does not allow char types in this distribution, so it draws an int that is cast
  // down.
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 64);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int i = length(random); i > 0; --i) text.push_back(static_cast<char>(byte(random)));
    check(text);
  }
}

TEST(JsonFuzz, MutatedAnswers) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> token(0, std::size(kTokens) - 1);
  std::uniform_int_distribution<int> edits(1, 4);
  for (const std::string_view seed : kSeeds) {
    ASSERT_TRUE(parse(seed)) << seed;
    for (int round = 0; round < 5000; ++round) {
      std::string text(seed);
      // An edit can leave the text empty, and size() - 1 below would then wrap around.
      for (int e = edits(random); e > 0 && !text.empty(); --e) {
        const std::size_t at =
            std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
        switch (random() % 5) {
          case 0:
            text[at] = static_cast<char>(byte(random));
            break;
          case 1:
            // erase stops at the end of the text, so a count reaching past it is fine.
            text.erase(at, 1 + random() % 4);
            break;
          case 2:
            text.insert(at, kTokens[token(random)]);
            break;
          case 3:
            text.resize(at);
            break;
          default:
            // substr copies first and shortens a length that runs past the end, so text can be
            // inserted into itself. A length of 0 leaves it unchanged.
            text.insert(at, text.substr(at, random() % 16));  // repeat a stretch
        }
      }
      check(text);
    }
  }
}

}  // namespace
}  // namespace vorlan::json
