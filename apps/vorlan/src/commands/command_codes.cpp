// Command codes into messages, at the moment a row runs: a few codes read the state then (the
// scene holding the caret, the next story day, the recent files) and give no message when it
// is missing.
#include "annotations/notes.hpp"
#include "commands/command_bar.hpp"

namespace vorlan {

// The op numbers are a contract shared with icon_of, which picks icons by them, and with the bar's
// test for op 70; a renumbering has to reach all of these. Without a message, a row that is run
// only closes the bar, and a menu item does nothing.
std::optional<Message> App::command_message(const commands::Code& code) const {
  using M = Message;
  // Both readings are taken before the switch, and each case uses the one its op needs: b as a
  // choice or a yes/no flag, v as a signed step or an index.
  const std::uint8_t b = code.byte_value();
  const std::int64_t v = code.int_value();
  switch (code.op) {
    case 0:
      return M::open();
    case 1:
      return M::toggle_export();
    case 2:
      return M::toggle_rail();
    case 3:
      return M::zoom_by(1.1f);
    case 4:
      // The reciprocal of the factor above, so that a step in and a step out cancel but for
      // rounding: 1.1 times about 0.909 is 1.
      return M::zoom_by(float(1.0 / 1.1));
    case 5:
      return M::zoom_reset();
    case 6:
      return M::fit_width();
    case 7:
      return M::set_ui_language(b);
    case 8:
      return M::set_paper(b);
    case 9:
      return M::set_scene_numbers(b != 0);
    case 10:
      return M::set_episode_header(b != 0);
    case 11:
      return M::set_scene_per_page(b != 0);
    case 12:
      return M::insert_break();
    case 13:
      return M::toggle_ai_settings();
    case 14:
      return M::ai_run(b);
    case 15:
      return M::set_numerals(b);
    case 16:
      return M::set_urdu_face(b);
    case 17:
      return M::set_urdu_format(b);
    case 18:
      return M::set_script_language(b);
    case 19:
      return M::show_new_script();
    case 20:
      return M::save();
    case 21:
      return M::undo();
    case 22:
      return M::redo();
    case 23:
      return M::set_element(b);
    case 24: {
      const commands::Flags f = code.flags();
      return M::toggle_emphasis({f.bold, f.italic, f.underline});
    }
    case 25:
      return M::export_as(b);
    case 26:
      return M::open_find(b != 0);
    case 27:
      return M::toggle_urdu_keyboard();
    case 28:
      return M::toggle_versions();
    case 29:
      return M::save_version();
    case 30:
      return M::toggle_focus();
    case 31:
      return M::set_mark_changes(b != 0);
    case 32:
      return M::start_revision();
    case 33:
      return M::lock_scene_numbers(b != 0);
    case 34:
      return M::lock_pages(b != 0);
    case 35:
      return M::clear_revision_marks();
    case 36:
      return M::toggle_board();
    case 37:
      return M::toggle_report();
    case 38:
      return M::toggle_home();
    case 39:
      return M::toggle_checks();
    case 40:
      return M::read_aloud();
    // The message names the scene by the block index of its heading. The next story day is worked
    // out only when b is not 0; otherwise the day is sent empty.
    case 41: {
      const auto heading = commands::current_heading(*this);
      if (!heading) return std::nullopt;
      std::optional<std::uint16_t> day;
      if (b != 0) day = notes::next_story_day(*this, *heading);
      return M::set_story_day({*heading, day});
    }
    case 42:
      return M::open_preferences();
    case 43:
      return M::toggle_about();
    case 44:
      return M::show_about();
    case 45:
      return M::print();
    // The minutes count only for a start; a stop ignores them.
    case 46: {
      const commands::SprintRun s = code.sprint_run();
      if (!s.start) return M::stop_sprint();
      return M::start_sprint(s.minutes);
    }
    case 47:
      return M::open_scene_note(std::nullopt);
    case 48:
      return M::add_comment();
    case 49:
      return M::open_comments(std::nullopt);
    case 50:
      return M::new_episode();
    // A negative number is turned away before the cast, since -1 as an unsigned index would become
    // the largest value there is.
    case 51:
      if (v < 0) return std::nullopt;
      return M::go_to_episode(std::size_t(v));
    // Here the sign is the direction, so negative values pass through.
    case 52:
      return M::step_episode(std::ptrdiff_t(v));
    case 53:
      return M::cut_episode();
    case 54:
      return M::move_episode(std::ptrdiff_t(v));
    case 55:
      return M::add_alternate();
    case 56:
      return M::open_alternates(std::nullopt);
    case 57:
      return M::toggle_shortcuts();
    case 58:
      return M::toggle_dual();
    case 59: {
      const auto heading = commands::current_heading(*this);
      if (!heading) return std::nullopt;
      return M::set_scene_colour({*heading, b});
    }
    case 60: {
      const auto heading = commands::current_heading(*this);
      if (!heading) return std::nullopt;
      return M::set_bookmark({*heading, b != 0});
    }
    case 61:
      return M::step_bookmark(std::ptrdiff_t(v));
    case 62:
      return M::go_to_page(code.page_number());
    case 63:
      return M::toggle_typewriter();
    case 64:
      return M::set_appearance(b);
    case 65:
      return M::edit_title_page();
    case 66:
      return M::open_keywords();
    case 67:
      return M::move_scene(b);
    // Unlike the colour and bookmark cases, this message takes the scene's ordinal, not its block
    // index. With headings at blocks 0, 7 and 20 and the caret in block 9, those cases send 7 and
    // this one sends 1.
    case 68: {
      const auto scene = commands::current_scene(*this);
      if (!scene) return std::nullopt;
      return M::omit_scene(*scene);
    }
    // The row holds a place in the recent files, checked against the list as it stands now: with
    // three files, 0 to 2 open one and 3 gives no message. The sign is tested first, so the
    // comparison can be made unsigned.
    case 69:
      if (v < 0 || std::uint64_t(v) >= recents.size()) return std::nullopt;
      return M::open_recent(recents[std::size_t(v)]);
    // The number is a scene ordinal from 0, the same one the view uses to look up the row's label
    // and page.
    case 70:
      if (v < 0) return std::nullopt;
      return M::go_to_scene(std::size_t(v));
    case 71:
      return M::open_tutorial();
    default:
      return std::nullopt;
  }
}

}  // namespace vorlan
