#pragma once
// The scene breakdown as a CSV text for spreadsheets: UTF-8 with a byte-order mark, one header
// line of captions, then one line of seven cells per scene (number, set, scene, time, page,
// length in eighths, cast), every line ending in CR LF.
#include <vorlan_core/report.hpp>

#include <span>
#include <string>
#include <string_view>

namespace vorlan_core::report {

// A cell as CSV writes it: inside double quotes, each quote doubled, when it holds a comma, a
// double quote, a CR or an LF; otherwise unchanged.
std::string csv_cell(std::string_view cell);

// A length in pages as whole pages and eighths with Western digits ("2 3/8", "1/8", "3"):
// rounded to the nearest eighth, halves away from zero, never below one eighth.
std::string eighths_text(float pages);

// `header` holds the seven captions; `lengths` and `pages` run parallel to `rows`, a missing
// length counting as 0 and a missing page as "1".
std::string csv(std::span<const std::string_view> header, std::span<const SceneRow> rows,
                std::span<const float> lengths, std::span<const std::string> pages);

}  // namespace vorlan_core::report
