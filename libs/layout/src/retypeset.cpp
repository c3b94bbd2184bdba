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
         block.text == kept_text(kept) && block.marks == kept.marks &&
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
      for (std::size_t j = a; j < b; ++j) by_text.emplace(kept_text(blocks[j]), j);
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
// `extras` holds the old paragraphs from index `base` of the spliced list on,
// where an old extra e sits at `n` + e.
std::shared_ptr<const Shaped> page_number_of(const Page& page, std::uint64_t placed,
                                             const ShapedList& extras, std::size_t base,
                                             std::size_t old_n, std::size_t n) {
  for (std::size_t i = placed; i < page.rows.size(); ++i) {
    const PageRow& row = page.rows[i];
    if (row.kind != RowKind::PageNumber || row.shaped < old_n) continue;
    const std::size_t at = row.shaped - old_n + n;
    return at >= base && at - base < extras.size() ? extras[at - base] : nullptr;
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

// Entries at..old_end become at..new_end, all of them `fill`.
template <class T>
void refill(std::vector<T>& list, std::size_t at, std::size_t old_end, std::size_t new_end,
            const T& fill) {
  const auto begin = list.begin();
  if (new_end < old_end) {
    list.erase(begin + std::ptrdiff_t(new_end), begin + std::ptrdiff_t(old_end));
  } else {
    list.insert(begin + std::ptrdiff_t(old_end), new_end - old_end, fill);
  }
  std::fill(list.begin() + std::ptrdiff_t(at), list.begin() + std::ptrdiff_t(new_end), fill);
}

// The unit that holds block `block`: the last one that starts at or before it.
std::size_t unit_at(const std::vector<Unit>& units, std::uint64_t block) {
  const auto it = std::upper_bound(units.begin(), units.end(), block,
                                   [](std::uint64_t b, const Unit& u) { return b < u.first; });
  return it == units.begin() ? 0 : std::size_t(it - units.begin()) - 1;
}

// The unit that starts at block `block`, if one does.
std::optional<std::size_t> unit_starting(const std::vector<Unit>& units, std::uint64_t block) {
  const std::size_t k = unit_at(units, block);
  if (k < units.size() && units[k].first == block) return k;
  return std::nullopt;
}

// Where the units of an incremental pass differ from the kept ones: the kept
// units ua..uj (in `replaced`) became units ua..ue.
struct UnitChange {
  std::size_t ua = 0, uj = 0, ue = 0;
  std::vector<Unit> replaced;
};

// The units of the new script, made in `units` from the kept ones: scanned
// again from two units before the one that holds the block before the
// window, until a unit starts past the window where a kept one started with
// the scan in the same state; the kept units after it are shifted over.
UnitChange splice_units(std::vector<Unit>& units, const script::Script& script, std::size_t p,
                        std::size_t tail, std::size_t old_n) {
  using vorlan_core::element::ElementKind;
  const auto& blocks = script.blocks;
  const std::size_t n = blocks.size();
  UnitChange out;
  auto whole = [&] {
    out.replaced = std::move(units);
    units = detail::units(script);
    out.ua = 0;
    out.uj = out.replaced.size();
    out.ue = units.size();
    return std::move(out);
  };
  if (units.empty() || n == 0) return whole();
  const std::size_t uc = unit_at(units, p > 0 ? p - 1 : 0);
  out.ua = uc >= 2 ? uc - 2 : 0;
  const std::ptrdiff_t dn = std::ptrdiff_t(n) - std::ptrdiff_t(old_n);

  // The scan of `units` in placing.cpp, from block units[ua].first.
  std::vector<Unit> fresh;
  bool after_speech = out.ua > 0 && units[out.ua - 1].kind == Unit::Kind::Speech;
  std::optional<std::size_t> resume;  // the kept unit the rest is taken from
  for (std::uint64_t i = units[out.ua].first; i < n;) {
    if (i >= tail) {
      const auto j = unit_starting(units, std::uint64_t(std::ptrdiff_t(i) - dn));
      if (j && *j > out.ua && after_speech == (units[*j - 1].kind == Unit::Kind::Speech)) {
        resume = *j;
        break;
      }
    }
    if (blocks[i].kind == ElementKind::Character) {
      std::uint64_t end = i + 1;
      while (end < n && is_follower(blocks[end].kind)) ++end;
      if (end > i + 1) {
        if (blocks[i].dual && after_speech) {
          if (fresh.empty()) return whole();
          Unit& earlier = fresh.back();
          earlier.kind = Unit::Kind::DualSpeech;
          earlier.second = i;
          earlier.second_end = end;
        } else {
          fresh.push_back(Unit{Unit::Kind::Speech, i, end});
        }
        after_speech = fresh.back().kind == Unit::Kind::Speech;
        i = end;
        continue;
      }
    }
    fresh.push_back(Unit{Unit::Kind::Single, i, i + 1});
    after_speech = false;
    ++i;
  }
  out.uj = resume ? *resume : units.size();
  out.replaced.assign(units.begin() + std::ptrdiff_t(out.ua),
                      units.begin() + std::ptrdiff_t(out.uj));
  out.ue = out.ua + fresh.size();
  splice(units, out.ua, out.uj, std::move(fresh));
  if (dn != 0) {
    for (std::size_t k = out.ue; k < units.size(); ++k) units[k] = shifted(units[k], dn);
  }
  return out;
}

// Whether new blocks [a, b) and old ones [c, d) hold the same scene headings in the same order,
// with the same locked numbers: the scene labels hang on nothing else.
bool same_headings(const std::vector<script::Block>& blocks, std::size_t a, std::size_t b,
                   const std::vector<KeptBlock>& kept, std::size_t c, std::size_t d) {
  using vorlan_core::element::ElementKind;
  while (true) {
    while (a < b && blocks[a].kind != ElementKind::SceneHeading) ++a;
    while (c < d && kept[c].kind != ElementKind::SceneHeading) ++c;
    if (a == b || c == d) return a == b && c == d;
    if (blocks[a].scene_number != kept[c].scene_number) return false;
    ++a;
    ++c;
  }
}

// The facts of a script in the screenplay form, those of the kept layout
// but where the changed window reaches them: continued cues from the scene
// heading before the window to the one after it, scene labels again when the
// windows hold different headings, sides where the units changed. [from, to)
// becomes the stretch of blocks whose facts may differ.
Facts local_facts(Pager& pager, KeptLayout& kept, std::size_t p, std::size_t tail,
                  std::size_t old_tail, std::size_t& from, std::size_t& to, UnitChange& changed) {
  using vorlan_core::element::ElementKind;
  const script::Script& script = pager.script;
  const auto& blocks = script.blocks;
  const std::size_t n = blocks.size();
  const std::size_t old_n = kept.blocks.size();
  const bool fallback = script.settings.language == vorlan_core::lang::ScriptLanguage::Urdu;

  bool headings_moved = false;
  for (std::size_t i = p; i < tail; ++i)
    headings_moved = headings_moved || blocks[i].kind == ElementKind::SceneHeading;
  for (std::size_t j = p; j < old_tail; ++j)
    headings_moved = headings_moved || kept.blocks[j].kind == ElementKind::SceneHeading;

  // The kept facts, the window's set afresh.
  if (kept.sides.size() != old_n || kept.rtl.size() != old_n || kept.continued.size() != old_n ||
      kept.drama.size() != old_n || kept.scene_labels.size() != old_n) {
    kept.sides.resize(old_n);
    kept.rtl.resize(old_n);
    kept.continued.resize(old_n);
    kept.drama.assign(old_n, false);
    kept.scene_labels.resize(old_n);
    for (std::size_t i = 0; i < old_n; ++i) {
      const KeptBlock& was = kept.blocks[i];
      kept.sides[i] = static_cast<Side>(was.side);
      kept.rtl[i] = was.rtl;
      kept.continued[i] = was.continued;
      kept.scene_labels[i] = was.scene_label;
    }
  }
  pager.sides = std::move(kept.sides);
  pager.rtl = std::move(kept.rtl);
  pager.continued = std::move(kept.continued);
  pager.drama = std::move(kept.drama);
  pager.scene_labels = std::move(kept.scene_labels);
  // A letter typed into a heading leaves every label as it was: the window's headings take
  // theirs back, and no label is worked out again.
  std::vector<std::optional<std::string>> window_labels;
  if (headings_moved && same_headings(blocks, p, tail, kept.blocks, p, old_tail)) {
    headings_moved = false;
    for (std::size_t j = p; j < old_tail; ++j)
      if (kept.blocks[j].kind == ElementKind::SceneHeading)
        window_labels.push_back(std::move(pager.scene_labels[j]));
  }
  refill(pager.sides, p, old_tail, tail, Side::Full);
  refill(pager.rtl, p, old_tail, tail, false);
  refill(pager.continued, p, old_tail, tail, false);
  refill(pager.drama, p, old_tail, tail, false);
  refill(pager.scene_labels, p, old_tail, tail, std::optional<std::string>());
  for (std::size_t i = p; i < tail; ++i) pager.rtl[i] = blocks[i].direction(fallback);
  for (std::size_t i = p, k = 0; i < tail && k < window_labels.size(); ++i)
    if (blocks[i].kind == ElementKind::SceneHeading)
      pager.scene_labels[i] = std::move(window_labels[k++]);

  std::size_t h0 = std::min(p, n > 0 ? n - 1 : 0);
  while (h0 > 0 && blocks[h0].kind != ElementKind::SceneHeading) --h0;
  std::size_t h1 = tail;
  while (h1 < n && blocks[h1].kind != ElementKind::SceneHeading) ++h1;
  if (h1 > h0) {
    // What the cues' continuations read: every block's kind and side, and the cues' text; a
    // long action's text is not copied for them.
    script::Script scene;
    scene.settings = script.settings;
    scene.blocks.reserve(h1 - h0);
    for (std::size_t i = h0; i < h1; ++i) {
      if (blocks[i].kind == ElementKind::Character) {
        scene.blocks.push_back(blocks[i]);
        continue;
      }
      script::Block bare;
      bare.kind = blocks[i].kind;
      bare.dual = blocks[i].dual;
      scene.blocks.push_back(std::move(bare));
    }
    const auto flags = scene.continued_cues();
    for (std::size_t j = 0; j < flags.size(); ++j) pager.continued[h0 + j] = flags[j];
  }
  from = std::min(h0, p);
  to = std::max(h1, tail);

  if (headings_moved) {
    const auto labels = script.scene_labels();
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (blocks[i].kind != ElementKind::SceneHeading) continue;
      pager.scene_labels[i] = k < labels.size() ? std::optional(labels[k++]) : std::nullopt;
    }
    from = 0;
    to = n;
  }

  // Sides change only where the units do.
  changed = splice_units(kept.units, script, p, tail, old_n);
  const auto& units = kept.units;
  if (changed.ue > changed.ua) {
    const std::size_t a = units[changed.ua].first;
    const std::size_t b = changed.ue < units.size() ? units[changed.ue].first : n;
    std::fill(pager.sides.begin() + std::ptrdiff_t(a), pager.sides.begin() + std::ptrdiff_t(b),
              Side::Full);
  }
  for (std::size_t k = changed.ua; k < changed.ue; ++k) {
    const Unit& unit = units[k];
    if (unit.kind != Unit::Kind::DualSpeech) continue;
    std::fill(pager.sides.begin() + std::ptrdiff_t(unit.first),
              pager.sides.begin() + std::ptrdiff_t(unit.end), Side::Left);
    std::fill(pager.sides.begin() + std::ptrdiff_t(unit.second),
              pager.sides.begin() + std::ptrdiff_t(unit.second_end), Side::Right);
  }
  const auto& was = changed.replaced;
  const std::size_t nu = changed.ue - changed.ua, ou = was.size();
  const std::ptrdiff_t dn = std::ptrdiff_t(n) - std::ptrdiff_t(old_n);
  std::size_t k0 = 0;
  while (k0 < nu && k0 < ou && units[changed.ua + k0] == was[k0]) ++k0;
  std::size_t k1 = 0;
  while (k1 < nu - k0 && k1 < ou - k0 &&
         units[changed.ue - 1 - k1] == shifted(was[ou - 1 - k1], dn))
    ++k1;
  if (k0 < nu - k1) {
    from = std::min<std::size_t>(from, units[changed.ua + k0].first);
    to = std::max<std::size_t>(to, last_block(units[changed.ue - 1 - k1]) + 1);
  }
  return Facts{};
}

// The rows of block `block`'s own paragraph, from its first page `first` on, while each page
// holds one.
EarlierRows earlier_rows(const std::vector<Page>& pages, std::uint64_t first, std::size_t block,
                         std::shared_ptr<const Shaped> paragraph) {
  EarlierRows out{block, std::move(paragraph), {}};
  for (std::uint64_t q = first; q < pages.size(); ++q) {
    const std::size_t had = out.lines.size();
    for (const PageRow& row : pages[q].rows)
      if (row.kind == RowKind::Line && row.owner == block && row.shaped == block)
        out.lines.emplace_back(row.line_start, row.line_end);
    if (out.lines.size() == had) break;
  }
  return out;
}

// Whether the facts that hang on who speaks each cue are those kept: the continued cues and, in
// the drama form, each heading's cast.
bool same_speakers(const Pager& pager, const KeptLayout& kept) {
  std::vector<bool> continued = pager.script.continued_cues();
  continued.resize(pager.script.blocks.size());
  for (std::size_t i = 0; i < continued.size() && i < kept.drama.size(); ++i)
    if (kept.drama[i]) continued[i] = false;  // the drama form continues no cue
  if (continued != kept.continued) return false;
  if (pager.script.settings.urdu_format != vorlan_core::lang::UrduFormat::Drama) return true;
  const auto headings = vorlan_core::drama::headings(pager.script, kept.drama);
  for (std::size_t i = 0; i < headings.size() && i < kept.blocks.size(); ++i)
    if (headings[i] != kept.blocks[i].heading) return false;
  return true;
}

}  // namespace

