// Opening, saving and exporting through the application's own routing: round trips by format,
// damaged files, failed writes that leave the target whole, and the serial rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <vorlan_core/script.hpp>
#include <vorlan_store/document.hpp>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "editing/guard.hpp"
#include "files/files.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using vorlan_core::script::Block;
using K = vorlan_core::element::ElementKind;

// Two title fields and four blocks that the tests below address by position: field 0 is the title
// that one test renames, field 1 is the hidden Contact, and block 3 is the dialogue that the caret
// tests use. Reordering them breaks those tests.
vorlan_core::script::Script sample() {
  vorlan_core::script::Script s;
  s.title_page.fields = {vorlan_core::script::TitleField::make("Title", "Monsoon"),
                         vorlan_core::script::TitleField::make("Contact", "sara@example.test")};
  // Saving must keep this field and a Fountain export must leave it out, so one script serves to
  // check both.
  s.title_page.fields[1].hidden = true;
  s.blocks = {Block::make(K::SceneHeading, "INT. KITCHEN - NIGHT"),
              Block::make(K::Action, "Rain on the window."), Block::make(K::Character, "SARA"),
              Block::make(K::Dialogue, "It will not stop.")};
  return s;
}

// Only the text is taken, so comparing two results does not notice a paragraph whose element kind
// changed.
std::vector<std::string> texts(const App& app) {
  std::vector<std::string> out;
  for (const auto& b : app.editor.script.blocks) out.push_back(b.text);
  return out;
}

// False when no toast is shown, since the first test guards the dereference. Matching a prefix
// leaves room for a tail that varies, such as the reason a write failed.
bool toast_starts(const App& app, std::string_view prefix, bool ok) {
  return app.toast_shown && app.toast_shown->message.starts_with(prefix) &&
         app.toast_shown->ok == ok;
}

// Letter case in the extension does not matter, but the spelling does: "txt" is known and "text"
// is not. The popover's numbers are a list apart from the Format values, and its 0 has no Format
// at all.
TEST(FilesRouting, FormatsByExtension) {
  using files::Format;
  EXPECT_EQ(files::format_of("a/B.FDX"), Format::FinalDraft);
  // Reading takes .txt as Fountain although PlainText is written with the same extension, so the
  // name alone does not tell the two apart.
  EXPECT_EQ(files::format_of("notes.TXT"), Format::Fountain);
  EXPECT_EQ(files::format_of("x.spmd"), Format::Fountain);
  EXPECT_EQ(files::format_of("x.inp"), Format::InPage);
  EXPECT_EQ(files::format_of("x.text"), std::nullopt);
  EXPECT_EQ(files::format_of("noext"), std::nullopt);
  EXPECT_EQ(files::export_label(Format::PlainText), "Text");
  EXPECT_EQ(files::extension(Format::PlainText), "txt");
  EXPECT_EQ(files::popover_format(1), Format::Word);
  EXPECT_EQ(files::popover_format(3), Format::Fountain);
  EXPECT_EQ(files::popover_format(0), std::nullopt);
}

// The fonts folder: "../Resources/fonts" beside the executable's folder, then "fonts" there, then
// the installed folder, else the build's own even when it is missing.
TEST(FilesRouting, TheFontsFolderInItsOrder) {
  test::TempDir dir;
  // The folders are created from the least preferred to the most preferred. Each new one has to
  // win over all those already there, which is what proves the order; creating them the other way
  // round would leave the first answer standing throughout.
  const fs::path bin = dir.path / "app" / "bin";
  const fs::path resources = dir.path / "app" / "Resources" / "fonts";
  const fs::path beside = bin / "fonts";
  const fs::path installed = dir.path / "share" / "fonts";
  const fs::path built = dir.path / "build" / "fonts";
  fs::create_directories(bin);
  EXPECT_EQ(vorlan::fonts_dir_in(bin, installed, built), built) << "missing, yet the last word";
  // With no executable folder, an installed folder that does not exist yet and an empty build
  // path, no candidate is left, so the answer is empty rather than an empty path.
  EXPECT_EQ(vorlan::fonts_dir_in(std::nullopt, installed, ""), std::nullopt);
  fs::create_directories(built);
  EXPECT_EQ(vorlan::fonts_dir_in(bin, installed, built), built);
  fs::create_directories(installed);
  EXPECT_EQ(vorlan::fonts_dir_in(bin, installed, built), installed);
  // Without the executable's folder the two places beside it are skipped and the installed one is
  // found.
  EXPECT_EQ(vorlan::fonts_dir_in(std::nullopt, installed, built), installed);
  fs::create_directories(beside);
  EXPECT_EQ(vorlan::fonts_dir_in(bin, installed, built), bin / "fonts");
  fs::create_directories(resources);
  // Paths compare element by element without touching the disk, so the expected value must keep
  // the ".." as it is returned. The variable resources names the same folder but would not compare
  // equal.
  EXPECT_EQ(vorlan::fonts_dir_in(bin, installed, built), bin / "../Resources/fonts");
}

