#pragma once
// The payloads of messages that carry more than one plain value, each a small aggregate so that
// the message table names it in one token.
#include <vorlan_core/emphasis.hpp>
#include <vorlan_core/lang.hpp>

#include <toolkit/element.hpp>
#include <toolkit/event.hpp>
#include <toolkit/picture.hpp>
#include <toolkit/text_editor.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ai/gemini.hpp"
#include "app/menu.hpp"
#include "board/board.hpp"
#include "editing/pending.hpp"
#include "home/home.hpp"
#include "readthrough/service/eleven.hpp"
#include "updates/updates.hpp"

namespace vorlan::serial {
struct LayoutJob;
}
namespace vorlan::files {
struct ImportJob;
}

namespace vorlan {

using Unit = std::monostate;
using Path = std::filesystem::path;
using OptPath = std::optional<std::filesystem::path>;
using OptIndex = std::optional<std::size_t>;
using OptText = std::optional<std::string>;
using PathOrError = std::expected<std::filesystem::path, std::string>;
using HomeCards = std::vector<home::Card>;
using UpdateDownload = std::expected<updates::Staged, std::string>;
// An episode laid out on a thread of its own (serial/episode_layouts.hpp); none when the thread
// gave no answer.
using EpisodeLaidOut = std::shared_ptr<serial::LayoutJob>;
// A long file read and laid out on a thread of its own (files/import.hpp); none when no thread
// could take it.
using ImportDone = std::shared_ptr<files::ImportJob>;
// A tutorial lesson's identifier: static text of the lesson table.
using LessonId = std::string_view;
// An application-menu item.
using MenuCode = menu::Action;

// A finished update check: whether to announce it, and a newer release, none or the failure.
struct UpdateCheck {
  using Outcome = std::expected<std::optional<updates::Release>, std::string>;
  bool announce = false;
  Outcome outcome;
  friend bool operator==(const UpdateCheck&, const UpdateCheck&) = default;
};
struct SerialExport {
  std::filesystem::path path;
  std::optional<std::string> error;
  std::vector<std::size_t> unreadable;  // numbers of the episodes left out, unreadable
};
struct EpisodesExport {
  std::filesystem::path folder;
  std::expected<std::size_t, std::string> files;  // how many files were written
  std::vector<std::size_t> unreadable;            // numbers of the episodes left out, unreadable
};
struct HomeCardAction {
  std::uint8_t action = 0;  // home::CardAction: 0 show in folder, 1 duplicate, 2 remove from recent
  std::filesystem::path path;
};
struct SceneColour {
  std::size_t scene = 0;
  std::uint8_t colour = 0;
};
struct Bookmark {
  std::size_t heading = 0;  // block index
  bool on = false;
};
struct StoryDay {
  std::size_t scene = 0;
  std::optional<std::uint16_t> day;
};
struct KeywordWord {
  vorlan_core::lang::Keyword keyword{};
  bool rtl = false;
  std::string word;
};
// An edit of a multi-line text area: what the area's widget reports.
// An edit, motion or click in a multi-line text area.
using TextAction = toolkit::TextAction;
struct CommentRef {
  std::size_t block = 0;
  std::size_t comment = 0;
};
struct CommentResolved {
  std::size_t block = 0;
  std::size_t comment = 0;
  bool resolved = false;
};
struct AlternateRef {
  std::size_t block = 0;
  std::size_t alternate = 0;
};
struct NameLink {
  std::string character;
  std::string other;
};
struct CharacterHover {
  bool entered = false;
  std::string name;
};
struct EpisodeCard {
  std::size_t episode = 0;
  std::size_t scene = 0;
};
struct CardDrag {
  toolkit::Point point;
  board::Grid grid;
};
struct SceneMove {
  std::uint8_t direction = 0;  // 0 up, 1 down
  std::size_t row = 0;
};
struct TitleText {
  std::size_t field = 0;
  std::string text;
};
struct TitleStyle {
  std::optional<std::uint8_t> size;
  std::uint8_t align = 0;  // start, center, end
};
struct TitleShown {
  std::size_t field = 0;
  bool shown = false;
};
// What an automatic copy reports: the document generation and change counter it copied, and
// its failure if any.
struct AutosaveResult {
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  std::optional<std::string> error;
  bool recovery = false;  // the copy went to the recovery file, not the document's own
  // The copy's kept script holds the changes taken when it began (AutoCopy::script_document).
  bool followed = false;
  // The document's file was not the one this window last saw, so the copy went elsewhere.
  bool changed_on_disk = false;
};
struct ExportTarget {
  std::uint8_t format = 0;
  std::optional<std::filesystem::path> path;
};
struct FindOptions {
  bool match_case = false;
  bool whole_words = false;
  std::uint8_t scope = 0;  // all, dialogue, action, headings, names
};
// A web service's answer as the requesting feature reads it: the body on success.
using ServiceReply = std::expected<std::string, std::string>;
// The writing assistant's model list and answer text.
using AiModelList = ai::gemini::Result<std::vector<ai::gemini::Model>>;
using AiAnswer = ai::gemini::Result<std::string>;
// An answer and the request it answers (ai::Pending::request).
struct AiReply {
  std::uint64_t request = 0;
  AiAnswer answer;
};
struct SaveForPending {
  std::optional<editing::Pending> pending;
  std::optional<std::filesystem::path> path;
};
struct UnsavedChoice {
  editing::Pending pending;
  editing::Answer answer = editing::Answer::Cancel;
};
// The window's logical size and its screen's device pixels per logical pixel.
struct WindowSize {
  toolkit::Size size;
  float device_ratio = 1;
  float ui_scale = 0;  // the interface scale the window draws at; 0 when it did not say
};
struct PagePoint {
  toolkit::Point point;  // points on the page
  std::size_t page = 0;
};
// The voice chooser: closed, open for the narrator, or open for a character.
struct VoiceChoice {
  enum class For : std::uint8_t { Nobody, Narrator, Character } target = For::Nobody;
  std::string character;
};
struct CharacterVoice {
  std::optional<std::string> voice;
  std::string character;
};
// The speech service's answers as its background requests deliver them.
using SpeechVoices = readthrough::eleven::Result<std::vector<readthrough::eleven::Voice>>;
using SpeechCredits = readthrough::eleven::Result<readthrough::eleven::Credits>;
// A library voice to add to the account for the narrator or a character.
struct AddVoice {
  std::optional<std::string> character;  // none: the narrator
  std::string library_voice;
};
struct VoiceAdded {
  std::optional<std::string> character;  // none: the narrator
  std::string library_voice;
  readthrough::eleven::Result<std::string> added;  // the new voice id
};
struct Screenshot {
  toolkit::Picture picture;
  std::string step;
};

}  // namespace vorlan
