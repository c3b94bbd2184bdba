// The generative-language client's pure steps: key form, classification, the model list, the
// model choice, the request body and the cleaning of answers.
#include "ai/gemini.hpp"

#include <gtest/gtest.h>

namespace vorlan::ai::gemini {
namespace {

// Checks the steps around a request that need no connection: judging a key, sorting a failed
// answer into an Error, filtering the model list, choosing from it, writing the request body and
// unwrapping the reply. They meet in sequence, since the models that read_models keeps are the
// kind pick chooses among, and the text read_answer joins is cleaned as clean_answer does. Most
// tests run a table of cases and trace the input, so a failure names its row.
TEST(Gemini, KeyForm) {
  // The accepted lengths end at 300, and 19 is already too short. Dash, dot and underscore are
  // allowed beside letters and digits.
  EXPECT_FALSE(plausible_key(std::string(19, 'a')));
  EXPECT_TRUE(plausible_key("AIza-0123.456_789abcd"));
  EXPECT_TRUE(plausible_key(std::string(300, 'x')));
  EXPECT_FALSE(plausible_key(std::string(301, 'x')));
  // Both keys have 21 characters, as many as the accepted one above, so it is the plus sign and
  // the space that refuse them.
  EXPECT_FALSE(plausible_key("AIza0123456789abcdef+"));
  EXPECT_FALSE(plausible_key("AIza0123456789 abcdef"));
}

TEST(Gemini, Classification) {
  struct Case {
    int status;
    std::string body;
    Error expected;
  };
  // The status word in the body counts as much as the HTTP number: a 400 saying RESOURCE_EXHAUSTED
  // is Quota, just like a bare 429. The last rows are the fallbacks. Without a message inside an
  // error object the text is "HTTP" and the number, and a body with anything after its JSON is not
  // read at all, so its message "m" is lost.
  const Case cases[] = {
      {400, R"({"error":{"message":"API key not valid. Please pass a valid API key."}})", BadKey{}},
      {400, R"({"error":{"details":[{"reason":"API_KEY_INVALID"}]}})", BadKey{}},
      // A rejected credential wins over the status rules.
      {403,
       R"({"error":{"status":"PERMISSION_DENIED","details":[{"x":1},{"reason":"ACCESS_TOKEN_TYPE_UNSUPPORTED"}]}})",
       KeyRejected{}},
      {401, "", BadKey{}},
      {400, R"({"error":{"status":"UNAUTHENTICATED"}})", BadKey{}},
      {403, "", NoPermission{}},
      {400, R"({"error":{"status":"RESOURCE_EXHAUSTED","message":"m"}})", Quota{}},
      {429, "", Quota{}},
      {503, "", Busy{}},
      {400, R"({"error":{"status":"UNAVAILABLE"}})", Busy{}},
      {400, R"({"error":{"message":"Bad thing"}})", Other{"Bad thing"}},
      {400, "", Other{"HTTP 400"}},
      {404, R"({"error":"not an object","message":"x"})", Other{"HTTP 404"}},
      {400, R"({"error":{"message":"m"}} trailing)", Other{"HTTP 400"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(classify(std::uint16_t(c.status), c.body), c.expected);
  }
}

TEST(Gemini, ModelListKeepsModelsFitForWriting) {
  // Two of the seven entries survive. The image, embedding and live models go although they list
  // generateContent, the 2.5 pro goes because it lacks it, and the bare string is passed over
  // without spoiling the rest. A doubled "models/" is stripped completely, and a display name that
  // isn't text is replaced by the model's name.
  const auto list = read_models(R"({"models":[
    {"name":"models/gemini-2.5-flash","displayName":"Gemini 2.5 Flash","supportedGenerationMethods":["generateContent","countTokens"]},
    {"name":"models/gemini-2.5-flash-image","supportedGenerationMethods":["generateContent"]},
    {"name":"models/gemini-2.5-pro","supportedGenerationMethods":["countTokens"]},
    {"name":"models/text-embedding-004","supportedGenerationMethods":["generateContent"]},
    {"name":"models/models/gemini-3-pro-preview","displayName":7,"supportedGenerationMethods":["generateContent"]},
    {"name":"models/gemini-2.0-flash-live","supportedGenerationMethods":["generateContent"]},
    "not a model"
  ]})");
  ASSERT_TRUE(list.has_value()) << list.error();
  EXPECT_EQ(*list, (std::vector<Model>{{"gemini-2.5-flash", "Gemini 2.5 Flash"},
                                       {"gemini-3-pro-preview", "gemini-3-pro-preview"}}));
  EXPECT_EQ(read_models(R"({"models":[]})"), std::unexpected(Error{NoModel{}}));
  // Valid JSON of the wrong shape, here an object for the list and then an array at the root,
  // counts as having no models. Broken JSON alone is reported as unreadable.
  EXPECT_EQ(read_models(R"({"models":{}})"), std::unexpected(Error{NoModel{}}));
  EXPECT_EQ(read_models("[1]"), std::unexpected(Error{NoModel{}}));
  EXPECT_EQ(read_models("{"), std::unexpected(Error{Other{"unreadable answer"}}));
}

TEST(Gemini, Generation) {
  // The pair is major and minor, and pairs compare major first. A name without a number gives 0
  // and 0.
  EXPECT_EQ(generation("gemini-2.5-flash"), std::pair(2u, 5u));
  EXPECT_EQ(generation("gemini-3-pro"), std::pair(3u, 0u));
  EXPECT_EQ(generation("gemini-pro"), std::pair(0u, 0u));
  // The parts are read as whole numbers, so 1.10 gives 10 and ranks above 1.9; the third part is
  // dropped. In the next case nothing stands between the dots, so the minor is 0 and the 5 is not
  // used.
  EXPECT_EQ(generation("gemini-gemini-1.10.3"), std::pair(1u, 10u));
  EXPECT_EQ(generation("gemini-2..5"), std::pair(2u, 0u));
}

// Name and display name are the same here, so a test that must tell two models of one name apart
// has to write them out.
std::vector<Model> named(std::initializer_list<const char*> names) {
  std::vector<Model> out;
  for (const char* n : names) out.push_back({n, n});
  return out;
}

TEST(Gemini, Pick) {
  struct Case {
    std::vector<Model> models;
    ModelChoice choice;
    std::optional<std::string> expected;
  };
  // Fast must take the plain flash although the lite model has the same generation, and Best must
  // take the pro.
  const auto trio = named({"gemini-2.5-flash", "gemini-2.5-flash-lite", "gemini-2.5-pro"});
  const Case cases[] = {
      {trio, ModelChoice::Fast, "gemini-2.5-flash"},
      {trio, ModelChoice::Best, "gemini-2.5-pro"},
      // Stable before a newer preview.
      {named({"gemini-3-pro-preview", "gemini-2.5-pro"}), ModelChoice::Best, "gemini-2.5-pro"},
      {named({"gemini-2.0-flash", "gemini-2.5-flash"}), ModelChoice::Fast, "gemini-2.5-flash"},
      // The shorter name on equal generations, the later one on full ties.
      {named({"gemini-2.5-flash-002", "gemini-2.5-flash"}), ModelChoice::Fast, "gemini-2.5-flash"},
      {std::vector<Model>{{"gemini-2.5-flash", "A"}, {"gemini-2.5-flash", "B"}}, ModelChoice::Fast,
       "gemini-2.5-flash"},
      // Nothing fits: the newest generation.
      {named({"gemini-2.0-flash-lite"}), ModelChoice::Fast, "gemini-2.0-flash-lite"},
      {named({"gemini-1.5-flash-lite", "gemini-2.0-flash-lite"}), ModelChoice::Best,
       "gemini-2.0-flash-lite"},
      {{}, ModelChoice::Best, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.models.empty() ? "" : c.models.front().name);
    const auto chosen = pick(c.models, c.choice);
    // An empty list gives no choice, so the result is tested before its name is read.
    EXPECT_EQ(chosen ? std::optional(chosen->name) : std::nullopt, c.expected);
  }
  // The table compares names, which can't show which of two equal models won. The display name
  // can: B, the later one, is expected.
  const auto tie = pick(std::vector<Model>{{"gemini-2.5-flash", "A"}, {"gemini-2.5-flash", "B"}},
                        ModelChoice::Fast);
  EXPECT_EQ(tie->display_name, "B");
}

TEST(Gemini, RequestBody) {
  // The comparison is on text, so the order of the JSON keys is fixed too. 0.2f must be written as
  // 0.2, without the extra digits it would gain if widened to double.
  EXPECT_EQ(generate_body("Be \"brief\".", "Line\none", 0.2f),
            R"({"systemInstruction":{"parts":[{"text":"Be \"brief\"."}]},)"
            R"("contents":[{"role":"user","parts":[{"text":"Line\none"}]}],)"
            R"("generationConfig":{"temperature":0.2}})");
  // A whole temperature is written without a decimal point, and empty texts still make a body.
  EXPECT_NE(generate_body("", "", 1.0f).find(R"("temperature":1})"), std::string::npos);
}

