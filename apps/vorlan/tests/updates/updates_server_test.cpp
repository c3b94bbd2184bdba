// The updater against a local HTTPS server and a stand-in application image: the feed check, and
// staging, installing and relaunching a download.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "../support/child.hpp"
#include "../support/https_server.hpp"
#include "platform/process.hpp"
#include "updates/updates.hpp"
#include "updates/version.hpp"

namespace vorlan::updates {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kFeedPath = "/downloads/vorlan/latest.json";
// The last part of each download path served below. The staging name is built from it, and the
// checksum message quotes it.
constexpr std::string_view kName = "Vorlan-0.15.0.AppImage";

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison rather than an error.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// An existing file is truncated and rewritten in place, so it keeps its inode. The temporary
// stream closes at the end of the statement, so the text is readable on return.
void spit(const fs::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary) << text;
}

// sha256sum prints 64 hex digits before the file name, and only those are kept. If it cannot run
// or exits with an error, the result is empty.
std::string sha256_of(const fs::path& file) {
  const auto ran = platform::process::run({{"sha256sum", file.string()}, std::nullopt, 10s, {}});
  return ran && ran->exit_code == 0 ? ran->out.substr(0, 64) : "";
}

Endpoint endpoint_of(const test::HttpsServer& server) {
  return Endpoint{server.base() + std::string(kFeedPath), server.ca_file()};
}

// The new version: a script that records how it was started (arguments, then its environment)
// and moves the record into place whole.
std::string recording_image(const fs::path& record) {
  // printf repeats its format for each argument, which gives one line for $0 and one for each
  // argument, then "--", then the environment. The test polls for the record's existence, so
  // writing it directly would let a half-written one be read. The path stands in single quotes and
  // must not contain one.
  return "#!/bin/sh\n{ printf '%s\\n' \"$0\" \"$@\"; echo --; env; } > '" + record.string() +
         ".tmp' && mv '" + record.string() + ".tmp' '" + record.string() + "'\n";
}

// A folder holding the installed image, named by APPIMAGE for the length of a test.
struct Installed {
  // Declared first because the paths below are initialised from it, in order of declaration.
  test::TempFolder dir;
  fs::path folder = dir.path() / "apps";
  fs::path image = folder / "Vorlan.AppImage";
  // The record and the download lie beside the image's folder, not in it, so that expect_untouched
  // finds the image alone.
  fs::path record = dir.path() / "relaunched";
  fs::path download = dir.path() / "download";

  Installed() {
    fs::create_directories(folder);
    spit(image, "the installed version");
    spit(download, recording_image(record));
    ::setenv("APPIMAGE", image.c_str(), 1);
  }
  ~Installed() { ::unsetenv("APPIMAGE"); }
  // Nothing but the image is in its folder, and it is the one installed.
  void expect_untouched() const {
    EXPECT_EQ(slurp(image), "the installed version");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    // A staging file left behind would appear here as a second name.
    EXPECT_EQ(names, std::vector<std::string>{"Vorlan.AppImage"});
  }
};

TEST(UpdatesServer, CheckReadsTheFeedAndGivesItsVerdict) {
  const std::string feed = "GET " + std::string(kFeedPath);
  const std::string sum(64, 'c');
  // "@BASE@" is the server's own https origin.
  const auto body = [&](std::string_view version, std::string_view base = "@BASE@") {
    return R"({"version":")" + std::string(version) + R"(","linux":")" + std::string(base) +
           R"(/d/x.AppImage","sha256":{"linux":")" + sum + R"("}})";
  };
  // All seven answers share one path and are used up in order, so the calls to check below must
  // keep the order of this list.
  test::HttpsServer server({{feed, 200, body("0.15.0")},
                            {feed, 200, body("0.14.1")},
                            {feed, 200, body("0.14.0")},
                            {feed, 200, body("0.15.0", "https://127.0.0.1")},
                            {feed, 200, "{\"version\":"},
                            {feed, 200, "\xff"},
                            {feed, 503, "busy"}});
  REQUIRE_SERVER(server);
  const Endpoint endpoint = endpoint_of(server);
  using Verdict = std::expected<std::optional<Release>, std::string>;
  EXPECT_EQ(check(endpoint), Verdict(Release{"0.15.0", server.base() + "/d/x.AppImage", sum}));
  // An older or equal version is a successful check with nothing to offer: an empty optional, not
  // an error.
  EXPECT_EQ(check(endpoint), Verdict(std::nullopt));
  EXPECT_EQ(check(endpoint), Verdict(std::nullopt));
  // The download must be on the feed's own host and port.
  EXPECT_EQ(check(endpoint),
            Verdict(std::unexpected("https://127.0.0.1/d/x.AppImage is not on the site")));
  EXPECT_EQ(check(endpoint), Verdict(std::unexpected("not JSON")));
  // The byte 0xff cannot occur in UTF-8, so the text is refused at its very first byte, before any
  // parsing as JSON.
  EXPECT_EQ(check(endpoint), Verdict(std::unexpected("invalid UTF-8 at byte 0")));
  const auto failed = check(endpoint);
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().find("503"), std::string::npos) << failed.error();

  const auto log = server.log();
  // Seven checks made seven requests, so the failed ones were not retried.
  ASSERT_EQ(log.size(), 7u);
  const json::Json* headers = log[0].get("headers");
  EXPECT_EQ(*headers->get("User-Agent")->as_string(), "Vorlan/" + std::string(version()));
  EXPECT_EQ(*headers->get("Cache-Control")->as_string(), "no-cache");
  // Nothing but https is fetched.
  EXPECT_EQ(check(Endpoint{"http://127.0.0.1:1/x.json", std::nullopt}),
            Verdict(std::unexpected("not an https address")));
}

