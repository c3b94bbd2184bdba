// The incremental pass of Typesetter::retypeset. From the Document it made
// last and the kept layout that describes it:
//
//   1. the blocks are matched to the kept ones: the common run at the start
//      and at the end is unchanged, what lies between is the changed window;
//      blocks outside it whose derived facts changed (a continued cue, a
//      drama heading's cast, a scene label) count as changed too;
//   2. the window's blocks are shaped (a block moved within the window takes
//      its old paragraph back), and the paragraph and display-map lists are
//      spliced in place;
//   3. the pager is set back to where the unit before the first change
//      began, and units are placed from there; before each later unit that
//      lies wholly past the last change, the pager's state is compared with
//      the one that unit began with last time: once they agree, the rest of
//      the old pages is taken over with its block and paragraph numbers
//      shifted;
//   4. the page furniture is set again on every page, and the cache drops
//      the entries of the paragraphs this pass let go.
#include <vorlan_layout/typeset.hpp>

#include "typeset_detail.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <unordered_map>

namespace vorlan_layout::typeset::detail {

namespace script = vorlan_core::script;

namespace {

using ShapedList = std::vector<std::shared_ptr<const Shaped>>;

// The block fields the layout reads are those it kept.
bool same_input(const script::Block& block, const KeptBlock& kept) {
  return block.kind == kept.kind && block.dual == kept.dual &&
         block.page_break_before == kept.page_break_before && block.revision == kept.revision &&
         block.text == kept.text && block.marks == kept.marks &&
         block.page_lock == kept.page_lock && block.scene_number == kept.scene_number;
}

// The facts that its paragraph is shaped from.
bool same_shaping(const Pager& pager, const Facts& facts, std::size_t i, const KeptBlock& kept) {
  return kept.side == static_cast<std::uint8_t>(pager.sides[i]) && kept.rtl == pager.rtl[i] &&
         kept.drama == pager.drama[i] && kept.continued == pager.continued[i] &&
         kept.heading == facts.heading(i);
}

// The facts that its placing reads besides its paragraph.
bool same_placing(const Pager& pager, std::size_t i, const KeptBlock& kept) {
  return !pager.script.settings.scene_numbers || kept.scene_label == pager.scene_labels[i];
}

std::uint64_t last_block(const Unit& unit) {
  return std::max(unit.end, unit.second_end) - 1;
}

Unit shifted(Unit unit, std::ptrdiff_t by) {
  auto move = [by](std::uint64_t& at) { at = static_cast<std::uint64_t>(std::ptrdiff_t(at) + by); };
  move(unit.first);
  move(unit.end);
  if (unit.kind == Unit::Kind::DualSpeech) {
    move(unit.second);
    move(unit.second_end);
  }
  return unit;
}

bool owned_by_block(RowKind kind) {
  return kind == RowKind::Line || kind == RowKind::More || kind == RowKind::Cue ||
         kind == RowKind::SceneNumber || kind == RowKind::RevisionMark;
}

// Old paragraphs of the window, found again by their block's text: a moved
// block keeps its paragraph.
struct WindowMatch {
  const std::vector<KeptBlock>& kept;
  std::size_t from = 0, to = 0;  // the old window
  std::unordered_multimap<std::string_view, std::size_t> by_text;
  std::vector<bool> taken;

  WindowMatch(const std::vector<KeptBlock>& blocks, std::size_t a, std::size_t b)
      : kept(blocks), from(a), to(b), taken(b - a) {
    if (b - a > 8) {
      by_text.reserve(b - a);
      for (std::size_t j = a; j < b; ++j) by_text.emplace(blocks[j].text, j);
    }
  }

  std::optional<std::size_t> find(const Pager& pager, const Facts& facts, std::size_t i) {
    const script::Block& block = pager.script.blocks[i];
    auto fits = [&](std::size_t j) {
      return !taken[j - from] && same_input(block, kept[j]) &&
             same_shaping(pager, facts, i, kept[j]);
    };
    if (by_text.empty()) {
      for (std::size_t j = from; j < to; ++j) {
        if (fits(j)) return take(j);
      }
      return std::nullopt;
    }
    const auto [a, b] = by_text.equal_range(block.text);
    for (auto it = a; it != b; ++it) {
      if (fits(it->second)) return take(it->second);
    }
    return std::nullopt;
  }

