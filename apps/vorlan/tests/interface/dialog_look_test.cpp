// The system dialogs in the Urdu interface, opened through the running window as a writer opens
// them: the unsaved-changes question, the open dialog and the save dialog in the Urdu face,
// right to left, with the interface's own words on their buttons and labels. Each is left as a
// screenshot in the screens folder.
#include "interface/dialog_look.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTreeView>
#include <fstream>
#include <memory>

#include <toolkit/run.hpp>

#include "../page/page_fixtures.hpp"
#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/ui.hpp"
#include "ui_support.hpp"

namespace vorlan {
namespace {

constexpr std::uint8_t kUrdu = 1;

template <class W>
W* open_dialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<W*>(w); d && d->isVisible()) return d;
  return nullptr;
}

QStringList texts_of(const QList<QAbstractButton*>& buttons) {
  QStringList out;
  for (const auto* b : buttons) out << b->text();
  return out;
}

QStringList texts_of(const QList<QPushButton*>& buttons) {
  QStringList out;
  for (const auto* b : buttons)
    if (b->isVisible()) out << b->text();
  return out;
}

QString q(std::string_view s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

TEST(DialogLook, EnglishKeepsThePlatformsDialogsAndUrduGivesItsOwn) {
  EXPECT_TRUE(ui::dialog_look(i18n::UiLang::English).is_plain());
  const auto look = ui::dialog_look(i18n::UiLang::Urdu);
  ASSERT_FALSE(look.families.empty());
  EXPECT_EQ(look.families.front(), ui::kArabicFamily);
  EXPECT_TRUE(look.right_to_left);
  EXPECT_EQ(look.open, "کھولیں");  // the command's "کھولیں…" without its ellipsis
  EXPECT_EQ(look.save, i18n::UR.save);
  EXPECT_EQ(look.cancel, i18n::UR.cancel);
  for (const auto& word : {look.choose, look.look_in, look.file_name, look.file_type}) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(word.empty());
    EXPECT_EQ(word.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
  }
  EXPECT_EQ(look.columns.size(), 4u);
  EXPECT_EQ(look.locale, "ur_PK");
  ASSERT_TRUE(look.colours);
  EXPECT_EQ(look.colours->accent, theme::p().accent) << "the theme's own buttons";
}

class UrduWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test::qt_app();
    booted_ = test::boot_app();
    toolkit::Settings s;
    s.size = {1100, 760};
    s.show_window = false;
    s.default_font = "Figtree";
    program_ = std::make_unique<toolkit::Program<App, Message>>(s, [&] {
      App app = std::move(booted_->app);
      test::install(app, test::feature_script(2));
      return std::pair{std::move(app), Task::none()};
    });
    send(Message::set_ui_language(kUrdu));
  }
  void TearDown() override {
    // No dialog outlives its test.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(w) && w->isVisible()) static_cast<QDialog*>(w)->reject();
    program_->runtime().pump();
  }
  void send(Message m) {
    program_->runtime().post(std::move(m));
    program_->runtime().pump();
  }
  App& app() { return program_->app(); }

  std::unique_ptr<test::Booted> booted_;
  std::unique_ptr<toolkit::Program<App, Message>> program_;
};

TEST_F(UrduWindow, TheUnsavedChangesQuestionIsInTheUrduFaceRightToLeft) {
  const auto& s = i18n::UR;
  test::type(app(), "x");
  send(Message::close_requested({}));
  auto* box = open_dialog<QMessageBox>();
  ASSERT_TRUE(box) << "no question asked";
  box->adjustSize();
  test::save_screen(box->grab().toImage(), "dialog-unsaved-urdu");
  EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(box->font().families().front(), q(ui::kArabicFamily));
  EXPECT_EQ(texts_of(box->buttons()).size(), 3);
  // The question itself stands in the box, over its warning.
  EXPECT_TRUE(box->text().contains(q(s.save_changes_suffix))) << box->text().toStdString();
  EXPECT_TRUE(box->informativeText().startsWith(q(s.unsaved_warning)));
  for (const auto& word : {s.save, s.dont_save, s.cancel})
    EXPECT_TRUE(texts_of(box->buttons()).contains(q(word))) << word;
  // The question's text is drawn in the face it was given, not the platform's.
  for (auto* label : box->findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    EXPECT_EQ(label->font().families().front(), q(ui::kArabicFamily));
  }
  for (auto* b : box->buttons())
    if (b->text() == q(s.cancel)) b->click();
  program_->runtime().pump();
  EXPECT_FALSE(program_->runtime().is_closed());
}

