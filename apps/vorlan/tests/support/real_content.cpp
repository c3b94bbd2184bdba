// A feature-length script with long names, and the looks the screen tests draw it in.
#include "real_content.hpp"
#include "interface/face_check.hpp"

#include <algorithm>
#include <iostream>
#include <utility>

#include <gtest/gtest.h>

#include <toolkit/layout_check.hpp>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "app/app.hpp"
#include "interface/faces.hpp"

namespace vorlan::test {
namespace {

using vorlan_core::script::Block;
using vorlan_core::script::Comment;
using vorlan_core::script::ElementKind;
using vorlan_core::script::Script;

// Appends, so it is called once for each script; a second call would add a second title and
// author.
void add_title(Script& s, std::string title, std::string author) {
  vorlan_core::script::TitleField t;
  t.key = "Title";
  t.value = std::move(title);
  s.title_page.fields.push_back(std::move(t));
  vorlan_core::script::TitleField a;
  a.key = "Author";
  a.value = std::move(author);
  s.title_page.fields.push_back(std::move(a));
}

// The quote is the first 24 bytes of the block, not 24 letters. Urdu letters take two bytes each
// in UTF-8: in the action below, the cut falls right after the fourth word and its space. A new
// opening for that text should be counted again, or the quote may end inside a letter.
void comment(Block& b, std::string text) {
  Comment c;
  c.quote = b.text.substr(0, std::min<std::size_t>(b.text.size(), 24));
  c.text = std::move(text);
  c.author = "Noor";
  c.day = "2026-11-02";
  b.comments.push_back(std::move(c));
}

// Builds 190 scenes of eight blocks each, 1520 in all, by fixed arithmetic on the scene index, so
// each call gives the same script and shots can be compared between runs.
Script english() {
  Script s;
  add_title(s, kLongTitle, "Ayesha Rahman-Whitfield");
  const char* places[] = {"BLOOM HOUSE MASTER BEDROOM", "KARACHI GENERAL POST OFFICE SORTING HALL",
                          "CLIFTON BEACH", "OLD CITY RAILWAY STATION PLATFORM FOUR"};
  const char* times[] = {"NIGHT", "DAY", "CONTINUOUS", "LATER"};
  const char* cast[] = {kLongCharacter, "INSPECTOR JAMSHED ALI KHAN DURRANI", "ASIF", "SARA"};
  for (std::size_t i = 0; i < 190; ++i) {
    // Places change with each scene and times with every fourth, while every third scene is EXT.:
    // index 0 is "EXT. BLOOM HOUSE MASTER BEDROOM - NIGHT", index 4 "INT. BLOOM HOUSE MASTER
    // BEDROOM - DAY". The number in the text is the index plus one.
    const auto n = std::to_string(i + 1);
    // The second scene's heading has an extra part after its time, as a writer adds one.
    s.blocks.push_back(Block::make(ElementKind::SceneHeading,
                                   i == 1 ? std::string(kExtraPartHeading)
                                          : std::string(i % 3 ? "INT. " : "EXT. ") + places[i % 4] +
                                                " - " + times[(i / 4) % 4]));
    s.blocks.push_back(Block::make(
        ElementKind::Action,
        "Rain hammers the tin roof. Sorting shelves sag under letters nobody collected; a fan "
        "turns slowly over the counter while the clerk counts stamps by lamplight, scene " +
            n + "."));
    // Must directly follow the action, since the comment goes on the last block. Indexes 0, 14, 28
    // get the long link and 7, 21, 35 the question, 14 of each over the script.
    if (i % 7 == 0)
      comment(s.blocks.back(), i % 14 ? "Cut this? The rain is already on the roof." : kLongLink);
    s.blocks.push_back(Block::make(ElementKind::Character, cast[i % 4]));
    s.blocks.push_back(Block::make(ElementKind::Dialogue,
                                   "Every one of these was written by someone who meant it. "
                                   "We deliver them, whatever the weather says."));
    // The next name in the cast answers, so the two speakers of a scene differ; at index 3 SARA
    // speaks first and the list wraps to the long name.
    s.blocks.push_back(Block::make(ElementKind::Character, cast[(i + 1) % 4]));
    s.blocks.push_back(Block::make(ElementKind::Parenthetical, "(not looking up)"));
    s.blocks.push_back(
        Block::make(ElementKind::Dialogue,
                    "Then start with letter " + n + ", and do not stop until the sack is empty."));
    s.blocks.push_back(Block::make(
        ElementKind::Action,
        "She tears the envelope open. Inside, a photograph of the sea, and a name written on "
        "the back in a hand she has not seen for thirty years."));
  }
  return s;
}

// The same 190 scenes with seven blocks each, as there is no parenthetical. The places are whole
// headings, with their time already in them, so they repeat every four scenes.
Script urdu() {
  Script s;
  s.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
  s.settings.urdu_format = vorlan_core::lang::UrduFormat::Drama;
  add_title(s, kUrduLongTitle, "عائشہ رحمان");
  const char* places[] = {"اندرونی۔ بلوم ہاؤس کا بڑا خواب گاہ - رات", "بیرونی۔ کلفٹن کا ساحل - دن",
                          "اندرونی۔ کراچی جنرل پوسٹ آفس کا چھانٹی ہال - رات",
                          "بیرونی۔ پرانے شہر کا ریلوے اسٹیشن - دن"};
  const char* cast[] = {kUrduLongCharacter, "انسپکٹر جمشید علی خان درانی", "آصف", "سارہ"};
  for (std::size_t i = 0; i < 190; ++i) {
    s.blocks.push_back(Block::make(ElementKind::SceneHeading, places[i % 4]));
    s.blocks.push_back(Block::make(
        ElementKind::Action,
        "ٹین کی چھت پر بارش برس رہی ہے۔ الماریوں میں وہ خط پڑے ہیں جنہیں کوئی لینے نہیں آیا، "
        "اور پنکھا آہستہ آہستہ گھوم رہا ہے۔"));
    if (i % 7 == 0) comment(s.blocks.back(), i % 14 ? "یہ منظر کچھ لمبا ہے، کم کریں؟" : kLongLink);
    s.blocks.push_back(Block::make(ElementKind::Character, cast[i % 4]));
    s.blocks.push_back(Block::make(
        ElementKind::Dialogue, "یہ ہر خط کسی نے دل سے لکھا ہے۔ موسم جو بھی کہے، ہم پہنچائیں گے۔"));
    s.blocks.push_back(Block::make(ElementKind::Character, cast[(i + 1) % 4]));
    s.blocks.push_back(
        Block::make(ElementKind::Dialogue,
                    "تو پھر اسی خط سے شروع کرو، اور تب تک نہ رکو جب تک تھیلا خالی نہ ہو۔"));
    s.blocks.push_back(
        Block::make(ElementKind::Action,
                    "وہ لفافہ کھولتی ہے۔ اندر سمندر کی ایک تصویر ہے، اور پیچھے ایک نام لکھا ہے۔"));
  }
  return s;
}

}  // namespace

Script feature_length_script(bool in_urdu) {
  return in_urdu ? urdu() : english();
}

// Labels failures, as in "1024x700-130-ur" or "1440x900-100-en-x2". The ratio is cut to a whole
// number, and the fitted scale is left out.
std::string RealLook::name() const {
  std::string n = std::to_string(width) + "x" + std::to_string(height) + "-" +
                  std::to_string(ui_scale) + (urdu ? "-ur" : "-en");
  if (ratio != 1) n += "-x" + std::to_string(int(ratio));
  return n;
}

// Gives 23 looks: nine for each language at ratio 1, then five at ratio 2. Their order matters to
// each_scaled_look, which picks the appearance by position, so a look inserted in the middle
// changes the appearance of those after it.
std::vector<RealLook> real_looks() {
  // The interface size a screen too small for Larger holds, by the runtime's rule: the least
  // window (880 x 560) times it, in whole hundredths, must fit; 1024 x 700 holds 116 %, 1280 x 720
  // holds 128 %.
  const auto fitted = [](int w, int h, std::uint16_t scale) {
    // For 1024 x 700 the width allows 116 and the height 125, so the result is 116. Zero means the
    // asked scale fits as it is: at 130, 1366 x 768 has room for 137 and gives 0.
    const int room = std::min(w * 100 / 880, h * 100 / 560);
    return room < scale ? std::uint16_t(room) : std::uint16_t(0);
  };
  std::vector<RealLook> looks;
  for (const bool urdu : {false, true})
    for (const std::uint16_t scale : {std::uint16_t(100), std::uint16_t(130)}) {
      std::vector<std::pair<int, int>> sizes{{1024, 700}, {1280, 720}, {1366, 768}, {1440, 900}};
      // The least window a Larger interface allows at its own size (880 x 560 of its pixels).
      if (scale == 130) sizes.insert(sizes.begin() + 1, {1144, 728});
      for (const auto& [w, h] : sizes)
        looks.push_back({.width = w,
                         .height = h,
                         .ui_scale = scale,
                         .urdu = urdu,
                         .fitted_scale = fitted(w, h, scale)});
    }
  // The screens at ratio 2: 1440 x 900, and a 2560 x 1440 screen in both languages and sizes.
  looks.push_back({.width = 1440, .height = 900, .ui_scale = 100, .urdu = false, .ratio = 2});
  for (const bool urdu : {true, false})
    for (const std::uint16_t scale : {std::uint16_t(100), std::uint16_t(130)})
      looks.push_back({.width = 1280,
                       .height = 720,
                       .ui_scale = scale,
                       .urdu = urdu,
                       .ratio = 2,
                       .fitted_scale = fitted(1280, 720, scale)});
  return looks;
}

void open_feature_length(App& app, bool urdu) {
  app.set_document(feature_length_script(urdu), std::nullopt, std::nullopt);
}

// The rail's state and width are read last, after the language, the scale and the document are in
// place, because the canvas width is what the rail leaves of the window.
void use_look(App& app, const RealLook& look) {
  app.update(Message::set_ui_language(look.urdu ? 1 : 0));
  app.update(Message::set_ui_scale(look.ui_scale));
  // The runtime gives the view the window in the interface's pixels: a Larger interface sees a
  // smaller window, drawn at a greater ratio.
  const float scale = look.scale();
  app.window_size = toolkit::Size{float(look.width) / scale, float(look.height) / scale};
  app.device_ratio = look.ratio;
  open_feature_length(app, look.urdu);
  // The canvas beside the rail, as the pages' view reports it once drawn.
  app.viewport_width = app.window_size->width - (app.rail_shown ? app.rail_width + 1 : 0);
  app.viewport_height = app.window_size->height - 44;
}

// Leaves the app as it is: messages the interface produces are not delivered. Each layout fault
// anywhere in the window fails the test.
QImage real_shot(const App& app, const RealLook& look, int passes) {
  const toolkit::Theme theme = app.theme();
  const float scale = look.scale();
  toolkit::UserInterface ui(text_defaults());
  ui.resize({float(look.width) / scale, float(look.height) / scale});
  for (int i = 0; i < passes; ++i) ui.rebuild(app.view());
  // The check works on the report of this one render, so reporting goes on before it and off only
  // after the faults are read.
  ui.report_draws(true);
  // The window was divided by the scale and is multiplied by it again here, so the image has the
  // screen's own pixels: 1144 wide at a scale of 1.3 is laid out at 880 and drawn at 1144.
  QImage image = to_qimage(ui.render(theme, look.ratio * scale));
  const toolkit::LayoutCheckOptions options = ui::face_check();
  for (const auto& fault : toolkit::check_layout(ui.draw_report(), options))
    ADD_FAILURE() << look.name() << " layout: " << toolkit::describe(fault);
  ui.report_draws(false);
  return image;
}

// Unlike real_shot, this feeds the interface's own messages back into the app, so the app may be
// changed when it returns. Tasks that those updates start are dropped.
QImage drawn_as_runtime(App& app, const RealLook& look, std::optional<toolkit::Rect> only,
                        int rounds) {
  const float scale = look.scale();
  const toolkit::Size size{float(look.width) / scale, float(look.height) / scale};
  app.window_size = size;
  toolkit::UserInterface ui(text_defaults());
  ui.resize(size);
  for (int round = 0; round < rounds; ++round) {
    ui.rebuild(app.view());
    ui.dispatch(toolkit::event::HoverRefresh{});
    for (auto& m : ui.take_messages()) (void)app.update(std::any_cast<Message>(std::move(m)));
  }
  // The last round's messages may have changed the app after its view was built, so the view is
  // built once more before drawing.
  ui.rebuild(app.view());
  ui.report_draws(true);
  QImage image = to_qimage(ui.render(app.theme(), look.ratio * scale));
  const toolkit::LayoutCheckOptions options = ui::face_check();
  const auto& report = ui.draw_report();
  // True for a fault in a text that nobody would see, either clipped away whole or hidden under a
  // later layer. Such faults are left out of the failures.
  const auto unseen = [&](const toolkit::LayoutFault& fault) {
    // A notice over a card hides the card's letters: that is the fault, not a reason to pass.
    if (fault.kind == toolkit::LayoutFaultKind::NoticeOverLayer) return false;
    return std::ranges::any_of(report.texts, [&](const toolkit::TextReport& t) {
      if (t.text != fault.text) return false;
      const toolkit::Rect shown = t.ink.intersection(t.visible);
      // A cut text is excused only if no part of its ink is in view; one that still shows a few
      // letters counts as a fault.
      if (fault.kind == toolkit::LayoutFaultKind::CutWithoutEllipsis && t.ink == fault.where &&
          (shown.width <= 0 || shown.height <= 0))
        return true;
      // Under an opaque layer drawn after it (a screen over the pages), a text does not show.
      return std::ranges::any_of(report.covers, [&](const toolkit::CoverReport& c) {
        // Getting `shown` back from the intersection means the cover holds all of it: a cover
        // ending at x 90 over a text from 20 to 120 leaves letters in view, so the fault stands.
        // The width test keeps out an empty rectangle.
        return !c.fade && !c.bar_of && c.order > t.order && c.bounds.intersection(shown) == shown &&
               shown.width > 0;
      });
    });
  };
  // With `only` set, a fault counts as soon as it touches that rectangle, edges included: if it
  // ends at x 300, a fault starting at 300 is reported and one starting at 301 is not.
  for (const auto& fault : toolkit::check_layout(report, options))
    if (!unseen(fault) &&
        (!only || (fault.where.x <= only->right() && fault.where.right() >= only->x &&
                   fault.where.y <= only->bottom() && fault.where.bottom() >= only->y)))
      ADD_FAILURE() << look.name() << " layout: " << toolkit::describe(fault);
  ui.report_draws(false);
  return image;
}

toolkit::Size logical_size(const RealLook& look) {
  const float scale = look.scale();
  return {float(look.width) / scale, float(look.height) / scale};
}

void use_scaled_look(App& app, const RealLook& look) {
  use_look(app, look);
  app.window_size = logical_size(look);
  app.viewport_height = logical_size(look).height - 44;
}

// Boots a new app for each look, so nothing a drawing changes reaches the next one. The trace puts
// the look's name on failures raised inside `draw`.
void each_scaled_look(const std::function<void(App&, const RealLook&)>& draw) {
  qt_app();
  std::uint8_t appearance = 1;
  for (const RealLook& look : real_looks()) {
    SCOPED_TRACE(look.name());
    auto b = boot_app();
    b->app.new_script_open = false;
    use_scaled_look(b->app, look);
    b->app.appearance = appearance;
    // Runs 1, 2, 3, 1 and so on, so the looks share the three appearances instead of each being
    // drawn in all of them.
    appearance = appearance % 3 + 1;
    draw(b->app, look);
  }
}

QImage scaled_shot_within(const App& app, const RealLook& look, toolkit::Rect region, int passes) {
  const toolkit::Theme theme = app.theme();
  toolkit::UserInterface ui(text_defaults());
  ui.resize(logical_size(look));
  for (int i = 0; i < passes; ++i) ui.rebuild(app.view());
  ui.report_draws(true);
  QImage image = to_qimage(ui.render(theme, look.ratio * look.scale()));
  const toolkit::LayoutCheckOptions options = ui::face_check();
  for (const auto& fault : toolkit::check_layout(ui.draw_report(), options)) {
    // The fault's centre decides: with a region starting at x 240, a fault from 200 to 300 fails
    // the test, while one from 200 to 260 is only printed.
    if (region.contains(fault.where.center()))
      ADD_FAILURE() << look.name() << " layout: " << toolkit::describe(fault);
    else
      std::cout << look.name() << " layout, elsewhere: " << toolkit::describe(fault) << "\n";
  }
  ui.report_draws(false);
  return image;
}

// The region is the whole window, so only a fault centred outside it is printed instead of failing
// the test.
QImage scaled_shot(const App& app, const RealLook& look, int passes) {
  const toolkit::Size size = logical_size(look);
  return scaled_shot_within(app, look, {0, 0, size.width, size.height}, passes);
}

// In Urdu the rail is on the right, so the region starts at 0; in English it starts after the
// rail. With a window 880 wide and a rail of 239 plus 1, both are 640 wide, from 0 or from 240. In
// focus mode the whole width counts.
toolkit::Rect beside_rail(const App& app, const RealLook& look) {
  const toolkit::Size size = logical_size(look);
  const float rail = app.rail_shown && !app.focus_mode ? app.rail_width + 1 : 0;
  return {look.urdu ? 0 : rail, 0, size.width - rail, size.height};
}

}  // namespace vorlan::test
