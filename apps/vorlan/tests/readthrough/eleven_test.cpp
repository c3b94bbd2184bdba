/*
 * Checks the parts of the speech service code that turn text into values, with no request sent:
 * the key's form, the curl config, the status split, the error kinds, and the voices and credits
 * read from JSON. Each test stands alone and feeds literal input, often from a table. The config
 * and status tests cover two ends of one exchange, since the config makes curl print the status
 * that the split then takes off.
 */
#include "readthrough/service/eleven.hpp"

#include <gtest/gtest.h>

#include "platform/json/json.hpp"
#include "updates/version.hpp"

namespace vorlan::readthrough::eleven {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Voice's own namespace;
// inside the unnamed one below, it would not be found.
void PrintTo(const Voice& v, std::ostream* out) {
  *out << v.voice_id << " \"" << v.name << "\" " << v.category << " " << v.language;
}

namespace {

TEST(ElevenKey, PlausibleForm) {
  // Lengths 16 and 200 are both accepted, so the range includes its ends; 15 and 201 fall just
  // outside.
  EXPECT_FALSE(plausible_key(std::string(15, 'a')));
  EXPECT_TRUE(plausible_key(std::string(16, 'a')));
  EXPECT_TRUE(plausible_key(std::string(200, 'Z')));
  EXPECT_FALSE(plausible_key(std::string(201, 'a')));
  // These three keys have the same length, 21, so only the space or the newline can be what gets
  // the last two refused.
  EXPECT_TRUE(plausible_key("sk_0123-4567_89abcdef"));
  EXPECT_FALSE(plausible_key("sk_0123 4567_89abcdef"));
  EXPECT_FALSE(plausible_key("sk_0123\n4567_89abcdef"));
}

TEST(ElevenConfig, QuotingKeepsEveryValueOnItsLine) {
  EXPECT_EQ(quote_config(R"(a"b\c)"), R"("a\"b\\c")");
  // The expected text is a raw string: its \n is a backslash and an n. A real line break would end
  // the value and let "url = evil" be read as an option of its own.
  EXPECT_EQ(quote_config("a\nurl = evil\r\tz"), R"("a\nurl = evil\r\tz")");
}

TEST(ElevenConfig, Text) {
  const Endpoint endpoint{"https://example.test", std::nullopt, std::nullopt};
  const std::string key(20, 'k');
  // The whole text is compared, so the order of options counts too. The version is spliced in so
  // that a new release does not break the test. The write-out value puts the HTTP code on a last
  // line after the body, the form split_status takes apart.
  EXPECT_EQ(curl_config(endpoint, key, "/v1/user/subscription", std::nullopt, 20),
            "url = \"https://example.test/v1/user/subscription\"\n"
            "header = \"xi-api-key: kkkkkkkkkkkkkkkkkkkk\"\n"
            "silent\n"
            "show-error\n"
            "proto = \"=https\"\n"
            "max-time = 20\n"
            "user-agent = \"Vorlan/" +
                std::string(version()) +
                "\"\n"
                "write-out = \"\\n%{http_code}\"\n");
  // A body adds its two headers and the data line at the end; without one, as above, none of the
  // three appears.
  const std::string with_body = curl_config(endpoint, key, "/p", std::string("{\"a\":1}"), 90);
  EXPECT_TRUE(
      with_body.ends_with("header = \"Content-Type: application/json\"\n"
                          "header = \"Accept: audio/mpeg\"\n"
                          "data-binary = \"{\\\"a\\\":1}\"\n"));
}

TEST(ElevenStatus, Split) {
  struct Case {
    std::string_view output;
    std::optional<std::pair<std::string_view, std::uint16_t>> expected;
  };
  // The status is what follows the last newline, so "two\nlines" keeps its inner break. Spaces, a
  // carriage return and a plus sign around the number are accepted. 65535 is the largest value 16
  // bits hold, and 65536 is refused, not wrapped to 0. The \xff literal is split because a hex
  // escape would otherwise swallow the digits of 200.
  const Case cases[] = {
      {"body\n200", std::pair{"body", 200}},
      {"two\nlines\n 404 \r", std::pair{"two\nlines", 404}},
      {"\n+201", std::pair{"", 201}},
      {"\n65535", std::pair{"", 65535}},
      {"\n65536", std::nullopt},
      {"200", std::nullopt},
      {"body\nabc", std::nullopt},
      {"body\n", std::nullopt},
      {"body\n-1", std::nullopt},
      {"body\n\xff"
       "200",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const auto got = split_status(c.output);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->body, c.expected->first);
    EXPECT_EQ(got->status, c.expected->second);
  }
}

TEST(ElevenStatus, Classify) {
  struct Case {
    std::uint16_t status;
    std::string_view body;
    Error expected;
  };
  // A known word in the detail's status, type or code outranks the HTTP status: 401 with
  // quota_exceeded is Quota, and 200 with authentication_error is BadKey. Otherwise 401, 403, 429,
  // 500 and 502 have kinds of their own, and a message does not change the 502. A 402 is Quota
  // unless a message explains it. For 418 the detail's text is shown, or "HTTP 418" when there is
  // none or when other text follows the JSON.
  const Case cases[] = {
      {401, R"({"detail":{"status":"quota_exceeded"}})", Quota{}},
      {200, R"({"detail":{"type":"authentication_error"}})", BadKey{}},
      {400, R"({"detail":{"code":"invalid_api_key_format"}})", BadKey{}},
      {400, R"({"detail":{"code":"quota_exceeded","message":"m"}})", Quota{}},
      {500, R"({"detail":"overloaded"})", Busy{}},
      {429, "", Busy{}},
      {418, R"({"detail":"teapot"})", Other{"teapot"}},
      {418, "", Other{"HTTP 418"}},
      {418, R"({"detail":{"message":"short"}}   )", Other{"short"}},
      {418, R"({"detail":{"message":"x"}} trailing)", Other{"HTTP 418"}},
      {402, R"({"detail":{"code":"paid_plan_required"}})", PaidPlan{""}},
      {402, R"({"detail":{"code":"paid_plan_required","message":"pay"}})", PaidPlan{"pay"}},
      {402, R"({"detail":{"message":"over your limit"}})", Other{"over your limit"}},
      {402, "", Quota{}},
      {402, R"({"detail":7})", Quota{}},
      {400, R"({"detail":{"status":"missing_permissions"}})", NoPermission{}},
      {403, "", NoPermission{}},
      {401, "not json", BadKey{}},
      {502, R"({"detail":{"message":"gateway"}})", Busy{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + std::string(c.body));
    EXPECT_EQ(classify(c.status, c.body), c.expected);
  }
}

// ASSERT macros need a void function, so a refused record is reported with EXPECT and a default
// Voice is returned for the caller's checks to run on.
Voice voice_from(std::string_view text, bool library = false) {
  const auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  auto voice = library ? library_voice(*value) : account_voice(*value);
  EXPECT_TRUE(voice.has_value()) << text;
  return voice.value_or(Voice{});
}

TEST(ElevenVoices, AccountVoiceFields) {
  // The name is only trimmed, while the labels are also put in lower case. The language and accent
  // come from the second verified entry although "en" is listed first, and the locale "UR-pk" is
  // cut to "ur".
  const Voice v = voice_from(R"({
    "voice_id":"v1","name":"  Sana ","category":"cloned",
    "labels":{"gender":" Female","age":"YOUNG","description":"Calm","use_case":"Narration"},
    "verified_languages":[{"language":"en"},{"locale":"UR-pk","accent":" Lahori "}],
    "preview_url":"https://cdn.test/s.mp3","is_owner":false})");
  EXPECT_EQ(v.name, "Sana");
  EXPECT_EQ(v.gender, "female");
  EXPECT_EQ(v.age, "young");
  EXPECT_EQ(v.description, "calm");
  EXPECT_EQ(v.use_case, "narration");
  EXPECT_EQ(v.accent, "lahori");
  EXPECT_EQ(v.language, "ur");
  EXPECT_EQ(v.preview_url, "https://cdn.test/s.mp3");
  EXPECT_EQ(v.public_owner_id, std::nullopt);
  EXPECT_TRUE(v.library);
}

TEST(ElevenVoices, LibraryFlagAndSkippedRecords) {
  // A premade voice does not count as a library one even when is_owner is false; the cloned voice
  // above, with the same flag, does.
  EXPECT_FALSE(
      voice_from(R"({"voice_id":"a","name":"A","category":"premade","is_owner":false})").library);
  EXPECT_TRUE(
      voice_from(R"({"voice_id":"a","name":"A","sharing":{"status":"copied_disabled"}})").library);
  EXPECT_FALSE(voice_from(R"({"voice_id":"a","name":"A","is_owner":true})").library);
  // An http preview is dropped but the voice is kept; the https one above came through.
  EXPECT_EQ(
      voice_from(R"({"voice_id":"a","name":"A","preview_url":"http://x.test/a"})").preview_url,
      std::nullopt);
  // Not an object, no voice_id, and a name that is not a string: each refuses the whole record.
  for (std::string_view bad : {R"([1])", R"({"name":"A"})", R"({"voice_id":"a","name":3})"}) {
    EXPECT_EQ(account_voice(*json::parse(bad)), std::nullopt) << bad;
  }
  // A library voice needs its owner.
  EXPECT_EQ(library_voice(*json::parse(R"({"voice_id":"a","name":"A"})")), std::nullopt);
  const Voice lib = voice_from(
      R"({"voice_id":"a","name":"A","public_owner_id":"o","category":" Professional ","language":"ur"})",
      true);
  EXPECT_EQ(lib.category, "professional");
  EXPECT_EQ(lib.public_owner_id, "o");
  EXPECT_TRUE(lib.library);
}

TEST(ElevenVoices, Credits) {
  const auto read = [](std::string_view text) { return read_credits(*json::parse(text)); };
  // Numbers are fitted into unsigned integers: 12.9 is cut to 12, 1e30 stops at UINT64_MAX, and a
  // reset time of -5 becomes 0.
  EXPECT_EQ(read(R"({"character_count":12.9,"character_limit":1e30,"tier":"free",
                     "next_character_count_reset_unix":-5})"),
            (Credits{0, 12, UINT64_MAX, true}));
  // A missing reset time stays unset and does not become 0, but a count of the wrong type or no
  // counts at all give no credits.
  EXPECT_EQ(read(R"({"character_count":1,"character_limit":2,"tier":"creator"})"),
            (Credits{std::nullopt, 1, 2, false}));
  EXPECT_EQ(read(R"({"character_count":"1","character_limit":2})"), std::nullopt);
  EXPECT_EQ(read("{}"), std::nullopt);
}

TEST(ElevenVoices, SouthAsianVoicesFirst) {
  const auto make = [](std::string name, std::string category, std::string language) {
    Voice v;
    // The id is copied before the name is moved from; the other way round, it could end up empty.
    v.voice_id = name;
    v.name = std::move(name);
    v.category = std::move(category);
    v.language = std::move(language);
    return v;
  };
  std::vector<Voice> list = {
      make("aaron", "premade", "en"),       make("Zed", "premade", "en"),
      make("Beth", "premade", "en"),        make("Urdu Premade", "premade", "ur"),
      make("Owned", "cloned", "ur"),        make("Priya", "premade", "hi"),
      make("Punjabi Man", "premade", "en"),
  };
  sort_voices(list);
  std::vector<std::string> names;
  for (const auto& v : list) names.push_back(v.name);
  // Punjabi Man stands with the Urdu voices though its language is "en", so the name counts as
  // well. Priya, in Hindi, follows them, then the rest. Case is ignored within a group: by bytes,
  // "aaron" would come after "Zed".
  EXPECT_EQ(names, (std::vector<std::string>{"Owned", "Punjabi Man", "Urdu Premade", "Priya",
                                             "aaron", "Beth", "Zed"}));
}

}  // namespace
}  // namespace vorlan::readthrough::eleven
