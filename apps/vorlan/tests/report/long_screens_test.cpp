// The report and the comparison of a long script build only the rows near what shows, the same
// few at twice the length, and keep the extent of every row, laid out in the window; and in the
// window's runtime, scrolled by the wheel, the overview of every episode, the report and the
// comparison build no more rows at twice the length.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <span>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <toolkit/run.hpp>
#include <vorlan_store/image.hpp>

#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "app/window/shell.hpp"
#include "board/board_screen.hpp"
#include "compare/compare_screen.hpp"
#include "interface/row_heights.hpp"
#include "serial/serial.hpp"

namespace vorlan {
namespace {

using vorlan_core::script::Block;
using K = vorlan_core::element::ElementKind;

// `n` scenes; every seventh in Urdu, which makes its rows taller, and a note on every fourth.
vorlan_core::script::Script scenes(std::size_t n) {
  vorlan_core::script::Script s;
  for (std::size_t i = 0; i < n; ++i) {
    const auto k = std::to_string(i + 1);
    const bool urdu = i % 7 == 3;
    s.blocks.push_back(Block::make(
        K::SceneHeading, urdu ? "اندر۔ گھر " + k + " ۔ رات" : "INT. HOUSE " + k + " - NIGHT"));
    if (i % 4 == 0) s.blocks.back().note = i % 8 ? "A note." : "A longer note that says more.";
    s.blocks.push_back(Block::make(
        K::Action, urdu ? "بارش ٹین کی چھت پر برستی ہے۔" : "Rain on the roof, a fan turning."));
    s.blocks.push_back(Block::make(K::Character, i % 2 ? "ASIF" : "SARA"));
    s.blocks.push_back(Block::make(K::Dialogue, "Then start with letter " + k + "."));
  }
  return s;
}

// The children a walk of the view meets: a kept subtree's content stands in its holder's place.
std::span<const toolkit::Element> children_of(const toolkit::Element& e) {
  if (const auto* kept = std::get_if<toolkit::ResponsiveData>(&e.props); kept && kept->content)
    return {kept->content.get(), 1};
  return e.children;
}

using Tags = std::vector<Message::Tag>;

// The presses of a built tree that send one of `tags`: the rows built.
std::size_t presses(const toolkit::Element& e, const Tags& tags) {
  const std::optional<std::any>* press = nullptr;
  if (const auto* b = std::get_if<toolkit::ButtonProps>(&e.props)) press = &b->on_press;
  if (const auto* m = std::get_if<toolkit::MouseAreaProps>(&e.props)) press = &m->on_press;
  std::size_t n =
      press && *press && std::ranges::count(tags, std::any_cast<const Message&>(**press).tag) ? 1
                                                                                              : 0;
  for (const auto& child : children_of(e)) n += presses(child, tags);
  return n;
}

// The height of what the scrollable `id` holds, as the window lays it out.
std::optional<float> scrolled_height(const toolkit::Element& e, const toolkit::LayoutNode& node,
                                     std::string_view id) {
  if (std::holds_alternative<toolkit::ScrollableProps>(e.props) && e.id == id)
    return node.children.at(0).bounds.height;
  const auto children = children_of(e);
  for (std::size_t i = 0; i < children.size() && i < node.children.size(); ++i)
    if (auto h = scrolled_height(children[i], node.children[i], id)) return h;
  return std::nullopt;
}

struct Built {
  std::size_t rows = 0;
  float height = 0;
};

// The window's view laid out after a scroll report of a view `visible` high at `offset`, of a
// column `height` high.
struct LaidOut {
  std::unique_ptr<toolkit::UserInterface> ui;
  Element view;
};
LaidOut laid_out(App& app, float offset, float visible, float height = 0) {
  toolkit::Viewport viewport;
  viewport.bounds = {0, 44, app.window_size->width, visible};
  viewport.content = {app.window_size->width, height};
  viewport.offset.y = offset;
  (void)app.update(Message::screen_scrolled(viewport));
  LaidOut out{std::make_unique<toolkit::UserInterface>(test::text_defaults()), app.view()};
  out.ui->resize(*app.window_size);
  out.ui->rebuild(out.view);
  return out;
}

Built built(App& app, std::string_view id, const Tags& tags, float offset, float visible,
            float height) {
  const auto [ui, view] = laid_out(app, offset, visible, height);
  const auto extent = scrolled_height(view, ui->layout(), id);
  EXPECT_TRUE(extent.has_value());
  return {presses(view, tags), extent.value_or(0)};
}

// At the top, in the middle and at the end of each length: the rows built there, the first and
// last rows among them, and the whole extent, as when every row is built.
void check_window(const std::function<void(App&, std::size_t)>& open, std::string_view id,
                  const Tags& tags, std::size_t short_length) {
  test::qt_app();
  std::vector<std::size_t> counts;
  for (const std::size_t n : {short_length, 2 * short_length}) {
    SCOPED_TRACE(n);
    auto b = test::boot_app();
    App& app = b->app;
    app.window_size = toolkit::Size{1366, 768};
    open(app, n);
    const Built all = built(app, id, tags, 0, 1e7f, 1e7f);
    ASSERT_GT(all.rows, 2 * short_length / 3);
    for (const float at : {0.0f, 0.5f, 1.0f}) {
      SCOPED_TRACE(at);
      const Built some = built(app, id, tags, at * (all.height - 700), 700, all.height);
      EXPECT_NEAR(some.height, all.height, 0.5f) << "the rows not built keep their room";
      EXPECT_GT(some.rows, 0u);
      counts.push_back(some.rows);
    }
  }
  ASSERT_EQ(counts.size(), 6u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_LT(counts[i], 120u);
    EXPECT_NEAR(double(counts[i + 3]), double(counts[i]), 12.0) << "no more rows when longer";
  }
}

TEST(LongScreens, TheReportBuildsOnlyTheRowsNearWhatShows) {
  check_window(
      [](App& app, std::size_t n) {
        test::install(app, scenes(n));
        (void)app.update(Message::toggle_report());
        ASSERT_TRUE(app.report_open);
      },
      "report",
      {Message::Tag::ReportGoToScene, Message::Tag::ReportNote, Message::Tag::ReportNextCue}, 300);
}

// The idle slices run until no row of the screen shown is left to measure.
void measure_the_rest(App& app) {
  for (int slice = 0; shell::screen_rows_pending(app); ++slice) {
    ASSERT_LT(slice, 100000);
    (void)app.update(Message::measure_rows());
  }
}

// The report keeps its rows' heights from frame to frame: in a window made narrower (where the
// table folds its columns), then wide again, its extent is that of a report first shown there
// with every row built, once the idle slices have measured the rows out of sight.
TEST(LongScreens, TheReportsKeptRowHeightsFollowTheWindowWidth) {
  test::qt_app();
  const auto opened = [](App& app, float width) {
    app.window_size = toolkit::Size{width, 768};
    test::install(app, scenes(120));
    (void)app.update(Message::toggle_report());
  };
  const Tags tags{Message::Tag::ReportGoToScene};
  auto kept = test::boot_app();
  opened(kept->app, 1366);
  for (const float width : {1366.0f, 640.0f, 1366.0f}) {
    SCOPED_TRACE(width);
    kept->app.window_size = toolkit::Size{width, 768};
    auto fresh = test::boot_app();
    opened(fresh->app, width);
    // The kept report builds only its first rows; the fresh one builds them all.
    (void)built(kept->app, "report", tags, 0, 700, 1e7f);
    measure_the_rest(kept->app);
    EXPECT_NEAR(built(kept->app, "report", tags, 0, 700, 1e7f).height,
                built(fresh->app, "report", tags, 0, 1e7f, 1e7f).height, 0.5f);
  }
}

// Every paragraph's text made unlike any other test's, so that no row's height was measured
// before on this thread.
vorlan_core::script::Script never_measured(vorlan_core::script::Script script) {
  static int run = 0;
  const std::string mark = " " + std::to_string(++run) + "x";
  for (auto& block : script.blocks) block.text += mark;
  return script;
}

// The rows built by a view and where each stands in the scrolled column, by the message it
// sends (its tag and what it carries); those that meet [from, to] of the column only.
using Placed = std::vector<std::pair<std::size_t, toolkit::Rect>>;
void placed(const toolkit::Element& e, const toolkit::LayoutNode& node, toolkit::Point at,
            const Tags& tags, float from, float to, Placed& out) {
  const toolkit::Rect box = node.bounds.translated({at.x, at.y});
  const std::optional<std::any>* press = nullptr;
  if (const auto* b = std::get_if<toolkit::ButtonProps>(&e.props)) press = &b->on_press;
  if (const auto* m = std::get_if<toolkit::MouseAreaProps>(&e.props)) press = &m->on_press;
  if (press && *press) {
    const auto& message = std::any_cast<const Message&>(**press);
    if (std::ranges::count(tags, message.tag) && box.y <= to && box.y + box.height >= from) {
      using T = Message::Tag;
      const std::size_t payload = message.tag == T::CompareJump ? message.get<T::CompareJump>()
                                  : message.tag == T::ReportNote
                                      ? message.get<T::ReportNote>()
                                      : message.get<T::ReportGoToScene>();
      out.emplace_back(std::size_t(message.tag) << 32 | payload, box);
    }
  }
  const auto children = children_of(e);
  for (std::size_t i = 0; i < children.size() && i < node.children.size(); ++i)
    placed(children[i], node.children[i], {box.x, box.y}, tags, from, to, out);
}

// The column of the scrollable `id`, laid out in a window of the app's size: its element and
// layout.
struct Column {
  Placed rows;
  float height = 0;
};
Column column_of(App& app, std::string_view id, const Tags& tags, float offset, float visible) {
  const auto [ui, view] = laid_out(app, offset, visible);
  Column out;
  out.height = scrolled_height(view, ui->layout(), id).value_or(0);
  // The scrollable's content, found as the height is: its top is the column's.
  const std::function<void(const toolkit::Element&, const toolkit::LayoutNode&, toolkit::Point)>
      walk = [&](const toolkit::Element& e, const toolkit::LayoutNode& node, toolkit::Point at) {
        const toolkit::Point here{at.x + node.bounds.x, at.y + node.bounds.y};
        if (std::holds_alternative<toolkit::ScrollableProps>(e.props) && e.id == id) {
          const auto& content = node.children.at(0);
          placed(e.children.at(0), content, {-content.bounds.x, -content.bounds.y}, tags, offset,
                 offset + visible, out.rows);
          return;
        }
        const auto children = children_of(e);
        for (std::size_t i = 0; i < children.size() && i < node.children.size(); ++i)
          walk(children[i], node.children[i], here);
      };
  walk(view, ui->layout(), {0, 0});
  return out;
}

struct Screen {
  std::string id;
  Tags tags;
  std::function<void(App&, vorlan_core::script::Script)> open;
};

const Screen& report_screen() {
  static const Screen s{"report",
                        {Message::Tag::ReportGoToScene, Message::Tag::ReportNote},
                        [](App& app, vorlan_core::script::Script script) {
                          test::install(app, std::move(script));
                          (void)app.update(Message::toggle_report());
                        }};
  return s;
}

const Screen& compare_screen() {
  static const Screen s{
      "compare", {Message::Tag::CompareJump}, [](App& app, vorlan_core::script::Script script) {
        auto old = script;
        for (std::size_t i = 0; i < old.blocks.size(); ++i)
          if (i % 4 == 1) old.blocks[i].text += " Or so it was, once.";
        // Some long paragraphs, which wrap otherwise at another width.
        std::string long_line;
        for (int w = 0; w < 30; ++w) long_line += " and the rain goes on";
        for (std::size_t i = 1; i < script.blocks.size(); i += 13)
          script.blocks[i].text += long_line;
        test::install(app, std::move(script));
        app.compare =
            compare::Compare::make(1, "Draft", 0, std::move(old), app.editor.script.blocks);
      }};
  return s;
}

// The application in a window `width` wide with `screen` open on `script`.
std::unique_ptr<test::Booted> shown(const Screen& screen, const vorlan_core::script::Script& script,
                                    float width) {
  auto b = test::boot_app();
  b->app.window_size = toolkit::Size{width, 768};
  screen.open(b->app, script);
  return b;
}

// The same with every row measured, in sight and by the idle slices.
std::unique_ptr<test::Booted> measured_whole(const Screen& screen,
                                             const vorlan_core::script::Script& script,
                                             float width) {
  auto b = shown(screen, script, width);
  (void)column_of(b->app, screen.id, screen.tags, 0, 700);
  measure_the_rest(b->app);
  return b;
}

// What a full measure at `width`, with no row's height kept from before, builds at `offset`,
// with the whole extent.
Column measured_anew(const Screen& screen, const vorlan_core::script::Script& script, float width,
                     float offset, float visible) {
  ui::forget_row_heights();
  auto full = shown(screen, script, width);
  const float height = column_of(full->app, screen.id, screen.tags, 0, 1e7f).height;
  Column out = column_of(full->app, screen.id, screen.tags, offset, visible);
  out.height = height;
  return out;
}

// A screen's first frame lays out only the rows near what shows, as many for twice the script;
// and what it draws stands where a full measure puts it.
TEST(LongScreens, AScreensFirstFrameMeasuresOnlyTheRowsInSight) {
  test::qt_app();
  for (const Screen* screen : {&report_screen(), &compare_screen()}) {
    SCOPED_TRACE(screen->id);
    for (const std::size_t n : {300u, 600u}) {
      SCOPED_TRACE(n);
      const auto script = never_measured(scenes(n));
      auto b = shown(*screen, script, 1366);
      App& app = b->app;
      const std::size_t before = ui::rows_laid_out();
      // The report's first tables are short: its breakdown begins some 700 px down.
      const Column first = column_of(app, screen->id, screen->tags, 0, 1000);
      EXPECT_LT(ui::rows_laid_out() - before, 60u) << "of " << n << " scenes' rows";
      ASSERT_FALSE(first.rows.empty());
      EXPECT_TRUE(shell::screen_rows_pending(app));
      const Column all = measured_anew(*screen, script, 1366, 0, 1000);
      EXPECT_EQ(first.rows, all.rows);
      // The slices measure the rest, and the extent is the whole one.
      measure_the_rest(app);
      EXPECT_NEAR(column_of(app, screen->id, screen->tags, 0, 700).height, all.height, 0.5f);
    }
  }
}

// A resize that breaks no text otherwise (a few pixels: its tightest cells have some 8 to
// spare) measures no row of the report again, in sight or not: its rows hold on one line and
// keep their height. The writing card above its tables, whose goal buttons have no room to
// spare, is measured again where it narrows, never where it widens. In the comparison only the
// rows whose paragraphs wrap are measured again.
TEST(LongScreens, AResizeThatBreaksNoTextOtherwiseMeasuresNoRowAgain) {
  test::qt_app();
  for (const Screen* screen : {&report_screen(), &compare_screen()}) {
    SCOPED_TRACE(screen->id);
    const auto script = never_measured(scenes(400));
    const std::size_t start = ui::rows_laid_out();
    auto b = measured_whole(*screen, script, 1366);
    App& app = b->app;
    const std::size_t all = ui::rows_laid_out() - start;
    for (const float width : {1364.0f, 1362.0f, 1372.0f}) {
      SCOPED_TRACE(width);
      app.window_size = toolkit::Size{width, 768};
      const std::size_t before = ui::rows_laid_out();
      (void)column_of(app, screen->id, screen->tags, 0, 700);
      measure_the_rest(app);
      const std::size_t again = ui::rows_laid_out() - before;
      if (screen == &report_screen()) {
        EXPECT_LE(again, width > 1366 ? 0u : 1u) << "the writing card";
      } else {
        EXPECT_GT(again, 0u) << "the long paragraphs";
        EXPECT_LT(again, all / 4);
      }
    }
    // The heights kept from the other widths are those of a full measure at this one.
    const Column kept = column_of(app, screen->id, screen->tags, 1000, 700);
    const Column all_rows = measured_anew(*screen, script, 1372, 1000, 700);
    EXPECT_NEAR(kept.height, all_rows.height, 0.01f);
    EXPECT_EQ(kept.rows, all_rows.rows);
  }
}

// A frame of a drag of the window's edge lays out only the rows in sight at the new width; the
// rows above the view, measured later, move the view by what they grew, so that the row at its
// top stays where it shows; and then every row stands where a full measure at that width puts
// it.
TEST(LongScreens, AResizeMeasuresOnlyTheRowsInSightAndKeepsTheTopRowInPlace) {
  test::qt_app();
  for (const Screen* screen : {&report_screen(), &compare_screen()}) {
    SCOPED_TRACE(screen->id);
    const auto script = never_measured(scenes(400));
    auto b = measured_whole(*screen, script, 1366);
    App& app = b->app;
    const float offset = column_of(app, screen->id, screen->tags, 0, 700).height / 2;
    (void)column_of(app, screen->id, screen->tags, offset, 700);
    app.window_size = toolkit::Size{1100, 768};
    const std::size_t before = ui::rows_laid_out();
    const Column resized = column_of(app, screen->id, screen->tags, offset, 700);
    EXPECT_LT(ui::rows_laid_out() - before, 60u);
    ASSERT_FALSE(resized.rows.empty());
    const auto [top_row, top_box] = resized.rows.front();
    measure_the_rest(app);
    const float moved = app.screen_list.offset.y - offset;
    const Column after = column_of(app, screen->id, screen->tags, app.screen_list.offset.y, 700);
    ASSERT_FALSE(after.rows.empty());
    EXPECT_EQ(after.rows.front().first, top_row);
    EXPECT_NEAR(after.rows.front().second.y - moved, top_box.y, 0.01f) << "stays in view";
    if (screen == &compare_screen()) {
      EXPECT_GT(moved, 0) << "long paragraphs wrap to more lines";
    }
    EXPECT_EQ(after.rows, measured_anew(*screen, script, 1100, app.screen_list.offset.y, 700).rows);
  }
}

TEST(LongScreens, TheComparisonBuildsOnlyTheRowsNearWhatShows) {
  check_window(
      [](App& app, std::size_t n) {
        auto script = scenes(n);
        auto old = script;
        // Half the paragraphs rewritten, some cut and some new, one of them a long one.
        for (std::size_t i = 0; i < old.blocks.size(); ++i)
          if (i % 4 == 1 || i % 8 == 3) old.blocks[i].text += " Or so it was, once.";
        std::string long_line;
        for (int w = 0; w < 60; ++w) long_line += " and the rain goes on";
        for (std::size_t i = 0; i < script.blocks.size(); i += 37)
          script.blocks[i + 1].text += long_line;
        old.blocks.erase(old.blocks.begin() + 9);
        script.blocks.erase(script.blocks.begin() + 21);
        test::install(app, std::move(script));
        app.compare =
            compare::Compare::make(1, "Draft", 0, std::move(old), app.editor.script.blocks);
      },
      "compare", {Message::Tag::CompareJump}, 150);
}

// What the screens keep between frames follows an edit: a profile's note puts a line under the
// character's name in the report's cast, an Urdu action makes its row of the overview taller.
// Neither edit is laid out on the pages here.
TEST(LongScreens, WhatTheScreensKeepFollowsAnEdit) {
  test::qt_app();
  {
    auto b = test::boot_app();
    App& app = b->app;
    app.window_size = toolkit::Size{1366, 768};
    test::install(app, scenes(300));
    (void)app.update(Message::toggle_report());
    const Tags cast = {Message::Tag::ReportNextCue};
    const Built before = built(app, "report", cast, 0, 700, 1e7f);
    app.editor.set_profile("SARA", "Sara runs the tea stall by the station.");
    const Built after = built(app, "report", cast, 0, 700, 1e7f);
    EXPECT_GT(after.height, before.height) << "the cast row measured again";
  }
  {
    auto b = test::boot_app();
    App& app = b->app;
    app.window_size = toolkit::Size{1366, 768};
    test::install(app, scenes(300));
    (void)app.update(Message::toggle_board());
    (void)app.update(Message::set_board_scope(true));
    const auto height = [&] {
      toolkit::UserInterface ui(test::text_defaults());
      ui.resize({1000, 600});
      ui.rebuild(board::serial_board(app, 1000));
      return ui.layout().children.at(0).bounds.height;
    };
    const float before = height();
    // The sixth scene's action, in the second row, where no card is Urdu yet; it has no note.
    const std::size_t action = 5 * 4 + 1;
    app.editor.replace_text(action, 0, app.editor.script.blocks[action].text.size(),
                            "بارش ٹین کی چھت پر برستی ہے۔");
    EXPECT_GT(height(), before + 8) << "the row of the sixth scene is taller";
  }
}

// The application in its window's runtime, offscreen, `setup` given it before the first frame.
class Window {
 public:
  explicit Window(const std::function<void(App&)>& setup) {
    test::qt_app();
    booted_ = test::boot_app();
    std::filesystem::create_directories(booted_->dir.path / "data" / "recovery");
    program_ = std::make_unique<toolkit::Program<App, Message>>(toolkit::Settings{}, [&] {
      App app = std::move(booted_->app);
      setup(app);
      return std::pair{std::move(app), Task::none()};
    });
    send(toolkit::event::WindowResized{{1366, 768}, 1});
  }
  App& app() { return program_->app(); }
  toolkit::Runtime& runtime() { return program_->runtime(); }
  void send(const toolkit::Event& e) {
    program_->runtime().inject(e);
    program_->runtime().pump();
    (void)program_->runtime().grab();
  }
  // The event loop run for `ms` milliseconds, its timers firing when due, then drawn.
  void idle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(2);
    }
    program_->runtime().pump();
    (void)program_->runtime().grab();
  }
  // A turn of the wheel over the screen, `pixels` down.
  void wheel(float pixels) {
    send(toolkit::event::WheelScrolled{
        toolkit::event::WheelScrolled::Unit::Pixels, {0, -pixels}, {800, 450}});
  }

