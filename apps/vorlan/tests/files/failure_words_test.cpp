// A file that does not open or save is said in the writer's words, in the interface language:
// the file named, what was left as it was, and nothing of what a library or the system said.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <vorlan_store/serial.hpp>

#include <random>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "files/files.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using vorlan_core::script::Block;
using K = vorlan_core::element::ElementKind;

vorlan_core::script::Script sample() {
  vorlan_core::script::Script s;
  s.blocks = {Block::make(K::SceneHeading, "INT. KITCHEN - NIGHT"),
              Block::make(K::Action, "Rain on the window.")};
  return s;
}

void run_sql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

void saved_script(const fs::path& file) {
  ASSERT_TRUE(vorlan_store::save_serial(file, sample(), nullptr));
}

// What libraries and the system write, none of which may reach a notice.
constexpr std::string_view kForeign[] = {
    "malformed", "not a database", "no such table", "was expected", "SQLite", "byte",
    "element",   "Permission",     "No such file",  "dbus",         "errno",  "NULL"};

struct Made {
  const char* name;
  void (*make)(const fs::path&);
  const char* english;  // the reason after the file's name
  const char* urdu;
};

const Made kOpens[] = {
    {"cut.vorlan",
     [](const fs::path& f) {
       saved_script(f);
       fs::resize_file(f, 4096 + 100);
     },
     "the script in this file is damaged; the file was left as it was",
     "اس فائل میں اسکرپٹ خراب ہے؛ فائل جوں کی توں ہے"},
    {"random.vorlan",
     [](const fs::path& f) {
       std::mt19937 bits(7);
       std::string bytes(20000, '\0');
       for (char& c : bytes) c = char(bits());
       test::write_file(f, bytes);
     },
     "this file holds no Vorlan script; it was left as it was",
     "اس فائل میں ورلن اسکرپٹ نہیں؛ فائل جوں کی توں ہے"},
    {"sparse.vorlan",
     [](const fs::path& f) {
       test::write_file(f, "");
       fs::resize_file(f, 1 << 20);
     },
     "this file holds no Vorlan script; it was left as it was",
     "اس فائل میں ورلن اسکرپٹ نہیں؛ فائل جوں کی توں ہے"},
    {"passwd.vorlan", [](const fs::path& f) { fs::create_symlink("/etc/passwd", f); },
     "this file holds no Vorlan script; it was left as it was",
     "اس فائل میں ورلن اسکرپٹ نہیں؛ فائل جوں کی توں ہے"},
    {"photos.vorlan",
     [](const fs::path& f) {
       run_sql(f, "CREATE TABLE photos(id INTEGER); INSERT INTO photos VALUES(7);");
     },
     "this file holds no Vorlan script; it was left as it was",
     "اس فائل میں ورلن اسکرپٹ نہیں؛ فائل جوں کی توں ہے"},
    {"rewritten.vorlan",
     [](const fs::path& f) {
       saved_script(f);
       // A word where a number belongs, as a file caught half-way through a rewrite reads.
       run_sql(f, "UPDATE blocks SET dual = 'x' WHERE pos = (SELECT min(pos) FROM blocks);");
     },
     "this file is incomplete, perhaps still being written; it was left as it was. Try again in a "
     "moment",
     "یہ فائل ادھوری ہے، شاید ابھی لکھی جا رہی ہے؛ فائل جوں کی توں ہے۔ ذرا دیر بعد دوبارہ کوشش "
     "کریں"},
    {"broken.fdx",
     [](const fs::path& f) { test::write_file(f, "<FinalDraft><Content><Paragraph"); },
     "this Final Draft file is damaged or incomplete; it was left as it was",
     "یہ فائنل ڈرافٹ فائل خراب یا ادھوری ہے؛ فائل جوں کی توں ہے"},
    {"gone.fountain", [](const fs::path&) {}, "there is no such file", "ایسی کوئی فائل نہیں"},
};

// Each failing open, as the Open dialog's answer reaches the window, in either language: the
// notice names the file, says why in the interface's words and what was left, and the script
// that was open stays with its file untouched.
TEST(FailureWords, AFailedOpenNamesTheFileInTheWritersWords) {
  for (const bool urdu : {false, true}) {
    for (const auto& c : kOpens) {
      SCOPED_TRACE(std::string(c.name) + (urdu ? " in Urdu" : ""));
      auto b = test::boot_app();
      App& app = b->app;
      app.ui_language = urdu ? i18n::UiLang::Urdu : i18n::UiLang::English;
      test::install(app, sample());
      const fs::path file = b->dir.path / c.name;
      c.make(file);
      std::error_code missing;
      const std::string before = fs::exists(file, missing) ? test::read_file(file) : "";
      app.update(Message::opened(file));
      ASSERT_TRUE(app.toast_shown);
      const std::string& said = app.toast_shown->message;
      const std::string want = urdu ? "“" + std::string(c.name) + "” نہیں کھل سکی: " + c.urdu
                                    : "Couldn’t open “" + std::string(c.name) + "”: " + c.english;
      EXPECT_EQ(said, want);
      EXPECT_FALSE(app.toast_shown->ok);
      for (const auto foreign : kForeign) EXPECT_EQ(said.find(foreign), std::string::npos);
      EXPECT_EQ(app.editor.script.blocks.front().text, "INT. KITCHEN - NIGHT");
      if (fs::exists(file, missing)) {
        EXPECT_EQ(test::read_file(file), before) << "left as it was";
      }
    }
  }
}

