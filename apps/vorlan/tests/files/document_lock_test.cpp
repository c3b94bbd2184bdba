// One writer per document: two instances on one file, as two application objects sharing one
// per-user data folder; and the sweep of what ended runs left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <toolkit/run.hpp>
#include <vorlan_store/serial.hpp>

#include <chrono>
#include <thread>

#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "files/document_lock.hpp"
#include "files/files.hpp"
#include "files/recovery.hpp"
#include "files/recovery_lock.hpp"
#include "files/sweep.hpp"
#include "files/write_gate.hpp"
#include "interface/strings/view_strings.hpp"
#include "script_file_support.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using test::script_saying;
using test::text_in;

// An instance of its own (preferences, run) over the shared data folder, opening `document`.
struct Instance {
  test::TempDir own;
  App app;
  Instance(const fs::path& data, const std::string& run, const fs::path& document) {
    test::plain_environment();
    Startup s;
    s.args = {document};
    s.prefs_path = own.path / "prefs.txt";
    s.fonts_dir = fs::path(VORLAN_FONTS_DIR);
    s.recovery_path = data / "recovery" / (run + ".vorlan");
    s.update_endpoint.feed = "https://127.0.0.1:9/downloads/vorlan/latest.json";
    fs::create_directories(s.recovery_path->parent_path());
    app = App::boot(std::move(s)).first;
  }
  void type_at_end(std::string_view text) { test::type_at_end(app, text); }
  void copy() { test::copy_now(app); }
};

// "USER on HOST, process PID" of this process, as a notice names the holder of a document.
std::string holder_here() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const passwd* entry = ::getpwuid(::geteuid());
  return std::string(entry ? entry->pw_name : "") + " on " + host + ", process " +
         std::to_string(::getpid());
}

TEST(DocumentLock, TheSecondInstanceWorksOnACopyAndIsTold) {
  test::TempDir shared;
  const auto doc = shared.path / "kitchen.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(doc, script_saying("Rain."), nullptr));

  Instance first(shared.path / "data", "session-1-1", doc);
  ASSERT_EQ(first.app.path, doc);
  Instance second(shared.path / "data", "session-2-2", doc);
  EXPECT_FALSE(second.app.path) << "never this file's writer";
  ASSERT_TRUE(second.app.toast_shown);
  EXPECT_EQ(second.app.toast_shown->message,
            "“kitchen.vorlan” is open in another Vorlan window (" + holder_here() +
                "), so this is a copy: saving it asks where to keep it.");
  EXPECT_FALSE(second.app.toast_shown->expires);
  EXPECT_EQ(second.app.editor.script.blocks.back().text, "Rain.");

  // Both write; neither loses the other's words.
  first.type_at_end(" First.");
  first.copy();
  second.type_at_end(" Second.");
  second.copy();
  EXPECT_EQ(text_in(doc), "Rain. First.");
  EXPECT_EQ(text_in(*second.app.recovery_path), "Rain. Second.");

  // Saving or exporting over the file is refused with the reason; elsewhere is fine.
  EXPECT_FALSE(files::write_to(second.app, doc, true));
  EXPECT_EQ(second.app.toast_shown->message,
            "Couldn’t save: that file is open in another Vorlan window");
  EXPECT_EQ(second.app.export_pdf(doc), std::unexpected(files::open_elsewhere(second.app)));
  EXPECT_EQ(text_in(doc), "Rain. First.");
  const auto mine = shared.path / "mine.vorlan";
  EXPECT_TRUE(files::write_to(second.app, mine, true));
  EXPECT_EQ(second.app.path, mine);

  // The same file reopened by its own instance stays its own; once the first lets go, the
  // second may take it.
  (void)files::open_path(first.app, doc);
  EXPECT_EQ(first.app.path, doc);
  EXPECT_FALSE(files::open_in_another_window(first.app, doc));
  EXPECT_TRUE(files::open_in_another_window(second.app, doc));
  first.app.update(Message::new_script());
  EXPECT_FALSE(files::open_in_another_window(second.app, doc));
  EXPECT_TRUE(files::write_to(second.app, doc, true));
  EXPECT_EQ(text_in(doc), "Rain. Second.");
}

