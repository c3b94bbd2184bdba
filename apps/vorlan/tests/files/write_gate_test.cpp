// The gate every writer of a file passes: each writer, through the message a click or a dialog
// delivers, against a table of targets it must leave alone (a document another window holds,
// the open document, a folder, a name no file system takes) and one it may write.
#include <gtest/gtest.h>

#include <vorlan_formats/fdx.hpp>
#include <vorlan_store/serial.hpp>

#include <functional>

#include "../serial/serial_support.hpp"
#include "../support/app_support.hpp"
#include "../support/pool_work.hpp"
#include "files/files.hpp"
#include "files/write_gate.hpp"
#include "serial/serial_export.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

// An application of its own preferences over a data folder shared with others, as a second
// window on the same machine is.
App boot_sharing(const fs::path& data, const std::string& run, const fs::path& prefs) {
  test::plain_environment();
  Startup s;
  s.prefs_path = prefs;
  s.fonts_dir = fs::path(VORLAN_FONTS_DIR);
  s.recovery_path = data / "recovery" / (run + ".vorlan");
  s.update_endpoint.feed = "https://127.0.0.1:9/downloads/vorlan/latest.json";
  fs::create_directories(s.recovery_path->parent_path());
  return App::boot(std::move(s)).first;
}

// A script file another window can open, in the format its extension names.
void write_script(const fs::path& path) {
  const auto script = test::episode_script(7);
  if (path.extension() == ".vorlan") {
    ASSERT_TRUE(vorlan_store::save_serial(path, script, nullptr));
  } else if (path.extension() == ".fdx") {
    test::write_file(path, vorlan_formats::fdx::write(script));
  } else {
    test::write_file(path, "INT. HELD - DAY\n\nNothing here may change.\n");
  }
}

enum class Target : std::uint8_t { Held, Open, Folder, LongName, Fine };

struct Writer {
  const char* name;
  const char* ext;
  bool serial;  // writes the serial: the open document is the serial's .vorlan
  std::function<void(App&, const fs::path&)> write;
};

Message export_as(files::Format format, const fs::path& path) {
  return Message::export_as_to(ExportTarget{std::uint8_t(format), path});
}

TEST(WriteGate, EveryWriterLeavesAloneWhatItMustNotWrite) {
  test::TempDir dir;
  const fs::path data = dir.path / "data";
  App app = boot_sharing(data, "session-1-1", dir.path / "a-prefs.txt");
  App other = boot_sharing(data, "session-2-2", dir.path / "b-prefs.txt");
  const fs::path pilot = test::open_serial(app, dir.path);

  const std::vector<Writer> writers = {
      {"save as", "vorlan", true,
       [](App& a, const fs::path& p) {
         a.update(Message::save_for_pending(SaveForPending{std::nullopt, p}));
       }},
      {"Fountain", "fountain", false,
       [](App& a, const fs::path& p) { a.update(export_as(files::Format::Fountain, p)); }},
      {"Final Draft", "fdx", false,
       [](App& a, const fs::path& p) { a.update(export_as(files::Format::FinalDraft, p)); }},
      {"Word", "docx", false,
       [](App& a, const fs::path& p) { a.update(export_as(files::Format::Word, p)); }},
      {"plain text", "txt", false,
       [](App& a, const fs::path& p) { a.update(export_as(files::Format::PlainText, p)); }},
      {"PDF", "pdf", false, [](App& a, const fs::path& p) { a.update(Message::export_to(p)); }},
      {"breakdown", "csv", false,
       [](App& a, const fs::path& p) { a.update(Message::export_breakdown_to(p)); }},
      {"serial PDF", "pdf", true,
       [](App& a, const fs::path& p) { test::settle(a, a.update(Message::export_serial_to(p))); }},
      // The target is the first episode's file; the writer picks its folder.
      {"episodes", "fountain", true,
       [](App& a, const fs::path& p) {
         a.export_every_episode = true;
         a.export_format = 3;
         test::settle(a, a.update(Message::export_episodes_to(p.parent_path())));
       }},
  };

  int n = 0;
  for (const auto& w : writers) {
    for (const Target target :
         {Target::Held, Target::Open, Target::Folder, Target::LongName, Target::Fine}) {
      const bool episodes = std::string_view(w.name) == "episodes";
      const bool word = std::string_view(w.ext) == "docx";
      // A Word file opens nowhere, a serial is only ever a .vorlan, and the episodes' names are
      // the program's own.
      if (target == Target::Held && word) continue;
      if (target == Target::Open && (word || (w.serial && std::string_view(w.ext) != "vorlan")))
        continue;
      if (target == Target::LongName && episodes) continue;
      SCOPED_TRACE(std::string(w.name) + " / target " + std::to_string(int(target)));

      const fs::path here = dir.path / ("case-" + std::to_string(++n));
      fs::create_directories(here);
      const std::string ext = std::string(".") + w.ext;
      const std::string first_episode = "Pilot - Episode 01.fountain";
      fs::path path;
      std::string reason;
      (void)files::open_path(app, pilot);
      switch (target) {
        case Target::Held:
          path = here / (episodes ? first_episode : "held" + ext);
          write_script(path);
          (void)other.update(Message::opened(path));
          ASSERT_EQ(other.path, path) << "the other window holds it";
          reason = "that file is open in another Vorlan window";
          break;
        case Target::Open:
          path = w.serial ? pilot : here / ("mine" + ext);
          if (!w.serial) {
            write_script(path);
            (void)files::open_path(app, path);
            ASSERT_EQ(app.path, path);
          }
          reason = "that is the document open in this window";
          break;
        case Target::Folder:
          path = here / (episodes ? first_episode : "folder" + ext);
          fs::create_directories(path);
          reason = "this is a folder, not a file";
          break;
        case Target::LongName:
          path = here / (std::string(300, 'x') + ext);
          reason = "the name “" + std::string(40, 'x') +
                   "…” is too long for this disk; nothing was written";
          break;
        case Target::Fine:
          path = here / (episodes ? first_episode : "fine" + ext);
          break;
      }
      // Save As over its own document is that document's save.
      const bool allowed = target == Target::Fine || (target == Target::Open && w.serial);
      std::error_code error;
      const bool was_file = fs::is_regular_file(path, error);
      const std::string before = was_file ? test::read_file(path) : "";

      app.toast_shown.reset();
      w.write(app, path);
      ASSERT_TRUE(app.toast_shown);
      if (allowed) {
        EXPECT_TRUE(app.toast_shown->ok) << app.toast_shown->message;
        EXPECT_TRUE(fs::is_regular_file(path, error));
        continue;
      }
      EXPECT_FALSE(app.toast_shown->ok);
      EXPECT_NE(app.toast_shown->message.find(reason), std::string::npos)
          << app.toast_shown->message;
      if (was_file) {
        EXPECT_EQ(test::read_file(path), before);
      }
      if (target == Target::Folder) {
        EXPECT_TRUE(fs::is_directory(path));
      }
      if (target == Target::LongName) {
        EXPECT_FALSE(fs::exists(path, error));
      }
      // Nothing else was written in its place either, not even another episode's file (hidden
      // names are locks and the like).
      std::size_t entries = 0;
      for (const auto& entry : fs::directory_iterator(here))
        if (!entry.path().filename().string().starts_with(".")) ++entries;
      EXPECT_EQ(entries, target == Target::LongName ? 0u : 1u);
    }
  }
}

}  // namespace
}  // namespace vorlan
