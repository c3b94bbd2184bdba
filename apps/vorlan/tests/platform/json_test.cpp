/*
 * Checks reading, looking up, comparing and quoting JSON, mostly with tables that pair a text with
 * the value it must give, or with none when it must be refused. The small builders keep the
 * expected values short, and a failing row is named by its text while PrintTo shows both values.
 * Parser is also driven directly to see its position and depth, and the last test feeds what quote
 * writes back into parse.
 */
#include "platform/json/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace vorlan::json {

// Failures print the value as JSON text.
void PrintTo(const Json& json, std::ostream* out);

namespace {

void print(const Json& json, std::ostream& out) {
  if (json.is_null()) {
    out << "null";
  } else if (const auto* b = json.as_bool()) {
    out << (*b ? "true" : "false");
  } else if (const auto* n = json.as_number()) {
    // The stream shows six significant digits by default, so two numbers that differ further on
    // can look alike in a failure message.
    out << *n;
  } else if (const auto* s = json.as_string()) {
    out << quote(*s);
  } else if (const auto* items = json.as_array()) {
    out << '[';
    // The comma is written while the argument is evaluated, so it comes out before the item.
    for (std::size_t i = 0; i < items->size(); ++i) print((*items)[i], out << (i ? "," : ""));
    out << ']';
  } else if (const auto* members = json.as_object()) {
    out << '{';
    for (std::size_t i = 0; i < members->size(); ++i) {
      out << (i ? "," : "") << quote((*members)[i].name) << ':';
      print((*members)[i].value, out);
    }
    out << '}';
  }
}

}  // namespace

// This has to be in the namespace of Json and not in the unnamed one, because GoogleTest finds it
// by argument-dependent lookup.
void PrintTo(const Json& json, std::ostream* out) {
  print(json, *out);
}

namespace {

Json num(double n) {
  return Json{n};
}
Json str(std::string s) {
  return Json{std::move(s)};
}
Json arr(std::initializer_list<Json> items) {
  return Json{Json::Array(items)};
}
Json obj(std::initializer_list<Member> members) {
  return Json{Json::Object(members)};
}

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
  std::string_view text;
  std::optional<Json> expected;
};

TEST(JsonParse, Structure) {
  // parse wants the whole text. Blanks may surround the value, but "[1, 2]x" is refused although
  // an array could be read from its start.
  const Case cases[] = {
      {" [1, 2] ", arr({num(1), num(2)})},
      {"[1, 2]x", std::nullopt},
      {"[1, 2,]", std::nullopt},
      {"{\"a\": 1,}", std::nullopt},
      {"[,1]", std::nullopt},
      {"[1 2]", std::nullopt},
      {"[1, 2", std::nullopt},
      {"[]", arr({})},
      {"[ \n ]", arr({})},
      {"{}", obj({})},
      {"{\"a\":{\"b\":[null,false]},\"c\":\"d\"}",
       obj({{"a", obj({{"b", arr({Json{}, Json{false}})}})}, {"c", str("d")}})},
      {"{a: 1}", std::nullopt},
      {"{\"a\" 1}", std::nullopt},
      {"{\"a\":}", std::nullopt},
      {"{\"a\":1 \"b\":2}", std::nullopt},
      {"", std::nullopt},
      {" \t\r\n", std::nullopt},
      {"\f[\f1\f,\f2\f]\f", arr({num(1), num(2)})},  // form feed is a blank
      {"\v[1]", std::nullopt},                       // vertical tab is not
      {"1 2", std::nullopt},
      {"'a'", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse(c.text), c.expected);
  }
}

