// Exporting every episode of a serial: the routing of the Export press, the file names, one file
// per episode in each format, one PDF with its outline, and the episodes that cannot be read.
#include <gtest/gtest.h>

#include <regex>

#include "../page/page_input_support.hpp"
#include "files/write_gate.hpp"
#include "interface/strings/strings.hpp"
#include "platform/process.hpp"
#include "serial/serial_export.hpp"
#include "serial_support.hpp"

namespace vorlan {
namespace {

// Runs the export's background work here and hands its message to the app.
Message run(const Task& task) {
  const auto* thread = task.get<Task::Thread>();
  EXPECT_NE(thread, nullptr);
  // Calling the work directly means every file is on disk before the returned message reaches
  // update, so a test may check the folder and the toast on the very next line.
  return (*thread->work)();
}

// Runs a command-line program, allowed thirty seconds, and returns what it printed. A run that
// gives no result comes back as an empty string, so a check that looks for a text fails there,
// while a check that a text is absent passes and needs a positive check beside it.
std::string tool(std::vector<std::string> argv) {
  auto out = platform::process::run({std::move(argv), std::nullopt, std::chrono::seconds(30)});
  return out ? out->out : std::string();
}

// The members are initialised in the order they are declared, and each needs the ones above it:
// app refers into b, and file is written into b's folder and then opened in app. Reordering them
// would use an object before it exists.
struct SerialExport : ::testing::Test {
  std::unique_ptr<test::Booted> b = test::boot_app();
  App& app = b->app;
  std::filesystem::path file = test::open_serial(app, b->dir.path);
  std::filesystem::path out = b->dir.path / "out";

