// The generative-language client: requests through curl, the classification of failed answers,
// the model list and its choice, and the reading and cleaning of an answer.
#include "ai/gemini.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include <vorlan_core/text.hpp>
#include <vorlan_core/utf8.hpp>

#include "platform/curl_config.hpp"
#include "platform/json/json.hpp"
#include "platform/web_request.hpp"
#include "updates/version.hpp"

namespace vorlan::ai::gemini {
namespace {

namespace text = vorlan_core::text;

// Each step tolerates absence: a null object, a missing member or a member of another type gives
// null, so callers can pass the result of one lookup to the next untested. The pointer leads into
// the parsed tree and is good only while that tree lives.
const std::string* string_member(const json::Json* object, std::string_view name) {
  if (!object) return nullptr;
  const json::Json* value = object->get(name);
  return value ? value->as_string() : nullptr;
}

// One JSON value of UTF-8 text with nothing but white space after it.
std::optional<json::Json> parse_reply(std::string_view body) {
  // Broken UTF-8 is refused before the parser sees it, and callers get the same nullopt for it as
  // for malformed JSON.
  if (!vorlan_core::utf8::is_valid(body)) return std::nullopt;
  return json::parse(body);
}

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// A time limit set on the endpoint replaces the caller's number altogether, whether shorter or
// longer.
int limit(const Endpoint& endpoint, int seconds) {
  return endpoint.seconds.value_or(seconds);
}

// A key of the wrong shape ends here as BadKey, before anything is sent. One limit goes both into
// the curl configuration and to the sender, so the two agree. `classify` is handed over to turn a
// failed answer into an Error.
Result<std::string> request(const Endpoint& endpoint, std::string_view key, std::string_view path,
                            const std::optional<std::string>& body, int seconds) {
  if (!plausible_key(key)) return std::unexpected(BadKey{});
  const int limit_s = limit(endpoint, seconds);
  return platform::web::body<Error, Network, Other>(
      platform::web::send(
          {curl_config(endpoint, key, path, body, limit_s), limit_s, endpoint.curl, {}}),
      classify);
}

bool is_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Both words are matched anywhere in the name, so "gemini-2.0-flash-exp" counts as unstable.
bool is_unstable(std::string_view name) {
  return contains(name, "preview") || contains(name, "exp");
}

// Fast needs "flash" without "lite". Best needs "pro", or neither of the other words. A
// "gemini-2.5-flash-lite" therefore fits neither choice and can be reached only through the second
// pass of `pick`.
bool fits(std::string_view name, ModelChoice choice) {
  const bool flash = contains(name, "flash");
  const bool lite = contains(name, "lite");
  if (choice == ModelChoice::Fast) return flash && !lite;
  return contains(name, "pro") || (!flash && !lite);
}

// Counts code points, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are passed
// over, so the three bytes of “ count as one.
std::size_t count_chars(std::string_view s) {
  return std::size_t(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

// The names are looked up by the variant's index, so the table must keep the order and length of
// the alternatives in `Error`. A new alternative needs its name at the same position.
std::ostream& operator<<(std::ostream& out, const Error& error) {
  static constexpr const char* kNames[] = {"BadKey",   "KeyRejected", "NoPermission",
                                           "Quota",    "Busy",        "Network",
                                           "Declined", "NoModel",     "Other"};
  out << kNames[error.index()];
  if (const auto* other = std::get_if<Other>(&error)) out << "(\"" << other->message << "\")";
  return out;
}

// The key is put into a header line of the curl configuration, and this set has no quote,
// backslash, space or line break that could mean something there. Both bounds are inclusive, and
// an empty key fails on length.
bool plausible_key(std::string_view key) {
  if (key.size() < 20 || key.size() > 300) return false;
  return std::all_of(key.begin(), key.end(),
                     [](char c) { return is_alnum(c) || c == '-' || c == '.' || c == '_'; });
}

std::string curl_config(const Endpoint& endpoint, std::string_view key, std::string_view path,
                        const std::optional<std::string>& body, int seconds) {
  // The path is joined to the base as it stands, so it must begin with a slash and bring its own
  // query. The key travels as a header and never becomes part of the URL.
  return platform::curl::config({.url = endpoint.base + std::string(path),
                                 .key_header = "x-goog-api-key: " + std::string(key),
                                 .user_agent = "Vorlan/" + std::string(version()),
                                 .seconds = seconds,
                                 .ca_file = endpoint.ca_file,
                                 .body = body,
                                 .body_headers = {}});
}

// Reads the error object first for precise reasons, then falls back to the status number or status
// word, then to the service's message. The order of the tests decides the result, because one
// answer can match several of them.
Error classify(std::uint16_t status, std::string_view body) {
  const auto reply = parse_reply(body);
  const json::Json* error = reply ? reply->get("error") : nullptr;
  // An "error" that is not an object is treated as missing; the lookups below then find nothing
  // and the status number alone decides.
  if (error && !error->as_object()) error = nullptr;
  const std::string* status_text = string_member(error, "status");
  const std::string* message = string_member(error, "message");
  // True when at least one entry of the error's "details" array carries exactly this reason. A
  // missing or non-array "details" gives false.
  const auto has_reason = [error](std::string_view reason) {
    const json::Json* details = error ? error->get("details") : nullptr;
    const auto* list = details ? details->as_array() : nullptr;
    if (!list) return false;
    return std::any_of(list->begin(), list->end(), [reason](const json::Json& d) {
      const std::string* r = string_member(&d, "reason");
      return r && *r == reason;
    });
  };
  const auto status_is = [status_text](std::string_view s) {
    return status_text && *status_text == s;
  };

  // This must stand before the 401 rule, which would otherwise report a token of the wrong type as
  // BadKey.
  if (has_reason("ACCESS_TOKEN_TYPE_UNSUPPORTED") ||
      (message && contains(*message, "ACCESS_TOKEN_TYPE_UNSUPPORTED")))
    return KeyRejected{};
  // Tested ahead of the numbers because the reason is more exact: with status 400, no later rule
  // would recognise a bad key and the answer would end as Other.
  if (has_reason("API_KEY_INVALID") || (message && contains(*message, "API key not valid")))
    return BadKey{};
  // From here on, either the number or the status word is enough, so an answer with an unexpected
  // number is still recognised by its word.
  if (status == 401 || status_is("UNAUTHENTICATED")) return BadKey{};
  if (status == 403 || status_is("PERMISSION_DENIED")) return NoPermission{};
  if (status == 429 || status_is("RESOURCE_EXHAUSTED")) return Quota{};
  if ((status >= 500 && status <= 599) || status_is("UNAVAILABLE")) return Busy{};
  if (message) return Other{*message};
  // With no message to show, the number stands in: a 404 with an empty body gives "HTTP 404".
  return Other{"HTTP " + std::to_string(status)};
}

// A model is kept when it supports "generateContent", its name begins with "gemini-" and the name
// has none of the unfit words. So "models/gemini-2.5-flash" is kept as "gemini-2.5-flash", while
// "models/gemini-2.5-flash-image" is dropped. A body that cannot be parsed gives Other; a readable
// one with no usable model, or no list at all, gives NoModel.
Result<std::vector<Model>> read_models(std::string_view body) {
  static constexpr std::array<std::string_view, 9> kUnfit = {
      "embedding", "image", "tts", "audio", "live", "native", "robotics", "computer", "vision"};
  const auto reply = parse_reply(body);
  if (!reply) return std::unexpected(Other{"unreadable answer"});
  std::vector<Model> out;
  const json::Json* list = reply->as_object() ? reply->get("models") : nullptr;
  if (const auto* items = list ? list->as_array() : nullptr) {
    for (const json::Json& item : *items) {
      const json::Json* methods =
          item.as_object() ? item.get("supportedGenerationMethods") : nullptr;
      const auto* method_list = methods ? methods->as_array() : nullptr;
      // An entry that does not list its methods is skipped like one that lacks the method.
      if (!method_list ||
          std::none_of(method_list->begin(), method_list->end(), [](const json::Json& m) {
            return m.as_string() && *m.as_string() == "generateContent";
          }))
        continue;
      const std::string* full = string_member(&item, "name");
      if (!full) continue;
      // This view looks into the string owned by `reply`; the text is copied when the Model is
      // built.
      std::string_view name = *full;
      while (name.starts_with("models/")) name.remove_prefix(7);
      if (!name.starts_with("gemini-")) continue;
      if (std::any_of(kUnfit.begin(), kUnfit.end(),
                      [name](std::string_view word) { return contains(name, word); }))
        continue;
      // A model without a display name is shown under its plain name, so the label is present
      // either way.
      const std::string* shown = string_member(&item, "displayName");
      out.push_back({std::string(name), shown ? *shown : std::string(name)});
    }
  }
  if (out.empty()) return std::unexpected(NoModel{});
  return out;
}

Result<std::vector<Model>> models(std::string_view key, const Endpoint& endpoint) {
  const auto body = request(endpoint, key, "/models?pageSize=1000", std::nullopt, 20);
  if (!body) return std::unexpected(body.error());
  return read_models(*body);
}

// For "gemini-2.5-flash" the prefix goes, the leading run of digits and dots is "2.5", and the
// result is 2 and 5. "gemini-2-x" gives 2 and 0; "gemini-pro" has no run and gives 0 and 0, which
// ranks it below numbered models.
std::pair<std::uint32_t, std::uint32_t> generation(std::string_view name) {
  while (name.starts_with("gemini-")) name.remove_prefix(7);
  // The search gives npos when the whole rest is digits and dots; the minimum turns that into the
  // full length.
  const std::size_t run = std::min(name.size(), name.find_first_not_of("0123456789."));
  const std::string_view numbers = name.substr(0, run);
  const auto read = [](std::string_view piece) -> std::uint32_t {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // An empty piece, or a number too large for 32 bits, reads as 0 instead of failing.
    if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return 0;
    return value;
  };
  const std::size_t dot = numbers.find('.');
  if (dot == std::string_view::npos) return {read(numbers), 0};
  const std::string_view rest = numbers.substr(dot + 1);
  // Anything after a second dot is left out: "1.5.2" gives 1 and 5.
  return {read(numbers.substr(0, dot)), read(rest.substr(0, rest.find('.')))};
}

// The first pass looks only at models that fit the choice; the second runs when none did and takes
// the newest of all, whatever its kind. Only an empty list gives nullopt.
std::optional<Model> pick(std::span<const Model> models, ModelChoice choice) {
  const Model* best = nullptr;
  // Later models win ties, hence the >= comparisons below.
  const auto better_fit = [](const Model& a, const Model& b) {
    const bool stable_a = !is_unstable(a.name);
    const bool stable_b = !is_unstable(b.name);
    // Stability outweighs age: "gemini-2.5-pro" wins over "gemini-3-pro-preview".
    if (stable_a != stable_b) return stable_a;
    const auto ga = generation(a.name);
    const auto gb = generation(b.name);
    // Pairs compare the major number first and then the minor as numbers, so 2.10 is newer than
    // 2.5.
    if (ga != gb) return ga > gb;
    return a.name.size() <= b.name.size();
  };
  for (const Model& m : models)
    if (fits(m.name, choice) && (!best || better_fit(m, *best))) best = &m;
  if (best) return *best;
  for (const Model& m : models)
    if (!best || generation(m.name) >= generation(best->name)) best = &m;
  if (best) return *best;
  return std::nullopt;
}

std::string generate_body(std::string_view instruction, std::string_view prompt,
                          float temperature) {
  char number[32];
  // `to_chars` writes the shortest form that reads back the same, with a point in any locale: 0.7f
  // becomes "0.7". It adds no terminator, hence the string built from `written.ptr`.
  const auto written = std::to_chars(number, number + sizeof number, temperature);
  // `json::quote` supplies the quotation marks as well as the escapes, which is why the literals
  // have none around the two texts.
  return R"({"systemInstruction":{"parts":[{"text":)" + json::quote(instruction) +
         R"(}]},"contents":[{"role":"user","parts":[{"text":)" + json::quote(prompt) +
         R"(}]}],"generationConfig":{"temperature":)" + std::string(number, written.ptr) + "}}";
}

// The fence goes first, since quotes may stand inside it. An answer of ```json, “Hi” and ``` on
// three lines loses the backticks and the tag "json", then the curly quotes, and leaves Hi.
std::string clean_answer(std::string_view answer) {
  std::string_view t = text::trim(answer);
  if (t.size() > 2 && t.starts_with("```")) {
    while (t.starts_with('`')) t.remove_prefix(1);
    const std::size_t newline = t.find('\n');
    if (newline != std::string_view::npos) {
      const std::string_view tag = text::trim(t.substr(0, newline));
      // The first line is dropped only when it is empty or a single alphanumeric word, as a
      // language tag is. A line with a space or punctuation inside is taken as part of the answer.
      if (std::all_of(tag.begin(), tag.end(), is_alnum)) t.remove_prefix(newline + 1);
    }
    t = text::trim_end(t);
    while (t.ends_with('`')) t.remove_suffix(1);
    t = text::trim(t);
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kQuotes = {{
      {"\"", "\""},
      {"“", "”"},
      {"«", "»"},
  }};
  for (const auto& [open, close] : kQuotes) {
    // A lone quotation mark both starts and ends with itself; the length tests keep it from
    // counting as a pair and keep the subtraction below from wrapping.
    if (count_chars(t) < 2 || !t.starts_with(open) || !t.ends_with(close) ||
        t.size() < open.size() + close.size())
      continue;
    const std::string_view inner = t.substr(open.size(), t.size() - open.size() - close.size());
    // A closing mark inside means the outer marks belong to separate phrases: "Yes," he said, "no"
    // keeps its quotes.
    if (!contains(inner, close)) t = text::trim(inner);
  }
  return std::string(t);
}

// Joins the text parts of the first candidate and cleans them. Usable text wins over everything
// else, so the block and finish reasons are looked at only when there is none.
Result<std::string> read_answer(std::string_view body) {
  const auto reply = parse_reply(body);
  if (!reply) return std::unexpected(Other{"unreadable answer"});
  if (!reply->as_object()) return std::unexpected(Other{"no text in the answer"});
  const json::Json* candidates = reply->get("candidates");
  const auto* list = candidates ? candidates->as_array() : nullptr;
  const json::Json* first = list && !list->empty() ? &list->front() : nullptr;
  if (first && !first->as_object()) first = nullptr;
  std::string answer;
  const json::Json* content = first ? first->get("content") : nullptr;
  const json::Json* parts = content && content->as_object() ? content->get("parts") : nullptr;
  if (const auto* items = parts ? parts->as_array() : nullptr) {
    for (const json::Json& part : *items) {
      if (!part.as_object()) continue;
      const json::Json* thought = part.get("thought");
      // Parts marked as thought are the model's reasoning and stay out of the answer.
      if (thought && thought->as_bool() && *thought->as_bool()) continue;
      // The pieces are joined with nothing between them.
      if (const std::string* piece = string_member(&part, "text")) answer += *piece;
    }
  }
  if (!text::trim(answer).empty()) {
    std::string cleaned = clean_answer(answer);
    // A fence or a pair of quotes around nothing is no answer either.
    if (!cleaned.empty()) return cleaned;
  }
  const json::Json* feedback = reply->get("promptFeedback");
  if (feedback && feedback->as_object() && feedback->get("blockReason"))
    return std::unexpected(Declined{});
  // `first` may be null here, which `string_member` accepts. Other finish reasons without text
  // fall through to the general error.
  if (const std::string* reason = string_member(first, "finishReason")) {
    if (*reason == "PROHIBITED_CONTENT" || *reason == "BLOCKLIST" || *reason == "SAFETY")
      return std::unexpected(Declined{});
  }
  return std::unexpected(Other{"no text in the answer"});
}

Result<std::string> generate(std::string_view key, std::string_view model,
                             std::string_view instruction, std::string_view prompt,
                             float temperature, const Endpoint& endpoint) {
  // The model is given without "models/", as `read_models` leaves it in `Model::name`, because the
  // path adds that part.
  const std::string path = "/models/" + std::string(model) + ":generateContent";
  const auto body =
      request(endpoint, key, path, generate_body(instruction, prompt, temperature), 90);
  if (!body) return std::unexpected(body.error());
  return read_answer(*body);
}

}  // namespace vorlan::ai::gemini
