/*
 * Checks the phonetic keyboard that turns Latin keys into Urdu letters, with an optional second
 * layer laid over the first. Single keys are looked up first, including a sweep over ASCII, and
 * then whole typed texts are converted. A key with no letter gives nothing on its own, and in a
 * text it is passed through unchanged.
 */
#include <vorlan_core/keyboard.hpp>

#include <vorlan_core/text.hpp>

#include <gtest/gtest.h>

#include <string_view>

namespace vorlan_core::keyboard {
namespace {

TEST(Keyboard, FirstLayerCoversExactlyItsKeys) {
  // The keys between ',' and 'z' that give no letter; keys outside that range give none on the
  // first layer either.
  constexpr std::u32string_view silent = U"-/0123456789:<=>@BFLMQ[\\]^_`";
  for (char32_t key = 0; key < 0x80; ++key) {
    SCOPED_TRACE(static_cast<std::uint32_t>(key));
    const auto gives = phonetic_urdu(key);
    if (key < U',' || key > U'z' || silent.find(key) != std::u32string_view::npos) {
      EXPECT_EQ(gives, std::nullopt);
    } else {
      ASSERT_TRUE(gives.has_value());
      EXPECT_TRUE(text::is_arabic_script(*gives));
    }
  }
  EXPECT_EQ(phonetic_urdu(U'+'), std::nullopt);
  EXPECT_EQ(phonetic_urdu(U'{'), std::nullopt);
  EXPECT_EQ(phonetic_urdu(U'\u0628'), std::nullopt);
}

TEST(Keyboard, ToUrdu) {
  struct Case {
    bool second;
    std::string_view typed, gives;
  };
  // The layers can swap a pair: h and H trade letters when the second is on. Digits change only on
  // the second layer, and stray bytes come out as they went in.
  const Case cases[] = {
      {false, "salam", "\u0633\u0627\u0644\u0627\u0645"},
      {false, "h", "\u062D"},
      {true, "h", "\u06BE"},
      {true, "H", "\u062D"},
      {false, "H", "\u06BE"},
      {true, "k", "\u06A9"},  // not on the second layer: the first layer's
      {false, "2024", "2024"},
      {true, "2024", "\u06F2\u06F0\u06F2\u06F4"},
      {true, "u$", "\u0626\u0621"},
      {false, "u", "\u0621"},
      {true, "W~_", "\uFDFA\u064B\u0651"},
      {false, "W", "\u0651"},
      {false, "kya?\n ok.", "\u06A9\u06D2\u0627\u061F\n \u06C1\u06A9\u06D4"},
      {false, "\u0628 b", "\u0628 \u0628"},  // Urdu typed directly passes through
      {true, "{x}\xFF", "{\u0634}\xFF"},     // a stray byte too
      {false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.second ? " (second layer)" : ""));
    EXPECT_EQ(to_urdu(c.second, c.typed), c.gives);
  }
}

TEST(Keyboard, SecondLayerFallsThroughOnlyWhenOff) {
  EXPECT_EQ(urdu_key(true, U'0'), U'\u06F0');
  EXPECT_EQ(urdu_key(false, U'0'), std::nullopt);
  EXPECT_EQ(urdu_key(true, U'~'), U'\u064B');  // above the first layer's range
  EXPECT_EQ(urdu_key(false, U'~'), std::nullopt);
  // The second layer gives the same letter for this key as the first does in "salam" above.
  EXPECT_EQ(urdu_key(true, U'a'), U'\u0627');
  EXPECT_EQ(urdu_key(true, U'-'), std::nullopt);
}

}  // namespace
}  // namespace vorlan_core::keyboard