// A save that fails says why in the writer's words, and the file there keeps what it held.
TEST(FailureWords, AFailedSaveSaysWhyAndLeavesTheFile) {
  struct Case {
    const char* name;
    const char* english;
    const char* urdu;
  };
  const Case cases[] = {
      {"random.vorlan", "this file holds no Vorlan script; it was left as it was",
       "اس فائل میں ورلن اسکرپٹ نہیں؛ فائل جوں کی توں ہے"},
      {"missing/Draft.fountain", "the folder to keep it in is not there; nothing was written",
       "جس فولڈر میں اسے رکھنا تھا وہ موجود نہیں؛ کچھ نہیں لکھا گیا"},
  };
  for (const bool urdu : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (urdu ? " in Urdu" : ""));
      auto b = test::boot_app();
      App& app = b->app;
      app.ui_language = urdu ? i18n::UiLang::Urdu : i18n::UiLang::English;
      test::install(app, sample());
      const fs::path file = b->dir.path / c.name;
      if (file.extension() == ".vorlan") kOpens[1].make(file);
      std::error_code missing;
      const std::string before = fs::exists(file, missing) ? test::read_file(file) : "";
      app.path = file;  // saved in place, as the writer's own file
      app.update(Message::save());
      ASSERT_TRUE(app.toast_shown);
      const std::string want = urdu ? std::string("محفوظ نہیں ہو سکا: ") + c.urdu +
                                          "۔ فولڈر کی اجازت دیکھ کر دوبارہ کوشش کریں۔"
                                    : std::string("Couldn’t save: ") + c.english +
                                          ". Check that the folder is writable and try again.";
      EXPECT_EQ(app.toast_shown->message, want);
      for (const auto foreign : kForeign)
        EXPECT_EQ(app.toast_shown->message.find(foreign), std::string::npos);
      if (!before.empty()) {
        EXPECT_EQ(test::read_file(file), before) << "left as it was";
      }
    }
  }
}

// A Fountain file written in Windows-1252 opens with its accented letters, and says how it was
// read; a UTF-8 file with one stray byte keeps its letters and reads as UTF-8.
TEST(FailureWords, AWindows1252FountainFileOpensWithItsLettersAndANotice) {
  for (const bool urdu : {false, true}) {
    SCOPED_TRACE(urdu ? "in Urdu" : "in English");
    auto b = test::boot_app();
    App& app = b->app;
    app.ui_language = urdu ? i18n::UiLang::Urdu : i18n::UiLang::English;
    const fs::path file = b->dir.path / "Cafe.fountain";
    // "café naïve – “yes”" in the code page: é EF, ï EF, – 96, “ 93, ” 94.
    test::write_file(file, "INT. CAF\xC9 - DAY\n\nA caf\xE9 na\xEFve \x96 \x93yes\x94.\n");
    app.update(Message::opened(file));
    ASSERT_EQ(app.path, file);
    ASSERT_EQ(app.editor.script.blocks.size(), 2u);
    EXPECT_EQ(app.editor.script.blocks[0].text, "INT. CAFÉ - DAY");
    EXPECT_EQ(app.editor.script.blocks[1].text, "A café naïve – “yes”.");
    ASSERT_TRUE(app.toast_shown);
    EXPECT_TRUE(app.toast_shown->info) << "information, neither a success nor a failure";
    EXPECT_EQ(app.toast_shown->message,
              urdu ? "“Cafe.fountain” یونی کوڈ (UTF-8) میں نہیں تھی، اس لیے اسے ونڈوز-1252 (مغربی "
                     "یورپی) کے طور پر پڑھا گیا۔ اس کے حروف دیکھ لیں؛ محفوظ کرنے پر یہ UTF-8 میں "
                     "لکھی جائے گی۔"
                   : "“Cafe.fountain” was not in UTF-8, so it was read as Windows-1252 (Western "
                     "European). Check its accented letters; saving writes it in UTF-8.");
  }
  const struct {
    std::string_view bytes;
    std::string_view text;
    bool windows_1252;
  } cases[] = {
      {"caf\xC3\xA9 na\xC3\xAFve", "café naïve", false},
      {"caf\xC3\xA9 na\xC3\xAFve \xFF", "café naïve \xEF\xBF\xBD", false},
      {"caf\xE9", "café", true},
      {"\x80\x81", "€\xC2\x81", true},
  };
  for (const auto& c : cases) {
    const auto read = files::script_text(c.bytes);
    EXPECT_EQ(read.text, c.text);
    EXPECT_EQ(read.windows_1252, c.windows_1252);
  }
}

}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {

// The store says only that a file could not be written: a file that may only be read, on a disk
// that may be written, is told as such, never as a read-only disk.
TEST(FailureWords, AReadOnlyFileIsNotAReadOnlyDisk) {
  test::TempDir dir;
  const vorlan_store::StoreError error{
      vorlan_store::StoreError::Sqlite{SQLITE_READONLY, "attempt to write a readonly database"}};
  EXPECT_EQ(files::from_store(error, true).problem, files::FileProblem::ReadOnlyDisk);
  const auto failure = files::from_store(error, true, dir.path / "doc.vorlan");
  EXPECT_EQ(failure.problem, files::FileProblem::ReadOnlyFile);
  EXPECT_EQ(files::failure_text(failure, false),
            "this file can only be read; the file was left as it was");
  EXPECT_EQ(files::failure_text(failure, true), "یہ فائل صرف پڑھی جا سکتی ہے؛ فائل جوں کی توں ہے");
}

}  // namespace
}  // namespace vorlan
