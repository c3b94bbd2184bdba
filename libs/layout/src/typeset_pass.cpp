// Typesetter::typeset: the steps of one whole layout pass, from the per-block
// facts and the shaping of every block to the assembled Document, and the
// record of it that a later incremental pass starts from (retypeset.cpp).
#include <vorlan_layout/typeset.hpp>

#include "shaping_helpers.hpp"
#include "typeset_detail.hpp"

#include <vorlan_core/drama.hpp>
#include <vorlan_layout/display.hpp>
#include <vorlan_layout/drama.hpp>

#include <cassert>
#include <string_view>
#include <unordered_map>

namespace vorlan_layout::typeset {

using vorlan_core::element::ElementKind;
using vorlan_core::lang::Keyword;
namespace script = vorlan_core::script;
namespace emphasis = vorlan_core::emphasis;

// A long block's text is read out of its paragraph, past the kMarkBytes that stand before it
// there. The view points into `kept` or that paragraph, so it must not outlive them.
std::string_view kept_text(const KeptBlock& kept) {
  if (kept.text_in) return std::string_view(kept.text_in->text).substr(kMarkBytes);
  return kept.text;
}

namespace detail {

// `headings` is empty when no block is in the drama form. The static empty value gives such a
// block a reference that stays valid.
const std::optional<vorlan_core::drama::Heading>& Facts::heading(std::size_t i) const {
  static const std::optional<vorlan_core::drama::Heading> kNone;
  return i < headings.size() ? headings[i] : kNone;
}

// The order matters: sides come from the units, the drama flags need the directions and the dual
// flags made from the sides, and the headings need the drama flags. The block count is taken once,
// and the per-block lists are indexed by it from here on.
Facts set_facts(Pager& pager) {
  const script::Script& script = pager.script;
  const std::size_t n = script.blocks.size();
  Facts out;
  out.units = units(script);
  pager.sides = sides(n, out.units);
  pager.continued = script.continued_cues();
  pager.rtl = vorlan_core::drama::directions(script);
  std::vector<bool> dual(n);
  for (std::size_t i = 0; i < n; ++i) dual[i] = pager.sides[i] != Side::Full;
  pager.drama = vorlan_core::drama::blocks(script, pager.rtl, dual);
  pager.continued.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A drama block never takes the continued word, so the flag is cleared here, and kept_block
    // records it cleared.
    if (pager.drama[i]) pager.continued[i] = false;
  }
  out.headings = vorlan_core::drama::headings(script, pager.drama);

