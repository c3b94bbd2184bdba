// The release feed's pure parts: versions and their order, the feed's verdict, the feed's site,
// download names and hex digests.
#include <gtest/gtest.h>

#include "updates/updates.hpp"

namespace vorlan::updates {
namespace {

// Feeds literal text to the update code and compares whole results row by row. Version parsing and
// ordering come first, because the feed's verdict rests on comparing the offered version with the
// running one. The address tests then cover which downloads count as the feed's own site and which
// links may be opened. The verdict test joins these, passing kFeed as the address the feed came
// from, so an accepted download there has to sit on vorlan.test. SCOPED_TRACE or a streamed value
// names the failing row.
const std::string kFeed = "https://vorlan.test/downloads/vorlan/latest.json";
// 64 characters, the length of a SHA-256 digest in hex. The letters give the upper-case row
// something to change, and dropping the first character leaves 63 digits.
const std::string kSum = std::string(32, 'a') + std::string(32, '0');

TEST(UpdatesVersion, ReadsTheVersionGrammar) {
  struct Case {
    std::string_view text;
    std::optional<Version> expected;
  };
  // Leading v's of either case, outer white space and anything from the plus sign on are dropped,
  // and missing numbers become 0. The pre-release starts at the first hyphen, so rc-1 stays whole.
  // A bare trailing hyphen gives one empty identifier rather than none, which keeps 1.0.0- a
  // pre-release. The largest 64-bit number is read, and one more is refused instead of wrapping to
  // 0.
  const Case cases[] = {
      {"1.2", Version{1, 2, 0, {}}},
      {"v1.2.3", Version{1, 2, 3, {}}},
      {"VvV1.2.3", Version{1, 2, 3, {}}},
      {"  1.2.3 \n", Version{1, 2, 3, {}}},
      {"1.2.3+build.5", Version{1, 2, 3, {}}},
      {"7", Version{7, 0, 0, {}}},
      {"1.0.0-rc-1", Version{1, 0, 0, {"rc-1"}}},
      {"1.0.0-", Version{1, 0, 0, {""}}},
      {"1.0.0-a..b+x-y", Version{1, 0, 0, {"a", "", "b"}}},
      {"18446744073709551615.0", Version{18446744073709551615u, 0, 0, {}}},
      {"18446744073709551616", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"1..2", std::nullopt},
      {"", std::nullopt},
      {"1.-2", std::nullopt},
      {"x1.2", std::nullopt},
      {"1.2a", std::nullopt},
      {"+1.2", std::nullopt},
      {"1.+2", std::nullopt},
      {"1. 2", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = Version::parse(c.text);
    // Both sides must agree on having a value before either is dereferenced. A mismatch ends the
    // whole test, not just this row.
    ASSERT_EQ(v.has_value(), c.expected.has_value());
    if (!v) continue;
    // The fields are compared directly because Version's own equality is looser: the next test has
    // 1.0.0-007 equal to 1.0.0-7.
    EXPECT_EQ(std::tie(v->major, v->minor, v->patch, v->pre),
              std::tie(c.expected->major, c.expected->minor, c.expected->patch, c.expected->pre));
  }
}

TEST(UpdatesVersion, OrdersReleasesAfterTheirPreReleases) {
  // Each row is strictly below the next. Numeric identifiers sit below words, and the empty
  // identifier and one too large for 64 bits are words.
  const std::string_view ascending[] = {
      "0.9.99",      "1.0.0-2",       "1.0.0-10",   "1.0.0-",      "1.0.0-99999999999999999999",
      "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-beta", "1.0.0-beta2", "1.0.0-rc.1",
      "1.0.0",       "1.0.1",         "1.1",        "2",
  };
  // Only neighbours are compared, so a new row must go in at its exact place in the order. 1.0.0-2
  // before 1.0.0-10 shows numbers compared by value, since as text 10 would come first.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    SCOPED_TRACE(std::string(ascending[i]) + " < " + std::string(ascending[i + 1]));
    // Dereferenced without a check, so each row has to be a version that parses.
    const auto a = *Version::parse(ascending[i]);
    const auto b = *Version::parse(ascending[i + 1]);
    // Asked both ways round, so a comparison that answers true for both orders fails.
    EXPECT_LT(a, b);
    EXPECT_GT(b, a);
  }
  const std::pair<std::string_view, std::string_view> equal[] = {
      {"1.2", "1.2.0"},     {"V1.2.3", "1.2.3"},      {"1.2.3+build.5", "1.2.3"},
      {" 1.2.3 ", "1.2.3"}, {"1.0.0-007", "1.0.0-7"},
  };
  for (const auto& [a, b] : equal) {
    SCOPED_TRACE(std::string(a) + " = " + std::string(b));
    EXPECT_EQ(*Version::parse(a), *Version::parse(b));
  }
}

TEST(UpdatesFeed, SameSiteComparesHostAndPortOfHttpsAddresses) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  // The host ignores case and ends at a slash, question mark or hash. The port is compared as
  // written, so an explicit 443 differs from none. The scheme must be lower-case https, and an
  // empty host matches nothing, not even itself.
  const Case cases[] = {
      {"https://Vorlan.TEST/x.AppImage", kFeed, true},
      {"https://vorlan.test?x", "https://vorlan.test#y", true},
      {"https://vorlan.test:443/x", kFeed, false},
      {"https://other.test/x", kFeed, false},
      {"https://user@vorlan.test/x", kFeed, false},
      {"http://vorlan.test/x", kFeed, false},
      {"HTTPS://vorlan.test/x", kFeed, false},
      {"https:///x", "https:///x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
    EXPECT_EQ(same_site(c.a, c.b), c.same);
  }
}

TEST(UpdatesOpen, OnlyWholeHttpsAddressesReachTheBrowser) {
  for (const char* good :
       {"https://downloads.example.org/vorlan-0.15.0.AppImage", "HTTPS://Example.org/x"})
    EXPECT_TRUE(openable(good)) << good;
  // An https prefix is not enough: a missing host, a user mark before the host, or a space or line
  // break further on also refuses the address.
  for (const char* bad : {"http://example.org/x", "file:///etc/passwd", "javascript:alert(1)",
                          "https://", "https:///etc", "https://@host", "-https://example.org",
                          "https://example.org/a b", "https://example.org/\n--help", ""})
    EXPECT_FALSE(openable(bad)) << bad;
}

TEST(UpdatesFeed, NewestGivesTheVerdictOfTheFeed) {
  const std::string app = "https://vorlan.test/d/Vorlan-0.14.2.AppImage";
  // Closes the linux address with its quote and then splices rest in before the closing brace, so
  // rest must begin with a comma to add another member.
  const auto feed = [&](std::string_view version, std::string_view rest = "") {
    return R"({"version":")" + std::string(version) + R"(","linux":")" + app + "\"" +
           std::string(rest) + "}";
  };
  using Verdict = std::expected<std::optional<Release>, std::string>;
  struct Case {
    std::string name;
    std::string body;
    Verdict expected;
  };
  const std::string sums = R"(,"sha256":{"linux":")" + kSum + "\"}";
  std::string upper = kSum;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  // Three outcomes: a release to offer, nothing to offer, or an error text. A missing or non-text
  // address offers nothing, but one off the site is an error. An unusable checksum costs only the
  // checksum, not the release. The linux checksum is not applied to the fallback url. The version
  // loses its v but is not padded, so 0.15 stays 0.15.
  const Case cases[] = {
      {"newer, with its checksum", feed("0.14.2", sums), Release{"0.14.2", app, kSum}},
      {"upper-case checksum kept in lower case",
       feed("v0.14.2", R"(,"sha256":{"linux":")" + upper + "\"}"), Release{"0.14.2", app, kSum}},
      {"the same version", feed("0.14.1", sums), std::nullopt},
      {"older", feed("0.14.0"), std::nullopt},
      {"a pre-release for a stable build", feed("0.15.0-beta.1"), std::nullopt},
      {"trailing blank lines", feed("0.14.2") + "\r\n\n\t ", Release{"0.14.2", app, std::nullopt}},
      {"63 digits: no checksum", feed("0.14.2", R"(,"sha256":{"linux":")" + kSum.substr(1) + "\"}"),
       Release{"0.14.2", app, std::nullopt}},
      {"checksum as a plain string", feed("0.14.2", R"(,"sha256":")" + kSum + "\""),
       Release{"0.14.2", app, std::nullopt}},
      {"only the fallback address: no checksum",
       R"({"version":"0.15","url":")" + app + "\"" + sums + "}",
       Release{"0.15", app, std::nullopt}},
      {"no address at all", R"({"version":"0.15"})", std::nullopt},
      {"an address that is not text", R"({"version":"0.15","linux":7})", std::nullopt},
      {"an address on another site",
       R"({"version":"0.15","linux":"http://vorlan.test/V.AppImage"})",
       std::unexpected("http://vorlan.test/V.AppImage is not on the site")},
      {"a version that is a number", R"({"version":0.15})", std::unexpected("no version")},
      {"no version", R"({"linux":"x"})", std::unexpected("no version")},
      {"a version that does not read", feed("0.15.x"), std::unexpected("not a version")},
      {"an array", "[1]", std::unexpected("not a release")},
      {"a second value", feed("0.15") + " {}", std::unexpected("not JSON")},
      {"not JSON at all", "<html>", std::unexpected("not JSON")},
      {"empty", "", std::unexpected("not JSON")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row is judged as seen by a stable 0.14.1 build, so 0.14.2 is offered while 0.14.1 and
    // 0.14.0 are not.
    EXPECT_EQ(newest(c.body, "0.14.1", kFeed, "linux"), c.expected);
  }
  // A pre-release build is offered any greater version, and a build that does not read its own
  // version reports it.
  EXPECT_EQ(newest(feed("0.15.0-beta.2"), "0.15.0-beta.1", kFeed, "linux"),
            Verdict(Release{"0.15.0-beta.2", app, std::nullopt}));
  EXPECT_EQ(newest(feed("0.15.0"), "dev", kFeed, "linux"),
            Verdict(std::unexpected("this build's version")));
}

