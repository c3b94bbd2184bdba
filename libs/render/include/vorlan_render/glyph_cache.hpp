#pragma once
// The page rasteriser's long-lived resources: Cairo scaled fonts made for the
// device transforms that pages are drawn at, each with Cairo's own caches of
// glyph outlines and glyph images, kept from one render call to the next.
//
// Threads: filled on the calling thread before drawing starts; the worker
// threads of a render call only look fonts up. Cairo scaled fonts may be used
// from several threads at once.
#include <vorlan_render/transform.hpp>

#include <vorlan_layout/shaped.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

extern "C" {
typedef struct _cairo_font_face cairo_font_face_t;
}

namespace vorlan_render {

// A font face at one font matrix, drawn under one device transform (its
// translation aside), hinted or not.
struct DeviceFontKey {
  cairo_font_face_t* face = nullptr;  // kept alive by the entry's scaled font
  double font[4] = {};                // xx, yx, xy, yy of the font matrix
  double device[4] = {};              // the same of the device transform
  bool hinted = false;
  friend bool operator==(const DeviceFontKey&, const DeviceFontKey&) = default;
};

struct DeviceFontKeyHash {
  std::size_t operator()(const DeviceFontKey& key) const;
};

struct DeviceFont {
  std::unique_ptr<cairo_scaled_font_t, vorlan_layout::typeset::ScaledFontRelease> scaled;
  std::uint64_t used = 0;  // the call that last used it
};

struct GlyphCache {
  std::unordered_map<DeviceFontKey, DeviceFont, DeviceFontKeyHash> fonts;
  std::uint64_t call = 0;  // render calls so far
};

// More fonts than this after a call drop the ones that call did not use.
inline constexpr std::size_t kMaxDeviceFonts = 128;

// The key for drawing `font` under `device`; none for a run font without a
// scaled font.
std::optional<DeviceFontKey> device_font_key(const vorlan_layout::typeset::RunFont& font,
                                             const Transform& device, bool hinted);

// The device font for the key, made when missing and stamped with the
// current call; null when Cairo cannot make it.
cairo_scaled_font_t* prepare(GlyphCache& cache, const vorlan_layout::typeset::RunFont& font,
                             const Transform& device, bool hinted);
// Only a lookup: null when the font was not prepared.
cairo_scaled_font_t* find(const GlyphCache& cache, const vorlan_layout::typeset::RunFont& font,
                          const Transform& device, bool hinted);

// Starts a render call.
void begin_call(GlyphCache& cache);
// Ends a call: over the limit, drops the fonts this call did not use.
void end_call(GlyphCache& cache);

}  // namespace vorlan_render