 private:
  std::unique_ptr<test::Booted> booted_;
  std::unique_ptr<toolkit::Program<App, Message>> program_;
};

// The every-episode overview's cards of a built tree.
std::size_t overview_cards(const toolkit::Element& e) {
  std::size_t n = 0;
  if (const auto* b = std::get_if<toolkit::ButtonProps>(&e.props); b && b->on_press)
    n += std::any_cast<const Message&>(*b->on_press).tag == Message::Tag::OpenEpisodeCard;
  for (const auto& child : e.children) n += overview_cards(child);
  return n;
}

// Rows built at the top, some way down and at the end, scrolled there by the wheel: no more for
// twice `n` scenes than for `n`, and a few windows' worth.
void check_through_the_window(const std::function<void(App&, std::size_t)>& open,
                              const std::function<std::size_t(App&)>& rows, std::size_t n) {
  std::vector<std::size_t> counts;
  for (const std::size_t length : {n, 2 * n}) {
    SCOPED_TRACE(length);
    Window window([&](App& app) { open(app, length); });
    for (const float down : {0.0f, 6000.0f, 1e7f}) {
      SCOPED_TRACE(down);
      window.wheel(down);
      counts.push_back(rows(window.app()));
      EXPECT_GT(counts.back(), 0u);
      // The scroll reached the application through the runtime.
      const App& app = window.app();
      EXPECT_EQ(app.board_scroll + app.screen_list.offset.y > 0, down > 0);
    }
  }
  ASSERT_EQ(counts.size(), 6u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_LT(counts[i], 60u);
    // The same offset may fall in a table of taller rows when the script is longer.
    EXPECT_LE(counts[i + 3], counts[i] + 6) << "no more rows when longer";
  }
}

