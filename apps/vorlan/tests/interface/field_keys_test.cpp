// Keys go where the writer's focus is: the booted application in its window runtime, every key
// injected as the window would deliver it (toolkit event, runtime, update), none of them a frame
// apart. Text fields take their own keys whatever the speed, a press on the page and one back
// into a field, and the script stays as it was; the right-click menu takes its keys; an edit
// leaves the voice sample playing.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <functional>
#include <memory>

#include <vorlan_core/keyboard.hpp>

#include <toolkit/run.hpp>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "../support/controls_support.hpp"
#include "commands/context_menu.hpp"
#include "commands/shortcuts_sheet.hpp"
#include "editing/pointer.hpp"
#include "interface/kit/shortcuts.hpp"
#include "interface/strings/view_strings.hpp"
#include "page/aftermath.hpp"
#include "page/canvas.hpp"
#include "rail/rail_data.hpp"
#include "readthrough/lines.hpp"
#include "tutorial/tutorial.hpp"
#include "ui_support.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;
using toolkit::NamedKey;
using vorlan_core::script::Block;
using vorlan_core::script::Script;
namespace ev = toolkit::event;

Script tea_script() {
  Script s;
  for (const auto& [kind, text] :
       std::initializer_list<std::pair<K, const char*>>{{K::SceneHeading, "INT. KITCHEN - DAY"},
                                                        {K::Action, "Maya pours tea."},
                                                        {K::Character, "MAYA"},
                                                        {K::Dialogue, "More tea?"},
                                                        {K::SceneHeading, "INT. OFFICE - NIGHT"},
                                                        {K::Action, "Papers everywhere."}})
    s.blocks.push_back(Block::make(kind, text));
  return s;
}

// `scenes` numbered rooms, each a heading and one action line.
Script rooms(int scenes, const char* action) {
  Script s;
  for (int i = 1; i <= scenes; ++i) {
    s.blocks.push_back(Block::make(K::SceneHeading, "INT. ROOM " + std::to_string(i) + " - DAY"));
    s.blocks.push_back(Block::make(K::Action, action));
  }
  return s;
}

// What the script says, kind and text of every block.
std::string script_text(const App& app) {
  std::string out;
  for (const auto& b : app.editor.script.blocks)
    out += std::to_string(int(b.kind)) + ":" + b.text + "\n";
  return out;
}

ev::KeyPressed typed(std::string c) {
  if (c == " ") return {toolkit::Key::named_key(NamedKey::Space), {}, c, std::nullopt, false};
  return {toolkit::Key::of(c), {}, c, std::nullopt, false};
}
ev::KeyPressed named(NamedKey k, bool shift = false, bool ctrl = false) {
  return {toolkit::Key::named_key(k), {.shift = shift, .control = ctrl}, "", std::nullopt, false};
}
// Ctrl with a letter as the window gives it: the control character as text, the Latin key.
ev::KeyPressed ctrl(char latin, bool shift = false) {
  const std::string c(1, shift ? char(latin - 'a' + 'A') : latin);
  return {toolkit::Key::of(c),
          {.shift = shift, .control = true},
          std::string(1, char(latin & 0x1F)),
          latin,
          false};
}

// The absolute bounds of the element with an id, from the runtime's tree and layout.
std::optional<toolkit::Rect> bounds_of(const toolkit::Tree& tree, const toolkit::LayoutNode& node,
                                       std::string_view id, toolkit::Point origin = {}) {
  const toolkit::Point at{origin.x + node.bounds.x, origin.y + node.bounds.y};
  if (tree.id == id) return toolkit::Rect{at.x, at.y, node.bounds.width, node.bounds.height};
  for (std::size_t i = 0; i < std::min(tree.children.size(), node.children.size()); ++i)
    if (auto r = bounds_of(tree.children[i], node.children[i], id, at)) return r;
  return std::nullopt;
}

// The application running in its (hidden) window.
class Window {
 public:
  explicit Window(Script script) {
    test::qt_app();
    booted_ = test::boot_app();
    program_ = std::make_unique<toolkit::Program<App, Message>>(toolkit::Settings{}, [&] {
      App app = std::move(booted_->app);
      test::install(app, std::move(script));
      return std::pair{std::move(app), Task::none()};
    });
    pump();
  }
  App& app() { return program_->app(); }
  toolkit::Runtime& runtime() { return program_->runtime(); }
  void pump() { runtime().pump(); }
  void send(Message m) {
    runtime().post(std::move(m));
    pump();
  }
  void focus(const std::string& id) {
    runtime().operate(toolkit::op::Focus{id});
    pump();
  }
  // Injected back to back: the runtime gets no frame between them.
  void keys(const std::vector<ev::KeyPressed>& presses) {
    for (const auto& k : presses) runtime().inject(k);
  }
  void type(std::string_view text) {
    for (char c : text) runtime().inject(typed(std::string(1, c)));
  }
  void click(toolkit::Point p) {
    runtime().inject(ev::PointerMoved{p});
    runtime().inject(ev::PointerPressed{toolkit::MouseButton::Left, p, 1});
    runtime().inject(ev::PointerReleased{toolkit::MouseButton::Left, p});
    pump();
  }
  toolkit::Rect bounds(std::string_view id) {
    pump();
    auto r = bounds_of(runtime().ui().tree(), runtime().ui().layout(), id);
    EXPECT_TRUE(r) << id;
    return r.value_or(toolkit::Rect{});
  }
  // A press on the first page, low enough to miss the command bar's rows.
  void click_page() {
    const toolkit::Rect pages = bounds("pages");
    click({pages.center().x, pages.bottom() - 60});
  }
  // A press at the end of a field.
  void click_into(std::string_view id) {
    const toolkit::Rect field = bounds(id);
    click({field.right() - 3, field.center().y});
  }

