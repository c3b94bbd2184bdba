#pragma once
// The Typesetter: the font collection, the script font set in effect and the
// shape cache, and the shaping of one paragraph into a Shaped.
//
// Threads: a Typesetter, with its Pango contexts and font map, is used by one
// thread at a time (the interface thread for the window's, the export task's
// thread for a serial export) and needs no lock. Each thread that typesets
// builds its own from its own font_context. The Shaped values it returns may
// be read, kept and dropped on any thread (see <vorlan_layout/shaped.hpp>).
// A whole typeset may shape on helper threads of the typesetter's own
// (`helper_threads`); they run only inside the call (src/shaping_helpers.hpp).
//
// A typeset pass brackets its shaping with `begin_pass` (font set check and
// generation step) and `end_pass` (cache sweep): a paragraph unchanged since
// the last pass is then never shaped again. The typesetter also keeps its last
// layout (<vorlan_layout/kept_layout.hpp>): `retypeset`, given the Document it
// made last, redoes only what the script's changes reach.
#include <vorlan_core/emphasis.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/fonts.hpp>
#include <vorlan_layout/kept_layout.hpp>
#include <vorlan_layout/shape_cache.hpp>
#include <vorlan_layout/shaped.hpp>
#include <vorlan_layout/touched.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

extern "C" {
typedef struct _PangoContext PangoContext;
typedef struct _PangoFont PangoFont;
}

namespace vorlan_layout::typeset {

struct ContextRelease {
  void operator()(PangoContext* context) const;
};

// Two Pango contexts over the typesetter's font map, one per base direction.
// A context is never changed once made: Pango lays out again every layout of
// a context whose settings change.
struct LayoutContext {
  std::unique_ptr<PangoContext, ContextRelease> ltr;
  std::unique_ptr<PangoContext, ContextRelease> rtl;
};

// The RunFont of each Pango font met so far. Holds a reference on each key,
// so that a key cannot be freed and its address reused for another font.
// Each RunFont is also kept by its description (every value but the scaled font), so that two
// Pango fonts of one face and size, or a font met by a shaping helper, give the runs one RunFont.
struct RunFonts {
  std::unordered_map<PangoFont*, std::shared_ptr<const RunFont>> fonts;
  std::unordered_map<std::string, std::shared_ptr<const RunFont>> by_description;
  RunFonts() = default;
  RunFonts(RunFonts&& other) noexcept
      : fonts(std::move(other.fonts)), by_description(std::move(other.by_description)) {
    other.fonts.clear();
    other.by_description.clear();
  }
  RunFonts& operator=(RunFonts&& other) noexcept;
  ~RunFonts();
};

// Closes the release queue when its Typesetter goes: layouts released after
// that are freed where they are released.
struct ReleaseOwner {
  std::shared_ptr<detail::ReleaseQueue> queue;
  ReleaseOwner();
  ReleaseOwner(ReleaseOwner&&) noexcept = default;
  ReleaseOwner& operator=(ReleaseOwner&& other) noexcept;
  ~ReleaseOwner();
};

namespace detail {
struct ShapingHelpers;
}
struct HelpersRelease {
  void operator()(detail::ShapingHelpers* helpers) const;
};

// The helper_threads a typesetter takes from the machine: one fewer than its cores, at most four.
inline constexpr std::size_t kAutoHelpers = static_cast<std::size_t>(-1);

struct Typesetter {
  ReleaseOwner releases;  // first, so that it goes last
  fonts::FontContext font_collection;
  LayoutContext layout_context;
  fonts::FontSet base_fonts;
  fonts::FontSet fonts;  // base_fonts for the remembered Urdu face and spacing
  ShapeCache cache;
  std::uint64_t generation = 0;
  vorlan_core::lang::UrduFace urdu_face = vorlan_core::lang::UrduFace::Gulzar;
  vorlan_core::lang::UrduSpacing urdu_spacing = vorlan_core::lang::UrduSpacing::Normal;
  bool urdu_present = false;       // whether base_fonts.urdu is in the collection
  std::uint64_t shaped_count = 0;  // paragraphs shaped (cache misses included), ever
  // Pages a block's lines were fitted on by measuring them, ever: a page break taken over from
  // the layout before an edit is not counted.
  std::uint64_t pages_measured = 0;
  RunFonts run_fonts;
  KeptLayout kept;  // of the last Document handed out
  // The ink numbers (Line::ink) of the plain Latin lines it sets: the last one given.
  std::shared_ptr<const void> ink_source = std::make_shared<const char>(0);
  std::uint32_t last_ink = 0;
  // Each paragraph shaped is laid aside as soon as its copy is made
  // (<vorlan_layout/idle_lines.hpp>): for a whole layout of a long script, whose paragraphs are
  // mostly never queried.
  bool idle_as_shaped = false;
  // Threads beside the calling one that shape the paragraphs of a whole typeset (`typeset`, or
  // a `retypeset` that lays the whole script out), each with a typesetter of its own made at
  // its first pass and kept; the pages are filled on the calling thread. 0 shapes on the
  // calling thread alone, as does a script too short to pay for the threads. The Document is the
  // one a single thread makes, and its paragraphs are the calling typesetter's in every way
  // (those a helper shaped have their Pango layouts laid aside, <vorlan_layout/idle_lines.hpp>).
  std::size_t helper_threads = kAutoHelpers;
  std::unique_ptr<detail::ShapingHelpers, HelpersRelease> helpers;

