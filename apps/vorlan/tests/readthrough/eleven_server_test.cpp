// The speech-service client against a local HTTPS server and against a stand-in curl.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../support/child.hpp"
#include "../support/speech_server.hpp"
#include "platform/json/json.hpp"
#include "platform/process.hpp"
#include "readthrough/service/eleven.hpp"
#include "updates/version.hpp"

namespace vorlan::readthrough::eleven {
namespace {

using test::speech::Route;
using test::speech::Server;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kKey = "sk_test_0123456789abcdef";

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives "" for a header that is absent or not a string, so a comparison fails with a readable
// message instead of a null dereference. The request itself must have a "headers" member.
std::string header(const json::Json& request, std::string_view name) {
  const json::Json* value = request.get("headers")->get(name);
  return value && value->as_string() ? *value->as_string() : "";
}

// The member must be present and a string; neither is checked here.
std::string text_of(const json::Json& request, std::string_view member) {
  return *request.get(member)->as_string();
}

TEST(ElevenServer, VoicesReadEveryPageInOrder) {
  // The route text is compared with the whole request line, so the query's parameters and their
  // order are part of what is tested. The first page's token "t-1_x!" must come back as "t-1_x":
  // the "!" is dropped, while "-" and "_" stay.
  const std::string first = "GET /v2/voices?page_size=100&include_total_count=false";
  Server server({
      {first, 200,
       R"({"voices":[{"voice_id":"b","name":"Bilal"}],"has_more":true,"next_page_token":"t-1_x!"})"},
      {first + "&next_page_token=t-1_x", 200,
       R"({"voices":[{"voice_id":"a","name":"Asma","labels":{"language":"ur"}}],"has_more":false})"},
  });
  REQUIRE_SERVER(server);
  const auto list = voices(kKey, server.endpoint());
  ASSERT_TRUE(list.has_value()) << list.error();
  ASSERT_EQ(list->size(), 2u);
  // Bilal arrives on the first page and Asma on the second, so this order shows that the list is
  // sorted after the pages are joined.
  EXPECT_EQ((*list)[0].name, "Asma");  // Urdu first
  const auto log = server.log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(header(log[0], "xi-api-key"), kKey);
  EXPECT_EQ(header(log[0], "User-Agent"), "Vorlan/" + std::string(version()));
}

TEST(ElevenServer, VoicesStopAfterTenPagesAndFailOnAnyPage) {
  const std::string first = "GET /v2/voices?page_size=100&include_total_count=false";
  const std::string page =
      R"({"voices":[{"voice_id":"v","name":"V"}],"has_more":true,"next_page_token":"n"})";
  const std::string next = first + "&next_page_token=n";
  // First run: every page says there is more. Second: the fourth page fails. Third: the first
  // page does not read.
  std::vector<Route> routes{{first, 200, page}, {first, 200, page}, {first, 200, R"({"other":1})"}};
  // With the first page these nine make the ten of run one, after which voices() stops although
  // has_more is still true.
  for (int i = 0; i < 9; ++i) routes.push_back({next, 200, page});
  // Run two reads its first page and these two, then meets the 500 on its fourth request.
  for (int i = 0; i < 2; ++i) routes.push_back({next, 200, page});
  routes.push_back({next, 500, ""});
  Server server(routes);
  REQUIRE_SERVER(server);
  const auto ten = voices(kKey, server.endpoint());
  ASSERT_TRUE(ten.has_value()) << ten.error();
  // Every page holds the same voice_id, and all ten entries stay: repeated voices are not merged.
  EXPECT_EQ(ten->size(), 10u);
  EXPECT_EQ(server.log().size(), 10u);
  // The three pages already read are given up: a failure on a later page fails the whole call
  // rather than returning a shorter list.
  EXPECT_EQ(voices(kKey, server.endpoint()), std::unexpected(Error{Busy{}}));
  // Ten requests from run one and four from run two.
  EXPECT_EQ(server.log().size(), 14u);
  EXPECT_EQ(voices(kKey, server.endpoint()),
            std::unexpected(Error{Other{"unreadable voice list"}}));
}

TEST(ElevenServer, LibraryCreditsAndAddingAVoice) {
  Server server({
      {"GET /v1/shared-voices?page_size=60&language=ur", 200,
       R"({"voices":[{"voice_id":"l","name":"L","public_owner_id":"o"},{"voice_id":"x","name":"X"}]})"},
      {"GET /v1/user/subscription", 200,
       R"({"character_count":120,"character_limit":10000,"tier":"free","next_character_count_reset_unix":1700000000})"},
      {"POST /v1/voices/add/owner1/voice2", 200, R"({"voice_id":"new-id"})"},
  });
  REQUIRE_SERVER(server);
  // Voice "x" has no public_owner_id, which adding a library voice needs for its path, so it is
  // left out and one voice remains.
  const auto library = library_voices(kKey, server.endpoint());
  ASSERT_TRUE(library.has_value()) << library.error();
  ASSERT_EQ(library->size(), 1u);
  EXPECT_EQ((*library)[0].public_owner_id, "o");

  // The fields are the reset time, the characters used, the limit and whether the tier is free.
  EXPECT_EQ(credits(kKey, server.endpoint()), (Credits{1700000000, 120, 10000, true}));

  // Identifiers keep only letters and digits in the path.
  EXPECT_EQ(add_library_voice(kKey, "owner-1", "voice_2", "Nadia \"N\"", server.endpoint()),
            "new-id");
  const auto log = server.log();
  ASSERT_EQ(log.size(), 3u);
  // The name goes into the body as JSON with its quotes escaped, unlike the identifiers, which
  // lose characters to fit the path.
  EXPECT_EQ(text_of(log[2], "body"), R"({"new_name":"Nadia \"N\""})");
  EXPECT_EQ(header(log[2], "Content-Type"), "application/json");
}

TEST(ElevenServer, SpeechAudio) {
  Server server(
      {{"POST /v1/text-to-speech/abc12?output_format=mp3_44100_128", 200, "ID3-not-really-mp3"}});
  REQUIRE_SERVER(server);
  // The id "abc-1_2" becomes "abc12" in the path. The text needs JSON escapes for its line break
  // and quotes, while the Urdu letters go out as they are. The true argument is what asks for the
  // language code "ur".
  const auto audio = speak(kKey, "abc-1_2", "eleven_v4", "سلام\n\"hi\"", true, server.endpoint());
  EXPECT_EQ(audio, "ID3-not-really-mp3");
  const auto log = server.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(text_of(log[0], "body"),
            R"({"text":"سلام\n\"hi\"","model_id":"eleven_v4","language_code":"ur"})");
  EXPECT_EQ(header(log[0], "Accept"), "audio/mpeg");
}

