#pragma once
// Shared by the Word tests: a reader of stored ZIP archives that checks every
// header against the central directory, child processes run from argument
// vectors, and scratch folders.
#include <vorlan_formats/docx_zip.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace vorlan_formats::docx::testing {

struct Entry {
  std::string name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t crc = 0;
  std::string data;
};

inline std::uint32_t get(const Bytes& b, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
  return v;
}

// The entries of a stored archive in central-directory order. Each local
// header must repeat its directory entry; mismatches fail the calling test.
inline std::vector<Entry> entries(const Bytes& zip) {
  std::vector<Entry> out;
  if (zip.size() < 22) {
    ADD_FAILURE() << "archive too short";
    return out;
  }
  const std::size_t end = zip.size() - 22;
  EXPECT_EQ(get(zip, end, 4), 0x06054b50u) << "end record not last";
  const std::uint32_t count = get(zip, end + 10, 2);
  EXPECT_EQ(get(zip, end + 8, 2), count);
  const std::uint32_t dir_size = get(zip, end + 12, 4);
  std::size_t at = get(zip, end + 16, 4);
  EXPECT_EQ(at + dir_size, end) << "central directory not just before the end record";
  for (std::uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(get(zip, at, 4), 0x02014b50u);
    Entry e;
    e.flags = static_cast<std::uint16_t>(get(zip, at + 8, 2));
    e.method = static_cast<std::uint16_t>(get(zip, at + 10, 2));
    e.time = static_cast<std::uint16_t>(get(zip, at + 12, 2));
    e.date = static_cast<std::uint16_t>(get(zip, at + 14, 2));
    e.crc = get(zip, at + 16, 4);
    const std::uint32_t size = get(zip, at + 20, 4);
    EXPECT_EQ(get(zip, at + 24, 4), size) << "stored entries keep their size";
    const std::uint32_t name_length = get(zip, at + 28, 2);
    const std::uint32_t local = get(zip, at + 42, 4);
    e.name.assign(zip.begin() + static_cast<std::ptrdiff_t>(at + 46),
                  zip.begin() + static_cast<std::ptrdiff_t>(at + 46 + name_length));
    at += 46 + name_length;

    EXPECT_EQ(get(zip, local, 4), 0x04034b50u) << e.name;
    EXPECT_EQ(get(zip, local + 6, 2), e.flags) << e.name;
    EXPECT_EQ(get(zip, local + 8, 2), e.method) << e.name;
    EXPECT_EQ(get(zip, local + 14, 4), e.crc) << e.name;
    EXPECT_EQ(get(zip, local + 18, 4), size) << e.name;
    EXPECT_EQ(get(zip, local + 26, 2), name_length) << e.name;
    EXPECT_EQ(get(zip, local + 28, 2), 0u) << e.name;
    const std::size_t data = local + 30 + name_length;
    e.data.assign(zip.begin() + static_cast<std::ptrdiff_t>(data),
                  zip.begin() + static_cast<std::ptrdiff_t>(data + size));
    out.push_back(std::move(e));
  }
  return out;
}

inline const Entry* find(const std::vector<Entry>& all, std::string_view name) {
  for (const Entry& e : all) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

// A program on PATH, if there is one.
inline std::optional<std::filesystem::path> program(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const auto candidate = std::filesystem::path(folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

struct Outcome {
  int status = -1;     // the exit status; -1 when it could not run or was killed
  std::string output;  // standard output and standard error
};

// Runs `argv` (argv[0] a path) with output caught in `log`; no shell.
inline Outcome run(const std::vector<std::string>& argv, const std::filesystem::path& log) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  Outcome outcome;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return outcome;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return outcome;
  }
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  std::ifstream in(log, std::ios::binary);
  outcome.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return outcome;
}

// Tests `file` with an archive reader of the system: `unzip -t`, else
// `python3 -m zipfile -t`. Fails the calling test on any complaint; false
// when neither is installed.
inline bool check_with_system_reader(const std::filesystem::path& file,
                                     const std::filesystem::path& log) {
  if (const auto unzip = program("unzip")) {
    const Outcome result = run({unzip->string(), "-t", file.string()}, log);
    EXPECT_EQ(result.status, 0) << result.output;
    return true;
  }
  if (const auto python = program("python3")) {
    const Outcome result = run({python->string(), "-m", "zipfile", "-t", file.string()}, log);
    EXPECT_EQ(result.status, 0) << result.output;
    // zipfile reports a bad checksum on its output and still exits with 0.
    EXPECT_EQ(result.output.find("corrupted"), std::string::npos) << result.output;
    return true;
  }
  return false;
}

// A fresh folder under the temporary folder, removed with everything in it.
struct Scratch {
  std::filesystem::path path;
  Scratch() {
    std::random_device device;
    path = std::filesystem::temp_directory_path() /
           ("vorlan-docx-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
    std::filesystem::create_directories(path);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

inline void write_bytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vorlan_formats::docx::testing
