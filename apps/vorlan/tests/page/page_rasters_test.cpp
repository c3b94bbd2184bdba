// The page rasters as the window keeps them: band updates are written into the rasters the last
// frame's pictures show, and after any run of edits they equal whole pages drawn afresh; a band
// cut at any row draws that row as the whole page does; pages are drawn at the screen's device
// pixel ratio; an episode come back to is laid out from the layout it was left with and shows
// what a cold open of it shows.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <set>
#include <span>
#include <thread>

#include <toolkit/run.hpp>
#include <vorlan_layout/layout_in_steps.hpp>
#include <vorlan_layout/typeset.hpp>

#include "../interface/ui_support.hpp"
#include "../serial/serial_support.hpp"
#include "../support/app_support.hpp"
#include "page/page_geometry.hpp"
#include "page_fixtures.hpp"
#include "page_input_support.hpp"
#include "serial/episode_layouts.hpp"

namespace vorlan {
namespace {

namespace ev = toolkit::event;
namespace geo = page_geometry;
using toolkit::NamedKey;

// The application in its hidden window; keys are injected as the window delivers them.
class Window {
 public:
  explicit Window(vorlan_core::script::Script script, float ratio = 1) {
    test::qt_app();
    booted_ = test::boot_app();
    program_ = std::make_unique<toolkit::Program<App, Message>>(toolkit::Settings{}, [&] {
      App app = std::move(booted_->app);
      test::install(app, std::move(script));
      return std::pair{std::move(app), Task::none()};
    });
    resize(ratio);
  }
  App& app() { return program_->app(); }
  toolkit::Runtime& runtime() { return program_->runtime(); }
  void resize(float ratio) {
    runtime().inject(ev::WindowResized{{1200, 900}, ratio});
    runtime().pump();
  }
  // Delivers the key, then draws a frame: the view's page pictures hold the rasters after it.
  void press(const ev::KeyPressed& key) {
    runtime().inject(key);
    runtime().pump();
    (void)runtime().grab();
  }

