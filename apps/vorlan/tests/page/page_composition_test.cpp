// The composition and the read-through player over a feature-length script, in the window's
// runtime at the sizes, interface sizes, languages and themes writers use: the input method's
// events go the way the window delivers them (toolkit event, runtime, update); each window is
// drawn whole, its layout checked, and saved to build/screens/.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <toolkit/layout_check.hpp>
#include <toolkit/run.hpp>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "../support/controls_support.hpp"
#include "../support/real_content.hpp"
#include "editing/pointer.hpp"
#include "interface/face_check.hpp"
#include "interface/faces.hpp"
#include "interface/strings/strings.hpp"
#include "page/canvas.hpp"
#include "readthrough/lines.hpp"
#include "readthrough/readthrough.hpp"

namespace vorlan {
namespace {

namespace ev = toolkit::event;
using vorlan_core::script::ElementKind;

const char* const kThemes[] = {"light", "dark", "sepia"};

// The look's window in logical pixels: its pixels at the interface size.
toolkit::Size logical(const test::RealLook& look) {
  const float scale = look.scale();
  return {float(look.width) / scale, float(look.height) / scale};
}

struct Drawn {
  QImage image;
  toolkit::DrawReport report;
};

// The application in its (hidden) window at a look, in one of the three themes (0 light, 1 dark,
// 2 sepia), with the feature-length script of the look's language open.
class LookWindow {
 public:
  LookWindow(const test::RealLook& look, int theme) : look_(look) {
    test::qt_app();
    booted_ = test::boot_app();
    const toolkit::Size size = logical(look);
    toolkit::Settings settings;
    settings.size = size;
    settings.default_font = "Figtree";
    settings.default_text_size = 16;
    settings.show_window = false;
    settings.fit_screen = false;
    program_ = std::make_unique<toolkit::Program<App, Message>>(settings, [&] {
      App app = std::move(booted_->app);
      app.new_script_open = false;
      test::use_look(app, look);
      // The canvas alone beside the window's edges; the rail has screens of its own.
      app.rail_shown = false;
      app.update(Message::set_appearance(std::uint8_t(theme == 0 ? 1 : theme == 1 ? 2 : 3)));
      return std::pair{std::move(app), Task::none()};
    });
    send(ev::WindowResized{size, look.ratio});
  }
  App& app() { return program_->app(); }
  toolkit::Runtime& runtime() { return program_->runtime(); }
  void send(const toolkit::Event& e) {
    runtime().inject(e);
    runtime().pump();
  }
  void pump() { runtime().pump(); }

  // Puts the caret at `offset` in `block` and scrolls its line to `y` pixels from the canvas's
  // top.
  toolkit::Rect caret_at(std::size_t block, std::size_t offset, float y) {
    app().editor.set_focus(block, offset, false);
    send(ev::WindowFocused{});
    const auto first = editing::ime_caret_rect(app());
    EXPECT_TRUE(first);
    const float to = std::max(first.value_or(toolkit::Rect{}).y + app().scroll_y - y, 0.0f);
    runtime().operate(toolkit::op::ScrollTo{"pages", std::nullopt, to});
    pump();
    return editing::ime_caret_rect(app()).value_or(toolkit::Rect{});
  }

  // The window as it draws itself, its layout checked, saved under `name`.
  Drawn shot(const std::string& name) {
    pump();
    auto& ui = runtime().ui();
    ui.report_draws(true);
    runtime().repaint_all();
    Drawn d;
    d.image = test::to_qimage(runtime().grab());
    d.report = ui.draw_report();
    ui.report_draws(false);
    const toolkit::LayoutCheckOptions options = ui::face_check();
    for (const auto& fault : toolkit::check_layout(d.report, options))
      ADD_FAILURE() << name << " layout: " << toolkit::describe(fault);
    test::save_screen(d.image, name);
    return d;
  }

  // Where the canvas stands in the window, in logical pixels.
  toolkit::Point canvas_origin() {
    const float rail = app().rail_shown && !app().focus_mode ? app().rail_width + 1 : 0;
    return {app().is_urdu() ? 0.0f : rail, 44};
  }

