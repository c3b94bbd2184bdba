#pragma once
// The font collection of a typesetter that sets one known set of texts and nothing else (an
// export's own): the faces those texts need, where that is fewer than the whole folder's.
#include <vorlan_core/script.hpp>
#include <vorlan_layout/fonts.hpp>

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorlan_layout::fonts {

// The collection that sets these texts alone exactly as the whole folder's would, for a typeset
// of one script and nothing else: when every character of them (but for line breaks and tabs) is
// one that some face of `family` holds, the files of that family's faces alone; else, and
// whenever the system's fonts take part, the whole folder's collection. Every face of the first
// family of the page stack ranks before any other family's, so a letter it holds is always set
// from it: an English script is typeset without the Urdu faces ever being read.
FontContext font_context_for(const std::optional<std::filesystem::path>& folder, bool env_set,
                             std::string_view family, const std::vector<std::string_view>& texts);

}  // namespace vorlan_layout::fonts

namespace vorlan_layout::typeset {

// The font collection of a typesetter that sets these scripts and nothing else, as an export's own
// does (fonts::font_context_for over every text their pages show, with the Latin family of
// `set`): an English script's pages are the same as over the whole collection, without its Urdu
// faces read. Another language, Urdu numerals or the drama form takes the whole collection.
fonts::FontContext font_context_for(const std::optional<std::filesystem::path>& folder,
                                    std::span<const vorlan_core::script::Script* const> scripts,
                                    const fonts::FontSet& set = {});

}  // namespace vorlan_layout::typeset