  void SetUp() override {
    std::filesystem::create_directories(out);
    // The export messages take the whole-serial route only with this on; the dialog test turns it
    // off again to reach the export of a single script.
    app.export_every_episode = true;
  }
};

TEST(SerialExportNames, PadTheNumberAndStaySafe) {
  struct Case {
    std::string_view base;
    // The width is the least number of digits: 3 becomes 03 at width 2 and 003 at width 3, while
    // 100 already fills width 3 and gets no zero.
    std::size_t number, width;
    std::string name;
  };
  // Case keeps only a view of the base name, so this string has to outlive the table.
  const std::string long_title(400, 'x');
  // In the fourth row the colon and the slash each turn into a hyphen. In the last, " - Episode
  // 07.fdx" takes 17 characters, so the 400 letters are cut to kWritableName - 17 and the whole
  // name comes out at exactly kWritableName.
  const Case cases[] = {
      {"Pilot", 3, 2, "Pilot - Episode 03.fdx"},
      {"Pilot", 3, 3, "Pilot - Episode 003.fdx"},
      {"Pilot", 100, 3, "Pilot - Episode 100.fdx"},
      {"Rain: Part/1", 12, 2, "Rain- Part-1 - Episode 12.fdx"},
      // A long name loses its end, never the number.
      {long_title, 7, 2, std::string(files::kWritableName - 17, 'x') + " - Episode 07.fdx"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(serial::episode_file_name(c.base, c.number, c.width, "fdx"), c.name);
  }
}

TEST_F(SerialExport, ThePressOpensTheDialogTheChoicesAsk) {
  app.export_format = 0;
  app.export_one_pdf = true;
  const Task one_pdf = app.update(Message::export_now());
  const auto* save = one_pdf.get<Task::PickFile>();
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->dialog.kind, toolkit::FileDialog::Kind::Save);
  // The suggestion is built from the document's file name, Pilot.vorlan; the title page says
  // Monsoon and plays no part here.
  EXPECT_EQ(save->dialog.suggested_name, "Pilot - Serial.pdf");
  ASSERT_EQ(save->dialog.filters.size(), 1u);
  EXPECT_EQ(save->dialog.filters[0].name, "PDF");

  app.export_format = 1;  // Word goes to a folder even with one PDF asked for
  const Task word = app.update(Message::export_now());
  ASSERT_NE(word.get<Task::PickFile>(), nullptr);
  EXPECT_EQ(word.get<Task::PickFile>()->dialog.kind, toolkit::FileDialog::Kind::Folder);
  EXPECT_EQ(word.get<Task::PickFile>()->dialog.title, i18n::EN.choose_folder);
  EXPECT_EQ(word.get<Task::PickFile>()->dialog.folder, file.parent_path()) << "beside the serial";

  // Without the switch the open script is exported alone.
  app.export_every_episode = false;
  // Back to PDF with export_one_pdf still on: the suggestion loses its "- Serial" only because the
  // every-episode switch is off.
  app.export_format = 0;
  const Task alone = app.update(Message::export_now());
  ASSERT_NE(alone.get<Task::PickFile>(), nullptr);
  EXPECT_EQ(alone.get<Task::PickFile>()->dialog.suggested_name, "Pilot.pdf");

  // A message without a path must start no work, for the single PDF and for the folder alike.
  EXPECT_TRUE(app.update(Message::export_serial_to(std::nullopt)).is_none());
  EXPECT_TRUE(app.update(Message::export_episodes_to(std::nullopt)).is_none());
}

TEST_F(SerialExport, EveryTextFormatWritesOneFilePerEpisode) {
  struct Case {
    std::uint8_t format;
    const char* ext;
    // A text looked for in episode 2's file. Fountain is checked for the whole heading, the other
    // two formats only for the location.
    const char* holds;
  };
  for (const Case c : {Case{2, "fdx", "HOUSE 2"}, Case{3, "fountain", "INT. HOUSE 2 - DAY"},
                       Case{4, "txt", "HOUSE 2"}}) {
    SCOPED_TRACE(c.ext);
    // The next line nests three steps: the inner update returns the task, run carries it out, and
    // the outer update takes the resulting message and sets the toast read below.
    app.export_format = c.format;
    (void)app.update(run(app.update(Message::export_episodes_to(out))));
    ASSERT_TRUE(app.toast_shown);
    EXPECT_EQ(app.toast_shown->message, "5 episodes exported, one file each");
    EXPECT_TRUE(app.toast_shown->ok);
    for (int k = 1; k <= 5; ++k) {
      const auto path = out / ("Pilot - Episode 0" + std::to_string(k) + "." + c.ext);
      ASSERT_TRUE(std::filesystem::exists(path)) << path;
      // Episode 1 is the open one, so episode 2's words can only come from a stored image. Writing
      // the open script five times would pass the existence check and fail here.
      if (k == 2) {
        EXPECT_NE(test::read_file(path).find(c.holds), std::string::npos);
      }
    }
  }
  // Nothing half-written is left beside the files.
  for (const auto& entry : std::filesystem::directory_iterator(out))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(SerialExport, PdfAndWordFilesAreWrittenInTheTask) {
  for (const std::uint8_t format : {0, 1}) {
    app.export_format = format;
    (void)app.update(run(app.update(Message::export_episodes_to(out))));
  }
  const auto pdf = out / "Pilot - Episode 04.pdf";
  EXPECT_NE(tool({"pdftotext", pdf.string(), "-"}).find("HOUSE 4"), std::string::npos);
  const auto word = test::read_file(out / "Pilot - Episode 05.docx");
  // A .docx is a ZIP package, and such an archive starts with the letters PK.
  EXPECT_TRUE(word.starts_with("PK"));
}

TEST_F(SerialExport, OnePdfHasAnOutlineEntryPerEpisode) {
  app.update(Message::go_to_episode(2));  // the open one is in the middle
  const auto path = out / "Monsoon.pdf";
  (void)app.update(run(app.update(Message::export_serial_to(path))));
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->message, "Exported Monsoon.pdf");
  EXPECT_EQ(app.toast_shown->action, ToastAction{ToastAction::Reveal{path}});

  const auto info = tool({"pdfinfo", path.string()});
  // The run of spaces is pdfinfo's own column padding and is part of the match.
  EXPECT_NE(info.find("Title:           Monsoon"), std::string::npos) << info;
  const auto text = tool({"pdftotext", path.string(), "-"});
  for (int k = 1; k <= 5; ++k)
    EXPECT_NE(text.find("INT. HOUSE " + std::to_string(k)), std::string::npos) << k;
  // In its XML output pdftohtml lists the outline as item elements with a page number, which the
  // pattern below picks out; -i leaves the images out and -q keeps its messages quiet.
  const auto xml = tool({"pdftohtml", "-xml", "-stdout", "-i", "-q", path.string()});
  std::vector<std::string> titles;
  const std::regex item(R"re(<item page="\d+">([^<]*)</item>)re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), item); it != std::sregex_iterator();
       ++it)
    titles.push_back((*it)[1].str());
  // Comparing the whole list also checks the order and that no entry is doubled or added.
  EXPECT_EQ(titles, (std::vector<std::string>{"Episode 1", "Episode 2", "Episode 3", "Episode 4",
                                              "Episode 5"}));
}

TEST_F(SerialExport, AnUnreadableEpisodeIsLeftOutAndNamed) {
  // With episode 1 open, after holds ids 1 to 4, so index 1 is id 2, the serial's third episode.
  // Three bytes do not decode as a script.
  app.serial->after[1] = vorlan_store::StoredEpisode::make(2, {1, 2, 3});
  app.export_format = 3;
  (void)app.update(run(app.update(Message::export_episodes_to(out))));
  ASSERT_TRUE(app.toast_shown);
  EXPECT_EQ(app.toast_shown->message,
            "4 episodes exported, one file each Couldn’t read episode 3, so it was left out.");
  // Four files were written, yet one missing episode is enough for the toast to count as a
  // failure.
  EXPECT_FALSE(app.toast_shown->ok);
  EXPECT_FALSE(std::filesystem::exists(out / "Pilot - Episode 03.fountain"));
  // The later episodes keep their own numbers; the gap at 03 is not closed up.
  EXPECT_TRUE(std::filesystem::exists(out / "Pilot - Episode 04.fountain"));

  const auto path = out / "Serial.pdf";
  (void)app.update(run(app.update(Message::export_serial_to(path))));
  EXPECT_EQ(app.toast_shown->message,
            "Exported Serial.pdf Couldn’t read episode 3, so it was left out.");
  const auto xml = tool({"pdftohtml", "-xml", "-stdout", "-i", "-q", path.string()});
  // Empty output would satisfy this check too; the next one, which needs episode 4 to be there,
  // rules that out.
  EXPECT_EQ(xml.find(">Episode 3<"), std::string::npos);
  EXPECT_NE(xml.find(">Episode 4<"), std::string::npos);
}

TEST_F(SerialExport, AFolderThatCannotBeWrittenFailsAtTheFirstFile) {
  app.export_format = 0;
  const auto missing = b->dir.path / "missing";
  (void)app.update(run(app.update(Message::export_episodes_to(missing))));
  ASSERT_TRUE(app.toast_shown);
  const std::string& told = app.toast_shown->message;
  // The start and the end are matched separately, which leaves the quoted name between them open.
  EXPECT_TRUE(told.starts_with("Couldn’t export: “")) << told;
  EXPECT_TRUE(
      told.ends_with("” — the folder to keep it in is not there; nothing was written. "
                     "Check that the folder is writable and try again."))
      << told;
  // The export must not create the folder it was pointed at.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// An episode's file the gate refuses is named before anything is written, quoted as every notice
// of the Urdu interface quotes a file's name.
TEST_F(SerialExport, ARefusedEpisodeFileIsNamedInTheInterfaceLanguage) {
  app.export_format = 3;
  app.ui_language = i18n::UiLang::Urdu;
  // A directory already sits under the exact name the first episode's file would take, so that
  // name cannot be written as a file.
  std::filesystem::create_directories(out / "Pilot - Episode 01.fountain");
  const Task task = app.update(Message::export_episodes_to(out));
  // The refusal has to come from update itself: no thread task may be handed out, since its work
  // could write the other episodes first.
  EXPECT_FALSE(test::find_task<Task::Thread>(task)) << "nothing is begun";
  ASSERT_TRUE(app.toast_shown);
  const std::string& told = app.toast_shown->message;
  EXPECT_NE(told.find("“Pilot - Episode 01.fountain”: "), std::string::npos) << told;
  EXPECT_EQ(told.find("«"), std::string::npos) << told;
  EXPECT_FALSE(std::filesystem::exists(out / "Pilot - Episode 02.fountain"));
}

}  // namespace
}  // namespace vorlan
