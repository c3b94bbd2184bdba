#pragma once
// The episodes popover: every episode of the serial with its number, the place of its first
// scene and its length, the open one marked; a press switches, a button adds an episode. A small
// raised card over the rail at the reading-start side.
#include <string>
#include <vector>

#include <vorlan_core/lang.hpp>

#include "app/app.hpp"
#include "serial/serial.hpp"

namespace vorlan::view {

// The upper-cased place of the episode's first scene (its whole heading when it has no place);
// empty when there is none to show.
std::string episode_opening(const serial::EpisodeInfo& info,
                            const vorlan_core::lang::Vocabulary& words);
// The row's second line: the opening and the length, or "Not written yet", or the length alone.
std::string episode_second_line(i18n::UiLang lang, const serial::EpisodeInfo& info,
                                const vorlan_core::lang::Vocabulary& words);
// One button per row, consuming the rows.
std::vector<Element> episode_row_elements(const App& app, std::vector<serial::EpisodeRow> rows);

}  // namespace vorlan::view
