// The command bar's arms: opening with the focus in its field, the highlight wrapping at both
// ends, Enter running the highlighted row, Escape handing the keys back to the page, and scene
// and page rows of a long script reaching past the first 255.
#include <gtest/gtest.h>
#include <QApplication>
#include <QWidget>

#include <toolkit/run.hpp>
#include <toolkit/text_glyphs.hpp>

#include <toolkit/ui.hpp>

#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "commands/command_bar.hpp"
#include "commands/command_bar_view.hpp"
#include "interface/theme/theme.hpp"
#include "interface/ui.hpp"

namespace vorlan {
namespace {

using commands::Code;
using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;
using vorlan_core::script::Script;
using Tag = Message::Tag;

// The widget operation a task carries, looking inside batches.
template <class Op>
const Op* find_op(const Task& task) {
  if (const auto* w = task.get<Task::Widget>()) return std::get_if<Op>(&w->op);
  if (const auto* b = task.get<Task::Batch>())
    for (const Task& t : b->tasks)
      if (const Op* op = find_op<Op>(t)) return op;
  return nullptr;
}

TEST(CommandBar, KeyboardOpensMovesRunsAndCloses) {
  auto b = test::boot_app();
  App& app = b->app;
  app.new_script_open = false;
  app.settings_open = true;

  // Ctrl+K: the bar opens empty, the settings popover closes, the field takes the keys.
  const Task opened = app.update(Message::open_command_bar());
  ASSERT_TRUE(app.command_bar);
  EXPECT_EQ(app.command_bar->query, "");
  EXPECT_FALSE(app.settings_open);
  const auto* focus = find_op<toolkit::op::Focus>(opened);
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->id, "command-input");

  // Up from the first row goes to the last; Down from the last comes back to the first.
  const std::size_t rows = app.filtered_commands().order.size();
  ASSERT_GT(rows, 62u);
  app.update(Message::command_move(-1));
  EXPECT_EQ(app.command_bar->row, rows - 1);
  app.update(Message::command_move(1));
  EXPECT_EQ(app.command_bar->row, 0u);
  app.update(Message::command_move(3));
  EXPECT_EQ(app.command_bar->row, 3u);

  // Typing starts again at the first row; a row past the list does nothing.
  app.update(Message::command_input("keyboard shortcuts"));
  EXPECT_EQ(app.command_bar->row, 0u);
  app.update(Message::command_run(std::size_t(500)));
  ASSERT_TRUE(app.command_bar);
  EXPECT_FALSE(app.shortcuts_open);

  // Enter runs the highlighted row: the bar closes and the page gets the keys back.
  const Task ran = app.update(Message::command_run(std::nullopt));
  EXPECT_FALSE(app.command_bar);
  EXPECT_TRUE(app.shortcuts_open);
  EXPECT_NE(find_op<toolkit::op::Unfocus>(ran), nullptr);

  // Escape closes the bar and gives the keys back to the page.
  app.update(Message::open_command_bar());
  ASSERT_TRUE(app.command_bar);
  app.update(Message::command_input("zzqx"));
  EXPECT_TRUE(app.filtered_commands().order.empty());
  app.update(Message::command_move(1));  // an empty list has nothing to move over
  EXPECT_EQ(app.command_bar->row, 0u);
  const Task closed = app.update(Message::close_overlays());
  EXPECT_FALSE(app.command_bar);
  EXPECT_NE(find_op<toolkit::op::Unfocus>(closed), nullptr);

