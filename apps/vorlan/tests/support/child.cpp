/*
 * Starts a program with pipes on its standard input and output, reads the output line by line
 * against a deadline, and ends the program when its owner goes away. A started object holds the
 * process id and the read end of the output pipe; a move hands over both, with the text read but
 * not yet returned, and leaves -1 behind.
 */
#include "child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

extern char** environ;

namespace vorlan::test {

std::optional<Child> Child::start(const std::vector<std::string>& argv,
                                  const std::vector<std::string>& env,
                                  std::optional<std::string> input) {
  // Close-on-exec leaves the child only the copies dup2 puts on 0 and 1, so it holds no write end
  // of its own input and can see that input end.
  int out[2];
  int in[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  if (::pipe2(in, O_CLOEXEC) != 0) return std::nullopt;
  std::map<std::string, std::string> vars;
  // Keyed by name, so TZ=UTC in `env` replaces an inherited TZ=CET. The map owns the strings envp
  // points into and must outlive the spawn.
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    vars[entry.substr(0, entry.find('='))] = entry;
  }
  for (const auto& entry : env) vars[entry.substr(0, entry.find('='))] = entry;
  std::vector<char*> envp;
  for (auto& [name, entry] : vars) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t pid = -1;
  const int failed = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(in[0]);
  // The close that follows is the child's end of input; without `input` it comes at once.
  if (input) (void)!::write(in[1], input->data(), input->size());
  ::close(in[1]);
  if (failed != 0) {
    ::close(out[0]);
    return std::nullopt;
  }
  return Child(pid, out[0]);
}

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      out_(std::exchange(other.out_, -1)),
      pending_(std::move(other.pending_)) {}

Child& Child::operator=(Child&& other) noexcept {
  end();
  pid_ = std::exchange(other.pid_, -1);
  out_ = std::exchange(other.out_, -1);
  pending_ = std::move(other.pending_);
  return *this;
}

Child::~Child() {
  end();
}

void Child::end() {
  if (out_ >= 0) ::close(out_);
  out_ = -1;
  // A pid of -1 must not reach kill, which would signal every process it may. The wait has no time
  // limit.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

std::optional<std::string> Child::line(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    // Searched before the clock is read: if one read brings two lines, the second call returns its
    // line without polling, even with no time left.
    if (const auto end = pending_.find('\n'); end != std::string::npos) {
      std::string text = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return text;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || out_ < 0) return std::nullopt;
    pollfd fd{out_, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vorlan-test-XXXXXX").string();
  // mkdtemp fills in the X's in place. On failure the path is empty and the destructor removes
  // nothing.
  path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

bool has_program(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string_view rest(path);
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::filesystem::path dir(rest.substr(0, colon));
    if (::access((dir / program).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

}  // namespace vorlan::test
