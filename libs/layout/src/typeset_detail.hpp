#pragma once
// The steps of Typesetter::typeset, shared by its source files.
#include <vorlan_core/script.hpp>
#include <vorlan_layout/block_style.hpp>
#include <vorlan_layout/kept_layout.hpp>
#include <vorlan_layout/pager.hpp>
#include <vorlan_layout/placed_again.hpp>
#include <vorlan_layout/shape_cache.hpp>
#include <vorlan_layout/touched.hpp>

#include <vorlan_core/drama.hpp>
#include <vorlan_layout/display.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlan_layout::typeset::detail {

using typeset::Unit;

// The kinds that follow a cue in its speech.
bool is_follower(vorlan_core::element::ElementKind kind);
// The blocks grouped into units, in order.
std::vector<Unit> units(const vorlan_core::script::Script& script);
// One side per block: Left and Right for the two speeches of a dual pair.
std::vector<Side> sides(std::size_t blocks, const std::vector<Unit>& units);

// The title page, when some field is not hidden.
void title_page(Pager& pager);
// Places unit k of `units` on the pages, opening pages as it needs, with its
// forced page break before it.
void place_unit(Pager& pager, const std::vector<Unit>& units, std::size_t k);
// The body of a speech: every line of every follower block.
std::vector<BodyEntry> body(const Pager& pager, std::uint64_t cue, std::uint64_t end);
// Pager::entries_height of a stretch of a body, in time that grows with the
// blocks it covers rather than with their lines: a body lists each block's
// lines in order, so a block's run of entries is measured at once.
float body_height(const Pager& pager, std::span<const BodyEntry> entries);
// How many entries, from the first, are at most `room` high together (the
// height grows with the count), in the same time.
std::size_t body_fitting(const Pager& pager, std::span<const BodyEntry> entries, float room);
// A drama speech: the cue beside its lines, never repeated.
void place_drama_speech(Pager& pager, const Unit& unit, const Unit* next, float keep_next);
// The keep measure of a drama speech that follows.
float drama_keep(const Pager& pager, const Unit& unit);
// "ختم شد" after the last drama line, unless the script already closes.
void end_mark(Pager& pager);
// Labels of every numbered page around the locked ones.
void page_labels(Pager& pager);
void page_numbers(Pager& pager);
void episode_header(Pager& pager);
void revision_labels(Pager& pager);

// ---- The steps of a pass, shared by the whole and the incremental one ----

// The per-block facts of a script, set on a new pager: sides, continued
// cues, directions, drama flags and scene labels; the units and the drama
// headings are returned.
struct Facts {
  std::vector<Unit> units;
  // One per block; empty when no block is set in the drama form.
  std::vector<std::optional<vorlan_core::drama::Heading>> headings;

  const std::optional<vorlan_core::drama::Heading>& heading(std::size_t i) const;
};
Facts set_facts(Pager& pager);
// A pager for a whole pass over `script`, nothing placed yet.
Pager new_pager(Typesetter& typesetter, const vorlan_core::script::Script& script);
// What block i's own paragraph is shaped from: the shown text, marks and map, and the rest of
// the request.
struct BlockRequest {
  display::Shown shown;  // its text empty when the block is shown as stored
  bool rtl = false;
  float width = 0;
  float size = 0;
  Alignment align = Alignment::Start;
  // The block's own text, when it is shown as stored: the script's, which outlives the request.
  std::optional<std::string_view> stored;
  std::string_view text() const { return stored ? *stored : std::string_view(shown.text); }
  ShapeKeyView key() const { return {text(), shown.marks, width, size, rtl, align}; }
};
BlockRequest block_request(const Pager& pager, std::size_t i,
                           const std::optional<vorlan_core::drama::Heading>& heading);
// Block i's own paragraph, through the cache, with its display map. A paragraph shaped anew goes
// into the cache unless `cache_new` is false. `edited`: the block's paragraph before an edit
// (Typesetter::shape_sized).
std::pair<std::shared_ptr<const Shaped>, display::DisplayMap> shape_block(
    Pager& pager, std::size_t i, const std::optional<vorlan_core::drama::Heading>& heading,
    bool cache_new = true, const Shaped* edited = nullptr);
