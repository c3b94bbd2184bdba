#pragma once
// The writing assistant's part of the application state: the key, the model list, the model
// setting, the key field and the one request under way; and the pure steps of a run: the prompt
// from the text, its element kind and speaker, and the paragraphs of a "continue" answer.
// Interface thread only; requests run on threads of their own and come back as messages.
#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <vorlan_core/element.hpp>
#include <vorlan_core/script.hpp>

#include "ai/gemini.hpp"

namespace vorlan::ai {

// The writing tasks, by the byte Message::AiRun carries.
enum class Task : std::uint8_t {
  RomanToUrdu = 0,
  Improve = 1,
  Shorten = 2,
  Correct = 3,
  Speech = 4,
  Translate = 5,
  Continue = 6,
};
inline constexpr std::uint8_t kTaskCount = 7;

// The model list's load state.
struct NotYet {
  friend bool operator==(NotYet, NotYet) = default;
};
struct Loading {
  friend bool operator==(Loading, Loading) = default;
};
struct Loaded {
  std::vector<gemini::Model> models;
  friend bool operator==(const Loaded&, const Loaded&) = default;
};
struct Failed {
  gemini::Error error;
  friend bool operator==(const Failed&, const Failed&) = default;
};
using Models = std::variant<NotYet, Loading, Loaded, Failed>;

// The request under way: what was sent, and where it stood.
struct Pending {
  std::string text;  // exactly as it stood in the paragraph
  std::size_t block = 0;
  std::size_t start = 0;  // bytes into the paragraph's text
  std::size_t end = 0;
  Task task = Task::Improve;
  std::uint64_t document = 0;  // the document count when it was sent
  std::uint64_t request = 0;   // its number among the requests made; only an answer to it is taken
  friend bool operator==(const Pending&, const Pending&) = default;
};

struct Ai {
  Models models = NotYet{};
  std::string key_draft;
  std::optional<std::string> key_error;
  std::optional<Pending> pending;
  std::uint64_t requests = 0;  // requests made so far
  // Outer none: not read from the keyring yet; inner none: there is no key.
  std::optional<std::optional<std::string>> stored;
  bool key_for_run = false;  // the key typed this run is in memory only: no keyring took it
  gemini::ModelChoice model = gemini::ModelChoice::Fast;
  // The run that waits for the model list; sent again once the list has arrived.
  std::optional<Task> after_models;
  gemini::Endpoint endpoint;  // tests point it at a server of their own

  // The key; none when absent or not read yet.
  std::optional<std::string> key() const;
  // Reads the key from the keyring the first time; the key.
  std::optional<std::string> load_key();
};

// For test failures and debugging: the state without the key or the typed key's text.
std::ostream& operator<<(std::ostream& out, const Models& models);
std::ostream& operator<<(std::ostream& out, const Pending& pending);
std::ostream& operator<<(std::ostream& out, const Ai& ai);

// The instruction sent with every task.
extern const std::string_view kSystemInstruction;

float temperature(Task task);
// The prompt for the text (for Continue, `context`) and the task's temperature.
std::pair<std::string, float> prompt(Task task, std::string_view text,
                                     vorlan_core::element::ElementKind kind,
                                     const std::optional<std::string>& speaker,
                                     std::string_view context);
// Who speaks paragraph `block`: the cue above it past parentheticals, dialogue and lyrics, or
// the paragraph itself when it is a cue.
std::optional<std::string> speaker(const vorlan_core::script::Script& script, std::size_t block);
// The scene up to paragraph `block`, as Fountain text.
std::string context(const vorlan_core::script::Script& script, std::size_t block);
// The paragraphs of a "continue" answer: its Fountain body without headings or blank lines.
std::vector<vorlan_core::script::Block> beats(std::string_view answer);

// The keyring entry of the key. In an automation run (VORLAN_QA set) nothing touches the
// keyring: loading gives none, saving fails, removing does nothing.
namespace store {
inline constexpr std::string_view kKeyService = "Vorlan";
inline constexpr std::string_view kKeyUser = "Google AI API key";
std::optional<std::string> load_key();
[[nodiscard]] std::expected<void, std::string> save_key(std::string_view key);
void remove_key();
}  // namespace store

}  // namespace vorlan::ai
