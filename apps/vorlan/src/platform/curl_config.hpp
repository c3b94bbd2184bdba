#pragma once
// One HTTPS request for curl, given on its standard input as a configuration text so that no key
// appears in the process's arguments, and the reading of what curl writes back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan::platform::curl {

// A configuration value in double quotes with backslash, double quote, line feed, carriage
// return and tab escaped, so that no value can end its line and start another option.
std::string quote_config(std::string_view value);

struct Request {
  std::string url;
  std::string key_header;  // "name: key", sent with every request
  std::string user_agent;
  int seconds = 0;                        // the whole request's time limit
  std::optional<std::string> ca_file;     // a PEM bundle trusted besides the system's
  std::optional<std::string> body;        // JSON, posted
  std::vector<std::string> body_headers;  // sent with a body, after its content type
};
// HTTPS only, silent but for errors, the status written after the body on a line of its own.
std::string config(const Request& request);

struct Split {
  std::string_view body;
  std::uint16_t status = 0;
};
// The body and the HTTP status curl wrote after the last line feed; none when it is missing.
std::optional<Split> split_status(std::string_view output);

}  // namespace vorlan::platform::curl
