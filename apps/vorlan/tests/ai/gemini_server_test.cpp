// The generative-language client against a local HTTPS server and against a stand-in curl.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../support/child.hpp"
#include "../support/https_server.hpp"
#include "ai/gemini.hpp"
#include "readthrough/service/eleven.hpp"
#include "updates/version.hpp"

namespace vorlan::ai::gemini {
namespace {

namespace fs = std::filesystem;
using test::header;
using test::Route;
using test::text_of;

// Runs the client's model listing and text generation over real HTTPS and checks both the value or
// error handed back and the request as it went out. A test scripts a server with a list of routes,
// points the client at it through endpoint_of, makes its calls and then reads the server's log.
// Tests that need the server skip where it can't start. The last one needs no network: it puts a
// shell script in place of curl and compares the arguments and standard input it was given.
const std::string kKey = "AIzaTest-0123456789.abc_def";
const std::string kList = "GET /v1beta/models?pageSize=1000";
const std::string kFlash = "POST /v1beta/models/gemini-2.5-flash:generateContent";

// The server's own CA file goes along because its certificate would not verify without it. Leaving
// out the seconds leaves the time limit to the client.
Endpoint endpoint_of(const test::HttpsServer& server, std::optional<int> seconds = std::nullopt) {
  return Endpoint{server.base() + "/v1beta", server.ca_file(), seconds};
}

// A macro because GTEST_SKIP returns from the function it is written in; inside a helper it would
// leave the helper and the test would carry on without a server.
#define REQUIRE_SERVER(server) \
  if (!(server).ready()) GTEST_SKIP() << "no local HTTPS server (python3 and openssl needed)"

TEST(GeminiServer, ModelList) {
  // The same request is scripted twice and answered in order: the first call gets one model, the
  // second an empty list, which must come back as NoModel and not as an empty success.
  test::HttpsServer server(
      {{kList, 200,
        R"({"models":[{"name":"models/gemini-2.5-flash","displayName":"Flash",)"
        R"("supportedGenerationMethods":["generateContent"]}]})"},
       {kList, 200, R"({"models":[]})"}});
  REQUIRE_SERVER(server);
  EXPECT_EQ(models(kKey, endpoint_of(server)), (std::vector<Model>{{"gemini-2.5-flash", "Flash"}}));
  EXPECT_EQ(models(kKey, endpoint_of(server)), std::unexpected(Error{NoModel{}}));
  const auto log = server.log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(text_of(log[0], "method"), "GET");
  EXPECT_EQ(header(log[0], "x-goog-api-key"), kKey);
  EXPECT_EQ(header(log[0], "User-Agent"), "Vorlan/" + std::string(version()));
}

TEST(GeminiServer, GenerationSendsInstructionPromptAndTemperature) {
  // Inside the raw literal \n is a JSON escape, so the decoded answer is a code fence around a
  // quoted word. Both wrappings must be gone from the result.
  test::HttpsServer server(
      {{kFlash, 200, R"({"candidates":[{"content":{"parts":[{"text":"```\n“سلام”\n```"}]}}]})"}});
  REQUIRE_SERVER(server);
  EXPECT_EQ(generate(kKey, "gemini-2.5-flash", "Be brief.", "Say \"hi\"\nin Urdu", 0.3f,
                     endpoint_of(server)),
            "سلام");
  const auto log = server.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(header(log[0], "Content-Type"), "application/json");
  EXPECT_EQ(header(log[0], "Accept"), "*/*");  // no Accept line of our own
  // The prompt holds quotes and a line break, so equality here shows that the body reaches the
  // server unchanged by the config quoting on its way through curl.
  EXPECT_EQ(text_of(log[0], "body"), generate_body("Be brief.", "Say \"hi\"\nin Urdu", 0.3f));
}

TEST(GeminiServer, ErrorClassesFromAnswers) {
  struct Case {
    int status;
    std::string body;
    Error expected;
  };
  const Case cases[] = {
      {400, R"({"error":{"message":"API key not valid."}})", BadKey{}},
      {403, R"({"error":{"details":[{"reason":"ACCESS_TOKEN_TYPE_UNSUPPORTED"}]}})", KeyRejected{}},
      {403, "", NoPermission{}},
      {429, "", Quota{}},
      {503, "", Busy{}},
      {200, R"({"promptFeedback":{"blockReason":"OTHER"}})", Declined{}},
      {400, R"({"error":{"message":"Odd request"}})", Other{"Odd request"}},
      {200, "{", Other{"unreadable answer"}},
  };
  std::vector<Route> answers;
  // Every route has the same path, so answers are told apart by order alone. This loop and the
  // calling loop below must walk the cases in the same order.
  for (const auto& c : cases) answers.push_back({kFlash, c.status, c.body});
  test::HttpsServer server(answers);
  REQUIRE_SERVER(server);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(generate(kKey, "gemini-2.5-flash", "i", "p", 0.5f, endpoint_of(server)),
              std::unexpected(c.expected));
  }
}

TEST(GeminiServer, NoUsableAnswerIsNetwork) {
  // The first route holds its answer back for 3 seconds and the second drops the connection. The
  // delay has to stay longer than the 1 second limit given below, or the call would succeed in
  // reading the answer.
  test::HttpsServer server({{kList, 200, "{}", 3.0}, {kFlash, 200, "", 0, true}});
  REQUIRE_SERVER(server);
  EXPECT_EQ(models(kKey, endpoint_of(server, 1)), std::unexpected(Error{Network{}}));  // time-out
  EXPECT_EQ(generate(kKey, "gemini-2.5-flash", "i", "p", 0.5f, endpoint_of(server)),
            std::unexpected(Error{Network{}}));  // closed without an answer
  // Without the CA file the certificate can't be verified, so the TLS handshake fails. That counts
  // as Network, like the time-out and the dropped connection.
  Endpoint untrusted = endpoint_of(server);
  untrusted.ca_file.reset();
  EXPECT_EQ(models(kKey, untrusted), std::unexpected(Error{Network{}}));
}

TEST(GeminiServer, ImplausibleKeyStartsNothing) {
  test::HttpsServer server({});
  REQUIRE_SERVER(server);
  // This key has a plus sign and is short; the next is 19 permitted characters and fails on length
  // alone. The empty log then shows that both calls checked the key before sending anything.
  EXPECT_EQ(models("AIza+short", endpoint_of(server)), std::unexpected(Error{BadKey{}}));
  EXPECT_EQ(generate(std::string(19, 'k'), "m", "i", "p", 0.5f, endpoint_of(server)),
            std::unexpected(Error{BadKey{}}));
  EXPECT_TRUE(server.log().empty());
}

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A curl that records what it was given and answers like the real one.
TEST(GeminiCurl, KeyAndTextTravelOnlyOnStandardInput) {
  test::TempFolder dir;
  const fs::path stub = dir.path() / "curl";
  // The stream is a temporary, so the script is flushed and closed at the end of this statement,
  // before it is made executable and run. Its output ends in a line break and 200, the form that
  // the write-out option below asks of the real curl.
  std::ofstream(stub)
      << "#!/bin/sh\n"
         "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
         "cat > \"$(dirname \"$0\")/stdin\"\n"
         "printf '{\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"ok\"}]}}]}\\n200'\n";
  fs::permissions(stub, fs::perms::owner_all);
  Endpoint endpoint;
  endpoint.curl = stub.string();

  EXPECT_EQ(generate(kKey, "gemini-2.5-flash", "Instruction", "Secret words", 0.7f, endpoint),
            "ok");
  const std::string args = slurp(dir.path() / "args");
  const std::string input = slurp(dir.path() / "stdin");
  // Arguments can be seen in a process listing, so neither key nor text may be among them. The -q
  // comes first, where curl takes it as the order to skip the user's own curlrc; the lone dash
  // makes it read its config from standard input.
  EXPECT_EQ(args, "-q\n--config\n-\n");
  // The whole config is compared, order included, so a new or moved option must be entered here
  // too. With no base set, the endpoint falls back to the public service address.
  EXPECT_EQ(
      input,
      "url = \"https://generativelanguage.googleapis.com/v1beta/models/"
      "gemini-2.5-flash:generateContent\"\n"
      "header = \"x-goog-api-key: " +
          kKey +
          "\"\n"
          "silent\nshow-error\nproto = \"=https\"\nmax-time = 90\n"
          "user-agent = \"Vorlan/" +
          std::string(version()) +
          "\"\n"
          "write-out = \"\\n%{http_code}\"\n"
          "header = \"Content-Type: application/json\"\n"
          "data-binary = " +
          readthrough::eleven::quote_config(generate_body("Instruction", "Secret words", 0.7f)) +
          "\n");
}

}  // namespace
}  // namespace vorlan::ai::gemini
