// The Versions and Export popovers and the New script sheet drawn in the whole window, in English
// and Urdu. Screenshots go to screens/.
#include <gtest/gtest.h>

#include <QImage>

#include <vorlan_store/versions.hpp>

#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "../support/window_shot.hpp"
#include "files/files.hpp"
#include "interface/theme/theme.hpp"

namespace vorlan {
namespace {

using vorlan_core::script::Block;
using K = vorlan_core::element::ElementKind;

// The pixel positions probed below are worked out from this width, so changing it moves them
// along.
constexpr int kWidth = 1360, kHeight = 880;

QImage render(const App& app) {
  return test::window_shot(app, kWidth, kHeight);
}

vorlan_core::script::Script sample() {
  vorlan_core::script::Script s;
  s.blocks = {Block::make(K::SceneHeading, "INT. KITCHEN - NIGHT"),
              Block::make(K::Action, "Rain on the window."),
              Block::make(K::Character, "SARA"),
              Block::make(K::Dialogue, "It will not stop."),
              Block::make(K::Character, "AHMED"),
              Block::make(K::Dialogue, "Then we wait.")};
  return s;
}

// Puts the app in the state a window would report, since none is opened here. Appearance 1 is
// light, 2 dark and 3 sepia.
std::unique_ptr<test::Booted> prepared(bool urdu, std::uint8_t appearance) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
  // The view is the window less 44, so 880 gives 836.
  app.viewport_height = kHeight - 44;
  app.update(Message::set_ui_language(urdu ? 1 : 0));
  app.appearance = appearance;
  return b;
}

// The card at the reading end: its surface, a title and some content drawn.
void expect_popover(const QImage& image, bool urdu, int width) {
  const QColor surface = test::qcolor(theme::p().surface);
  // The popover keeps 12 from the window's edge and changes sides with the reading direction. At
  // 400 wide it starts at 1360 - 12 - 400 = 948 in English and at 12 in Urdu.
  const int x0 = urdu ? 12 : kWidth - 12 - width;
  // This point lies in the blank margin, left of the text that starts 18 in, so it must show the
  // bare surface colour. That tells a drawn card from the page behind it.
  EXPECT_TRUE(test::near(image.pixelColor(x0 + 8, 52 + 40), surface));
  EXPECT_GT(test::ink(image, x0 + 18, 52 + 8, width - 36, 30, surface), 40) << "the title";
  EXPECT_GT(test::ink(image, x0 + 18, 52 + 60, width - 36, 300, surface), 400) << "the content";
}

TEST(FilesScreens, VersionsPopover) {
  for (const bool urdu : {false, true}) {
    auto b = prepared(urdu, urdu ? 3 : 1);
    App& app = b->app;
    test::install(app, sample());
    const auto file = b->dir.path / "screens.vorlan";
    ASSERT_TRUE(files::write_to(app, file, true));
    // The ages of the versions are counted back from the app's own clock, so they stay two days
    // and three hours old whenever the test runs.
    const std::int64_t now = app.clock.unix_seconds();
    // Versions earlier runs kept, and the file opened again with them.
    (void)vorlan_store::snapshot_as(file, app.editor.script, "Start of 3 Jan", 0,
                                    vorlan_store::SnapshotKind::Daily, {.at = now - 2 * 86400});
    // A copy is changed, so the second version differs from the first while the open script stays
    // as it was saved.
    auto later = app.editor.script;
    later.blocks.back().text += " Thunder.";
    (void)vorlan_store::snapshot_as(file, later, "Exported PDF · 4 Jan", 0,
                                    vorlan_store::SnapshotKind::Export, {.at = now - 3 * 3600});
    (void)files::open_path(app, file);
    test::type(app, " Thunder.");
    app.update(Message::save_version());
    app.update(Message::toggle_versions());
    ASSERT_TRUE(app.versions);
    // Two versions were put into the file directly and a third was asked for through the app; the
    // popover must list them together.
    ASSERT_EQ(app.versions->rows.size(), 3u);
    const QImage image = render(app);
    test::save_screen(image, std::string("versions-") + (urdu ? "ur" : "en"));
    expect_popover(image, urdu, 400);
  }
}

// A script that was never saved has no file to keep versions in, yet the popover must still open
// at full width with a title and content.
TEST(FilesScreens, VersionsPopoverWithoutAFile) {
  auto b = prepared(false, 2);
  test::install(b->app, sample());
  b->app.update(Message::toggle_versions());
  const QImage image = render(b->app);
  test::save_screen(image, "versions-no-file-en");
  expect_popover(image, false, 400);
}

TEST(FilesScreens, ExportPopover) {
  for (const bool urdu : {false, true}) {
    auto b = prepared(urdu, urdu ? 2 : 1);
    App& app = b->app;
    test::install(app, sample());
    app.update(Message::toggle_export());
    // The choice is made with the popover open and must not close it, which the next check
    // confirms.
    app.update(Message::set_highlight(std::string("Sara")));
    ASSERT_TRUE(app.export_open);
    const QImage image = render(app);
    test::save_screen(image, std::string("export-") + (urdu ? "ur" : "en"));
    // This popover is 380 wide, so its left edge in English is at 1360 - 12 - 380 = 968.
    expect_popover(image, urdu, 380);
  }
}

// The sheet is centred, so the same area is probed in both languages, unlike the popovers that
// change sides.
TEST(FilesScreens, NewScriptSheet) {
  for (const bool urdu : {false, true}) {
    auto b = prepared(urdu, urdu ? 3 : 1);
    App& app = b->app;
    app.update(Message::show_new_script());
    ASSERT_TRUE(app.new_script_open);
    const QImage image = render(app);
    test::save_screen(image, std::string("new-script-") + (urdu ? "ur" : "en"));
    // The sheet, 640 wide and centred, 72 from the top: its cards carry white pages.
    const int x0 = (kWidth - 640) / 2;
    const QColor surface = test::qcolor(theme::p().surface);
    // With x0 at (1360 - 640) / 2 = 360, the probe runs from 384 to 976: 640 less a margin of 24
    // on each side leaves 592.
    EXPECT_GT(test::ink(image, x0 + 24, 72 + 24, 592, 40, surface), 100) << "the head";
    EXPECT_GT(test::ink(image, x0 + 24, 72 + 120, 592, 300, surface), 1000) << "the cards";
  }
}

}  // namespace
}  // namespace vorlan