// Save as each format, open again: the paragraphs come back; saving in place keeps the format.
TEST(FilesRouting, RoundTripsThroughSaveAndOpen) {
  // A fresh app for each name keeps the path, the recent list and the revisions of one format from
  // leaking into the next. The upper-case .TXT goes the Fountain way.
  for (const char* name : {"draft.fountain", "draft.fdx", "draft.vorlan", "draft.TXT"}) {
    SCOPED_TRACE(name);
    auto b = test::boot_app();
    App& app = b->app;
    test::install(app, sample());
    const auto want = texts(app);
    const fs::path file = b->dir.path / name;
    ASSERT_TRUE(files::write_to(app, file, true));
    EXPECT_TRUE(toast_starts(app, "Saved draft", true));
    // Equal revisions are what mark the document as having no unsaved changes.
    EXPECT_EQ(app.editor.saved_revision, app.editor.revision);
    EXPECT_TRUE(app.path && *app.path == file);
    EXPECT_EQ(app.recents.front(), file);

    // The script in memory is replaced first, so the texts compared after opening have to come
    // from the file.
    app.update(Message::new_script());
    (void)files::open_path(app, file);
    EXPECT_EQ(texts(app), want);
    EXPECT_TRUE(app.path && *app.path == file);
    // The hidden field is saved with the document.
    EXPECT_TRUE(app.editor.script.title_page.get("Contact").has_value());

    // An offset equal to the text's size is the end of the block, so the typed mark is appended:
    // "It will not stop." becomes "It will not stop.!".
    const std::size_t last = app.editor.script.blocks.size() - 1;
    app.editor.set_focus(last, app.editor.script.blocks[last].text.size(), false);
    test::type(app, "!");
    // The path is already set, so this save needs no dialog. Opening the file again then shows
    // that the edit reached the disk in the same format.
    app.update(Message::save());
    (void)files::open_path(app, file);
    EXPECT_EQ(app.editor.script.blocks.back().text, want.back() + "!") << "saved in place";
  }
}

// A new document of one line, saved through the save dialog and then in place, copied
// automatically in between: the file stays small.
TEST(FilesRouting, ANewOneLineDocumentIsASmallFile) {
  auto b = test::boot_app();
  App& app = b->app;
  app.update(Message::new_script());
  test::type(app, "Rain.");
  const fs::path file = b->dir.path / "rain.vorlan";
  // The document has no path yet, so Save writes nothing itself and hands back a task asking for a
  // file. The test plays the dialog by passing a path to the task's then and giving the resulting
  // message to update.
  Task task = app.update(Message::save());
  const auto* pick = task.get<Task::PickFile>();
  ASSERT_NE(pick, nullptr) << "the save dialog";
  app.update(pick->then(file));
  ASSERT_TRUE(app.path && *app.path == file);
  // 64u << 10 is 65536 bytes, the ceiling both here and after the second save.
  EXPECT_LT(fs::file_size(file), 64u << 10);

  test::type(app, " Then sun.");
  // The tick only hands out the copying as work. The test runs it on the spot and returns its
  // result to update, as an executor would, so that the app learns the copy is done before the
  // next save.
  Task copy = app.update(Message::autosave_tick());
  if (const auto* work = copy.get<Task::Perform>())
    if (auto done = work->work()) app.update(std::move(*done));
  test::type(app, "!");
  app.update(Message::save());
  EXPECT_LT(fs::file_size(file), 64u << 10);
  // Loading through the store, past the app, shows what is really on disk. It is compared with the
  // editor's text, so all three typed pieces must have arrived.
  EXPECT_EQ(vorlan_store::load(file).value().blocks.back().text,
            app.editor.script.blocks.back().text);
}

