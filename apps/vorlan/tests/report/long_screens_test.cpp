// The report and the comparison of a long script build only the rows near what shows, the same
// few at twice the length, and keep the extent of every row, laid out in the window; and in the
// window's runtime, scrolled by the wheel, the overview of every episode, the report and the
// comparison build no more rows at twice the length.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <toolkit/run.hpp>
#include <vorlan_store/image.hpp>

#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "board/board_screen.hpp"
#include "compare/compare_screen.hpp"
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

using Tags = std::vector<Message::Tag>;

// The presses of a built tree that send one of `tags`: the rows built.
std::size_t presses(const toolkit::Element& e, const Tags& tags) {
  const std::optional<std::any>* press = nullptr;
  if (const auto* b = std::get_if<toolkit::ButtonProps>(&e.props)) press = &b->on_press;
  if (const auto* m = std::get_if<toolkit::MouseAreaProps>(&e.props)) press = &m->on_press;
  std::size_t n =
      press && *press && std::ranges::count(tags, std::any_cast<const Message&>(**press).tag) ? 1
                                                                                              : 0;
  for (const auto& child : e.children) n += presses(child, tags);
  return n;
}

// The height of what the scrollable `id` holds, as the window lays it out.
std::optional<float> scrolled_height(const toolkit::Element& e, const toolkit::LayoutNode& node,
                                     std::string_view id) {
  if (std::holds_alternative<toolkit::ScrollableProps>(e.props) && e.id == id)
    return node.children.at(0).bounds.height;
  for (std::size_t i = 0; i < e.children.size() && i < node.children.size(); ++i)
    if (auto h = scrolled_height(e.children[i], node.children[i], id)) return h;
  return std::nullopt;
}

struct Built {
  std::size_t rows = 0;
  float height = 0;
};

// The window's view laid out after a scroll report of a view `visible` high at `offset`.
Built built(App& app, std::string_view id, const Tags& tags, float offset, float visible,
            float height) {
  toolkit::Viewport viewport;
  viewport.bounds = {0, 44, app.window_size->width, visible};
  viewport.content = {app.window_size->width, height};
  viewport.offset.y = offset;
  (void)app.update(Message::screen_scrolled(viewport));
  toolkit::UserInterface ui(test::text_defaults());
  ui.resize(*app.window_size);
  const Element view = app.view();
  ui.rebuild(view);
  const auto extent = scrolled_height(view, ui.layout(), id);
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

// The report keeps its rows' heights from frame to frame: in a window made narrower (where the
// table folds its columns), then wide again, its extent is that of a report first shown there
// with every row built.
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
    EXPECT_NEAR(built(kept->app, "report", tags, 0, 700, 1e7f).height,
                built(fresh->app, "report", tags, 0, 1e7f, 1e7f).height, 0.5f);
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
  void send(const toolkit::Event& e) {
    program_->runtime().inject(e);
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

}  // namespace
}  // namespace vorlan
