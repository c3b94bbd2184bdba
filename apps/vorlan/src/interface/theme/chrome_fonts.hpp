#pragma once
// The interface fonts: read from the fonts folder, with the Urdu interface font's vertical
// metrics rewritten so that its lines are as tall in every platform's metric set.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace vorlan {

// The whole file, or none with a warning naming the path.
std::optional<std::vector<std::uint8_t>> chrome_fonts(const std::filesystem::path& folder,
                                                      std::string_view name);

// Rewrites an OpenType font's ascender to 1.05 em and descender to 0.55 em in its hhea and OS/2
// tables (checksums are left). A font whose head, hhea or OS/2 record is missing or out of
// range is left as it is; single fields outside the data are skipped.
void rewrite_vertical_metrics(std::vector<std::uint8_t>& font);

// The interface and page font files for the toolkit, in loading order (names in the folder).
inline constexpr std::string_view kUrduInterfaceFont = "ui/NotoSansArabic-Regular.ttf";
inline constexpr std::string_view kToolkitFonts[] = {
    "ui/Figtree-Regular.ttf", "ui/Figtree-Medium.ttf",       "ui/Figtree-SemiBold.ttf",
    "ui/Figtree-Bold.ttf",    "ui/Figtree-MediumItalic.ttf", "CourierPrime-Regular.ttf",
    "CourierPrime-Bold.ttf",  "Gulzar-Regular.ttf",          "NotoNastaliqUrdu-Regular.ttf",
};

}  // namespace vorlan
