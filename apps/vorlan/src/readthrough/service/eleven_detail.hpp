#pragma once
// Shared by the speech-service client's sources.
#include <optional>
#include <string>
#include <string_view>

#include "readthrough/service/eleven.hpp"

namespace vorlan::readthrough::eleven::detail {

// curl enforces each request's limit itself; the process is killed only if it overruns that by
// this much.
inline constexpr int kGraceSeconds = 15;

std::string user_agent();
int limit(const Endpoint& endpoint, int seconds);
// One request: the body of a 2xx answer, else the classified failure.
Result<std::string> request(const Endpoint& endpoint, std::string_view key, std::string_view path,
                            const std::optional<std::string>& body, int seconds,
                            const Cancel& cancel = {});
// An identifier as it may stand in a path: ASCII letters and digits, with "-" and "_" too for a
// page token.
std::string path_id(std::string_view id, bool token);

}  // namespace vorlan::readthrough::eleven::detail
