// The updater's arms on a booted application: the check's outcome and the offer, the daily
// schedule, the download and install through the unsaved-changes guard (against a local HTTPS
// server and a stand-in image), and a toast that never touches the disk while it is drawn.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <any>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/https_server.hpp"
#include "platform/process.hpp"
#include "updates/updater.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = UpdateStatus::Kind;
using Tag = Message::Tag;

const updates::Release kRelease{"0.15.0", "https://vorlan.test/d/Vorlan-0.15.0.AppImage",
                                std::string(64, 'a')};

// A booted application with no check running and no notice.
std::unique_ptr<test::Booted> quiet_app() {
  auto b = test::boot_app();
  b->app.update_status = {};
  b->app.toast_shown.reset();
  b->app.new_script_open = false;
  return b;
}

// What the toolkit would do with a thread task: run its work here and now.
Message run_thread(const Task& task) {
  const auto* thread = task.get<Task::Thread>();
  EXPECT_TRUE(thread);
  return thread ? (*thread->work)() : Message::dismiss_toast();
}

// The messages of every enabled button in the tree, in order.
void presses(const toolkit::Element& e, std::vector<Message>& out) {
  if (const auto* b = std::get_if<toolkit::ButtonProps>(&e.props); b && b->on_press)
    if (const auto* m = std::any_cast<Message>(&*b->on_press)) out.push_back(*m);
  for (const auto& child : e.children) presses(child, out);
}

std::vector<Tag> toast_tags(const App& app) {
  std::vector<Message> found;
  presses(app.toast_view(), found);
  std::vector<Tag> tags;
  for (const auto& m : found) tags.push_back(m.tag);
  return tags;
}

// An installed image in a folder of its own, named by APPIMAGE while the test runs.
struct Installed {
  test::TempDir dir;
  fs::path image = dir.path / "Vorlan.AppImage";
  Installed() {
    test::write_file(image, "the installed version");
    ::setenv("APPIMAGE", image.c_str(), 1);
  }
  ~Installed() { ::unsetenv("APPIMAGE"); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path)) out.push_back(e.path().filename());
    std::ranges::sort(out);
    return out;
  }
};

TEST(Updater, CheckOutcomesSetTheStatusAndTheOffer) {
  auto b = quiet_app();
  App& app = b->app;
  const auto checked = [&](bool announce, UpdateCheck::Outcome outcome) {
    app.update(Message::update_checked({announce, std::move(outcome)}));
  };

  // A failure keeps the last check's time and speaks only when asked to.
  app.last_update_check = 5;
  checked(false, std::unexpected(std::string("offline")));
  EXPECT_EQ(app.update_status.kind, Kind::Failed);
  EXPECT_EQ(app.last_update_check, 5u);
  EXPECT_FALSE(app.toast_shown);
  checked(true, std::unexpected(std::string("offline")));
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->message, "Couldn’t check for a new version");
  EXPECT_FALSE(app.toast_shown->ok);

  checked(true, std::nullopt);
  EXPECT_EQ(app.update_status.kind, Kind::UpToDate);
  EXPECT_EQ(app.last_update_check, 1'800'000'000u);
  EXPECT_EQ(app.toast_shown->message, "Vorlan \u20660.14.1\u2069 is the latest");
  EXPECT_TRUE(app.toast_shown->expires);

  // Unasked, an offer does not push another notice aside, nor repeat a skipped version; the
  // status records it either way.
  checked(false, kRelease);
  EXPECT_EQ(app.update_status.kind, Kind::Offered);
  EXPECT_EQ(app.update_status.release, kRelease);
  EXPECT_EQ(app.toast_shown->message, "Vorlan \u20660.14.1\u2069 is the latest");
  app.toast_shown.reset();
  app.skipped_update = "0.15.0";
  checked(false, kRelease);
  EXPECT_FALSE(app.toast_shown);
  checked(true, kRelease);
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->message, "Vorlan \u20660.15.0\u2069 is out");
  EXPECT_FALSE(app.toast_shown->expires);
  EXPECT_EQ(app.toast_shown->action, ToastAction{ToastAction::Update{kRelease}});

  // Dismissing the offer skips its version; the download button takes the offer away.
  app.skipped_update.clear();
  app.update(Message::dismiss_toast());
  EXPECT_EQ(app.skipped_update, "0.15.0");
  checked(true, kRelease);
  app.update(Message::open_download("ftp://not.opened/x"));
  EXPECT_FALSE(app.toast_shown);

  // The check itself runs on a thread of its own; a second one does not start meanwhile.
  const Task started = app.update(Message::check_for_updates(true));
  EXPECT_TRUE(started.get<Task::Thread>());
  EXPECT_EQ(app.update_status.kind, Kind::Checking);
  EXPECT_FALSE(app.update_status.release);
  EXPECT_TRUE(app.update(Message::check_for_updates(true)).is_none());
  const auto fallback = started.get<Task::Thread>()->fallback;
  EXPECT_EQ(fallback.get<Tag::UpdateChecked>().outcome,
            UpdateCheck::Outcome(std::unexpected(std::string("stopped"))));
}

