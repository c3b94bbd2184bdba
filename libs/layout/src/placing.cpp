// Filling the pages with units: forced breaks, keep-with-next, single blocks
// split by lines, speeches split with "(MORE)" and a repeated cue, and dual
// pairs placed whole. The drama speech has its own rule (drama_layout.cpp).
#include "typeset_detail.hpp"

#include <vorlan_core/drama.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_layout/display.hpp>
#include <vorlan_layout/typeset.hpp>

#include <algorithm>
#include <bit>
#include <optional>
#include <span>

namespace vorlan_layout::typeset::detail {

using vorlan_core::element::ElementKind;
using vorlan_core::lang::Keyword;
namespace script = vorlan_core::script;

bool is_follower(ElementKind kind) {
  return kind == ElementKind::Parenthetical || kind == ElementKind::Dialogue ||
         kind == ElementKind::Lyric;
}

namespace {

// Action, dialogue and lyric blocks of more than three lines may break
// across pages.
bool is_splittable(ElementKind kind) {
  return kind == ElementKind::Action || kind == ElementKind::Dialogue || kind == ElementKind::Lyric;
}

bool stays_with_next(ElementKind kind) {
  return kind == ElementKind::SceneHeading || kind == ElementKind::Character ||
         kind == ElementKind::Parenthetical || kind == ElementKind::Shot;
}

ElementKind kind_of(const Pager& pager, std::uint64_t block) {
  return pager.script.blocks[block].kind;
}

bool is_single_transition(const Pager& pager, const Unit* unit) {
  return unit && unit->kind == Unit::Kind::Single &&
         kind_of(pager, unit->first) == ElementKind::Transition;
}

float column_height(const Pager& pager, std::uint64_t from, std::uint64_t to) {
  float total = 0;
  for (std::uint64_t b = from; b < to; ++b) total += pager.height(b);
  return total;
}

// The room a unit that keeps with the next one must leave for it.
float keep_measure(const Pager& pager, const Unit* next) {
  if (!next) return 0;
  const float space = pager.line_h * pager.style(next->first).space_before;
  switch (next->kind) {
    case Unit::Kind::Single: {
      const std::uint64_t b = next->first;
      if (is_splittable(kind_of(pager, b)) && pager.line_count(b) > 3)
        return space + pager.lines_height(b, 0, 2);
      return space + pager.height(b);
    }
    case Unit::Kind::DualSpeech:
      return space + std::max(column_height(pager, next->first, next->end),
                              column_height(pager, next->second, next->second_end));
    case Unit::Kind::Speech: {
      if (pager.drama[next->first]) return drama_keep(pager, *next);
      const auto entries = body(pager, next->first, next->end);
      const std::size_t two = std::min<std::size_t>(entries.size(), 2);
      return space + pager.height(next->first) +
             pager.entries_height(std::span(entries).first(two)) +
             (entries.size() > 2 ? pager.line_h : 0);
    }
  }
  return 0;
}

// How many of lines first..n fit in `room`: the most whose height, from the top of line `first`,
// is at most `room`. A line's bottom never lies above the one before it, so the height only grows
// with the lines taken: it is searched for, doubling then halving, in a number of measures that
// grows with the log of the lines rather than with them, which a paragraph many pages long
// otherwise pays on every page.
std::uint64_t lines_fitting(const Pager& pager, std::uint64_t block, std::uint64_t first,
                            std::uint64_t n, float room) {
  const std::uint64_t most = n - first;
  const auto fits = [&](std::uint64_t count) {
    return pager.lines_height(block, first, first + count) <= room;
  };
  std::uint64_t lo = 0, step = 1;  // lo lines fit
  while (step <= most - lo && fits(lo + step)) {
    lo += step;
    step *= 2;
  }
  std::uint64_t hi =
      std::min(lo + step, most + 1);  // hi lines do not fit, or are more than there are
  while (hi - lo > 1) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  return lo;
}

// The lines a page takes of a block that does not end on it, from line `first` at the top of a
// page opened for it, as the layout before the edit took them: when the old row that began on
// that line, or on the line the edit moved it from, began the same way (at the top of a page the
// block went on to), and took as many lines as fitted without ending the block, and the lines it
// measured (those it took and the one that did not fit) are the old ones taken over, in their
// places, then measuring them again gives what it gave, and the old count is the answer. None
// where that is not known.
std::optional<std::uint64_t> take_before(const Pager& pager, std::uint64_t block,
                                         std::uint64_t first, std::uint64_t n, ElementKind kind) {
  const auto& earlier = pager.earlier;
  if (!earlier || earlier->block != block || earlier->lines.size() < 2 || first == 0 ||
      !is_splittable(kind) || n - first <= 3 ||
      std::bit_cast<std::uint32_t>(pager.cursor) != std::bit_cast<std::uint32_t>(pager.margin_top))
    return std::nullopt;
  const Lines& now = pager.shaped[block]->layout.lines;
  const Lines& was = earlier->paragraph->layout.lines;
  const auto& rows = earlier->lines;
  const std::uint64_t old_n = std::max<std::uint64_t>(was.size(), 1);
  for (const std::uint64_t from : {first, first + old_n - n}) {
    // The rows after the first began at the top of a page opened for them.
    const auto it =
        std::lower_bound(rows.begin() + 1, rows.end(), from,
                         [](const auto& row, std::uint64_t at) { return row.first < at; });
    if (it == rows.end() || it->first != from || it->second <= from) continue;
    const std::uint64_t take = it->second - from;
    if (take < 2 || take + 2 >= old_n - from || take + 2 > n - first) continue;
    if (now.taken_from(was, first, first + take + 1, from)) return take;
  }
  return std::nullopt;
}

void place_single(Pager& pager, std::uint64_t block, bool next_is_transition, float keep_next) {
  const ElementKind kind = kind_of(pager, block);
  const BlockStyle style = pager.style(block);
  const float x = pager.block_x(block);
  const std::uint64_t n = pager.line_count(block);
  const bool stays = stays_with_next(kind) || next_is_transition;
  std::uint64_t first = 0;
  for (;;) {
    const bool top = pager.at_top();
    const float space = first == 0 && !top ? pager.line_h * style.space_before : 0;
    const float h = pager.lines_height(block, first, n);
    const float keep = stays && first == 0 && !top ? keep_next : 0;
    auto set = [&](std::uint64_t take) {
      const float y = pager.cursor + space;
      pager.put(block, RowKind::Line, block, first, first + take, x, y);
      if (kind == ElementKind::SceneHeading && first == 0) pager.scene_numbers(block, y);
      pager.cursor = y + pager.lines_height(block, first, first + take);
    };
    if (pager.cursor + space + h + keep <= pager.limit()) {
      set(n - first);
      return;
    }
    if (const auto taken = take_before(pager, block, first, n, kind)) {
      set(*taken);
      first += *taken;
      pager.open_page();
      continue;
    }
    ++pager.typesetter.pages_measured;
    const float room = pager.limit() - pager.cursor - space;
    const std::uint64_t fit = lines_fitting(pager, block, first, n, room);
    std::uint64_t take = 0;
    if (is_splittable(kind) && n - first > 3) {
      const std::uint64_t split = std::min(n - first - 2, fit);
      if (!top || split > 1) {
        if (split < 2) {
          pager.open_page();
          continue;
        }
        take = split;
      } else {
        take = std::max<std::uint64_t>(fit, 1);
      }
    } else {
      if (!top) {
        pager.open_page();
        continue;
      }
      take = std::max<std::uint64_t>(fit, 1);
    }
    set(take);
    if (first + take >= n) return;
    first += take;
    pager.open_page();
  }
}

bool is_parenthetical_line(const Pager& pager, const BodyEntry& entry) {
  return kind_of(pager, entry.block) == ElementKind::Parenthetical;
}

// The cue set again at the top of the page after a break, with the
// continued word unless it already carries it.
std::uint64_t continued_cue(Pager& pager, std::uint64_t cue) {
  const auto& block = pager.script.blocks[cue];
  const bool rtl = pager.rtl[cue];
  const std::string_view word = pager.script.vocabulary.word(rtl, Keyword::Continued);
  const BlockStyle style = pager.style(cue);
  auto shown = display::display_text(
      block.text, block.marks, true,
      pager.continued[cue] ? std::optional<std::string_view>(word) : std::nullopt);
  if (shown.text.find(word) == std::string::npos) {
    shown.text += ' ';
    shown.text += word;
  }
  return pager.add(pager.typesetter.shape_sized(shown.text, shown.marks, rtl, style.width,
                                                pager.typesetter.fonts.size, style.align));
}

void place_speech(Pager& pager, const Unit& unit, bool next_is_transition, float keep_next) {
  const std::uint64_t cue = unit.first;
  const auto entries = body(pager, cue, unit.end);
  const std::span all(entries);
  const BlockStyle style = pager.style(cue);
  const float x = pager.block_x(cue);
  RowKind cue_kind = RowKind::Line;
  std::uint64_t cue_paragraph = cue;
  bool space_applies = true;
  std::optional<std::uint64_t> more;
  std::size_t first = 0;
  for (;;) {
    const bool top = pager.at_top();
    const float space = space_applies && !top ? pager.line_h * style.space_before : 0;
    const float cue_h = pager.height(cue_paragraph);
    const float rest = body_height(pager, all.subspan(first));
    const float keep = !top && next_is_transition ? keep_next : 0;
    auto set = [&](std::size_t count) {
      pager.put(cue_paragraph, cue_kind, cue, 0, pager.line_count(cue_paragraph), x,
                pager.cursor + space);
      pager.cursor += space + cue_h;
      pager.place_rows(all.subspan(first, count));
    };
    if (pager.cursor + space + cue_h + rest + keep <= pager.limit()) {
      set(entries.size() - first);
      return;
    }
    if (!more) {
      const bool rtl = pager.rtl[cue];
      more = pager.add(
          pager.typesetter.shape_sized(pager.script.vocabulary.word(rtl, Keyword::More), {}, rtl,
                                       style.width, pager.typesetter.fonts.size, Alignment::Start));
    }
    const float room = pager.limit() - pager.cursor - space - cue_h - pager.height(*more);
    const std::size_t left = entries.size() - first;
    // Every count up to `most` fits, none above it.
    const std::size_t most = body_fitting(pager, all.subspan(first), room);
    std::size_t count = 0;
    for (std::size_t c = std::min(left >= 2 ? left - 2 : 0, most); c >= 3; --c) {
      if (!is_parenthetical_line(pager, entries[first + c - 1])) {
        count = c;
        break;
      }
    }
    if (!count && left >= 4 && !is_parenthetical_line(pager, entries[first + 1]) && most >= 2)
      count = 2;
    if (!count) {
      if (!top) {
        pager.open_page();
        continue;
      }
      const std::size_t c = std::min(left >= 1 ? left - 1 : 0, most);
      count = c >= 2 ? c : 1;
    }
    // A lone last line on an empty page is simply set: a "(MORE)" before a
    // page holding nothing but the repeated cue would help nobody.
    if (count >= left) {
      set(left);
      return;
    }
    set(count);
    pager.put(*more, RowKind::More, cue, 0, 1, x, pager.cursor);
    pager.open_page();
    first += count;
    if (cue_kind != RowKind::Cue) {
      cue_paragraph = continued_cue(pager, cue);
      cue_kind = RowKind::Cue;
    }
    space_applies = false;
  }
}

void place_dual(Pager& pager, const Unit& unit) {
  const float left = column_height(pager, unit.first, unit.end);
  const float right = column_height(pager, unit.second, unit.second_end);
  const float h = std::max(left, right);
  float space = pager.at_top() ? 0 : pager.line_h * pager.style(unit.first).space_before;
  if (pager.cursor + space + h > pager.limit() && !pager.at_top()) {
    pager.open_page();
    space = 0;
  }
  const float y0 = pager.cursor + space;
  auto column = [&](std::uint64_t from, std::uint64_t to) {
    float y = y0;
    for (std::uint64_t b = from; b < to; ++b) {
      pager.put(b, RowKind::Line, b, 0, pager.line_count(b), pager.block_x(b), y);
      y += pager.height(b);
    }
  };
  column(unit.first, unit.end);
  column(unit.second, unit.second_end);
  pager.cursor = y0 + h;
}

}  // namespace

std::vector<Unit> units(const script::Script& script) {
  const auto& blocks = script.blocks;
  std::vector<Unit> out;
  for (std::uint64_t i = 0; i < blocks.size();) {
    if (blocks[i].kind == ElementKind::Character) {
      std::uint64_t end = i + 1;
      while (end < blocks.size() && is_follower(blocks[end].kind)) ++end;
      if (end > i + 1) {
        if (blocks[i].dual && !out.empty() && out.back().kind == Unit::Kind::Speech) {
          Unit& earlier = out.back();
          earlier.kind = Unit::Kind::DualSpeech;
          earlier.second = i;
          earlier.second_end = end;
        } else {
          out.push_back(Unit{Unit::Kind::Speech, i, end});
        }
        i = end;
        continue;
      }
    }
    out.push_back(Unit{Unit::Kind::Single, i, i + 1});
    ++i;
  }
  return out;
}

std::vector<Side> sides(std::size_t blocks, const std::vector<Unit>& units) {
  std::vector<Side> out(blocks, Side::Full);
  for (const Unit& unit : units) {
    if (unit.kind != Unit::Kind::DualSpeech) continue;
    std::fill(out.begin() + unit.first, out.begin() + unit.end, Side::Left);
    std::fill(out.begin() + unit.second, out.begin() + unit.second_end, Side::Right);
  }
  return out;
}

std::vector<BodyEntry> body(const Pager& pager, std::uint64_t cue, std::uint64_t end) {
  std::vector<BodyEntry> out;
  for (std::uint64_t b = cue + 1; b < end; ++b) {
    const std::uint64_t n = pager.line_count(b);
    for (std::uint64_t line = 0; line < n; ++line) out.push_back(BodyEntry{b, line});
  }
  return out;
}

namespace {

// The end of the run of entries of entries[i]'s block.
std::size_t run_end(const Pager& pager, std::span<const BodyEntry> entries, std::size_t i) {
  const BodyEntry& e = entries[i];
  const std::uint64_t lines = pager.line_count(e.block);
  return lines > e.line ? std::min<std::size_t>(entries.size(), i + (lines - e.line)) : i + 1;
}

}  // namespace

float body_height(const Pager& pager, std::span<const BodyEntry> entries) {
  float total = 0;
  for (std::size_t i = 0; i < entries.size();) {
    const std::size_t j = run_end(pager, entries, i);
    total += pager.lines_height(entries[i].block, entries[i].line, entries[j - 1].line + 1);
    i = j;
  }
  return total;
}

std::size_t body_fitting(const Pager& pager, std::span<const BodyEntry> entries, float room) {
  float total = 0;
  for (std::size_t i = 0; i < entries.size();) {
    const std::size_t j = run_end(pager, entries, i);
    const BodyEntry& e = entries[i];
    auto with = [&](std::size_t k) {  // the first k entries of the run added
      return total + pager.lines_height(e.block, e.line, e.line + k);
    };
    if (with(j - i) > room) {
      std::size_t lo = 0, hi = j - i;  // with(lo) fits (or lo is 0), with(hi) does not
      while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        (with(mid) <= room ? lo : hi) = mid;
      }
      return i + lo;
    }
    total = with(j - i);
    i = j;
  }
  return entries.size();
}