 private:
  std::unique_ptr<test::Booted> booted_;
  std::unique_ptr<toolkit::Program<App, Message>> program_;
};

void set_clipboard(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}
std::string clipboard() {
  return QGuiApplication::clipboard()->text().toStdString();
}

// One kind of field: how it opens, its id, how its text is set and read back.
struct FieldKind {
  const char* name;
  Message open;
  const char* id;
  std::function<Message(std::string)> set;
  std::function<std::string(const App&)> read;
};

FieldKind find_field() {
  return {"find", Message::open_find(false), "find-input", &Message::find_input,
          [](const App& a) { return a.find ? a.find->query : "(closed)"; }};
}
FieldKind replace_field() {
  return {"replace", Message::open_find(true), "replace-input", &Message::replace_input,
          [](const App& a) { return a.find ? a.find->replacement : "(closed)"; }};
}
FieldKind command_field() {
  return {"command bar", Message::open_command_bar(), "command-input", &Message::command_input,
          [](const App& a) { return a.command_bar ? a.command_bar->query : "(closed)"; }};
}

TEST(FieldKeys, FastTypingReachesEveryKindOfFieldWhole) {
  const std::string phrase = "the quick brown fox jumps over lazy cats";
  ASSERT_EQ(phrase.size(), 40u);
  using vorlan_core::lang::Keyword;
  const FieldKind kinds[] = {
      find_field(),
      replace_field(),
      command_field(),
      {"rename", Message::start_rename("MAYA"), "rename", &Message::rename_input,
       [](const App& a) { return a.rename ? a.rename->name : "(closed)"; }},
      {"keywords", Message::open_keywords(), "keyword-interior-en",
       [](std::string t) {
         return Message::set_keyword({Keyword::Interior, false, std::move(t)});
       },
       [](const App& a) {
         const auto it = a.keyword_fields.find({Keyword::Interior, false});
         return it == a.keyword_fields.end() ? std::string("(none)") : it->second;
       }},
      {"watermark", Message::toggle_export(), "watermark", &Message::watermark_input,
       [](const App& a) { return a.watermark; }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    Window w(tea_script());
    const std::string before = script_text(w.app());
    w.send(kind.open);
    w.send(kind.set(""));
    w.focus(kind.id);
    w.type(phrase);
    w.pump();
    EXPECT_EQ(kind.read(w.app()), phrase);
    EXPECT_EQ(script_text(w.app()), before);
  }

  // A text area takes every key as well: the scene note's.
  Window w(tea_script());
  w.send(Message::open_scene_note(std::size_t(0)));
  w.type(phrase);
  w.pump();
  EXPECT_EQ(w.app().note_area.text(), phrase);
  EXPECT_EQ(w.app().editor.script.blocks[1].text, "Maya pours tea.");
}

TEST(FieldKeys, ReplaceAllWritesWhatWasTypedAtSpeed) {
  Window w(tea_script());
  w.send(Message::open_find(true));
  w.focus("find-input");
  w.type("tea");
  w.focus("replace-input");
  w.type("the quick brown fox jumps");
  w.pump();
  w.send(Message::replace_all());
  EXPECT_EQ(w.app().editor.script.blocks[1].text, "Maya pours the quick brown fox jumps.");
}

// A sequence of keys typed into a field holding "tea" with the caret at its end.
struct KeyCase {
  const char* name;
  std::vector<ev::KeyPressed> keys;
  std::string text;                      // the field's text afterwards
  std::optional<std::string> clipboard;  // the clipboard afterwards, when it matters
  bool in_command_bar = true;            // Enter runs the bar's row: not for this table
};

std::vector<KeyCase> key_cases() {
  using N = NamedKey;
  return {
      {"letter", {typed("s")}, "teas"},
      {"space", {typed(" ")}, "tea "},
      {"backspace", {named(N::Backspace)}, "te"},
      {"ctrl+backspace", {named(N::Backspace, false, true)}, ""},
      {"delete at the end", {named(N::Delete)}, "tea"},
      {"home, delete", {named(N::Home), named(N::Delete)}, "ea"},
      {"left, backspace", {named(N::ArrowLeft), named(N::Backspace)}, "ta"},
      {"home, right, end, letter",
       {named(N::Home), named(N::ArrowRight), named(N::End), typed("s")},
       "teas"},
      {"shift+home, letter", {named(N::Home, true), typed("x")}, "x"},
      {"up and down", {named(N::ArrowUp), named(N::ArrowDown)}, "tea"},
      {"tab", {named(N::Tab)}, "tea"},
      {"shift+tab", {named(N::Tab, true)}, "tea"},
      {"enter", {named(N::Enter)}, "tea", std::nullopt, false},
      {"shift+enter", {named(N::Enter, true)}, "tea", std::nullopt, false},
      {"ctrl+a, letter", {ctrl('a'), typed("x")}, "x"},
      {"ctrl+a, ctrl+c", {ctrl('a'), ctrl('c')}, "tea", "tea"},
      {"ctrl+c without a selection", {ctrl('c')}, "tea", "X"},
      {"ctrl+a, ctrl+x", {ctrl('a'), ctrl('x')}, "", "tea"},
      {"ctrl+x without a selection", {ctrl('x')}, "tea", "X"},
      {"ctrl+v", {ctrl('v')}, "teaX"},
      {"ctrl+a, ctrl+v", {ctrl('a'), ctrl('v')}, "X"},
      {"ctrl+z", {typed("s"), typed("y"), ctrl('z')}, "tea"},
      {"ctrl+z with nothing to undo", {ctrl('z')}, "tea"},
      {"ctrl+shift+z", {typed("s"), ctrl('z'), ctrl('z', true)}, "teas"},
      {"ctrl+y", {ctrl('a'), typed("x"), ctrl('z'), ctrl('y')}, "x"},
      {"ctrl+b and ctrl+d", {ctrl('b'), ctrl('d')}, "tea"},
  };
}

TEST(FieldKeys, EveryKeyInAFieldIsTheFieldsAndNeverTheScripts) {
  for (const auto& kind : {find_field(), replace_field(), command_field()}) {
    Window w(tea_script());
    const std::string before = script_text(w.app());
    const auto revision = w.app().editor.revision;
    w.send(kind.open);
    for (const bool clicked_back : {false, true}) {
      for (const auto& c : key_cases()) {
        if (kind.id == std::string_view("command-input") && !c.in_command_bar) continue;
        if (kind.id == std::string_view("replace-input") && !c.in_command_bar) continue;
        SCOPED_TRACE(std::string(kind.name) + ", " + c.name +
                     (clicked_back ? ", after a click on the page and back" : ""));
        if (clicked_back) w.click_page();
        // The press on the page closes the command bar: it opens again for the press back.
        if (!w.app().find && !w.app().command_bar) w.send(kind.open);
        w.send(kind.set("tea"));
        if (clicked_back)
          w.click_into(kind.id);
        else
          w.focus(kind.id);
        set_clipboard("X");
        w.keys(c.keys);
        w.pump();
        EXPECT_EQ(kind.read(w.app()), c.text);
        if (c.clipboard) {
          EXPECT_EQ(clipboard(), *c.clipboard);
        }
        EXPECT_EQ(script_text(w.app()), before);
        EXPECT_EQ(w.app().editor.revision, revision) << "the script took an edit";
      }
    }
  }
}

TEST(FieldKeys, EnterStepsInTheFindFieldAndReplacesInTheReplaceField) {
  Window w(tea_script());
  w.send(Message::open_find(true));
  w.send(Message::find_input("tea"));
  ASSERT_EQ(w.app().find->matches.size(), 2u);
  for (const bool clicked_back : {false, true}) {
    SCOPED_TRACE(clicked_back ? "after a click on the page and back" : "from the start");
    if (clicked_back)
      w.click_page(), w.click_into("find-input");
    else
      w.focus("find-input");
    w.keys({named(NamedKey::Enter)});
    w.pump();
    EXPECT_EQ(w.app().find->current, 1u);
    w.keys({named(NamedKey::Enter, true)});
    w.pump();
    EXPECT_EQ(w.app().find->current, 0u);
    EXPECT_EQ(w.app().editor.script.blocks[1].text, "Maya pours tea.");
  }
  w.send(Message::replace_input("coffee"));
  w.click_page();
  w.click_into("replace-input");
  w.keys({named(NamedKey::Enter)});
  w.pump();
  const auto& blocks = w.app().editor.script.blocks;
  const int replaced =
      (blocks[1].text == "Maya pours coffee.") + (blocks[3].text == "More coffee?");
  EXPECT_EQ(replaced, 1) << blocks[1].text << " / " << blocks[3].text;
  EXPECT_EQ(blocks[2].text, "MAYA");
}

TEST(FieldKeys, EnterOnACommandBarRowRunsItAndNothingElse) {
  Window w(tea_script());
  const std::string before = script_text(w.app());
  w.keys({ctrl('k')});
  w.pump();
  ASSERT_TRUE(w.app().command_bar);
  w.type("INT. OFFICE");
  w.keys({named(NamedKey::Enter)});
  w.pump();
  EXPECT_FALSE(w.app().command_bar);
  EXPECT_EQ(script_text(w.app()), before);
  EXPECT_EQ(w.app().editor.selection.focus.block, 4u) << "the caret goes to the scene";
}

TEST(FieldKeys, TheRightClickMenuTakesItsKeys) {
  Window w(tea_script());
  const std::string before = script_text(w.app());
  w.app().editor.set_selection(2, 2, 2, 2);  // inside the cue "MAYA"
  w.send(Message::open_context_menu({{200, 200}, 0}));
  ASSERT_TRUE(w.app().context_menu);
  std::vector<Message> choosable;
  for (const auto& row : context::context_rows(w.app()))
    if (const auto* item = std::get_if<context::row::Item>(&row); item && item->message)
      choosable.push_back(*item->message);
  ASSERT_GE(choosable.size(), 2u);
  const std::size_t n = choosable.size();

  struct Step {
    ev::KeyPressed key;
    std::optional<std::size_t> highlight;
  };
  const Step steps[] = {
      {named(NamedKey::ArrowDown), 0},
      {named(NamedKey::ArrowDown), 1},
      {named(NamedKey::ArrowUp), 0},
      {named(NamedKey::ArrowUp), n - 1},  // round to the last
      {named(NamedKey::Tab), 0},
      {named(NamedKey::Tab, true), n - 1},
      {named(NamedKey::Shift, true), n - 1},  // a modifier alone keeps the menu
  };
  for (const auto& s : steps) {
    w.keys({s.key});
    w.pump();
    ASSERT_TRUE(w.app().context_menu);
    EXPECT_EQ(w.app().context_menu->highlight, s.highlight);
  }
  // The highlighted row is drawn highlighted: the menu looks different for another row.
  const toolkit::Picture last = w.runtime().grab();
  w.keys({named(NamedKey::ArrowDown)});
  w.pump();
  EXPECT_NE(w.runtime().grab().pixels->rgba, last.pixels->rgba);
  w.keys({named(NamedKey::Escape)});
  w.pump();
  EXPECT_FALSE(w.app().context_menu);
  EXPECT_EQ(script_text(w.app()), before);

  // Enter runs the highlighted row, as its press would, and the cue keeps its text.
  for (const NamedKey run : {NamedKey::Enter, NamedKey::Space}) {
    SCOPED_TRACE(run == NamedKey::Enter ? "enter" : "space");
    Window pressed(tea_script());
    pressed.app().editor.set_selection(2, 2, 2, 2);
    pressed.send(Message::open_context_menu({{200, 200}, 0}));
    const std::size_t target = 1;
    for (std::size_t i = 0; i <= target; ++i) pressed.keys({named(NamedKey::ArrowDown)});
    pressed.pump();
    Window clicked(tea_script());
    clicked.app().editor.set_selection(2, 2, 2, 2);
    clicked.send(Message::open_context_menu({{200, 200}, 0}));
    clicked.send(Message::context_action(Boxed(choosable[target])));
    pressed.keys({named(run)});
    pressed.pump();
    EXPECT_FALSE(pressed.app().context_menu);
    EXPECT_EQ(script_text(pressed.app()), script_text(clicked.app()));
    EXPECT_EQ(pressed.app().editor.selection, clicked.app().editor.selection);
  }
}

TEST(FieldKeys, AnEditStopsAReadingButNotTheVoiceSample) {
  namespace rt = readthrough;
  for (const bool sample : {true, false}) {
    SCOPED_TRACE(sample ? "voice sample" : "reading the script");
    Window w(tea_script());
    w.app().editor.set_selection(1, 4, 1, 4);
    w.app().read_through.session = rt::Session{
        .state = rt::Playing{},
        .lines = {rt::lines::Line{"A line.", rt::lines::Narrator{},
                                  sample ? rt::lines::kNoBlock : std::size_t(1), false}},
        .id = 1,
        .scene_end = 1,
        .end = 1};
    w.type("!");
    w.pump();
    EXPECT_EQ(w.app().editor.script.blocks[1].text, "Maya! pours tea.");
    EXPECT_EQ(bool(w.app().read_through.session), sample);
  }
}

TEST(FieldKeys, TheCompositionShowsBesideThePageCaret) {
  Window w(tea_script());
  w.app().editor.set_selection(1, 4, 1, 4);
  w.send(Message::window_focus(true));
  const toolkit::Rect canvas = w.bounds("pages");
  const auto caret = editing::ime_caret_rect(w.app());
  ASSERT_TRUE(caret);
  const QImage plain = test::to_qimage(w.runtime().grab());
  w.runtime().inject(ev::ImePreedit{"\u06A9\u062A\u0627\u0628", std::nullopt});
  w.pump();
  ASSERT_EQ(w.app().preedit, "\u06A9\u062A\u0627\u0628");
  const QImage composing = test::to_qimage(w.runtime().grab());
  // Every changed pixel lies in the bubble by the caret's line, over it here where under it the
  // next line would be hidden (Nastaliq stands tall, the pill casts a shadow), and there are
  // some.
  const float scale = float(plain.width()) / w.runtime().ui().viewport().width;
  int changed = 0, outside = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) {
      if (plain.pixel(x, y) == composing.pixel(x, y)) continue;
      ++changed;
      const float wx = x / scale - canvas.x, wy = y / scale - canvas.y;
      const bool near = wx >= caret->x - 16 && wx <= caret->x + 200 && wy >= caret->y - 80 &&
                        wy <= caret->y + caret->height + 80;
      if (!near) ++outside;
    }
  EXPECT_GT(changed, 50);
  EXPECT_EQ(outside, 0);
}