 private:
  std::size_t take(std::size_t j) {
    taken[j - from] = true;
    return j;
  }
};

// The page-number paragraph an old page carried, before its furniture goes;
// `shaped` is the spliced paragraph list, an old extra e at `n` + e.
std::shared_ptr<const Shaped> page_number_of(const Page& page, std::uint64_t placed,
                                             const ShapedList& shaped, std::size_t old_n,
                                             std::size_t n) {
  for (std::size_t i = placed; i < page.rows.size(); ++i) {
    const PageRow& row = page.rows[i];
    if (row.kind != RowKind::PageNumber || row.shaped < old_n) continue;
    const std::size_t at = row.shaped - old_n + n;
    return at < shaped.size() ? shaped[at] : nullptr;
  }
  return nullptr;
}

template <class T>
void splice(std::vector<T>& list, std::size_t at, std::size_t old_end, std::vector<T> with) {
  const auto start = list.begin() + static_cast<std::ptrdiff_t>(at);
  const std::size_t old_count = old_end - at;
  const std::size_t common = std::min(old_count, with.size());
  std::move(with.begin(), with.begin() + static_cast<std::ptrdiff_t>(common), start);
  if (old_count > with.size()) {
    list.erase(start + static_cast<std::ptrdiff_t>(common),
               start + static_cast<std::ptrdiff_t>(old_count));
  } else {
    list.insert(start + static_cast<std::ptrdiff_t>(common),
                std::make_move_iterator(with.begin() + static_cast<std::ptrdiff_t>(common)),
                std::make_move_iterator(with.end()));
  }
}

// The facts of a script in the screenplay form, worked out where the changed
// window reaches them and taken from the kept blocks elsewhere: continued
// cues from the scene heading before the window to the one after it, scene
// labels again when a heading is in either window, sides from the units.
// [from, to) becomes the stretch of blocks whose facts may differ.
Facts local_facts(Pager& pager, const KeptLayout& kept, std::size_t p, std::size_t tail,
                  std::size_t old_tail, std::size_t& from, std::size_t& to) {
  using vorlan_core::element::ElementKind;
  const script::Script& script = pager.script;
  const auto& blocks = script.blocks;
  const std::size_t n = blocks.size();

  Facts out;
  out.units = units(script);
  pager.sides = sides(n, out.units);
  const bool fallback = script.settings.language == vorlan_core::lang::ScriptLanguage::Urdu;
  bool headings_moved = false;
  for (std::size_t i = p; i < tail; ++i)
    headings_moved = headings_moved || blocks[i].kind == ElementKind::SceneHeading;
  for (std::size_t j = p; j < old_tail; ++j)
    headings_moved = headings_moved || kept.blocks[j].kind == ElementKind::SceneHeading;

  pager.rtl.resize(n);
  pager.continued.resize(n);
  pager.drama.assign(n, false);
  pager.scene_labels.resize(n);
  auto take_kept = [&](std::size_t i, const KeptBlock& was) {
    pager.rtl[i] = was.rtl;
    pager.continued[i] = was.continued;
    if (!headings_moved && was.scene_label) pager.scene_labels[i] = was.scene_label;
  };
  for (std::size_t i = 0; i < p; ++i) take_kept(i, kept.blocks[i]);
  for (std::size_t i = p; i < tail; ++i) pager.rtl[i] = blocks[i].direction(fallback);
  for (std::size_t i = tail; i < n; ++i) take_kept(i, kept.blocks[i - tail + old_tail]);

  std::size_t h0 = std::min(p, n > 0 ? n - 1 : 0);
  while (h0 > 0 && blocks[h0].kind != ElementKind::SceneHeading) --h0;
  std::size_t h1 = tail;
  while (h1 < n && blocks[h1].kind != ElementKind::SceneHeading) ++h1;
  if (h1 > h0) {
    script::Script scene;
    scene.settings = script.settings;
    scene.blocks.assign(blocks.begin() + std::ptrdiff_t(h0), blocks.begin() + std::ptrdiff_t(h1));
    const auto flags = scene.continued_cues();
    for (std::size_t j = 0; j < flags.size(); ++j) pager.continued[h0 + j] = flags[j];
  }
  from = std::min(h0, p);
  to = std::max(h1, tail);

  if (headings_moved) {
    const auto labels = script.scene_labels();
    std::size_t k = 0;
    for (std::size_t i = 0; i < n && k < labels.size(); ++i) {
      if (blocks[i].kind == ElementKind::SceneHeading) pager.scene_labels[i] = labels[k++];
    }
    from = 0;
    to = n;
  }

  // Sides change only where the units do.
  const auto& was = kept.units;
  const std::size_t nu = out.units.size(), ou = was.size();
  std::size_t k0 = 0;
  while (k0 < nu && k0 < ou && out.units[k0] == was[k0]) ++k0;
  std::size_t k1 = 0;
  const std::ptrdiff_t dn = std::ptrdiff_t(n) - std::ptrdiff_t(kept.blocks.size());
  while (k1 < nu - k0 && k1 < ou - k0 && out.units[nu - 1 - k1] == shifted(was[ou - 1 - k1], dn))
    ++k1;
  if (k0 < nu - k1) {
    from = std::min<std::size_t>(from, out.units[k0].first);
    to = std::max<std::size_t>(to, last_block(out.units[nu - 1 - k1]) + 1);
  }
  return out;
}

}  // namespace

Document relayout(Pager& pager, Document& previous) {
  Typesetter& typesetter = pager.typesetter;
  KeptLayout& kept = typesetter.kept;
  const auto& blocks = pager.script.blocks;
  const std::size_t n = blocks.size();
  const std::size_t old_n = kept.blocks.size();
  const std::ptrdiff_t dn = std::ptrdiff_t(n) - std::ptrdiff_t(old_n);

  // 1. The changed window, new blocks p..tail for old blocks p..old_tail.
  const std::size_t common = std::min(n, old_n);
  std::size_t p = 0;
  while (p < common && same_input(blocks[p], kept.blocks[p])) ++p;
  std::size_t s = 0;
  while (s < common - p && same_input(blocks[n - 1 - s], kept.blocks[old_n - 1 - s])) ++s;
  const std::size_t tail = n - s, old_tail = old_n - s;
  if (p == tail && p == old_tail) {
    // No block changed, and nothing else the layout reads did either (the
    // settings, vocabulary and title page are those of the kept layout).
    typesetter.end_incremental_pass(ShapedList{});
    return std::move(previous);
  }

  // The facts: outside the window they are those kept, but where the window
  // reaches them; in the drama form, where a heading's cast and label hang
  // on the whole scene, all of them are worked out again.
  std::size_t from = 0, to = n;  // where facts may have changed
  Facts facts = pager.script.settings.urdu_format == vorlan_core::lang::UrduFormat::Drama
                    ? set_facts(pager)
                    : local_facts(pager, kept, p, tail, old_tail, from, to);

  std::optional<std::size_t> first_changed = p, last_changed;
  if (p < tail) last_changed = tail - 1;
  auto note = [&](std::size_t i) {
    first_changed = std::min(*first_changed, i);
    last_changed = std::max(last_changed.value_or(i), i);
  };
  std::vector<std::size_t> reshape;   // outside the window
  std::vector<std::size_t> refacted;  // outside the window, facts changed
  for (std::size_t i = from; i < to; ++i) {
    if (i >= p && i < tail) continue;
    const KeptBlock& old = i < p ? kept.blocks[i] : kept.blocks[i - tail + old_tail];
    const bool shaping = same_shaping(pager, facts, i, old);
    if (!shaping) reshape.push_back(i);
    if (!shaping || !same_placing(pager, i, old)) {
      note(i);
      refacted.push_back(i);
    }
  }

  // 2. The window's paragraphs and maps, and the blocks whose facts changed.
  ShapedList discarded;
  ShapedList window_shaped;
  std::vector<display::DisplayMap> window_maps;
  std::vector<KeptBlock> window_kept;
  {
    WindowMatch match(kept.blocks, p, old_tail);
    for (std::size_t i = p; i < tail; ++i) {
      if (const auto j = match.find(pager, facts, i)) {
        window_shaped.push_back(previous.shaped[*j]);
        window_maps.push_back(previous.display_maps[*j]);
      } else {
        auto [shaped, map] = shape_block(pager, i, facts.heading(i));
        window_shaped.push_back(std::move(shaped));
        window_maps.push_back(std::move(map));
      }
      window_kept.push_back(kept_block(pager, i, facts.heading(i)));
    }
    for (std::size_t j = p; j < old_tail; ++j) {
      if (!match.taken[j - p]) discarded.push_back(previous.shaped[j]);
    }
  }
  splice(previous.shaped, p, old_tail, std::move(window_shaped));
  splice(previous.display_maps, p, old_tail, std::move(window_maps));
  splice(kept.blocks, p, old_tail, std::move(window_kept));
  for (const std::size_t i : reshape) {
    discarded.push_back(previous.shaped[i]);
    auto [shaped, map] = shape_block(pager, i, facts.heading(i));
    previous.shaped[i] = std::move(shaped);
    previous.display_maps[i] = std::move(map);
  }
  for (const std::size_t i : refacted) kept.blocks[i] = kept_block(pager, i, facts.heading(i));
  // From here on previous.shaped holds the new blocks' paragraphs, then the
  // old extras; an old extra e sits at n + e.

  // 3. Place again from the unit before the first change.
  const std::vector<Unit>& units = facts.units;
  const std::size_t c = *first_changed;
  std::size_t r0 = 0;
  while (r0 < units.size() && r0 < kept.units.size() && units[r0] == kept.units[r0] &&
         last_block(units[r0]) < c)
    ++r0;
  const std::size_t r = r0 > 0 ? r0 - 1 : 0;

  ShapedList old_shaped = std::move(previous.shaped);
  std::vector<Page> old_pages = std::move(previous.pages);
  std::vector<PageRow> restart_rest;  // rows of the restart page past the restart
  std::optional<Checkpoint> cp;
  if (r < kept.checkpoints.size()) cp = kept.checkpoints[r];
  pager.shaped.reserve(old_shaped.size() + 16);
  if (cp) {
    for (std::uint64_t q = 0; q <= cp->page; ++q) {
      Page page = std::move(old_pages[q]);
      pager.page_numbers_before.push_back(
          page_number_of(page, kept.placed[q], old_shaped, old_n, n));
      if (q == cp->page) {
        restart_rest.assign(page.rows.begin() + static_cast<std::ptrdiff_t>(cp->rows),
                            page.rows.begin() + static_cast<std::ptrdiff_t>(kept.placed[q]));
        page.rows.resize(cp->rows);
      } else {
        page.rows.resize(kept.placed[q]);
      }
      page.label.reset();
      if (dn != 0) {
        for (PageRow& row : page.rows) {
          if (row.shaped >= old_n) row.shaped = std::uint64_t(std::ptrdiff_t(row.shaped) + dn);
        }
      }
      pager.pages.push_back(std::move(page));
    }
    for (std::size_t i = 0; i < n + cp->extras; ++i)
      pager.shaped.push_back(std::move(old_shaped[i]));
    pager.cursor = cp->cursor;
    pager.numbered = cp->numbered;
    if (cp->star) pager.star = n + *kept.star;
  } else {
    for (std::size_t i = 0; i < n; ++i) pager.shaped.push_back(std::move(old_shaped[i]));
    title_page(pager);
    pager.open_page();
  }
  const std::uint64_t restart_extras = cp ? cp->extras : 0;

  std::vector<Checkpoint> placed_checkpoints;
  const std::ptrdiff_t du = std::ptrdiff_t(units.size()) - std::ptrdiff_t(kept.units.size());
  std::optional<std::size_t> meet;  // the old unit the pager met again
  std::size_t k = r;
  for (; k < units.size(); ++k) {
    if (cp && k > r && units[k].first >= tail &&
        (!last_changed || units[k].first > *last_changed)) {
      const std::ptrdiff_t ko = std::ptrdiff_t(k) - du;
      if (ko >= std::ptrdiff_t(r) && ko < std::ptrdiff_t(kept.units.size()) &&
          kept.units[std::size_t(ko)] == shifted(units[k], -dn)) {
        const Checkpoint& oc = kept.checkpoints[std::size_t(ko)];
        Checkpoint now = checkpoint(pager, units, k);
        now.page = oc.page;
        now.rows = oc.rows;
        now.extras = oc.extras;
        now.numbered = oc.numbered;
        if (now == oc) {
          meet = std::size_t(ko);
          break;
        }
      }
    }
    placed_checkpoints.push_back(checkpoint(pager, units, k));
    place_unit(pager, units, k);
  }

  // The paragraphs the old placing made past the restart and not taken over.
  std::uint64_t taken_from = kept.extras;
  if (meet) {
    const Checkpoint oc = kept.checkpoints[*meet];
    taken_from = oc.extras;
    const std::ptrdiff_t dx = std::ptrdiff_t(pager.shaped.size() - n) - std::ptrdiff_t(oc.extras);
    std::optional<std::uint64_t> old_star, new_star;
    if (kept.star) {
      old_star = old_n + *kept.star;
      new_star = oc.star ? *pager.star : std::uint64_t(std::ptrdiff_t(n + *kept.star) + dx);
    }
    const bool same_numbers = dn == 0 && dx == 0 && old_star == new_star;
    auto remap = [&](PageRow& row) {
      if (owned_by_block(row.kind)) row.owner = std::uint64_t(std::ptrdiff_t(row.owner) + dn);
      if (row.shaped < old_n) {
        row.shaped = std::uint64_t(std::ptrdiff_t(row.shaped) + dn);
      } else if (old_star && row.shaped == *old_star) {
        row.shaped = *new_star;
      } else {
        row.shaped = std::uint64_t(std::ptrdiff_t(row.shaped) - std::ptrdiff_t(old_n) +
                                   std::ptrdiff_t(n) + dx);
      }
    };
    const std::int64_t dnum = std::int64_t(pager.numbered) - std::int64_t(oc.numbered);
    const std::uint64_t meet_page = pager.pages.size() - 1;
    const std::ptrdiff_t drows =
        std::ptrdiff_t(pager.pages.back().rows.size()) - std::ptrdiff_t(oc.rows);
    {
      Page& here = pager.pages.back();
      const bool from_rest = cp && oc.page == cp->page;
      const auto& source = from_rest ? restart_rest : old_pages[oc.page].rows;
      const std::size_t skip = from_rest ? oc.rows - cp->rows : oc.rows;
      for (std::size_t i = skip; i < source.size() && (from_rest || i < kept.placed[oc.page]);
           ++i) {
        PageRow row = source[i];
        if (!same_numbers) remap(row);
        here.rows.push_back(row);
      }
    }
    pager.page_numbers_before.resize(pager.pages.size());
    for (std::uint64_t q = oc.page + 1; q < kept.pages; ++q) {
      Page page = std::move(old_pages[q]);
      pager.page_numbers_before.push_back(
          page_number_of(page, kept.placed[q], old_shaped, old_n, n));
      page.rows.resize(kept.placed[q]);
      page.label.reset();
      page.number = std::uint32_t(std::int64_t(page.number) + dnum);
      if (!same_numbers) {
        for (PageRow& row : page.rows) remap(row);
      }
      pager.pages.push_back(std::move(page));
    }
    for (std::uint64_t e = oc.extras; e < kept.extras; ++e)
      pager.shaped.push_back(std::move(old_shaped[n + e]));
    pager.numbered = std::uint32_t(std::int64_t(kept.numbered) + dnum);
    if (new_star) pager.star = new_star;
    pager.cursor = kept.cursor;

    // The checkpoints of the units taken over, moved with their pages.
    for (std::size_t j = *meet; j < kept.checkpoints.size(); ++j) {
      Checkpoint at = kept.checkpoints[j];
      if (at.page == oc.page) at.rows = std::uint64_t(std::ptrdiff_t(at.rows) + drows);
      at.page = at.page - oc.page + meet_page;
      at.extras = std::uint64_t(std::ptrdiff_t(at.extras) + dx);
      at.numbered = std::uint32_t(std::int64_t(at.numbered) + dnum);
      placed_checkpoints.push_back(at);
    }
  }
  for (std::uint64_t e = restart_extras; e < taken_from; ++e) {
    if (n + e < old_shaped.size() && old_shaped[n + e]) discarded.push_back(old_shaped[n + e]);
  }
  // The old furniture (page numbers, header pieces, revision labels) stays
  // in the cache: the pages keep most of it, and what they lost is bounded
  // by the pages there were; the next whole pass sweeps it.

  kept.checkpoints.resize(r);
  kept.checkpoints.insert(kept.checkpoints.end(), placed_checkpoints.begin(),
                          placed_checkpoints.end());
  kept.units = std::move(facts.units);
  keep_placing(pager, kept);

  // 4. Furniture on every page, then the cache lets go of what was replaced.
  furnish(pager);
  typesetter.end_incremental_pass(discarded);
  return assemble(pager, std::move(previous.display_maps), kept);
}

}  // namespace vorlan_layout::typeset::detail
