#pragma once
// A local HTTPS server for tests of the code that runs curl: a certificate made for the run, a
// table of answers by request line, and the log of what arrived.
#include <string_view>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/json.hpp"

namespace vorlan::test {

// One answer of the server.
struct Route {
  std::string request;  // "GET /path?query"
  int status = 200;
  std::string body;
  double delay = 0;                // seconds before the answer
  bool close = false;              // drop the connection without an answer
  std::optional<std::size_t> cut;  // announce the whole body, send this many bytes, then drop

  Route(std::string request, int status = 200, std::string body = {}, double delay = 0,
        bool close = false, std::optional<std::size_t> cut = std::nullopt)
      : request(std::move(request)),
        status(status),
        body(std::move(body)),
        delay(delay),
        close(close),
        cut(cut) {}
};

class HttpsServer {
 public:
  // Routes of the same request are answered in turn (the last one again once they run out).
  explicit HttpsServer(const std::vector<Route>& routes);
  ~HttpsServer();

  // False when the server could not start (python3 or openssl missing): skip the test.
  bool ready() const { return base_.has_value(); }
  // "https://127.0.0.1:{port}"
  const std::string& base() const { return *base_; }
  // The certificate the server presents, to be trusted by the client.
  std::string ca_file() const;
  // The requests received, in order: method, path, headers, body.
  std::vector<json::Json> log() const;

 private:
  // The scratch folder and the server process, kept out of this header so that it mixes with
  // any other test support.
  struct Running;
  std::unique_ptr<Running> running_;
  std::optional<std::string> base_;
};

std::string header(const json::Json& request, std::string_view name);
std::string text_of(const json::Json& request, std::string_view member);

}  // namespace vorlan::test

#define REQUIRE_SERVER(server) \
  if (!(server).ready()) GTEST_SKIP() << "no local HTTPS server (python3 and openssl needed)"
