#pragma once
// Runs this benchmark program again (or another) as a child process with the given arguments, for
// the figures that belong to a whole process: the loader, the first page faults and everything a
// process does before its `main` is timed with the rest. Header-only.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace vorlan_bench {

struct ProcessRun {
  bool ok = false;     // the child ran and exited with 0
  double wall_ms = 0;  // from the spawn to its exit
  double cpu_ms = 0;   // user and system time of the child and any children it waited for
  double peak_mb = 0;  // its peak resident memory
};

// Any program, found on the PATH when `program` names no folder, with these arguments.
inline ProcessRun run_process(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  ProcessRun out;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return out;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return out;
  out.wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  out.cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
  out.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024;
  out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

inline ProcessRun run_own_process(const std::vector<std::string>& args) {
  return run_process("/proc/self/exe", args);
}

}  // namespace vorlan_bench