  Typesetter(fonts::FontContext collection, fonts::FontSet fonts);

  // The cached way to shape, in opaque black. `edited`: the paragraph that an edit made this
  // one of, when known; a long plain Latin paragraph is then set again only around the edit,
  // which gives what shaping it whole gives.
  std::shared_ptr<const Shaped> shape_sized(std::string_view text,
                                            const vorlan_core::emphasis::Marks& marks, bool rtl,
                                            float width, float size, Alignment align,
                                            const Shaped* edited = nullptr);
  // Shapes without the cache. `width` infinite or NaN never wraps. Any text,
  // the empty one included, gives a paragraph of at least one line.
  Shaped shape_with(std::string_view text, const vorlan_core::emphasis::Marks& marks, float width,
                    float size, bool rtl, Alignment align, Rgba colour);

  // Start of a typeset pass: when the script's Urdu face or spacing differs
  // from the remembered pair, remakes `fonts` from `base_fonts` and clears
  // the cache; then steps the generation.
  void begin_pass(vorlan_core::lang::UrduFace face, vorlan_core::lang::UrduSpacing spacing);
  // End of a typeset pass: drops every cache entry the pass did not use.
  void end_pass();
  // End of an incremental pass: drops the cache entries of the `replaced`
  // paragraphs, unless this pass used them too.
  void end_incremental_pass(const std::vector<std::shared_ptr<const Shaped>>& replaced);

  // The whole layout of a script: every paragraph shaped through the cache,
  // the pages filled, and the page furniture set. One pass of the cache.
  Document typeset(const vorlan_core::script::Script& script);
  // The same layout, made from `previous` when it is the Document this
  // typesetter handed out last: the blocks whose text, fields or facts
  // changed are shaped again, the pages are filled again from the unit
  // before the first change until the pager stands where it stood before
  // with nothing changed after it, and the rest of the pages are taken over.
  // The result equals what `typeset` gives. Any other `previous` (an empty
  // one, a copy, an older one) gives a whole layout. An incremental pass
  // drops from the cache only the entries of the paragraphs it replaced.
  // `touched` names the blocks that may have changed since `previous` was
  // made; the blocks outside it are taken as they were without a look.
  Document retypeset(const vorlan_core::script::Script& script, Document previous,
                     Touched touched = {});
  // Empties the shape cache and the kept layout: the next pass shapes all.
  void forget();
  // The diagonal watermark's paragraph: the trimmed text at 72 points in
  // faint black, never wrapped, not cached.
  Shaped watermark(std::string_view text);
};

}  // namespace vorlan_layout::typeset
