#pragma once
// The caches of one PDF export: the embedded fonts, the one-glyph graphics of
// right-to-left text, and the character-map look-ups of the invisible text
// layer. Created empty by an export, shared by all its parts and pages, and
// dropped at its end; used by one thread at a time.
#include <vorlan_layout/shaped.hpp>
#include <vorlan_pdf/error.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

extern "C" {
typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_font_options cairo_font_options_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
}

namespace vorlan_pdf {

// Which embedded font a glyph run needs.
struct FontKey {
  std::string font_data;    // the font file: one file is one set of font bytes
  std::uint32_t index = 0;  // face index within the file
  std::string variations;   // fontconfig variation settings of the run's font
  friend bool operator==(const FontKey&, const FontKey&) = default;
};

struct FontKeyHash {
  std::size_t operator()(const FontKey& key) const;
};

struct FontFaceRelease {
  void operator()(cairo_font_face_t* face) const;
};
struct FontOptionsRelease {
  void operator()(cairo_font_options_t* options) const;
};
struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const;
};

// An embedded font: Cairo writes one subset of it per document, however many
// sizes it is drawn at. Set `face` and `options` on a context to draw with it.
struct PdfFont {
  FontKey key;
  std::unique_ptr<cairo_font_face_t, FontFaceRelease> face;
  std::unique_ptr<cairo_font_options_t, FontOptionsRelease> options;  // unhinted, with variations
};

// The key of a one-glyph graphic; the size is compared by its bits.
struct GlyphGraphicKey {
  FontKey font;
  std::uint32_t glyph = 0;
  std::uint32_t size_bits = 0;
  vorlan_layout::typeset::Rgba colour;
  bool faux_bold = false;
  friend bool operator==(const GlyphGraphicKey&, const GlyphGraphicKey&) = default;
};

struct GlyphGraphicKeyHash {
  std::size_t operator()(const GlyphGraphicKey& key) const;
};

// A glyph recorded once as a filled (and for faux bold stroked) outline; the
// PDF holds it once as a form and draws every use by reference. The glyph
// origin is at (0, 0) of the recording. No surface for a glyph without ink.
struct GlyphGraphic {
  std::unique_ptr<cairo_surface_t, SurfaceRelease> surface;
};

// A character as the font's character map gives it: the glyph and its
// advance in em.
struct CharEntry {
  std::uint16_t glyph = 0;
  float advance = 0;
  friend bool operator==(const CharEntry&, const CharEntry&) = default;
};

struct CharKey {
  FontKey font;
  char32_t character = 0;
  friend bool operator==(const CharKey&, const CharKey&) = default;
};

struct CharKeyHash {
  std::size_t operator()(const CharKey& key) const;
};

struct FtLibraryRelease {
  void operator()(FT_Library library) const;
};
struct FtFaceRelease {
  void operator()(FT_Face face) const;
};

struct FontCache {
  std::unordered_map<FontKey, std::shared_ptr<const PdfFont>, FontKeyHash> fonts;
  std::unordered_map<GlyphGraphicKey, GlyphGraphic, GlyphGraphicKeyHash> glyph_graphics;
  // Misses are kept too: a font is searched once per character per export.
  std::unordered_map<CharKey, std::optional<CharEntry>, CharKeyHash> char_glyphs;
  std::unordered_map<FontKey, std::shared_ptr<const PdfFont>, FontKeyHash> twins;

  // The embedded font of a glyph run: from `fonts`, or made and stored. A run
  // without a font, or whose font file Cairo cannot load, gives
  // PdfError::Font and stores nothing.
  [[nodiscard]] Result<std::shared_ptr<const PdfFont>> get(const vorlan_layout::typeset::Run& run);

  // The character's glyph in the font, by the first Unicode subtable of the
  // character map that has one: (0, any), (3, 1), or (3, 10) in format 12 or
  // 13. None for glyph 0, or when the font file cannot be read.
  std::optional<CharEntry> char_glyph(const FontKey& font, char32_t character);

  // A second face of `font`'s file, which the PDF embeds as a font of its own name: text that
  // changes between the two is, to a reader, text that changes font. Made once per font and
  // kept in `twins`; none when FreeType cannot open the file.
  std::shared_ptr<const PdfFont> twin(const PdfFont& font);

  FontCache();
  FontCache(FontCache&&) noexcept;
  FontCache& operator=(FontCache&&) noexcept;
  ~FontCache();

 private:
  // The fast path of `get`: runs share their RunFont, which outlives the
  // export (the documents are borrowed for the whole call).
  std::unordered_map<const vorlan_layout::typeset::RunFont*, std::shared_ptr<const PdfFont>>
      by_run_font_;
  // FreeType for the look-ups; the faces go before the library.
  std::unique_ptr<FT_LibraryRec_, FtLibraryRelease> library_;
  std::unordered_map<FontKey, std::unique_ptr<FT_FaceRec_, FtFaceRelease>, FontKeyHash> faces_;
};

}  // namespace vorlan_pdf