// The same for a layout made apart from the cache: a paragraph neither the cache nor `own` holds
// is shaped and goes into `own`, so that blocks of one request share one paragraph as they do in
// a whole pass.
std::pair<std::shared_ptr<const Shaped>, display::DisplayMap> shape_block(
    Pager& pager, std::size_t i, const std::optional<vorlan_core::drama::Heading>& heading,
    ShapeCache& own);
// The record of block i for the kept layout, `paragraph` being the block's own.
KeptBlock kept_block(const Pager& pager, std::size_t i,
                     const std::optional<vorlan_core::drama::Heading>& heading,
                     const std::shared_ptr<const Shaped>& paragraph);
// Whether unit k follows a commercial break, which starts a page.
bool after_break(const Pager& pager, const std::vector<Unit>& units, std::size_t k);
// The pager's state as unit k's placing begins.
Checkpoint checkpoint(const Pager& pager, const std::vector<Unit>& units, std::size_t k);
// Notes in `kept` what the placing made: rows per page, pages, extras, the
// numbered pages, the "*" and the cursor.
void keep_placing(const Pager& pager, KeptLayout& kept);
// The end mark, the page labels (when `locked`: some block locks its page),
// the page numbers or header, the revision labels.
void furnish(Pager& pager, bool locked);
// The same without the end mark: the furniture of each page that follows from that page and
// those before it alone.
void furnish_pages(Pager& pager, bool locked);
// The Document of a finished pager; the kept layout learns which one it is
// and takes the pager's per-block facts. `first_pages`, when given, are the
// blocks' first pages, else they are found on the pages.
Document assemble(Pager& pager, std::vector<display::DisplayMap> display_maps, KeptLayout& kept,
                  std::optional<std::vector<std::uint64_t>> first_pages = std::nullopt);

// A whole layout pass, its steps taken in order: the facts (made with it), each block shaped,
// the pages opened, each unit placed, the furniture, then the Document. Typesetter::typeset
// takes them all at once; LayoutInSteps a few at a time, placing each unit as soon as the blocks
// it reads are shaped.
struct WholePass {
  Pager pager;
  Facts facts;
  std::vector<display::DisplayMap> maps;
  KeptLayout fresh;
  std::optional<bool> locked;  // whether some block locks its page, once asked

  WholePass(Typesetter& typesetter, const vorlan_core::script::Script& script);
  std::size_t blocks() const { return pager.script.blocks.size(); }
  std::size_t units() const { return facts.units.size(); }
  // Every block, through the cache, those not in it on the typesetter's helpers too; the same
  // as shaping each in turn through the cache.
  void shape_all();
  // A slot for each block's paragraph and map, to be filled by `shape` in order while units are
  // placed: the extra paragraphs the placing makes go after them all, at the indices a whole pass
  // gives them.
  void make_slots();
  // Block i, after block i - 1, into its slot; see the shape_block that takes `own`.
  void shape(std::size_t i, ShapeCache& own);
  // The blocks that unit k's placing reads: those of the unit and of the next one (kept with it).
  std::uint64_t blocks_read(std::size_t k) const;
  // The title page and the first page: after shape_all, or after make_slots.
  void open_pages();
  // Unit k, after unit k - 1, once the blocks before blocks_read(k) are shaped.
  void place(std::size_t k);
  // The pages that what is placed later cannot change: every one before the page being filled
  // (rows only ever go on that page).
  std::size_t settled_pages() const;
  // Those pages as the Document of the finished pass will have them, furniture and all (but for
  // the index of a furniture row's paragraph, which the finished pass sets after all the
  // placing's). Only what drawing reads is set: the pages, the paragraphs they draw at their
  // indices (none for the others) and the page geometry.
  Document settled();
  // The end mark, labels, numbers or header, once every unit is placed.
  void furnish();
  // The Document; `kept` becomes the record of it.
  Document finish(KeptLayout& kept);
};

// The incremental pass: `previous` is the Document the kept layout describes,
// `touched` what may have changed since.
Document relayout(Pager& pager, Document& previous, Touched touched,
                  std::optional<PlacedAgain>* placed = nullptr);

}  // namespace vorlan_layout::typeset::detail