  pager.scene_labels.resize(n);
  const auto labels = script.scene_labels();
  std::size_t k = 0;
  // Labels are dealt out to the scene headings in order: with headings at blocks 0 and 5, block 0
  // gets labels[0] and block 5 labels[1]. Blocks of other kinds keep the default value.
  for (std::size_t i = 0; i < n && k < labels.size(); ++i) {
    if (script.blocks[i].kind == ElementKind::SceneHeading) pager.scene_labels[i] = labels[k++];
  }
  return out;
}

namespace {

// Past this many bytes a block shown as stored keeps no copy of its text in the kept layout.
constexpr std::size_t kTextInParagraph = 16 << 10;

// Whether block i is shown as its text is stored: no capitals, no continued word, no drama
// pieces.
bool shown_as_stored(const Pager& pager, std::size_t i) {
  // block_request and kept_block must agree on this test: the first shapes the stored text
  // unchanged, and the second relies on that to read the text back from the paragraph.
  return !pager.drama[i] && !pager.continued[i] && !is_upper_kind(pager.script.blocks[i].kind);
}

}  // namespace

// Makes both the cache key and the input of the shaping, so whatever changes a paragraph's look
// has to pass through here. A stored text is only viewed, so the script must outlive the request;
// other texts are owned by `shown`.
BlockRequest block_request(const Pager& pager, std::size_t i,
                           const std::optional<vorlan_core::drama::Heading>& heading) {
  const script::Block& block = pager.script.blocks[i];
  const BlockStyle style = pager.style(i);
  BlockRequest out;
  out.width = style.width;
  out.size = pager.typesetter.fonts.size;
  out.align = style.align;
  // The drama form takes its text from pieces and its emphasis from form_emphasis. It is set right
  // to left whatever pager.rtl says, and returns before the continued word and the bold below.
  if (pager.drama[i]) {
    out.shown = display::display_pieces(block.text, block.marks,
                                        vorlan_core::drama::pieces(pager.script, i, heading));
    const auto extra = drama::form_emphasis(block.kind, out.shown.text);
    out.shown.marks.insert(out.shown.marks.end(), extra.begin(), extra.end());
    out.rtl = true;
    return out;
  }
  out.rtl = pager.rtl[i];
  std::optional<std::string_view> suffix;
  // The word is chosen by the block's own direction, not by the language of the script.
  if (pager.continued[i]) suffix = pager.script.vocabulary.word(out.rtl, Keyword::Continued);
  if (shown_as_stored(pager, i)) {
    out.shown = display::display_as_stored(block.text, block.marks);
    out.stored = block.text;
  } else {
    out.shown = display::display_text(block.text, block.marks, is_upper_kind(block.kind), suffix);
  }
  // This has to follow the choice of text: the mark covers all of what is shown, with the
  // continued word when there is one, and text() is not settled before.
  if (out.rtl && (block.kind == ElementKind::SceneHeading || block.kind == ElementKind::Character))
    out.shown.marks.push_back({{0, out.text().size()}, emphasis::kBold});
  return out;
}

std::pair<std::shared_ptr<const Shaped>, display::DisplayMap> shape_block(
    Pager& pager, std::size_t i, const std::optional<vorlan_core::drama::Heading>& heading,
    bool cache_new, const Shaped* edited) {
  BlockRequest request = block_request(pager, i, heading);
  Typesetter& typesetter = pager.typesetter;
  const auto& r = request;
  std::shared_ptr<const Shaped> shaped;
  // With `cache_new` the lookup, the shaping and the storing are all left to shape_sized. Without
  // it the cache is only read, a miss is shaped directly, and `edited` plays no part.
  if (cache_new) {
    shaped =
        typesetter.shape_sized(r.text(), r.shown.marks, r.rtl, r.width, r.size, r.align, edited);
  } else if (!(shaped = typesetter.cache.find(request.key(), typesetter.generation))) {
    shaped = std::make_shared<const Shaped>(typesetter.shape_with(
        r.text(), r.shown.marks, r.width, r.size, r.rtl, r.align, kScriptInk));
  }
  return {std::move(shaped), std::move(request.shown.map)};
}

std::pair<std::shared_ptr<const Shaped>, display::DisplayMap> shape_block(
    Pager& pager, std::size_t i, const std::optional<vorlan_core::drama::Heading>& heading,
    ShapeCache& own) {
  BlockRequest request = block_request(pager, i, heading);
  Typesetter& typesetter = pager.typesetter;
  // `own` first: a paragraph the placing made meanwhile through the cache (a repeated cue) may
  // have the request of one shaped into `own` before, which the later blocks then share.
  std::shared_ptr<const Shaped> shaped = own.find(request.key(), 0);
  // A paragraph found here is not put into `own`; only one shaped below is. `own` lives under the
  // fixed generation 0, which must be the same in find and insert_held.
  if (!shaped) shaped = typesetter.cache.find(request.key(), typesetter.generation);
  if (!shaped) {
    const auto& r = request;
    shaped = std::make_shared<const Shaped>(typesetter.shape_with(
        r.text(), r.shown.marks, r.width, r.size, r.rtl, r.align, kScriptInk));
    own.insert_held(shaped, 0);
  }
  return {std::move(shaped), std::move(request.shown.map)};
}

// The text of a long block is held once, by sharing its paragraph. At 16,384 bytes or more a block
// shown as stored keeps an empty string and the paragraph; one shown in capitals keeps a copy at
// any length, since its paragraph holds other text. kept_text reads both forms.
KeptBlock kept_block(const Pager& pager, std::size_t i,
                     const std::optional<vorlan_core::drama::Heading>& heading,
                     const std::shared_ptr<const Shaped>& paragraph) {
  const script::Block& block = pager.script.blocks[i];
  const bool in_paragraph =
      paragraph && block.text.size() >= kTextInParagraph && shown_as_stored(pager, i);
  assert((!in_paragraph || std::string_view(paragraph->text).substr(kMarkBytes) == block.text) &&
         "a block shown as stored is its paragraph's text");
  return KeptBlock{block.kind,
                   block.dual,
                   block.page_break_before,
                   block.revision,
                   in_paragraph ? std::string() : block.text,
                   in_paragraph ? paragraph : nullptr,
                   block.marks,
                   block.page_lock,
                   block.scene_number,
                   static_cast<std::uint8_t>(pager.sides[i]),
                   pager.rtl[i],
                   pager.drama[i],
                   pager.continued[i],
                   heading,
                   pager.scene_labels[i],
                   vorlan_core::drama::is_break(block)};
}

// Must run before the unit is placed and with a page open, since it reads pages.back(). Extra
// paragraphs are counted from the end of the blocks' own: with 100 blocks and a shaped_end of 103
// it notes 3, which does not depend on the number of blocks.
Checkpoint checkpoint(const Pager& pager, const std::vector<Unit>& units, std::size_t k) {
  const Page& open = pager.pages.back();
  return Checkpoint{pager.open_index(),
                    open.rows.size(),
                    pager.shaped_end() - pager.script.blocks.size(),
                    pager.numbered,
                    pager.cursor,
                    open.holds_block_lines(),
                    pager.star.has_value(),
                    after_break(pager, units, k)};
}

// Has to run before the furniture, which would otherwise be counted among the rows and extra
// paragraphs of the placing.
void keep_placing(const Pager& pager, KeptLayout& kept) {
  const std::size_t n = pager.script.blocks.size();
  kept.placed.resize(pager.pages.size());
  for (std::size_t q = 0; q < pager.pages.size(); ++q) kept.placed[q] = pager.pages[q].rows.size();
  kept.pages = pager.pages.size();
  kept.extras = pager.shaped.size() - n;
  kept.numbered = pager.numbered;
  // Kept relative to the blocks like the extras: index 105 in a script of 100 blocks is noted as
  // 5.
  kept.star = pager.star ? std::optional<std::uint64_t>(*pager.star - n) : std::nullopt;
  kept.cursor = pager.cursor;
}

void furnish(Pager& pager, bool locked) {
  end_mark(pager);
  furnish_pages(pager, locked);
}

// Settled pages of an unfinished pass come here directly, as the end mark belongs after the last
// unit. An episode header takes the place of the page numbers and also leaves out the revision
// labels.
void furnish_pages(Pager& pager, bool locked) {
  const auto& settings = pager.script.settings;
  if (locked) page_labels(pager);
  if (settings.episode_header) {
    episode_header(pager);
  } else {
    page_numbers(pager);
  }
  if (settings.revision != 0 && !settings.episode_header) revision_labels(pager);
}

// Empties the pager: its pages, paragraphs and per-block facts are moved out, so whatever still
// needs them, such as kept_block, must have run before. Only part of `kept` is filled here; the
// blocks, units and checkpoints are the caller's to set.
Document assemble(Pager& pager, std::vector<display::DisplayMap> display_maps, KeptLayout& kept,
                  std::optional<std::vector<std::uint64_t>> first_pages) {
  const script::Script& script = pager.script;
  const std::size_t n = script.blocks.size();
  Document out;
  if (first_pages) {
    out.first_pages = std::move(*first_pages);
  } else {
    out.first_pages.assign(n, kNoPage);
    for (std::uint64_t p = 0; p < pager.pages.size(); ++p) {
      for (const PageRow& row : pager.pages[p].rows) {
        // Pages are walked in order, so a block running from page 3 to page 4 keeps 3. The kind is
        // tested because a title row carries the index of its field, which could pass for a
        // block's. A block without a line row keeps kNoPage.
        if (row.kind == RowKind::Line && row.owner < n && out.first_pages[row.owner] == kNoPage)
          out.first_pages[row.owner] = p;
      }
    }
  }
  out.title_maps.reserve(script.title_page.fields.size());
  for (const auto& field : script.title_page.fields)
    out.title_maps.push_back(display::display_as_stored(field.value, {}).map);
  out.shaped = std::move(pager.shaped);
  out.pages = std::move(pager.pages);
  out.display_maps = std::move(display_maps);
  out.page_width = pager.page_width;
  out.page_height = pager.page_height;
  out.margin_top = pager.margin_top;
  out.margin_bottom = pager.margin_bottom;
  out.header_y = pager.header_y;

  kept.valid = true;
  kept.settings = script.settings;
  kept.vocabulary = script.vocabulary;
  kept.title_page = script.title_page;
  // The buffer addresses and sizes are how is_kept_document later knows this Document. They are
  // read after the moves into `out`; moving the Document on keeps its buffers, copying it does
  // not.
  kept.pages_data = out.pages.data();
  kept.shaped_data = out.shaped.data();
  kept.page_count = out.pages.size();
  kept.shaped_count = out.shaped.size();
  kept.sides = std::move(pager.sides);
  kept.continued = std::move(pager.continued);
  kept.rtl = std::move(pager.rtl);
  kept.drama = std::move(pager.drama);
  kept.scene_labels = std::move(pager.scene_labels);
  return out;
}

Pager new_pager(Typesetter& typesetter, const script::Script& script) {
  const bool a4 = script.settings.paper == script::Paper::A4;
  Pager pager{.typesetter = typesetter, .script = script};
  // Sizes are in points. The line height is worked out once from the typesetter's fonts as they
  // are now, so the pager must be made after begin_pass.
  pager.page_width = a4 ? 595 : 612;
  pager.page_height = a4 ? 842 : 792;
  pager.line_h = typesetter.fonts.size * typesetter.fonts.latin_line;
  return pager;
}

// `facts` is made from the pager and also fills it, so `pager` must stay declared before it. The
// 64 spare places are for extra paragraphs beyond the blocks' own; more than that only costs a
// reallocation.
WholePass::WholePass(Typesetter& typesetter, const script::Script& script)
    : pager(new_pager(typesetter, script)), facts(set_facts(pager)) {
  maps.reserve(blocks());
  pager.shaped.reserve(blocks() + 64);
}

// Taken instead of shape_all, not besides it: this sizes both lists at once for `shape` to fill,
// while shape_all appends to them while they are empty.
void WholePass::make_slots() {
  pager.shaped.resize(blocks());
  maps.resize(blocks());
}

void WholePass::shape(std::size_t i, ShapeCache& own) {
  auto [shaped, map] = shape_block(pager, i, facts.heading(i), own);
  pager.shaped[i] = std::move(shaped);
  maps[i] = std::move(map);
}

std::uint64_t WholePass::blocks_read(std::size_t k) const {
  // For a unit with two speeches the second may end later, so the larger end counts. If unit k
  // ends at 4 and the next has ends 7 and 9, the answer is 9; the last unit answers with its own
  // end alone.
  const auto end = [](const Unit& unit) { return std::max(unit.end, unit.second_end); };
  const auto& all = facts.units;
  return k + 1 < all.size() ? std::max(end(all[k]), end(all[k + 1])) : end(all[k]);
}

// Works in three steps: a request for every block, one job for each distinct request the cache
// lacks, then the paragraphs put back in block order. The requests are all built before a key or
// job is taken, because those hold views and pointers into them, and `requests` must not grow or
// be changed until shape_jobs returns.
void WholePass::shape_all() {
  Typesetter& typesetter = pager.typesetter;
  const std::size_t n = blocks();
  std::vector<BlockRequest> requests;
  requests.reserve(n);
  for (std::size_t i = 0; i < n; ++i) requests.push_back(block_request(pager, i, facts.heading(i)));

  // Each block's paragraph from the cache, or the job of its request; blocks of one request
  // share one job, as the second would find the first's paragraph in the cache.
  constexpr std::size_t kCached = static_cast<std::size_t>(-1);
  std::vector<std::shared_ptr<const Shaped>> cached(n);
  std::vector<std::size_t> job_of(n, kCached);
  std::vector<ShapeJob> jobs;
  {
    std::unordered_map<ShapeKeyView, std::size_t, ShapeKeyHash, ShapeKeyEqual> pending(
        0, typesetter.cache.entries.hash_function());
    for (std::size_t i = 0; i < n; ++i) {
      const ShapeKeyView key = requests[i].key();
      // Holding the found paragraph here keeps it alive whatever the cache does when the new ones
      // are inserted below.
      if ((cached[i] = typesetter.cache.find(key, typesetter.generation))) continue;
      // jobs.size() is the index the job gets if the key is new. For uncached blocks with requests
      // A, B, A, job_of becomes 0, 1, 0 and two jobs are shaped.
      const auto [it, fresh] = pending.try_emplace(key, jobs.size());
      if (fresh) {
        const BlockRequest& r = requests[i];
        jobs.push_back({r.text(), &r.shown.marks, r.width, r.size, r.rtl, r.align});
      }
      job_of[i] = it->second;
    }
  }
  // The results come back in the order of the jobs, whichever thread shaped them, and the helpers
  // are joined by then, so the requests may be taken apart below.
  std::vector<Shaped> made = shape_jobs(typesetter, jobs);

  std::vector<std::shared_ptr<const Shaped>> shaped(jobs.size());
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    shaped[j] = std::make_shared<const Shaped>(std::move(made[j]));
    typesetter.cache.insert_held(shaped[j], typesetter.generation);
  }
  for (std::size_t i = 0; i < n; ++i) {
    // A cached pointer belongs to one block and is moved; a job's paragraph may serve several
    // blocks and is copied as a shared pointer. The display map is no part of the key, so each
    // block takes its own.
    pager.shaped.push_back(job_of[i] == kCached ? std::move(cached[i]) : shaped[job_of[i]]);
    maps.push_back(std::move(requests[i].shown.map));
  }
}

