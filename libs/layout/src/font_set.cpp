/*
 * Derives the font set for a chosen Urdu face and line spacing, and builds the family lists in
 * order of preference. The choice works on a copy, leaving the base set unchanged.
 */
#include <vorlan_layout/fonts.hpp>

namespace vorlan_layout::fonts {

using vorlan_core::lang::UrduFace;
using vorlan_core::lang::UrduSpacing;

float spacing_factor(UrduSpacing spacing) {
  switch (spacing) {
    case UrduSpacing::Tight:
      return 0.9f;
    case UrduSpacing::Normal:
      return 1.0f;
    case UrduSpacing::Loose:
      return 1.1f;
    case UrduSpacing::Looser:
      return 1.2f;
  }
  return 1.0f;
}

FontSet FontSet::for_urdu(UrduFace face, UrduSpacing spacing) const {
  return for_urdu_in(face, spacing, true);
}

FontSet FontSet::for_urdu_in(UrduFace face, UrduSpacing spacing, bool urdu_present) const {
  FontSet out = *this;
  const float factor = spacing_factor(spacing);
  if (face == UrduFace::NotoNastaliq) {
    out.urdu = nastaliq;
    out.urdu_fallback = urdu;
  }
  // Without the Urdu face its text is measured as Nastaliq, though the family names stay as they
  // were. A nastaliq_line of 2.0 with Loose spacing gives 2.2.
  if (face == UrduFace::NotoNastaliq || !urdu_present) {
    out.urdu_scale = nastaliq_scale;
    out.urdu_space = nastaliq_space;
    out.urdu_line = nastaliq_line * factor;
    return out;
  }
  // The factor multiplies this set's own value, so applying it to a derived set compounds it.
  out.urdu_line = urdu_line * factor;
  return out;
}

std::string FontSet::family() const {
  return latin + "," + urdu + "," + urdu_fallback + ",monospace";
}

std::string FontSet::urdu_first_family() const {
  return urdu + "," + urdu_fallback + "," + latin;
}

}  // namespace vorlan_layout::fonts
