#pragma once
// The preferences file: the writer's choices that belong to no document, kept in one small text
// file of "key=value" lines, prefs.txt in the folder "vorlan" of the per-user configuration
// folder. Reading never fails (what is wrong falls back to its default, what is right is kept);
// writing goes through a temporary file and a rename, and reports nothing.
//
// The configuration folder is $XDG_CONFIG_HOME when that holds an absolute path, else ".config"
// in the home folder; the home folder is $HOME when that holds an absolute path, else the
// account's home folder from the password database. Without a home folder there is no file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interface/strings/ui_lang.hpp"

namespace vorlan::prefs {

// Most documents the recent list holds; the places and opened lists follow it.
inline constexpr std::size_t kMaxRecent = 12;

// One remembered caret place of a document.
struct Place {
  std::optional<std::int64_t> episode;  // the serial episode's id; none without episodes
  std::filesystem::path path;
  std::size_t block = 0;   // index of the paragraph holding the caret
  std::size_t offset = 0;  // byte offset of the caret in that paragraph's text
  float fraction = 0.0f;   // 0–1: the caret's height within the visible page area

  // The text after "place=": the episode or "-", block, offset and fraction separated by commas,
  // a tab, the path. None when any of it is missing or does not read.
  static std::optional<Place> parse(std::string_view value);

  friend bool operator==(const Place&, const Place&) = default;
};

// When a recent document was last opened or saved.
struct Opened {
  std::filesystem::path path;
  std::uint64_t seconds = 0;  // Unix seconds
  friend bool operator==(const Opened&, const Opened&) = default;
};

// In logical pixels.
struct WindowSize {
  float width = 0.0f;
  float height = 0.0f;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// One field per key of the file, in the order written; `places` is the key "place". Byte codes
// are those of the application state: rail_tab 0 scenes, 1 characters, 2 locations; appearance
// 0 system, 1 light, 2 dark, 3 sepia; urdu_layout 0 crulp, 1 inpage.
struct Prefs {
  i18n::UiLang ui = i18n::UiLang::English;  // load() starts from the system's language
  float zoom = 1.0f;
  bool rail = true;
  std::uint8_t rail_tab = 0;
  std::uint8_t appearance = 0;
  bool typewriter = false;
  std::uint32_t daily_goal = 0;
  bool night_page = false;
  bool urdu_keys = false;
  std::uint8_t urdu_layout = 0;
  bool check_updates = true;
  std::uint64_t last_update_check = 0;        // Unix seconds of the last finished check
  std::string skipped_update;                 // version text of a dismissed release
  std::vector<std::filesystem::path> recent;  // most recent first, at most kMaxRecent
  std::vector<Place> places;                  // most recent first
  std::vector<Opened> opened;                 // most recent first
  std::optional<WindowSize> window;
  float rail_width = 288.0f;     // logical pixels
  std::uint16_t ui_scale = 100;  // percent: 100, 115 or 130
  bool contrast = false;
  std::optional<std::string> read_narrator;  // voice of the read-through's narrator
  bool read_fast = false;
  float read_speed = 1.0f;
  bool tutorial_seen = false;
  std::vector<std::string> tried;  // tutorial lessons already tried

  // Every field; floats compare exactly.
  friend bool operator==(const Prefs&, const Prefs&) = default;
};

// The per-user configuration folder from the environment's values (absent when unset); see the
// top of this header.
std::optional<std::filesystem::path> config_folder(const char* xdg_config_home, const char* home);
// The same from this process's environment and account.
std::optional<std::filesystem::path> config_folder();

// The file inside a configuration folder: config/vorlan/prefs.txt.
std::filesystem::path path_in(const std::filesystem::path& config);
// The file of this user; none without a home folder.
std::optional<std::filesystem::path> path();

// The record a file's text describes, starting from the defaults with `system` as the language.
Prefs parse_text(std::string_view text, i18n::UiLang system);
// The whole file's text, every line ending in a line feed.
std::string write_text(const Prefs& prefs);

// Reads the file; a file that is missing or unreadable gives the defaults.
Prefs load(const std::filesystem::path& file, i18n::UiLang system = i18n::from_system());
// Writes the whole file through "prefs.tmp" and a rename, creating the folder when needed, and
// flushes it and its folder to disk. Failures are dropped: the old file stays as it was.
void save(const std::filesystem::path& file, const Prefs& prefs);

// Writes of one file from the interface thread and from workers, landing in the order they
// were asked for: a record asked for earlier never replaces one asked for later. Shared by the
// interface thread and the workers it hands writes to.
struct WriteOrder {
  std::mutex mutex;
  std::uint64_t asked = 0;    // tickets handed out; read and raised on the interface thread only
  std::uint64_t written = 0;  // the newest ticket that reached save, under the mutex
};
// The next ticket, for a write asked for now.
std::uint64_t next_ticket(WriteOrder& order);
// save(), unless the write of a later ticket came first; on any thread.
void save_in_order(WriteOrder& order, std::uint64_t ticket, const std::filesystem::path& file,
                   const Prefs& prefs);

// Whether two records differ only in what is noted every few seconds while the writer works:
// the remembered caret places and the window's size.
bool differ_only_in_place(const Prefs& a, const Prefs& b);

// Paths are the same when their parts are: "a//b/" and "a/b" are one document.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// Moves or inserts the path at the front of the recent list and keeps at most kMaxRecent.
void remember(std::vector<std::filesystem::path>& recent, const std::filesystem::path& path);
// Notes when the path was opened or saved, first in the list, and drops entries no longer
// recent. Call remember() first.
void note_opened(std::vector<Opened>& opened, const std::vector<std::filesystem::path>& recent,
                 const std::filesystem::path& path, std::uint64_t seconds);
// Notes the caret place first in the list, replacing the path's older place, and drops places
// no longer recent.
void note_place(std::vector<Place>& places, const std::vector<std::filesystem::path>& recent,
                Place place);
// Drops every place of the path.
void forget_place(std::vector<Place>& places, const std::filesystem::path& path);

}  // namespace vorlan::prefs