// The title page comes first, and its paragraphs follow the blocks' own. open_page then gives the
// first checkpoint a page to read even when there is no title page.
void WholePass::open_pages() {
  title_page(pager);
  pager.open_page();
  fresh.checkpoints.reserve(units());
}

void WholePass::place(std::size_t k) {
  // Taken before the placing, so checkpoints[k] is the state in which unit k begins.
  fresh.checkpoints.push_back(checkpoint(pager, facts.units, k));
  place_unit(pager, facts.units, k);
}

void WholePass::furnish() {
  // Recorded first: the furniture adds rows and paragraphs that are not part of the placing.
  keep_placing(pager, fresh);
  detail::furnish(pager, pager.script.pages_locked());
  // The rows are all placed: a long script keeps tens of thousands of pages, each no larger
  // than its rows.
  for (Page& page : pager.pages) page.rows.shrink_to_fit();
}

std::size_t WholePass::settled_pages() const {
  // Without the test for no pages, the subtraction would wrap around to a huge count.
  return pager.pages.empty() ? 0 : pager.pages.size() - 1;
}

Document WholePass::settled() {
  const std::size_t count = settled_pages();
  // Everything from this index on is furniture of the preview. With 120 paragraphs made and 6
  // added, the list is cut back to 120 at the end, so the next extra gets the index a whole pass
  // gives it.
  const std::size_t made = pager.shaped.size();
  // The furniture is set on a copy of the settled pages, in the pager's place for the while; the
  // paragraphs it makes are dropped from the pager after.
  std::vector<Page> placed = std::move(pager.pages);
  pager.pages.resize(count);
  for (std::size_t p = 0; p < count; ++p) {
    Page& copy = pager.pages[p];
    const Page& page = placed[p];
    copy.label = page.label;
    copy.number = page.number;
    copy.numbered = page.numbered;
    // Room for the furniture (a number or the header's pieces, a revision label).
    copy.rows.reserve(page.rows.size() + 4);
    copy.rows.assign(page.rows.begin(), page.rows.end());
  }
  // Each preview asks; the script's blocks are many more than the pages.
  if (!locked) locked = pager.script.pages_locked();
  detail::furnish_pages(pager, *locked);
  Document out;
  // Rows refer to paragraphs by index, so the list keeps its full length, with empty pointers
  // where no settled page draws.
  out.shaped.resize(pager.shaped.size());
  for (const Page& page : pager.pages)
    for (const PageRow& row : page.rows) out.shaped[row.shaped] = pager.shaped[row.shaped];
  out.pages = std::move(pager.pages);
  out.page_width = pager.page_width;
  out.page_height = pager.page_height;
  out.margin_top = pager.margin_top;
  out.margin_bottom = pager.margin_bottom;
  out.header_y = pager.header_y;
  pager.shaped.resize(made);
  pager.pages = std::move(placed);
  return out;
}

