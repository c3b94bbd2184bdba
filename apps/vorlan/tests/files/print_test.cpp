// Printing and PDF export: the printed copy goes to a folder no other user can enter, is written
// under a temporary name without following links and renamed; a failed export says so and leaves
// the file that was there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <vorlan_core/utf8.hpp>
#include <vorlan_store/versions.hpp>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "files/files.hpp"
#include "files/print.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"

namespace vorlan {
namespace {

// Environment variables set for one test and put back afterwards.
struct Env {
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  void set(const char* name, std::optional<std::string> value) {
    const char* old = std::getenv(name);
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~Env() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }
};

mode_t mode_of(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// A stand-in for the desktop opener that writes its argument to a file.
std::filesystem::path fake_opener(const std::filesystem::path& root) {
  const auto bin = root / "bin";
  const auto log = root / "opened.txt";
  test::write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + log.string() + "'\n");
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  return log;
}

std::string wait_for(const std::filesystem::path& file) {
  for (int i = 0; i < 200 && !std::filesystem::exists(file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return test::read_file(file);
}

void set_title(App& app, std::string title) {
  auto& fields = app.editor.script.title_page.fields;
  const auto it = std::ranges::find_if(fields, [](const auto& f) { return f.key == "Title"; });
  if (it != fields.end())
    it->value = std::move(title);
  else {
    vorlan_core::script::TitleField field;
    field.key = "Title";
    field.value = std::move(title);
    fields.push_back(std::move(field));
  }
}

TEST(Print, WritesAPrivateCopyAndHandsItToTheOpener) {
  test::TempDir root;
  Env env;
  const auto log = fake_opener(root.path);
  env.set("PATH", (root.path / "bin").string() + ":/usr/bin:/bin");
  const auto runtime = root.path / "run";
  std::filesystem::create_directories(runtime);
  env.set("XDG_RUNTIME_DIR", runtime.string());

  auto b = test::boot_app();
  App& app = b->app;
  set_title(app, "Act 1/Part: Two");
  app.update(Message::print());

  const auto expected = runtime / "vorlan" / "Act 1-Part- Two.pdf";
  EXPECT_EQ(mode_of(runtime / "vorlan"), 0700u);
  ASSERT_TRUE(std::filesystem::is_regular_file(expected));
  EXPECT_EQ(mode_of(expected), 0600u);
  EXPECT_EQ(test::read_file(expected).substr(0, 5), "%PDF-");
  EXPECT_EQ(wait_for(log), expected.string());
  ASSERT_TRUE(app.toast_shown);
  EXPECT_TRUE(app.toast_shown->ok);
  EXPECT_EQ(app.toast_shown->message, i18n::strings_for(app.ui_language).printing_note);
  // Nothing but the copy is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(runtime / "vorlan"), {}), 1);
}

TEST(Print, APlantedLinkIsNeverFollowed) {
  test::TempDir root;
  Env env;
  env.set("PATH", (root.path / "nothing").string());  // no opener at all
  const auto runtime = root.path / "run", elsewhere = root.path / "elsewhere";
  std::filesystem::create_directories(runtime);
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directory_symlink(elsewhere, runtime / "vorlan");
  env.set("XDG_RUNTIME_DIR", runtime.string());
  env.set("TMPDIR", (root.path / "tmp").string());
  std::filesystem::create_directories(root.path / "tmp");

  auto b = test::boot_app();
  App& app = b->app;
  const auto printed = app.print();
  ASSERT_TRUE(printed);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  EXPECT_EQ(printed->parent_path().parent_path(), root.path / "tmp");
  EXPECT_EQ(mode_of(printed->parent_path()), 0700u);
  // Without an opener the writer is still told the PDF is opening.
  EXPECT_EQ(app.toast_shown->message, i18n::strings_for(app.ui_language).printing_note);
  // The next print reuses the same private folder.
  EXPECT_EQ(app.print()->parent_path(), printed->parent_path());

  // A link planted at the file's own name is replaced, not written through.
  const auto outside = root.path / "outside.txt";
  test::write_file(outside, "keep");
  std::filesystem::remove(*printed);
  std::filesystem::create_symlink(outside, *printed);
  ASSERT_TRUE(app.print());
  EXPECT_EQ(test::read_file(outside), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(*printed));

  // A folder others can enter is refused.
  const auto open_folder = root.path / "open";
  std::filesystem::create_directories(open_folder);
  ::chmod(open_folder.c_str(), 0755);
  const std::uint8_t bytes[] = {1, 2, 3};
  EXPECT_TRUE(print::write_private(open_folder, "x.pdf", bytes));
  EXPECT_FALSE(std::filesystem::exists(open_folder / "x.pdf"));
}

TEST(Export, WritesThePdfAndOffersToShowIt) {
  test::TempDir root;
  auto b = test::boot_app();
  App& app = b->app;
  const auto target = root.path / "out.pdf";
  test::write_file(target, "old");
  app.update(Message::export_to(target));
  EXPECT_EQ(test::read_file(target).substr(0, 5), "%PDF-");
  ASSERT_TRUE(app.toast_shown);
  EXPECT_TRUE(app.toast_shown->ok);
  EXPECT_EQ(app.toast_shown->message, i18n::strings_for(app.ui_language).exported("out.pdf"));
  EXPECT_EQ(app.toast_shown->action, ToastAction{ToastAction::Reveal{target}});
  // No leftovers beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path), {}), 1);
}

// Each export of a .vorlan document keeps a version of what was exported, PDF as the others;
// a failed one keeps none.
TEST(Export, EachFormatKeepsAnExportedVersion) {
  auto b = test::boot_app();
  App& app = b->app;
  app.new_script_open = false;
  const auto file = b->dir.path / "kept.vorlan";
  ASSERT_TRUE(files::write_to(app, file, true));
  const auto labels = [&] {
    std::vector<std::string> out;
    const auto kept = vorlan_store::snapshots_of(file, 0);
    EXPECT_TRUE(kept);
    if (kept)
      for (const auto& v : *kept)
        if (v.kind == vorlan_store::SnapshotKind::Export) out.push_back(v.label);
    return out;
  };
  const struct {
    Message message;
    std::string_view label;
  } cases[] = {
      {Message::export_to(b->dir.path / "out.pdf"), "Exported PDF · "},
      {Message::export_as_to({std::uint8_t(files::Format::Fountain), b->dir.path / "out.fountain"}),
       "Exported Fountain · "},
      {Message::export_as_to({std::uint8_t(files::Format::PlainText), b->dir.path / "out.txt"}),
       "Exported Text · "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::type(app, "x");  // a version is kept only when the text moved on
    const auto before = labels().size();
    app.update(c.message);
    const auto after = labels();
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_TRUE(after.front().starts_with(c.label)) << after.front();
  }
  test::type(app, "y");
  const auto before = labels().size();
  app.update(Message::export_to(b->dir.path / "missing" / "out.pdf"));
  EXPECT_EQ(labels().size(), before);
}

TEST(Export, AFailureShowsAnErrorAndKeepsTheOldFile) {
  test::TempDir root;
  auto b = test::boot_app();
  App& app = b->app;
  const auto& s = i18n::strings_for(app.ui_language);
  const auto target = root.path / "out.pdf";
  test::write_file(target, "old");

  app.document.page_width = 0;  // the writer refuses the page size
  app.update(Message::export_to(target));
  ASSERT_TRUE(app.toast_shown);
  EXPECT_FALSE(app.toast_shown->ok);
  EXPECT_TRUE(app.toast_shown->message.starts_with(s.export_failed("").substr(0, 10)));
  EXPECT_NE(app.toast_shown->message.find("page size"), std::string::npos);
  EXPECT_EQ(test::read_file(target), "old");

  app.retypeset();
  app.update(Message::export_to(root.path / "missing" / "out.pdf"));
  EXPECT_FALSE(app.toast_shown->ok);
  // In the writer's words, naming the file, in either language.
  EXPECT_EQ(app.toast_shown->message,
            "Couldn’t export: “out.pdf” — the folder to keep it in is not there; nothing was "
            "written. Check that the folder is writable and try again.");
  app.update(Message::set_ui_language(1));
  app.update(Message::export_to(root.path / "missing" / "out.pdf"));
  EXPECT_EQ(app.toast_shown->message,
            "برآمد نہیں ہو سکی: “out.pdf” — " +
                std::string(i18n::view_strings_for(true).files.no_folder) +
                "۔ فولڈر کی اجازت دیکھ کر دوبارہ کوشش کریں۔");
  app.update(Message::set_ui_language(0));
  EXPECT_FALSE(std::filesystem::exists(root.path / "missing"));
  // A dismissed dialog does nothing.
  app.toast_shown.reset();
  app.update(Message::export_to(std::nullopt));
  EXPECT_FALSE(app.toast_shown);
}

TEST(Export, ExportNowAsksForAPathWithTheSuggestedName) {
  auto b = test::boot_app();
  App& app = b->app;
  set_title(app, "Rain: Draft");
  app.highlight = "ASIF";
  app.update(Message::toggle_export());
  EXPECT_TRUE(app.export_open);
  auto task = app.update(Message::export_now());
  EXPECT_FALSE(app.export_open);
  const auto* pick = std::get_if<Task::PickFile>(&task.value);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->dialog.kind, toolkit::FileDialog::Kind::Save);
  EXPECT_EQ(pick->dialog.suggested_name, "Rain- Draft - ASIF.pdf");
  EXPECT_EQ(test::unbound(pick->then(std::filesystem::path("/x.pdf"))).tag, Message::Tag::ExportTo);
}

TEST(Toast, ReplacedExpiringAndDismissed) {
  auto b = test::boot_app();
  App& app = b->app;
  app.toast("first", std::nullopt, true);
  app.clock.advance(std::chrono::seconds(1));
  app.toast("second", std::nullopt, false);
  app.clock.advance(std::chrono::milliseconds(3999));
  app.update(Message::toast_tick());
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->message, "second");
  app.clock.advance(std::chrono::milliseconds(1));
  app.update(Message::toast_tick());
  EXPECT_FALSE(app.toast_shown);

  // Dismissing an update offer skips its version, unless it is being downloaded.
  const updates::Release release{"9.9.9", "https://example.org/v", std::nullopt};
  app.toast_shown = Toast{"new", ToastAction{ToastAction::Update{release}}, std::nullopt, true};
  app.update_status.kind = UpdateStatus::Kind::Downloading;
  app.update(Message::dismiss_toast());
  EXPECT_FALSE(app.toast_shown);
  EXPECT_NE(app.skipped_update, "9.9.9");
  app.toast_shown = Toast{"new", ToastAction{ToastAction::Update{release}}, std::nullopt, true};
  app.update_status.kind = UpdateStatus::Kind::Offered;
  app.update(Message::dismiss_toast());
  EXPECT_EQ(app.skipped_update, "9.9.9");
}

TEST(Export, SafeFileNames) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Act 1/Part: Two", "Act 1-Part- Two"},
      {"  -- Title --  ", "Title"},
      {"a\\b*c?d\"e<f>g|h", "a-b-c-d-e-f-g-h"},
      {"\u200Fبارش\u200E\t", "بارش"},
      {"\x01\x7f", "script"},
      {"", "script"},
      {" / ", "script"},
      {"BRICK & STEEL\nFULL RETIRED", "BRICK & STEEL FULL RETIRED"},
      {"One \r\n\u2028Two", "One Two"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(sanitize_file_name(c.in), c.out);
  }

  // White space of every script is trimmed, and a name past the limit is cut on a whole
  // character: a letter keeps its vowel mark or goes with it.
  const struct {
    std::string_view in;
    std::size_t limit;
    std::string_view out;
  } cut[] = {
      {"\u3000Rain\u00A0\u2003", 100, "Rain"},
      {"Rain \u2014 \u2003-\u2003", 100, "Rain \u2014"},
      {"ab\u3000cd", 5, "ab"},     // the cut leaves a space at the end, which goes
      {"a\u0628\u0650b", 4, "a"},  // ب with its zer is one character
      {"a\u0628\u0650b", 5, "a\u0628\u0650"},
      {"Rain - Part", 7, "Rain"},                             // hyphens bared by the cut go too
      {"\u0628\u0627\u0631\u0634", 7, "\u0628\u0627\u0631"},  // never half a letter
  };
  for (const auto& c : cut) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(sanitize_file_name(c.in, c.limit), c.out);
  }
}

// A title of 180 Urdu letters (360 bytes): every suggested name and the printed copy's own fit
// the file system, cut on a whole letter.
TEST(Print, ALongUrduTitleGivesNamesTheFileSystemTakes) {
  test::TempDir root;
  Env env;
  (void)fake_opener(root.path);
  env.set("PATH", (root.path / "bin").string() + ":/usr/bin:/bin");
  const auto runtime = root.path / "run";
  std::filesystem::create_directories(runtime);
  env.set("XDG_RUNTIME_DIR", runtime.string());

  auto b = test::boot_app();
  App& app = b->app;
  std::string title;
  for (int i = 0; i < 36; ++i) title += "\u0628\u0627\u0631\u0634 ";  // "بارش " 36 times
  set_title(app, title);
  ASSERT_GT(app.document_name().size(), 255u);

  const auto fits = [](const std::string& name, std::string_view tail) {
    SCOPED_TRACE(name);
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(name.ends_with(tail));
    EXPECT_TRUE(vorlan_core::utf8::is_valid(name));
    EXPECT_TRUE(name.starts_with("\u0628\u0627\u0631\u0634 \u0628"));
    EXPECT_FALSE(name.substr(0, name.size() - tail.size()).ends_with(" "));
  };
  const auto suggested = [&](Message m) {
    const Task task = app.update(std::move(m));
    const auto* pick = task.get<Task::PickFile>();
    EXPECT_TRUE(pick);
    return pick ? pick->dialog.suggested_name : std::string();
  };
  fits(suggested(Message::save_as()), ".vorlan");
  fits(suggested(Message::export_as(std::uint8_t(files::Format::FinalDraft))), ".fdx");
  fits(suggested(Message::export_breakdown()), " - breakdown.csv");

  app.update(Message::print());
  ASSERT_TRUE(app.toast_shown);
  EXPECT_TRUE(app.toast_shown->ok) << app.toast_shown->message;
  std::vector<std::string> printed;
  for (const auto& entry : std::filesystem::directory_iterator(runtime / "vorlan"))
    printed.push_back(entry.path().filename().string());
  ASSERT_EQ(printed.size(), 1u);
  fits(printed[0], ".pdf");
  // Saved under the suggested name, with the store's files beside it while it writes.
  const auto saved = b->dir.path / suggested(Message::save_as());
  EXPECT_TRUE(files::write_to(app, saved, true)) << app.toast_shown->message;
}

}  // namespace
}  // namespace vorlan
