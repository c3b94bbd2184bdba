/*
 * Runs curl once for a call and sorts the outcome into an answer or a failure. The configuration
 * goes in by standard input, which "--config -" makes curl read.
 */
#include "platform/web_request.hpp"

#include <chrono>

#include "platform/curl_config.hpp"
#include "platform/process.hpp"

namespace vorlan::platform::web {
namespace {

// curl enforces each request's limit itself; the process is killed only if it overruns that by
// this much.
constexpr int kGraceSeconds = 15;

}  // namespace

std::expected<Answer, Failure> send(const Call& call) {
  // A call with 60 seconds gives the process 75.
  const auto ran = process::run({process::curl_argv({"--config", "-"}, call.curl), call.config,
                                 std::chrono::seconds(call.seconds + kGraceSeconds), call.cancel});
  if (!ran) {
    switch (ran.error().kind) {
      case process::ErrorKind::TimedOut:
      case process::ErrorKind::Cancelled:
        return std::unexpected(Failure{});
      case process::ErrorKind::Input:
      case process::ErrorKind::Start:
      case process::ErrorKind::Wait:
        return std::unexpected(Failure{false, ran.error().detail});
    }
  }
  // Any non-zero exit of curl is reported as a network failure, which is what a default Failure
  // stands for.
  if (ran->exit_code != 0) return std::unexpected(Failure{});
  const auto split = curl::split_status(ran->out);
  if (!split) return std::unexpected(Failure{});
  return Answer{split->status, std::string(split->body)};
}

}  // namespace vorlan::platform::web
