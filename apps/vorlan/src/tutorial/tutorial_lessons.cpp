// The lesson and chapter tables of the tutorial; their English and Urdu texts are in the
// interface's table of view texts.
#include "tutorial/tutorial.hpp"

#include "interface/strings/view_strings.hpp"

namespace vorlan::tutorial {
namespace {

// Lesson keeps spans of these arrays, so they are named constants that live as long as the
// program; a temporary list would leave the span dangling. The view passes each label through
// shortcuts::keys, which rewrites just ⌘, ⌥ and ⇧: "⇧⇥" becomes "Shift ⇥" and "↩" is shown as it
// stands.
constexpr std::string_view flow_keys[] = {"↩", "⇥", "⇧⇥", "⌘1–9"};
constexpr std::string_view flow_related[] = {"element"};
// Modifiers come out in the order they are written here: "⇧⌘U" is shown as "Shift Ctrl U".
constexpr std::string_view urdu_keys[] = {"⇧⌘U"};
constexpr std::string_view urdu_related[] = {"urdu_keyboard", "script_language", "numerals",
                                             "urdu_face", "interface"};
constexpr std::string_view drama_form_related[] = {"urdu_format", "ad_break", "scene_per_page"};
// This lesson has keys but no related ids; its row in LESSONS passes {} for them, which makes an
// empty span.
constexpr std::string_view complete_keys[] = {"⇥"};
constexpr std::string_view style_keys[] = {"⌘B", "⌘I", "⌘U", "⌘D"};
constexpr std::string_view style_related[] = {"emphasis", "dual"};
// One entry is one key cap. The view joins the labels with two spaces and splits them there again,
// so a label must not hold two spaces in a row. The doubled backslash is the C++ escape for one,
// shown as "Ctrl \".
constexpr std::string_view scenes_keys[] = {"⌘K", "⌘\\", "⌥⌘↑", "⌥⌘↓", "⌥↑", "⌥↓", "⌥⌘B"};
constexpr std::string_view scenes_related[] = {"toggle_rail", "scene",     "move_scene",
                                               "tag",         "bookmark",  "step_bookmark",
                                               "omit_scene",  "go_to_page"};
constexpr std::string_view cards_keys[] = {"⇧⌘B"};
constexpr std::string_view cards_related[] = {"board"};
constexpr std::string_view read_aloud_keys[] = {"⌥⌘R"};
constexpr std::string_view read_aloud_related[] = {"read_aloud", "ai_settings"};
constexpr std::string_view days_related[] = {"story_day"};
constexpr std::string_view notes_keys[] = {"⌥⌘N", "⌥⌘M", "⌥⌘L"};
constexpr std::string_view notes_related[] = {"scene_note", "add_comment", "comments",
                                              "add_alternate", "alternates"};
constexpr std::string_view find_keys[] = {"⌘F", "⌥⌘F", "⌘G"};
constexpr std::string_view find_related[] = {"find"};
// Three modifiers still make one cap, "Alt Shift Ctrl S", because each is followed by a single
// space.
constexpr std::string_view versions_keys[] = {"⌥⌘S", "⌥⇧⌘S"};
constexpr std::string_view versions_related[] = {"versions", "save_version"};
constexpr std::string_view checks_related[] = {"checks"};
constexpr std::string_view revisions_related[] = {"mark_revisions",  "next_revision",
                                                  "clear_revisions", "lock_scene_numbers",
                                                  "lock_pages",      "scene_numbers"};
constexpr std::string_view export_keys[] = {"⌘E", "⌘P"};
constexpr std::string_view export_related[] = {"export_pdf", "export", "print"};
constexpr std::string_view title_related[] = {"title_page", "keywords"};
constexpr std::string_view report_keys[] = {"⇧⌘R"};
constexpr std::string_view report_related[] = {"report"};
constexpr std::string_view ai_writing_related[] = {"ai_writing"};
constexpr std::string_view serials_related[] = {"new_episode",  "episode_header", "episode",
                                                "step_episode", "cut_episode",    "move_episode"};
constexpr std::string_view habits_related[] = {"sprint"};
constexpr std::string_view home_keys[] = {"⇧⌘H"};
constexpr std::string_view home_related[] = {"home"};
constexpr std::string_view focus_keys[] = {"⇧⌘F"};
constexpr std::string_view focus_related[] = {"focus_mode", "typewriter"};
constexpr std::string_view look_keys[] = {"⌘,"};
constexpr std::string_view look_related[] = {"appearance", "preferences"};
constexpr std::string_view shortcuts_keys[] = {"⌘/"};
constexpr std::string_view shortcuts_related[] = {"shortcuts"};

using Texts = i18n::ViewStrings::Tutorial;

// A lesson with its title and text from both tables.
Lesson lesson(Code code, std::string_view id, i18n::LessonTexts Texts::*texts,
              std::span<const std::string_view> keys, std::span<const std::string_view> related) {
  // One member pointer reads both language tables, so a lesson cannot get its English text from
  // one entry and its Urdu text from another. The Lesson holds views of these texts, not copies:
  // the tables must be filled before LESSONS is built and must outlive it.
  const i18n::LessonTexts& en = i18n::VIEW_EN.tutorial.*texts;
  const i18n::LessonTexts& ur = i18n::VIEW_UR.tutorial.*texts;
  return Lesson{code, id, en.title, en.body, ur.title, ur.body, keys, related};
}

// The title is read from both tables in the same way, and the span points into LESSONS without
// copying a lesson.
Chapter chapter(std::string_view Texts::*title, std::span<const Lesson> lessons) {
  return Chapter{i18n::VIEW_EN.tutorial.*title, i18n::VIEW_UR.tutorial.*title, lessons};
}

}  // namespace

// The order of the rows matters, as CHAPTERS cuts this table by position. Operations below 72 are
// command codes that go through App::command_message; 72 to 75 are the tutorial's own, so 74 marks
// a lesson without an action and 73 opens the script settings. The "days" row alone carries a
// payload other than 0. Ids must stay unique, since find_lesson stops at the first match. Keep
// kLessonCount equal to the number of rows: with too few, the array is filled up with lessons that
// have an empty id.
const std::array<Lesson, kLessonCount> LESSONS{
    lesson({74, 0}, "flow", &Texts::flow, flow_keys, flow_related),
    lesson({27, 0}, "urdu", &Texts::urdu, urdu_keys, urdu_related),
    lesson({73, 0}, "drama_form", &Texts::drama_form, {}, drama_form_related),
    lesson({74, 0}, "complete", &Texts::complete, complete_keys, {}),
    lesson({74, 0}, "context", &Texts::context, {}, {}),
    lesson({74, 0}, "style", &Texts::style, style_keys, style_related),
    lesson({2, 0}, "scenes", &Texts::scenes, scenes_keys, scenes_related),
    lesson({36, 0}, "cards", &Texts::cards, cards_keys, cards_related),
    lesson({40, 0}, "read_aloud", &Texts::read_aloud, read_aloud_keys, read_aloud_related),
    lesson({41, 1}, "days", &Texts::days, {}, days_related),
    lesson({72, 0}, "characters", &Texts::characters, {}, {}),
    lesson({49, 0}, "notes", &Texts::notes, notes_keys, notes_related),
    lesson({26, 0}, "find", &Texts::find, find_keys, find_related),
    lesson({28, 0}, "versions", &Texts::versions, versions_keys, versions_related),
    lesson({39, 0}, "checks", &Texts::checks, {}, checks_related),
    lesson({73, 0}, "revisions", &Texts::revisions, {}, revisions_related),
    lesson({1, 0}, "export", &Texts::export_files, export_keys, export_related),
    lesson({65, 0}, "title", &Texts::title, {}, title_related),
    lesson({37, 0}, "report", &Texts::report, report_keys, report_related),
    lesson({kOpenAiSettings, 0}, "ai_writing", &Texts::ai_writing, {}, ai_writing_related),
    lesson({74, 0}, "serials", &Texts::serials, {}, serials_related),
    lesson({74, 0}, "habits", &Texts::habits, {}, habits_related),
    lesson({38, 0}, "home", &Texts::home, home_keys, home_related),
    lesson({30, 0}, "focus", &Texts::focus, focus_keys, focus_related),
    lesson({42, 0}, "look", &Texts::look, look_keys, look_related),
    lesson({57, 0}, "shortcuts", &Texts::shortcuts, shortcuts_keys, shortcuts_related),
};

// Each run starts where the one before it ends: 0 + 6, 6 + 6, 12 + 4, 16 + 6 and 22 + 4 reach 26,
// which is kLessonCount. A lesson added in the middle needs its chapter's count raised and each
// later start moved by one. A lesson left out of the runs would get no card, yet would still count
// in the progress total, which goes over LESSONS itself.
const std::array<Chapter, 5> CHAPTERS{
    chapter(&Texts::chapter_write, std::span(LESSONS).subspan(0, 6)),
    chapter(&Texts::chapter_shape, std::span(LESSONS).subspan(6, 6)),
    chapter(&Texts::chapter_revise, std::span(LESSONS).subspan(12, 4)),
    chapter(&Texts::chapter_share, std::span(LESSONS).subspan(16, 6)),
    chapter(&Texts::chapter_yours, std::span(LESSONS).subspan(22, 4)),
};

}  // namespace vorlan::tutorial