// A path without an extension opens as Fountain and is written as a .vorlan database.
TEST(FilesRouting, NoExtensionReadsFountainWritesDatabase) {
  // The app is booted only for its temporary folder; reading and writing here go straight through
  // the files functions.
  auto b = test::boot_app();
  const fs::path file = b->dir.path / "script";
  test::write_file(file, "INT. ROOF - DAY\n\nWind.\n");
  auto read = files::read_serial(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->script.blocks.front().text, "INT. ROOF - DAY");
  // The same path that was just read as text is written over, so the missing extension means one
  // format for reading and another for writing.
  ASSERT_TRUE(files::write_serial(file, read->script, nullptr));
  // Every SQLite database begins with these characters.
  EXPECT_TRUE(test::read_file(file).starts_with("SQLite format 3"));
}

// Each row is an open that must fail: cut-off XML, text posing as a database, a format that is
// only written, a file that is not there and bytes that hold no text. In every case the open
// script, its path and its paragraphs stay as they were.
TEST(FilesRouting, DamagedFilesLeaveTheDocument) {
  struct Case {
    const char* name;
    // Null means the file is never written, which makes the missing-file case.
    const char* bytes;
    // Empty where the reason's wording is not fixed by the test; the notice is then checked only
    // up to the colon after the file's name.
    const char* error;
  };
  const Case cases[] = {
      {"broken.fdx", "<FinalDraft><Content><Paragraph", ""},
      {"broken.vorlan", "not a database at all", ""},
      {"letter.docx", "PK", "Vorlan exports Word files but cannot open them"},
      {"missing.fountain", nullptr, ""},
      {"empty.inp", "\x01\x02\x03", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = test::boot_app();
    App& app = b->app;
    test::install(app, sample());
    const auto before = texts(app);
    const fs::path file = b->dir.path / c.name;
    if (c.bytes) test::write_file(file, c.bytes);
    // The file is put in the recent list first, so the empty list at the end shows that the failed
    // open took it out.
    app.recents = {file};
    EXPECT_TRUE(files::open_path(app, file).is_none());
    EXPECT_TRUE(
        toast_starts(app, std::string("Couldn’t open “") + c.name + "”: " + c.error, false));
    EXPECT_EQ(texts(app), before);
    EXPECT_FALSE(app.path);
    EXPECT_TRUE(app.recents.empty());
  }
}

// A file read as Fountain that is no script at all is refused with a notice saying what it is, in
// either language, and what was open stays; text in any encoding, stray controls and all, opens.
TEST(FilesRouting, FilesThatAreNoScriptsAreRefused) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(79);
  std::string noise(3000, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  // Without zero bytes the data must still be recognised as binary, so the check cannot rest on
  // finding a zero alone.
  std::string no_nul = noise;
  std::ranges::replace(no_nul, '\0', '\x01');
  using Texts = i18n::ViewStrings::Files;
  struct Case {
    const char* name;
    std::string bytes;
    // A pointer to a member rather than a text, so that one row can be looked up in the English
    // strings and in the Urdu ones.
    std::string_view Texts::*notice;  // none: it opens
  };
  // Strings holding zero bytes are given an explicit length, because otherwise they would end at
  // the first zero. The rows beginning with "PK" show that the extension picks the notice: a
  // .fadein name gets one text, a .fountain name the other.
  const Case cases[] = {
      {"story.fadein", std::string("PK\x03\x04\x14\x00\x00\x00", 8) + noise,
       &Texts::zip_from_elsewhere},
      {"story.FADEIN", std::string("PK\x05\x06", 4) + std::string(18, '\0'),
       &Texts::zip_from_elsewhere},
      {"bundle.fountain", std::string("PK\x03\x04", 4) + noise, &Texts::zip_archive},
      {"draft.pdf", "%PDF-1.7\n1 0 obj\n<< /Type /Catalog >>\nendobj\n", &Texts::pdf_file},
      {"noise", noise, &Texts::binary_file},
      {"noise.txt", no_nul, &Texts::binary_file},
      {"old.txt", "INT. CAF\xC9 - DAY\n\nHe waits.\f\n\x1B\x1A", nullptr},
  };
  for (const bool urdu : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (urdu ? " in Urdu" : ""));
      auto b = test::boot_app();
      App& app = b->app;
      // The language is set before the file is opened because the notice is worded at that moment.
      app.ui_language = urdu ? i18n::UiLang::Urdu : i18n::UiLang::English;
      test::install(app, sample());
      const auto before = texts(app);
      const fs::path file = b->dir.path / c.name;
      test::write_file(file, c.bytes);
      (void)app.update(Message::opened(file));
      // The row without a notice must open. Its \xC9 is not valid UTF-8 on its own, yet the first
      // paragraph still has to be read as a scene heading.
      if (!c.notice) {
        EXPECT_EQ(app.path, file);
        EXPECT_EQ(app.editor.script.blocks.front().kind, K::SceneHeading);
        continue;
      }
      ASSERT_TRUE(app.toast_shown);
      EXPECT_FALSE(app.toast_shown->ok);
      const auto& files = i18n::view_strings_for(app.ui_language).files;
      EXPECT_EQ(app.toast_shown->message,
                i18n::fill(i18n::fill(files.couldnt_open_named, "{name}", c.name), "{error}",
                           files.*c.notice));
      EXPECT_EQ(texts(app), before);
      EXPECT_FALSE(app.path);
    }
  }
}

