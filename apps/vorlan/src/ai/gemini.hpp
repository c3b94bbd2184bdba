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

#include "platform/web_request.hpp"

namespace vorlan::json {
struct Json;
}

namespace vorlan::ai::gemini {

struct Model {
  std::string name;  // without "models/"
  std::string display_name;
  friend bool operator==(const Model&, const Model&) = default;
};

// BadKey, NoPermission, Quota, Busy, Network and Other.
using namespace platform::web::errors;
// The service refused the credential for this API (a token of the wrong type).
struct KeyRejected {
  friend bool operator==(KeyRejected, KeyRejected) = default;
};
struct Declined {
  friend bool operator==(Declined, Declined) = default;
};
struct NoModel {
  friend bool operator==(NoModel, NoModel) = default;
};
using Error =
    std::variant<BadKey, KeyRejected, NoPermission, Quota, Busy, Network, Declined, NoModel, Other>;

std::ostream& operator<<(std::ostream& out, const Error& error);

template <class T>
using Result = std::expected<T, Error>;

enum class ModelChoice : std::uint8_t { Fast = 0, Best = 1 };

inline constexpr char kOrigin[] = "https://generativelanguage.googleapis.com/v1beta";
using Endpoint = platform::web::Endpoint<kOrigin>;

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