TEST(Gemini, CleaningAnswers) {
  struct Case {
    std::string_view answer;
    std::string_view cleaned;
  };
  // Spaces go first, then the fence, then the quotation marks, pair by pair. One word after the
  // opening fence is a language label and goes; "fountain script" is two words and stays as text.
  // Marks of the same kind inside the text, as in the sentence with “no”, leave the outer ones in
  // place, since first and last need not belong together. A single mark is no pair and stays.
  const Case cases[] = {
      {"  plain text \n", "plain text"},
      {"```text\nHello there.\n```", "Hello there."},
      {"```\nHello.\n```", "Hello."},
      {"```Hello.```", "Hello."},
      {"```fountain script\nA line\n```", "fountain script\nA line"},
      {"“Curly.”", "Curly."},
      {"\"Straight.\"", "Straight."},
      {"« Guillemets »", "Guillemets"},
      {"\"“Both.”\"", "Both."},
      {"“He said “no” to it.”", "“He said “no” to it.”"},
      {"\"", "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(clean_answer(c.answer), c.cleaned);
  }
}

TEST(Gemini, ReadingAnswers) {
  struct Case {
    std::string body;
    Result<std::string> expected;
  };
  // Thought parts are skipped and the others joined before cleaning: “Hi and !” make “Hi!”, which
  // loses its marks. Cleaned one by one, each part would have kept its half of the pair.
  const Case cases[] = {
      {R"({"candidates":[{"content":{"parts":[{"text":"Think","thought":true},{"text":"“Hi"},{"text":"!”"}]}}]})",
       "Hi!"},
      {R"({"candidates":[{"content":{"parts":[{"text":"only a thought","thought":true}]}}]})",
       std::unexpected(Error{Other{"no text in the answer"}})},
      {R"({"promptFeedback":{"blockReason":"SAFETY"}})", std::unexpected(Error{Declined{}})},
      {R"({"candidates":[{"finishReason":"SAFETY","content":{"parts":[]}}]})",
       std::unexpected(Error{Declined{}})},
      {R"({"candidates":[{"finishReason":"STOP","content":{"parts":"x"}}]})",
       std::unexpected(Error{Other{"no text in the answer"}})},
      {R"({"candidates":[{"content":{"parts":[{"text":"\"\""}]}}]})",
       std::unexpected(Error{Other{"no text in the answer"}})},
      {"[]", std::unexpected(Error{Other{"no text in the answer"}})},
      {"not json", std::unexpected(Error{Other{"unreadable answer"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // An answer with nothing to show is an error, not an empty string. That covers text made of
    // two quotation marks alone, which cleaning reduces to nothing. A refusal is Declined whether
    // it comes as a blocked prompt or as a candidate's finish reason.
    EXPECT_EQ(read_answer(c.body), c.expected);
  }
}

}  // namespace
}  // namespace vorlan::ai::gemini