TEST(Updater, ChecksRunDailyWhileSwitchedOnAndWhenTheAboutPopoverOpens) {
  auto b = quiet_app();
  App& app = b->app;
  const auto at = [&](std::int64_t unix) { app.clock.pinned_unix = unix; };
  app.last_update_check = 1'000'000;
  (void)app.update(Message::modifiers_changed(0));  // the time set here goes to the preferences
  at(1'000'000 + 86'399);
  EXPECT_TRUE(app.update(Message::update_tick()).is_none());
  at(1'000'000 + 86'400);
  EXPECT_FALSE(app.update(Message::update_tick()).is_none());
  EXPECT_TRUE(app.update(Message::update_tick()).is_none());  // one is running
  // A failed check leaves the time alone, so the next tick tries again.
  app.update(Message::update_checked({false, std::unexpected(std::string("offline"))}));
  EXPECT_FALSE(app.update(Message::update_tick()).is_none());
  app.update(Message::update_checked({false, std::nullopt}));
  EXPECT_TRUE(app.update(Message::update_tick()).is_none());
  at(999'999);  // the clock went back
  EXPECT_FALSE(app.update(Message::update_tick()).is_none());
  app.update(Message::update_checked({false, std::nullopt}));

  // Off, nothing is due; switching on checks when a check is due.
  app.update(Message::set_check_updates(false));
  at(5'000'000);
  EXPECT_TRUE(app.update(Message::update_tick()).is_none());
  EXPECT_FALSE(app.update(Message::set_check_updates(true)).is_none());
  app.update(Message::update_checked({false, std::nullopt}));

  // The About popover checks when it opens and no check has reached a verdict.
  app.update_status = {};
  Task opened = app.update(Message::toggle_about());
  EXPECT_TRUE(app.about_open);
  EXPECT_EQ(app.update_status.kind, Kind::Checking);
  EXPECT_FALSE(opened.is_none());
  app.update(Message::update_checked({false, std::nullopt}));
  app.update(Message::toggle_about());
  EXPECT_TRUE(app.update(Message::toggle_about()).is_none());  // up to date: no check
  EXPECT_EQ(app.update_status.kind, Kind::UpToDate);
}

TEST(Updater, OfferButtonInstallsOnlyWhatThisCopyCanReplace) {
  auto b = quiet_app();
  App& app = b->app;
  // Without an image to replace, the offer can only open its download address.
  app.update(Message::update_checked({true, kRelease}));
  EXPECT_FALSE(app.update_status.target);
  EXPECT_EQ(toast_tags(app), (std::vector{Tag::OpenDownload, Tag::DismissToast}));

  Installed installed;
  app.update(Message::update_checked({true, kRelease}));
  EXPECT_EQ(app.update_status.target, updates::Target{installed.image});
  EXPECT_EQ(toast_tags(app), (std::vector{Tag::InstallUpdate, Tag::DismissToast}));

  // Pressed twice while it downloads, it starts one download.
  const Task download = app.update(Message::install_update(kRelease));
  EXPECT_TRUE(download.get<Task::Thread>());
  EXPECT_EQ(app.update_status.kind, Kind::Downloading);
  EXPECT_EQ(app.toast_shown->message, "Downloading Vorlan \u20660.15.0\u2069…");
  EXPECT_TRUE(app.update(Message::install_update(kRelease)).is_none());
  // The downloading notice offers no button but its close button, and closing it skips nothing.
  EXPECT_EQ(toast_tags(app), std::vector{Tag::DismissToast});
  app.update(Message::dismiss_toast());
  EXPECT_TRUE(app.skipped_update.empty());

  // A download's outcome after a new check began is dropped, and its file with it.
  const fs::path part = updates::staging_path(installed.dir.path, "Vorlan-0.15.0.AppImage");
  test::write_file(part, "downloaded");
  updates::Staged staged{"0.15.0", part, updates::Target{installed.image}, ""};
  struct stat made {};
  ::stat(part.c_str(), &made);
  staged.device = made.st_dev;
  staged.inode = made.st_ino;
  app.update(Message::check_for_updates(false));
  EXPECT_TRUE(app.update(Message::update_downloaded(staged)).is_none());
  EXPECT_FALSE(app.staged);
  EXPECT_FALSE(fs::exists(part));
  EXPECT_TRUE(app.update(Message::restart_to_update()).is_none());

  // A staged update that the writer never installs goes when the window closes.
  test::write_file(part, "downloaded");
  ::stat(part.c_str(), &made);
  staged.inode = made.st_ino;
  app.staged = staged;
  EXPECT_TRUE(app.update(Message::close_requested({})).get<Task::Window>());
  EXPECT_FALSE(app.staged);
  EXPECT_FALSE(fs::exists(part));
}

TEST(Updater, ToastDrawsWithoutTouchingTheDisk) {
  test::qt_app();  // the views measure text in the interface fonts
  Installed installed;
  auto b = quiet_app();
  App& app = b->app;
  app.update(Message::update_checked({true, kRelease}));
  ASSERT_TRUE(app.update_status.target);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, installed.dir.path.c_str(), IN_CREATE | IN_DELETE), 0);
  const auto events = [&] {
    char buffer[4096];
    int n = 0;
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) n += int(got);
    return n;
  };
  for (int i = 0; i < 100; ++i) {
    const Element drawn = app.view();
    (void)drawn;
  }
  EXPECT_EQ(events(), 0);
  EXPECT_EQ(installed.names(), std::vector<std::string>{"Vorlan.AppImage"});
  // The watch does see the probe of an offer.
  (void)updates::Target::here();
  EXPECT_GT(events(), 0);
  ::close(watch);
}