Document relayout(Pager& pager, Document& previous, Touched touched,
                  std::optional<PlacedAgain>* placed) {
  Typesetter& typesetter = pager.typesetter;
  KeptLayout& kept = typesetter.kept;
  const auto& blocks = pager.script.blocks;
  const std::size_t n = blocks.size();
  const std::size_t old_n = kept.blocks.size();
  const std::ptrdiff_t dn = std::ptrdiff_t(n) - std::ptrdiff_t(old_n);

  // 1. The changed window, new blocks p..tail for old blocks p..old_tail;
  // the blocks the edits did not touch are not looked at.
  const std::size_t common = std::min(n, old_n);
  std::size_t p = std::min(touched.before, common);
  while (p < common && same_input(blocks[p], kept.blocks[p])) ++p;
  std::size_t s = std::min(touched.after, common - p);
  while (s < common - p && same_input(blocks[n - 1 - s], kept.blocks[old_n - 1 - s])) ++s;
  const std::size_t tail = n - s, old_tail = old_n - s;
  if (p == tail && p == old_tail) {
    // No block changed, and the settings, vocabulary and title page are those of the kept
    // layout; but who speaks a cue follows the characters' other names, and with it the
    // continued cues and the drama form's cast lines, anywhere in the script.
    if (!same_speakers(pager, kept)) return typesetter.typeset(pager.script);
    typesetter.end_incremental_pass(ShapedList{});
    if (placed) *placed = PlacedAgain{};
    return std::move(previous);
  }

  // The facts: outside the window they are those kept, but where the window
  // reaches them; in the drama form, where a heading's cast and label hang
  // on the whole scene, all of them are worked out again.
  std::size_t from = 0, to = n;  // where facts may have changed
  UnitChange unit_change;
  Facts facts;
  if (pager.script.settings.urdu_format == vorlan_core::lang::UrduFormat::Drama) {
    facts = set_facts(pager);
    unit_change.replaced = std::move(kept.units);
    kept.units = std::move(facts.units);
    unit_change.uj = unit_change.replaced.size();
    unit_change.ue = kept.units.size();
  } else {
    facts = local_facts(pager, kept, p, tail, old_tail, from, to, unit_change);
  }
  const std::vector<Unit>& units = kept.units;  // the new ones from here on
  const std::ptrdiff_t du = std::ptrdiff_t(units.size()) - std::ptrdiff_t(kept.checkpoints.size());
  // Old unit k, the kept ones being spliced over.
  auto old_unit = [&](std::size_t k) {
    if (k < unit_change.ua) return units[k];
    if (k < unit_change.uj) return unit_change.replaced[k - unit_change.ua];
    return shifted(units[std::size_t(std::ptrdiff_t(k) + du)], -dn);
  };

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
        // The old block at its place, most often the one the edit changed, to set again around
        // the edit.
        const Shaped* edited = i < old_tail ? previous.shaped[i].get() : nullptr;
        auto [shaped, map] = shape_block(pager, i, facts.heading(i), true, edited);
        window_shaped.push_back(std::move(shaped));
        window_maps.push_back(std::move(map));
      }
      window_kept.push_back(kept_block(pager, i, facts.heading(i), window_shaped.back()));
    }
    for (std::size_t j = p; j < old_tail; ++j) {
      if (!match.taken[j - p]) discarded.push_back(previous.shaped[j]);
    }
  }
  bool window_locked = false;  // an old block of the window locked its page
  for (std::size_t j = p; j < old_tail; ++j)
    window_locked = window_locked || kept.blocks[j].page_lock.has_value();
  // One block edited into one: its old paragraph, whose page breaks the placing may take over.
  std::shared_ptr<const Shaped> edited_before;
  if (tail == p + 1 && old_tail == p + 1) edited_before = previous.shaped[p];
  splice(previous.shaped, p, old_tail, std::move(window_shaped));
  splice(previous.display_maps, p, old_tail, std::move(window_maps));
  splice(kept.blocks, p, old_tail, std::move(window_kept));
  for (const std::size_t i : reshape) {
    discarded.push_back(previous.shaped[i]);
    auto [shaped, map] = shape_block(pager, i, facts.heading(i), true, previous.shaped[i].get());
    previous.shaped[i] = std::move(shaped);
    previous.display_maps[i] = std::move(map);
  }
  for (const std::size_t i : refacted)
    kept.blocks[i] = kept_block(pager, i, facts.heading(i), previous.shaped[i]);
  // From here on previous.shaped holds the new blocks' paragraphs, then the
  // old extras; an old extra e sits at n + e.

  // 3. Place again from the unit before the first change: the first unit
  // that differs from the kept one or reaches the change.
  const std::size_t c = *first_changed;
  std::size_t r0 = units.empty() ? 0 : unit_at(units, c);
  {
    std::size_t k = unit_change.ua;
    while (k < r0 && k < unit_change.ue && k < unit_change.uj &&
           units[k] == unit_change.replaced[k - unit_change.ua])
      ++k;
    if (k < unit_change.ue || k < unit_change.uj) r0 = std::min(r0, k);
  }
  const std::size_t r = r0 > 0 ? r0 - 1 : 0;

  // Whether some block locks its page: the old pages carry labels only then,
  // so the script is searched only when the old window held a lock.
  std::optional<bool> was_locked;
  for (const Page& page : previous.pages) {
    if (!page.numbered) continue;
    was_locked = page.label.has_value();
    break;
  }
  bool locked = false;
  if (!was_locked || (*was_locked && window_locked)) {
    locked = pager.script.pages_locked();
  } else if (*was_locked) {
    locked = true;
  } else {
    for (std::size_t i = p; i < tail && !locked; ++i) locked = blocks[i].page_lock.has_value();
  }
  if (edited_before && previous.first_pages.size() == old_n)
    pager.earlier = earlier_rows(previous.pages, previous.first_pages[p], p, edited_before);
  std::vector<PageRow> restart_rest;  // rows of the restart page past the restart
  std::optional<Checkpoint> cp;
  if (r < kept.checkpoints.size()) cp = kept.checkpoints[r];
  // With page numbers the only furniture, the pages before the restart keep theirs until the pass
  // knows whether it takes the old furniture over whole.
  const auto& settings = pager.script.settings;
  const bool unlabelled = !locked && !was_locked.value_or(false);  // before and after
  const bool numbers_only = unlabelled && !settings.episode_header && settings.revision == 0 &&
                            settings.urdu_format != vorlan_core::lang::UrduFormat::Drama;
  // The old pages up to the restart's stay where they stand, to be placed on from; those after
  // it are set aside, old page q at old_pages[q - front], to be taken over past the meeting.
  // When the pass may well take the old pages over as they stand (the same blocks, only page
  // numbers for furniture), no page is moved: every old page stays in `all`, the pager places
  // from the restart page on in a list of its own, and the pages it placed take their old ones'
  // places at the end. Should the pages not be taken over so, they are gathered into one list.
  const std::size_t front =
      cp ? std::min<std::size_t>(cp->page + 1, previous.pages.size()) : std::size_t(0);
  bool in_place = cp && numbers_only && dn == 0 && cp->page < previous.pages.size();
  std::vector<Page> all;  // in place: the old pages, the restart page lent to the pager
  std::vector<Page> old_pages;
  if (in_place) {
    all = std::move(previous.pages);
  } else {
    old_pages.assign(std::make_move_iterator(previous.pages.begin() + std::ptrdiff_t(front)),
                     std::make_move_iterator(previous.pages.end()));
    previous.pages.resize(front);
  }
  auto old_page = [&](std::uint64_t q) -> Page& {
    return in_place ? all[q] : old_pages[q - front];
  };
  // Page q of those the pager placed (from the restart page on).
  auto placed_page = [&](std::uint64_t q) -> Page& { return pager.pages[q - pager.page_base]; };
  const std::uint64_t restart_extras = cp ? cp->extras : 0;
  // The old paragraphs past the restart's, set aside: the block paragraphs and the extras made
  // before the restart stay where they are. In place, they stay in the list, and the extras
  // placed again take the places of the old ones in turn (the pager keeps those it displaced).
  const std::size_t base = n + restart_extras;
  const std::size_t old_shaped_count = previous.shaped.size();
  ShapedList old_extras;
  if (!in_place) {
    old_extras.assign(std::make_move_iterator(previous.shaped.begin() + std::ptrdiff_t(base)),
                      std::make_move_iterator(previous.shaped.end()));
    previous.shaped.resize(base);
  }
  pager.shaped = std::move(previous.shaped);
  if (in_place) {
    pager.extras_end = base;
  } else {
    pager.shaped.reserve(pager.shaped.size() + old_extras.size() + 16);
  }
  // In place, only before anything is placed again.
  auto number_of = [&](const Page& page, std::uint64_t q) {
    if (in_place) return page_number_of(page, kept.placed[q], pager.shaped, 0, old_n, n);
    return page_number_of(page, kept.placed[q], old_extras, base, old_n, n);
  };
  auto gather = [&] {
    if (!in_place) return;
    // The extras placed again after the blocks' and the earlier extras; the old ones past the
    // restart, those displaced first, set aside.
    auto& list = pager.shaped;
    const std::size_t end = pager.extras_end;
    ShapedList made(std::make_move_iterator(list.begin() + std::ptrdiff_t(base)),
                    std::make_move_iterator(list.begin() + std::ptrdiff_t(end)));
    old_extras = std::move(pager.displaced);
    if (end < list.size())
      old_extras.insert(old_extras.end(),
                        std::make_move_iterator(list.begin() + std::ptrdiff_t(end)),
                        std::make_move_iterator(list.end()));
    list.resize(base);
    list.reserve(base + made.size() + old_extras.size() + 16);
    list.insert(list.end(), std::make_move_iterator(made.begin()),
                std::make_move_iterator(made.end()));
    pager.displaced = ShapedList();
    pager.extras_end = Pager::kAppend;
    std::vector<Page> placed_pages = std::move(pager.pages);
    pager.pages = std::vector<Page>();
    pager.pages.reserve(all.size() + placed_pages.size() + 4);
    pager.pages.insert(pager.pages.end(), std::make_move_iterator(all.begin()),
                       std::make_move_iterator(all.begin() + std::ptrdiff_t(pager.page_base)));
    pager.pages.insert(pager.pages.end(), std::make_move_iterator(placed_pages.begin()),
                       std::make_move_iterator(placed_pages.end()));
    old_pages.assign(std::make_move_iterator(all.begin() + std::ptrdiff_t(front)),
                     std::make_move_iterator(all.end()));
    all = std::vector<Page>();
    pager.page_base = 0;
    in_place = false;
  };
  std::shared_ptr<const Shaped> restart_number;  // of the restart page, with numbers_only
  std::vector<PageRow> restart_furniture;
  if (cp) {
    if (in_place) {
      // The pages before the restart's are left alone: they keep their furniture for now, carry
      // no labels and, with the same blocks, the same paragraph numbers.
      pager.page_base = cp->page;
      pager.pages.reserve(4);
      pager.pages.push_back(std::move(all[cp->page]));
    } else {
      pager.pages = std::move(previous.pages);
      pager.pages.reserve(front + old_pages.size() + 4);
    }
    for (std::uint64_t q = pager.page_base; q <= cp->page; ++q) {
      Page& page = placed_page(q);
      const std::uint64_t text_rows = kept.placed[q];
      if (!numbers_only) {
        pager.page_numbers_before.push_back(number_of(page, q));
      } else if (q == cp->page) {
        restart_number = number_of(page, q);
        restart_furniture.assign(page.rows.begin() + std::ptrdiff_t(text_rows), page.rows.end());
      }
      if (q == cp->page) {
        restart_rest.assign(page.rows.begin() + static_cast<std::ptrdiff_t>(cp->rows),
                            page.rows.begin() + static_cast<std::ptrdiff_t>(kept.placed[q]));
        page.rows.resize(cp->rows);
      } else if (!numbers_only) {
        page.rows.resize(text_rows);
      }
      page.label.reset();
      if (dn != 0) {
        for (std::size_t i = 0; i < page.rows.size() && i < text_rows; ++i) {
          PageRow& row = page.rows[i];
          if (row.shaped >= old_n) row.shaped = std::uint64_t(std::ptrdiff_t(row.shaped) + dn);
        }
      }
    }
    pager.cursor = cp->cursor;
    pager.numbered = cp->numbered;
    if (cp->star) pager.star = n + *kept.star;
  } else {
    title_page(pager);
    pager.open_page();
  }

  std::vector<Checkpoint> placed_checkpoints;
  const std::size_t old_units = kept.checkpoints.size();
  std::optional<std::size_t> meet;  // the old unit the pager met again
  std::size_t k = r;
  for (; k < units.size(); ++k) {
    if (cp && k > r && units[k].first >= tail &&
        (!last_changed || units[k].first > *last_changed)) {
      const std::ptrdiff_t ko = std::ptrdiff_t(k) - du;
      if (ko >= std::ptrdiff_t(r) && ko < std::ptrdiff_t(old_units) &&
          old_unit(std::size_t(ko)) == shifted(units[k], -dn)) {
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
  const std::uint64_t restart_page = cp ? cp->page : 0;
  std::uint64_t replaced_end_page = 0;  // the last page placed again, inclusive

  // The blocks' first pages: the kept ones, those of the blocks placed
  // again found on their pages, those of the blocks taken over moved with
  // their pages.
  std::optional<std::vector<std::uint64_t>> first_pages;
  if (previous.first_pages.size() == old_n) {
    first_pages = std::move(previous.first_pages);
    splice(*first_pages, p, old_tail, std::vector<std::uint64_t>(tail - p, kNoPage));
  }
  const std::size_t placed_from = r < units.size() ? units[r].first : n;
  const std::size_t placed_to = k < units.size() ? units[k].first : n;

  // The paragraphs the old placing made past the restart and not taken over.
  std::uint64_t taken_from = kept.extras;
  bool pages_kept = false;  // the pages taken over kept their index, numbers and paragraphs
  if (meet) {
    const Checkpoint oc = kept.checkpoints[*meet];
    taken_from = oc.extras;
    const std::ptrdiff_t dx = std::ptrdiff_t(pager.shaped_end() - n) - std::ptrdiff_t(oc.extras);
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
    const std::uint64_t meet_page = pager.open_index();
    replaced_end_page = meet_page;
    pages_kept = same_numbers && dnum == 0 && meet_page == oc.page;
    if (!(numbers_only && pages_kept)) gather();
    const std::ptrdiff_t drows =
        std::ptrdiff_t(pager.pages.back().rows.size()) - std::ptrdiff_t(oc.rows);
    {
      Page& here = pager.pages.back();
      const bool from_rest = cp && oc.page == cp->page;
      const auto& source = from_rest ? restart_rest : old_page(oc.page).rows;
      const std::size_t skip = from_rest ? oc.rows - cp->rows : oc.rows;
      for (std::size_t i = skip; i < source.size() && (from_rest || i < kept.placed[oc.page]);
           ++i) {
        PageRow row = source[i];
        if (!same_numbers) remap(row);
        here.rows.push_back(row);
      }
    }
    pager.page_numbers_before.resize(pager.pages.size());
    if (numbers_only && pages_kept && oc.page + 1 < kept.pages && !in_place) {  // as they were
      const auto from = old_pages.begin() + std::ptrdiff_t(oc.page + 1 - front);
      pager.pages.insert(pager.pages.end(), std::make_move_iterator(from),
                         std::make_move_iterator(from + std::ptrdiff_t(kept.pages - oc.page - 1)));
    }
    for (std::uint64_t q = oc.page + 1; q < kept.pages && !(numbers_only && pages_kept); ++q) {
      Page page = std::move(old_page(q));
      pager.page_numbers_before.push_back(number_of(page, q));
      page.rows.resize(kept.placed[q]);
      page.label.reset();
      page.number = std::uint32_t(std::int64_t(page.number) + dnum);
      if (!same_numbers) {
        for (PageRow& row : page.rows) remap(row);
      }
      pager.pages.push_back(std::move(page));
    }
    if (kept.extras > oc.extras && !in_place) {
      const auto from = old_extras.begin() + std::ptrdiff_t(n + oc.extras - base);
      pager.shaped.insert(pager.shaped.end(), std::make_move_iterator(from),
                          std::make_move_iterator(from + std::ptrdiff_t(kept.extras - oc.extras)));
    }
    pager.numbered = std::uint32_t(std::int64_t(kept.numbered) + dnum);
    if (new_star) pager.star = new_star;
    pager.cursor = kept.cursor;

    // The checkpoints of the units taken over, moved with their pages.
    const std::ptrdiff_t dpage = std::ptrdiff_t(meet_page) - std::ptrdiff_t(oc.page);
    if (dpage != 0 || drows != 0 || dx != 0 || dnum != 0) {
      for (std::size_t j = *meet; j < kept.checkpoints.size(); ++j) {
        Checkpoint& at = kept.checkpoints[j];
        if (at.page == oc.page) at.rows = std::uint64_t(std::ptrdiff_t(at.rows) + drows);
        at.page = std::uint64_t(std::ptrdiff_t(at.page) + dpage);
        at.extras = std::uint64_t(std::ptrdiff_t(at.extras) + dx);
        at.numbered = std::uint32_t(std::int64_t(at.numbered) + dnum);
      }
    }
    splice(kept.checkpoints, r, *meet, std::move(placed_checkpoints));
    if (first_pages && dpage != 0) {
      for (std::size_t b = placed_to; b < n; ++b) {
        auto& first = (*first_pages)[b];
        if (first != kNoPage) first = std::uint64_t(std::ptrdiff_t(first) + dpage);
      }
    }
  } else {
    gather();
    kept.checkpoints.resize(r);
    kept.checkpoints.insert(kept.checkpoints.end(), placed_checkpoints.begin(),
                            placed_checkpoints.end());
    replaced_end_page = pager.pages.empty() ? 0 : pager.pages.size() - 1;
  }
  if (in_place) {
    for (auto& gone : pager.displaced)
      if (gone) discarded.push_back(std::move(gone));
    pager.displaced.clear();
  } else {
    for (std::uint64_t e = restart_extras; e < taken_from; ++e) {
      const std::size_t at = n + e - base;
      if (at < old_extras.size() && old_extras[at]) discarded.push_back(old_extras[at]);
    }
  }
  // The old furniture (page numbers, header pieces, revision labels) stays
  // in the cache: the pages keep most of it, and what they lost is bounded
  // by the pages there were; the next whole pass sweeps it.

  if (first_pages) {
    auto& firsts = *first_pages;
    std::fill(firsts.begin() + std::ptrdiff_t(placed_from),
              firsts.begin() + std::ptrdiff_t(placed_to), kNoPage);
    for (std::uint64_t q = restart_page;
         q <= replaced_end_page && q - pager.page_base < pager.pages.size(); ++q) {
      for (const PageRow& row : placed_page(q).rows) {
        if (row.kind == RowKind::Line && row.owner >= placed_from && row.owner < placed_to)
          firsts[row.owner] = std::min(firsts[row.owner], q);
      }
    }
  }

  // 4. Furniture on every page, then the cache lets go of what was replaced. When the pages kept
  // their numbers and count, the old page numbers are the new ones: the pages placed again take
  // those of their index back, and the old paragraphs of the furniture follow in the same order.
  const bool furniture_over = numbers_only && pages_kept;
  if (furniture_over) {
    const std::uint64_t old_furniture = n + kept.extras - base;
    for (std::uint64_t q = restart_page; q <= replaced_end_page; ++q) {
      auto& rows = placed_page(q).rows;
      const std::uint64_t text_rows = rows.size();
      if (q == restart_page) {
        rows.insert(rows.end(), restart_furniture.begin(), restart_furniture.end());
      } else {
        const auto& old_rows = old_page(q).rows;
        rows.insert(rows.end(), old_rows.begin() + std::ptrdiff_t(kept.placed[q]), old_rows.end());
      }
      kept.placed[q] = text_rows;
    }
    // keep_placing, the other pages' counts being those kept; in place, the extras' count too,
    // and the pages placed again take their old ones' places.
    if (in_place) {
      for (std::size_t i = 0; i < pager.pages.size(); ++i)
        all[pager.page_base + i] = std::move(pager.pages[i]);
      pager.pages = std::move(all);
      pager.page_base = 0;
      pager.extras_end = Pager::kAppend;
    } else {
      kept.extras = pager.shaped.size() - n;
    }
    kept.pages = pager.pages.size();
    kept.numbered = pager.numbered;
    kept.star = pager.star ? std::optional<std::uint64_t>(*pager.star - n) : std::nullopt;
    kept.cursor = pager.cursor;
    if (!in_place && old_furniture < old_extras.size())
      pager.shaped.insert(
          pager.shaped.end(),
          std::make_move_iterator(old_extras.begin() + std::ptrdiff_t(old_furniture)),
          std::make_move_iterator(old_extras.end()));
  } else {
    gather();
    if (numbers_only && cp) {  // the pages before the restart let their numbers go now
      pager.page_numbers_before.resize(
          std::max<std::size_t>(pager.page_numbers_before.size(), cp->page + 1));
      for (std::uint64_t q = 0; q < cp->page; ++q) {
        pager.page_numbers_before[q] = number_of(pager.pages[q], q);
        pager.pages[q].rows.resize(kept.placed[q]);
      }
      pager.page_numbers_before[cp->page] = restart_number;
    }
    keep_placing(pager, kept);
    furnish(pager, locked);
  }
  typesetter.end_incremental_pass(discarded);
  // The furniture of the pages not placed again is then that of the old pages: their page
  // numbers are taken over, in the same order, and without page labels, an episode header or an
  // end mark only the revision label is set besides, last, once: as the old one when the
  // paragraph lists end alike.
  const bool same_label =
      settings.revision == 0 || (pager.shaped.size() == old_shaped_count && !old_extras.empty() &&
                                 pager.shaped.back() == old_extras.back());
  const bool furniture_kept = unlabelled && !settings.episode_header && same_label &&
                              settings.urdu_format != vorlan_core::lang::UrduFormat::Drama;
  if (placed && pages_kept && furniture_kept)
    *placed = PlacedAgain{restart_page, replaced_end_page + 1};
  return assemble(pager, std::move(previous.display_maps), kept, std::move(first_pages));
}

}  // namespace vorlan_layout::typeset::detail