// The lock lives beside the document, holding who has it; another machine's lock is respected,
// one whose process is gone on this machine is taken over.
TEST(DocumentLock, TheLockBesideTheDocumentNamesItsHolder) {
  test::TempDir shared;
  const auto doc = shared.path / "porch.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(doc, script_saying("Rain."), nullptr));
  const auto lock = shared.path / ".porch.vorlan.lock";
  {
    Instance first(shared.path / "data", "session-1-1", doc);
    ASSERT_EQ(first.app.path, doc);
    ASSERT_TRUE(fs::exists(lock));
    EXPECT_EQ(fs::status(lock).permissions() & fs::perms::others_read, fs::perms::others_read)
        << "any account that sees the document sees who holds it";
    const auto holder = files::lock_holder(lock);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, ::getpid());
    first.app.update(Message::new_script());
    EXPECT_FALSE(fs::exists(lock)) << "let go with the document";
  }

  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  struct Case {
    const char* what;
    std::string text;
    bool taken;
  };
  const Case cases[] = {
      {"another machine's", "pid=4242\nhost=elsewhere.example\nuser=sam\n", false},
      {"a gone process's, on this machine",
       "pid=" + std::to_string(gone) + "\nhost=" + host + "\nuser=sam\n", true},
      {"a gone process's, longer than this one's",
       "pid=" + std::to_string(gone) + "\nhost=" + host +
           "\nuser=sam\nnote=" + std::string(600, 'x') + "\n",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::write_file(lock, c.text);
    Instance second(shared.path / "data", "session-2-2", doc);
    if (c.taken) {
      EXPECT_EQ(second.app.path, doc);
      EXPECT_EQ(files::lock_holder(lock)->pid, ::getpid());
      const std::string text = test::read_file(lock);
      EXPECT_EQ(text.find("user=sam"), std::string::npos) << text;
      EXPECT_EQ(text.find("note="), std::string::npos) << "the gone holder's text is left over";
      continue;
    }
    EXPECT_FALSE(second.app.path);
    ASSERT_TRUE(second.app.toast_shown);
    EXPECT_EQ(second.app.toast_shown->message,
              "“porch.vorlan” is open in another Vorlan window (sam on elsewhere.example, "
              "process 4242), so this is a copy: saving it asks where to keep it.");
    EXPECT_FALSE(files::write_to(second.app, doc, true));
    EXPECT_EQ(text_in(doc), "Rain.");
  }
}

// The absolute bounds of the first enabled button whose press sends a message of `tag`.
std::optional<toolkit::Rect> button_sending(const toolkit::Element& e, const toolkit::LayoutNode& n,
                                            Message::Tag tag, toolkit::Point origin = {}) {
  const toolkit::Point at{origin.x + n.bounds.x, origin.y + n.bounds.y};
  if (const auto* b = std::get_if<toolkit::ButtonProps>(&e.props); b && b->on_press)
    if (const auto* m = std::any_cast<Message>(&*b->on_press); m && m->tag == tag)
      return toolkit::Rect{at.x, at.y, n.bounds.width, n.bounds.height};
  for (std::size_t i = 0; i < std::min(e.children.size(), n.children.size()); ++i)
    if (auto r = button_sending(e.children[i], n.children[i], tag, at)) return r;
  return std::nullopt;
}

