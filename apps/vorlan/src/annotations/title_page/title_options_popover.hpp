#pragma once
// The title options popover's pieces.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.hpp"

namespace vorlan::view {

// (no size, the Auto text), then (s, s in the interface's digits) for each size.
std::vector<std::pair<std::optional<std::uint8_t>, std::string>> numbered_labels(
    std::string_view automatic, std::span<const std::uint8_t> sizes, i18n::UiLang lang);
// The heading of the style group: the edited standard field's label, else "Title page".
std::string title_options_heading(const App& app);

}  // namespace vorlan::view
