#pragma once
// Child processes: a program started by argument vector (never through a shell), an optional
// text written to its standard input, standard output and error captured whole, and a time
// limit after which the child is killed.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan::platform::process {

struct Request {
  // argv[0] is the program, looked up on PATH when it holds no "/".
  std::vector<std::string> argv;
  // Written whole to the child's standard input, which is then closed; without it the child
  // reads an empty input.
  std::optional<std::string> input;
  std::chrono::milliseconds limit{60'000};
  // When it turns true the child is killed within a twentieth of a second and the run ends
  // as cancelled.
  std::shared_ptr<const std::atomic<bool>> cancel;
};

struct Output {
  int exit_code = 0;  // the status given to exit(); -1 when the child ended by a signal
  std::string out;    // bytes, as written
  std::string err;
  friend bool operator==(const Output&, const Output&) = default;
};

enum class ErrorKind : unsigned char {
  Start,      // the program could not be started (not found, not executable, no pipes)
  Input,      // standard input could not be written
  Wait,       // waiting for the child failed
  TimedOut,   // the limit passed; the child was killed
  Cancelled,  // the request's cancel flag was set; the child was killed
};

struct Error {
  ErrorKind kind = ErrorKind::Start;
  std::string detail;  // the system's text
  friend bool operator==(const Error&, const Error&) = default;
};

std::string message(const Error& error);

// Runs the request to its end. Blocks up to the request's limit.
[[nodiscard]] std::expected<Output, Error> run(const Request& request);
// The same, with the child writing its standard output straight into the open file `output`
// (which the caller keeps owning); Output::out stays empty.
[[nodiscard]] std::expected<Output, Error> run_into(const Request& request, int output);

// A program started to outlive this process: not waited for, and left to init to reap.
struct Detached {
  // argv[0] is the program, looked up on PATH when it holds no "/".
  std::vector<std::string> argv;
  // Exactly these "NAME=value" entries; none: this process's environment.
  std::optional<std::vector<std::string>> env;
  // Standard streams on the null device, a session of its own and no other inherited
  // descriptors; otherwise the standard streams are this process's.
  bool apart = false;
  // Started only once this process has ended (polled every 0.2 s where the system cannot
  // signal the end).
  std::optional<pid_t> after;
};

// Only a failure to set the start up is reported (the program not found, no process); the
// program's own start happens later, unseen.
[[nodiscard]] std::expected<void, Error> start_detached(const Detached& detached);

// Starts the program without waiting for it: its standard streams go to /dev/null and a
// background thread reaps it when it ends. Only a failure to start is reported.
[[nodiscard]] std::expected<void, Error> start(const std::vector<std::string>& argv);

// The system's curl, run by its full path: a `curl` earlier on PATH never receives a request
// (nor the keys on its standard input).
inline constexpr std::string_view kSystemCurl = "/usr/bin/curl";

// The argument vector of a `curl` run: the program (the system's curl unless another is named)
// and "-q" first, so that no personal .curlrc changes the request, then `args`.
std::vector<std::string> curl_argv(std::vector<std::string> args,
                                   const std::optional<std::string>& program = std::nullopt);

}  // namespace vorlan::platform::process