TEST(FieldKeys, TheTitleFieldShowsItsHintWhileEdited) {
  Script s = tea_script();
  s.title_page.fields = {vorlan_core::script::TitleField::make("title", "Tea"),
                         vorlan_core::script::TitleField::make("Notes", "x")};
  Window w(std::move(s));
  EXPECT_EQ(test::text_in(w.app().view()).find("right-click for options"), std::string::npos);
  w.send(Message::edit_title_page());
  ASSERT_TRUE(w.app().title_edit);
  const std::string shown = test::text_in(w.app().view());
  const std::size_t at = w.app().title_edit->field;
  EXPECT_NE(shown.find(at == 0 ? "Title \u00B7 right-click for options"
                               : "Notes \u00B7 right-click for options"),
            std::string::npos)
      << shown;
  // A composition takes the hint's place.
  w.send(Message::ime_preedit("ab"));
  EXPECT_EQ(test::text_in(w.app().view()).find("right-click for options"), std::string::npos);
}

// Every field of script text: find, replace, rename, the scene note, the comment, the profile
// and the Urdu keyword for "interior".
std::vector<FieldKind> script_text_fields() {
  const auto area_of = [](area::Content App::*content) {
    return [content](const App& a) { return (a.*content).text(); };
  };
  return {
      find_field(),
      replace_field(),
      {"rename", Message::start_rename("MAYA"), "rename", &Message::rename_input,
       [](const App& a) { return a.rename ? a.rename->name : "(closed)"; }},
      {"scene note", Message::open_scene_note(std::nullopt), "scene-note", nullptr,
       area_of(&App::note_area)},
      {"comment", Message::open_comments(std::size_t(1)), "comment", nullptr,
       area_of(&App::comment_area)},
      {"profile", Message::open_profile("MAYA"), "character-profile", nullptr,
       area_of(&App::profile_area)},
      {"keyword", Message::open_keywords(), "keyword-interior-ur", nullptr,
       [](const App& a) {
         const auto it = a.keyword_fields.find({vorlan_core::lang::Keyword::Interior, true});
         return it == a.keyword_fields.end() ? std::string() : it->second;
       }},
  };
}

