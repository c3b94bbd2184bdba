// The find bar (with matches, with none, over a serial with Every episode), the completion list,
// the rename card and the right-click menu drawn in the whole window, English and Urdu.
// Screenshots go to screens/; each is checked against the same window without the layer.
#include <gtest/gtest.h>

#include <QImage>

#include <vorlan_store/image.hpp>

#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "../support/window_shot.hpp"
#include "interface/theme/theme.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;
using vorlan_core::script::Block;
using vorlan_core::script::Script;

constexpr int kWidth = 1200, kHeight = 800;

// Both pictures of a shot come through here at one fixed size, which changed() relies on: it clips
// to the first image only and reads the same coordinates from the second.
QImage render(const App& app) {
  return test::window_shot(app, kWidth, kHeight);
}

// Pixels of the rectangle where two images differ clearly.
int changed(const QImage& a, const QImage& b, QRect r) {
  int n = 0;
  r = r.intersected(a.rect());
  // QRect's right() and bottom() name the last pixel inside the rectangle, so both loops include
  // them.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      // The three channel differences are summed and must exceed 60: white against 235, 235, 235
      // gives exactly 60 and is not counted, against 234, 234, 234 it gives 63 and is.
      if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
              std::abs(p.blue() - q.blue()) >
          60)
        ++n;
    }
  return n;
}

// Both languages keep the same six blocks in the same order, because the shots address them by
// index: block 2 is the first cue, the name the rename shot uses, and block 5 is the last line of
// dialogue.
Script scene(bool urdu) {
  Script s;
  if (urdu) {
    s.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
    s.blocks = {Block::make(K::SceneHeading, "اندرونی۔ گھر – رات"),
                Block::make(K::Action, "بارش کھڑکیوں پر برس رہی ہے۔ گھر میں اندھیرا ہے۔"),
                Block::make(K::Character, "سلیم"),
                Block::make(K::Dialogue, "آج رات ہم چلے جائیں گے۔"),
                Block::make(K::Character, "سارہ"),
                Block::make(K::Dialogue, "گھر چھوڑ کر؟")};
  } else {
    s.blocks = {Block::make(K::SceneHeading, "INT. HOUSE - NIGHT"),
                Block::make(K::Action, "Rain on the windows. The house is dark."),
                Block::make(K::Character, "MAYA"),
                Block::make(K::Dialogue, "We leave tonight."),
                Block::make(K::Character, "OMAR"),
                Block::make(K::Dialogue, "And the house?")};
  }
  return s;
}

struct Shot {
  const char* name;
  void (*open)(App&, bool urdu);
  // Where the layer stands, in the English window; mirrored for Urdu when `mirrors`.
  QRect area;
  // Needed only for an area at one side; a centred or full-width one would mirror onto itself.
  bool mirrors = true;
};

void search(App& app, bool urdu, const char* en, const char* ur, bool replace) {
  (void)app.update(Message::open_find(replace));
  (void)app.update(Message::find_input(urdu ? ur : en));
}

// Puts the open script third of five: ids 1 and 2 go before it, 3 and 4 after. It takes id 5, so
// no id repeats, and the next free one is 6. The stored episodes hold the same scene, so a query
// found in the open script is found in them too.
void serial_of(App& app, bool urdu) {
  serial::Episodes eps;
  for (std::int64_t id = 1; id <= 4; ++id) {
    auto bytes = vorlan_store::episode_bytes(scene(urdu));
    (id < 3 ? eps.before : eps.after).push_back(vorlan_store::StoredEpisode::make(id, *bytes));
  }
  eps.open_id = 5;
  eps.next_id = 6;
  app.serial = std::move(eps);
}

const Shot kShots[] = {
    {"find-matches",
     [](App& a, bool urdu) { search(a, urdu, "house", "گھر", true); },
     {kWidth - 16 - 420, 44 + 16, 420, 120}},
    {"find-none",
     [](App& a, bool urdu) { search(a, urdu, "castle", "محل", false); },
     {kWidth - 16 - 420, 44 + 16, 420, 70}},
    {"find-every-episode",
     [](App& a, bool urdu) {
       // The serial has to be in place before the scope is widened, or there would be no other
       // episodes to count.
       serial_of(a, urdu);
       search(a, urdu, "house", "گھر", false);
       (void)a.update(Message::set_find_scope(true));
     },
     {kWidth - 16 - 420, 44 + 16, 420, 100}},
    {"completion",
     [](App& a, bool) {
       const std::size_t end = a.editor.script.blocks[5].text.size();
       a.editor.set_selection(5, end, 5, end);  // a new cue after the last line
       a.editor.enter();
       a.editor.set_kind(K::Character);
       // Taken after the new cue is made, so that after_change compares across the typed letter
       // alone. That letter begins a name already in the scene, MAYA in English.
       const auto was = editing::before(a);
       a.editor.insert_text(
           a.editor.script.settings.language == vorlan_core::lang::ScriptLanguage::Urdu ? "س"
                                                                                        : "M");
       (void)editing::after_change(a, was);
     },
     {0, 44, kWidth, kHeight - 44},
     false},
    {"rename",
     [](App& a, bool urdu) { (void)a.update(Message::start_rename(urdu ? "سلیم" : "MAYA")); },
     {(kWidth - 340) / 2, 140, 340, 200},
     false},
    {"context-menu",
     [](App& a, bool) {
       // The click lands on the first cue, one character in and halfway down the caret's height,
       // so it hits the text whatever the layout gives.
       a.editor.set_selection(2, 0, 2, 0);
       const auto caret = a.document.caret(2, 1);
       (void)a.update(Message::open_context_menu(
           {{caret->x, (caret->top + caret->bottom) / 2}, std::size_t(caret->page)}));
     },
     {0, 44, kWidth, kHeight - 44},
     false},
};

TEST(FindScreens, EachLayerIsDrawnInEnglishAndUrdu) {
  test::qt_app();
  for (const auto& shot : kShots)
    for (const bool urdu : {false, true}) {
      // Each picture gets a freshly booted application, so a layer, query or serial from one shot
      // can't show in the next.
      auto b = test::boot_app();
      App& app = b->app;
      app.new_script_open = false;
      app.rail_shown = false;
      app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
      app.viewport_width = kWidth;
      // The same 44 is the top of the full-window areas above, which leaves 756 for the page.
      app.viewport_height = kHeight - 44;
      (void)app.update(Message::set_ui_language(urdu ? 1 : 0));
      app.appearance = urdu ? 3 : 1;
      app.set_document(scene(urdu), std::nullopt, std::nullopt);
      app.render_visible();
      const std::string name = std::string(shot.name) + (urdu ? "-ur" : "-en");
      SCOPED_TRACE(name);
      // Must be drawn before the layer opens, since opening it changes this same application.
      const QImage bare = render(app);
      shot.open(app, urdu);
      const QImage image = render(app);
      test::save_screen(image, name);
      QRect area = shot.area;
      // Keeps the same margin on the other side: the find bar spans 764 to 1183, so its left edge
      // moves to 1200 - 1183 - 1 = 16.
      if (urdu && shot.mirrors) area.moveLeft(kWidth - area.right() - 1);
      // A card on the white page changes little but its words and edges: some 1,500 pixels.
      EXPECT_GT(changed(bare, image, area), 1500) << "the layer is drawn where it stands";
    }
}

}  // namespace
}  // namespace vorlan
