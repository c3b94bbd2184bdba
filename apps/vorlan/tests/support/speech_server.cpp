/*
 * Turns a speech test's routes into answers of a local HTTPS server, decoding hex bodies to raw
 * bytes once, at construction, and lets the test read back the endpoint and the request log.
 */
#include "speech_server.hpp"

#include <fstream>
#include <sstream>

#include "updates/updates.hpp"

namespace vorlan::test::speech {
namespace {

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Takes the digits in pairs, high half first: "4f" gives 4 * 16 + 15 = 79, the byte 'O'. A last
// unpaired digit is dropped, and a character that is no hex digit counts as 0.
std::string from_hex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += char(digit(hex[i]) * 16 + digit(hex[i + 1]));
  return out;
}

std::vector<test::Route> answers(const std::vector<Route>& routes) {
  std::vector<test::Route> out;
  for (const auto& r : routes)
    out.emplace_back(r.request, r.status, r.hex ? from_hex(r.body) : r.body, r.delay, r.close);
  return out;
}

}  // namespace

struct Server::Running {
  HttpsServer server;
};

Server::Server(const std::vector<Route>& routes)
    : running_(new Running{HttpsServer(answers(routes))}) {}

// Defaulted here because unique_ptr can delete Running only where its definition is complete.
Server::~Server() = default;

bool Server::ready() const {
  return running_->server.ready();
}

readthrough::eleven::Endpoint Server::endpoint(std::optional<int> seconds) const {
  return {running_->server.base(), running_->server.ca_file(), seconds};
}

std::vector<json::Json> Server::log() const {
  return running_->server.log();
}

std::string hex_of_file(const std::filesystem::path& file) {
  return updates::lower_hex(slurp(file));
}

}  // namespace vorlan::test::speech