TEST(LongScreens, ThroughTheWindowTheOverviewBuildsNoMoreRowsWhenLonger) {
  check_through_the_window(
      [](App& app, std::size_t n) {
        test::install(app, scenes(n));
        serial::Episodes episodes;
        for (std::int64_t e = 2; e <= 3; ++e) {
          auto bytes = vorlan_store::episode_bytes(scenes(n));
          ASSERT_TRUE(bytes);
          episodes.after.push_back(vorlan_store::StoredEpisode::make(e, std::move(*bytes)));
        }
        app.serial = std::move(episodes);
        (void)app.update(Message::toggle_board());
        (void)app.update(Message::set_board_scope(true));
        ASSERT_EQ(app.main_view, 1);
      },
      [](App& app) { return overview_cards(board::serial_board(app, 1000)); }, 300);
}

TEST(LongScreens, ThroughTheWindowTheReportAndTheComparisonBuildNoMoreRowsWhenLonger) {
  const Tags report = {Message::Tag::ReportGoToScene, Message::Tag::ReportNote,
                       Message::Tag::ReportNextCue};
  check_through_the_window(
      [](App& app, std::size_t n) {
        test::install(app, scenes(n));
        (void)app.update(Message::toggle_report());
      },
      [&](App& app) { return presses(app.view(), report); }, 300);
  check_through_the_window(
      [](App& app, std::size_t n) {
        auto script = scenes(n);
        auto old = script;
        for (std::size_t i = 0; i < old.blocks.size(); ++i)
          if (i % 4 == 1) old.blocks[i].text += " Or so it was, once.";
        test::install(app, std::move(script));
        app.compare =
            compare::Compare::make(1, "Draft", 0, std::move(old), app.editor.script.blocks);
      },
      [](App& app) { return presses(app.view(), {Message::Tag::CompareJump}); }, 300);
}

