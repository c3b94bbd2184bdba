// The request machinery of the speech-service client: the configuration text, running curl, the
// status split and the classification of failed answers.
#include "readthrough/service/eleven.hpp"

#include <charconv>

#include <vorlan_core/text.hpp>
#include <vorlan_core/utf8.hpp>

#include "platform/curl_config.hpp"
#include "platform/json/json.hpp"
#include "platform/process.hpp"
#include "platform/web_request.hpp"
#include "readthrough/service/eleven_detail.hpp"
#include "updates/version.hpp"

namespace vorlan::readthrough::eleven {
namespace {

// A missing object, a missing member and a member that is not a string all give an empty string,
// so `classify` can compare the results without testing for each case.
std::string string_member(const json::Json* object, std::string_view name) {
  if (!object) return {};
  const json::Json* value = object->get(name);
  const std::string* text = value ? value->as_string() : nullptr;
  return text ? *text : std::string();
}

// For 401, 403, 429 and the 5xx range the status decides and any message is dropped: 503 is Busy
// whatever the text says. For the rest the service's own message is used if there is one, so a
// bare 404 becomes "HTTP 404".
Error by_status(std::uint16_t status, std::optional<std::string> message) {
  if (status == 401) return BadKey{};
  if (status == 403) return NoPermission{};
  if (status == 429 || (status >= 500 && status <= 599)) return Busy{};
  if (message) return Other{std::move(*message)};
  return Other{"HTTP " + std::to_string(status)};
}

}  // namespace

std::string message(const Error& error) {
  // One overload for each kind of error: `std::visit` does not compile if a kind is left without
  // one. PaidPlan shows a fixed sentence instead of the service's message, while Other passes its
  // text on unchanged.
  struct Text {
    std::string operator()(BadKey) const { return "ElevenLabs doesn’t know this key."; }
    std::string operator()(NoPermission) const {
      return "This key may not do that: when you make it, allow text to speech and voices.";
    }
    std::string operator()(Quota) const {
      return "Your ElevenLabs characters are used up for now.";
    }
    std::string operator()(Busy) const { return "ElevenLabs is busy. Try again in a moment."; }
    std::string operator()(Network) const { return "No connection to ElevenLabs."; }
    std::string operator()(const PaidPlan&) const {
      return "This voice needs a paid ElevenLabs plan. Change the voice, or see the plans.";
    }
    std::string operator()(const Other& other) const { return other.message; }
  };
  return std::visit(Text{}, error);
}

std::ostream& operator<<(std::ostream& out, const Error& error) {
  // Indexed by the variant's position, so the names must stand in the same order as the
  // alternatives of `Error`; reordering those would print wrong names without a compile error.
  static constexpr const char* kNames[] = {"BadKey",  "NoPermission", "Quota", "Busy",
                                           "Network", "PaidPlan",     "Other"};
  out << kNames[error.index()];
  if (const auto* paid = std::get_if<PaidPlan>(&error)) out << "(\"" << paid->message << "\")";
  if (const auto* other = std::get_if<Other>(&error)) out << "(\"" << other->message << "\")";
  return out;
}

bool plausible_key(std::string_view key) {
  // Checks the form alone; whether the key is valid is for the service to say. The permitted
  // characters exclude quotes and line breaks, which would upset the header line `curl_config`
  // builds from the key.
  if (key.size() < 16 || key.size() > 200) return false;
  for (const char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string curl_config(const Endpoint& endpoint, std::string_view key, std::string_view path,
                        const std::optional<std::string>& body, int seconds) {
  // Base and path are joined as they stand, so the path must bring its own leading slash. The key
  // is not checked here; `request` does that beforehand.
  return platform::curl::config({.url = endpoint.base + std::string(path),
                                 .key_header = "xi-api-key: " + std::string(key),
                                 .user_agent = detail::user_agent(),
                                 .seconds = seconds,
                                 .ca_file = endpoint.ca_file,
                                 .body = body,
                                 .body_headers = {"Accept: audio/mpeg"}});
}

Error classify(std::uint16_t status, std::string_view body) {
  std::optional<json::Json> reply;
  // A body that is not valid UTF-8 is not parsed and is treated like one without details.
  if (vorlan_core::utf8::is_valid(body)) reply = json::parse(body);
  const json::Json* detail = reply ? reply->get("detail") : nullptr;
  // With no `detail` member the status is all there is to go by, and 402 then counts as used-up
  // characters.
  if (!detail) {
    if (status == 402) return Quota{};
    return by_status(status, std::nullopt);
  }
  std::string status_text;
  std::string code;
  std::optional<std::string> message;
  if (detail->as_object()) {
    status_text = string_member(detail, "status");
    code = string_member(detail, "code");
    // The specific marks in the body are tested before the status, so a rejected key or a spent
    // quota is recognised whatever status came with it.
    if (string_member(detail, "type") == "authentication_error") return BadKey{};
    if (code.starts_with("invalid_api_key")) return BadKey{};
    if (code == "quota_exceeded" || status_text == "quota_exceeded") return Quota{};
    const json::Json* text = detail->get("message");
    // `detail` comes either as an object with named members or as a plain string; in the second
    // case the string itself is the message, and the code and status text stay empty.
    if (text && text->as_string()) message = *text->as_string();
  } else if (const std::string* text = detail->as_string()) {
    message = *text;
  }
  // Must come before the 402 test, which would turn the same answer into Other or Quota. `poll`
  // changes the voice only on PaidPlan.
  if (code == "paid_plan_required") return PaidPlan{message.value_or("")};
  if (status == 402) {
    if (message) return Other{std::move(*message)};
    return Quota{};
  }
  // Must come before `by_status`: a 401 with this mark means the key lacks a permission, whereas
  // the bare status would be reported as an unknown key.
  if (status_text == "missing_permissions") return NoPermission{};
  return by_status(status, std::move(message));
}

namespace detail {

std::string user_agent() {
  return "Vorlan/" + std::string(version());
}

int limit(const Endpoint& endpoint, int seconds) {
  return endpoint.seconds.value_or(seconds);
}

Result<std::string> request(const Endpoint& endpoint, std::string_view key, std::string_view path,
                            const std::optional<std::string>& body, int seconds,
                            const Cancel& cancel) {
  // A malformed key fails here, before any process is started or anything is sent.
  if (!plausible_key(key)) return std::unexpected(BadKey{});
  // The same limit goes into curl's configuration and to `send`, so the two agree on how long the
  // request may take.
  const int limit_s = limit(endpoint, seconds);
  return platform::web::body<Error, Network, Other>(
      platform::web::send(
          {curl_config(endpoint, key, path, body, limit_s), limit_s, endpoint.curl, cancel}),
      classify);
}

std::string path_id(std::string_view id, bool token) {
  std::string out;
  for (const char c : id) {
    // Other characters are dropped, not escaped, so an id cannot add a path segment or a query to
    // the address. For example, "ab/c-1" becomes "abc1", or "abc-1" when `token` is set.
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      (token && (c == '-' || c == '_'));
    if (keep) out += c;
  }
  return out;
}

}  // namespace detail

Result<std::string> speak(std::string_view key, std::string_view voice_id,
                          std::string_view model_id, std::string_view text, bool urdu,
                          const Endpoint& endpoint, const Cancel& cancel) {
  const std::string path =
      "/v1/text-to-speech/" + detail::path_id(voice_id, false) + "?output_format=mp3_44100_128";
  // The texts go through `json::quote`, which has to supply the quotation marks as well, since the
  // pieces around them contain none for the values.
  const std::string body = "{\"text\":" + json::quote(text) +
                           ",\"model_id\":" + json::quote(model_id) +
                           ",\"language_code\":" + json::quote(urdu ? "ur" : "en") + "}";
  // On success the result is the audio itself, in the format named in the path. The 90 seconds
  // apply unless the endpoint sets its own limit.
  return detail::request(endpoint, key, path, body, 90, cancel);
}

Result<std::string> download(std::string_view url, const Endpoint& endpoint, const Cancel& cancel) {
  // Only https addresses without line breaks, quotes or backslashes are fetched; others are
  // reported as a network error without running curl.
  const bool safe = url.size() > 7 && url.starts_with("https://") &&
                    url.find_first_of("\n\"\\") == std::string_view::npos;
  if (!safe) return std::unexpected(Network{});
  const int seconds = detail::limit(endpoint, 30);
  // `--fail` turns an HTTP error status into a non-zero exit, so that an error page is not taken
  // for audio. Redirects are followed, but `--proto-redir` holds them to https as well. The speech
  // key is not sent with this request.
  std::vector<std::string> args{"--fail",  "--silent",   "--location",
                                "--proto", "=https",     "--proto-redir",
                                "=https",  "--max-time", std::to_string(seconds)};
  if (endpoint.ca_file) {
    args.push_back("--cacert");
    args.push_back(*endpoint.ca_file);
  }
  args.emplace_back(url);
  // The process gets `kGraceSeconds` on top of curl's own limit, so that curl normally gives up by
  // itself before it is ended from outside.
  const auto ran = platform::process::run(
      {platform::process::curl_argv(std::move(args), endpoint.curl), std::nullopt,
       std::chrono::seconds(seconds + detail::kGraceSeconds), cancel});
  // A process that did not run, an error exit and an empty answer are all reported alike, as
  // Network.
  if (!ran || ran->exit_code != 0 || ran->out.empty()) return std::unexpected(Network{});
  return ran->out;
}

}  // namespace vorlan::readthrough::eleven