// With the phonetic keyboard on, what the writer types in every field of script text comes out
// in Urdu letters as it does on the page.
TEST(FieldKeys, ThePhoneticKeyboardTypesUrduInEveryFieldOfScriptText) {
  const std::string urdu = vorlan_core::keyboard::to_urdu(false, "barx");
  ASSERT_NE(urdu, "barx");
  const auto kinds = script_text_fields();
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    Window w(tea_script());
    w.send(Message::toggle_urdu_keyboard());
    ASSERT_TRUE(w.app().urdu_keys);
    const std::string before = script_text(w.app());
    w.send(kind.open);
    if (kind.set) w.send(kind.set(""));
    w.focus(kind.id);
    w.type("barx");
    w.pump();
    EXPECT_EQ(kind.read(w.app()), urdu);
    EXPECT_EQ(script_text(w.app()), before);
  }
  // Off again, the same keys are Latin letters.
  Window w(tea_script());
  w.send(Message::open_find(false));
  w.focus("find-input");
  w.type("barx");
  w.pump();
  EXPECT_EQ(w.app().find->query, "barx");
}

ev::KeyPressed with(NamedKey k, toolkit::Modifiers m) {
  return {toolkit::Key::named_key(k), m, "", std::nullopt, false};
}

// Ctrl+Shift+U switches the phonetic keyboard from inside every field that takes it, the Urdu
// keyword fields among them; the toggles and view keys reach the program from the find field,
// and keys that would edit the script stay out.
TEST(FieldKeys, CtrlShiftUAndTheViewKeysWorkFromInsideTheFields) {
  const std::string urdu = vorlan_core::keyboard::to_urdu(false, "andr");
  const auto kinds = script_text_fields();
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    Window w(tea_script());
    const std::string before = script_text(w.app());
    w.send(kind.open);
    if (kind.set) w.send(kind.set(""));
    w.focus(kind.id);
    w.keys({ctrl('u', true)});
    w.pump();
    ASSERT_TRUE(w.app().urdu_keys);
    w.type("andr");
    w.pump();
    EXPECT_EQ(kind.read(w.app()), urdu);
    EXPECT_EQ(script_text(w.app()), before);
  }

  Window w(tea_script());
  const std::string before = script_text(w.app());
  w.send(Message::open_find(false));
  w.focus("find-input");
  const float zoom = w.app().zoom;
  w.keys({ctrl('=')});
  w.pump();
  EXPECT_NE(w.app().zoom, zoom);
  const bool rail = w.app().rail_shown;
  w.keys({ctrl('\\')});
  w.pump();
  EXPECT_NE(w.app().rail_shown, rail);
  w.keys({ctrl('b'), ctrl('i'), ctrl('x'), ctrl('1')});
  w.pump();
  EXPECT_EQ(script_text(w.app()), before) << "a key that edits the script reached it";
  w.keys({ctrl('b', true)});
  w.pump();
  EXPECT_NE(w.app().main_view, 2) << "Ctrl+Shift+B shows the board";
}