bool after_break(const Pager& pager, const std::vector<Unit>& all, std::size_t k) {
  return k > 0 && all[k - 1].kind == Unit::Kind::Single &&
         vorlan_core::drama::is_break(pager.script.blocks[all[k - 1].first]);
}

void place_unit(Pager& pager, const std::vector<Unit>& all, std::size_t k) {
  const auto& blocks = pager.script.blocks;
  const Unit& unit = all[k];
  const Unit* next = k + 1 < all.size() ? &all[k + 1] : nullptr;
  const script::Block& first = blocks[unit.first];
  const bool forced =
      first.page_break_before || after_break(pager, all, k) ||
      (first.kind == ElementKind::SceneHeading && pager.script.settings.scene_per_page);
  if (forced && pager.pages.back().holds_block_lines()) pager.open_page();
  if (first.page_lock && !first.page_lock->continued && pager.pages.back().holds_block_lines())
    pager.open_page();

  const float keep_next = keep_measure(pager, next);
  const bool next_is_transition = is_single_transition(pager, next);
  switch (unit.kind) {
    case Unit::Kind::Single:
      place_single(pager, unit.first, next_is_transition, keep_next);
      break;
    case Unit::Kind::Speech:
      if (pager.drama[unit.first]) {
        place_drama_speech(pager, unit, next, keep_next);
      } else {
        place_speech(pager, unit, next_is_transition, keep_next);
      }
      break;
    case Unit::Kind::DualSpeech:
      place_dual(pager, unit);
      break;
  }
}

}  // namespace vorlan_layout::typeset::detail
