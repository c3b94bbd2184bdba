#pragma once
// The start screen's handlers and its view: opening and closing it, the cards arriving from the
// background, a click on a card and the actions of a card's menu.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "home/home.hpp"

namespace vorlan::home {

Task toggle_home(App& app);
Task open_home(App& app);
Task close_home(App& app);
// The task that reads the recent files' cards in the background.
Task load_task(const App& app);
Task home_read(App& app, std::vector<Card> cards);
Task home_open(App& app, const std::filesystem::path& path);
Task home_action(App& app, CardAction action, const std::filesystem::path& path);
Task home_duplicated(App& app, PathOrError result);

// The name template of a duplicate in the interface language.
std::string_view copy_template(bool urdu);

// ---- The view (view/home*.cpp) ----
// The whole start screen, one opaque layer.
Element screen(const App& app);
// Grid columns for the width: 212 per card, at least one.
std::size_t columns(float width);
// The text shortened to `lines` lines of the width, by estimated character widths.
std::string fit(std::string_view text, std::size_t lines, float width);
// The facts under a card's name, in reading order.
std::vector<std::string> fact_parts(const App& app, const Card& card, std::uint64_t now);
Element sheet(bool rtl, const Card& card);
Element home_card(const App& app, const Card& card, std::uint64_t now);
Element home_grid(const App& app, const std::vector<Card>& cards, float width);
Element placeholder_grid(bool rtl, std::size_t count, float width);
Element empty(bool rtl);
Element search_trigger(bool rtl);

}  // namespace vorlan::home