// A lock that a machine gone for good left beside the document: the notice naming its holder
// offers "Open as mine", and a click on it in the window opens the document as the writer's own,
// with its lock taken here; what the writer types then is saved in place.
TEST(DocumentLock, AnotherMachinesLockIsTakenBackByOpenAsMine) {
  test::qt_app();
  test::TempDir shared;
  const auto doc = shared.path / "porch.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(doc, script_saying("Rain."), nullptr));
  const auto lock = shared.path / ".porch.vorlan.lock";
  test::write_file(lock, "pid=4242\nhost=elsewhere.example\nuser=sam\n");
  {
    // Words typed in the copy ask first; cancelled, nothing is taken back.
    Instance asked(shared.path / "data", "session-2-2", doc);
    asked.type_at_end(" Typed in the copy.");
    const Task task = asked.app.update(Message::open_as_own(doc));
    const auto* ask = test::find_task<Task::Ask>(task);
    ASSERT_NE(ask, nullptr) << "the unsaved question";
    asked.app.update(ask->then(std::size_t(2)));
    EXPECT_FALSE(asked.app.path);
    ASSERT_TRUE(files::lock_holder(lock));
    EXPECT_EQ(files::lock_holder(lock)->host, "elsewhere.example");
  }
  Instance copy(shared.path / "data", "session-1-1", doc);
  ASSERT_FALSE(copy.app.path);
  ASSERT_TRUE(copy.app.toast_shown);
  ASSERT_TRUE(copy.app.toast_shown->action);
  EXPECT_EQ(copy.app.toast_shown->action->value, ToastAction{ToastAction::OpenAsOwn{doc}}.value);
  EXPECT_EQ(i18n::view_strings_for(false).files.open_as_own, "Open as mine");

  toolkit::Program<App, Message> window(toolkit::Settings{}, [&] {
    return std::pair{std::move(copy.app), Task::none()};
  });
  App& app = window.app();
  toolkit::Runtime& rt = window.runtime();
  rt.inject(toolkit::event::WindowResized{{1360, 880}, 1});
  rt.pump();
  const auto button = button_sending(rt.ui().root(), rt.ui().layout(), Message::Tag::OpenAsOwn);
  ASSERT_TRUE(button) << "the notice offers to open the document as the writer's own";
  const toolkit::Point at = button->center();
  rt.inject(toolkit::event::PointerMoved{at});
  rt.inject(toolkit::event::PointerPressed{toolkit::MouseButton::Left, at, 1});
  rt.inject(toolkit::event::PointerReleased{toolkit::MouseButton::Left, at});
  for (int i = 0; i < 200 && app.path != doc; ++i) {
    rt.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(app.path, doc);
  EXPECT_FALSE(app.toast_shown && app.toast_shown->action) << "no notice of a copy any more";
  const auto holder = files::lock_holder(lock);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->pid, ::getpid());
  EXPECT_FALSE(files::open_in_another_window(app, doc));

  const auto last = app.editor.script.blocks.size() - 1;
  app.editor.set_focus(last, app.editor.script.blocks[last].text.size(), false);
  for (const char* c : {" ", "S", "u", "n", "."}) {
    rt.inject(toolkit::event::KeyPressed{toolkit::Key::of(c), {}, c, std::nullopt, false});
    rt.pump();
  }
  rt.inject(toolkit::event::KeyPressed{
      toolkit::Key::of("s"), {.control = true}, std::string(1, char('s' & 0x1F)), 's', false});
  rt.pump();
  EXPECT_EQ(app.editor.saved_revision, app.editor.revision);
  EXPECT_EQ(text_in(doc), "Rain. Sun.");
}

// Two processes, each with a home folder of its own, on one shared document: the second is told
// who holds it and works on a copy; the file keeps the first one's words, the second's copy its
// own.
TEST(DocumentLock, TwoHomeFoldersOnOneDocument) {
  test::TempDir shared;
  const auto doc = shared.path / "shared.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(doc, script_saying("Rain."), nullptr));
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  // A start of the program as a process does it, with its own home folder.
  const auto started = [&](const char* home) {
    test::plain_environment();
    ::setenv("HOME", (shared.path / home).c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
      ::unsetenv(name);
    std::string program = "vorlan", file = doc.string();
    char* argv[] = {program.data(), file.data(), nullptr};
    Startup s = Startup::from_process(2, argv);
    s.fonts_dir = fs::path(VORLAN_FONTS_DIR);
    s.update_endpoint.feed = "https://127.0.0.1:9/downloads/vorlan/latest.json";
    return App::boot(std::move(s)).first;
  };
  const auto type_and_copy = [](App& app, std::string_view text) {
    const auto last = app.editor.script.blocks.size() - 1;
    app.editor.set_focus(last, app.editor.script.blocks[last].text.size(), false);
    test::type(app, text);
    Task task = app.update(Message::autosave_tick());
    const auto* work = task.get<Task::Perform>();
    if (!work) return false;
    auto result = work->work();
    if (!result) return false;
    app.update(std::move(*result));
    return true;
  };

  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    App app = started("home-a");
    if (app.path != doc || !type_and_copy(app, " First.")) ::_exit(2);
    char go = 0;
    (void)!::write(ready[1], "1", 1);
    (void)!::read(done[0], &go, 1);
    ::_exit(0);
  }
  char go = 0;
  ASSERT_EQ(::read(ready[0], &go, 1), 1);
  const pid_t second = ::fork();
  ASSERT_GE(second, 0);
  if (second == 0) {
    App app = started("home-b");
    if (app.path) ::_exit(2);
    const std::string told = "“shared.vorlan” is open in another Vorlan window (";
    if (!app.toast_shown || !app.toast_shown->message.starts_with(told) ||
        app.toast_shown->message.find("process " + std::to_string(first)) == std::string::npos)
      ::_exit(3);
    if (!type_and_copy(app, " Second.")) ::_exit(4);
    if (files::write_to(app, doc, true)) ::_exit(5);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(second, &status, 0), second);
  (void)!::write(done[1], "1", 1);
  int first_status = 0;
  ASSERT_EQ(::waitpid(first, &first_status, 0), first);
  ASSERT_TRUE(WIFEXITED(status) && WIFEXITED(first_status));
  EXPECT_EQ(WEXITSTATUS(first_status), 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the file itself; 3: not told; 4: no copy; 5: saved over";
  EXPECT_EQ(text_in(doc), "Rain. First.");
  std::vector<std::string> copies;
  std::error_code error;
  for (const auto& e :
       fs::directory_iterator(shared.path / "home-b" / ".local/share/vorlan/recovery", error))
    if (e.path().extension() == ".vorlan") copies.push_back(text_in(e.path()));
  // It opened what the first had copied in place, and kept its own words beside them.
  EXPECT_EQ(copies, std::vector<std::string>{"Rain. First. Second."}) << "nothing lost";
}

// A start of the program as a process does it, with `home` as its home folder, naming `file`.
App started_in(const fs::path& home, const fs::path& file) {
  test::plain_environment();
  ::setenv("HOME", home.c_str(), 1);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) ::unsetenv(name);
  std::string program = "vorlan", named = file.string();
  char* argv[] = {program.data(), named.data(), nullptr};
  Startup s = Startup::from_process(2, argv);
  s.fonts_dir = fs::path(VORLAN_FONTS_DIR);
  s.update_endpoint.feed = "https://127.0.0.1:9/downloads/vorlan/latest.json";
  return App::boot(std::move(s)).first;
}