// A failed write is a notice, the document stays unsaved and any file at the target stays whole.
TEST(FilesRouting, FailedSaveKeepsTargetAndState) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, sample());
  // Typing moves the revision away from the saved one, so the later inequality shows that a failed
  // save did not mark the document as saved.
  test::type(app, "x");
  // An ordinary file stands where a folder is needed, so nothing can be created below it. This
  // fails for every account, while a write-protected folder would not stop an administrator.
  const fs::path blocker = b->dir.path / "plain-file";
  test::write_file(blocker, "keep me");
  for (const char* name : {"draft.fountain", "draft.fdx", "draft.vorlan"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(files::write_to(app, blocker / name, true));
    EXPECT_TRUE(toast_starts(app, "Couldn’t save: ", false));
    // The beginning and the end of the notice are fixed; the system's own reason between them is
    // left open.
    EXPECT_TRUE(
        app.toast_shown->message.ends_with("Check that the folder is writable and try again."));
    EXPECT_NE(app.editor.saved_revision, app.editor.revision);
    // The failed target must not become the document's path, or the next save would go there
    // without asking.
    EXPECT_FALSE(app.path);
  }
  // A target that is a folder: the folder is untouched, nothing is left beside it.
  const fs::path folder = b->dir.path / "taken.fountain";
  fs::create_directory(folder);
  EXPECT_FALSE(files::write_to(app, folder, true));
  EXPECT_TRUE(fs::is_directory(folder));
  for (const auto& e : fs::directory_iterator(b->dir.path))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

// A Fountain file may hold a serial while it has a single episode. From the second one on,
// save_path gives nothing, Save falls back to the dialog, and even a direct write to the old path
// is refused.
TEST(FilesRouting, SerialOfSeveralEpisodesOnlyToVorlan) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, sample());
  const fs::path fountain = b->dir.path / "serial.fountain";
  test::write_file(fountain, "INT. A - DAY\n");
  app.path = fountain;
  // No other episodes are stored yet, so the open one is the whole serial.
  app.serial = serial::Episodes{{}, {}, 0, 1};
  EXPECT_TRUE(editing::save_path(app)) << "one episode saves in place";
  app.serial->after.push_back(vorlan_store::StoredEpisode::make(1, {1, 2, 3}));
  EXPECT_FALSE(editing::save_path(app));
  EXPECT_NE(app.update(Message::save()).get<Task::PickFile>(), nullptr) << "the save dialog";
  EXPECT_FALSE(files::write_to(app, fountain, true));
  EXPECT_TRUE(toast_starts(app, "A serial's episodes are kept only in a Vorlan file.", false));
  // The refusal comes before the target is touched: its bytes are exactly those written at the
  // start.
  EXPECT_EQ(test::read_file(fountain), "INT. A - DAY\n");
}

