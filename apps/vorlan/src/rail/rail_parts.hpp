#pragma once
// The rail's body: the episode switcher, the tab strip, the chosen list (scenes, characters or
// places) and the progress block. What the tabs count and the lists show is derived once a
// frame into a Frame that every piece reads.
#include <vorlan_core/script.hpp>
#include <vorlan_core/stats.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "interface/strings/strings.hpp"
#include "rail/rail_data.hpp"

namespace vorlan::view {

struct RailFrame {
  bool rtl = false;
  const i18n::Strings* strings = nullptr;
  std::shared_ptr<const RailData> data;  // what the spans below view
  std::span<const vorlan_core::script::Scene> scenes;
  std::span<const std::string> labels;
  bool blank = true;  // every block empty after trimming
  // The editor's shared lists, copied only when the typing block drops an entry.
  std::shared_ptr<const std::vector<vorlan_core::stats::CharacterStats>> characters;
  std::shared_ptr<const std::vector<vorlan_core::stats::LocationStats>> places;
};

// The block the writer is typing at the end of: a collapsed caret at the end of its block.
std::optional<std::size_t> typing_block(const App& app);
RailFrame rail_frame(const App& app);

// The title and hint of a list with nothing in it.
Element rail_empty(bool rtl, std::string_view title, std::string_view hint);

// The pieces of the rail, each in its own file.
Element scene_list(const App& app, const RailFrame& frame);
std::vector<Element> character_rows(const App& app, const RailFrame& frame);
std::vector<Element> place_rows(const RailFrame& frame);
Element progress_block(const App& app);
Element episode_switcher(const App& app);

// Figures of the lists, kept apart from the drawing so they can be checked.
// (words × 100 + total / 2) / total, rounded half up; total at least 1.
std::uint64_t speech_percent(std::uint64_t words, std::uint64_t total);
// 30 when any name or spelling holds an Arabic-script letter, else 18.
float name_line_height(const std::vector<vorlan_core::stats::CharacterStats>& characters);
// The first line of a profile note that has text, trimmed; empty when none has.
std::string first_note_line(std::string_view note);

// The second line of a scene row and its parts.
struct SceneRowText {
  std::string title;
  bool borrowed = false;  // the title is not the heading's own
  std::string meta;
  std::string separator;
  std::string eighths;
  bool heading_rtl = false;
};
// `length`: the scene's length in pages.
SceneRowText scene_row_text(const App& app, const RailFrame& frame, std::size_t i, float length);

// The info line of the progress block: page, words and running time.
std::string progress_line(const App& app);

}  // namespace vorlan::view