TEST(UpdatesStage, DownloadNamesAndHex) {
  // The query and fragment go before the last slash is looked for; otherwise the second row would
  // give y.z. Percent escapes are refused rather than decoded.
  const std::pair<std::string_view, std::optional<std::string>> names[] = {
      {"https://h/d/Vorlan-0.15.0.AppImage", "Vorlan-0.15.0.AppImage"},
      {"https://h/d/Vorlan_1.AppImage?x=/y.z#frag", "Vorlan_1.AppImage"},
      {"https://h/d/", std::nullopt},
      {"https://h/d/.hidden.AppImage", std::nullopt},
      {"https://h/d/Vorlan", std::nullopt},
      {"https://h/d/Vorlan 1.AppImage", std::nullopt},
      {"https://h/d/Vorlan%201.AppImage", std::nullopt},
      {"https://h/d/Vorlán.AppImage", std::nullopt},
  };
  for (const auto& [url, name] : names) {
    SCOPED_TRACE(url);
    EXPECT_EQ(download_name(url), name);
  }
  EXPECT_EQ(lower_hex(""), "");
  // The explicit length keeps the zero byte, which a plain literal would lose as its terminator.
  EXPECT_EQ(lower_hex(std::string_view("\0", 1)), "00");
  // 0a checks that the leading zero is kept, and ff a byte that is negative where char is signed.
  EXPECT_EQ(lower_hex("\x0a\xff"), "0aff");
}

}  // namespace
}  // namespace vorlan::updates