 private:
  test::RealLook look_;
  std::unique_ptr<test::Booted> booted_;
  std::unique_ptr<toolkit::Program<App, Message>> program_;
};

// The first text drawn that holds `text` and nothing else but marks of direction and space.
const toolkit::TextReport* drawn_text(const toolkit::DrawReport& r, std::string_view text) {
  for (const auto& t : r.texts) {
    const auto at = t.text.find(text);
    if (at != std::string::npos && t.text.size() - text.size() <= 6) return &t;
  }
  return nullptr;
}

// An opaque box drawn after the text, over its ink.
bool covered(const toolkit::DrawReport& r, const toolkit::TextReport& t) {
  return std::ranges::any_of(r.covers, [&](const toolkit::CoverReport& c) {
    const toolkit::Rect over = c.bounds.intersection(t.ink);
    return c.order > t.order && !c.fade && !c.bar_of && over.width > 0 && over.height > 0;
  });
}

// The first dialogue block at or after `from`.
std::size_t dialogue_after(const App& app, std::size_t from) {
  const auto& blocks = app.editor.script.blocks;
  for (std::size_t b = from; b < blocks.size(); ++b)
    if (blocks[b].kind == ElementKind::Dialogue) return b;
  return from;
}

// A word being composed, in each language's dialogue line, at the line's end, at its start and
// at the foot of the canvas where the bars are: it hides no word of the script but those after
// the caret on its own line (where there are some), standing in the line itself at its end, and
// over the line when the line is under the bottom bar; it
// reaches from the caret into the line, leftwards in Urdu; it is drawn over the bars, clear of
// the bottom bar, and nothing covers it.
TEST(PageComposition, TheCompositionHidesNoLineOfTheScriptInEveryLook) {
  const auto looks = test::real_looks();
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const auto& look = looks[i];
    const int theme = int(i % 3);
    SCOPED_TRACE(look.name() + " " + kThemes[theme]);
    LookWindow w(look, theme);
    const std::string word = look.urdu ? "کراچی" : "Karachi";
    const std::size_t block = dialogue_after(w.app(), 40);
    const float height = w.app().viewport_height;
    struct Place {
      const char* name;
      bool at_end;
      bool foot;
    };
    for (const Place place :
         {Place{"end", true, false}, Place{"middle", false, false}, Place{"foot", false, true}}) {
      const std::size_t offset = place.at_end ? w.app().editor.script.blocks[block].text.size() : 0;
      const toolkit::Rect caret =
          w.caret_at(block, offset, place.foot ? height - 56 : height * 0.4f);
      w.send(ev::ImeOpened{});
      w.send(ev::ImePreedit{word, std::nullopt});
      ASSERT_EQ(w.app().preedit, word) << "the composition reached the application";
      const std::string name =
          "composition-" + look.name() + "-" + kThemes[theme] + "-" + place.name;
      const Drawn d = w.shot(name);
      const auto* bubble = drawn_text(d.report, word);
      ASSERT_TRUE(bubble) << name;
      const toolkit::Point at = w.canvas_origin();
      const float x = at.x + caret.x, top = at.y + caret.y, bottom = top + caret.height;
      const auto lines = editing::text_near_caret(w.app());
      ASSERT_GT(lines.size(), 2u) << name;
      if (place.foot) {
        EXPECT_LE(bubble->ink.bottom(), top) << name << ": over the caret's line";
      }
      for (const auto& line : lines) {
        if (place.foot) break;  // the caret's line is under the bottom bar: the bubble goes over
        const toolkit::Rect over = line.translated({at.x, at.y}).intersection(bubble->ink);
        if (over.width <= 1 || over.height <= 1) continue;
        const bool own_line = std::abs(line.y + at.y - top) < 1;
        EXPECT_TRUE(own_line) << name << ": hides a line at y " << line.y + at.y;
        if (!own_line) continue;
        EXPECT_FALSE(place.at_end) << name << ": hides its own line before the caret";
        if (look.urdu)
          EXPECT_LE(over.right(), x + 1) << name << ": hides words before the caret";
        else
          EXPECT_GE(over.x, x - 1) << name << ": hides words before the caret";
      }
      if (place.at_end) {
        EXPECT_GE(bubble->box.y, top - 1) << name << ": in the caret's line";
        EXPECT_LE(bubble->box.bottom(), bottom + 1) << name << ": in the caret's line";
      }
      // Clear of the bottom bar (its pill's padding below the text).
      EXPECT_LE(bubble->box.bottom() + 2, at.y + height - 62) << name;
      if (look.urdu) {
        EXPECT_LE(bubble->ink.right(), x + 8) << name << ": from the caret into the line";
        EXPECT_GE(bubble->ink.right(), x - 16) << name;
      } else {
        EXPECT_GE(bubble->ink.x, x - 8) << name << ": from the caret into the line";
        EXPECT_LE(bubble->ink.x, x + 16) << name;
      }
      EXPECT_FALSE(covered(d.report, *bubble)) << name;
      const auto* bar = drawn_text(d.report, look.urdu ? "مکالمہ" : "Dialogue");
      ASSERT_TRUE(bar) << name << ": the format bar is shown";
      EXPECT_GT(bubble->order, bar->order) << name << ": drawn over the format bar";
      // The commit ends the composition: the bubble goes, the word is typed.
      w.send(ev::ImeCommit{word});
      w.send(ev::ImeClosed{});
      EXPECT_FALSE(w.app().preedit);
      const std::string& typed = w.app().editor.script.blocks[block].text;
      EXPECT_TRUE(place.at_end ? typed.ends_with(word) : typed.starts_with(word)) << name;
      EXPECT_EQ(test::text_in(w.app().view()).find(word), std::string::npos) << "no bubble";
      w.runtime().post(Message::undo());
      w.pump();
      EXPECT_EQ(w.app().editor.script.blocks[block].text.find(word), std::string::npos) << name;
    }
  }
}

// The read-through player lies in the canvas under the completion list and the find bar: a
// list of names offered at a cue just above the player is drawn over the player's card, and
// nothing covers the list or the find bar.
TEST(PageComposition, ThePlayerStandsUnderTheCompletionListAndTheFindBar) {
  const auto looks = test::real_looks();
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const auto& look = looks[i];
    const int theme = int((i + 1) % 3);
    SCOPED_TRACE(look.name() + " " + kThemes[theme]);
    LookWindow w(look, theme);
    const auto& blocks = w.app().editor.script.blocks;
    std::size_t cue = 40;
    while (cue < blocks.size() && blocks[cue].kind != ElementKind::Character) ++cue;
    ASSERT_LT(cue, blocks.size());
    const std::string name = blocks[cue].text;
    w.caret_at(cue, name.size(), w.app().viewport_height - 300);
    w.runtime().post(Message::open_find());
    w.runtime().post(Message::find_input(look.urdu ? "خط" : "letter"));
    w.pump();
    ASSERT_TRUE(w.app().find);
    // A run prepared at the caret, and the names a cue offers.
    readthrough::Session session;
    session.lines = readthrough::lines::lines(w.app().editor.script, cue, blocks.size());
    session.id = 1;
    session.end = session.lines.size();
    w.app().read_through.session = std::move(session);
    const std::string offered =
        look.urdu ? test::kUrduLongCharacter : std::string(test::kLongCharacter);
    w.app().completion = vorlan_editor::complete::Completion{
        {offered, look.urdu ? "انسپکٹر جمشید علی خان درانی" : "INSPECTOR JAMSHED ALI KHAN DURRANI"},
        cue,
        {0, name.size()}};
    w.send(ev::WindowFocused{});
    const std::string shot_name = "player-under-lists-" + look.name() + "-" + kThemes[theme];
    const Drawn d = w.shot(shot_name);
    const auto& s = i18n::strings_for(w.app().ui_language);
    const auto* player = drawn_text(d.report, s.read_aloud);
    const auto* listed = drawn_text(d.report, offered);
    const auto* query = drawn_text(d.report, s.filter_headings);  // the find bar's scope
    ASSERT_TRUE(player && listed && query) << shot_name;
    EXPECT_GT(listed->order, player->order) << shot_name;
    EXPECT_GT(query->order, player->order) << shot_name;
    EXPECT_FALSE(covered(d.report, *listed)) << shot_name;
    EXPECT_FALSE(covered(d.report, *query)) << shot_name;
  }
}

}  // namespace
}  // namespace vorlan
