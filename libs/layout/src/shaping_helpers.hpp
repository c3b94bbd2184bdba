#pragma once
// The shaping helpers of a Typesetter: typesetters of their own that shape, each on a thread
// of its own, a share of the paragraphs of a whole typeset while the calling thread shapes
// another share and then pages them all.
//
// Threads. Pango and fontconfig objects are never used by two threads at once, and nothing of
// a helper's Pango objects leaves its thread:
// - A helper has a typesetter of its own, with its own fontconfig configuration and Pango font
//   map, made on the helper's thread at its first pass from copies of the calling collection's
//   faces, taken on the calling thread before the helpers begin (fonts::copy_fonts; the copies
//   share only fontconfig's immutable, atomically counted character sets), and checked to hold
//   the same files and bytes. The threads share no Pango object; only what Cairo shares between
//   any two font maps (faces and scaled fonts, behind its own locks), as any two typesetters on
//   two threads do.
// - During a pass a helper's typesetter is used by its thread alone, the calling typesetter by
//   the calling thread alone; the threads are joined before the pass goes on.
// - A helper frees each paragraph's Pango layouts on its own thread as soon as it has made the
//   plain copy, keeping what they were given (text, attribute list, width, wrapping,
//   alignment). After the join the calling thread gives each of them a layout of its own
//   context from that: Pango lays a layout out only when it is queried, and then alike from the
//   same input over the same fonts (as a paragraph laid aside does,
//   <vorlan_layout/idle_lines.hpp>). The attribute lists, plain data, are the only Pango
//   objects handed from one thread to another, and only across the join.
// So the Document holds nothing of a helper's font map: its paragraphs are the calling
// typesetter's in every way, and a helper can be dropped, or shape the next pass, whatever
// becomes of them. The helpers' RunFonts are exchanged for the calling typesetter's own of the
// same description, so that a Document's runs share one RunFont per face and size whichever
// thread shaped them.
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
  bool failed = false;     // its collection came out unlike the calling one's: never used
  std::size_t shaped = 0;  // paragraphs it shaped that were handed over, ever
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
