// The speech-service client's voice lists, credits and voice adding: reading the replies into
// records and the South-Asian-first voice order.
#include <algorithm>
#include <cmath>
#include <limits>

#include <vorlan_core/text.hpp>

#include "platform/json/json.hpp"
#include "readthrough/service/eleven.hpp"
#include "readthrough/service/eleven_detail.hpp"

namespace vorlan::readthrough::eleven {
namespace {

using json::Json;
namespace text = vorlan_core::text;

// Bounds the paging loop in `voices`: at 100 voices a page, at most 1000 are read, even if the
// service keeps announcing more.
constexpr int kMaxVoicePages = 10;

// Folds every way a member can be absent into one result: a null object, a missing name and a
// value that is not a string all give an empty string. That lets `account_voice` pass a missing
// `labels` object straight in. Use `string_at` where missing and empty must be told apart.
std::string str(const Json* object, std::string_view name) {
  if (!object) return {};
  const Json* value = object->get(name);
  const std::string* s = value ? value->as_string() : nullptr;
  return s ? *s : std::string();
}

// The pointer looks into `object`, so it is good only while that document lives. Null means the
// member is missing or is not a string.
const std::string* string_at(const Json& object, std::string_view name) {
  const Json* value = object.get(name);
  return value ? value->as_string() : nullptr;
}

// Accent, language and the other descriptive fields go through here when a reply is read.
// `pakistan_rank` relies on it: it compares accent and language as they are and lower-cases only
// the name.
std::string folded(std::string_view value) {
  return text::to_lower(text::trim(value));
}

// A plain http or otherwise unexpected address counts as no preview, which keeps the https promise
// of `Voice::preview_url`.
std::optional<std::string> preview_of(const Json& voice) {
  const std::string* url = string_at(voice, "preview_url");
  if (!url || url->size() <= 7 || !url->starts_with("https://")) return std::nullopt;
  return *url;
}

// The first verified language that is Urdu, by language code or locale.
const Json* urdu_entry(const Json& voice) {
  const Json* list = voice.get("verified_languages");
  const Json::Array* entries = list ? list->as_array() : nullptr;
  if (!entries) return nullptr;
  for (const Json& entry : *entries) {
    if (!entry.as_object()) continue;
    if (str(&entry, "language") == "ur") return &entry;
    // The locale covers entries whose language code is not "ur": "ur-PK" becomes "ur-pk" and
    // matches on its first two letters.
    const std::string locale = text::ascii_lower(str(&entry, "locale"));
    if (locale.size() >= 2 && locale.starts_with("ur")) return &entry;
  }
  return nullptr;
}

// A page of a list: an object with members and a `voices` member; none when it does not read.
std::optional<Json> read_page(std::string_view body) {
  auto page = json::parse(body);
  if (!page || !page->as_object() || page->as_object()->empty() || !page->get("voices")) {
    return std::nullopt;
  }
  return page;
}

// `read` is `account_voice` or `library_voice`; a record it turns down is skipped without failing
// the page. `voices` is dereferenced unchecked, so the page must have come through `read_page`. A
// `voices` member that is not a list adds nothing.
template <class Read>
void append_voices(const Json& page, Read read, std::vector<Voice>& out) {
  const Json::Array* list = page.get("voices")->as_array();
  if (!list) return;
  for (const Json& value : *list) {
    if (auto voice = read(value)) out.push_back(std::move(*voice));
  }
}

// JSON numbers arrive as doubles, and casting one outside the target's range is undefined, so the
// edges are settled first. NaN and negatives give 0, 2^64 and above give the largest count, and
// the rest lose their fraction: 1234.9 becomes 1234.
std::uint64_t to_count(double value) {
  if (std::isnan(value) || value < 0) return 0;
  if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

const double* number_at(const Json& object, std::string_view name) {
  const Json* value = object.get(name);
  return value ? value->as_number() : nullptr;
}

bool contains_any(std::string_view haystack, std::initializer_list<std::string_view> needles) {
  return std::any_of(needles.begin(), needles.end(), [haystack](std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
  });
}

}  // namespace

// Words are looked for inside the accent and the name, while language codes must match whole. The
// rank 2 tests run before the rank 1 tests, so a voice that fits both gets 2: with language "hi"
// and accent "pakistani" the second test already returns 2. An accent of "indian" contains "india"
// and gives 1.
int Voice::pakistan_rank() const {
  const std::string lowered = text::to_lower(name);
  const auto in = [&](std::initializer_list<std::string_view> words) {
    return contains_any(accent, words) || contains_any(lowered, words);
  };
  const auto lang_is = [&](std::initializer_list<std::string_view> codes) {
    return std::find(codes.begin(), codes.end(), std::string_view(language)) != codes.end();
  };
  if (lang_is({"ur", "pa", "ps", "sd"})) return 2;
  if (in({"pakistan", "urdu", "punjab", "pashto", "pashtun", "sindh", "baloch", "saraiki",
          "kashmir"})) {
    return 2;
  }
  if (lang_is({"hi", "bn", "gu", "mr", "ta", "te"})) return 1;
  if (in({"india", "hindi", "bengal", "bangla", "south asia", "desi", "gujarat", "marath", "tamil",
          "telugu"})) {
    return 1;
  }
  return 0;
}

// Rank and lower-cased name are worked out once per voice instead of in every comparison. The
// voices are moved out beside their keys, sorted, and moved back into the same slots, so the
// vector keeps its size.
void sort_voices(std::vector<Voice>& voices) {
  struct Key {
    int rank;
    bool premade;
    std::string name;
  };
  std::vector<std::pair<Key, Voice>> keyed;
  keyed.reserve(voices.size());
  for (auto& v : voices) {
    // The key must be built before the next line moves the voice away, since it reads the voice's
    // name and category.
    Key key{v.pakistan_rank(), v.category == "premade", text::to_lower(v.name)};
    keyed.emplace_back(std::move(key), std::move(v));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    // Rank outweighs the rest: a premade voice of rank 2 still comes before a voice of rank 0 that
    // is not premade.
    if (a.first.rank != b.first.rank) return a.first.rank > b.first.rank;
    if (a.first.premade != b.first.premade) return !a.first.premade;
    return a.first.name < b.first.name;
  });
  for (std::size_t i = 0; i < voices.size(); ++i) voices[i] = std::move(keyed[i].second);
}

// Only an object with string `voice_id` and `name` makes a voice; every other field may be missing
// and is then left empty. The descriptive fields sit under `labels` here, unlike in
// `library_voice`.
std::optional<Voice> account_voice(const Json& value) {
  if (!value.as_object()) return std::nullopt;
  const std::string* id = string_at(value, "voice_id");
  const std::string* name = string_at(value, "name");
  if (!id || !name) return std::nullopt;
  const Json* labels = value.get("labels");
  Voice voice;
  voice.voice_id = *id;
  voice.name = std::string(text::trim(*name));
  voice.category = str(&value, "category");
  voice.gender = folded(str(labels, "gender"));
  voice.age = folded(str(labels, "age"));
  voice.accent = folded(str(labels, "accent"));
  voice.description = folded(str(labels, "descriptive"));
  // The description may come under either label; "descriptive" wins when it has text.
  if (voice.description.empty()) voice.description = folded(str(labels, "description"));
  voice.use_case = folded(str(labels, "use_case"));
  voice.language = folded(str(labels, "language"));
  // A verified Urdu entry only fills gaps and never overrides a label. A voice labelled "hi" stays
  // "hi", while one with no language becomes "ur" and so ranks 2.
  if (const Json* urdu = urdu_entry(value)) {
    if (voice.accent.empty() && string_at(*urdu, "accent")) {
      voice.accent = folded(*string_at(*urdu, "accent"));
    }
    if (voice.language.empty()) voice.language = "ur";
  }
  voice.preview_url = preview_of(value);
  // Premade voices keep `library` false whoever owns them. For the rest, either sign is enough: an
  // explicit `is_owner` of false, or a sharing status starting with "copied". A missing `is_owner`
  // does not count as not owned.
  if (voice.category != "premade") {
    const Json* owner = value.get("is_owner");
    const Json* sharing = value.get("sharing");
    const bool not_owner = owner && owner->as_bool() && !*owner->as_bool();
    const bool copied = sharing && sharing->as_object() && string_at(*sharing, "status") &&
                        string_at(*sharing, "status")->starts_with("copied");
    voice.library = not_owner || copied;
  }
  return voice;
}

// The owner's id is required as well, because `add_library_voice` needs it in its path; a record
// without one could be listed but not added.
std::optional<Voice> library_voice(const Json& value) {
  if (!value.as_object()) return std::nullopt;
  const std::string* id = string_at(value, "voice_id");
  const std::string* name = string_at(value, "name");
  const std::string* owner = string_at(value, "public_owner_id");
  if (!id || !name || !owner) return std::nullopt;
  Voice voice;
  voice.voice_id = *id;
  voice.name = std::string(text::trim(*name));
  voice.category = folded(str(&value, "category"));
  voice.gender = folded(str(&value, "gender"));
  voice.age = folded(str(&value, "age"));
  voice.accent = folded(str(&value, "accent"));
  voice.description = folded(str(&value, "descriptive"));
  voice.use_case = folded(str(&value, "use_case"));
  voice.language = folded(str(&value, "language"));
  voice.preview_url = preview_of(value);
  voice.public_owner_id = *owner;
  voice.library = true;
  return voice;
}

// Both counts must be numbers or the whole record is refused. The reset time is optional and stays
// empty when the reply gives none, and a missing tier counts as not free.
std::optional<Credits> read_credits(const Json& value) {
  if (!value.as_object() || value.as_object()->empty()) return std::nullopt;
  const double* used = number_at(value, "character_count");
  const double* limit = number_at(value, "character_limit");
  if (!used || !limit) return std::nullopt;
  Credits credits;
  credits.used = to_count(*used);
  credits.limit = to_count(*limit);
  if (const double* reset = number_at(value, "next_character_count_reset_unix")) {
    credits.resets_at = to_count(*reset);
  }
  credits.free = str(&value, "tier") == "free";
  return credits;
}

// Fetches page after page and sorts once at the end, so the order holds across pages. A failed or
// unreadable page fails the whole call and drops the pages already read, so a caller never takes a
// partial list for the full one.
Result<std::vector<Voice>> voices(std::string_view key, const Endpoint& endpoint) {
  const std::string first = "/v2/voices?page_size=100&include_total_count=false";
  std::vector<Voice> all;
  std::string path = first;
  for (int page_no = 0; page_no < kMaxVoicePages; ++page_no) {
    auto body = detail::request(endpoint, key, path, std::nullopt, 30);
    if (!body) return std::unexpected(body.error());
    const auto page = read_page(*body);
    if (!page) return std::unexpected(Other{"unreadable voice list"});
    append_voices(*page, account_voice, all);
    const Json* more = page->get("has_more");
    const std::string token = str(&*page, "next_page_token");
    // Another page is asked for only when `has_more` is true and a token came with it; without the
    // token the next request would fetch the first page again.
    if (!more || !more->as_bool() || !*more->as_bool() || token.empty()) break;
    // Built from `first` each time, so that tokens do not pile up in the address.
    path = first + "&next_page_token=" + detail::path_id(token, true);
  }
  sort_voices(all);
  return all;
}

// Makes a single request for at most 60 voices and does not follow further pages.
Result<std::vector<Voice>> library_voices(std::string_view key, const Endpoint& endpoint) {
  auto body = detail::request(endpoint, key, "/v1/shared-voices?page_size=60&language=ur",
                              std::nullopt, 30);
  if (!body) return std::unexpected(body.error());
  const auto page = read_page(*body);
  if (!page) return std::unexpected(Other{"unreadable voice library"});
  std::vector<Voice> all;
  append_voices(*page, library_voice, all);
  sort_voices(all);
  return all;
}

// Both ids pass through `path_id` before they join the path, and the name is quoted as JSON, so
// quotation marks in a name cannot break the body. The id returned is the one in the reply, which
// callers must use for the account's copy instead of `voice_id`.
Result<std::string> add_library_voice(std::string_view key, std::string_view public_owner_id,
                                      std::string_view voice_id, std::string_view new_name,
                                      const Endpoint& endpoint) {
  const std::string path = "/v1/voices/add/" + detail::path_id(public_owner_id, false) + "/" +
                           detail::path_id(voice_id, false);
  auto body =
      detail::request(endpoint, key, path, "{\"new_name\":" + json::quote(new_name) + "}", 30);
  if (!body) return std::unexpected(body.error());
  const auto reply = json::parse(*body);
  const std::string* id = reply ? string_at(*reply, "voice_id") : nullptr;
  if (!id) return std::unexpected(Other{"no voice id"});
  return *id;
}

Result<Credits> credits(std::string_view key, const Endpoint& endpoint) {
  auto body = detail::request(endpoint, key, "/v1/user/subscription", std::nullopt, 20);
  if (!body) return std::unexpected(body.error());
  const auto reply = json::parse(*body);
  auto credits = reply ? read_credits(*reply) : std::nullopt;
  if (!credits) return std::unexpected(Other{"unreadable subscription"});
  return *credits;
}

}  // namespace vorlan::readthrough::eleven
