// The shown window, painted only where each frame changed, with its kept parts (the top bar, the
// rail's head, navigation, tabs, scene list, rows and progress, the format bar) laid out and
// drawn from what earlier frames kept: after every key, click and message through the runtime it
// shows what a whole frame of the same state shows, and what it shows follows the state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <toolkit/run.hpp>

#include <toolkit/layout_check.hpp>

#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../serial/serial_support.hpp"
#include "../support/app_support.hpp"
#include "interface/strings/strings.hpp"
#include "rail/rail.hpp"

namespace vorlan {
namespace {

namespace ev = toolkit::event;
using toolkit::NamedKey;
using vorlan_core::script::Block;
using K = vorlan_core::element::ElementKind;

class ShownWindow {
 public:
  // The window over the app as `setup` leaves it, shown and painting in software.
  explicit ShownWindow(const std::function<void(test::Booted&)>& setup) {
    test::qt_app();
    booted_ = test::boot_app();
    std::filesystem::create_directories(booted_->dir.path / "data" / "recovery");
    setup(*booted_);
    toolkit::Settings settings;
    settings.size = {1200, 800};
    settings.default_font = "Figtree";
    settings.default_text_size = 16;
    settings.fit_screen = false;
    settings.renderer = toolkit::Renderer::Raster;
    const auto before = QApplication::topLevelWidgets();
    program_ = std::make_unique<toolkit::Program<App, Message>>(settings, [&] {
      App app = std::move(booted_->app);
      return std::pair{std::move(app), Task::none()};
    });
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!before.contains(w)) host_ = w;
    EXPECT_NE(host_, nullptr);
    if (host_) host_->show();
    settle();
  }
  App& app() { return program_->app(); }
  toolkit::Runtime& runtime() { return program_->runtime(); }
  void settle() {
    runtime().pump();
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  void send(const toolkit::Event& e) {
    runtime().inject(e);
    settle();
  }
  void post(Message m) {
    runtime().post(std::move(m));
    settle();
  }
  void click(toolkit::Point p) {
    send(ev::PointerMoved{p});
    send(ev::PointerPressed{toolkit::MouseButton::Left, p, 1});
    send(ev::PointerReleased{toolkit::MouseButton::Left, p});
  }

  // The window as painted frame after frame matches a whole frame of its interface, and the texts
  // that whole frame draws, walking every part.
  std::vector<toolkit::TextReport> check() {
    if (!host_) return {};
    const QImage shown = host_->screen()
                             ->grabWindow(host_->winId())
                             .toImage()
                             .convertToFormat(QImage::Format_RGBA8888);
    auto& ui = runtime().ui();
    ui.report_draws(true);
    const QImage whole = test::to_qimage(runtime().grab()).convertToFormat(QImage::Format_RGBA8888);
    auto texts = ui.draw_report().texts;
    ui.report_draws(false);
    EXPECT_EQ(shown.size(), whole.size());
    EXPECT_TRUE(shown == whole) << "the window differs from a whole frame";
    shown_ = shown;
    return texts;
  }
  // The window as the last check found it.
  const QImage& shown() const { return shown_; }

 private:
  std::unique_ptr<test::Booted> booted_;
  std::unique_ptr<toolkit::Program<App, Message>> program_;
  QWidget* host_ = nullptr;
  QImage shown_;
};

ev::KeyPressed key(NamedKey k) {
  return {toolkit::Key::named_key(k), {}, "", std::nullopt, false};
}
ev::KeyPressed typed(std::string c) {
  return {toolkit::Key::of(c), {}, c, std::nullopt, false};
}

bool drawn(const std::vector<toolkit::TextReport>& texts, std::string_view said) {
  for (const auto& t : texts)
    if (t.text.find(said) != std::string::npos) return true;
  return false;
}

// The box of the first text drawn in the rail (at the window's start side) that says `said`.
std::optional<toolkit::Rect> in_rail(const std::vector<toolkit::TextReport>& texts,
                                     std::string_view said, const App& app) {
  for (const auto& t : texts)
    if (t.text.find(said) != std::string::npos && t.box.x < app.rail_width) return t.box;
  return std::nullopt;
}

// The colour most of the box of the short label (the scene's number) drawn before the rail's
// title `said` shows: the number's capsule, the scene's mark as the current one or not.
std::optional<QRgb> capsule_colour(const QImage& shown,
                                   const std::vector<toolkit::TextReport>& texts,
                                   std::string_view said, const App& app) {
  const auto title = in_rail(texts, said, app);
  if (!title) return std::nullopt;
  const float middle = title->y + title->height / 2;
  for (const auto& t : texts) {
    if (t.text.size() > 3 || t.box.x + t.box.width > title->x ||
        std::abs(t.box.y + t.box.height / 2 - middle) > 24)
      continue;
    std::map<QRgb, int> counts;
    for (int y = int(t.box.y) + 1; y < int(t.box.y + t.box.height) - 1; ++y)
      for (int x = int(t.box.x) + 1; x < int(t.box.x + t.box.width) - 1; ++x)
        ++counts[shown.pixel(x, y)];
    if (counts.empty()) continue;
    return std::ranges::max_element(counts, {}, [](const auto& c) { return c.second; })->first;
  }
  return std::nullopt;
}

vorlan_core::script::Script three_scenes() {
  vorlan_core::script::Script s;
  for (const char* place : {"HOUSE", "RIVER", "SCHOOL"}) {
    s.blocks.push_back(Block::make(K::SceneHeading, std::string("INT. ") + place + " - DAY"));
    for (int i = 0; i < 6; ++i)
      s.blocks.push_back(Block::make(K::Action, std::string("Rain falls on the ") + place +
                                                    " for the " + std::to_string(i) + " time."));
  }
  return s;
}

TEST(KeptFrames, KeysClicksAndSwitchesShowWholeFramesOfTheStateTheyMade) {
  ShownWindow w([](test::Booted& b) { test::install(b.app, three_scenes()); });
  App& app = w.app();
  auto texts = w.check();
  ASSERT_TRUE(drawn(texts, "RIVER"));

  struct Step {
    const char* name;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"caret moves", [&] { w.send(key(NamedKey::ArrowRight)); }},
      {"caret moves again", [&] { w.send(key(NamedKey::ArrowDown)); }},
      {"typed", [&] { w.send(typed("x")); }},
      {"a click on the pages",
       [&] {
         w.click({700, 300});
       }},
      {"caret moves after the click", [&] { w.send(key(NamedKey::ArrowLeft)); }},
      {"the window resized",
       [&] {
         w.runtime().resize_window({1000, 700});
         w.settle();
       }},
      {"dark", [&] { w.post(Message::set_appearance(2)); }},
      {"caret moves in the dark", [&] { w.send(key(NamedKey::ArrowRight)); }},
      {"light", [&] { w.post(Message::set_appearance(1)); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    texts = w.check();
  }

  // A click on a scene in the rail takes the caret there; the rail marks it, not the first.
  const auto current = capsule_colour(w.shown(), texts, "HOUSE", app);
  const auto other = capsule_colour(w.shown(), texts, "RIVER", app);
  ASSERT_TRUE(current && other);
  EXPECT_NE(*current, *other);
  const auto river = in_rail(texts, "RIVER", app);
  ASSERT_TRUE(river);
  // From here on nothing writes: a rail click, a caret move and a language switch leave the
  // script as it was.
  const std::vector<Block> written = app.editor.script.blocks;
  w.click({river->x + 4, river->y + river->height / 2});
  texts = w.check();
  EXPECT_EQ(app.active_scene(), 1u);
  EXPECT_EQ(capsule_colour(w.shown(), texts, "RIVER", app), current);
  EXPECT_EQ(capsule_colour(w.shown(), texts, "HOUSE", app), other);
  w.send(key(NamedKey::ArrowRight));
  texts = w.check();

  // Urdu: the top bar, the rail's head, navigation and tabs follow the language.
  w.post(Message::set_ui_language(1));
  texts = w.check();
  EXPECT_TRUE(drawn(texts, i18n::UR.scenes));
  EXPECT_FALSE(drawn(texts, i18n::EN.scenes));
  EXPECT_TRUE(drawn(texts, i18n::UR.search));
  w.send(key(NamedKey::ArrowRight));
  texts = w.check();
  w.post(Message::set_ui_language(0));
  texts = w.check();
  EXPECT_TRUE(drawn(texts, i18n::EN.search));
  EXPECT_EQ(app.editor.script.blocks, written);
}

// The top bar shows the document's title and the open episode as they change.
TEST(KeptFrames, TheTopBarFollowsTheTitleAndTheEpisode) {
  ShownWindow w([](test::Booted& b) {
    test::open_serial(b.app, b.dir.path);
    b.app.close_overlays();
    b.app.new_script_open = false;
  });
  App& app = w.app();
  const auto& strings = i18n::strings_for(app.ui_language);
  auto texts = w.check();
  EXPECT_TRUE(drawn(texts, "Monsoon"));
  EXPECT_TRUE(drawn(texts, strings.episode(app.ui_language, 1)));
  w.send(key(NamedKey::ArrowRight));
  texts = w.check();

  // Twice: the second while the script is already marked edited.
  for (const char* title : {"Second Monsoon", "Third Monsoon"}) {
    w.post(Message::set_title_field({0, title}));
    w.send(key(NamedKey::ArrowRight));
    texts = w.check();
    EXPECT_TRUE(drawn(texts, title));
  }

  w.post(Message::go_to_episode(2));
  texts = w.check();
  ASSERT_EQ(app.serial->open_number(), 3u);
  EXPECT_TRUE(drawn(texts, strings.episode(app.ui_language, 3)));
  EXPECT_FALSE(drawn(texts, strings.episode(app.ui_language, 1)));
  EXPECT_TRUE(drawn(texts, "HOUSE 3"));
  w.send(key(NamedKey::ArrowDown));
  texts = w.check();
}

}  // namespace
}  // namespace vorlan