TEST(JsonParse, KeywordsAndNumbers) {
  // A leading zero, a bare "1." and even "-.5" are accepted, while ".5" and "+1" are not. Numbers
  // out of range are not refused: too large gives an infinity and too small gives zero. The
  // largest finite double is about 1.7976931348623157e308, so the row ending in 159 already rounds
  // up to infinity.
  const Case cases[] = {
      {"true", Json{true}},
      {"false", Json{false}},
      {"null", Json{}},
      {"truex", std::nullopt},
      {"[truex]", std::nullopt},
      {"nul", std::nullopt},
      {"True", std::nullopt},
      {"-", std::nullopt},
      {"1-2", std::nullopt},
      {"+1", std::nullopt},
      {"-+1", std::nullopt},
      {".5", std::nullopt},
      {"1e", std::nullopt},
      {"1.2.3", std::nullopt},
      {"01", num(1)},
      {"1.", num(1)},
      {"1e+2", num(100)},
      {"1E-2", num(0.01)},
      {"-0.5", num(-0.5)},
      {"-.5", num(-0.5)},
      {"1.e3", num(1000)},
      {"1e400", num(kInf)},
      {"-1e400", num(-kInf)},
      {"1.7976931348623159e308", num(kInf)},
      {"1e-400", num(0)},
      {"0.000001e-330", num(0)},
      {"1e99999999999999999999", num(kInf)},
      {"5e-324", num(5e-324)},
      {"[1,-2.5e1]", arr({num(1), num(-25)})},
      {"-Infinity", std::nullopt},
      {"NaN", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse(c.text), c.expected);
  }
  // The sign of an underflow is kept.
  const auto negative_zero = parse("-1e-400");
  ASSERT_TRUE(negative_zero && negative_zero->as_number());
  // A table row could not show this, since 0.0 and -0.0 compare equal.
  EXPECT_TRUE(std::signbit(*negative_zero->as_number()));
}

