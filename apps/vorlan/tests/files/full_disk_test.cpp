// Every export onto a full disk, through the path a window takes: the notice names the file, says
// why in the interface's words, in English or in Urdu, and no half-written file is left. The disk
// is a small file system of its own, filled, mounted in a child process's own mount namespace.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "../page/page_input_support.hpp"
#include "../serial/serial_support.hpp"
#include "../support/app_support.hpp"
#include "app/start_window.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

bool write_text(const char* file, const std::string& text) {
  const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool whole = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  ::close(fd);
  return whole;
}

// In a mount namespace of this child's own (and a user namespace, for an account that may not
// mount), a small file system at `folder`, filled to its last byte.
bool mount_full_disk(const fs::path& folder) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWNS) != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    if (!write_text("/proc/self/setgroups", "deny") ||
        !write_text("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !write_text("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return false;
  }
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (::mount("vorlan-full", folder.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
  const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
  return true;
}

constexpr int kNoDisk = 77;

// `body`'s exit status, run in a child where `folder` is a full disk; kNoDisk when no such disk
// can be made here.
int on_a_full_disk(const fs::path& folder, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return kNoDisk;
  if (child == 0) {
    prepare_process();
    if (!mount_full_disk(folder)) ::_exit(kNoDisk);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs an export's work here and hands its answer to the window, as the executor does.
void settle(App& app, const Task& task) {
  if (const auto* thread = test::find_task<Task::Thread>(task)) (void)app.update((*thread->work)());
}

TEST(FullDisk, EveryExportNamesTheFileAndSaysWhy) {
  struct Case {
    std::string what;
    std::string file;  // as the notice names it
    bool serial;
    std::function<void(App&, const fs::path&)> run;
  };
  const Case cases[] = {
      {"PDF", "old.pdf", false,
       [](App& a, const fs::path& d) { settle(a, a.update(Message::export_to(d / "old.pdf"))); }},
      {"breakdown", "old.csv", false,
       [](App& a, const fs::path& d) {
         settle(a, a.update(Message::export_breakdown_to(d / "old.csv")));
       }},
      {"serial PDF", "serial.pdf", true,
       [](App& a, const fs::path& d) {
         settle(a, a.update(Message::export_serial_to(d / "serial.pdf")));
       }},
      {"episodes", "Pilot - Episode 01.fountain", true,
       [](App& a, const fs::path& d) {
         a.export_every_episode = true;
         a.export_format = 3;
         settle(a, a.update(Message::export_episodes_to(d)));
       }},
  };
  for (const Case& c : cases) {
    for (const auto language : {i18n::UiLang::English, i18n::UiLang::Urdu}) {
      const bool urdu = language == i18n::UiLang::Urdu;
      SCOPED_TRACE(c.what + (urdu ? " in Urdu" : ""));
      auto b = test::boot_app();
      App& app = b->app;
      if (c.serial) test::open_serial(app, b->dir.path);
      app.ui_language = language;
      const fs::path disk = b->dir.path / "disk";
      fs::create_directories(disk);
      const int status = on_a_full_disk(disk, [&] {
        c.run(app, disk);
        const std::string told = app.toast_shown ? app.toast_shown->message : "";
        const std::string reason(i18n::view_strings_for(urdu).files.disk_full);
        const bool named = told.find("“" + c.file + "”") != std::string::npos;
        const bool why = told.find(reason) != std::string::npos;
        const bool english = told.find("No space") != std::string::npos;
        std::error_code error;
        const bool left = fs::exists(disk / c.file, error) && fs::file_size(disk / c.file) > 0;
        if (!named || !why || english || left) {
          std::fprintf(stderr, "told: %s\n", told.c_str());
          return 1 + int(!named) * 2 + int(!why) * 4 + int(english) * 8 + int(left) * 16;
        }
        return 0;
      });
      if (status == kNoDisk) GTEST_SKIP() << "no small file system can be mounted here";
      EXPECT_EQ(status, 0) << "3: the file not named; 5: no reason; 9: the system's words; "
                              "17: a part of a file left";
    }
  }
}

}  // namespace
}  // namespace vorlan