// An export differs from a save in what it leaves alone: the document's path, its saved revision
// and the recent list stay as they were, even though a file was written.
TEST(FilesRouting, ExportsWriteThePrintedScript) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, sample());
  const fs::path fountain = b->dir.path / "out.fountain";
  const auto revision = app.editor.saved_revision;
  app.update(Message::export_as_to({std::uint8_t(files::Format::Fountain), fountain}));
  EXPECT_TRUE(toast_starts(app, "Exported out.fountain", true));
  ASSERT_TRUE(app.toast_shown->action);
  // The toast's button must carry the very file that was written, so that revealing it leads to
  // the right place.
  EXPECT_EQ(app.toast_shown->action->value, ToastAction{ToastAction::Reveal{fountain}}.value);
  const std::string text = test::read_file(fountain);
  EXPECT_NE(text.find("Monsoon"), std::string::npos);
  EXPECT_EQ(text.find("sara@example.test"), std::string::npos) << "hidden field left out";
  EXPECT_FALSE(app.path);
  EXPECT_EQ(app.editor.saved_revision, revision);
  EXPECT_TRUE(app.recents.empty());

  const fs::path word = b->dir.path / "out.docx";
  app.update(Message::export_as_to({std::uint8_t(files::Format::Word), word}));
  // A Word file is a zip archive, hence the two letters.
  EXPECT_TRUE(test::read_file(word).starts_with("PK"));
  const fs::path plain = b->dir.path / "out.txt";
  app.update(Message::export_as_to({std::uint8_t(files::Format::PlainText), plain}));
  EXPECT_TRUE(test::read_file(plain).ends_with("\n"));
  EXPECT_EQ(test::read_file(plain).find("SQLite"), std::string::npos);

  // Word needs the laid-out pages: without them the writer refuses.
  auto refused = files::format_bytes(files::Format::Word, app.editor.script, nullptr);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Word is written from the laid-out pages");

  // The missing folder is not created on the way; the export fails with a notice.
  app.update(Message::export_as_to(
      {std::uint8_t(files::Format::Fountain), b->dir.path / "no-such-folder" / "x.fountain"}));
  EXPECT_TRUE(toast_starts(app, "Couldn’t export: ", false));
  // Without a path nothing happens.
  app.toast_shown.reset();
  // This is the answer of a dialog that was dismissed. The toast was cleared beforehand because
  // the failed export's notice would otherwise still be there and hide whether this message shows
  // one.
  EXPECT_TRUE(app.update(Message::export_as_to({1, std::nullopt})).is_none());
  EXPECT_FALSE(app.toast_shown);
}

// The export dialog suggests a safe name with the format's extension and answers with the target.
TEST(FilesRouting, ExportDialogFromThePopover) {
  auto b = test::boot_app();
  App& app = b->app;
  auto script = sample();
  // The colon and the slash cannot stand in a file name everywhere, so each becomes a hyphen while
  // the space stays: "Rain: a/b" is suggested as "Rain- a-b".
  script.title_page.fields[0].value = "Rain: a/b";
  test::install(app, script);
  app.export_open = true;
  app.export_format = 2;  // Final Draft
  Task task = app.update(Message::export_now());
  const auto* pick = task.get<Task::PickFile>();
  ASSERT_NE(pick, nullptr);
  EXPECT_EQ(pick->dialog.suggested_name, "Rain- a-b.fdx");
  ASSERT_EQ(pick->dialog.filters.size(), 1u);
  EXPECT_EQ(pick->dialog.filters[0].name, "Final Draft");
  EXPECT_FALSE(app.export_open);
  // The answer is only inspected and never given to update, so nothing is written to this path.
  const Message answer = test::unbound(pick->then(fs::path("/tmp/x.fdx")));
  ASSERT_EQ(answer.tag, Message::Tag::ExportAsTo);
  // The message carries the Format value, not the popover's number 2 that it was chosen by.
  EXPECT_EQ(answer.get<Message::Tag::ExportAsTo>().format, std::uint8_t(files::Format::FinalDraft));
}

