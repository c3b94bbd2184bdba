#pragma once
// The speech service's client: speech audio, the account's voices and credits, the shared
// library's Urdu voices, adding a library voice and preview clips. Every call blocks for up to
// its time limit and runs `curl` as a child process; the key and request bodies travel in a
// configuration text on curl's standard input, never on its command line. Stateless: call from
// worker threads only.
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/curl_config.hpp"
#include "platform/web_request.hpp"

namespace vorlan::json {
struct Json;
}

namespace vorlan::readthrough::eleven {

struct Voice {
  std::string voice_id;
  std::string name;
  std::string category;
  std::string gender;
  std::string age;
  std::string accent;
  std::string description;
  std::string use_case;
  std::string language;
  std::optional<std::string> preview_url;      // always an https address
  std::optional<std::string> public_owner_id;  // library voices only
  bool library = false;                        // shared by someone else, not made by the writer

  // 2 for Pakistani and Urdu voices, 1 for other South Asian ones, 0 for the rest.
  int pakistan_rank() const;
  friend bool operator==(const Voice&, const Voice&) = default;
};

struct Credits {
  std::optional<std::uint64_t> resets_at;  // Unix seconds
  std::uint64_t used = 0;                  // characters
  std::uint64_t limit = 0;
  bool free = false;
  friend bool operator==(const Credits&, const Credits&) = default;
};

// BadKey, NoPermission, Quota, Busy, Network and Other.
using namespace platform::web::errors;
struct PaidPlan {
  std::string message;  // the service's words; not shown
  friend bool operator==(const PaidPlan&, const PaidPlan&) = default;
};
using Error = std::variant<BadKey, NoPermission, Quota, Busy, Network, PaidPlan, Other>;

// The English text shown to the writer.
std::string message(const Error& error);
std::ostream& operator<<(std::ostream& out, const Error& error);

template <class T>
using Result = std::expected<T, Error>;

inline constexpr char kOrigin[] = "https://api.elevenlabs.io";
using Endpoint = platform::web::Endpoint<kOrigin>;

// 16 to 200 ASCII letters, digits, "-" and "_".
bool plausible_key(std::string_view key);

// Set to stop a request under way: its curl is killed and the request fails.
using Cancel = std::shared_ptr<const std::atomic<bool>>;

// MP3 bytes of `text`.
[[nodiscard]] Result<std::string> speak(std::string_view key, std::string_view voice_id,
                                        std::string_view model_id, std::string_view text, bool urdu,
                                        const Endpoint& endpoint = {}, const Cancel& cancel = {});
// The account's voices, in the voice order.
[[nodiscard]] Result<std::vector<Voice>> voices(std::string_view key,
                                                const Endpoint& endpoint = {});
// The shared library's Urdu voices, in the voice order.
[[nodiscard]] Result<std::vector<Voice>> library_voices(std::string_view key,
                                                        const Endpoint& endpoint = {});
// Adds a library voice under `new_name`; the id it has in the account.
[[nodiscard]] Result<std::string> add_library_voice(std::string_view key,
                                                    std::string_view public_owner_id,
                                                    std::string_view voice_id,
                                                    std::string_view new_name,
                                                    const Endpoint& endpoint = {});
[[nodiscard]] Result<Credits> credits(std::string_view key, const Endpoint& endpoint = {});
// The bytes of a preview clip at a public https address.
[[nodiscard]] Result<std::string> download(std::string_view url, const Endpoint& endpoint = {},
                                           const Cancel& cancel = {});

// Stable: higher rank first, then voices that are not "premade", then by lower-cased name.
void sort_voices(std::vector<Voice>& voices);

// The steps under the calls, exposed for tests.

using platform::curl::quote_config;
// The whole configuration text of one request.
std::string curl_config(const Endpoint& endpoint, std::string_view key, std::string_view path,
                        const std::optional<std::string>& body, int seconds);

using platform::curl::Split;
using platform::curl::split_status;
// The error an unsuccessful answer stands for.
Error classify(std::uint16_t status, std::string_view body);

std::optional<Voice> account_voice(const json::Json& value);
std::optional<Voice> library_voice(const json::Json& value);
// The subscription record; none when the reply does not fit.
std::optional<Credits> read_credits(const json::Json& value);

}  // namespace vorlan::readthrough::eleven