// The key presses a shortcut label names, in words ("Ctrl Alt ↑  Alt ↑"): bindings two spaces or
// a line apart.
std::vector<ev::KeyPressed> presses_of(std::string_view words) {
  std::vector<ev::KeyPressed> out;
  std::string text(words);
  for (auto& c : text)
    if (c == '\n') c = '\t';
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(text.find("  ", start), text.find('\t', start));
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    start = end + 1;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    if (piece.empty()) continue;
    toolkit::Modifiers m;
    std::optional<NamedKey> key;
    std::size_t at = 0;
    while (at < piece.size()) {
      std::size_t next = piece.find(' ', at);
      if (next == std::string::npos) next = piece.size();
      const std::string token = piece.substr(at, next - at);
      at = next + 1;
      if (token == "Ctrl") m.control = true;
      if (token == "Alt") m.alt = true;
      if (token == "Shift") m.shift = true;
      if (token == "↑") key = NamedKey::ArrowUp;
      if (token == "↓") key = NamedKey::ArrowDown;
      if (token == "←") key = NamedKey::ArrowLeft;
      if (token == "→") key = NamedKey::ArrowRight;
    }
    if (key) out.push_back(with(*key, m));
  }
  return out;
}

// The bindings for moving scenes and switching alternates that the right-click menu, the
// shortcuts sheet and the tutorial show are the ones the page takes, each with a second one
// without Ctrl (free in the default key maps of the common desktops).
TEST(FieldKeys, TheSceneAndAlternateBindingsShownAreTheOnesTaken) {
  std::vector<std::pair<std::string, ev::KeyPressed>> shown;
  const auto add = [&](std::string where, std::string_view words) {
    const auto presses = presses_of(words);
    EXPECT_TRUE(std::ranges::any_of(presses, [](const auto& k) { return !k.modifiers.control; }))
        << where << " shows no second binding: " << words;
    for (const auto& k : presses) shown.emplace_back(where, k);
  };
  {
    Window w(tea_script());
    for (const std::size_t at : {std::size_t(4), std::size_t(0)}) {
      w.app().editor.set_selection(at, 0, at, 0);
      for (const auto& row : context::context_rows(w.app()))
        if (const auto* item = std::get_if<context::row::Item>(&row);
            item && item->message && item->message->tag == Message::Tag::MoveScene)
          add("menu " + item->label, item->keys.value_or(""));
    }
    w.app().editor.set_selection(3, 0, 3, 0);
    w.send(Message::add_alternate());
    w.send(Message::close_overlays());
    for (const auto& row : context::context_rows(w.app()))
      if (const auto* item = std::get_if<context::row::Item>(&row);
          item && item->message && item->message->tag == Message::Tag::StepAlternate)
        add("menu " + item->label, item->keys.value_or(""));
  }
  add("sheet", shortcuts::keys(view::shortcut_glyphs(i18n::VIEW_EN.shortcuts.move_scene)));
  add("sheet", shortcuts::keys(view::shortcut_glyphs(i18n::VIEW_EN.shortcuts.switch_alternates)));
  for (const auto& lesson : tutorial::LESSONS)
    if (lesson.id == "scenes") {
      std::string words;
      for (const auto glyphs : lesson.keys)
        if (glyphs.find("↑") != std::string_view::npos ||
            glyphs.find("↓") != std::string_view::npos)
          words += shortcuts::keys(glyphs) + "  ";
      add("tutorial", words);
    }
  ASSERT_GE(shown.size(), 10u);

  for (const auto& [where, key] : shown) {
    SCOPED_TRACE(where + (key.modifiers.control ? " Ctrl" : "") +
                 (key.modifiers.alt ? " Alt" : "") + (key.modifiers.shift ? " Shift" : "") + " " +
                 std::to_string(int(key.key.named)));
    Window w(tea_script());
    const auto named_key = key.key.named;
    if (named_key == NamedKey::ArrowUp || named_key == NamedKey::ArrowDown) {
      // Up from the second scene, or down from the first: the office comes first.
      const std::size_t at = named_key == NamedKey::ArrowUp ? 5 : 1;
      w.app().editor.set_selection(at, 0, at, 0);
      w.keys({key});
      w.pump();
      EXPECT_EQ(w.app().editor.script.blocks[0].text, "INT. OFFICE - NIGHT");
      // The same key moves the scene on the board, and back again the other way.
      w.send(Message::toggle_board());
      ASSERT_EQ(w.app().main_view, 0);
      const std::size_t moved = named_key == NamedKey::ArrowUp ? 0 : 4;
      w.app().editor.set_selection(moved, 0, moved, 0);
      ev::KeyPressed back = key;
      back.key.named = named_key == NamedKey::ArrowUp ? NamedKey::ArrowDown : NamedKey::ArrowUp;
      w.keys({back});
      w.pump();
      const auto texts = [](const Script& script) {
        std::vector<std::string> out;
        for (const auto& b : script.blocks) out.push_back(b.text);
        return out;
      };
      EXPECT_EQ(texts(w.app().editor.script), texts(tea_script())) << "on the board";
      continue;
    }
    w.app().editor.set_selection(3, 0, 3, 0);
    w.send(Message::add_alternate());
    w.send(Message::close_overlays());
    const std::string kept = w.app().editor.script.blocks[3].text;
    w.app().editor.replace_text(3, 0, kept.size(), "Coffee?");
    w.app().editor.set_selection(3, 0, 3, 0);
    w.keys({key});
    w.pump();
    EXPECT_EQ(w.app().editor.script.blocks[3].text, "More tea?") << "switched to the other version";
  }
}

