#pragma once
// The generative-language service's client: the models a key may write with, the choice of one
// for the Fast or Best setting, and one generation with a system instruction, a prompt and a
// temperature. `models` and `generate` block for up to their time limit and run `curl` with the
// key and the body in a configuration text on its standard input, never on its command line:
// call them from worker threads only. The rest is pure.
#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vorlan::json {
struct Json;
}

namespace vorlan::ai::gemini {

struct Model {
  std::string name;  // without "models/"
  std::string display_name;
  friend bool operator==(const Model&, const Model&) = default;
};

struct BadKey {
  friend bool operator==(BadKey, BadKey) = default;
};
// The service refused the credential for this API (a token of the wrong type).
struct KeyRejected {
  friend bool operator==(KeyRejected, KeyRejected) = default;
};
struct NoPermission {
  friend bool operator==(NoPermission, NoPermission) = default;
};
struct Quota {
  friend bool operator==(Quota, Quota) = default;
};
struct Busy {
  friend bool operator==(Busy, Busy) = default;
};
struct Network {
  friend bool operator==(Network, Network) = default;
};
struct Declined {
  friend bool operator==(Declined, Declined) = default;
};
struct NoModel {
  friend bool operator==(NoModel, NoModel) = default;
};
struct Other {
  std::string message;  // empty: the service gave no answer
  friend bool operator==(const Other&, const Other&) = default;
};
using Error =
    std::variant<BadKey, KeyRejected, NoPermission, Quota, Busy, Network, Declined, NoModel, Other>;

std::ostream& operator<<(std::ostream& out, const Error& error);

template <class T>
using Result = std::expected<T, Error>;

enum class ModelChoice : std::uint8_t { Fast = 0, Best = 1 };

// The service's address and, for tests only, a server of their own: its certificate authority
// and shorter time limits.
struct Endpoint {
  std::string base = "https://generativelanguage.googleapis.com/v1beta";
  std::optional<std::string> ca_file;  // a PEM bundle trusted besides the system's
  std::optional<int> seconds;          // replaces every request's time limit
  std::optional<std::string> curl;     // tests only: a curl to run instead of the system's
  friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// 20 to 300 ASCII letters, digits, "-", "." and "_".
bool plausible_key(std::string_view key);

// The models fit for writing, in the service's order; never empty (NoModel instead).
[[nodiscard]] Result<std::vector<Model>> models(std::string_view key,
                                                const Endpoint& endpoint = {});
// The cleaned answer text; never empty.
[[nodiscard]] Result<std::string> generate(std::string_view key, std::string_view model,
                                           std::string_view instruction, std::string_view prompt,
                                           float temperature, const Endpoint& endpoint = {});

// The model that serves the setting: stable before preview, newer, then the shortest name.
std::optional<Model> pick(std::span<const Model> models, ModelChoice choice);
// Major and minor number of a model name: "gemini-2.5-flash" gives 2 and 5.
std::pair<std::uint32_t, std::uint32_t> generation(std::string_view name);

// The steps under the calls, exposed for tests.

std::string curl_config(const Endpoint& endpoint, std::string_view key, std::string_view path,
                        const std::optional<std::string>& body, int seconds);
// The error an unsuccessful answer stands for.
Error classify(std::uint16_t status, std::string_view body);
std::string generate_body(std::string_view instruction, std::string_view prompt, float temperature);
// The usable models of a list reply, or the reply's fault.
Result<std::vector<Model>> read_models(std::string_view body);
// The answer's text, cleaned of code fences and surrounding quotes.
Result<std::string> read_answer(std::string_view body);
std::string clean_answer(std::string_view text);

}  // namespace vorlan::ai::gemini
