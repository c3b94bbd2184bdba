#pragma once
// The shaping helpers of a Typesetter: typesetters of their own that shape, each on a thread
// of its own, a share of the paragraphs of a whole typeset while the calling thread shapes
// another share and then pages them all.
//
// Threads. Pango and fontconfig objects are never used by two threads at once:
// - A helper has a typesetter of its own, with its own fontconfig configuration and Pango font
//   map, read from the same font files (fonts::font_context_like), made on the helper's thread
//   at its first pass. The threads share nothing of Pango or fontconfig; only what Cairo shares
//   between any two font maps (its faces and scaled fonts, behind its own locks).
// - During a pass a helper's typesetter is used by its thread alone, the calling typesetter by
//   the calling thread alone. While the helpers run, the calling thread frees no Pango layout:
//   it neither drains its release queue nor drops a paragraph, so that no layout of a helper's
//   font map is freed while the helper shapes.
// - After the threads are joined, the helpers' paragraphs are handed over: their layouts are
//   released through the calling typesetter's queue, so that they are queried and freed on the
//   calling typesetter's thread only, as its own are, and never while helpers run (that thread
//   is then inside a pass, freeing nothing until the join).
// So each helper's font map has one user at any time: its helper while a pass shapes, the
// calling typesetter's thread otherwise. The helpers' RunFonts are exchanged for the calling
// typesetter's own of the same description, so that the runs of a Document share one RunFont
// per face and size whichever thread shaped them.
#include <vorlan_layout/typeset.hpp>

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorlan_layout::typeset::detail {

struct Helper {
  std::unique_ptr<Typesetter> typesetter;  // made at its first pass, on its thread
  bool failed = false;  // its collection came out unlike the calling one's: never used
  // The calling typesetter's RunFont for each of the helper's own.
  std::unordered_map<const RunFont*, std::shared_ptr<const RunFont>> adopted;
};

struct ShapingHelpers {
  std::vector<Helper> slots;
};

// One paragraph of a pass to shape, as Typesetter::shape_with takes it, in script ink.
struct ShapeJob {
  std::string_view text;
  const vorlan_core::emphasis::Marks* marks = nullptr;
  float width = 0;
  float size = 0;
  bool rtl = false;
  Alignment align = Alignment::Start;
};

// Each job shaped as `typesetter.shape_with` shapes it, and counted in its `shaped_count`: on
// the helpers too when there are enough of them to pay for the threads, else on the calling
// thread alone. The paragraphs are the calling typesetter's, as if it had shaped them.
std::vector<Shaped> shape_jobs(Typesetter& typesetter, std::span<const ShapeJob> jobs);

}  // namespace vorlan_layout::typeset::detail