TEST(UpdatesServer, MatchingDownloadIsStagedThenInstalledAndRelaunchedOnceWeHaveEnded) {
  Installed installed;
  const std::string path = "/d/" + std::string(kName);
  // The query belongs to the address that is fetched but not to the file name: the staged path
  // expected below ends in the plain name.
  test::HttpsServer server({{"GET " + path + "?from=feed", 200, slurp(installed.download)}});
  REQUIRE_SERVER(server);
  ::setenv("APPDIR", "/tmp/mounted", 1);
  ::setenv("ARGV0", "vorlan", 1);
  ::setenv("OWD", "/home", 1);
  ::setenv("VORLAN_KEPT", "yes", 1);
  const Release release{"0.15.0", server.base() + path + "?from=feed",
                        sha256_of(installed.download)};

  const auto staged = stage(endpoint_of(server), release);
  ASSERT_TRUE(staged.has_value()) << staged.error();
  EXPECT_EQ(staged->version, "0.15.0");
  EXPECT_EQ(staged->target, Target{installed.image});
  EXPECT_EQ(staged->path, staging_path(installed.folder, kName));
  // The download arrives as plain bytes, and the relaunch needs it to be executable.
  EXPECT_EQ(fs::status(staged->path).permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_EQ(slurp(installed.image), "the installed version");

  // The new image starts only after the process it waits for has ended.
  auto old = test::Child::start({"sleep", "30"});
  // Plays the running application. Its 30 seconds outlast every wait below, so it cannot end by
  // itself in time to let the relaunch through.
  ASSERT_TRUE(old);
  const auto applied = apply(*staged, old->pid());
  // Cleared before the assertion, which would leave the test early and pass them on to later
  // tests. VORLAN_KEPT must still reach the new image, so apply has to hand over the environment
  // before it returns.
  for (const char* name : {"APPDIR", "ARGV0", "OWD", "VORLAN_KEPT"}) ::unsetenv(name);
  ASSERT_TRUE(applied.has_value()) << applied.error();
  // The image is replaced while the old process still runs; only the start of the new one waits.
  EXPECT_EQ(slurp(installed.image), slurp(installed.download));
  EXPECT_FALSE(fs::exists(staged->path));
  // Time for a relaunch that did not wait to leave its record.
  std::this_thread::sleep_for(400ms);
  EXPECT_FALSE(fs::exists(installed.record));
  old.reset();
  // Polls for up to 100 × 50 ms, 5 seconds, and stops as soon as the record appears.
  for (int i = 0; i < 100 && !fs::exists(installed.record); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(fs::exists(installed.record));

  std::istringstream lines(slurp(installed.record));
  std::vector<std::string> argv;
  std::vector<std::string> env;
  bool in_env = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "--" && !in_env) {
      in_env = true;
      continue;
    }
    (in_env ? env : argv).push_back(line);
  }
  EXPECT_EQ(argv, std::vector<std::string>{installed.image.string()});
  EXPECT_NE(std::ranges::find(env, "VORLAN_KEPT=yes"), env.end());
  // The "=" ends the name, so a longer variable that merely begins the same way does not count.
  for (const std::string_view gone : {"APPIMAGE=", "APPDIR=", "ARGV0=", "OWD="}) {
    SCOPED_TRACE(gone);
    EXPECT_EQ(std::ranges::find_if(env, [&](const std::string& e) { return e.starts_with(gone); }),
              env.end());
  }
}

