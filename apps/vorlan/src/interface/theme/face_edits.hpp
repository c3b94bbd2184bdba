#pragma once
// Edits of an OpenType font held in memory, so that the interface's text layout sets a face as
// HarfBuzz's own font functions shape it: anchors by their coordinates alone, one language
// system's rules whatever the locale, and a family name the system's copy of the face cannot
// shadow. Each edit checks every offset it follows and leaves what lies outside the data as it
// is; none moves a table but the name table, which goes to the end.
#include <cstdint>
#include <string_view>
#include <vector>

namespace vorlan {

// Turns every anchor of format 2 (coordinates and an outline point) in the GPOS lookups into
// format 1 (the coordinates). A shaper that answers outline points from the hinted or flipped
// outline then joins the letters where the coordinates say, as HarfBuzz does without them.
// Returns the number of anchors changed.
std::size_t anchors_to_coordinates(std::vector<std::uint8_t>& font);

// Points every language system of `script` in GSUB and GPOS at the one of `language`, and makes
// it the script's default: a run shaped with any language (the locale's) takes that one's rules.
// Returns the number of tables changed (0 where the script or the language is missing).
int keep_one_language(std::vector<std::uint8_t>& font, std::string_view script,
                      std::string_view language);

// Points the default language system of the script list's DFLT script, in GSUB and GPOS, at
// `language` of `script`: the runs a shaper gives no script of their own (digits, punctuation)
// take that language's forms, as Urdu's digits in a face that has them. Returns the number of
// tables changed (0 where either script or the language is missing, or lies out of reach).
int default_script_as(std::vector<std::uint8_t>& font, std::string_view script,
                      std::string_view language);

// Replaces the name table with one naming `family`, keeping the face's style (its typographic
// subfamily, else its subfamily, else Regular), appended at the end of the data.
// False, with the font as it was, where its table directory is malformed or has no name table.
bool rename_family(std::vector<std::uint8_t>& font, std::string_view family);

}  // namespace vorlan