TEST(ElevenServer, ErrorClassesFromAnswers) {
  const std::string path = "GET /v1/user/subscription";
  struct Case {
    int status;
    std::string body;
    Error expected;
  };
  // The status alone does not decide the class: the 400 becomes Quota through its body, the 402
  // and the 418 take their message from theirs, and a 200 that does not parse is still an error.
  const Case cases[] = {
      {401, R"({"detail":{"status":"invalid_api_key"}})", BadKey{}},
      {403, "", NoPermission{}},
      {400, R"({"detail":{"status":"quota_exceeded"}})", Quota{}},
      {503, "", Busy{}},
      {402, R"({"detail":{"code":"paid_plan_required","message":"m"}})", PaidPlan{"m"}},
      {418, R"({"detail":"short and stout"})", Other{"short and stout"}},
      {200, "not a subscription", Other{"unreadable subscription"}},
  };
  std::vector<Route> answers;
  // All cases ask for the same path, so the answers must be queued in the order in which the loop
  // below makes its calls.
  for (const auto& c : cases) answers.push_back({path, c.status, c.body});
  Server server(answers);
  REQUIRE_SERVER(server);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(credits(kKey, server.endpoint()), std::unexpected(c.expected));
  }
}

TEST(ElevenServer, NoUsableAnswerIsNetwork) {
  // The first route holds its answer back for longer than the limit given to endpoint(1) below;
  // the second closes the connection before a full answer is sent.
  Server server({{"GET /v1/user/subscription", 200, "{}", 3.0},
                 {"GET /v2/voices?page_size=100&include_total_count=false", 200, "", 0, true}});
  REQUIRE_SERVER(server);
  EXPECT_EQ(credits(kKey, server.endpoint(1)), std::unexpected(Error{Network{}}));  // time-out
  EXPECT_EQ(voices(kKey, server.endpoint()), std::unexpected(Error{Network{}}));    // closed early
  // Without the test's certificate authority the server is not trusted.
  Endpoint untrusted = server.endpoint();
  untrusted.ca_file.reset();
  EXPECT_EQ(voices(kKey, untrusted), std::unexpected(Error{Network{}}));
}