// The Menu key and Shift+F10 open the right-click menu at the caret, its first row ready, and
// Ctrl+Home and Ctrl+End go to the script's start and end.
TEST(FieldKeys, TheMenuKeyShiftF10AndCtrlHomeEndReachThePage) {
  for (const auto& key : {with(NamedKey::ContextMenu, {}), with(NamedKey::F10, {.shift = true})}) {
    SCOPED_TRACE(key.key.named == NamedKey::F10 ? "Shift+F10" : "Menu");
    Window w(tea_script());
    w.app().editor.set_selection(2, 1, 2, 3);  // "AY" of the cue, kept selected
    w.keys({key});
    w.pump();
    ASSERT_TRUE(w.app().context_menu);
    EXPECT_EQ(w.app().context_menu->highlight, 0u);
    const auto caret = w.app().document.caret(2, 3);
    ASSERT_TRUE(caret);
    EXPECT_EQ(w.app().context_menu->page, caret->page);
    EXPECT_FLOAT_EQ(w.app().context_menu->y, caret->bottom);
    EXPECT_EQ(w.app().editor.selection.start().offset, 1u);
    EXPECT_EQ(w.app().editor.selection.end().offset, 3u);
    // Enter runs the first row as a press on it would.
    w.keys({named(NamedKey::Enter)});
    w.pump();
    EXPECT_FALSE(w.app().context_menu);
  }
  Window w(tea_script());
  w.app().editor.set_selection(2, 2, 2, 2);
  w.keys({named(NamedKey::End, false, true)});
  w.pump();
  const auto& blocks = w.app().editor.script.blocks;
  EXPECT_EQ(w.app().editor.selection.focus.block, blocks.size() - 1);
  EXPECT_EQ(w.app().editor.selection.focus.offset, blocks.back().text.size());
  w.keys({named(NamedKey::Home, true, true)});
  w.pump();
  EXPECT_EQ(w.app().editor.selection.focus.block, 0u);
  EXPECT_EQ(w.app().editor.selection.focus.offset, 0u);
  EXPECT_EQ(w.app().editor.selection.anchor.block, blocks.size() - 1) << "Shift extends";
  w.keys({named(NamedKey::End)});
  w.pump();
  EXPECT_EQ(w.app().editor.selection.focus.block, 0u) << "End alone keeps to the line";
}