// Runs `work` on a thread that may not override file permissions, as an ordinary user cannot,
// even when the tests run as root.
template <class F>
auto without_permission_override(F work) {
  std::optional<std::invoke_result_t<F>> out;
  // Linux keeps capabilities per thread, so they are dropped on a thread that ends with the work
  // and the test's own thread keeps its rights.
  std::thread([&] {
    // Version 3 of the interface carries 64 capability bits in two 32-bit halves, hence two data
    // elements. Pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) == 0) {
      // Both capabilities are numbered below 32, so they lie in the first half.
      data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
      ::syscall(SYS_capset, &header, data);
    }
    out.emplace(work());
  }).join();
  // The join has finished by now, so the result is set and no other thread touches it.
  return std::move(*out);
}

TEST(UpdatesServer, FailedStagingInstallsNothingAndLeavesNoFile) {
  const std::string whole = "/d/" + std::string(kName);
  const std::string cut = "/cut/" + std::string(kName);
  const std::string body = "#!/bin/sh\nexit 0\n";
  test::HttpsServer server(
      {{"GET " + whole, 200, body}, {"GET " + cut, 200, body, 0, false, body.size() / 2}});
  REQUIRE_SERVER(server);
  struct Case {
    std::string name;
    std::string path;
    // Runs on the fresh installation just before staging; left empty where a case needs no
    // preparation.
    std::function<void(Installed&)> prepare;
    bool has_sum = true;
    bool right_sum = true;
    std::string error;  // empty: curl's own words, whatever they are
  };
  const Case cases[] = {
      {"a wrong checksum",
       whole,
       {},
       true,
       false,
       std::string(kName) + " does not match its checksum"},
      {"an interrupted download", cut, {}, true, true, ""},
      {"a link planted at the staging name", whole,
       [](Installed& i) {
         spit(i.dir.path() / "victim", "keep me");
         fs::create_symlink(i.dir.path() / "victim", staging_path(i.folder, kName));
       },
       true, true, "File exists"},
      {"a folder that cannot be written", whole,
       [](Installed& i) { fs::permissions(i.folder, fs::perms(0555)); }, true, true,
       "this copy cannot update itself"},
      {"no checksum", whole, {}, false, true, "no checksum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Installed installed;
    // Replaces the recording script with the served body, so that the checksum taken from this
    // file is the right one for the download.
    spit(installed.download, body);
    if (c.prepare) c.prepare(installed);
    Release release{"0.15.0", server.base() + c.path, std::nullopt};
    if (c.has_sum)
      release.sha256 = c.right_sum ? sha256_of(installed.download) : std::string(64, '0');
    const auto staged =
        without_permission_override([&] { return stage(endpoint_of(server), release); });
    // Restored before the assertions, so that the temporary folder can be cleared even when one of
    // them ends the test.
    fs::permissions(installed.folder, fs::perms(0755));
    ASSERT_FALSE(staged.has_value());
    EXPECT_FALSE(staged.error().empty());
    // An empty expected text is found in any message, so the interrupted download only has to give
    // some error.
    EXPECT_NE(staged.error().find(c.error), std::string::npos) << staged.error();
    // Only the planted link matches both conditions. The remove takes away the link itself, not
    // the file it points to, and must come before the folder is listed.
    if (c.prepare && c.error == "File exists") {
      EXPECT_EQ(slurp(installed.dir.path() / "victim"), "keep me");
      fs::remove(staging_path(installed.folder, kName));
    }
    installed.expect_untouched();
  }
}

TEST(UpdatesServer, ApplyInstallsOnlyTheFileThatWasChecked) {
  Installed installed;
  const fs::path part = staging_path(installed.folder, kName);
  spit(part, "checked");
  struct stat made {};
  ASSERT_EQ(::stat(part.c_str(), &made), 0);
  // Built by hand instead of by stage, with the checksum, device and inode of the file as it is
  // now.
  const Staged staged{"0.15.0",        part,        Target{installed.image},
                      sha256_of(part), made.st_dev, made.st_ino};
  // The same file with other content, then another file put under its name: neither is
  // installed, and the other file is not removed either.
  const auto refused = [&] {
    const auto applied = apply(staged, ::getpid());
    EXPECT_EQ(slurp(installed.image), "the installed version");
    return !applied &&
           applied.error().find("is not the file that was checked") != std::string::npos;
  };
  // Device and inode still match after this rewrite, so only the checksum can tell the difference.
  spit(part, "changed in place");
  EXPECT_TRUE(refused());
  // This also needs the first refusal to have left the file in place, since renaming a missing
  // file throws.
  fs::rename(part, installed.dir.path() / "aside");  // kept, so that its inode is not reused
  spit(part, "swapped");
  EXPECT_TRUE(refused());
  // The name now belongs to a file with another inode, so discard must leave it alone.
  discard(staged);
  EXPECT_EQ(slurp(part), "swapped");
  fs::remove(part);
  installed.expect_untouched();
}

}  // namespace
}  // namespace vorlan::updates