// What is written under a typed name is the format its extension names, when an export writes
// that format; any other name gets the chosen format's extension added.
TEST(FilesRouting, TheTypedExtensionAndTheFormatAgree) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, sample());
  const fs::path& dir = b->dir.path;
  const auto code = [](files::Format f) { return std::uint8_t(f); };
  // The rows share one app and one folder, so each must produce a file name of its own. W.pdf
  // turns a Word export into PDF, because an export can write what the name says. Day.notes and
  // Copy.vorlan name nothing an export writes, so .fdx is added. F.txt stays Fountain because .txt
  // suits that format too, while a PDF named P.txt becomes plain text. The breakdown and the save
  // do not write PDF, so they keep the typed .pdf and add their own extension.
  const struct {
    const char* how;
    Message message;
    const char* written;  // the file that must appear
    const char* starts;   // how its bytes begin
  } cases[] = {
      // The popover kept PDF; the writer typed a Final Draft name.
      {"PDF as .fdx", Message::export_to(dir / "Day.fdx"), "Day.fdx", "<?xml"},
      {"PDF as .DOCX", Message::export_to(dir / "Day.DOCX"), "Day.DOCX", "PK"},
      {"PDF, no extension", Message::export_to(dir / "Day"), "Day.pdf", "%PDF-"},
      {"Word as .pdf", Message::export_as_to({code(files::Format::Word), dir / "W.pdf"}), "W.pdf",
       "%PDF-"},
      {"Final Draft as .notes",
       Message::export_as_to({code(files::Format::FinalDraft), dir / "Day.notes"}), "Day.notes.fdx",
       "<?xml"},
      {"Final Draft as .vorlan",
       Message::export_as_to({code(files::Format::FinalDraft), dir / "Copy.vorlan"}),
       "Copy.vorlan.fdx", "<?xml"},
      {"Fountain as .txt", Message::export_as_to({code(files::Format::Fountain), dir / "F.txt"}),
       "F.txt", "Title: Monsoon"},
      {"PDF as .txt", Message::export_to(dir / "P.txt"), "P.txt", "                        "},
      {"breakdown as .pdf", Message::export_breakdown_to(dir / "B.pdf"), "B.pdf.csv",
       "\xEF\xBB\xBF#,"},
      {"save as .pdf", Message::save_for_pending(SaveForPending{std::nullopt, dir / "S.pdf"}),
       "S.pdf.fountain", "Title: Monsoon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    app.update(c.message);
    ASSERT_TRUE(app.toast_shown);
    EXPECT_TRUE(app.toast_shown->ok) << app.toast_shown->message;
    // The notice has to give the name that was written, which may be longer than the one typed.
    EXPECT_NE(app.toast_shown->message.find(c.written), std::string::npos)
        << app.toast_shown->message;
    EXPECT_TRUE(test::read_file(dir / c.written).starts_with(c.starts))
        << test::read_file(dir / c.written).substr(0, 40);
  }
  // None of these may appear: an extension added where the typed one already decided, or the typed
  // name left holding another format's bytes.
  for (const char* never : {"Day.fdx.pdf", "Day.fdx.fdx", "Copy.vorlan", "B.pdf", "S.pdf"})
    EXPECT_FALSE(fs::exists(dir / never)) << never;
  // The extension .txt belongs to PlainText and to Fountain, so the chosen format is kept.
  // Likewise .spmd is an accepted Fountain name and is not lengthened.
  EXPECT_EQ(files::agreed_export(files::Format::PlainText, "a.TXT").format,
            files::Format::PlainText);
  EXPECT_EQ(files::agreed_export(files::Format::Fountain, "a.spmd").path, fs::path("a.spmd"));
}