TEST_F(UrduWindow, TheOpenAndSaveDialogsSpeakUrduRightToLeft) {
  const auto look = ui::dialog_look(i18n::UiLang::Urdu);
  const struct {
    Message ask;
    const char* shot;
    std::string accept;
  } dialogs[] = {
      {Message::open({}), "dialog-open-urdu", look.open},
      {Message::save_as({}), "dialog-save-urdu", look.save},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.shot);
    send(d.ask);
    auto* files = open_dialog<QFileDialog>();
    ASSERT_TRUE(files) << "no file dialog";
    // Its list gives a file's size and date the room they need; the name takes the rest.
    auto* tree = files->findChild<QTreeView*>();
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->header()->sectionResizeMode(0), QHeaderView::Stretch);
    for (int c = 1; c < tree->header()->count(); ++c)
      EXPECT_EQ(tree->header()->sectionResizeMode(c), QHeaderView::ResizeToContents);
    // Its own words are the interface's while it is open: a folder's kind, the side list.
    EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Folder"),
              q(i18n::VIEW_UR.dialogs.folder));
    EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Computer"),
              q(i18n::VIEW_UR.dialogs.computer));
    files->resize(820, 520);
    QCoreApplication::processEvents();
    test::save_screen(files->grab().toImage(), d.shot);
    EXPECT_TRUE(files->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(files->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(files->locale().language(), QLocale::Urdu);
    // Flat buttons in the theme's colours, the answering one in the accent.
    EXPECT_TRUE(files->styleSheet().contains("QPushButton:default")) << "styled as the interface";
    EXPECT_EQ(files->font().families().front(), q(ui::kArabicFamily));
    EXPECT_EQ(files->labelText(QFileDialog::Accept), q(d.accept));
    EXPECT_EQ(files->labelText(QFileDialog::Reject), q(look.cancel));
    EXPECT_EQ(files->labelText(QFileDialog::FileName), q(look.file_name));
    // The buttons shown carry the interface's words and no English one.
    const QStringList buttons = texts_of(files->findChildren<QPushButton*>());
    EXPECT_TRUE(buttons.contains(q(look.cancel))) << buttons.join(", ").toStdString();
    for (const auto& b : buttons)
      EXPECT_FALSE(b.contains(QRegularExpression("[A-Za-z]"))) << b.toStdString();
    files->reject();
    program_->runtime().pump();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Folder"), "Folder")
        << "the words go with the dialog";
  }
}

}  // namespace
// The folder chooser that every episode is exported to: its title says what it is for, its name
// field is labelled as a folder, and no filter of the toolkit's English kinds shows.
TEST_F(UrduWindow, TheFolderChooserSpeaksUrdu) {
  const auto look = ui::dialog_look(i18n::UiLang::Urdu);
  program_->runtime().pick_file(
      {toolkit::FileDialog::Kind::Folder, std::string(i18n::UR.choose_folder)},
      [](std::optional<std::filesystem::path>) { return std::any(Message::close_overlays()); });
  program_->runtime().pump();
  auto* files = open_dialog<QFileDialog>();
  ASSERT_TRUE(files) << "no folder chooser";
  files->resize(820, 520);
  QCoreApplication::processEvents();
  test::save_screen(files->grab().toImage(), "dialog-folder-urdu");
  EXPECT_EQ(files->windowTitle(), q(i18n::UR.choose_folder));
  EXPECT_EQ(files->labelText(QFileDialog::FileName), q(look.folder_name));
  for (const auto* label : files->findChildren<QLabel*>()) {
    if (!label->isVisible()) continue;
    EXPECT_FALSE(label->text().contains(QRegularExpression("[A-Za-z]")))
        << label->text().toStdString();
  }
  const QStringList buttons = texts_of(files->findChildren<QPushButton*>());
  for (const auto& b : buttons)
    EXPECT_FALSE(b.contains(QRegularExpression("[A-Za-z]"))) << b.toStdString();
  files->reject();
  program_->runtime().pump();
}

namespace {
// A file's date in the Urdu open dialog reads in Urdu, and its date and size take the
// interface's digits.
TEST_F(UrduWindow, TheFileListGivesDatesAndSizesInUrdu) {
  test::TempDir dir;
  {
    std::ofstream out(dir.path / "script.fountain");
    out << std::string(2048, 'x');
  }
  program_->runtime().pick_file(
      {toolkit::FileDialog::Kind::Open, "", {}, "", dir.path},
      [](std::optional<std::filesystem::path>) { return std::any(Message::close_overlays()); });
  program_->runtime().pump();
  auto* files = open_dialog<QFileDialog>();
  ASSERT_TRUE(files) << "no file dialog";
  auto* tree = files->findChild<QTreeView*>();
  ASSERT_TRUE(tree && tree->model());
  QAbstractItemModel* list = tree->model();
  for (int i = 0; i < 200 && list->rowCount(tree->rootIndex()) == 0; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  ASSERT_EQ(list->rowCount(tree->rootIndex()), 1);
  const QString size = list->index(0, 1, tree->rootIndex()).data().toString();
  const QString date = list->index(0, 3, tree->rootIndex()).data().toString();
  for (const QString& text : {size, date}) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[\\x{06F0}-\\x{06F9}]"))));
    EXPECT_FALSE(text.contains(QRegularExpression("[0-9]")));
  }
  // The date's month and hour are Urdu's too; the size keeps the toolkit's unit.
  EXPECT_FALSE(date.contains(QRegularExpression("[A-Za-z]")));
  test::save_screen(files->grab().toImage(), "dialog-open-dates-urdu");
  files->reject();
  program_->runtime().pump();
}
}  // namespace
}  // namespace vorlan
