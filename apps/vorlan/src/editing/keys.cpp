#include "editing/keys.hpp"

#include <algorithm>
#include <limits>

#include <vorlan_core/keyboard.hpp>

#include "annotations/title_page/title_page.hpp"
#include "board/board_screen.hpp"
#include "commands/context_menu.hpp"
#include "page/aftermath.hpp"

namespace vorlan::editing {
namespace {

using toolkit::NamedKey;
using vorlan_core::emphasis::Emphasis;

struct Press {
  const toolkit::event::KeyPressed& event;
  bool ctrl() const { return event.modifiers.control; }
  bool shift() const { return event.modifiers.shift; }
  bool alt() const { return event.modifiers.alt; }
  bool is(NamedKey k) const { return event.key.named == k; }
  // The character of a character key, lower-cased when it is one ASCII letter.
  std::string character() const {
    if (event.key.named != NamedKey::None) return {};
    std::string c = event.key.character;
    if (c.size() == 1) c[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(c[0])));
    return c;
  }
  bool modifier_alone() const {
    return is(NamedKey::Alt) || is(NamedKey::Control) || is(NamedKey::Shift) || is(NamedKey::Super);
  }
};

// The popovers, sheets and dialogs that own Escape and Tab while open.
bool overlay_open(const App& app) {
  return app.settings_open || app.ai_settings_open || app.about_open || app.element_menu_open ||
         app.keywords_open || app.versions || app.note_scene || app.profile || app.comments ||
         app.alternates_line || app.episodes_open || app.export_open || app.checks_open ||
         app.shortcuts_open || app.tutorial || app.rename || app.new_script_open;
}

// The messages of the right-click menu's rows that can be chosen, in menu order.
std::vector<Message> choosable_rows(const App& app) {
  std::vector<Message> out;
  for (const auto& row : context::context_rows(app))
    if (const auto* item = std::get_if<context::row::Item>(&row); item && item->message)
      out.push_back(*item->message);
  return out;
}

std::optional<Task> context_menu_key(App& app, const Press& p) {
  auto& menu = *app.context_menu;
  const std::vector<Message> choosable = choosable_rows(app);
  const std::size_t rows = choosable.size();
  if (p.is(NamedKey::Enter) || p.is(NamedKey::Space)) {
    const std::optional<std::size_t> chosen = menu.highlight;
    app.context_menu.reset();
    if (!chosen) return std::nullopt;
    if (*chosen >= rows) return Task::none();
    return app.update(choosable[*chosen]);
  }
  const bool next = p.is(NamedKey::ArrowDown) || (p.is(NamedKey::Tab) && !p.shift());
  const bool previous = p.is(NamedKey::ArrowUp) || (p.is(NamedKey::Tab) && p.shift());
  if (next || previous) {
    if (rows == 0) return Task::none();
    if (!menu.highlight)
      menu.highlight = next ? 0 : rows - 1;
    else
      menu.highlight = next ? (*menu.highlight + 1) % rows : (*menu.highlight + rows - 1) % rows;
    return Task::none();
  }
  if (p.is(NamedKey::Escape)) {
    app.context_menu.reset();
    return Task::none();
  }
  if (p.modifier_alone()) return Task::none();
  app.context_menu.reset();
  return std::nullopt;
}

// The letters of the window-wide Ctrl shortcuts that go on to the program from a panel or a
// popover that holds the keys.
bool always_reaches(const Press& p) {
  static constexpr std::string_view kAlways[] = {"e", "k", "n", "o", "p", "s", ","};
  return std::ranges::find(kAlways, p.character()) != std::end(kAlways);
}

// The toggles and view keys: they change how the window shows the script or how keys type, never
// the script, so they reach the program from every field and popover. Keys that edit the script
// (Ctrl+B alone is bold) stay out.
bool view_key(const Press& p) {
  if (!p.ctrl() || p.alt()) return false;
  const auto c = p.character();
  if (p.shift() && (c == "u" || c == "b" || c == "f")) return true;
  return c == "\\" || c == "=" || c == "+" || c == "-" || c == "0";
}

std::optional<Task> overlay_key(App& app, const Press& p) {
  if (p.is(NamedKey::Escape)) return app.update(Message::close_overlays());
  if (p.is(NamedKey::Tab) && !p.ctrl())
    return p.shift() ? Task::focus_previous() : Task::focus_next();
  if (app.comments && p.ctrl() && p.is(NamedKey::Enter)) return app.update(Message::post_comment());
  if (!p.ctrl()) {
    if (app.new_script_open) {
      const bool rtl = app.is_urdu();
      int step = 0;
      if (p.is(NamedKey::ArrowDown)) step = 3;
      if (p.is(NamedKey::ArrowUp)) step = -3;
      if (p.is(NamedKey::ArrowLeft)) step = rtl ? 1 : -1;
      if (p.is(NamedKey::ArrowRight)) step = rtl ? -1 : 1;
      if (step != 0) {
        const int to = int(app.template_focus) + step;
        if (to >= 0 && to <= 5) app.template_focus = std::uint8_t(to);
        return Task::none();
      }
      if (p.is(NamedKey::Enter))
        return app.update(
            Message::new_from_template(std::min<std::uint8_t>(app.template_focus, 5)));
      return Task::none();
    }
    if (app.export_open) {
      if (p.is(NamedKey::Enter)) return app.update(Message::export_now());
      if (p.is(NamedKey::ArrowDown))
        return app.update(Message::set_export_format(std::uint8_t((app.export_format + 1) % 5)));
      if (p.is(NamedKey::ArrowUp))
        return app.update(Message::set_export_format(std::uint8_t((app.export_format + 4) % 5)));
    }
    return Task::none();
  }
  if (always_reaches(p) || view_key(p) || !typing_panel(app)) return std::nullopt;
  return Task::none();
}

std::optional<Task> screen_key(App& app, const Press& p) {
  const char* id = app.compare ? "compare" : app.report_open ? "report" : "home";
  const float step = std::max(app.viewport_height - 120, 120.0f);
  auto scroll = [&](float dy) { return Task::scroll_by(id, {0, dy}); };
  if (p.is(NamedKey::Space) || p.is(NamedKey::PageDown)) return scroll(step);
  if (p.is(NamedKey::PageUp)) return scroll(-step);
  if (p.is(NamedKey::ArrowDown)) return scroll(60);
  if (p.is(NamedKey::ArrowUp)) return scroll(-60);
  // The screen's start and end; the scrollable stops at the end of what it holds.
  if (p.is(NamedKey::Home) && !p.shift()) return Task::scroll_to(id, std::nullopt, 0.0f);
  if (p.is(NamedKey::End) && !p.shift())
    return Task::scroll_to(id, std::nullopt, std::numeric_limits<float>::max());
  if (p.is(NamedKey::Escape))
    return app.update(app.compare       ? Message::close_compare()
                      : app.report_open ? Message::close_report()
                                        : Message::close_home());
  static constexpr std::string_view kPass[] = {"e", "h", "k", "n", "o", "r", "s"};
  if (p.ctrl() && std::ranges::find(kPass, p.character()) != std::end(kPass)) return std::nullopt;
  return Task::none();
}

std::optional<Task> board_key(App& app, const Press& p) {
  // The board takes every key without Ctrl for its own moves.
  if (auto key = board::key(p.event.key, p.event.modifiers, app.is_urdu()))
    return board::board_key(app, *key);
  if (!p.ctrl()) return Task::none();
  static constexpr std::string_view kPass[] = {"/", "\\", "e", "f", "k", "n", "o", "s", "y", "z"};
  const auto c = p.character();
  if (std::ranges::find(kPass, c) != std::end(kPass)) return std::nullopt;
  if ((c == "b" || c == "h") && p.shift()) return std::nullopt;
  if (p.alt() && (p.is(NamedKey::ArrowUp) || p.is(NamedKey::ArrowDown))) return std::nullopt;
  return Task::none();
}

// Alt with Up or Down moves the scene on the board as Ctrl+Alt does.
bool board_scene_key(const Press& p) {
  return p.alt() && !p.shift() && !p.ctrl() &&
         (p.is(NamedKey::ArrowUp) || p.is(NamedKey::ArrowDown));
}

std::optional<Task> completion_key(App& app, const Press& p) {
  // What was typed is already whole: Enter ends the paragraph unless the writer moved to a
  // suggestion.
  if (p.is(NamedKey::Enter) && app.completion->exact && !app.completion_moved) {
    app.completion.reset();
    return std::nullopt;
  }
  if (p.is(NamedKey::Enter) || p.is(NamedKey::Tab))
    return accept_completion(app, app.completion_row);
  if (p.is(NamedKey::ArrowDown)) return move_completion(app, 1);
  if (p.is(NamedKey::ArrowUp)) return move_completion(app, -1);
  if (p.is(NamedKey::Escape)) {
    app.completion.reset();
    return Task::none();
  }
  return std::nullopt;
}

// Ctrl+Alt with an arrow moves scenes and switches alternates. Many desktops take Ctrl+Alt+arrows
// for their workspaces (and some Alt+Shift+arrows to send the window to another), while the
// default key maps of GNOME, KDE Plasma, Xfce and openbox all leave Alt with an arrow alone: it
// does the same.
bool scene_or_alternate_key(const Press& p, bool vertical) {
  if (p.alt() && !p.shift() && !p.ctrl()) return true;
  return p.ctrl() && p.alt() && (vertical || !p.shift());
}

// The Menu key and Shift+F10 open the right-click menu at the caret.
bool menu_key(const Press& p) {
  if (p.ctrl() || p.alt()) return false;
  return (p.is(NamedKey::ContextMenu) && !p.shift()) || (p.is(NamedKey::F10) && p.shift());
}

// The direction that steps among the caret line's versions: the line's as first written, so that
// a line kept in two scripts steps the same way whichever version shows.
bool alternates_rtl(const App& app) {
  const auto& script = app.editor.script;
  const auto block = app.editor.selection.focus.block;
  if (block >= script.blocks.size()) return false;
  return script.blocks[block].with_version(0).direction(script.settings.language ==
                                                        vorlan_core::lang::ScriptLanguage::Urdu);
}

// The editing keys; none for a named key that types like text.
std::optional<Task> editing_key(App& app, const Press& p) {
  auto& ed = app.editor;
  const auto was = before(app);
  const bool shift = p.shift();
  switch (p.event.key.named) {
    case NamedKey::Enter:
      shift ? ed.soft_break() : ed.enter();
      break;
    case NamedKey::Tab:
      ed.tab(shift);
      break;
    case NamedKey::ArrowUp:
    case NamedKey::ArrowDown: {
      const bool down = p.is(NamedKey::ArrowDown);
      if (scene_or_alternate_key(p, true)) return app.update(Message::move_scene(down ? 1 : 0));
      if (p.ctrl())
        ed.move_to_document_edge(down, shift);
      else
        ed.move_vertical(app.document, down, shift);
      break;
    }
    case NamedKey::ArrowLeft:
    case NamedKey::ArrowRight: {
      const bool right = p.is(NamedKey::ArrowRight);
      if (scene_or_alternate_key(p, false)) {
        const auto block = ed.selection.focus.block;
        if (block < ed.script.blocks.size() && !ed.script.blocks[block].alternates.empty())
          return app.update(Message::step_alternate(right != alternates_rtl(app) ? 1 : -1));
      }
      ed.move_horizontal(
          app.document, right,
          p.ctrl() ? vorlan_editor::nav::MoveUnit::Word : vorlan_editor::nav::MoveUnit::Grapheme,
          shift);
      break;
    }
    case NamedKey::Home:
    case NamedKey::End:
      if (p.ctrl())
        ed.move_to_document_edge(p.is(NamedKey::End), shift);
      else
        ed.move_to_line_edge(app.document, p.is(NamedKey::End), shift);
      break;
    case NamedKey::PageUp:
    case NamedKey::PageDown:
      return page_jump(app, p.is(NamedKey::PageDown), shift);
    case NamedKey::Backspace:
      p.ctrl() ? ed.delete_word_backward() : ed.backspace();
      break;
    case NamedKey::Delete:
      ed.delete_forward();
      break;
    case NamedKey::Escape:
      if (app.focus_mode && ed.selection.is_collapsed()) return app.update(Message::toggle_focus());
      ed.set_focus(ed.selection.focus.block, ed.selection.focus.offset, false);
      break;
    default:
      return std::nullopt;
  }
  return after_change(app, was);
}

// None for a character that is no shortcut: with Ctrl+Alt (AltGr) it is typed.
std::optional<Task> shortcut(App& app, const Press& p) {
  const auto c = p.character();
  if (c.size() != 1) return std::nullopt;
  const bool alt = p.alt(), shift = p.shift();
  auto send = [&](Message m) { return app.update(std::move(m)); };
  auto& ed = app.editor;
  switch (c[0]) {
    case '+':
    case '=':
      return send(Message::zoom_by(1.1f));
    case '-':
      return send(Message::zoom_by(1.0f / 1.1f));
    case '0':
      return send(Message::zoom_reset());
    case ',':
      return send(Message::open_preferences());
    case '/':
      return send(Message::toggle_shortcuts());
    case '\\':
      return send(Message::toggle_rail());
    case '[':
    case ']':
      return alt ? send(Message::step_episode(c[0] == '[' ? -1 : 1)) : Task::none();
    case 'a': {
      const auto was = before(app);
      ed.select_all();
      return after_change(app, was);
    }
    case 'b':
      if (alt) return send(Message::toggle_bookmark());
      if (shift) return send(Message::toggle_board());
      return send(Message::toggle_emphasis(Emphasis{true, false, false}));
    case 'c':
      return Task::write_clipboard(ed.selected_text());
    case 'd':
      return send(Message::toggle_dual());
    case 'e':
      return send(Message::toggle_export());
    case 'f':
      if (shift && !alt) return send(Message::toggle_focus());
      return send(Message::open_find(alt));
    case 'g':
      return send(Message::step_match(shift ? -1 : 1));
    case 'h':
      if (shift) return send(Message::toggle_home());
      return send(Message::open_find(true));
    case 'i':
      return send(Message::toggle_emphasis(Emphasis{false, true, false}));
    case 'j':
      return alt ? send(Message::step_bookmark(shift ? -1 : 1)) : Task::none();
    case 'k':
      return send(Message::open_command_bar());
    case 'l':
      return alt ? send(Message::add_alternate()) : Task::none();
    case 'm':
      return alt ? send(Message::add_comment()) : Task::none();
    case 'n':
      return alt ? send(Message::open_scene_note(std::nullopt)) : send(Message::show_new_script());
    case 'o':
      return send(Message::open());
    case 'p':
      return send(Message::print());
    case 'r':
      if (alt) return send(Message::read_aloud());
      if (shift) return send(Message::toggle_report());
      return Task::none();
    case 's':
      if (alt) return send(shift ? Message::toggle_versions() : Message::save_version());
      return send(shift ? Message::save_as() : Message::save());
    case 'u':
      if (shift) return send(Message::toggle_urdu_keyboard());
      return send(Message::toggle_emphasis(Emphasis{false, false, true}));
    case 'v':
      return Task::read_clipboard([](std::optional<std::string> text) {
        return Message::pasted(text ? std::move(text) : std::optional<std::string>(""));
      });
    case 'x': {
      const auto was = before(app);
      std::string text = ed.cut();
      Task after = after_change(app, was);
      return Task::batch({std::move(after), Task::write_clipboard(std::move(text))});
    }
    case 'y':
      return send(Message::redo());
    case 'z':
      return send(shift ? Message::redo() : Message::undo());
    default:
      if (c[0] >= '1' && c[0] <= '9') return send(Message::set_element(std::uint8_t(c[0] - '1')));
      return std::nullopt;
  }
}

}  // namespace

