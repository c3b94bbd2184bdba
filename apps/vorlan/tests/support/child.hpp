#pragma once
// Test helpers: a service process that a test starts and ends (a web server, a message bus),
// and a scratch folder removed with its contents.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorlan::test {

// A child process with its standard output on a pipe, killed and reaped when it goes out of
// scope. `env` entries ("NAME=value") are added to this process's environment for the child.
class Child {
 public:
  static std::optional<Child> start(const std::vector<std::string>& argv,
                                    const std::vector<std::string>& env = {},
                                    std::optional<std::string> input = std::nullopt);
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  ~Child();

  // The next line of its output without the line feed; none at its end or after `wait`.
  std::optional<std::string> line(std::chrono::milliseconds wait = std::chrono::seconds(10));
  pid_t pid() const { return pid_; }

 private:
  Child(pid_t pid, int out) : pid_(pid), out_(out) {}
  void end();
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
};

// A fresh folder under the system's temporary folder.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// True when `program` is found on PATH.
bool has_program(const std::string& program);

}  // namespace vorlan::test
