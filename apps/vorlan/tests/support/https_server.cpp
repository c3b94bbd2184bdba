/*
 * Makes a self-signed certificate with openssl, writes the routes as a JSON table and starts a
 * Python server on both, all in one scratch folder. The server's first output line is taken as its
 * port, and only then is the base address set; an earlier failure returns with it empty, which is
 * how a test knows to skip. Requests are read back from the log file the server is given.
 */
#include "https_server.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <vorlan_core/utf8.hpp>

#include "child.hpp"
#include "platform/process.hpp"
#include "updates/updates.hpp"

namespace vorlan::test {
namespace {

using namespace std::chrono_literals;

// A file that can't be opened gives an empty string, so the log reads as no requests while its
// file does not exist.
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
  // What is none of the kinds above must be an object by here; a null has no branch.
  std::string out = "{";
  for (const auto& m : *value.as_object()) {
    if (out.size() > 1) out += ",";
    out += json::quote(m.name) + ":" + write(m.value);
  }
  return out + "}";
}

}  // namespace

// Members are destroyed in reverse order: the child is ended before the folder holding its files
// is removed.
struct HttpsServer::Running {
  TempFolder dir;
  std::optional<Child> child;
};

HttpsServer::~HttpsServer() = default;

std::string HttpsServer::ca_file() const {
  return (running_->dir.path() / "cert.pem").string();
}

HttpsServer::HttpsServer(const std::vector<Route>& routes) : running_(std::make_unique<Running>()) {
  const auto& dir = running_->dir;
  if (!has_program("openssl") || !has_program("python3")) return;
  const auto cert = dir.path() / "cert.pem";
  const auto key = dir.path() / "key.pem";
  const auto made = platform::process::run(
      {{"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
        "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
        "-keyout", key.string(), "-out", cert.string()},
       std::nullopt,
       20s,
       {}});
  if (!made || made->exit_code != 0) return;
  json::Json::Object table;
  for (const auto& r : routes) {
    // A body that is not UTF-8 travels as hex, which JSON can carry.
    const bool text = vorlan_core::utf8::is_valid(r.body);
    json::Json::Object answer{
        {"status", json::Json{double(r.status)}},
        {text ? "body" : "body_hex", json::Json{text ? r.body : updates::lower_hex(r.body)}},
        {"delay", json::Json{r.delay}},
        {"close", json::Json{r.close}},
    };
    if (r.cut) answer.push_back({"cut", json::Json{double(*r.cut)}});
    // Two routes for "GET /a" become one member with an array of two answers, in the order given.
    auto same = std::find_if(table.begin(), table.end(),
                             [&](const json::Member& m) { return m.name == r.request; });
    if (same == table.end()) {
      table.push_back({r.request, json::Json{json::Json::Array{}}});
      // push_back may move the members, so the iterator is taken again.
      same = table.end() - 1;
    }
    std::get<json::Json::Array>(same->value.value).push_back(json::Json{std::move(answer)});
  }
  // The temporary stream closes at the end of this statement, so the table is on disk before the
  // server starts.
  std::ofstream(dir.path() / "routes.json") << write(json::Json{table});
  auto started = Child::start(
      {"python3", std::string(VORLAN_TEST_DATA) + "/readthrough/speech_server.py", cert.string(),
       key.string(), (dir.path() / "routes.json").string(), (dir.path() / "log.jsonl").string()});
  if (!started) return;
  running_->child.emplace(std::move(*started));
  const auto port = running_->child->line();
  if (!port) return;
  base_ = "https://127.0.0.1:" + *port;
}

std::vector<json::Json> HttpsServer::log() const {
  std::vector<json::Json> out;
  std::istringstream lines(slurp(running_->dir.path() / "log.jsonl"));
  // Each line must be a whole JSON value, as the result is dereferenced unchecked.
  for (std::string line; std::getline(lines, line);) out.push_back(*json::parse(line));
  return out;
}

std::string header(const json::Json& request, std::string_view name) {
  const json::Json* headers = request.get("headers");
  // A missing header, an empty one and one that is not a string all give "".
  const json::Json* value = headers ? headers->get(name) : nullptr;
  return value && value->as_string() ? *value->as_string() : "";
}

std::string text_of(const json::Json& request, std::string_view member) {
  const json::Json* value = request.get(member);
  return value && value->as_string() ? *value->as_string() : "";
}

}  // namespace vorlan::test
