#pragma once
// Editing the title page in place: one field at a time, with its own caret and selection, the
// page typeset again after every change. Title edits change the script outside the undo history.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <toolkit/event.hpp>

#include "app/app.hpp"

namespace vorlan::title_page {

// The standard fields by the index that SetTitleField and ShowTitleField carry.
inline constexpr std::string_view kKeys[] = {"Title",         "Credit",     "Author", "Source",
                                             "Episode title", "Draft date", "Contact"};

// Word edges inside a field: white space is the only separator.
std::size_t word_start(std::string_view text, std::size_t at);
std::size_t word_end(std::string_view text, std::size_t at);

// The field indexes in the order their rows stand on the first page (by y, then x).
std::vector<std::size_t> title_order(const vorlan_layout::typeset::Document& document);

Task open_title_page(App& app);
Task start_title_at(App& app, std::size_t field, std::optional<std::size_t> position);
// Creates the field when missing and shows it, then edits it with the caret at its end.
Task start_title_edit(App& app, std::string_view key);
void title_move(App& app, std::size_t position, bool extend);
Task title_step(App& app, bool backwards);
void title_replace(App& app, std::size_t start, std::size_t end, std::string_view text);
// Typed or pasted text: line breaks stay only in "Contact", other control characters go.
void title_typed(App& app, std::string_view text);
Task title_press(App& app, std::uint64_t page, int clicks, toolkit::Point point);
// The keys of a field being edited; none for a key left to the page view.
std::optional<Task> title_key(App& app, const toolkit::event::KeyPressed& press);

Task set_title_field(App& app, const TitleText& text);
Task set_title_style(App& app, const TitleStyle& style);
Task show_title_field(App& app, const TitleShown& shown);

}  // namespace vorlan::title_page