// The block records read the pager's facts and paragraphs, so they are made before assemble moves
// those away. `kept` is replaced before assemble too, as assemble writes the rest of the record
// into it.
Document WholePass::finish(KeptLayout& kept) {
  fresh.blocks.reserve(blocks());
  for (std::size_t i = 0; i < blocks(); ++i)
    fresh.blocks.push_back(kept_block(pager, i, facts.heading(i), pager.shaped[i]));
  fresh.units = facts.units;
  kept = std::move(fresh);
  return assemble(pager, std::move(maps), kept);
}

}  // namespace detail

namespace {

// Knows the Document by its buffers and sizes rather than by its contents, which keeps the test
// cheap. Settings, vocabulary and title page are compared whole; a difference in one of them leads
// to a whole pass.
bool is_kept_document(const KeptLayout& kept, const script::Script& script,
                      const Document& previous) {
  return kept.valid && previous.pages.data() == kept.pages_data &&
         previous.pages.size() == kept.page_count && previous.shaped.data() == kept.shaped_data &&
         previous.shaped.size() == kept.shaped_count &&
         previous.display_maps.size() == kept.blocks.size() && kept.settings == script.settings &&
         kept.vocabulary == script.vocabulary && kept.title_page == script.title_page;
}

}  // namespace

Document Typesetter::typeset(const script::Script& script) {
  begin_pass(script.settings.urdu_face, script.settings.urdu_spacing);
  detail::WholePass pass(*this, script);
  pass.shape_all();
  pass.open_pages();
  for (std::size_t k = 0; k < pass.units(); ++k) pass.place(k);
  pass.furnish();
  end_pass();
  return pass.finish(kept);
}

Document Typesetter::retypeset(const script::Script& script, Document previous, Touched touched) {
  std::optional<PlacedAgain> placed;
  return typeset::retypeset(*this, script, std::move(previous), touched, placed);
}

// `previous` should be moved in: a copy has buffers of its own, is not recognised, and the script
// is typeset whole. `placed` is cleared first, so it stays empty whenever that happens.
Document retypeset(Typesetter& typesetter, const script::Script& script, Document previous,
                   Touched touched, std::optional<PlacedAgain>& placed) {
  placed.reset();
  if (!is_kept_document(typesetter.kept, script, previous)) return typesetter.typeset(script);
  typesetter.begin_pass(script.settings.urdu_face, script.settings.urdu_spacing);
  // begin_pass can drop the record, so it is tested again here before relayout builds on it.
  if (!typesetter.kept.valid) return typesetter.typeset(script);  // the fonts changed
  Pager pager = detail::new_pager(typesetter, script);
  return detail::relayout(pager, previous, touched, &placed);
}

// The emptied record matches no Document laid out before, so a retypeset after this takes the
// whole pass and shapes its blocks anew.
void Typesetter::forget() {
  cache.clear();
  kept = KeptLayout{};
}

}  // namespace vorlan_layout::typeset