  // With the bar closed, moving and running do nothing.
  app.update(Message::command_move(1));
  EXPECT_TRUE(app.update(Message::command_run(std::size_t(0))).is_none());
  EXPECT_FALSE(app.command_bar);
}

// The glyphs a text element is shaped into, in the order the shaper gave them.
std::vector<std::uint32_t> glyphs_of(toolkit::Element e) {
  toolkit::UserInterface ui(test::text_defaults());
  ui.resize({800, 100});
  ui.rebuild(toolkit::row({std::move(e)}));
  std::vector<std::uint32_t> ids;
  const auto& node = ui.layout().children.at(0);
  for (const auto& g : toolkit::glyphs(*node.paragraph, 0)) ids.push_back(g.id);
  return ids;
}

std::size_t joiners_in(const toolkit::Element& e) {
  std::size_t n = 0;
  for (const auto& span : ui::text_data(e).spans)
    for (std::size_t at = 0; (at = span.text.find("\u200D", at)) != std::string::npos; ++at) ++n;
  return n;
}

// Matched letters take the accent colour in either script; an Urdu word split by the colour
// keeps its joined forms, shaped as the plain title is.
TEST(CommandBar, TitlesEmphasiseTheMatchedLettersInEitherScript) {
  test::qt_app();
  const toolkit::Color ink{0, 0, 0, 1};
  const toolkit::Color accent = theme::p().accent_text;
  const struct {
    const char *title, *query, *emphasised;
  } cases[] = {
      {"Export PDF", "exp", "Exp"},
      {"محفوظ کریں", "محفوظ", "محفوظ"},
      {"محفوظ کریں", "مح", "مح"},  // the join inside the word is kept
      {"اردو میں", "ار", "ار"},    // alef joins nothing after it
      {"Interface in Urdu · اردو", "urdu", "Urdu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const toolkit::Element title = view::command_title(c.title, c.query, ink);
    std::string emphasised, all;
    for (const auto& span : ui::text_data(title).spans) {
      std::string text = span.text;
      for (const std::string_view mark : {"\u200D", "\u2009", "\u200F"})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
          text.erase(at, mark.size());
      if (span.color == accent) emphasised += text;
      all += text;
    }
    EXPECT_EQ(emphasised, c.emphasised);
    EXPECT_EQ(all, c.title);
    if (ui::has_arabic_script(c.title) && !ui::has_latin_letter(c.title)) {
      // The same glyphs as the plain title (no letter falls back to another form), and a
      // glyph of no ink for each joiner.
      std::vector<std::uint32_t> split = glyphs_of(title),
                                 whole = glyphs_of(ui::label(c.title, ink, 13));
      std::sort(split.begin(), split.end());
      std::sort(whole.begin(), whole.end());
      const std::size_t joiners = joiners_in(title);
      EXPECT_TRUE(std::includes(split.begin(), split.end(), whole.begin(), whole.end()));
      EXPECT_EQ(split.size(), whole.size() + joiners);
    }
  }
  // Without a match the title is the plain label.
  EXPECT_EQ(ui::text_data(view::command_title("محفوظ کریں", "zz", ink)).spans,
            ui::text_data(ui::label("محفوظ کریں", ink, 13)).spans);
}

TEST(CommandBar, ARowWhoseCodeNeedsMissingStateClosesTheBarAndDoesNothing) {
  auto b = test::boot_app();
  App& app = b->app;
  Script s;
  s.blocks = {Block::make(ElementKind::Action, "No scene yet.")};
  app.editor = vorlan_editor::Editor(std::move(s));
  app.update(Message::open_command_bar());
  app.update(Message::command_input("delete scene"));
  const auto f = app.filtered_commands();
  ASSERT_FALSE(f.order.empty());
  ASSERT_EQ(f.entry(f.order[0]).code, Code::of(68));
  const Task t = app.update(Message::command_run(std::nullopt));
  EXPECT_FALSE(app.command_bar);
  EXPECT_EQ(app.editor.script.blocks.size(), 1u);
  EXPECT_NE(find_op<toolkit::op::Unfocus>(t), nullptr);
}

TEST(CommandBar, MenuItemsRunLikeTheirButtons) {
  auto b = test::boot_app();
  App& app = b->app;
  app.new_script_open = false;
  app.update(Message::menu_action(menu::Command{Code::of(57)}));
  EXPECT_TRUE(app.shortcuts_open);
  app.update(Message::menu_action(menu::CommandBar{}));
  EXPECT_TRUE(app.command_bar);
  // A code whose state is missing gives an empty task.
  app.recents.clear();
  EXPECT_TRUE(app.update(Message::menu_action(menu::Command{Code::value(69, 0)})).is_none());
}

class LongScript : public ::testing::Test {
 protected:
  void SetUp() override {
    b_ = test::boot_app();
    Script s;
    for (int i = 1; i <= 320; ++i) {
      s.blocks.push_back(
          Block::make(ElementKind::SceneHeading, "INT. ROOM " + std::to_string(i) + " - DAY"));
      s.blocks.push_back(Block::make(ElementKind::Action, "Someone waits."));
    }
    s.settings.scene_per_page = true;
    app().editor = vorlan_editor::Editor(std::move(s));
    app().retypeset();
    app().update(Message::open_command_bar());
  }
  App& app() { return b_->app; }
  std::unique_ptr<test::Booted> b_;
};

TEST_F(LongScript, SceneThreeHundredIsFoundAndReached) {
  app().update(Message::command_input("room 300"));
  const auto f = app().filtered_commands();
  ASSERT_FALSE(f.order.empty());
  const auto& top = f.entry(f.order[0]);
  EXPECT_EQ(top.title, "INT. ROOM 300 - DAY");
  EXPECT_EQ(top.code, Code::value(70, 299));
  const auto m = app().command_message(top.code);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->tag, Tag::GoToScene);
  EXPECT_EQ(m->get<Tag::GoToScene>(), 299u);
  app().update(Message::command_run(std::nullopt));
  EXPECT_FALSE(app().command_bar);
}

// The scenes' rows are made once for a revision of the script: the letters typed share them, and
// the rows shown are those of the whole list filtered as one, in either language. An edit makes
// them again, with the heading as it now reads.
TEST_F(LongScript, SceneRowsAreMadeOnceARevisionAndFilterAsTheWholeList) {
  const auto whole = [&] {
    const auto other = app().is_urdu() ? i18n::UiLang::English : i18n::UiLang::Urdu;
    const auto own = app().command_entries_in(app().ui_language);
    const auto order =
        commands::filter_with(own, app().command_entries_in(other), app().command_bar->query);
    std::vector<std::pair<std::string, Code>> rows;
    for (const auto i : order) rows.emplace_back(own[i].title, own[i].code);
    return rows;
  };
  const auto shown = [&] {
    const auto f = app().filtered_commands();
    std::vector<std::pair<std::string, Code>> rows;
    for (const auto i : f.order) rows.emplace_back(f.entry(i).title, f.entry(i).code);
    return rows;
  };
  const auto made = app().scene_entries();
  ASSERT_EQ(made->entries.size(), 320u);
  for (const char* query : {"", "r", "ro", "room 3", "zoom", "d"}) {
    SCOPED_TRACE(query);
    app().update(Message::command_input(query));
    EXPECT_EQ(shown(), whole());
    EXPECT_EQ(app().scene_entries(), made);
  }
  app().update(Message::set_ui_language(1));
  if (!app().command_bar) app().update(Message::open_command_bar());
  app().update(Message::command_input("ro"));
  EXPECT_EQ(shown(), whole());
  EXPECT_EQ(app().scene_entries(), made);

  app().editor.set_focus(0, 0, false);
  app().editor.insert_text("x");
  const auto again = app().scene_entries();
  EXPECT_NE(again, made);
  EXPECT_EQ(again->entries[0].title, "XINT. ROOM 1 - DAY");
  EXPECT_EQ(shown(), whole());
}

// A letter typed in the bar, through the window's key path, shapes no row title again: the rows
// whose highlighted letters change are only recoloured. What stays to shape is the field's text
// and the few rows new to the list.
TEST(CommandBar, ALetterShapesNoTitleAgainForItsHighlight) {
  test::qt_app();
  auto booted = test::boot_app();
  toolkit::Settings settings;
  settings.size = {1360, 880};
  settings.show_window = false;
  settings.fit_screen = false;
  toolkit::Program<App, Message> program(settings, [&] {
    App app = std::move(booted->app);
    app.new_script_open = false;
    Script s;
    for (int i = 1; i <= 40; ++i)
      s.blocks.push_back(
          Block::make(ElementKind::SceneHeading, "INT. ROOM " + std::to_string(i) + " - DAY"));
    test::install(app, std::move(s));
    return std::pair{std::move(app), Task::none()};
  });
  auto& rt = program.runtime();
  rt.inject(toolkit::event::WindowResized{{1360, 880}, 1});
  rt.post(Message::open_command_bar());
  rt.pump();
  const auto letter = [&](const std::string& c) {
    rt.inject(toolkit::event::KeyPressed{toolkit::Key::of(c), {}, c, std::nullopt, false});
    rt.pump();
  };
  letter("r");
  letter("o");
  ASSERT_TRUE(program.app().command_bar);
  ASSERT_EQ(program.app().command_bar->query, "ro");
  // The rows shown stay those of the rooms while their highlight grows to "room".
  for (const char* c : {"o", "m"}) {
    SCOPED_TRACE(c);
    const std::uint64_t before = rt.ui().shaped_paragraphs();
    letter(c);
    EXPECT_LE(rt.ui().shaped_paragraphs() - before, 2u);
  }
  EXPECT_EQ(program.app().command_bar->query, "room");
}

TEST_F(LongScript, PageNumbersAboveAByteGetTheirRowFirst) {
  ASSERT_GE(app().document.pages.size(), 300u);
  app().update(Message::command_input("p. 300"));
  const auto f = app().filtered_commands();
  ASSERT_FALSE(f.order.empty());
  const auto& top = f.entry(f.order[0]);
  EXPECT_EQ(top.title, "Go to page 300");
  EXPECT_EQ(top.code, Code::page(300));
  EXPECT_EQ(app().command_message(top.code)->get<Tag::GoToPage>(), 300u);

  // "300" alone: the page row first, above the scene whose heading holds the digits.
  app().update(Message::command_input("300"));
  const auto g = app().filtered_commands();
  ASSERT_GE(g.order.size(), 2u);
  EXPECT_EQ(g.entry(g.order[0]).code, Code::page(300));
  EXPECT_EQ(g.entry(g.order[1]).code.op, 70);

  // No page of that number: no page row, and the query is scored like any other text.
  app().update(Message::command_input("9999"));
  for (const auto i : app().filtered_commands().order)
    EXPECT_NE(app().filtered_commands().entry(i).code.op, 62);

  // Urdu digits, in the Urdu interface.
  app().update(Message::set_ui_language(1));
  if (!app().command_bar) app().update(Message::open_command_bar());
  app().update(Message::command_input("ص ۳۰۰"));
  const auto u = app().filtered_commands();
  ASSERT_FALSE(u.order.empty());
  EXPECT_EQ(u.entry(u.order[0]).title, "صفحہ ۳۰۰ پر جائیں");
}

// The absolute bounds, as laid out before any scrolling, of the element with an id.
std::optional<toolkit::Rect> bounds_of(const toolkit::Tree& tree, const toolkit::LayoutNode& node,
                                       std::string_view id, toolkit::Point origin = {}) {
  const toolkit::Point at{origin.x + node.bounds.x, origin.y + node.bounds.y};
  if (tree.id == id) return toolkit::Rect{at.x, at.y, node.bounds.width, node.bounds.height};
  for (std::size_t i = 0; i < std::min(tree.children.size(), node.children.size()); ++i)
    if (auto r = bounds_of(tree.children[i], node.children[i], id, at)) return r;
  return std::nullopt;
}

// `n` scenes, each a numbered room and a line of action.
Script rooms(int n) {
  Script s;
  for (int i = 1; i <= n; ++i) {
    s.blocks.push_back(
        Block::make(ElementKind::SceneHeading, "INT. ROOM " + std::to_string(i) + " - DAY"));
    s.blocks.push_back(Block::make(ElementKind::Action, "Someone waits."));
  }
  return s;
}

// In the window's runtime, with 300 scenes: whichever way the highlight goes, wrapping at either
// end or past the rows drawn, with a query or without, the highlighted row is drawn in sight.
TEST(CommandBarWindow, TheHighlightedRowIsAlwaysDrawnInSight) {
  test::qt_app();
  auto booted = test::boot_app();
  Script s = rooms(300);
  toolkit::Program<App, Message> program(toolkit::Settings{}, [&] {
    App app = std::move(booted->app);
    test::install(app, std::move(s));
    return std::pair{std::move(app), Task::none()};
  });
  auto& runtime = program.runtime();
  App& app = program.app();
  runtime.pump();
  const auto key = [&](toolkit::NamedKey k) {
    runtime.inject(
        toolkit::event::KeyPressed{toolkit::Key::named_key(k), {}, "", std::nullopt, false});
    runtime.pump();
  };
  const auto in_sight = [&](const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(app.command_bar);
    const auto& ui = runtime.ui();
    const auto list = bounds_of(ui.tree(), ui.layout(), "command-rows");
    const auto row =
        bounds_of(ui.tree(), ui.layout(), "command-row-" + std::to_string(app.command_bar->row));
    ASSERT_TRUE(list);
    ASSERT_TRUE(row) << "row " << app.command_bar->row << " is not drawn";
    const float offset = app.popover_list.offset.y;
    EXPECT_GE(row->y - offset, list->y - 0.5f) << "row " << app.command_bar->row;
    EXPECT_LE(row->bottom() - offset, list->bottom() + 0.5f) << "row " << app.command_bar->row;
  };

  runtime.post(Message::open_command_bar());
  runtime.pump();
  const std::size_t rows = app.filtered_commands().order.size();
  ASSERT_GT(rows, 300u);
  key(toolkit::NamedKey::ArrowUp);
  EXPECT_EQ(app.command_bar->row, rows - 1);
  in_sight("up from the first row");
  for (int i = 0; i < 70; ++i) {
    key(toolkit::NamedKey::ArrowUp);
    in_sight("up " + std::to_string(i));
  }
  for (int i = 0; i < 71; ++i) {
    key(toolkit::NamedKey::ArrowDown);
    in_sight("down " + std::to_string(i));
  }
  EXPECT_EQ(app.command_bar->row, 0u) << "wrapped to the first row";

  runtime.post(Message::command_input("room"));
  runtime.pump();
  ASSERT_GT(app.filtered_commands().order.size(), 61u);
  in_sight("typed");
  for (int i = 0; i < 65; ++i) {
    key(toolkit::NamedKey::ArrowDown);
    in_sight("room, down " + std::to_string(i));
  }
  // Enter runs the row in sight.
  const std::size_t chosen = app.command_bar->row;
  const auto f = app.filtered_commands();
  const auto code = f.entry(f.order[chosen]).code;
  ASSERT_EQ(code.op, 70);
  key(toolkit::NamedKey::Enter);
  EXPECT_FALSE(app.command_bar);
  EXPECT_EQ(commands::current_scene(app), std::size_t(code.int_value()));
}

// Through the window's runtime, with the application's view counted as the runtime builds it: a
// letter typed into the bar, and Backspace, each build the view once (the list's report of its
// new extent posts nothing) and paint less than the list's box, and what the bar reads of the
// list still matches the list drawn.
TEST(CommandBarWindow, ALetterBuildsTheViewOnce) {
  test::qt_app();
  auto booted = test::boot_app();
  Script s = rooms(300);
  App app = std::move(booted->app);
  test::install(app, std::move(s));
  std::size_t views = 0;
  toolkit::Runtime* rt = nullptr;
  toolkit::Runtime::Hooks hooks;
  hooks.update = [&](std::any m) {
    if (auto* message = std::any_cast<Message>(&m))
      toolkit::execute(*rt, app.update(std::move(*message)));
  };
  hooks.view = [&] {
    ++views;
    return std::as_const(app).view();
  };
  hooks.theme = [&] { return std::as_const(app).theme(); };
  hooks.subscriptions = [&] { return toolkit::erase<Message>(std::as_const(app).subscription()); };
  const auto windows = QApplication::topLevelWidgets();
  toolkit::Runtime runtime(toolkit::Settings{}, std::move(hooks));
  rt = &runtime;
  // Shown, so that its frames are painted, each where it changed.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!windows.contains(w)) w->show();
  const auto pump = [&] {
    runtime.pump();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  };
  pump();
  runtime.post(Message::open_command_bar());
  pump();
  ASSERT_TRUE(app.command_bar);

  const auto list_matches = [&](const std::string& what) {
    SCOPED_TRACE(what);
    const auto& ui = runtime.ui();
    const auto list = bounds_of(ui.tree(), ui.layout(), "command-rows");
    ASSERT_TRUE(list);
    EXPECT_FLOAT_EQ(app.popover_list.bounds.height, list->height);
    EXPECT_EQ(app.popover_list.offset.y, 0);
    // The list overflows: its rows fill what the scroll bar's strip of 10 leaves, inside the
    // list's padding of 8.
    const auto row = bounds_of(ui.tree(), ui.layout(), "command-row-0");
    ASSERT_TRUE(row);
    EXPECT_NEAR(row->right(), list->right() - 10 - 8, 0.5f);
    EXPECT_NEAR(row->x, list->x + 8, 0.5f);
  };
  list_matches("opened");
  const struct {
    toolkit::event::KeyPressed key;
    const char* query;
  } keys[] = {
      {{toolkit::Key::of("r"), {}, "r", std::nullopt, false}, "r"},
      {{toolkit::Key::of("o"), {}, "o", std::nullopt, false}, "ro"},
      {{toolkit::Key::named_key(toolkit::NamedKey::Backspace), {}, "", std::nullopt, false}, "r"},
  };
  // The scenes' rows were made for the list just opened; no letter makes them again.
  const auto scenes = app.command_scenes;
  ASSERT_TRUE(scenes);
  for (const auto& k : keys) {
    SCOPED_TRACE(k.query);
    const std::size_t before = views;
    const std::uint64_t painted = runtime.pixels_painted();
    runtime.inject(k.key);
    pump();
    ASSERT_TRUE(app.command_bar);
    EXPECT_EQ(app.command_bar->query, k.query);
    EXPECT_EQ(views - before, 1u);
    // The letter paints the field and the rows' marks, titles and pages, not the gaps between
    // them nor the rest of the window.
    const auto list = bounds_of(runtime.ui().tree(), runtime.ui().layout(), "command-rows");
    ASSERT_TRUE(list);
    const std::uint64_t letter = runtime.pixels_painted() - painted;
    EXPECT_GT(letter, 0u);
    EXPECT_LT(double(letter), 0.75 * double(list->width) * double(list->height));
    EXPECT_EQ(app.command_scenes, scenes);
    list_matches(k.query);
  }
}

}  // namespace
}  // namespace vorlan
