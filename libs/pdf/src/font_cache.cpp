/*
 * Turns the fonts of laid-out runs into Cairo faces for drawing and finds single characters'
 * glyphs and widths through FreeType. A run's font is matched first by its address, then by file,
 * face index and variations, and a Cairo face is made and tested when both miss. A twin is a
 * second Cairo face for the same key, kept apart from the first. Character look-ups use FreeType
 * faces of their own, so they never touch the faces Cairo draws with. Each path stores its result
 * in a map, so repeated requests are answered without opening the file.
 */
#include <vorlan_pdf/font_cache.hpp>

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <bit>
#include <functional>

namespace vorlan_pdf {

namespace typeset = vorlan_layout::typeset;

namespace {

// Order matters: each step stirs the seed as well as the new value, so the hashes below must feed
// their fields in one fixed order. Overflow simply wraps, as the arithmetic is unsigned.
std::size_t mix(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Unicode subtables of a character map, as the look-ups count them.
bool is_unicode(const FT_CharMap map) {
  if (map->platform_id == TT_PLATFORM_APPLE_UNICODE) return true;
  if (map->platform_id != TT_PLATFORM_MICROSOFT) return false;
  if (map->encoding_id == TT_MS_ID_UNICODE_CS) return true;
  if (map->encoding_id != TT_MS_ID_UCS_4) return false;
  const FT_Long format = FT_Get_CMap_Format(map);
  return format == 12 || format == 13;
}

// Tries the Unicode subtables in file order and takes the first that yields a usable glyph, so a
// character absent from one subtable can still come from a later one. It leaves the face's active
// character map changed.
std::optional<CharEntry> look_up(FT_Face face, char32_t character) {
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    const FT_CharMap map = face->charmaps[i];
    if (!is_unicode(map)) continue;
    const FT_Long format = FT_Get_CMap_Format(map);
    // Format 14 lists variation sequences rather than plain characters, yet it sits under the
    // Apple Unicode platform and so passes is_unicode.
    if (format == 8 || format == 14) continue;
    if (FT_Set_Charmap(face, map) != 0) continue;
    const FT_UInt glyph = FT_Get_Char_Index(face, character);
    // Glyph 0 means the character is missing, and an id above 0xFFFF would be cut short by the
    // 16-bit field of CharEntry.
    if (glyph == 0 || glyph > 0xFFFF) continue;
    FT_Fixed advance = 0;
    float em = 0;
    // Unscaled advances are in font units: 1024 in a face of 2048 units per em gives 0.5. If the
    // advance cannot be had, the glyph is still returned, with a width of 0.
    if (face->units_per_EM != 0 && FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) == 0)
      em = static_cast<float>(advance) / static_cast<float>(face->units_per_EM);
    return CharEntry{static_cast<std::uint16_t>(glyph), em};
  }
  return std::nullopt;
}

}  // namespace

std::size_t FontKeyHash::operator()(const FontKey& key) const {
  std::size_t h = std::hash<std::string>{}(key.font_data);
  h = mix(h, key.index);
  return mix(h, std::hash<std::string>{}(key.variations));
}

std::size_t GlyphGraphicKeyHash::operator()(const GlyphGraphicKey& key) const {
  std::size_t h = FontKeyHash{}(key.font);
  h = mix(h, key.glyph);
  h = mix(h, key.size_bits);
  // Hashes the colour's bytes as one integer, which compiles only while the colour type is exactly
  // four bytes and trivially copyable.
  h = mix(h, std::bit_cast<std::uint32_t>(key.colour));
  return mix(h, key.faux_bold);
}

std::size_t CharKeyHash::operator()(const CharKey& key) const {
  return mix(FontKeyHash{}(key.font), key.character);
}

void FontFaceRelease::operator()(cairo_font_face_t* face) const {
  cairo_font_face_destroy(face);
}
void FontOptionsRelease::operator()(cairo_font_options_t* options) const {
  cairo_font_options_destroy(options);
}
void SurfaceRelease::operator()(cairo_surface_t* surface) const {
  cairo_surface_destroy(surface);
}
void FtLibraryRelease::operator()(FT_Library library) const {
  FT_Done_FreeType(library);
}
void FtFaceRelease::operator()(FT_Face face) const {
  FT_Done_Face(face);
}

FontCache::FontCache() = default;
FontCache::FontCache(FontCache&&) noexcept = default;
FontCache& FontCache::operator=(FontCache&&) noexcept = default;
FontCache::~FontCache() = default;

