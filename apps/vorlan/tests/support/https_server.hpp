#pragma once
// A local HTTPS stand-in for a web service, with a certificate made for the test: it answers
// each "METHOD /path?query" with the routes given (in turn, the last one again once used up)
// and records every request it receives.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "json.hpp"

namespace vorlan::test {

// One answer of the server.
struct Route {
  std::string request;  // "GET /path?query"
  int status = 200;
  std::string body;
  double delay = 0;    // seconds before answering
  bool close = false;  // drop the connection without an answer
};

// Holds no test::TempDir of its own in the header, so that it mixes with either helper header.
class HttpsServer {
 public:
  explicit HttpsServer(const std::vector<Route>& routes);
  ~HttpsServer();

  // False when it could not start (no python3 or openssl): the test should skip.
  bool ready() const { return base_.has_value(); }
  // "https://127.0.0.1:port".
  const std::string& base() const { return *base_; }
  // The certificate to trust.
  std::string ca_file() const;
  // The requests received, in order: objects with method, path, headers and body.
  std::vector<json::Json> log() const;

 private:
  struct Running;
  std::unique_ptr<Running> running_;
  std::filesystem::path dir_;
  std::optional<std::string> base_;
};

// A request's header or member text; empty when missing.
std::string header(const json::Json& request, std::string_view name);
std::string text_of(const json::Json& request, std::string_view member);

}  // namespace vorlan::test