// The SHA-256 of a text, as sha256sum gives it.
std::string sha256(std::string_view text) {
  test::TempDir scratch;
  test::write_file(scratch.path / "text", text);
  const auto ran = platform::process::run(
      {{"sha256sum", (scratch.path / "text").string()}, std::nullopt, 10s, {}});
  return ran && ran->exit_code == 0 ? ran->out.substr(0, 64) : "";
}

std::string feed_for(const std::string& path, const std::string& sum) {
  return R"({"version":"v0.15.0","linux":"@BASE@)" + path + R"(","sha256":{"linux":")" + sum +
         "\"}}";
}

// The whole path against the local server: the check, the offer, the download and its outcome.
struct Served {
  Installed installed;
  std::string body = "#!/bin/sh\nexit 0\n";
  std::string path = "/d/Vorlan-0.15.0.AppImage";
  std::string sum = sha256(body);
  std::unique_ptr<test::Booted> b = quiet_app();

  // A feed offering the body with its own checksum, and the body.
  std::vector<test::Route> routes() const {
    return {{"GET /downloads/vorlan/latest.json", 200, feed_for(path, sum)},
            {"GET " + path, 200, body}};
  }
  // Checks against a feed at the server and takes its offer.
  std::optional<updates::Release> offer(const test::HttpsServer& server) {
    App& app = b->app;
    app.update_endpoint = {server.base() + "/downloads/vorlan/latest.json", server.ca_file()};
    app.update(run_thread(app.update(Message::check_for_updates(true))));
    return app.update_status.release;
  }
};

TEST(Updater, MatchingDownloadInstallsAndExitsForTheRelaunch) {
  Served s;
  App& app = s.b->app;
  test::HttpsServer server(s.routes());
  REQUIRE_SERVER(server);
  const auto release = s.offer(server);
  ASSERT_TRUE(release);
  EXPECT_EQ(*release, (updates::Release{"0.15.0", server.base() + s.path, s.sum}));
  ASSERT_TRUE(app.recovery_path);
  test::write_file(*app.recovery_path, "recovered");

  // Nothing is unsaved, so the guard proceeds at once: install, then exit.
  const Message downloaded = run_thread(app.update(Message::install_update(*release)));
  ASSERT_TRUE(downloaded.get<Tag::UpdateDownloaded>().has_value())
      << downloaded.get<Tag::UpdateDownloaded>().error();
  const Task done = app.update(downloaded);
  EXPECT_TRUE(done.get<Task::Exit>());
  EXPECT_EQ(test::read_file(s.installed.image), s.body);
  EXPECT_EQ(s.installed.names(), std::vector<std::string>{"Vorlan.AppImage"});
  EXPECT_FALSE(fs::exists(*app.recovery_path));
  EXPECT_FALSE(app.staged);
}

