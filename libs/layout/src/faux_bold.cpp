/*
 * Decides whether a run's font counts as emboldened without a bold face: either the font is
 * flagged as synthetic bold, or its variation settings ask for a weight of 600 or more. A run
 * without a font does not count.
 */
#include <vorlan_layout/faux_bold.hpp>

#include <vorlan_core/text.hpp>

#include <charconv>
#include <optional>
#include <string_view>

namespace vorlan_layout::typeset {

namespace {

// The "wght" value of fontconfig variation settings ("wght=700,wdth=100").
std::optional<double> weight_axis(std::string_view settings) {
  while (!settings.empty()) {
    const std::size_t comma = settings.find(',');
    std::string_view item = vorlan_core::text::trim(settings.substr(0, comma));
    settings = comma == std::string_view::npos ? std::string_view() : settings.substr(comma + 1);
    const std::size_t eq = item.find('=');
    // An item without "=" is passed over, as is a weight that does not parse; the first readable
    // one wins.
    if (eq == std::string_view::npos) continue;
    std::string_view tag = vorlan_core::text::trim(item.substr(0, eq));
    // A quoted tag is six characters long, so "wght" in quotes matches too.
    if (tag.size() == 6 && (tag.front() == '"' || tag.front() == '\'')) tag = tag.substr(1, 4);
    if (tag != "wght") continue;
    const std::string_view value = vorlan_core::text::trim(item.substr(eq + 1));
    double out = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (error == std::errc() && end != value.data()) return out;
  }
  return std::nullopt;
}

}  // namespace

bool faux_bold(const Run& run) {
  if (!run.font) return false;
  if (run.font->synthetic_bold) return true;
  const auto weight = weight_axis(run.font->variations);
  return weight && *weight >= 600;
}

}  // namespace vorlan_layout::typeset