// In the window's runtime, a resize of the comparison scrolled down: the idle slices come on
// their own timer and measure every row, and the view is scrolled by what the rows above it grew,
// so that the row at its top stays where it showed. Neither the scroll nor the extent the slices
// correct counts as the writer's doing.
TEST(LongScreens, ThroughTheWindowTheSlicesMeasureTheRestAndTheTopRowStays) {
  const auto script = never_measured(scenes(300));
  Window window([&](App& app) { compare_screen().open(app, script); });
  window.idle(100);
  window.wheel(6000);
  window.send(toolkit::event::WindowResized{{1100, 768}, 1});
  const App& app = window.app();
  ASSERT_TRUE(shell::screen_rows_pending(app));
  const auto top_of = [&](std::size_t row) {
    float top = 0;
    for (std::size_t i = 0; i < row; ++i) top += app.compare_rows.pitches[i];
    return top;
  };
  std::size_t first = 0;
  while (top_of(first + 1) <= app.compare_rows.top) ++first;
  const float shown = top_of(first) - app.compare_rows.top;
  const float offset = app.screen_list.offset.y;
  const toolkit::Instant wheeled = app.last_activity;
  window.app().clock.pinned = *app.clock.pinned + std::chrono::minutes(5);
  for (int i = 0; i < 200 && shell::screen_rows_pending(app); ++i) window.idle(20);
  EXPECT_FALSE(shell::screen_rows_pending(app));
  EXPECT_EQ(app.last_activity, wheeled) << "the slices' scroll is no activity";
  // As the window's scrollable reports it: the scroll reached it.
  EXPECT_GT(app.screen_list.offset.y, offset) << "the rows above grew at 1100 px";
  EXPECT_NEAR(top_of(first) - app.compare_rows.top, shown, 0.01f);
}