TEST(Updater, UnsavedWorkIsAskedAboutFirstAndCancelKeepsTheReadyNotice) {
  Served s;
  App& app = s.b->app;
  test::HttpsServer server(s.routes());
  REQUIRE_SERVER(server);
  const auto release = s.offer(server);
  ASSERT_TRUE(release);
  app.editor.revision += 1;
  const Task asked = app.update(run_thread(app.update(Message::install_update(*release))));
  const auto* question = asked.get<Task::Ask>();
  ASSERT_TRUE(question);
  EXPECT_TRUE(app.update(question->then(2)).is_none());
  ASSERT_TRUE(app.staged);
  EXPECT_EQ(app.toast_shown->message, "Vorlan \u20660.15.0\u2069 is ready");
  EXPECT_EQ(toast_tags(app), (std::vector{Tag::RestartToUpdate, Tag::DismissToast}));
  EXPECT_EQ(test::read_file(s.installed.image), "the installed version");
  // Its button asks again; an install that then fails says so and keeps nothing.
  EXPECT_TRUE(app.update(Message::restart_to_update()).get<Task::Ask>());
  fs::remove(s.installed.image);
  fs::create_directory(s.installed.image);
  test::write_file(s.installed.image / "inside", "");
  EXPECT_TRUE(app.update(question->then(1)).is_none());
  EXPECT_EQ(app.toast_shown->message, "Couldn’t install the update");
  EXPECT_EQ(app.toast_shown->action, ToastAction{ToastAction::Download{release->url}});
  EXPECT_FALSE(app.staged);
  EXPECT_EQ(s.installed.names(), std::vector<std::string>{"Vorlan.AppImage"});
}

TEST(Updater, FailedDownloadsInstallNothingAndSaySo) {
  const std::string body = "#!/bin/sh\nexit 0\n";
  const std::string whole = "/d/Vorlan-0.15.0.AppImage";
  const std::string cut = "/cut/Vorlan-0.15.0.AppImage";
  const std::string sum = sha256(body);
  struct Case {
    std::string name;
    std::string path;
    std::string sum;
    bool planted = false;
    std::string toast;
  };
  const Case cases[] = {
      {"wrong checksum", whole, std::string(64, 'f'), false,
       "Couldn’t install the update. The download didn’t match its checksum, so nothing was "
       "changed."},
      {"interrupted", cut, sum, false, "Couldn’t install the update"},
      {"planted link", whole, sum, true, "Couldn’t install the update"},
  };
  // The feed answers each case in turn.
  std::vector<test::Route> routes;
  for (const auto& c : cases)
    routes.emplace_back("GET /downloads/vorlan/latest.json", 200, feed_for(c.path, c.sum));
  routes.emplace_back("GET " + whole, 200, body);
  routes.emplace_back("GET " + cut, 200, body, 0, false, 4);
  test::HttpsServer server(routes);
  REQUIRE_SERVER(server);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Served s;
    App& app = s.b->app;
    const auto release = s.offer(server);
    ASSERT_TRUE(release);
    const fs::path victim = s.installed.dir.path / "victim";
    const fs::path part = updates::staging_path(s.installed.dir.path, "Vorlan-0.15.0.AppImage");
    if (c.planted) {
      test::write_file(victim, "keep me");
      fs::create_symlink(victim, part);
    }
    EXPECT_TRUE(app.update(run_thread(app.update(Message::install_update(*release)))).is_none());
    EXPECT_EQ(app.update_status.kind, Kind::Offered);
    EXPECT_FALSE(app.staged);
    ASSERT_TRUE(app.toast_shown);
    EXPECT_EQ(app.toast_shown->message, c.toast);
    EXPECT_FALSE(app.toast_shown->ok);
    EXPECT_EQ(app.toast_shown->action, ToastAction{ToastAction::Download{release->url}});
    EXPECT_EQ(test::read_file(s.installed.image), "the installed version");
    if (c.planted) {
      EXPECT_EQ(test::read_file(victim), "keep me");
      EXPECT_TRUE(fs::is_symlink(part));
      fs::remove(part);
      fs::remove(victim);
    }
    EXPECT_EQ(s.installed.names(), std::vector<std::string>{"Vorlan.AppImage"});
  }
}

}  // namespace
}  // namespace vorlan