// Types at the end of the script and makes the copy due, as the tick does.
bool type_and_copy(App& app, std::string_view text) {
  const auto last = app.editor.script.blocks.size() - 1;
  app.editor.set_focus(last, app.editor.script.blocks[last].text.size(), false);
  test::type(app, text);
  Task task = app.update(Message::autosave_tick());
  const auto* work = task.get<Task::Perform>();
  if (!work) return false;
  auto result = work->work();
  if (!result) return false;
  app.update(std::move(*result));
  return true;
}

// The texts of the copies in a home folder's recovery folder.
std::vector<std::string> copies_in(const fs::path& home) {
  std::vector<std::string> copies;
  std::error_code error;
  for (const auto& e : fs::directory_iterator(home / ".local/share/vorlan/recovery", error))
    if (e.path().extension() == ".vorlan") copies.push_back(text_in(e.path()));
  return copies;
}

// The exit status of a child process, or -1 when a signal ended it.
int exit_of(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// One window per file, whatever name reaches it: a second process that opens the document through
// a symbolic or a hard link, beside it or in another folder, is told and works on a copy; its Save
// As onto the link or the document is refused. The first one's words and the second one's are
// both kept.
TEST(DocumentLock, EveryNameOfTheFileIsTheSameDocument) {
  const struct {
    const char* name;
    bool symbolic;
    bool elsewhere;
  } cases[] = {
      {"a symbolic link beside it", true, false},
      {"a symbolic link in another folder", true, true},
      {"a hard link beside it", false, false},
      {"a hard link in another folder", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir shared;
    const auto docs = shared.path / "docs", other = shared.path / "elsewhere";
    fs::create_directories(docs);
    fs::create_directories(other);
    const auto doc = docs / "doc.vorlan";
    ASSERT_TRUE(vorlan_store::save_serial(doc, script_saying("Rain."), nullptr));
    const auto link = (c.elsewhere ? other : docs) / (c.symbolic ? "link.vorlan" : "hard.vorlan");
    if (c.symbolic)
      fs::create_symlink(c.elsewhere ? fs::path("../docs/doc.vorlan") : fs::path("doc.vorlan"),
                         link);
    else
      fs::create_hard_link(doc, link);
    const auto home = shared.path / "home";
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);

    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
      App app = started_in(home, doc);
      if (app.path != doc || !type_and_copy(app, " First.")) ::_exit(2);
      char go = 0;
      (void)!::write(ready[1], "1", 1);
      (void)!::read(done[0], &go, 1);
      ::_exit(type_and_copy(app, " Later.") ? 0 : 3);
    }
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    const pid_t second = ::fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
      App app = started_in(home, link);
      if (app.path) ::_exit(2);
      if (!app.toast_shown ||
          app.toast_shown->message.find("is open in another Vorlan window") == std::string::npos)
        ::_exit(3);
      if (!type_and_copy(app, " Second.")) ::_exit(4);
      if (files::write_to(app, link, true) || files::write_to(app, doc, true)) ::_exit(5);
      if (app.toast_shown->message != "Couldn’t save: that file is open in another Vorlan window")
        ::_exit(6);
      ::_exit(0);
    }
    const int second_exit = exit_of(second);
    (void)!::write(done[1], "1", 1);
    EXPECT_EQ(exit_of(first), 0);
    EXPECT_EQ(second_exit, 0)
        << "2: the file itself; 3: not told; 4: no copy; 5: saved over; 6: another reason";
    EXPECT_EQ(text_in(doc), "Rain. First. Later.");
    EXPECT_TRUE(fs::equivalent(link, doc)) << "the link still reaches the document";
    EXPECT_EQ(c.symbolic, fs::is_symlink(link));
    EXPECT_EQ(copies_in(home), std::vector<std::string>{"Rain. First. Second."});
    for (const int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  }
}

