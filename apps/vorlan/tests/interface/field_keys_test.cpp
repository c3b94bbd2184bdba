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

#include <toolkit/run.hpp>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "../support/controls_support.hpp"
#include "commands/context_menu.hpp"
#include "editing/pointer.hpp"
#include "readthrough/lines.hpp"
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
  // Every changed pixel lies in the bubble just under the caret (Nastaliq stands tall, the pill
  // casts a shadow), and there are some.
  const float scale = float(plain.width()) / w.runtime().ui().viewport().width;
  int changed = 0, outside = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) {
      if (plain.pixel(x, y) == composing.pixel(x, y)) continue;
      ++changed;
      const float wx = x / scale - canvas.x, wy = y / scale - canvas.y;
      const bool near = wx >= caret->x - 16 && wx <= caret->x + 200 && wy >= caret->y &&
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

}  // namespace
}  // namespace vorlan
