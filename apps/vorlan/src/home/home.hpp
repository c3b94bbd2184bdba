#pragma once
// The start screen's state and its cards: what each recent document shows, read in the
// background, and the file helpers of a card's menu.
#include <vorlan_core/element.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/script.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vorlan::prefs {
struct Opened;
}

namespace vorlan::home {

// What a card's miniature page shows.
struct TitleSheet {
  std::string title;
  std::optional<std::string> credit;
  std::optional<std::string> author;
  friend bool operator==(const TitleSheet&, const TitleSheet&) = default;
};
// The opening paragraphs (at most kSheetParagraphs) with their kinds, trimmed.
struct ParagraphSheet {
  std::vector<std::pair<vorlan_core::element::ElementKind, std::string>> paragraphs;
  friend bool operator==(const ParagraphSheet&, const ParagraphSheet&) = default;
};
struct UnreadableSheet {
  friend bool operator==(const UnreadableSheet&, const UnreadableSheet&) = default;
};
using Sheet = std::variant<TitleSheet, ParagraphSheet, UnreadableSheet>;

inline constexpr std::size_t kSheetParagraphs = 7;

// One recent document as the start screen shows it.
struct Card {
  std::filesystem::path path;
  std::string name;  // the plain title, else the file stem
  Sheet sheet = UnreadableSheet{};
  std::uint64_t words = 0;
  std::optional<std::uint64_t> episodes;  // a serial of more than one episode
  std::optional<std::uint64_t> edited;    // Unix seconds
  vorlan_core::script::Paper paper = vorlan_core::script::Paper::UsLetter;
  vorlan_core::lang::UrduFace urdu_face = vorlan_core::lang::UrduFace::Gulzar;
  friend bool operator==(const Card&, const Card&) = default;
};

// The byte a card's menu row sends.
enum class CardAction : std::uint8_t { ShowInFolder = 0, Duplicate = 1, RemoveFromRecent = 2 };

struct Home {
  std::optional<std::vector<Card>> cards;  // none while they load
  std::optional<std::filesystem::path> hovered;
  std::optional<std::filesystem::path> menu;  // the card whose menu is open
  friend bool operator==(const Home&, const Home&) = default;
};

// The first non-empty line of a title-page value with the emphasis characters "*" and "_"
// removed and trimmed; none when nothing is left.
std::optional<std::string> plain(std::string_view text);
// The file's modification time in Unix seconds; none when it cannot be read.
std::optional<std::uint64_t> modified(const std::filesystem::path& path);
// The file stem as text (of the whole path when it has no stem).
std::string stem_text(const std::filesystem::path& path);
// A card for a script read from the path.
Card card(const std::filesystem::path& path, const vorlan_core::script::Script& script,
          bool is_serial, std::uint64_t episode_count, std::optional<std::uint64_t> edited);
// A card for a file that could not be read.
Card unreadable(const std::filesystem::path& path, std::optional<std::uint64_t> edited);

// A script read from a file of any format that opens, with its number of episodes (1 unless it
// is a serial) and whether it is a serial; the error text when it cannot be read.
struct Read {
  vorlan_core::script::Script script;
  bool serial = false;
  std::uint64_t episodes = 1;
};
std::expected<Read, std::string> read_document(const std::filesystem::path& path);

// The cards of the recent files that still exist, in the list's order. Runs in the background.
std::vector<Card> load_cards(const std::vector<std::filesystem::path>& recent,
                             const std::vector<prefs::Opened>& opened);

// Copies the file beside itself under the template's name ("{name}" is the stem), numbered " 2"
// to " 999" when taken. A copy that fails part-way is removed again.
// The error is the text shown: the system's, or "no free name".
std::expected<std::filesystem::path, std::string> duplicate(const std::filesystem::path& path,
                                                            std::string_view name_template);

// The short folder text at the head of a card's menu: "~" for the home folder, shortened to its
// last two folders from 27 characters on.
std::string folder_label(const std::filesystem::path& path, const char* home_env);
std::string folder_label(const std::filesystem::path& path);

}  // namespace vorlan::home