 private:
  std::unique_ptr<test::Booted> booted_;
  std::unique_ptr<toolkit::Program<App, Message>> program_;
};

ev::KeyPressed typed(std::string c) {
  if (c == " ") return {toolkit::Key::named_key(NamedKey::Space), {}, c, std::nullopt, false};
  return {toolkit::Key::of(c), {}, c, std::nullopt, false};
}
ev::KeyPressed named(NamedKey k) {
  return {toolkit::Key::named_key(k), {}, "", std::nullopt, false};
}

float scale_of(const App& app) {
  return geo::render_scale(app.shown_zoom(), app.ui_scale, app.device_ratio);
}

// The script with every block changed in its first revision, so every line has a star.
vorlan_core::script::Script every_block_revised(vorlan_core::script::Script script) {
  script.settings.revision = 1;
  for (auto& block : script.blocks) block.revision = 1;
  return script;
}

// Every drawn page with nothing left to draw against the same page drawn whole from the layout.
void expect_cold_rasters(App& app, const std::string& when) {
  std::size_t compared = 0;
  for (std::size_t p = 0; p < app.page_slots.size(); ++p) {
    const auto& slot = app.page_slots[p];
    if (!slot.raster || std::ranges::count(slot.dirty, true) > 0) continue;
    const auto cold = app.page_renderer->render(app.document, p, scale_of(app));
    ASSERT_EQ(slot.raster->width, cold.width) << when << ", page " << p;
    ASSERT_EQ(slot.raster->height, cold.height) << when << ", page " << p;
    EXPECT_TRUE(slot.raster->rgba == cold.argb) << when << ", page " << p;
    ++compared;
  }
  EXPECT_GT(compared, 0u) << when;
}

// A seeded run of edits in a screenplay and in an Urdu drama, whose Nastaliq letters reach
// far above and below their lines.
class BandUpdates : public ::testing::TestWithParam<bool> {};

TEST_P(BandUpdates, OverRandomEditsEqualWholePagesDrawnAfresh) {
  const bool drama = GetParam();
  // The drama's every line with its revision's star in the margin, a glyph that rows cut.
  Window w(drama ? every_block_revised(test::urdu_drama(30)) : test::feature_script(40));
  App& app = w.app();
  ASSERT_GE(app.document.pages.size(), drama ? 6u : 10u);
  std::mt19937 random(drama ? 20261217 : 20261216);
  const auto pick = [&](std::size_t n) {
    return std::size_t(random() % std::max<std::size_t>(n, 1));
  };
  const std::vector<std::string> letters =
      drama ? std::vector<std::string>{"ب", "گ", "ٹ", " ", "ے", "ئ", "۔", "ک"}
            : std::vector<std::string>{"a", "m", "W", " ", "ی", "."};
  bool written_in_place = false;
  for (int step = 0; step < 40; ++step) {
    // Now and then the caret goes somewhere else in the script, often far away.
    if (step % 5 == 0) {
      const std::size_t block = pick(app.editor.script.blocks.size());
      app.editor.set_focus(block, app.editor.script.blocks[block].text.size() / 2, false);
    }
    const std::size_t page = app.page_slots.empty() ? 0 : app.current_page();
    const auto held = page < app.page_slots.size() ? app.page_slots[page].raster : nullptr;
    const std::uint64_t version = held ? held->version : 0;
    switch (pick(10)) {
      case 0:
        w.press(named(NamedKey::Enter));
        break;
      case 1:
      case 2:
        w.press(named(NamedKey::Backspace));
        break;
      case 3:
        w.press(named(NamedKey::Tab));
        break;
      default:
        for (int k = 0; k < 3; ++k) w.press(typed(letters[pick(letters.size())]));
    }
    if (held && page < app.page_slots.size() && app.page_slots[page].raster == held &&
        held->version > version)
      written_in_place = true;  // drawn into while this test and the last frame held it
    expect_cold_rasters(app, "after step " + std::to_string(step));
  }
  EXPECT_TRUE(written_in_place) << "band updates go into the raster the pictures show";
}

INSTANTIATE_TEST_SUITE_P(PageRasters, BandUpdates, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "UrduDrama" : "Screenplay"; });

// One action paragraph of some 30 pages, of the characters plain Latin lines are set from.
vorlan_core::script::Script one_long_paragraph() {
  using vorlan_core::script::Block;
  using vorlan_core::script::ElementKind;
  std::string text = "Rain";
  for (std::size_t k = 0; text.size() < 60000; ++k)
    text += k % 9 == 8 ? " again. The" : k % 3 ? " keeps falling" : " on the roof";
  vorlan_core::script::Script script;
  script.blocks.push_back(Block::make(ElementKind::SceneHeading, "INT. FLAT - NIGHT"));
  script.blocks.push_back(Block::make(ElementKind::Action, std::move(text)));
  return script;
}

// A letter typed into a page in view, or taken back, draws again the rows of the lines it changed,
// well within one of the page's eighths, and the page is then the page drawn afresh: in a script
// of short paragraphs, and in one long paragraph that fills its pages.
TEST(PageRasters, ALetterDrawsOnlyTheRowsOfTheLinesItChanged) {
  for (const bool long_one : {false, true}) {
    SCOPED_TRACE(long_one ? "one long paragraph" : "a feature");
    Window w(long_one ? one_long_paragraph() : test::feature_script(40));
    App& app = w.app();
    const auto& blocks = app.editor.script.blocks;
    std::size_t block = long_one ? 1 : blocks.size() / 2;
    while (block + 1 < blocks.size() &&
           (blocks[block].kind != vorlan_core::script::ElementKind::Action ||
            blocks[block].text.size() < 20))
      ++block;
    const std::size_t at = long_one ? blocks[block].text.size() / 2 : 5;
    app.editor.set_focus(block, at, false);
    w.press(named(NamedKey::ArrowRight));  // the caret's page in view and drawn
    const auto caret = app.document.caret(block, at + 1);
    ASSERT_TRUE(caret);
    const std::size_t page = caret->page;
    for (const auto& [letter, key] :
         {std::pair{"a", typed("a")}, std::pair{"Backspace", named(NamedKey::Backspace)}}) {
      ASSERT_LT(page, app.page_slots.size());
      const auto raster = app.page_slots[page].raster;
      ASSERT_TRUE(raster);
      ASSERT_EQ(std::ranges::count(app.page_slots[page].dirty, true), 0);
      const std::uint64_t version = raster->version;
      w.press(key);
      ASSERT_EQ(app.page_slots[page].raster, raster) << letter << ": drawn into the same raster";
      ASSERT_GT(raster->version, version) << letter;
      std::uint32_t top = raster->height, bottom = 0;
      for (const auto& rows : raster->history)
        if (rows.version > version)
          top = std::min(top, rows.start), bottom = std::max(bottom, rows.end);
      const float scale = scale_of(app);
      const auto now = app.document.caret(block, app.editor.selection.focus.offset);
      ASSERT_TRUE(now && now->page == page);
      EXPECT_LE(float(top), now->top * scale) << letter << ": the caret's line is drawn again";
      EXPECT_GE(float(bottom), now->bottom * scale) << letter;
      EXPECT_LT(bottom - top, raster->height / kPageBands) << letter << ": less than an eighth";
      expect_cold_rasters(app, std::string("after ") + letter);
    }
  }
}

// Caret keys delivered through the window in a long paragraph of English with Urdu words move the
// caret where they should and leave the script as it was.
TEST(PageRasters, CaretKeysInALongMixedParagraphLeaveTheScript) {
  using vorlan_core::script::Block;
  using vorlan_core::script::ElementKind;
  std::string text = "Rain";
  for (std::size_t k = 0; text.size() < 20000; ++k)
    text += k % 12 == 11 ? " بارش" : k % 3 ? " keeps falling" : " on the roof";
  vorlan_core::script::Script script;
  script.blocks.push_back(Block::make(ElementKind::SceneHeading, "INT. FLAT - NIGHT"));
  script.blocks.push_back(Block::make(ElementKind::Action, text));
  Window w(script);
  App& app = w.app();
  const std::size_t at = text.find(" keeps falling on the roof keeps", text.size() / 2) + 1;
  app.editor.set_focus(1, at, false);
  const auto blocks = app.editor.script.blocks;
  const auto revision = app.editor.revision;
  const auto offset = [&] { return app.editor.selection.focus.offset; };
  for (int k = 0; k < 3; ++k) w.press(named(NamedKey::ArrowRight));
  EXPECT_EQ(offset(), at + 3);
  for (int k = 0; k < 3; ++k) w.press(named(NamedKey::ArrowLeft));
  EXPECT_EQ(offset(), at);
  ev::KeyPressed word = named(NamedKey::ArrowRight);
  word.modifiers.control = true;
  w.press(word);
  EXPECT_EQ(offset(), at + std::string_view("keeps").size());
  w.press(named(NamedKey::End));
  const std::size_t end = offset();
  w.press(named(NamedKey::Home));
  EXPECT_LT(offset(), at);
  EXPECT_GT(end, at);
  EXPECT_EQ(app.editor.selection.focus.block, 1u);
  EXPECT_EQ(app.editor.script.blocks, blocks);
  EXPECT_EQ(app.editor.revision, revision);
}

TEST(PageRasters, PagesAreDrawnAtTheScreensDevicePixelRatio) {
  Window w(test::feature_script(6));
  App& app = w.app();
  ASSERT_TRUE(app.page_slots.at(0).raster);
  const float s = app.shown_zoom() * geo::kPxPerPt;
  EXPECT_EQ(app.page_slots[0].raster->width, std::uint32_t(std::ceil(app.document.page_width * s)))
      << "one device pixel per logical pixel on a 1x screen";
  w.resize(2);
  EXPECT_EQ(app.device_ratio, 2.0f);
  ASSERT_TRUE(app.page_slots[0].raster);
  EXPECT_EQ(app.page_slots[0].raster->width,
            std::uint32_t(std::ceil(app.document.page_width * s * 2)));
  expect_cold_rasters(app, "at 2x");
  w.resize(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(app.device_ratio, 1.0f) << "a ratio that is no number counts as 1";
}

// Larger on a screen too small for the window's least size at it: the window steps the interface
// down, and the pages are rastered at the size they are drawn at, a pixel of the picture to a
// pixel of the screen, not at the size asked and shrunk. Back at Normal they follow again.
TEST(PageRasters, AtAnInterfaceSizeTheScreenSteppedDownPagesAreDrawnPixelForPixel) {
  test::qt_app();
  auto booted = test::boot_app();
  toolkit::Settings settings;
  settings.size = {880, 560};
  settings.min_size = toolkit::Size{880, 560};
  settings.show_window = true;
  settings.fit_screen = true;
  const auto before = QApplication::topLevelWidgets();
  toolkit::Program<App, Message> program(settings, [&] {
    App app = std::move(booted->app);
    app.new_script_open = false;
    test::install(app, test::feature_script(6));
    return std::pair{std::move(app), Task::none()};
  });
  QWidget* host = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!before.contains(w)) host = w;
  ASSERT_TRUE(host);
  auto& rt = program.runtime();
  const App& app = program.app();
  const QSize screen = host->screen()->availableGeometry().size();
  for (const std::uint16_t size : {std::uint16_t(130), std::uint16_t(100)}) {
    SCOPED_TRACE(size);
    rt.post(Message::set_ui_scale(size));
    rt.pump();
    rt.pump();
    (void)rt.grab();
    // The scale the window draws at: its pixels over the view's.
    const float drawn = float(host->width()) / rt.ui().layout().bounds.width;
    if (size == 130) {
      ASSERT_LT(float(screen.width()) / 880, 1.3f) << "a screen too small for Larger";
      EXPECT_LT(drawn, 1.29f) << "the window stepped Larger down";
    }
    EXPECT_EQ(app.raster_ui_scale(), std::uint16_t(std::lround(drawn * 100)));
    ASSERT_TRUE(app.page_slots.at(0).raster);
    const float page_px = app.document.page_width * app.shown_zoom() * geo::kPxPerPt * drawn *
                          float(host->devicePixelRatioF());
    // Its bounds rounded up, as the window draws a picture one pixel to one.
    const float width = float(app.page_slots[0].raster->width);
    EXPECT_GT(width, page_px - 0.01f);
    EXPECT_LT(width, page_px + 1.01f);
  }
}

// A band of rows starting at any row, cutting through any glyph, draws those rows as the whole
// page does: the stars in the margin and the Nastaliq letters reaching across lines keep every
// pixel of theirs on both sides of the cut.
TEST(PageRasters, ABandCutAtAnyRowDrawsTheRowsOfTheWholePage) {
  for (const bool drama : {false, true}) {
    Window w(every_block_revised(drama ? test::urdu_drama(12) : test::feature_script(12)));
    App& app = w.app();
    ASSERT_GE(app.document.pages.size(), 2u);
    for (const float scale : {scale_of(app), 2.37f}) {
      for (std::uint64_t page = 0; page < 2; ++page) {
        const auto whole = app.page_renderer->render(app.document, page, scale);
        const std::size_t stride = std::size_t{whole.width} * 4;
        std::size_t cut = 0;
        for (std::uint32_t from = 0; from + 1 < whole.height; ++from) {
          const std::uint32_t to = std::min<std::uint32_t>(whole.height, from + 24);
          const auto band = app.page_renderer->render_rows(app.document, page, from, to, scale);
          ASSERT_EQ(band.height, to - from);
          ASSERT_EQ(band.width, whole.width);
          for (std::uint32_t y = from; y < to; ++y) {
            if (!std::ranges::equal(std::span(band.argb).subspan((y - from) * stride, stride),
                                    std::span(whole.argb).subspan(y * stride, stride)) &&
                cut++ < 3)
              ADD_FAILURE() << (drama ? "drama" : "screenplay") << ", page " << page << ": row "
                            << y << " of a band from row " << from;
          }
        }
        EXPECT_EQ(cut, 0u) << (drama ? "drama" : "screenplay") << ", page " << page << " at "
                           << scale;
      }
    }
  }
}

// The layout's pages with the text of every row's paragraph, to compare two layouts made by
// different typesetters.
std::vector<std::pair<vorlan_layout::typeset::Page, std::vector<std::string>>> shown_pages(
    const vorlan_layout::typeset::Document& document) {
  std::vector<std::pair<vorlan_layout::typeset::Page, std::vector<std::string>>> out;
  for (const auto& page : document.pages) {
    std::vector<std::string> texts;
    for (const auto& row : page.rows)
      texts.push_back(row.shaped < document.shaped.size() && document.shaped[row.shaped]
                          ? document.shaped[row.shaped]->text
                          : std::string());
    out.emplace_back(page, std::move(texts));
  }
  return out;
}

TEST(EpisodeLayouts, ComingBackShowsWhatAColdOpenShowsWithoutShapingTheEpisodeAgain) {
  auto b = test::boot_app();
  App& app = b->app;
  test::open_serial(app, b->dir.path, 3);
  // A longer first episode, edited so that its layout is not the file's.
  app.editor.set_focus(1, 4, false);
  test::type(app, "XY and more rain");
  const auto* heading = app.document.shaped.at(0).get();
  const auto* action = app.document.shaped.at(1).get();

  (void)app.update(Message::go_to_episode(2));
  ASSERT_EQ(app.serial->open_position(), 2u);
  EXPECT_TRUE(app.serial->layouts.contains(0)) << "the left episode's layout is kept";
  // While away, a rename across the serial changes the kept episode's script.
  (void)app.update(Message::start_rename("SAMI"));
  (void)app.update(Message::rename_input("SAMIR"));
  (void)app.update(Message::rename_character());

  (void)app.update(Message::go_to_episode(0));
  ASSERT_EQ(app.serial->open_position(), 0u);
  EXPECT_FALSE(app.serial->layouts.contains(0));
  ASSERT_EQ(app.editor.script.blocks.at(4).text, "SAMIR");
  // The paragraphs the rename left alone are those of the kept layout, not shaped again.
  EXPECT_EQ(app.document.shaped.at(0).get(), heading);
  EXPECT_EQ(app.document.shaped.at(1).get(), action);

  // A cold open of the same script in another window.
  auto cold = test::boot_app();
  test::install(cold->app, app.editor.script);
  EXPECT_EQ(shown_pages(app.document), shown_pages(cold->app.document));
  // The kept paragraphs were laid aside; carets and hits on them are those of the cold layout.
  for (std::size_t block = 0; block < app.editor.script.blocks.size(); ++block) {
    const std::size_t length = app.editor.script.blocks[block].text.size();
    for (const std::size_t offset : {std::size_t(0), length / 2, length}) {
      SCOPED_TRACE(::testing::Message() << "block " << block << " @" << offset);
      const auto caret = app.document.caret(block, offset);
      ASSERT_EQ(caret, cold->app.document.caret(block, offset));
      if (!caret) continue;
      const float x = caret->x + 1;
      const float y = (caret->top + caret->bottom) / 2;
      EXPECT_EQ(app.document.hit(caret->page, x, y), cold->app.document.hit(caret->page, x, y));
      EXPECT_EQ(app.document.word_at(caret->page, x, y),
                cold->app.document.word_at(caret->page, x, y));
    }
  }
  cold->app.viewport_height = app.viewport_height;
  cold->app.viewport_width = app.viewport_width;
  cold->app.scroll_y = app.scroll_y;
  cold->app.render_visible();
  ASSERT_EQ(app.page_slots.size(), cold->app.page_slots.size());
  std::size_t compared = 0;
  for (std::size_t p = 0; p < app.page_slots.size(); ++p) {
    const auto& mine = app.page_slots[p];
    const auto& theirs = cold->app.page_slots[p];
    if (!mine.raster || !theirs.raster || std::ranges::count(mine.dirty, true) ||
        std::ranges::count(theirs.dirty, true))
      continue;
    EXPECT_TRUE(mine.raster->rgba == theirs.raster->rgba) << "page " << p;
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

TEST(EpisodeLayouts, TheKeptLayoutsStayWithinTheirBudget) {
  auto b = test::boot_app();
  App& app = b->app;
  test::open_serial(app, b->dir.path, 4);
  (void)app.update(Message::go_to_episode(1));
  (void)app.update(Message::go_to_episode(2));
  ASSERT_EQ(app.serial->layouts.size(), 2u);
  const std::size_t one = app.serial->layouts.at(1).bytes;
  EXPECT_GT(one, 0u);
  // Room for one layout: leaving the third episode drops the first one left.
  app.serial->layout_budget = one + app.serial->layouts.at(0).bytes / 2;
  (void)app.update(Message::go_to_episode(3));
  EXPECT_FALSE(app.serial->layouts.contains(0));
  EXPECT_FALSE(app.serial->layouts.contains(1));
  EXPECT_TRUE(app.serial->layouts.contains(2));
  // A switch back with no layout kept lays the episode out from nothing, as before.
  (void)app.update(Message::go_to_episode(0));
  EXPECT_EQ(app.editor.script.blocks.at(0).text, "INT. HOUSE 1 - DAY");
  auto cold = test::boot_app();
  test::install(cold->app, app.editor.script);
  EXPECT_EQ(shown_pages(app.document), shown_pages(cold->app.document));
}

// The threads a task starts, run here one after another in the order they were asked for, each
// answer handed to update as the runtime hands it. Gives the episodes laid out, in that order.
std::vector<std::int64_t> run_threads(App& app, Task task) {
  std::vector<std::int64_t> laid_out;
  std::deque<Task> waiting;
  waiting.push_back(std::move(task));
  while (!waiting.empty()) {
    const Task next = std::move(waiting.front());
    waiting.pop_front();
    if (const auto* batch = next.get<Task::Batch>())
      for (const auto& inner : batch->tasks) waiting.push_back(inner);
    if (const auto* thread = next.get<Task::Thread>()) {
      Message answer = (*thread->work)();
      if (answer.tag == Message::Tag::EpisodeLaidOut)
        if (const auto& job = answer.get<Message::Tag::EpisodeLaidOut>())
          laid_out.push_back(job->id);
      waiting.push_back(app.update(std::move(answer)));
    }
  }
  return laid_out;
}

// The idle tick as the runtime sends it: the timer the subscription asks for, while it asks, the
// threads it starts run as they answer.
std::size_t idle_ticks(App& app) {
  std::size_t ticks = 0;
  while (ticks < 1000) {
    const auto subs = app.subscription();
    const auto* timer = [&]() -> const Subscription::Timer* {
      for (const auto& source : subs.sources)
        if (const auto* t = std::get_if<Subscription::Timer>(&source);
            t && t->message.tag == Message::Tag::LayOutAhead)
          return t;
      return nullptr;
    }();
    if (!timer) break;
    (void)run_threads(app, app.update(timer->message));
    ++ticks;
  }
  return ticks;
}

// Every episode is laid out ahead while the window is idle, so that a first visit is a switch
// back: nothing is shaped again and the pages are those of a cold open, carets and hits too.
TEST(EpisodeLayouts, EpisodesLaidOutAheadOpenWithoutBeingShapedAgain) {
  auto b = test::boot_app();
  App& app = b->app;
  test::open_serial(app, b->dir.path, 4);
  app.clock.advance(std::chrono::seconds(5));
  // A tick of the document before, or one right after a key, does nothing.
  (void)app.update(Message::lay_out_ahead(app.document_count - 1));
  (void)app.update(
      Message::key_pressed({toolkit::Key::named_key(NamedKey::ArrowRight), {}, "", std::nullopt}));
  (void)app.update(Message::lay_out_ahead(app.document_count));
  EXPECT_TRUE(app.serial->layouts.empty());
  EXPECT_FALSE(app.serial->ahead);
  app.clock.advance(std::chrono::seconds(1));

  EXPECT_GT(idle_ticks(app), 0u);
  for (const std::int64_t id : {1, 2, 3}) EXPECT_TRUE(app.serial->layouts.contains(id)) << id;
  EXPECT_FALSE(serial::lays_out_ahead(app));

  // A rename across the serial reaches a layout made ahead.
  (void)app.update(Message::start_rename("SAMI"));
  (void)app.update(Message::rename_input("SAMIR"));
  (void)app.update(Message::rename_character());
  const std::uint64_t shaped = app.typesetter->shaped_count;
  (void)app.update(Message::go_to_episode(3));
  ASSERT_EQ(app.serial->open_position(), 3u);
  ASSERT_EQ(app.editor.script.blocks.at(4).text, "SAMIR");
  EXPECT_LE(app.typesetter->shaped_count, shaped + 4) << "only the renamed cue and furniture";

  auto cold = test::boot_app();
  test::install(cold->app, app.editor.script);
  EXPECT_EQ(shown_pages(app.document), shown_pages(cold->app.document));
  for (std::size_t block = 0; block < app.editor.script.blocks.size(); ++block) {
    const std::size_t length = app.editor.script.blocks[block].text.size();
    const auto caret = app.document.caret(block, length / 2);
    ASSERT_EQ(caret, cold->app.document.caret(block, length / 2)) << block;
    if (caret) {
      EXPECT_EQ(app.document.hit(caret->page, caret->x + 1, caret->top + 1),
                cold->app.document.hit(caret->page, caret->x + 1, caret->top + 1));
    }
  }
}

// In the running window a serial's other episodes are laid out on threads of their own right after
// it opens, while the writer is busy too: the window's typesetter shapes none of them.
TEST(EpisodeLayouts, TheRunningWindowLaysEpisodesOutOnThreadsAtOnce) {
  Window window(test::episode_script(1));
  test::TempDir dir;
  auto open = test::episode_script(1);
  const auto stored = test::stored_serial(3, 1);
  const auto file = dir.path / "Pilot.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(file, open, &stored).has_value());
  // A key through the window (the clocks stand still): the writer is busy, nothing is laid out.
  const auto before = window.app().editor.script.blocks;
  window.press(named(NamedKey::ArrowRight));
  EXPECT_EQ(window.app().editor.script.blocks, before);
  window.runtime().post(Message::opened(file));
  window.runtime().pump();
  ASSERT_TRUE(window.app().serial);
  const std::uint64_t shaped = window.app().typesetter->shaped_count;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!window.app().serial->layouts.contains(1) && std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(window.app().serial->layouts.contains(1));
  EXPECT_EQ(window.app().typesetter->shaped_count, shaped);
  EXPECT_FALSE(window.app().serial->ahead);
}

// The first tick after a serial opens, which comes at once, lays the open episode's neighbours out
// on threads, each with a typesetter and font map of its own: a visit to either then shapes
// nothing on the window's typesetter but what the page furniture needs, and shows what a cold open
// shows, carets and hits too.
TEST(EpisodeLayouts, OpeningLaysTheNeighboursOutOnThreads) {
  auto b = test::boot_app();
  App& app = b->app;
  const auto stored = test::stored_serial(5, 3);
  const auto file = b->dir.path / "Pilot.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(file, test::episode_script(3), &stored).has_value());
  (void)app.update(Message::opened(file));
  ASSERT_EQ(app.serial->open_position(), 2u);
  // The writer is busy: no slice of the window's own runs.
  (void)app.update(
      Message::key_pressed({toolkit::Key::named_key(NamedKey::ArrowRight), {}, "", std::nullopt}));
  EXPECT_EQ(serial::ahead_tick_period(app), std::chrono::milliseconds(16));
  const std::uint64_t shaped = app.typesetter->shaped_count;
  const auto laid_out = run_threads(app, app.update(Message::lay_out_ahead(app.document_count)));
  ASSERT_EQ(laid_out.size(), 2u);
  EXPECT_EQ((std::set{laid_out[0], laid_out[1]}), (std::set<std::int64_t>{1, 3}));
  EXPECT_EQ(app.typesetter->shaped_count, shaped);
  EXPECT_EQ(app.serial->layouts.size(), 2u);

  for (const std::size_t position : {3u, 1u}) {
    SCOPED_TRACE(position);
    const std::uint64_t before = app.typesetter->shaped_count;
    (void)app.update(Message::go_to_episode(position));
    ASSERT_EQ(app.serial->open_position(), position);
    EXPECT_LE(app.typesetter->shaped_count, before + 2);
    auto cold = test::boot_app();
    test::install(cold->app, app.editor.script);
    EXPECT_EQ(shown_pages(app.document), shown_pages(cold->app.document));
    for (std::size_t block = 0; block < app.editor.script.blocks.size(); ++block) {
      const std::size_t length = app.editor.script.blocks[block].text.size();
      const auto caret = app.document.caret(block, length / 2);
      ASSERT_EQ(caret, cold->app.document.caret(block, length / 2)) << block;
      if (caret) {
        EXPECT_EQ(app.document.hit(caret->page, caret->x + 1, caret->top + 1),
                  cold->app.document.hit(caret->page, caret->x + 1, caret->top + 1));
      }
    }
  }
}

// A switch to the episode whose layout is under way finishes it; one being laid out for another
// episode goes on afterwards. With no room in the budget nothing is laid out ahead, and the ticks
// stop.
TEST(EpisodeLayouts, ASwitchFinishesTheLayoutUnderWayAndTheBudgetHolds) {
  auto b = test::boot_app();
  App& app = b->app;
  test::open_serial(app, b->dir.path, 3);
  auto script = test::stored_at(app, 2);
  serial::Shared::of(app.editor.script).give(script);
  auto steps =
      std::make_shared<vorlan_layout::typeset::LayoutInSteps>(*app.typesetter, std::move(script));
  steps->step(2);
  app.serial->ahead = serial::Episodes::Ahead{2, steps, nullptr, 0};
  (void)app.update(Message::go_to_episode(2));
  ASSERT_EQ(app.serial->open_position(), 2u);
  EXPECT_FALSE(app.serial->ahead);
  EXPECT_TRUE(steps->done());
  auto cold = test::boot_app();
  test::install(cold->app, app.editor.script);
  EXPECT_EQ(shown_pages(app.document), shown_pages(cold->app.document));

  auto small = test::boot_app();
  test::open_serial(small->app, small->dir.path, 4);
  small->app.serial->layout_budget = 1;
  small->app.clock.advance(std::chrono::seconds(5));
  EXPECT_LE(idle_ticks(small->app), 3u);
  EXPECT_TRUE(small->app.serial->layouts.empty());
  EXPECT_FALSE(serial::lays_out_ahead(small->app));
}

}  // namespace
}  // namespace vorlan
