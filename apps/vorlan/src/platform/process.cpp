/*
 * Starts other programs in three ways. start() spawns one with no input or output and leaves a
 * thread to reap it; run() and run_into() share run_with(), which moves input and output through
 * pipes in one poll loop until the outputs close, then collects the exit code. start_detached()
 * forks twice so that the program belongs to init, and can hold it back until another process has
 * ended. In run_with() one deadline covers both the loop and the wait for the exit.
 */
#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <utility>

extern char** environ;

namespace vorlan::platform::process {
namespace {

using Clock = std::chrono::steady_clock;

// A file descriptor closed when it goes out of scope.
struct Fd {
  // -1 means that nothing is owned; any other value has this object as its only closer.
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd&& other) noexcept : fd(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    // The other side is emptied before this one closes its own descriptor, so moving an object
    // onto itself keeps the descriptor open.
    reset(other.release());
    return *this;
  }
  ~Fd() { reset(); }
  int release() { return std::exchange(fd, -1); }
  void reset(int f = -1) {
    if (fd >= 0) ::close(fd);
    fd = f;
  }
};

struct Pipe {
  Fd read;
  Fd write;
};

std::optional<Pipe> make_pipe() {
  int fds[2];
  // Close-on-exec keeps these ends out of every spawned program, which gets only the copies made
  // by dup2. A stray write end in another child would hold back the end of file.
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

std::string system_text(int code) {
  return std::strerror(code);
}

// Waits for the child, killing it first when `kill` is set.
std::expected<int, Error> reap(pid_t pid, bool kill) {
  // SIGKILL cannot be caught or ignored, so the wait below has an end.
  if (kill) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno == EINTR) continue;
    return std::unexpected(Error{ErrorKind::Wait, system_text(errno)});
  }
  // An exit with status 3 gives 3; a death by signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Keeps SIGPIPE from this thread while it writes to a child that may have closed its input:
// the write then fails with EPIPE instead of ending the program. A signal raised meanwhile is
// taken before the mask is restored.
struct NoSigpipe {
  sigset_t pipe_only;
  sigset_t old;
  bool was_pending = false;
  NoSigpipe() {
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE already pending belongs to someone else, so the destructor must leave it alone.
    was_pending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
  }
  ~NoSigpipe() {
    if (!was_pending) {
      const timespec zero{0, 0};
      // The zero timeout makes this a check, not a wait: it fails at once when no SIGPIPE is
      // pending. Unblocking with one still pending would deliver it.
      while (sigtimedwait(&pipe_only, nullptr, &zero) > 0) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
};

// Waits for a child whose output has closed, up to the deadline.
std::expected<int, Error> reap_by(pid_t pid, Clock::time_point deadline) {
  while (true) {
    // The child is checked before the clock, so one that has already exited gives its code even
    // when the deadline has passed. While it runs, waitpid returns 0 and the loop looks again
    // every 5 ms.
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0 && errno != EINTR) {
      return std::unexpected(Error{ErrorKind::Wait, system_text(errno)});
    }
    if (Clock::now() >= deadline) {
      (void)reap(pid, true);
      return std::unexpected(Error{ErrorKind::TimedOut, {}});
    }
    ::usleep(5000);
  }
}

}  // namespace

std::string message(const Error& error) {
  switch (error.kind) {
    case ErrorKind::Start:
      return "couldn't start the program: " + error.detail;
    case ErrorKind::Input:
      return "couldn't write to the program: " + error.detail;
    case ErrorKind::Wait:
      return "couldn't wait for the program: " + error.detail;
    case ErrorKind::TimedOut:
      return "the program took too long";
    case ErrorKind::Cancelled:
      return "the program was stopped";
  }
  return error.detail;
}

std::vector<std::string> curl_argv(std::vector<std::string> args,
                                   const std::optional<std::string>& program) {
  // curl skips its default configuration file only when "-q" is the first argument, so it goes
  // ahead of the caller's.
  std::vector<std::string> argv{program.value_or(std::string(kSystemCurl)), "-q"};
  argv.insert(argv.end(), std::make_move_iterator(args.begin()),
              std::make_move_iterator(args.end()));
  return argv;
}

// Success means only that the program was started; its exit status is thrown away.
std::expected<void, Error> start(const std::vector<std::string>& argv_in) {
  if (argv_in.empty()) return std::unexpected(Error{ErrorKind::Start, "no program"});
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opened in the child as descriptors 0, 1 and 2, so the program neither reads from nor writes to
  // this process's terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : argv_in) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::unexpected(Error{ErrorKind::Start, system_text(spawned)});
  // Without a wait the finished child would stay a zombie. The thread outlives this call, so it
  // holds the pid by value.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

namespace {

// With `output_fd` the child writes its standard output straight there and `out` in the result
// stays empty; otherwise it is collected through a pipe. Standard error is collected either way.
std::expected<Output, Error> run_with(const Request& request, std::optional<int> output_fd) {
  if (request.argv.empty()) return std::unexpected(Error{ErrorKind::Start, "no program"});
  auto in = make_pipe();
  auto out = make_pipe();
  auto err = make_pipe();
  if (!in || !out || !err) return std::unexpected(Error{ErrorKind::Start, system_text(errno)});

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in->read.fd, 0);
  posix_spawn_file_actions_adddup2(&actions, output_fd.value_or(out->write.fd), 1);
  posix_spawn_file_actions_adddup2(&actions, err->write.fd, 2);
  std::vector<char*> argv;
  for (const auto& a : request.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::unexpected(Error{ErrorKind::Start, system_text(spawned)});
  // Created after the spawn because a child inherits the signal mask and would otherwise start
  // with SIGPIPE blocked.
  const NoSigpipe no_sigpipe;
  // The child has its own copies of these ends. If the parent kept the write ends open, its reads
  // would never see the end of file and the loop would run until the deadline.
  in->read.reset();
  out->write.reset();
  err->write.reset();
  if (output_fd) out->read.reset();

  // Writing and reading interleave so that a child that answers before it has read all of
  // its input cannot block on a full pipe.
  const std::string_view input = request.input ? std::string_view(*request.input) : "";
  std::size_t written = 0;
  // Closing at once gives a child that reads its input an immediate end of file.
  if (input.empty()) {
    in->write.reset();
  } else {
    ::fcntl(in->write.fd, F_SETFL, O_NONBLOCK);
  }
  Output result;
  const auto deadline = Clock::now() + request.limit;
  std::array<char, 16384> buffer;
  // Only the two outputs keep the loop going: a child that has closed both ends it, even with
  // input left to write.
  while (out->read.fd >= 0 || err->read.fd >= 0) {
    std::array<pollfd, 3> fds{};
    nfds_t n = 0;
    const auto watch = [&](int fd, short events) {
      if (fd >= 0) fds[n++] = pollfd{fd, events, 0};
    };
    watch(in->write.fd, POLLOUT);
    watch(out->read.fd, POLLIN);
    watch(err->read.fd, POLLIN);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Whole milliseconds are counted, so less than one left is already a timeout.
    if (left <= 0) {
      (void)reap(pid, true);
      return std::unexpected(Error{ErrorKind::TimedOut, {}});
    }
    if (request.cancel && request.cancel->load()) {
      (void)reap(pid, true);
      return std::unexpected(Error{ErrorKind::Cancelled, {}});
    }
    // A cancel flag cannot wake poll, so it is looked at about every 50 ms. With 120 ms left the
    // waits are at most 50, 50 and 20.
    const long long step = request.cancel ? 50 : 1000;
    if (::poll(fds.data(), n, static_cast<int>(std::min<long long>(left, step))) < 0) {
      if (errno == EINTR) continue;
      // Saved first, since the calls in reap() may change errno.
      const int code = errno;
      (void)reap(pid, true);
      return std::unexpected(Error{ErrorKind::Wait, system_text(code)});
    }
    for (nfds_t i = 0; i < n; ++i) {
      // A hang-up sets revents without POLLIN; the read below then returns 0 and closes that end.
      if (!fds[i].revents) continue;
      const int fd = fds[i].fd;
      if (fd == in->write.fd) {
        const ssize_t w = ::write(fd, input.data() + written, input.size() - written);
        if (w < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (w < 0) {
          // The child closed its input early; what it made of the part it read still counts
          // unless nothing at all was taken.
          const int code = errno;
          in->write.reset();
          // EPIPE is no error even with nothing written: a child may ignore its input and still
          // answer.
          if (written == 0 && code != EPIPE) {
            (void)reap(pid, true);
            return std::unexpected(Error{ErrorKind::Input, system_text(code)});
          }
          continue;
        }
        // A non-blocking write may take only part: if 65536 of 100000 bytes fit, the next round
        // goes on from byte 65536. Once all is written, closing the pipe tells the child that the
        // input is complete.
        written += static_cast<std::size_t>(w);
        if (written == input.size()) in->write.reset();
        continue;
      }
      const ssize_t r = ::read(fd, buffer.data(), buffer.size());
      if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      auto& target = fd == out->read.fd ? result.out : result.err;
      // Zero is the end of file, and a read error is treated the same way. The reset sets the
      // descriptor to -1, which drops it from the next poll and counts towards the end of the
      // loop.
      if (r <= 0) {
        (fd == out->read.fd ? out->read : err->read).reset();
        continue;
      }
      target.append(buffer.data(), static_cast<std::size_t>(r));
    }
  }
  // A child still waiting for the end of its input could not exit, so this comes before the wait.
  in->write.reset();
  auto code = reap_by(pid, deadline);
  if (!code) return std::unexpected(code.error());
  result.exit_code = *code;
  return result;
}

}  // namespace

std::expected<Output, Error> run(const Request& request) {
  return run_with(request, std::nullopt);
}

std::expected<Output, Error> run_into(const Request& request, int output) {
  return run_with(request, output);
}

namespace {

// Null-terminated pointer arrays over strings that outlive them.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
  // The pointers borrow from `texts`, which must stay unchanged while they are in use.
  std::vector<char*> out;
  for (const auto& t : texts) out.push_back(const_cast<char*>(t.c_str()));
  out.push_back(nullptr);
  return out;
}

// The program's path: as given when it holds a "/", else the first executable on PATH.
std::optional<std::string> program_path(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    std::string candidate(dirs.substr(0, colon));
    // An empty PATH entry means the current directory: with "/a::/b" the program "tool" is tried
    // as /a/tool, ./tool and /b/tool.
    candidate = (candidate.empty() ? std::string(".") : candidate) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    dirs.remove_prefix(colon + 1);
  }
}

// In the forked child of a threaded process only async-signal-safe calls are allowed, so
// everything it needs is prepared before the fork and it never returns.
[[noreturn]] void detached_child(const Detached& d, int ended, const char* program,
                                 char* const* argv, char* const* envp) {
  if (d.apart) {
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
  }
  // The second fork leaves the program to init, so nobody has to reap it.
  const pid_t grandchild = ::fork();
  // The middle process ends at once, and its status is how start_detached() learns whether the
  // second fork worked.
  if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
  if (ended >= 0) {
    // The timeout of -1 waits without limit; a poll broken off by a signal starts again.
    pollfd fd{ended, POLLIN, 0};
    while (::poll(&fd, 1, -1) < 0 && errno == EINTR) {
    }
  } else if (d.after) {
    // Signal 0 sends nothing and only asks whether the process exists; EPERM means that it does
    // but belongs to another user. Asked every 200 ms.
    const timespec step{0, 200'000'000};
    while (::kill(*d.after, 0) == 0 || errno == EPERM) ::nanosleep(&step, nullptr);
  }
  // Closes everything from descriptor 3 up, including `ended`, so it must follow the wait.
  if (d.apart) ::syscall(SYS_close_range, 3u, ~0u, 0u);
  // The signal mask and ignored signals both survive execve, so they are reset for the program to
  // start with the defaults. The calls for SIGKILL and SIGSTOP fail, which does no harm.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &plain, nullptr);
  ::execve(program, argv, envp);
  ::_exit(127);
}

}  // namespace

// Returns once the second process exists, which may be long before the program itself runs. A
// failing execve can no longer be reported, so the path is checked up front.
std::expected<void, Error> start_detached(const Detached& detached) {
  if (detached.argv.empty()) return std::unexpected(Error{ErrorKind::Start, "no program"});
  const auto program = program_path(detached.argv.front());
  if (!program || ::access(program->c_str(), X_OK) != 0)
    return std::unexpected(Error{ErrorKind::Start, system_text(program ? errno : ENOENT)});
  // The argument and environment arrays are built here because allocating memory is not allowed in
  // the child after the fork.
  const std::vector<char*> args = pointers(detached.argv);
  std::vector<char*> envp;
  if (detached.env) envp = pointers(*detached.env);
  // A descriptor that becomes readable when `after` ends, zombie or not; without one (an old
  // kernel, or `after` already gone) the child polls.
  const Fd ended(detached.after ? static_cast<int>(::syscall(SYS_pidfd_open, *detached.after, 0))
                                : -1);
  const pid_t child = ::fork();
  if (child < 0) return std::unexpected(Error{ErrorKind::Start, system_text(errno)});
  if (child == 0)
    detached_child(detached, ended.fd, program->c_str(), args.data(),
                   detached.env ? envp.data() : environ);
  // Waits only for the short-lived middle process, not for the program or for `after`.
  auto code = reap(child, false);
  if (!code) return std::unexpected(code.error());
  if (*code != 0) return std::unexpected(Error{ErrorKind::Start, "no process for the program"});
  return {};
}

}  // namespace vorlan::platform::process