bool typing_panel(const App& app) {
  return app.versions || app.ai_settings_open || app.keywords_open || app.note_scene ||
         app.profile || app.comments || app.export_open || app.rename;
}

namespace {

// Everything but Title options left open with no field edited.
bool taken_by_others(const App& app) {
  return app.command_bar || (app.find && app.find->has_keyboard) || overlay_open(app) ||
         app.compare || app.report_open || app.home || app.main_view != 2;
}

// Title options open with no field edited (the one edited was hidden from it): the keys stay
// with the popover, never the script the writer is not looking at.
bool title_options_hold_keys(const App& app) {
  return app.title_options_open && !app.title_edit;
}

}  // namespace

bool text_taken_elsewhere(const App& app) {
  // The same places that hold typed keys back from the page (on_key): composed text goes where
  // the keys go.
  return taken_by_others(app) || title_options_hold_keys(app);
}

bool has_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) return true;
    // U+0080 to U+009F: C2 80 … C2 9F.
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

std::string without_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) continue;
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string phonetic(const App& app, std::string_view text) {
  if (!app.urdu_keys) return std::string(text);
  return vorlan_core::keyboard::to_urdu(app.urdu_layout != 0, text);
}

std::optional<bool> phonetic_layout(const App& app) {
  if (!app.urdu_keys) return std::nullopt;
  return app.urdu_layout != 0;
}

