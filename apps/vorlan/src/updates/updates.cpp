// The release feed: versions and their order, the feed's verdict, which addresses count as the
// feed's site, and the https requests every part of the updater makes through curl.
#include "updates/updates.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>

#include <vorlan_core/text.hpp>
#include <vorlan_core/utf8.hpp>

#include "platform/json/json.hpp"
#include "platform/process.hpp"
#include "updates/version.hpp"

#ifndef VORLAN_UPDATE_FEED
#error "VORLAN_UPDATE_FEED names the release feed; the build sets it"
#endif

namespace vorlan::updates {
namespace {

namespace process = platform::process;

// curl enforces each request's limit itself; it is killed only when it overruns by this much.
constexpr unsigned kGraceSeconds = 15;

// One or more ASCII digits that fit 64 bits.
std::optional<std::uint64_t> read_u64(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (!std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow ends here: 18446744073709551615 is read, one more gives none. Version::parse then
  // refuses the text, while compare_identifiers treats such an identifier as a word.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Empty pieces are kept, so "1..2" gives "1", "" and "2", and an empty text gives one empty piece.
// The result is never empty, and its views point into the caller's text.
std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> out;
  while (true) {
    const std::size_t found = text.find(at);
    out.push_back(text.substr(0, found));
    if (found == std::string_view::npos) return out;
    text.remove_prefix(found + 1);
  }
}

std::string_view without_v(std::string_view text) {
  while (text.starts_with('v') || text.starts_with('V')) text.remove_prefix(1);
  return text;
}

// Reading digits as numbers puts "9" below "10", which a byte comparison would reverse.
std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  const auto na = read_u64(a);
  const auto nb = read_u64(b);
  if (na && nb) return *na <=> *nb;
  if (na) return std::strong_ordering::less;
  if (nb) return std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

// The lower-cased host and port of an https address; none for any other.
std::optional<std::string> site(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (!url.starts_with(kScheme)) return std::nullopt;
  url.remove_prefix(kScheme.size());
  // The port stays part of the text and is not normalised, so "host:443" and "host" count as
  // different sites.
  const std::string_view authority = url.substr(0, url.find_first_of("/?#"));
  // Text before an '@' is user information, not the host: "feed@other" leads to "other", so such
  // an address gets no site at all.
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
  std::string out(authority);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

const std::string* string_member(const json::Json& object, std::string_view name) {
  const json::Json* value = object.get(name);
  return value ? value->as_string() : nullptr;
}

// 64 hexadecimal digits in either case, lower-cased; none otherwise.
std::optional<std::string> checksum(const std::string& text) {
  // The result is later compared with lower_hex output by plain equality, so upper-case digits
  // must be lowered here or a correct sum would never match.
  if (text.size() != 64) return std::nullopt;
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return out;
}

// Nothing a curl option could be read from: an https address without control characters.
bool plain_https(std::string_view url) {
  return url.starts_with("https://") &&
         std::ranges::none_of(url, [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

}  // namespace

std::optional<Version> Version::parse(std::string_view text) {
  // " v1.2.0-rc.1+5 " becomes "1.2.0-rc.1", then numbers 1, 2, 0 and identifiers "rc" and "1". The
  // '+' part is cut before the hyphen is sought because it may hold one itself: "1.0.0+a-b" is the
  // stable 1.0.0.
  text = without_v(vorlan_core::text::trim(text));
  text = text.substr(0, text.find('+'));
  const std::size_t hyphen = text.find('-');
  Version v;
  if (hyphen != std::string_view::npos) {
    for (const auto id : split(text.substr(hyphen + 1), '.')) v.pre.emplace_back(id);
    text = text.substr(0, hyphen);
  }
  const auto parts = split(text, '.');
  // Bounds the index into the three fields below. Fewer parts are fine, as the rest stay 0 and
  // "1.2" equals "1.2.0"; an empty part fails in read_u64.
  if (parts.size() > 3) return std::nullopt;
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto n = read_u64(parts[i]);
    if (!n) return std::nullopt;
    *fields[i] = *n;
  }
  return v;
}

std::strong_ordering operator<=>(const Version& a, const Version& b) {
  if (const auto c = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
      c != 0)
    return c;
  if (a.pre.empty() != b.pre.empty())
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  const std::size_t n = std::min(a.pre.size(), b.pre.size());
  for (std::size_t i = 0; i < n; ++i)
    if (const auto c = compare_identifiers(a.pre[i], b.pre[i]); c != 0) return c;
  // All shared identifiers are equal here, so length decides: 1.2.0-rc is below 1.2.0-rc.1.
  // Equality rests on this ordering too, which makes "rc.01" and "rc.1" the same version.
  return a.pre.size() <=> b.pre.size();
}

Endpoint build_endpoint() {
  return Endpoint{VORLAN_UPDATE_FEED, std::nullopt};
}

bool same_site(std::string_view a, std::string_view b) {
  const auto sa = site(a);
  const auto sb = site(b);
  // Both must have a site before they are compared, since two empty optionals would count as
  // equal.
  return sa && sb && *sa == *sb;
}

std::expected<std::optional<Release>, std::string> newest(std::string_view body,
                                                          std::string_view current,
                                                          std::string_view feed,
                                                          std::string_view platform) {
  const auto mine = Version::parse(current);
  if (!mine) return std::unexpected("this build's version");
  json::Parser parser{body};
  const auto value = parser.value();
  parser.skip_blanks();
  // The value must fill the whole body; only blanks may follow it.
  if (!value || parser.pos != body.size()) return std::unexpected("not JSON");
  if (!value->as_object()) return std::unexpected("not a release");
  const std::string* text = string_member(*value, "version");
  if (!text) return std::unexpected("no version");
  const auto theirs = Version::parse(*text);
  if (!theirs) return std::unexpected("not a version");
  // An empty optional is a successful answer, "nothing to offer", and is announced as up to date;
  // the unexpected results around it count as failed checks.
  if (*theirs <= *mine) return std::nullopt;
  // A stable build is never offered a pre-release: 1.2.0 passes over 1.3.0-rc.1, while 1.2.0-rc.1
  // is offered both that and 1.2.0.
  if (mine->pre.empty() && !theirs->pre.empty()) return std::nullopt;

  const json::Json* own = value->get(platform);
  // A platform entry wins over the general "url" by being present. If it is not a string there is
  // no offer, and "url" is not tried instead.
  const json::Json* address = own ? own : value->get("url");
  if (!address || !address->as_string()) return std::nullopt;
  const std::string& url = *address->as_string();
  if (!same_site(url, feed)) return std::unexpected(url + " is not on the site");

  std::optional<std::string> sha;
  // Sums are listed by platform, so one is taken only when the address came from the platform's
  // own entry. A missing or malformed sum still yields a release, but install_update then opens
  // the download address.
  if (const json::Json* sums = value->get("sha256"); own && sums)
    if (const std::string* sum = string_member(*sums, platform)) sha = checksum(*sum);
  return Release{std::string(without_v(*text)), url, std::move(sha)};
}

std::string lower_hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The bytes must be unsigned, or those from 0x80 up could give a negative index. 0xAF splits
  // into 10 and 15 and is written "af".
  for (const unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::expected<std::string, std::string> curl(const Endpoint& endpoint, std::string_view url,
                                             unsigned max_seconds, std::optional<int> output) {
  if (!plain_https(url)) return std::unexpected("not an https address");
  // --fail turns an HTTP error into a failing exit status, so an error page is never taken for the
  // body. --silent with --show-error drops the progress meter but keeps the error text read below.
  // Redirects are followed, but only to https.
  std::vector<std::string> args{"--fail",        "--silent",
                                "--show-error",  "--location",
                                "--proto",       "=https",
                                "--proto-redir", "=https",
                                "--max-time",    std::to_string(max_seconds),
                                "--header",      "Cache-Control: no-cache",
                                "--user-agent",  "Vorlan/" + std::string(version())};
  if (endpoint.ca_file) {
    args.emplace_back("--cacert");
    args.push_back(*endpoint.ca_file);
  }
  args.emplace_back(url);
  // The outer limit lies past curl's own, 35 seconds for the feed and 915 for a download, so that
  // curl normally times out first and reports it in its own words.
  const process::Request request{process::curl_argv(std::move(args)),
                                 std::nullopt,
                                 std::chrono::seconds(max_seconds + kGraceSeconds),
                                 {}};
  auto ran = output ? process::run_into(request, *output) : process::run(request);
  // Covers a curl that could not be run to its end; one that ran and failed is handled by its exit
  // status below.
  if (!ran) return std::unexpected(process::message(ran.error()));
  if (ran->exit_code != 0) {
    const std::string err(vorlan_core::text::trim(vorlan_core::utf8::lossy(ran->err)));
    if (err.empty())
      return std::unexpected("curl failed with status " + std::to_string(ran->exit_code));
    return std::unexpected(err);
  }
  return std::move(ran->out);
}

std::expected<std::string, std::string> fetch(const Endpoint& endpoint, std::string_view url) {
  auto body = curl(endpoint, url, kFeedSeconds);
  if (!body) return body;
  // Walks sequence by sequence, so the position reported is where the first bad one starts: after
  // "a" and a two-byte letter, that is byte 3.
  for (std::size_t pos = 0; pos < body->size();) {
    const auto step = vorlan_core::utf8::step(*body, pos);
    if (!step.valid) return std::unexpected("invalid UTF-8 at byte " + std::to_string(pos));
    pos += step.length;
  }
  return body;
}

std::expected<std::optional<Release>, std::string> check(const Endpoint& endpoint) {
  const auto body = fetch(endpoint, endpoint.feed);
  if (!body) return std::unexpected(body.error());
  // The feed address is passed on as the site a download must be on. It is the configured address,
  // even if curl followed a redirect to another.
  return newest(*body, version(), endpoint.feed, kPlatform);
}

bool openable(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  // Requires at least one character after the scheme, which the read of the first host character
  // below depends on. Unlike plain_https, this accepts the scheme in any case.
  if (url.size() <= kScheme.size() ||
      !vorlan_core::text::equals_ignore_ascii_case(url.substr(0, kScheme.size()), kScheme))
    return false;
  const char first = url[kScheme.size()];
  if (first == '/' || first == '@' || first == ':') return false;
  // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused as
  // control characters.
  return std::ranges::none_of(
      url, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

void open(std::string_view url) {
  if (!openable(url)) return;
  // Standard streams and environment inherited, not waited for: the browser may run for as long
  // as it likes.
  const auto started =
      process::start_detached({{"xdg-open", std::string(url)}, std::nullopt, false, std::nullopt});
  // Only a failure to start is seen here; what xdg-open does afterwards is not reported back.
  if (!started) spdlog::warn("could not open {}: {}", url, process::message(started.error()));
}

}  // namespace vorlan::updates
