#pragma once
// Opening, closing and leaving the comparison screen, and the pieces that draw its rows.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <vorlan_core/diff.hpp>
#include <vorlan_core/script.hpp>

#include "app/app.hpp"

namespace vorlan::compare {

// The document's file when it is a Vorlan document, the only kind that keeps versions.
std::optional<std::filesystem::path> versions_file(const App& app);

// ---- Arms ----
// Loads the version and opens the screen on it; a failure only shows a notice.
Task open_compare(App& app, std::int64_t id);
Task close_compare(App& app);
// Closes the screen and puts the caret at the start of paragraph `block` of the script.
Task compare_jump(App& app, std::size_t block);
// From a side panel: the overlays close first.
Task panel_jump(App& app, std::size_t block);
// From another screen: the board, the report and the start screen close first.
Task jump_to_paragraph(App& app, std::size_t block);

// ---- View pieces ----
// Old and current cell of one change, the old one first unless `rtl`.
Element change_row(bool rtl, const Change& change,
                   std::span<const vorlan_core::script::Block> old_blocks,
                   std::span<const vorlan_core::script::Block> blocks);
// Mode 0 a rewritten paragraph, 2 a cut one, 3 a new one.
Element paragraph(const vorlan_core::script::Block& block,
                  std::span<const vorlan_core::diff::Piece> pieces, std::uint8_t mode);
Element missing(bool rtl, std::string_view text);
Element column_title(bool rtl, std::string_view title, std::optional<std::string_view> detail);
// The whole screen over the canvas.
Element screen(const App& app);
// The rows not yet measured at the window's width, measured until `until` (one at least).
// Returns by how much the rows above the part in sight grew: the list is to be scrolled down by
// as much for what shows to stay.
float measure_rows(const App& app, std::chrono::steady_clock::time_point until);
// Whether the comparison shown has rows not measured at the window's width.
bool rows_pending(const App& app);

}  // namespace vorlan::compare