// While the window's edge is dragged over the comparison, the idle slices wait for the size to
// hold: each frame of the drag measures only the rows in sight at its width, and the rest are
// measured once the window has kept its size a while.
TEST(LongScreens, ThroughTheWindowTheSlicesWaitForADragToEnd) {
  const auto script = never_measured(scenes(300));
  Window window([&](App& app) { compare_screen().open(app, script); });
  App& app = window.app();
  const auto idle_until_measured = [&] {
    for (int i = 0; i < 200 && shell::screen_rows_pending(app); ++i) {
      app.clock.pinned = *app.clock.pinned + std::chrono::seconds(1);
      window.idle(20);
    }
  };
  idle_until_measured();
  ASSERT_FALSE(shell::screen_rows_pending(app));
  const std::size_t before = ui::rows_laid_out();
  for (const float width : {1200.0f, 1100.0f, 1000.0f}) {
    window.send(toolkit::event::WindowResized{{width, 768}, 1});
    app.clock.pinned = *app.clock.pinned + std::chrono::milliseconds(16);
    window.idle(60);
  }
  EXPECT_TRUE(shell::screen_rows_pending(app));
  EXPECT_LT(ui::rows_laid_out() - before, 60u) << "only the rows in sight of each frame";
  idle_until_measured();
  EXPECT_FALSE(shell::screen_rows_pending(app)) << "measured once the size held";
}

// A drag of the window's edge over the board lays out again only texts of the cards in sight:
// fewer than its first frame did, and no more at four times the length.
TEST(LongScreens, ThroughTheWindowABoardResizeShapesNoMoreTextsWhenLonger) {
  std::vector<std::uint64_t> again;
  for (const std::size_t n : {150u, 600u}) {
    SCOPED_TRACE(n);
    const auto script = never_measured(scenes(n));
    Window window([&](App& app) {
      test::install(app, script);
      (void)app.update(Message::toggle_board());
    });
    ASSERT_EQ(window.app().main_view, 0);
    const std::uint64_t first = window.runtime().ui().shaped_paragraphs();
    for (const float width : {1362.0f, 1358.0f, 1370.0f}) {
      SCOPED_TRACE(width);
      const std::uint64_t before = window.runtime().ui().shaped_paragraphs();
      window.send(toolkit::event::WindowResized{{width, 768}, 1});
      again.push_back(window.runtime().ui().shaped_paragraphs() - before);
      EXPECT_LT(again.back(), first);
    }
  }
  ASSERT_EQ(again.size(), 6u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_LE(again[i + 3], again[i]) << "no more when longer";
}

}  // namespace
}  // namespace vorlan