TEST(JsonParse, Strings) {
  const Case cases[] = {
      {R"("\ud83d\ude00")", str("\U0001F600")},
      {R"("\uD83D\uDE00")", str("\U0001F600")},
      {R"("\ud83d")", std::nullopt},
      {R"("\ud83dx")", std::nullopt},
      {R"("\ud83d\u0041")", std::nullopt},
      {R"("\ud83d\ud83d")", std::nullopt},
      {R"("\ude00")", std::nullopt},
      {R"("\u00e9\u00E9")", str("\u00e9\u00e9")},
      {R"("\u+041")", str("A")},
      {R"("\u0000")", str(std::string(1, '\0'))},
      {R"("\u12")", std::nullopt},
      {R"("\u12g4")", std::nullopt},
      {R"("\u-041")", std::nullopt},
      {R"("\"\\\/\b\f\n\r\t")", str("\"\\/\b\f\n\r\t")},
      {R"("\x")", std::nullopt},
      {R"("\')", std::nullopt},
      {"\"\\", std::nullopt},
      {"\"abc", std::nullopt},
      {"\"a\nb\tc\x01\"", str("a\nb\tc\x01")},  // raw control bytes are kept
      {"\"\u0627\u0631\u062F\u0648\"", str("\u0627\u0631\u062F\u0648")},
      {"\"\xff\"", std::nullopt},              // not UTF-8
      {"\"\xc0\xaf\"", std::nullopt},          // overlong "/"
      {"\"\xed\xa0\x80\"", std::nullopt},      // an encoded surrogate
      {"\"\xe2\x82\"", std::nullopt},          // cut short by the quote
      {"\"\xf4\x90\x80\x80\"", std::nullopt},  // past U+10FFFF
      {R"({"\u0061":1})", obj({{"a", num(1)}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse(c.text), c.expected);
  }
}

// Repeats open and close around core. An opener that starts two containers doubles the real depth:
// 32 repeats of [{"a": make 64 levels and 33 make 66.
std::string nested(std::size_t depth, std::string_view open, std::string_view close,
                   std::string_view core = "") {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += core;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(JsonParse, NestingLimit) {
  EXPECT_TRUE(parse(nested(64, "[", "]")));
  EXPECT_FALSE(parse(nested(65, "[", "]")));
  EXPECT_TRUE(parse(nested(64, "{\"a\":", "}", "1")));
  EXPECT_FALSE(parse(nested(65, "{\"a\":", "}", "1")));
  EXPECT_TRUE(parse(nested(32, "[{\"a\":", "}]", "1")));
  EXPECT_FALSE(parse(nested(33, "[{\"a\":", "}]", "1")));
  // Far past the limit, opened and never closed: a clean failure, not a deep recursion.
  EXPECT_FALSE(parse(std::string(1'000'000, '[')));
  // Siblings do not add up: depth counts only what is open.
  std::string wide = "[";
  // Each sibling is 63 deep inside the outer array, exactly 64 in all, so a depth not lowered
  // after one sibling would refuse the next. The comma left at the end needs the final 1 after it.
  for (int i = 0; i < 100; ++i) wide += nested(63, "[", "]") + ",";
  wide += "1]";
  EXPECT_TRUE(parse(wide));
}

TEST(JsonParse, ValueReadsOnlyAPrefix) {
  Parser parser{R"(  {"voice":"a"} and more)"};
  const auto value = parser.value();
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, obj({{"voice", str("a")}}));
  // Two blanks and the 13 bytes of the object make 15, so reading stops right after the closing
  // brace.
  EXPECT_EQ(parser.pos, 15u);
  EXPECT_EQ(parser.depth, 0u);
  EXPECT_FALSE(parse(parser.bytes));

  Parser failing{"[[1,]]"};
  EXPECT_FALSE(failing.value());
  EXPECT_EQ(failing.depth, 0u);  // balanced on the way out of a failure too
}

// Four bytes are used up even when they are not hex digits, so the second call starts at 0041 and
// the third finds nothing left.
TEST(JsonParse, Hex4AlwaysAdvances) {
  Parser parser{"zzzz0041"};
  EXPECT_FALSE(parser.hex4());
  EXPECT_EQ(parser.pos, 4u);
  EXPECT_EQ(parser.hex4(), 0x41u);
  EXPECT_FALSE(parser.hex4());  // fewer than four bytes left
}

TEST(Json, GetReturnsFirstOfDuplicates) {
  const auto value = parse(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(value);
  ASSERT_TRUE(value->get("a"));
  EXPECT_EQ(*value->get("a"), num(1));
  // Duplicates stay in the object, and only the lookup prefers the first.
  EXPECT_EQ(value->as_object()->size(), 3u);
  EXPECT_EQ(value->get("c"), nullptr);
  EXPECT_EQ(value->get("A"), nullptr);
  // A lookup on something other than an object gives null.
  EXPECT_EQ(arr({num(1)}).get("a"), nullptr);
}

TEST(Json, EqualityIsStructural) {
  // Members are compared in order, so the same pairs the other way round are unequal. Numbers
  // compare by value, which is why 2e0 equals 2 below.
  EXPECT_NE(*parse(R"({"a":1,"b":2})"), *parse(R"({"b":2,"a":1})"));
  EXPECT_EQ(*parse(R"({"a":1,"b":[2]})"), *parse(R"( { "a" : 1.0 , "b" : [ 2e0 ] } )"));
  EXPECT_NE(arr({num(1), num(2)}), arr({num(2), num(1)}));
  EXPECT_NE(num(1), Json{true});
  EXPECT_NE(str(""), Json{});
  const Json nan = num(std::nan(""));
  // Numbers keep the comparison rules of double, even inside a Json.
  EXPECT_NE(nan, nan);
  EXPECT_EQ(num(0.0), num(-0.0));
}

TEST(JsonQuote, Escapes) {
  const struct {
    std::string_view text;
    std::string_view quoted;
  } cases[] = {
      {"", R"("")"},
      {"say \"hi\"\\\n", R"("say \"hi\"\\\n")"},
      {"\r\t", R"("\r\t")"},
      {"\x07", R"("\u0007")"},
      {"\x1b\b\f", R"("\u001b\u0008\u000c")"},
      {std::string_view("\0", 1), R"("\u0000")"},
      {"/\x7f\u00e9\U0001F600", "\"/\x7f\u00e9\U0001F600\""},
      {"a\xff"
       "b",
       "\"a\uFFFDb\""},                            // ill-formed UTF-8 is repaired
      {"\xe2\x82", "\"\uFFFD\""},                  // one replacement for a cut sequence
      {"\xed\xa0\x80", "\"\uFFFD\uFFFD\uFFFD\""},  // an encoded surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(quote(c.text), c.quoted);
  }
}

TEST(JsonQuote, ReadsBack) {
  std::string every;
  // Covers all of ASCII, control characters, quote and backslash included. Higher bytes are not
  // valid UTF-8 alone, so whole characters are added instead.
  for (int c = 0; c < 0x80; ++c) every.push_back(static_cast<char>(c));
  every += "\u00e9\u0627\U0001F600";
  EXPECT_EQ(parse(quote(every)), str(every));
}

}  // namespace
}  // namespace vorlan::json