// Showing the rail again, and opening the board, return to where the writer was: the rail's
// list where it was left, the board at the caret's scene.
TEST(FieldKeys, TheRailShownAgainAndTheBoardOpenWhereTheWriterWas) {
  Window w(rooms(200, "Someone waits."));
  w.app().editor.set_selection(299, 0, 299, 0);  // the action of scene 150
  w.type("A");
  w.pump();
  w.pump();
  const float left = w.app().rail_scroll_offset;
  ASSERT_GT(left, 0);
  w.keys({ctrl('\\')});
  w.pump();
  ASSERT_FALSE(w.app().rail_shown);
  w.keys({ctrl('\\')});
  w.pump();
  w.pump();
  ASSERT_TRUE(w.app().rail_shown);
  // Its list is where it was, or as far on as the scene marked now: never back at scene 1.
  const App& a = w.app();
  const auto data = kept_rail_data(a);
  const auto& rows = rail_rows(*data, a.is_urdu(), a.tag_tray);
  const auto marked = a.active_scene();
  ASSERT_TRUE(marked);
  EXPECT_GE(a.rail_scroll_offset, left);
  EXPECT_GE(rows.tops[*marked], a.rail_scroll_offset);
  EXPECT_LE(rows.tops[*marked] + rows.heights[*marked],
            a.rail_scroll_offset + a.rail_scroll_height);

  // The window as the desktop reports its size: the rail beside the pages.
  const float width = w.app().viewport_width + w.app().rail_width + 1;
  w.send(Message::window_resized({{width, w.app().viewport_height + 44}, 1}));
  w.keys({ctrl('b', true)});
  w.pump();
  w.pump();
  ASSERT_EQ(w.app().main_view, 0);
  const std::size_t columns = std::max<std::size_t>(w.app().board_columns, 1);
  const float top = float(149 / columns) * 208 + 8;
  EXPECT_GE(top, w.app().board_scroll);
  EXPECT_LE(top + 192, w.app().board_scroll + w.app().board_viewport)
      << "scroll " << w.app().board_scroll << " viewport " << w.app().board_viewport;
}

