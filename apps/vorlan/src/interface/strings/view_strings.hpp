#pragma once
// The interface's fixed texts that belong to one screen or panel, beside the shared table of
// `Strings`: an English and an Urdu instance of one record, grouped by the part of the window
// that shows them, read by field. A text a screen shows in Urdu comes from here or from
// `Strings`, never from the screen's own source.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "interface/strings/ui_lang.hpp"

namespace vorlan::i18n {

// A tutorial lesson's title and paragraph.
struct LessonTexts {
  std::string_view title;
  std::string_view body;
};

// Never constructed, copied or changed outside the two instances; every member is a text.
struct ViewStrings {
  // The tutorial sheet: each lesson in the order of the lesson table, the chapters, the heading.
  struct Tutorial {
    LessonTexts flow;
    LessonTexts urdu;
    LessonTexts drama_form;
    LessonTexts complete;
    LessonTexts context;
    LessonTexts style;
    LessonTexts scenes;
    LessonTexts cards;
    LessonTexts read_aloud;
    LessonTexts days;
    LessonTexts characters;
    LessonTexts notes;
    LessonTexts find;
    LessonTexts versions;
    LessonTexts checks;
    LessonTexts revisions;
    LessonTexts export_files;
    LessonTexts title;
    LessonTexts report;
    LessonTexts ai_writing;
    LessonTexts serials;
    LessonTexts habits;
    LessonTexts home;
    LessonTexts focus;
    LessonTexts look;
    LessonTexts shortcuts;
    std::string_view chapter_write;
    std::string_view chapter_shape;
    std::string_view chapter_revise;
    std::string_view chapter_share;
    std::string_view chapter_yours;
    std::string_view intro;
  } tutorial;
  // The speech service's words for a voice's accent and manner, lower case in the English table, as
  // Urdu words in the Urdu one.
  struct VoiceWords {
    std::string_view arab;
    std::string_view arabic;
    std::string_view urdu;
    std::string_view hindi;
    std::string_view irish;
    std::string_view indian;
    std::string_view pakistani;
    std::string_view british;
    std::string_view american;
    std::string_view scottish;
    std::string_view canadian;
    std::string_view african;
    std::string_view australian;
    std::string_view neutral;
    std::string_view standard;
    std::string_view warm;
    std::string_view soft;
    std::string_view calm;
    std::string_view relaxed;
    std::string_view deep;
    std::string_view raspy;
    std::string_view husky;
    std::string_view crisp;
    std::string_view clear;
    std::string_view sweet;
    std::string_view young;
    std::string_view mature;
    std::string_view intense;
    std::string_view casual;
    std::string_view upbeat;
    std::string_view energetic;
    std::string_view classy;
    std::string_view sophisticated;
    std::string_view gentle;
    std::string_view smooth;
    std::string_view bright;
    std::string_view strong;
    std::string_view serious;
    std::string_view friendly;
    std::string_view confident;
    std::string_view emotional;
    std::string_view expressive;
    std::string_view professional;
    std::string_view authoritative;
  } voice_words;
  // Texts several parts of the window show alike.
  struct Common {
    std::string_view show_or_hide_scenes;
    std::string_view ai_settings;
    std::string_view revision_suffix;  // after a revision colour
    std::string_view on;
    std::string_view off;
    std::string_view read_aloud;
  } common;
  // The command bar's own titles.
  struct Commands {
    std::string_view back_to_pages;
    std::string_view export_pdf;
    std::string_view edit_title_page;
    std::string_view urdu_as_screenplay;
    std::string_view urdu_as_drama;
    std::string_view urdu_in_gulzar;
    std::string_view urdu_in_noto;
    std::string_view edit_keywords;
    std::string_view add_comment;
    std::string_view print;
    std::string_view hide_scene_numbers;
    std::string_view hide_episode_header;
    std::string_view show_episode_header;
    std::string_view scenes_run_on;
    std::string_view scene_per_page;
    std::string_view insert_break;
    std::string_view check_for_updates;
    std::string_view lock_scene_numbers;
    std::string_view lock_pages;
    std::string_view stop_marking;
    std::string_view read_from_here;
  } commands;
  // The keyboard shortcuts sheet: its rows and headings, and the line under them.
  struct Shortcuts {
    std::string_view next_element;
    std::string_view change_element;
    std::string_view previous_element;
    std::string_view set_element;
    std::string_view line_break;
    std::string_view styles;
    std::string_view moving_around;
    std::string_view commands_scenes_pages;
    std::string_view find;
    std::string_view next_previous_match;
    std::string_view screen_up_down;
    std::string_view move_scene;
    std::string_view bookmark_scene;
    std::string_view next_previous_bookmark;
    std::string_view script;
    std::string_view open;
    std::string_view save_save_as;
    std::string_view print;
    std::string_view save_a_version;
    std::string_view scene_note;
    std::string_view comment_on_a_line;
    std::string_view alternate_for_a_line;
    std::string_view switch_alternates;
    std::string_view undo_redo;
    std::string_view view;
    std::string_view this_sheet;
    std::string_view one_search_away;
  } shortcuts;
  // The settings panel's own labels.
  struct Settings {
    std::string_view drama_note;
    std::string_view format;
    std::string_view clear_marks;
    std::string_view lock_numbers;
    std::string_view episode_header;
    std::string_view font;
    std::string_view revisions;
    std::string_view look;
    std::string_view keyboard;
  } settings;
  // The About panel.
  struct About {
    std::string_view update_ready;
    std::string_view free_beta;
    std::string_view powered_by;
    std::string_view maker_note;
    std::string_view made_in_pakistan;
    std::string_view updates;
    std::string_view about;
  } about;
  // The top bar's tips.
  struct TopBar {
    std::string_view page_setup;
  } top_bar;
  // The assistant's own notices and texts.
  struct Ai {
    std::string_view add_key;
    std::string_view still_writing;
    std::string_view one_paragraph;
    std::string_view no_words;
    std::string_view text_changed;
    std::string_view not_a_key;
    std::string_view not_kept;
    std::string_view about;
    std::string_view google_ai;
    std::string_view title;
    std::string_view faster_english;
    std::string_view hear_a_sample;
  } ai;
  // Find and replace: after a replace-all toast, for episodes that could not be read or written
  // back.
  struct Find {
    std::string_view one_left;
    std::string_view some_left_suffix;  // after the count
    std::string_view once_in;           // "Replaced 1 time in …"
    std::string_view in_one_episode;    // "… in 1 episode. Ctrl Z …"
  } find;
  // Notices of the editing commands and the rename popover.
  struct Editing {
    std::string_view dual_needs_two;
    std::string_view renamed_serial_suffix;
    std::string_view numbers_unlocked;
    std::string_view pages_locked;
    std::string_view pages_unlocked;
    std::string_view rename_everywhere;  // the rename card's title
  } editing;
  // The start screen's card menu.
  struct Home {
    std::string_view show_in_folder;
    std::string_view more;
  } home;
  // The read-through's panels, notices and key.
  struct Readthrough {
    std::string_view ask_voices_again;
    std::string_view read_from_the_caret;
    std::string_view hear_this_voice;
    std::string_view library_needs_paid_plan;
    std::string_view add_key;
    std::string_view sample_line;
    std::string_view about;
    std::string_view not_a_key;
  } readthrough;
  // A key the system keyring did not keep, kept in memory for this run instead.
  struct Keys {
    std::string_view refused;  // before kept_for_run, as Strings' no_keyring stands there
    std::string_view kept_for_run;
    // The assistant's description while its key is kept for this run only: it says where the
    // key is, as the usual one says it stays in the keychain.
    std::string_view ai_about_for_run;
    // The same for the read-through's speech key.
    std::string_view speech_about_for_run;
  } keys;
  // The page's own controls.
  struct Page {
    std::string_view back_to_caret;
  } page;
  // Opening, saving and the New script sheet.
  struct Files {
    std::string_view new_to_vorlan;
    std::string_view choose_a_start;
    std::string_view open_elsewhere;
    std::string_view open_a_script;
    std::string_view serial_only_in_vorlan;
    std::string_view open_as_copy;
    std::string_view opened_read_only;  // {name}
    std::string_view open_as_own;       // the action of open_as_copy for another machine's lock
    std::string_view couldnt_open_named;
    std::string_view is_a_folder;
    std::string_view not_a_plain_file;
    // Files that are no script at all, after "Couldn’t open that file: ".
    std::string_view zip_from_elsewhere;  // a .fadein file: a zip whose Final Draft export opens
    std::string_view zip_archive;
    std::string_view pdf_file;
    std::string_view binary_file;
    std::string_view open_here;
    std::string_view held_by;            // {user}, {host}, {pid}; after the name in open_as_copy
    std::string_view leftover_copied;    // {ago}; after the copy's name and words
    std::string_view copies_unwritable;  // {folder}
    std::string_view opening;            // {name}, {percent}: a long file read elsewhere
    std::string_view import_dropped;     // {name}: the open script changed meanwhile
    // Why a file was not read or written (files/file_failure.hpp), after the notice's opening.
    std::string_view no_such_file;
    std::string_view not_readable;
    std::string_view not_writable;
    std::string_view no_folder;
    std::string_view folder;
    std::string_view pipe;
    std::string_view device;
    std::string_view not_regular;
    std::string_view too_large;
    std::string_view damaged;
    std::string_view damaged_version;  // a saved version whose bytes are not those kept
    std::string_view not_vorlan;
    std::string_view unfinished;
    std::string_view in_use;
    std::string_view newer;
    std::string_view broken_final_draft;
    std::string_view no_inpage_text;
    std::string_view word_file;
    std::string_view disk_full;
    std::string_view read_only_disk;
    std::string_view read_failed;
    std::string_view write_failed;
    std::string_view read_as_windows_1252;  // {name}: a text file that was not UTF-8
    // {name}, {encoding}: a text file in UTF-16 with its byte-order mark, and how it is saved.
    std::string_view read_as_utf16;
    // {name}: another program changed or replaced the document's file while it was open here.
    std::string_view changed_on_disk;
    std::string_view open_theirs;  // its actions
    std::string_view keep_mine;
    std::string_view replace_theirs;
    std::string_view mine_kept;       // {name}: after the file as it is now was opened
    std::string_view read_only_file;  // this account may not write the file (the disk may)
    std::string_view name_too_long;   // {name}: the file system takes no name that long
  } files;
  // Notices of alternates.
  struct Annotations {
    std::string_view write_line_first;
    std::string_view none_yet_keep_one;
  } annotations;
  // The window's own notices.
  struct Window {
    std::string_view focus_notice;
  } window;
  // The serial export.
  struct Serial {
    std::string_view serial;
    std::string_view left_out_one;   // after the result; {n} the episode
    std::string_view left_out_many;  // {n} the episodes
    // {open}: the episode not cut; {other}: the damaged one that would have opened in its place.
    std::string_view not_cut;
  } serial;
  // The words of the file dialogs that the table above has no place for.
  struct Dialogs {
    std::string_view choose;
    std::string_view look_in;
    std::string_view file_name;
    std::string_view file_type;
    std::string_view size_column;
    std::string_view kind_column;
    std::string_view changed_column;
    // The file dialog's own words (ui::dialog_look has the English each stands for).
    std::string_view folder;
    std::string_view file;
    std::string_view kind_file;
    std::string_view computer;
    std::string_view my_computer;
    std::string_view drive;
    std::string_view back;
    std::string_view forward;
    std::string_view parent_folder;
    std::string_view create_folder;
    std::string_view new_folder;
    std::string_view list_view;
    std::string_view detail_view;
    std::string_view sidebar;
    std::string_view rename_item;
    std::string_view delete_item;
    std::string_view show_hidden;
    std::string_view recent_places;
  } dialogs;
};

extern const ViewStrings VIEW_EN;
extern const ViewStrings VIEW_UR;

// VIEW_UR for Urdu, VIEW_EN otherwise.
const ViewStrings& view_strings_for(UiLang lang);
inline const ViewStrings& view_strings_for(bool urdu) {
  return urdu ? VIEW_UR : VIEW_EN;
}

// The texts of a record of texts in declaration order.
template <typename Record>
std::span<const std::string_view> texts_of(const Record& record) {
  static_assert(sizeof(Record) % sizeof(std::string_view) == 0);
  return {reinterpret_cast<const std::string_view*>(&record),
          sizeof(Record) / sizeof(std::string_view)};
}

// Every text of the record in declaration order, for checks over the whole table.
std::span<const std::string_view> view_fields(const ViewStrings& strings);

// The text with every `key` (a placeholder such as "{name}") replaced by the value.
std::string fill(std::string_view text, std::string_view key, std::string_view value);
// The notice of a key the keyring did not keep, so kept in memory for this run: without a
// keyring at all, or one that refused it.
std::string key_kept_for_run(bool urdu, bool no_keyring);

}  // namespace vorlan::i18n
