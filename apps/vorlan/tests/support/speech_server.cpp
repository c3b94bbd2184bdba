#include "speech_server.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "child.hpp"
#include "platform/process.hpp"

namespace vorlan::test::speech {
namespace {

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string write(const json::Json& value) {
  if (const auto* s = value.as_string()) return json::quote(*s);
  if (const auto* n = value.as_number()) {
    std::ostringstream out;
    out << *n;
    return out.str();
  }
  if (const auto* b = value.as_bool()) return *b ? "true" : "false";
  if (const auto* a = value.as_array()) {
    std::string out = "[";
    for (const auto& item : *a) out += (out.size() > 1 ? "," : "") + write(item);
    return out + "]";
  }
  std::string out = "{";
  for (const auto& m : *value.as_object()) {
    if (out.size() > 1) out += ",";
    out += json::quote(m.name) + ":" + write(m.value);
  }
  return out + "}";
}

}  // namespace

struct Server::Running {
  TempFolder dir;
  std::optional<Child> child;
  std::optional<readthrough::eleven::Endpoint> endpoint;
};

Server::Server(const std::vector<Route>& routes) : running_(std::make_unique<Running>()) {
  if (!has_program("openssl") || !has_program("python3")) return;
  const auto& dir = running_->dir.path();
  const auto cert = dir / "cert.pem";
  const auto key = dir / "key.pem";
  const auto made = platform::process::run(
      {{"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
        "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
        "-keyout", key.string(), "-out", cert.string()},
       std::nullopt,
       std::chrono::seconds(20),
       {}});
  if (!made || made->exit_code != 0) return;
  // Routes of the same request are answered in turn.
  json::Json::Object table;
  for (const auto& r : routes) {
    json::Json answer{json::Json::Object{
        {"status", json::Json{double(r.status)}},
        {r.hex ? "body_hex" : "body", json::Json{r.body}},
        {"delay", json::Json{r.delay}},
        {"close", json::Json{r.close}},
    }};
    auto same = std::find_if(table.begin(), table.end(),
                             [&](const json::Member& m) { return m.name == r.request; });
    if (same == table.end()) {
      table.push_back({r.request, json::Json{json::Json::Array{}}});
      same = table.end() - 1;
    }
    std::get<json::Json::Array>(same->value.value).push_back(std::move(answer));
  }
  std::ofstream(dir / "routes.json") << write(json::Json{table});
  auto started =
      Child::start({"python3", VORLAN_TEST_DATA "/readthrough/speech_server.py", cert.string(),
                    key.string(), (dir / "routes.json").string(), (dir / "log.jsonl").string()});
  if (!started) return;
  running_->child.emplace(std::move(*started));
  const auto port = running_->child->line();
  if (!port) return;
  running_->endpoint =
      readthrough::eleven::Endpoint{"https://127.0.0.1:" + *port, cert.string(), std::nullopt};
}

Server::~Server() = default;

bool Server::ready() const {
  return running_->endpoint.has_value();
}

readthrough::eleven::Endpoint Server::endpoint(std::optional<int> seconds) const {
  readthrough::eleven::Endpoint e = *running_->endpoint;
  e.seconds = seconds;
  return e;
}

std::vector<json::Json> Server::log() const {
  std::vector<json::Json> out;
  std::istringstream lines(slurp(running_->dir.path() / "log.jsonl"));
  for (std::string line; std::getline(lines, line);) out.push_back(*json::parse(line));
  return out;
}

std::string hex_of_file(const std::filesystem::path& file) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : slurp(file)) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

}  // namespace vorlan::test::speech
