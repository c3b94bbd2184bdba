#pragma once
// Booting the application headless for handler tests: a temporary configuration folder, the
// build's fonts, pinned clocks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.hpp"

namespace vorlan::test {

// A fresh folder, removed with everything in it.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlan-test-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

inline void write_file(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An English interface and no automation run, whatever the environment says.
inline void plain_environment() {
  ::setenv("LC_ALL", "C", 1);
  ::unsetenv("VORLAN_QA");
}

// The answer inside a message tied to the document it was asked for; any other message as it is.
inline Message unbound(Message message) {
  if (message.tag != Message::Tag::ForDocument) return message;
  return message.get<Message::Tag::ForDocument>().message.take();
}

struct Booted {
  TempDir dir;
  App app;
  Task first;

  std::filesystem::path prefs_file() const { return dir.path / "config" / "vorlan" / "prefs.txt"; }
};

// Boots with a preferences file under a temporary folder (`prefs` is its text, when given).
inline std::unique_ptr<Booted> boot_app(std::vector<std::filesystem::path> args = {},
                                        std::optional<std::string> prefs = std::nullopt,
                                        bool with_config = true) {
  plain_environment();
  auto booted = std::make_unique<Booted>();
  Startup s;
  s.args = std::move(args);
  if (with_config) s.prefs_path = booted->prefs_file();
  if (prefs) write_file(booted->prefs_file(), *prefs);
  s.fonts_dir = std::filesystem::path(VORLAN_FONTS_DIR);
  s.recovery_path = booted->dir.path / "data" / "recovery" / "session-1.vorlan";
  s.clock.pinned = toolkit::Instant{} + std::chrono::hours(1000);
  s.clock.pinned_unix = 1'800'000'000;
  // A start-up update check goes nowhere: nothing listens on the discard port.
  s.update_endpoint.feed = "https://127.0.0.1:9/downloads/vorlan/latest.json";
  auto [app, task] = App::boot(std::move(s));
  booted->app = std::move(app);
  booted->first = std::move(task);
  return booted;
}

}  // namespace vorlan::test