Task on_key(App& app, const toolkit::event::KeyPressed& event) {
  const Press p{event};
  if (app.context_menu)
    if (auto t = context_menu_key(app, p)) return std::move(*t);
  if (app.title_edit && !text_taken_elsewhere(app))
    if (auto t = title_page::title_key(app, event)) return std::move(*t);
  // Escape closes Title options holding the keys; the window-wide shortcuts and the view keys go
  // on.
  if (title_options_hold_keys(app) && !taken_by_others(app)) {
    if (p.is(NamedKey::Escape)) return app.update(Message::close_overlays());
    if (!p.ctrl() || (!always_reaches(p) && !view_key(p))) return Task::none();
  }
  if (p.is(NamedKey::Escape) && app.tag_tray) {
    app.tag_tray.reset();
    app.tray_hover = 6;
    return Task::none();
  }
  if (app.command_bar) {
    if ((p.ctrl() && p.character() == "k") || p.is(NamedKey::Escape))
      return app.update(Message::close_overlays());
    if (p.is(NamedKey::ArrowDown)) return app.update(Message::command_move(1));
    if (p.is(NamedKey::ArrowUp)) return app.update(Message::command_move(-1));
    return Task::none();
  }
  if (app.find && app.find->has_keyboard) {
    // The field takes its own editing keys; with Ctrl only the window-wide shortcuts and the
    // find bar's own keys go on, so that nothing typed there edits the script.
    if (p.ctrl()) {
      static constexpr std::string_view kPass[] = {"e", "f", "g", "h", "k",
                                                   "n", "o", "p", "s", ","};
      if (std::ranges::find(kPass, p.character()) == std::end(kPass) && !view_key(p))
        return Task::none();
    } else {
      if (p.is(NamedKey::Enter)) return app.update(Message::step_match(p.shift() ? -1 : 1));
      if (p.is(NamedKey::Tab)) return p.shift() ? Task::focus_previous() : Task::focus_next();
      if (p.is(NamedKey::Escape)) return app.update(Message::close_find());
      return Task::none();
    }
  }
  if (overlay_open(app))
    if (auto t = overlay_key(app, p)) return std::move(*t);
  if (p.is(NamedKey::Escape) && app.home && app.home->menu) {
    app.home->menu.reset();
    return Task::none();
  }
  if (app.compare || app.report_open || app.home)
    if (auto t = screen_key(app, p)) return std::move(*t);
  if (app.main_view != 2 && !board_scene_key(p))
    if (auto t = board_key(app, p)) return std::move(*t);
  // With nothing open above the pages, Escape ends a reading run.
  if (p.is(NamedKey::Escape) && app.read_through.session) return app.update(Message::read_stop());
  if (app.completion && !p.ctrl())
    if (auto t = completion_key(app, p)) return std::move(*t);

  if (menu_key(p)) return context::open_context_menu_at_caret(app);
  if (event.key.named != NamedKey::None && event.key.named != NamedKey::Space)
    if (auto t = editing_key(app, p)) return std::move(*t);
  if (p.ctrl() && event.key.named == NamedKey::None)
    if (auto t = shortcut(app, p)) return std::move(*t);
  // Ctrl or Alt alone with a key no command took types nothing; both together are the AltGr of
  // many layouts, which types its character.
  if (event.text.empty() || has_control(event.text) || p.ctrl() != p.alt()) return Task::none();
  const auto was = before(app);
  app.editor.insert_text(phonetic(app, event.text));
  return after_change(app, was);
}

}  // namespace vorlan::editing
