#include "shaping_helpers.hpp"

#include "pango_pieces.hpp"
#include "plain_latin.hpp"
#include "release_queue.hpp"
#include "shape_paragraph.hpp"

#include <vorlan_core/text.hpp>
#include <vorlan_layout/released.hpp>

#include <pango/pango.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace vorlan_layout::typeset {

void HelpersRelease::operator()(detail::ShapingHelpers* helpers) const {
  delete helpers;
}

namespace detail {
namespace {

constexpr std::size_t kMostAutoHelpers = 4;
constexpr std::size_t kMostHelpers = 16;
// The work of shaping, in bytes of Latin text: a byte of Arabic-script text costs some eight
// times as much (its Nastaliq face's lookups). Below kWorkForHelpers threads cost more than they
// save: a thread is begun in some tens of microseconds. A helper's typesetter is made once, at
// its first pass, in some ten milliseconds (its collection read from the font files, its fonts
// met), the time it takes to shape kWorkToMakeHelper: each helper made needs that much work of
// its own.
constexpr std::size_t kArabicWork = 8;
constexpr std::size_t kWorkForHelpers = 8 * 1024;
constexpr std::size_t kWorkToMakeHelper = 32 * 1024;

constexpr std::uint8_t kUnshaped = 0xFF;
constexpr std::uint8_t kCaller = 0;

std::size_t wanted_helpers(const Typesetter& typesetter) {
  if (typesetter.helper_threads != kAutoHelpers)
    return std::min(typesetter.helper_threads, kMostHelpers);
  const unsigned cores = std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : std::min<std::size_t>(cores - 1, kMostAutoHelpers);
}

// How many helpers shape these jobs: none for too little text, fewer when the typesetter has
// not made them yet and the text does not pay for making them all.
std::size_t helpers_for(const Typesetter& typesetter, std::span<const ShapeJob> jobs) {
  const std::size_t wanted = wanted_helpers(typesetter);
  if (wanted == 0) return 0;
  std::size_t work = 0;
  for (const ShapeJob& job : jobs)
    work += job.text.size() * (vorlan_core::text::has_arabic_script(job.text) ? kArabicWork : 1);
  const std::size_t made = typesetter.helpers ? typesetter.helpers->slots.size() : 0;
  std::size_t count = std::min(wanted, made);
  if (work < kWorkForHelpers) return 0;
  for (; count < wanted; ++count) {
    if (work < kWorkToMakeHelper * (count + 1)) break;
  }
  return count;
}

Shaped shape_job(Typesetter& typesetter, const ShapeJob& job) {
  return shape_paragraph(typesetter, job.text, *job.marks, job.width, job.size, job.rtl, job.align,
                         kScriptInk);
}

// Makes the helper's typesetter, at its first pass, and sets it as the calling one is set.
// False when it cannot shape as the calling one does.
bool ready(Helper& helper, const Typesetter& caller, std::optional<fonts::FontCopy>& copy) {
  if (helper.failed) return false;
  if (!helper.typesetter) {
    if (!copy) return false;
    auto made =
        std::make_unique<Typesetter>(fonts::font_context_of(std::move(*copy)), caller.base_fonts);
    if (!fonts::same_collection(made->font_collection, caller.font_collection)) {
      helper.failed = true;
      return false;
    }
    helper.typesetter = std::move(made);
    helper.typesetter->helper_threads = 0;
  }
  Typesetter& own = *helper.typesetter;
  // This thread owns it now: the layouts it frees as it goes are freed at once, here.
  own.releases.queue->claim(kFreedAtWork);
  own.base_fonts = caller.base_fonts;
  own.fonts = caller.fonts;
  own.urdu_face = caller.urdu_face;
  own.urdu_spacing = caller.urdu_spacing;
  own.idle_as_shaped = false;  // its layouts are freed as soon as made
  return true;
}

// What a piece's Pango layout was given, to give a layout of another context: Pango lays a
// layout out only when it is queried, and lays out alike from the same text, attributes and
// settings over the same fonts (as a paragraph laid aside does, <vorlan_layout/idle_lines.hpp>).
struct Recipe {
  std::string text;
  PangoAttrList* attributes = nullptr;  // a reference of its own
  int width = -1;
  PangoWrapMode wrap = PANGO_WRAP_WORD;
  PangoAlignment alignment = PANGO_ALIGN_LEFT;
  bool auto_dir = false;
  bool plain_latin = false;  // set by the plain Latin path (plain_latin.hpp)
  std::string pieces;        // the mark of a piece of a paragraph set in pieces (pango_pieces.hpp)
};

struct Recipes {
  std::vector<Recipe> pieces;
  Recipes() = default;
  Recipes(Recipes&&) = default;
  Recipes& operator=(Recipes&& other) noexcept {
    std::swap(pieces, other.pieces);
    return *this;
  }
  ~Recipes() {
    for (Recipe& r : pieces)
      if (r.attributes) pango_attr_list_unref(r.attributes);
  }
};

// The recipes of the paragraph's layouts, which are freed: on the helper's thread, while it
// shapes, so that nothing of its font map outlives the pass elsewhere.
Recipes take_layouts(Shaped& shaped) {
  Recipes out;
  out.pieces.reserve(shaped.layout.pieces.size());
  for (Piece& piece : shaped.layout.pieces) {
    PangoLayout* layout = piece.pango.get();
    Recipe r;
    r.text = pango_layout_get_text(layout);
    if (PangoAttrList* attributes = pango_layout_get_attributes(layout))
      r.attributes = pango_attr_list_ref(attributes);
    r.width = pango_layout_get_width(layout);
    r.wrap = pango_layout_get_wrap(layout);
    r.alignment = pango_layout_get_alignment(layout);
    r.auto_dir = pango_layout_get_auto_dir(layout);
    r.plain_latin = plain_latin_layout(layout);
    r.pieces = pieces_mark(layout);
    out.pieces.push_back(std::move(r));
    piece.pango.reset();
  }
  return out;
}

// A helper's paragraph made the calling typesetter's, on its thread after the join: layouts of
// its context from the recipes, its RunFonts for the helper's.
void hand_over(Shaped& shaped, const Recipes& recipes, Helper& helper, Typesetter& caller) {
  PangoContext* context =
      shaped.rtl ? caller.layout_context.rtl.get() : caller.layout_context.ltr.get();
  for (std::size_t p = 0; p < shaped.layout.pieces.size(); ++p) {
    const Recipe& r = recipes.pieces[p];
    PangoLayout* layout = pango_layout_new(context);
    shaped.layout.pieces[p].pango =
        std::shared_ptr<PangoLayout>(layout, LayoutRelease{caller.releases.queue});
    pango_layout_set_auto_dir(layout, r.auto_dir);
    pango_layout_set_text(layout, r.text.data(), static_cast<int>(r.text.size()));
    pango_layout_set_attributes(layout, r.attributes);
    pango_layout_set_alignment(layout, r.alignment);
    pango_layout_set_width(layout, r.width);
    pango_layout_set_wrap(layout, r.wrap);
    if (r.plain_latin) mark_plain_latin(layout);
    mark_pieces(layout, r.pieces);
  }
  for (Line& line : shaped.layout.lines.own()) {
    for (Run& run : line.runs) {
      if (!run.font) continue;
      auto [it, fresh] = helper.adopted.try_emplace(run.font.get());
      if (fresh) it->second = own_run_font(caller.run_fonts, run.font);
      run.font = it->second;
    }
  }
}

}  // namespace

std::vector<Shaped> shape_jobs(Typesetter& typesetter, std::span<const ShapeJob> jobs) {
  std::vector<Shaped> out(jobs.size());
  const std::size_t count = helpers_for(typesetter, jobs);
  if (count == 0) {
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      const ShapeJob& job = jobs[j];
      out[j] = typesetter.shape_with(job.text, *job.marks, job.width, job.size, job.rtl, job.align,
                                     kScriptInk);
    }
    return out;
  }
  if (!typesetter.helpers) typesetter.helpers.reset(new ShapingHelpers);
  std::vector<Helper>& slots = typesetter.helpers->slots;
  if (slots.size() < count) slots.resize(count);
  typesetter.releases.queue->claim(kFreedAtWork);