TEST(ElevenServer, ImplausibleKeyStartsNothing) {
  // No routes are needed. The empty log shows that the key was refused before a request was made,
  // with the same BadKey that a 401 gives.
  Server server({});
  REQUIRE_SERVER(server);
  EXPECT_EQ(credits("short", server.endpoint()), std::unexpected(Error{BadKey{}}));
  EXPECT_TRUE(server.log().empty());
}

TEST(ElevenServer, PreviewDownload) {
  Server server({{"GET /clip.mp3", 200, "clip-bytes"}, {"GET /gone.mp3", 404, "no"}});
  REQUIRE_SERVER(server);
  const std::string base = server.endpoint().base;
  EXPECT_EQ(download(base + "/clip.mp3", server.endpoint()), "clip-bytes");
  // A download has no finer error classes here: a 404 is reported as Network, like an address that
  // is refused.
  EXPECT_EQ(download(base + "/gone.mp3", server.endpoint()), std::unexpected(Error{Network{}}));
  // Refused in turn: a scheme other than https, an address with no host, and a quote, a line break
  // and a backslash, each of which would change the meaning of a quoted value in curl's config
  // text.
  for (const std::string& bad :
       std::vector<std::string>{"http://127.0.0.1/clip.mp3", "https://", base + "/a\"b",
                                base + "/a\nb", base + "/a\\b"}) {
    EXPECT_EQ(download(bad, server.endpoint()), std::unexpected(Error{Network{}})) << bad;
  }
  EXPECT_EQ(server.log().size(), 2u);  // the refused addresses were never asked for
}

// A curl that records what it was given and answers like the real one.
TEST(ElevenCurl, KeyTravelsOnlyOnStandardInput) {
  test::TempFolder dir;
  const fs::path stub = dir.path() / "curl";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before it is run. It saves its arguments one to a line and its standard input beside itself,
  // then prints the body followed by the status on a last line, which speak() must cut off to
  // return "AUDIO".
  std::ofstream(stub) << "#!/bin/sh\n"
                         "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
                         "cat > \"$(dirname \"$0\")/stdin\"\n"
                         "printf 'AUDIO\\n200'\n";
  // The script is started as a program, so it needs the execute permission.
  fs::permissions(stub, fs::perms::owner_all);
  Endpoint endpoint;
  endpoint.curl = stub.string();

  EXPECT_EQ(speak(kKey, "voice", "eleven_v4", "Hello.", false, endpoint), "AUDIO");
  const std::string args = slurp(dir.path() / "args");
  const std::string input = slurp(dir.path() / "stdin");
  // Compared whole, so that no further argument can slip in. "-q" has to come first for curl to
  // skip the user's own config file, and "--config -" makes it read its options from standard
  // input.
  EXPECT_EQ(args, "-q\n--config\n-\n");
  EXPECT_EQ(args.find(kKey), std::string::npos);
  EXPECT_NE(input.find("header = \"xi-api-key: " + kKey + "\"\n"), std::string::npos);
  // The body is escaped twice, once as JSON and once more as a quoted config value, so each JSON
  // quote appears as \" in the input.
  EXPECT_NE(input.find(R"(data-binary = "{\"text\":\"Hello.\",)"), std::string::npos);
}

}  // namespace
}  // namespace vorlan::readthrough::eleven
