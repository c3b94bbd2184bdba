#pragma once
// A stand-in for the speech service: the local HTTPS server with routes whose binary bodies are
// given as hex digits, and the service endpoint that points at it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "https_server.hpp"
#include "platform/json/json.hpp"
#include "readthrough/service/eleven.hpp"

namespace vorlan::test::speech {

// One answer of the server.
struct Route {
  std::string request;  // "GET /path?query"
  int status = 200;
  std::string body;
  double delay = 0;
  bool close = false;
  bool hex = false;  // `body` is hex digits of a binary body
};

// The HTTPS stand-in of the service, with a certificate made for this test.
class Server {
 public:
  explicit Server(const std::vector<Route>& routes);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Skips the test when the server could not start.
  bool ready() const;
  readthrough::eleven::Endpoint endpoint(std::optional<int> seconds = std::nullopt) const;
  // The requests received, in order.
  std::vector<json::Json> log() const;

 private:
  struct Running;
  std::unique_ptr<Running> running_;
};

// The bytes of a file as hex digits, for a binary route.
std::string hex_of_file(const std::filesystem::path& file);

}  // namespace vorlan::test::speech