  // The helpers still to be made get copies of the calling collection's fonts, taken here.
  std::vector<std::optional<fonts::FontCopy>> copies(count);
  for (std::size_t k = 0; k < count; ++k)
    if (!slots[k].typesetter && !slots[k].failed)
      copies[k] = fonts::copy_fonts(typesetter.font_collection);

  // Each thread takes the next job until none is left; `maker` notes who shaped each (a
  // helper's number plus one), each entry written by that thread alone.
  std::vector<std::uint8_t> maker(jobs.size(), kUnshaped);
  std::vector<Recipes> recipes(jobs.size());
  std::atomic<std::size_t> next{0};
  auto work = [&](Typesetter& by, std::uint8_t who) {
    for (std::size_t j; (j = next.fetch_add(1, std::memory_order_relaxed)) < jobs.size();) {
      Shaped shaped = shape_job(by, jobs[j]);
      if (who != kCaller) recipes[j] = take_layouts(shaped);
      out[j] = std::move(shaped);
      maker[j] = who;
    }
  };
  {
    std::vector<std::jthread> threads;
    threads.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
      try {
        threads.emplace_back([&work, &slots, &copies, &typesetter, k] {
          try {
            Helper& helper = slots[k];
            if (ready(helper, typesetter, copies[k]))
              work(*helper.typesetter, static_cast<std::uint8_t>(k + 1));
          } catch (...) {
            // The jobs it took and did not finish are shaped below.
          }
        });
      } catch (const std::system_error&) {
        break;  // no more threads: the others share the jobs
      }
    }
    work(typesetter, kCaller);
  }  // joined

  for (std::size_t j = 0; j < jobs.size(); ++j) {
    if (maker[j] == kUnshaped) {
      out[j] = shape_job(typesetter, jobs[j]);
    } else if (maker[j] != kCaller) {
      Helper& helper = slots[maker[j] - 1u];
      hand_over(out[j], recipes[j], helper, typesetter);
      ++helper.shaped;
    }
  }
  typesetter.shaped_count += jobs.size();
  return out;
}

}  // namespace detail
}  // namespace vorlan_layout::typeset