// The opened file becomes the document's path like any other, and the script's language is set
// from the text found in it.
TEST(FilesRouting, InPageOpensWithItsNotice) {
  auto b = test::boot_app();
  App& app = b->app;
  const fs::path file = b->dir.path / "drama.inp";
  // UTF-16LE Urdu text is what the decoder falls back to.
  std::u16string urdu = u"منظر ایک۔ کمرہ۔ رات۔ سارہ کھڑکی کے پاس کھڑی ہے اور بارش دیکھ رہی ہے۔";
  // The size counts 16-bit units, so twice as many bytes are copied. The bytes are taken as they
  // lie in memory, which is UTF-16LE on a little-endian machine.
  std::string bytes(reinterpret_cast<const char*>(urdu.data()), urdu.size() * 2);
  test::write_file(file, bytes);
  (void)files::open_path(app, file);
  ASSERT_TRUE(app.path && *app.path == file);
  EXPECT_TRUE(toast_starts(app, "Opened from InPage.", true));
  EXPECT_EQ(app.editor.script.settings.language, vorlan_core::lang::ScriptLanguage::Urdu);
}

// A remembered place puts the caret back; none scrolls to the top.
TEST(FilesRouting, OpenReturnsToTheRememberedPlace) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, sample());
  const fs::path file = b->dir.path / "place.fountain";
  ASSERT_TRUE(files::write_to(app, file, true));
  // No place is remembered for this file yet, so opening it returns a widget task that scrolls to
  // the top.
  Task top = files::open_path(app, file);
  ASSERT_NE(top.get<Task::Widget>(), nullptr);
  // As left by an earlier run: the open document is another one, so leaving it notes nothing
  // for this file.
  app.places.insert(app.places.begin(), prefs::Place{std::nullopt, file, 3, 4, 0.25f});
  app.path.reset();
  (void)files::open_path(app, file);
  // Block 3 is "It will not stop." and offset 4 lies after "It w", just as the remembered place
  // says.
  EXPECT_EQ(app.editor.selection.focus.block, 3u);
  EXPECT_EQ(app.editor.selection.focus.offset, 4u);

  // The first scroll report, with the viewport's real size, puts the caret's line a quarter of
  // the way down; later reports leave the scrolling to the writer.
  const auto caret_at = [&] {
    // The middle of the caret's line is turned from page to scroll coordinates, then into a
    // fraction of the view: 0 is its top edge and 1 its bottom.
    const auto c = app.document.caret(3, 4);
    const auto g = editing::page_geometry(app);
    return (g.y_of(c->page, (c->top + c->bottom) / 2) - app.scroll_y) / app.viewport_height;
  };
  toolkit::Viewport vp;
  vp.bounds = {0, 0, 900, 400};
  vp.content = {900, 40000};
  const Task restored = app.update(Message::pages_scrolled(vp));
  const auto* scroll = test::find_task<Task::Widget>(restored);
  ASSERT_NE(scroll, nullptr);
  const auto* to = std::get_if<toolkit::op::ScrollTo>(&scroll->op);
  ASSERT_NE(to, nullptr);
  // The app's own position and the one sent to the widget must agree, or the pages drawn would not
  // be the pages in view.
  EXPECT_EQ(to->y, app.scroll_y);
  EXPECT_GT(app.scroll_y, 0.0f);
  EXPECT_NEAR(caret_at(), 0.25f, 0.01f);
  // The remembered position is used once and then cleared. The next report, with an offset of 10,
  // is therefore taken as it comes instead of being pulled back to the caret.
  EXPECT_FALSE(app.view_position);
  vp.offset.y = 10;
  (void)app.update(Message::pages_scrolled(vp));
  EXPECT_EQ(app.scroll_y, 10.0f);
}

}  // namespace
}  // namespace vorlan
