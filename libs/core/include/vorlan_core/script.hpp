#pragma once
// The document model: a script of blocks with its title page, profiles,
// writing log, vocabulary and settings, and the read-only questions asked of it.
#include <vorlan_core/element.hpp>
#include <vorlan_core/emphasis.hpp>
#include <vorlan_core/lang.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_core::script {

using element::ElementKind;
using emphasis::Mark;
using emphasis::Marks;

enum class Paper : std::uint8_t { UsLetter = 0, A4 = 1 };
enum class SceneTag : std::uint8_t { Rose = 0, Orange = 1, Green = 2, Blue = 3, Violet = 4 };
enum class TitleAlign : std::uint8_t { Start = 0, Center = 1, End = 2 };

// Matched exactly: lower case, untrimmed.
std::optional<SceneTag> scene_tag_from_code(std::string_view code);

struct Comment {
  std::string quote;  // the passage the comment is about
  std::string text;
  std::string author;
  std::string day;  // year-month-day
  bool resolved = false;
  friend bool operator==(const Comment&, const Comment&) = default;
};

struct Alternate {
  std::string text;
  Marks marks;
  friend bool operator==(const Alternate&, const Alternate&) = default;
};

struct Profile {
  std::string name;  // as cues give it
  std::string note;
  std::vector<std::string> also;  // other forms of the name found in cues
  std::optional<std::string> voice;
  friend bool operator==(const Profile&, const Profile&) = default;
};

struct PageLock {
  std::string label;       // such as 12 or 12A
  bool continued = false;  // the page continues a block begun on the page before
  friend bool operator==(const PageLock&, const PageLock&) = default;
};

struct WritingDay {
  std::string day;                        // year-month-day
  std::array<std::uint32_t, 24> hours{};  // words per hour, index 0 = midnight
  std::uint32_t start = 0;                // word count when the day's writing began
  std::uint32_t finish = 0;               // word count at the day's last entry

  // The most words the script held that day: the start plus the hours
  // (saturating), or the finish when that is higher.
  std::uint32_t peak() const;
  friend bool operator==(const WritingDay&, const WritingDay&) = default;
};

struct Block {
  ElementKind kind = ElementKind::Action;
  std::string text;  // a line break inside a block is U+000A
  Marks marks;
  bool dual = false;  // a cue set beside the speech before it
  bool page_break_before = false;
  std::string note;
  std::optional<SceneTag> tag;
  bool bookmark = false;
  std::optional<std::uint16_t> story_day;
  std::optional<std::uint8_t> revision;
  std::optional<std::string> scene_number;  // locked scene label
  std::optional<PageLock> page_lock;
  std::vector<Comment> comments;
  std::vector<Alternate> alternates;
  std::uint64_t alternate_at = 0;  // place of the live text among the versions

  // A block for new text: everything else at its default.
  static Block make(ElementKind kind, std::string text);

  Block with_marks(Marks marks) &&;
  // Equality of what the printed page shows: kind, text, marks, dual, break.
  bool prints_like(const Block& other) const;
  // Every version of the text, the live one at min(alternate_at, count).
  std::vector<Alternate> versions() const;
  // A block whose live text is version i modulo the number of versions.
  Block with_version(std::uint64_t i) const;
  // True for right to left; `fallback` when the first line has no strong character.
  bool direction(bool fallback) const;

  friend bool operator==(const Block&, const Block&) = default;
};

struct TitleField {
  std::string key;  // matched without regard to ASCII case
  std::string value;
  Marks marks;
  std::optional<std::uint8_t> size;  // points; absent: the page's normal size
  std::optional<TitleAlign> align;   // absent: the layout's own placement
  bool hidden = false;

  static TitleField make(std::string_view key, std::string_view value);
  friend bool operator==(const TitleField&, const TitleField&) = default;
};

struct TitlePage {
  std::vector<TitleField> fields;

