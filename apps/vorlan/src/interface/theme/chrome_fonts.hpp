#pragma once
// The interface fonts: read from the fonts folder, with the Urdu interface font's vertical
// metrics rewritten so that its lines are as tall in every platform's metric set, and the
// Arabic-script faces edited so that the interface shapes them as the page view does.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace vorlan {

// The whole file, or none with a warning naming the path (a missing Gulzar, which a writer may
// add but the fonts folder never holds, without one).
std::optional<std::vector<std::uint8_t>> chrome_fonts(const std::filesystem::path& folder,
                                                      std::string_view name);

// Rewrites an OpenType font's ascender to 1.05 em and descender to 0.55 em in its hhea and OS/2
// tables (checksums are left). A font whose head, hhea or OS/2 record is missing or out of
// range is left as it is; single fields outside the data are skipped.
void rewrite_vertical_metrics(std::vector<std::uint8_t>& font);

// A font file of the folder as the interface loads it: the Urdu interface faces with their
// vertical metrics rewritten and Urdu's digits for runs of no script, under their own family
// name (ui::kInterfaceArabic); every Arabic-script face with Urdu's rules whatever the locale's
// language, and the page faces with their anchors by coordinates; the Nastaliq faces (regular and
// bold) under the interface's own family name (ui::kInterfaceNastaliq); and the Figtree files under
// "Figtree". A system's copy of a face never shadows the edited one. Other files as they are; none
// with a warning where it cannot be read (none without one for Gulzar, which is not bundled).
std::optional<std::vector<std::uint8_t>> interface_font(const std::filesystem::path& folder,
                                                        std::string_view name);

// The interface and page font files for the toolkit, in loading order (names in the folder).
inline constexpr std::string_view kUrduInterfaceFont = "ui/NotoSansArabic-Regular.ttf";
inline constexpr std::string_view kUrduInterfaceBold = "ui/NotoSansArabic-Bold.ttf";
inline constexpr std::string_view kNastaliqFont = "NotoNastaliqUrdu-Regular.ttf";
inline constexpr std::string_view kNastaliqBold = "NotoNastaliqUrdu-Bold.ttf";
inline constexpr std::string_view kGulzarFont = "Gulzar-Regular.ttf";
inline constexpr std::string_view kToolkitFonts[] = {
    kUrduInterfaceFont,
    kUrduInterfaceBold,
    "ui/Figtree-Regular.ttf",
    "ui/Figtree-Medium.ttf",
    "ui/Figtree-SemiBold.ttf",
    "ui/Figtree-Bold.ttf",
    "ui/Figtree-MediumItalic.ttf",
    "CourierPrime-Regular.ttf",
    "CourierPrime-Bold.ttf",
    kGulzarFont,
    kNastaliqFont,
    kNastaliqBold,
};

}  // namespace vorlan
