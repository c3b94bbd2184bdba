#pragma once
// The command bar's data and its pure functions: a row of the bar (title, command code, English
// keywords, shortcut label), the code that says what the row does, and the fuzzy in-order
// matching that filters and ranks rows for a typed query.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorlan::commands {

// The emphasis to toggle (op 24).
struct Flags {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  friend bool operator==(const Flags&, const Flags&) = default;
};
// The writing sprint (op 46): start one of `minutes`, or stop the running one.
struct SprintRun {
  bool start = false;
  std::uint32_t minutes = 0;
  friend bool operator==(const SprintRun&, const SprintRun&) = default;
};
// A printed page number (op 62).
struct PageNumber {
  std::uint32_t number = 0;
  friend bool operator==(const PageNumber&, const PageNumber&) = default;
};

// The payload kinds: none; one byte (a flag or an enumeration's value); three flags; the sprint;
// a page number; a 64-bit integer (an episode position, a step of ±1, a recent-file index or a
// scene ordinal), so that no ordinal is cut to a byte.
using Payload =
    std::variant<std::monostate, std::uint8_t, Flags, SprintRun, PageNumber, std::int64_t>;

// An operation 0–71 with its payload.
struct Code {
  std::uint8_t op = 0;
  Payload payload{};

  static Code of(std::uint8_t op) { return {op, {}}; }
  static Code byte(std::uint8_t op, std::uint8_t value) { return {op, value}; }
  static Code emphasis(bool bold, bool italic, bool underline) {
    return {24, Flags{bold, italic, underline}};
  }
  static Code sprint(bool start, std::uint32_t minutes) { return {46, SprintRun{start, minutes}}; }
  static Code page(std::uint32_t number) { return {62, PageNumber{number}}; }
  static Code value(std::uint8_t op, std::int64_t value) { return {op, value}; }

  // The payload of its kind, or the kind's zero when the payload is of another kind.
  std::uint8_t byte_value() const;
  std::int64_t int_value() const;
  Flags flags() const;
  SprintRun sprint_run() const;
  std::uint32_t page_number() const;

  friend bool operator==(const Code&, const Code&) = default;
};

// Whether two codes run the same command, as the pairing of the two languages' lists reads it:
// the same operation, the same payload, and two sprint stops alike whatever their minutes.
bool same_command(const Code& a, const Code& b);

struct Entry {
  std::string title;  // in the interface language the list was built for
  Code code;
  std::string_view keywords;                 // English, lower case, single spaces; never translated
  std::optional<std::string_view> shortcut;  // glyph label without the Ctrl glyph: "⇧Z", "S"
};

// A script's scenes as rows of the bar, their titles the same in both languages: made once for a
// revision of the script and shared by every letter typed until the next change.
struct SceneEntries {
  // The document, the revision and the blocks they were made from.
  std::uint64_t document = 0, revision = 0;
  std::size_t blocks = 0;
  const void* at = nullptr;
  std::vector<Entry> entries;
  // What the commands' rows read of the whole script, found in the same walk over its blocks.
  std::vector<std::size_t> headings;  // the blocks of the scene headings, in order
  std::size_t open_comments = 0;
  bool revised = false;     // a block carries a revision mark
  bool bookmarked = false;  // a block is bookmarked
  bool numbers_locked = false;
  bool pages_locked = false;
};

// The rows of the bar and the indices of those shown, best first. The rows are numbered the
// commands first, then the scenes, then the go-to-page row when there is one.
struct Filtered {
  std::vector<Entry> entries;  // the commands
  std::shared_ptr<const SceneEntries> scenes;
  std::optional<Entry> page;
  std::vector<std::size_t> order;

  std::size_t size() const;
  const Entry& entry(std::size_t i) const;
};

// The in-order match of the query's characters (white space skipped) in the text's, exactly
// compared: a bonus at the text's start, for adjacent characters and for word starts, less the
// characters skipped (at most 10 per match). None when a character is not found.
std::optional<std::int32_t> score(std::string_view text, std::string_view query);
// Every entry in list order for a blank query; otherwise the matching ones by score (titles
// lower-cased, keywords 5 below a title match), ties in list order.
std::vector<std::size_t> filter(const std::vector<Entry>& entries, std::string_view query);
// As filter, with the title of the same command in the other language as one more candidate,
// 3 below a match on the shown title.
std::vector<std::size_t> filter_with(const std::vector<Entry>& entries,
                                     const std::vector<Entry>& others, std::string_view query);
// As filter_with over the commands, followed by `scenes`, whose titles read the same in both
// languages (so only their own counts); the scenes' indices follow the commands'.
std::vector<std::size_t> filter_with_scenes(const std::vector<Entry>& entries,
                                            const std::vector<Entry>* others,
                                            std::span<const Entry> scenes, std::string_view query);
// Character positions in the title (not bytes) that the lower-cased query matches, ascending;
// none when a character is missing or the query is blank.
std::optional<std::vector<std::size_t>> matched_chars(std::string_view title,
                                                      std::string_view query);
// "12", "p12", "P. 12", "ص ۱۲": the page number the query names; none for 0 or anything else.
std::optional<std::uint32_t> page_number(std::string_view query);

}  // namespace vorlan::commands