  // The first field whose key matches; later fields are never consulted.
  std::optional<std::string_view> get(std::string_view key) const;
  const TitleField* field(std::string_view key) const;
  std::optional<std::string_view> episode_line() const;
  std::optional<std::string_view> episode_title() const;
  friend bool operator==(const TitlePage&, const TitlePage&) = default;
};

struct ScriptSettings {
  lang::ScriptLanguage language = lang::ScriptLanguage::English;
  lang::NumeralStyle numerals = lang::NumeralStyle::Western;
  Paper paper = Paper::UsLetter;
  bool scene_numbers = false;
  bool auto_continued = true;
  std::uint8_t revision = 0;  // 0 = none
  bool mark_revisions = false;
  lang::UrduFace urdu_face = lang::UrduFace::Gulzar;
  lang::UrduSpacing urdu_spacing = lang::UrduSpacing::Normal;
  lang::UrduFormat urdu_format = lang::UrduFormat::Screenplay;
  bool episode_header = false;
  bool scene_per_page = false;
  friend bool operator==(const ScriptSettings&, const ScriptSettings&) = default;
};

// One scene: a block of kind SceneHeading.
struct Scene {
  std::string_view heading;
  std::size_t index = 0;     // block index
  std::uint32_t number = 0;  // counts from 1
};

struct Script {
  TitlePage title_page;
  std::vector<Block> blocks;
  std::vector<Profile> profiles;
  std::vector<WritingDay> writing;
  lang::Vocabulary vocabulary;
  ScriptSettings settings;

  std::vector<Scene> scenes() const;
  std::vector<std::string> scene_labels() const;
  std::vector<std::optional<std::uint16_t>> story_days() const;
  std::vector<bool> continued_cues() const;
  bool numbers_locked() const;
  bool pages_locked() const;
  // The canonical speaker of a cue (borrowed from the cue or a profile).
  std::string_view who(std::string_view cue) const;
  const Profile* profile(std::string_view cue) const;
  std::uint64_t word_count() const;
  std::optional<std::string_view> title() const;
};

// The label that follows `label` for a scene or page added after it.
std::string next_label(std::string_view label);
// The label of a locked page that now holds what two locked labels held.
std::string combined_label(std::string_view a, std::string_view b);
// A cue's name: before the first "(", trimmed, trailing "^" removed.
std::string_view character_name(std::string_view cue);

bool is_episode_line(std::string_view text);
// Days since 1970-01-01 of a year-month-day text; nothing when it does not
// parse or the arithmetic would overflow.
std::optional<std::int64_t> day_number(std::string_view text);
// The year-month-day text of a day number; empty when the day is so far out
// that its year cannot be computed.
std::string day_string(std::int64_t day);

// Debug text: every field, in declaration order; the store hashes it to tell
// whether content changed.
std::ostream& operator<<(std::ostream& out, Paper value);
std::ostream& operator<<(std::ostream& out, SceneTag value);
std::ostream& operator<<(std::ostream& out, TitleAlign value);
std::ostream& operator<<(std::ostream& out, const Comment& value);
std::ostream& operator<<(std::ostream& out, const Alternate& value);
std::ostream& operator<<(std::ostream& out, const Profile& value);
std::ostream& operator<<(std::ostream& out, const PageLock& value);
std::ostream& operator<<(std::ostream& out, const WritingDay& value);
std::ostream& operator<<(std::ostream& out, const Block& value);
std::ostream& operator<<(std::ostream& out, const TitleField& value);
std::ostream& operator<<(std::ostream& out, const TitlePage& value);
std::ostream& operator<<(std::ostream& out, const ScriptSettings& value);

template <class T>
std::ostream& operator<<(std::ostream& out, const std::vector<T>& values) {
  out << "[";
  for (std::size_t i = 0; i < values.size(); ++i) out << (i ? ", " : "") << values[i];
  return out << "]";
}

// The debug text of any model value (or list of them) as a string.
template <class T>
std::string debug_text(const T& value);

}  // namespace vorlan_core::script

#include <sstream>

template <class T>
std::string vorlan_core::script::debug_text(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}
