/*
 * Answers from the chosen face first, then from the typesetter's fonts; without a typesetter, the
 * answer is false.
 */
#include "interface/page_face.hpp"

#include <vorlan_layout/typeset.hpp>

#include "app/app.hpp"

namespace vorlan::view {

bool nastaliq_in_effect(const App& app, vorlan_core::lang::UrduFace face) {
  if (face == vorlan_core::lang::UrduFace::NotoNastaliq) return true;
  return app.typesetter && !app.typesetter->urdu_present;
}

}  // namespace vorlan::view
