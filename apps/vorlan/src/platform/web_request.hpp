#pragma once
// One HTTPS request of a web service's client: curl run by argument vector with its whole
// configuration (the key among it) on standard input, a time limit with a grace period after
// curl's own, and the answer split into its status and body.
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vorlan::platform::web {

// The failures every service's client tells apart; each client adds its own to its error.
namespace errors {
struct BadKey {
  friend bool operator==(BadKey, BadKey) = default;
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
struct Other {
  std::string message;  // the service's words; empty when it gave none
  friend bool operator==(const Other&, const Other&) = default;
};
}  // namespace errors

// Where a client's requests go: the service's origin and, for tests only, a server of their
// own (its certificate authority, shorter time limits, another curl).
template <const char* Origin>
struct Endpoint {
  std::string base = Origin;
  std::optional<std::string> ca_file;  // a PEM bundle trusted besides the system's
  std::optional<int> seconds;          // replaces every request's time limit
  std::optional<std::string> curl;     // tests only: a curl to run instead of the system's
  friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

struct Call {
  std::string config;               // curl's configuration text (see curl_config.hpp)
  int seconds = 0;                  // the limit curl was given in `config`
  std::optional<std::string> curl;  // tests only: a curl to run instead of the system's
  std::shared_ptr<const std::atomic<bool>> cancel;  // set: the request is stopped
};

// No answer came: `network` for a lost connection, a time-out or a cancel, otherwise the
// program could not be run (`detail` says why).
struct Failure {
  bool network = true;
  std::string detail;
};

struct Answer {
  std::uint16_t status = 0;
  std::string body;
  bool ok() const { return status >= 200 && status <= 299; }
};

[[nodiscard]] std::expected<Answer, Failure> send(const Call& call);

// The body of a 2xx answer, or the client's error: its `Network` or `Other{detail}` when no
// answer came, else what `classify(status, body)` makes of the answer.
template <class Error, class Network, class Other, class Classify>
std::expected<std::string, Error> body(std::expected<Answer, Failure> sent, Classify&& classify) {
  if (!sent) {
    if (sent.error().network) return std::unexpected(Error{Network{}});
    return std::unexpected(Error{Other{std::move(sent.error().detail)}});
  }
  if (sent->ok()) return std::move(sent->body);
  return std::unexpected(classify(sent->status, sent->body));
}

}  // namespace vorlan::platform::web
