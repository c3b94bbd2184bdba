#pragma once
// The page fonts: loading the fonts folder into a private font collection, and
// the script font set (families, sizes and line factors for Latin and Urdu).
//
// Threads: a FontContext, like everything Pango, belongs to one thread at a
// time. Each thread that typesets builds its own with `font_context` and hands
// it to its own Typesetter; nothing in it is shared with another context.
#include <vorlan_core/lang.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
typedef struct _FcConfig FcConfig;
typedef struct _FcPattern FcPattern;
typedef struct _PangoFontMap PangoFontMap;
}

namespace vorlan_layout::fonts {

// The script fonts. Sizes in points; line factors are multiples of the font
// size of a run; `urdu_space` is extra width after a space between two Urdu
// words, as a multiple of the paragraph's size.
struct FontSet {
  std::string latin = "Courier Prime";
  std::string urdu = "Gulzar";  // the Urdu face in effect
  std::string urdu_fallback = "Noto Nastaliq Urdu";
  std::string nastaliq = "Noto Nastaliq Urdu";
  float size = 12.0f;
  float urdu_scale = 1.0f;
  float latin_line = 1.0f;
  float urdu_line = 1.9f;  // after the spacing factor
  float urdu_space = 0.18f;
  float nastaliq_scale = 1.0f;
  float nastaliq_line = 2.3f;  // before the spacing factor
  float nastaliq_space = 0.12f;

  // The set in effect for a script's Urdu face and spacing. Always apply it to
  // the typesetter's base set, so that spacing factors never compound.
  FontSet for_urdu(vorlan_core::lang::UrduFace face, vorlan_core::lang::UrduSpacing spacing) const;
  // `for_urdu`, for a collection that may lack the `urdu` family. Without it
  // Urdu falls through the stack to the Nastaliq face, whose tall glyphs
  // collide at the Gulzar factors, so the Nastaliq factors are taken instead.
  FontSet for_urdu_in(vorlan_core::lang::UrduFace face, vorlan_core::lang::UrduSpacing spacing,
                      bool urdu_present) const;
  // "latin,urdu,urdu_fallback,monospace": the normal stack, as a Pango family list.
  std::string family() const;
  // "urdu,urdu_fallback,latin": for the colon after an Urdu cue and widened spaces.
  std::string urdu_first_family() const;

  friend bool operator==(const FontSet&, const FontSet&) = default;
};

// 0.9, 1.0, 1.1 or 1.2.
float spacing_factor(vorlan_core::lang::UrduSpacing spacing);

struct ConfigRelease {
  void operator()(FcConfig* config) const;
};
struct FontMapRelease {
  void operator()(PangoFontMap* map) const;
};

// A font collection: a private fontconfig configuration and the Pango font map
// over it. Move-only; owned by one thread at a time.
struct FontContext {
  std::unique_ptr<FcConfig, ConfigRelease> config;
  std::unique_ptr<PangoFontMap, FontMapRelease> font_map;
  bool system_fonts = false;                 // whether the system's fonts take part
  std::vector<std::filesystem::path> files;  // the files that were read, in order
  std::vector<std::uint64_t> digests;        // of each one's bytes
};

// The font files of a folder: entries directly in it (no subfolders) whose
// extension is ttf, otf or ttc in any ASCII case, in ascending path order.
// Empty when there is no folder or it cannot be listed.
std::vector<std::filesystem::path> font_files(const std::optional<std::filesystem::path>& folder);

// True unless some file's name begins with "CourierPrime": then only when the
// VORLAN_SYSTEM_FONTS environment variable is set (`env_set`), to any value.
bool system_fonts_join(const std::vector<std::filesystem::path>& files, bool env_set);

// Builds the collection from the fonts folder: its font files, plus the
// system's fonts when `system_fonts_join` says so (reading the environment).
// A file that cannot be read is logged ("skipping font {}: {}") and skipped.
FontContext font_context(const std::optional<std::filesystem::path>& folder);
// The same with the environment's answer given, for callers that decided it.
FontContext font_context(const std::optional<std::filesystem::path>& folder, bool env_set);

struct PatternRelease {
  void operator()(FcPattern* pattern) const;
};

// What another collection of the same fonts is made of, for a thread that shapes beside the one
// that owns a collection: copied from it on that thread (`copy_fonts`), made into a collection of
// its own on the other (`font_context_of`), which then shares nothing with the first and may be
// used at the same time. The faces of every file but the first are copies of the first
// collection's, so that only the first file is read again; with the system's fonts, every file is.
struct FontCopy {
  std::vector<std::filesystem::path> files;
  std::vector<std::uint64_t> digests;
  bool system_fonts = false;
  bool copied = false;  // `faces` holds the faces of files after the first
  std::vector<std::unique_ptr<FcPattern, PatternRelease>> faces;
};
FontCopy copy_fonts(const FontContext& other);
FontContext font_context_of(FontCopy copy);
// Whether both collections were read from the same files (the same bytes), the system's fonts in
// both or in neither: they then shape alike.
bool same_collection(const FontContext& a, const FontContext& b);

// Whether some face of the collection has this family name (compared as
// fontconfig compares families: ignoring case and spaces).
bool has_family(const FontContext& context, std::string_view family);
// Every family name in the collection, sorted and without repeats.
std::vector<std::string> families(const FontContext& context);

}  // namespace vorlan_layout::fonts