// A folder every account shares (mode 1777), where only a file's owner may remove it. While one
// account's window holds the document, another account's window, with a home folder of its own
// and the document reached through a hard link in its own folder, meets its lock: it is told and
// works on a copy. Once the first ends without letting go, its note beside the document stays
// (the second can neither take nor remove it), yet names a process that is gone: the second
// account opens the document as its own. One writer of the file throughout.
TEST(DocumentLock, EveryAccountMeetsOneLockAndAGoneAccountsLockIsStale) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs two accounts";
  test::TempDir base;
  const auto shared = base.path / "shared";
  fs::create_directories(shared);
  ::chmod(base.path.c_str(), 0755);
  ::chmod(shared.c_str(), 01777);
  const auto doc = shared / "doc.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(doc, script_saying("Rain."), nullptr));
  ::chmod(doc.c_str(), 0666);
  for (const char* home : {"home-a", "home-b"}) {
    fs::create_directories(base.path / home);
    ::chmod((base.path / home).c_str(), 0777);
  }
  const uid_t a = 65534, b = 40404;
  const auto b_folder = base.path / "home-b" / "mine";
  fs::create_directories(b_folder);
  ::chown(b_folder.c_str(), b, b);
  const auto linked = b_folder / "hard.vorlan";
  fs::create_hard_link(doc, linked);
  const auto as_account = [](uid_t uid, auto body) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(100);
      ::_exit(body());
    }
    return child;
  };
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t first = as_account(a, [&] {
    App app = started_in(base.path / "home-a", doc);
    if (app.path != doc || !type_and_copy(app, " First.")) return 2;
    char go = 0;
    (void)!::write(ready[1], "1", 1);
    (void)!::read(done[0], &go, 1);
    return 0;  // ends without letting go of anything
  });
  char go = 0;
  ASSERT_EQ(::read(ready[0], &go, 1), 1);
  const int while_held = exit_of(as_account(b, [&] {
    App app = started_in(base.path / "home-b", linked);
    if (app.path) return 2;
    if (!app.toast_shown ||
        !app.toast_shown->message.starts_with("“hard.vorlan” is open in another Vorlan window"))
      return 3;
    if (!type_and_copy(app, " Second.")) return 4;
    if (files::write_to(app, linked, true) || files::write_to(app, doc, true)) return 5;
    return 0;
  }));
  (void)!::write(done[1], "1", 1);
  EXPECT_EQ(exit_of(first), 0);
  EXPECT_EQ(while_held, 0) << "2: the file itself; 3: not told; 4: no copy; 5: saved over";
  EXPECT_EQ(text_in(doc), "Rain. First.");
  ASSERT_TRUE(fs::exists(shared / ".doc.vorlan.lock")) << "the gone window's note stays";

  EXPECT_EQ(exit_of(as_account(b,
                               [&] {
                                 App app = started_in(base.path / "home-b", doc);
                                 if (app.path != doc) return 2;
                                 if (!type_and_copy(app, " Back.")) return 3;
                                 return app.editor.saved_revision == app.editor.revision ? 0 : 4;
                               })),
            0)
      << "a lock whose process is gone is stale, whoever's it was";
  EXPECT_EQ(text_in(doc), "Rain. First. Back.");
  EXPECT_EQ(copies_in(base.path / "home-b"), std::vector<std::string>{"Rain. First. Second."});
  for (const int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// A note's name planted as a symbolic link by another account that may write the folder: opening
// the document changes no other file's mode and makes no file where the link points (the link
// itself, never followed, is removed where this account may, as any stale note is); the document
// is this window's all the same. A script of another format, opened directly or through
// a link from another folder, gets nothing of ours beside it.
TEST(DocumentLock, APlantedLinkReachesNoOtherFile) {
  test::TempDir shared;
  const auto docs = shared.path / "docs", other = shared.path / "private";
  fs::create_directories(docs);
  fs::create_directories(other);
  const auto doc = docs / "doc.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(doc, script_saying("Rain."), nullptr));
  const auto secret = other / "secret";
  test::write_file(secret, "mine alone");
  ::chmod(secret.c_str(), 0600);
  const auto planted = other / "autostart" / "planted.desktop";
  for (const auto& target : {secret, planted}) {
    SCOPED_TRACE(target.filename().string());
    const auto note = docs / ".doc.vorlan.lock";
    fs::remove(note);
    fs::create_symlink(target, note);
    Instance opened(shared.path / "data", "session-1-1", doc);
    EXPECT_EQ(opened.app.path, doc);
    EXPECT_EQ(fs::status(secret).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(test::read_file(secret), "mine alone");
    EXPECT_FALSE(fs::exists(planted)) << "nothing made where the link points";
    opened.type_at_end(" Ours.");
    opened.copy();
    EXPECT_TRUE(text_in(doc).ends_with(" Ours.")) << "written in place";
    (void)opened.app.update(Message::new_script());
    EXPECT_EQ(fs::status(secret).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(test::read_file(secret), "mine alone");
    EXPECT_FALSE(fs::exists(planted));
  }

  const auto script = other / "notes.fountain", link = docs / "notes.fountain";
  test::write_file(script, "INT. ROOM - DAY\n\nRain.\n");
  fs::create_symlink(script, link);
  for (const auto& opened_as : {script, link}) {
    Instance opened(shared.path / "data", "session-2-2", opened_as);
    EXPECT_EQ(opened.app.path, opened_as);
    for (const auto& folder : {docs, other})
      for (const auto& e : fs::directory_iterator(folder))
        EXPECT_FALSE(e.path().filename().string().ends_with(".lock")) << e.path();
  }
}

// A failed Save As lets go of the name it tried; a name too long for the files written beside
// it is refused before anything is written, and the longest the gate passes saves.
TEST(DocumentLock, AFailedSaveAsLeavesNoLockAndLongNamesAreRefusedFirst) {
  test::TempDir shared;
  const auto doc = shared.path / "doc.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(doc, script_saying("Rain."), nullptr));
  Instance first(shared.path / "data", "session-1-1", doc);
  ASSERT_EQ(first.app.path, doc);
  const auto locks_now = [&] {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(shared.path))
      n += e.path().filename().string().ends_with(".lock");
    return n;
  };
  const std::size_t held = locks_now();

  // A save that fails part-way: the file is larger than the process may write.
  const auto failing = shared.path / "failing.vorlan";
  rlimit saved_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  rlimit low = saved_limit;
  low.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
  const bool written = files::write_to(first.app, failing, true);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  EXPECT_FALSE(written);
  EXPECT_FALSE(fs::exists(failing));
  EXPECT_EQ(locks_now(), held) << "no lock left beside the name tried";
  EXPECT_EQ(first.app.path, doc);

  for (const std::size_t length : {std::size_t(215), std::size_t(216), std::size_t(255)}) {
    SCOPED_TRACE(length);
    const auto target = shared.path / (std::string(length - 7, 'x') + ".vorlan");
    const bool saved = files::write_to(first.app, target, true);
    ASSERT_TRUE(first.app.toast_shown);
    EXPECT_EQ(saved, length <= files::kWritableName) << first.app.toast_shown->message;
    if (!saved) {
      EXPECT_EQ(first.app.toast_shown->message,
                "Couldn’t save: the name “" + std::string(40, 'x') +
                    "…” is too long for this disk; nothing was written");
    }
    EXPECT_EQ(fs::exists(target), saved);
  }
}

// Only the names this program's writers make, in the exact form they make them: the user's own
// files that merely look alike stay.
TEST(Sweep, OnlyThisProgramsNames) {
  const struct {
    const char* name;
    bool in_config;  // found in the configuration folder
    bool ours;
  } cases[] = {
      {".draft.vorlan.~vorlan-0123456789abcdef", false, true},
      {".draft.vorlan.~vorlan-0123456789abcdef-journal", false, true},
      {".draft - Breakdown.csv.~vorlan-00ff9a00ff9a00ff", false, true},
      {".ڈرامہ.fdx.~vorlan-ffffffffffffffff", false, true},
      {"prefs.tmp", true, true},
      {"prefs.tmp", false, false},  // in a document's folder: the writer's own
      // The writer's own files in forms the program once gave: they stay.
      {".report.csv.decade", false, false},
      {".scan.pdf.beefed", false, false},
      {".budget.saving-2024", false, false},
      {".draft.vorlan.saving-1234567", false, false},
      {".draft.fdx.0123456789abcdef.part", false, false},
      {".thesis.pdf.backup", false, false},
      // Near misses of the form.
      {".draft.vorlan.~vorlan-0123456789ABCDEF", false, false},   // upper case: never made
      {".draft.vorlan.~vorlan-0123456789abcde", false, false},    // fifteen digits
      {".draft.vorlan.~vorlan-0123456789abcdef0", false, false},  // seventeen
      {".draft.vorlan.~vorlan-0123456789abcdef-wal", false, false},
      {".~vorlan-0123456789abcdef", false, false},              // no name before it
      {"draft.vorlan.~vorlan-0123456789abcdef", false, false},  // not hidden
      {".draft.vorlan.vorlan-0123456789abcdef", false, false},
      {"draft.vorlan", false, false},
      {".hidden", false, false},
      {"session-1-1.vorlan", true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(files::is_leftover_name(c.name, c.in_config), c.ours)
        << c.name << (c.in_config ? " (configuration folder)" : "");
}

TEST(Sweep, RemovesWhatNoLiveProcessHolds) {
  test::TempDir dir;
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const auto leftover = dir.path / ".a.vorlan.~vorlan-0000000000000012";
  const auto journal = dir.path / ".a.vorlan.~vorlan-0000000000000012-journal";
  const auto in_use = dir.path / ".b.pdf.~vorlan-abcdefabcdefabcd";
  const auto fresh = dir.path / ".c.fdx.~vorlan-0123456789abcdef";
  const auto document = dir.path / "a.vorlan";
  const auto dead_lock = dir.path / "session-1-1.lock";
  const auto live_lock = dir.path / "session-2-2.lock";
  for (const auto& f : {leftover, journal, in_use, fresh, document, dead_lock, live_lock})
    test::write_file(f, "x");
  for (const auto& f : {leftover, journal, in_use, document, dead_lock, live_lock})
    fs::last_write_time(f, old);
  const int open_fd = ::open(in_use.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(open_fd, 0);
  auto lock = files::FileLock::take(live_lock);
  ASSERT_TRUE(lock.held());

  const auto before = fs::file_time_type::clock::now() - std::chrono::minutes(1);
  EXPECT_EQ(files::sweep_folders({dir.path}, {dir.path}, before), 3u);
  ::close(open_fd);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_FALSE(fs::exists(dead_lock));
  EXPECT_TRUE(fs::exists(in_use)) << "held open by a live process";
  EXPECT_TRUE(fs::exists(fresh)) << "possibly a writer between its close and its rename";
  EXPECT_TRUE(fs::exists(document));
  EXPECT_TRUE(fs::exists(live_lock));

  // "prefs.tmp" goes only from the configuration folder.
  const auto config = dir.path / "config";
  const auto docs = dir.path / "docs";
  for (const auto& f : {config / "prefs.tmp", docs / "prefs.tmp"}) {
    test::write_file(f, "x");
    fs::last_write_time(f, old);
  }
  EXPECT_EQ(files::sweep_folders({config, docs}, {}, before, config), 1u);
  EXPECT_FALSE(fs::exists(config / "prefs.tmp"));
  EXPECT_TRUE(fs::exists(docs / "prefs.tmp"));
}

}  // namespace
}  // namespace vorlan