// The address map is only a shortcut, valid while the RunFont lives unchanged. The run's size is
// not in the key, so 12 and 14 point runs of one file share a PdfFont. A failure is not stored, so
// the next call tries again.
Result<std::shared_ptr<const PdfFont>> FontCache::get(const typeset::Run& run) {
  const typeset::RunFont* run_font = run.font.get();
  if (!run_font || run_font->file.empty()) return std::unexpected(PdfError::Font{});
  if (auto it = by_run_font_.find(run_font); it != by_run_font_.end()) return it->second;

  FontKey key{run_font->file, run_font->face_index, run_font->variations};
  if (auto it = fonts.find(key); it != fonts.end()) {
    by_run_font_.emplace(run_font, it->second);
    return it->second;
  }

  // A face of the bare file, as the layout made it: Cairo keeps one face per
  // file and face index, so every size shares one embedded subset.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(key.font_data.c_str()));
  FcPatternAddInteger(pattern, FC_INDEX, static_cast<int>(key.index));
  std::unique_ptr<cairo_font_face_t, FontFaceRelease> face(
      cairo_ft_font_face_create_for_pattern(pattern));
  FcPatternDestroy(pattern);
  std::unique_ptr<cairo_font_options_t, FontOptionsRelease> options(cairo_font_options_create());
  // Without hinting, outlines and advances are not rounded to a pixel grid and scale evenly with
  // size.
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  if (!key.variations.empty())
    cairo_font_options_set_variations(options.get(), key.variations.c_str());

  // Loading a scaled font reads the file: a font Cairo cannot load fails here
  // rather than leaving the drawing context in an error state.
  cairo_matrix_t unit;
  cairo_matrix_init_identity(&unit);
  cairo_scaled_font_t* probe = cairo_scaled_font_create(face.get(), &unit, &unit, options.get());
  // Cairo reports failure through an object's status, not a null pointer, so the calls above can
  // run unchecked and be judged here together.
  const bool loaded = cairo_font_face_status(face.get()) == CAIRO_STATUS_SUCCESS &&
                      cairo_scaled_font_status(probe) == CAIRO_STATUS_SUCCESS &&
                      cairo_scaled_font_get_type(probe) == CAIRO_FONT_TYPE_FT;
  cairo_scaled_font_destroy(probe);
  if (!loaded) return std::unexpected(PdfError::Font{});

  // The key is copied here because the next line moves it into the map.
  auto font = std::make_shared<const PdfFont>(PdfFont{key, std::move(face), std::move(options)});
  fonts.emplace(std::move(key), font);
  by_run_font_.emplace(run_font, font);
  return font;
}

// Returns null when the twin cannot be made, so callers must check.
std::shared_ptr<const PdfFont> FontCache::twin(const PdfFont& font) {
  if (auto it = twins.find(font.key); it != twins.end()) return it->second;
  // Cairo keeps one embedded font per FreeType face, so the twin is a face of its own. It is
  // opened on a FreeType of its own, and both are freed with Cairo's face, which may outlive
  // this cache.
  struct Owned {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Owned() {
      // The face goes first, since closing the library also frees the faces opened from it.
      if (face) FT_Done_Face(face);
      if (library) FT_Done_FreeType(library);
    }
  };
  auto owned = std::make_unique<Owned>();
  std::shared_ptr<const PdfFont> made;
  if (FT_Init_FreeType(&owned->library) == 0 &&
      FT_New_Face(owned->library, font.key.font_data.c_str(), static_cast<FT_Long>(font.key.index),
                  &owned->face) == 0) {
    std::unique_ptr<cairo_font_face_t, FontFaceRelease> face(
        cairo_ft_font_face_create_for_ft_face(owned->face, 0));
    // Cairo tells user data apart by the key's address, so the key must be static.
    static const cairo_user_data_key_t kOwned{};
    if (cairo_font_face_set_user_data(face.get(), &kOwned, owned.get(), [](void* data) {
          delete static_cast<Owned*>(data);
        }) == CAIRO_STATUS_SUCCESS) {
      // From here Cairo's face deletes the pair; keeping it in the unique_ptr too would free it
      // twice. If attaching failed, the Cairo face is dropped before the FreeType face under it.
      owned.release();
      std::unique_ptr<cairo_font_options_t, FontOptionsRelease> options(
          cairo_font_options_copy(font.options.get()));
      made =
          std::make_shared<const PdfFont>(PdfFont{font.key, std::move(face), std::move(options)});
    }
  }
  twins.emplace(font.key, made);  // a miss too: the file is tried once
  return made;
}

// Misses are stored as well, so a character the font lacks is searched for once.
std::optional<CharEntry> FontCache::char_glyph(const FontKey& font, char32_t character) {
  CharKey key{font, character};
  if (auto it = char_glyphs.find(key); it != char_glyphs.end()) return it->second;

  auto face_it = faces_.find(font);
  if (face_it == faces_.end()) {
    FT_Face face = nullptr;
    if (!library_) {
      FT_Library library = nullptr;
      if (FT_Init_FreeType(&library) == 0) library_.reset(library);
    }
    if (library_ && FT_New_Face(library_.get(), font.font_data.c_str(),
                                static_cast<FT_Long>(font.index), &face) != 0)
      face = nullptr;
    // A null face is stored when the file cannot be opened, and later characters of that font then
    // get no entry without another try.
    face_it = faces_.emplace(font, std::unique_ptr<FT_FaceRec_, FtFaceRelease>(face)).first;
  }
  std::optional<CharEntry> entry;
  if (face_it->second) entry = look_up(face_it->second.get(), character);
  char_glyphs.emplace(std::move(key), entry);
  return entry;
}

}  // namespace vorlan_pdf