// The Menu key with the caret on page 30 and page 1 in view: the page comes to the caret first,
// and the menu opens beside the line its rows act on, with no "Back to where you were writing"
// over it.
TEST(FieldKeys, TheMenuKeyBringsTheCaretIntoViewFirst) {
  Window w(rooms(400, "Someone waits by the door, then goes."));
  const auto far = [&] {
    for (std::size_t b = 0; b < w.app().editor.script.blocks.size(); ++b)
      if (const auto c = w.app().document.caret(b, 0); c && c->page >= 29) return b;
    return std::size_t(0);
  }();
  ASSERT_GT(far, 0u) << "a script of 30 pages";
  w.app().editor.set_selection(far, 0, far, 0);
  ASSERT_EQ(editing::caret_away(w.app()), editing::CaretAway::Below);
  w.keys({with(NamedKey::ContextMenu, {})});
  w.pump();
  ASSERT_TRUE(w.app().context_menu);
  EXPECT_EQ(w.app().context_menu->page, w.app().document.caret(far, 0)->page);
  EXPECT_EQ(editing::caret_away(w.app()), editing::CaretAway::InView);
  EXPECT_FALSE(view::back_to_caret_button(w.app()));
}

// While the writer types in scene 150 of a feature, the rail scrolls to show that scene's row,
// not the first twenty; with the pointer over the list the rail stays where the writer put it.
TEST(FieldKeys, TheRailKeepsTheMarkedSceneInViewWhileTyping) {
  Window w(rooms(200, "Someone waits."));
  ASSERT_TRUE(w.app().rail_shown);
  const auto in_view = [&](std::size_t scene) {
    const App& a = w.app();
    const auto data = kept_rail_data(a);
    const auto& rows = rail_rows(*data, a.is_urdu(), a.tag_tray);
    const float visible = a.rail_scroll_height > 0 ? a.rail_scroll_height : a.viewport_height;
    return rows.tops[scene] >= a.rail_scroll_offset &&
           rows.tops[scene] + rows.heights[scene] <= a.rail_scroll_offset + visible;
  };
  EXPECT_FALSE(in_view(149));
  w.app().editor.set_selection(299, 0, 299, 0);  // the action of scene 150
  w.type("A");
  w.pump();
  EXPECT_EQ(w.app().active_scene(), 149u);
  EXPECT_TRUE(in_view(149)) << "offset " << w.app().rail_scroll_offset;
  // The window's list stands there too: its reported scroll agrees.
  const float followed = w.app().rail_scroll_offset;
  w.pump();
  EXPECT_FLOAT_EQ(w.app().rail_scroll_offset, followed);

  // The pointer over the list: the writer is reading it, and it stays.
  w.app().rail_hover = 3;
  w.app().editor.set_selection(19, 0, 19, 0);  // scene 10
  w.type("B");
  w.pump();
  EXPECT_FLOAT_EQ(w.app().rail_scroll_offset, followed);
}

}  // namespace
}  // namespace vorlan
