#include <vorlan_core/diff.hpp>

#include <vorlan_core/script.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

// Both block comparisons trim the common prefix and suffix, then match the
// middles by longest common subsequence while its table stays small (16 MB
// at most). Beyond that the middles are cut at the blocks unique to both
// versions, as `match` explains. Blocks and tokens are first reduced to
// class numbers (equal numbers = print alike / equal words), so the tables
// compare integers instead of texts.

namespace vorlan_core::diff {
namespace {

using script::Block;
using Pair = std::pair<std::size_t, std::size_t>;

constexpr std::size_t kBlockTableCells = 4'000'000;
constexpr std::size_t kWordTableCells = 250'000;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

bool fits(std::size_t a, std::size_t b, std::size_t cap) {
  std::size_t product = 0;
  return !__builtin_mul_overflow(a, b, &product) && product <= cap;
}

std::uint64_t mix(std::uint64_t h, std::uint64_t value) {
  h ^= value + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// A hash and an equality that agree with `Block::prints_like`.
struct PrintHash {
  std::size_t operator()(const Block* b) const {
    std::uint64_t h = text::fnv1a64(b->text);
    h = mix(h, static_cast<std::uint64_t>(b->kind) | (std::uint64_t{b->dual} << 8) |
                   (std::uint64_t{b->page_break_before} << 9));
    for (const auto& m : b->marks) {
      h = mix(h, m.range.start);
      h = mix(h, m.range.end);
      h = mix(h, std::uint64_t{m.emphasis.bold} | std::uint64_t{m.emphasis.italic} << 1 |
                     std::uint64_t{m.emphasis.underline} << 2);
    }
    return static_cast<std::size_t>(h);
  }
};
struct PrintEqual {
  bool operator()(const Block* a, const Block* b) const { return a->prints_like(*b); }
};

// Class numbers for two lists over one numbering: equal numbers exactly when
// the elements are equal under `Map`'s equality.
template <class Map, class Key, class Seq>
std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> classes(const Seq& a,
                                                                          const Seq& b, Key key) {
  Map map;
  map.reserve(a.size() + b.size());
  auto number = [&](const Seq& seq) {
    std::vector<std::uint32_t> out;
    out.reserve(seq.size());
    for (const auto& element : seq) {
      const auto [it, fresh] =
          map.try_emplace(key(element), static_cast<std::uint32_t>(map.size()));
      out.push_back(it->second);
    }
    return out;
  };
  auto first = number(a);
  return {std::move(first), number(b)};
}

std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> block_classes(
    std::span<const Block> a, std::span<const Block> b) {
  using Map = std::unordered_map<const Block*, std::uint32_t, PrintHash, PrintEqual>;
  return classes<Map>(a, b, [](const Block& block) { return &block; });
}

// The longest-common-subsequence pairs of `a` and `b`, walked from the start
// with the old element skipped first on a tie. The table is filled from the
// end; `Cell` only needs to hold min(|a|, |b|).
template <class Cell>
std::vector<Pair> lcs_pairs(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  const std::size_t g = a.size(), c = b.size(), w = c + 1;
  std::vector<Cell> t((g + 1) * w, Cell{0});
  for (std::size_t i = g; i-- > 0;) {
    Cell* row = &t[i * w];
    const Cell* below = &t[(i + 1) * w];
    const std::uint32_t ai = a[i];
    for (std::size_t j = c; j-- > 0;) {
      row[j] = ai == b[j] ? static_cast<Cell>(below[j + 1] + 1) : std::max(below[j], row[j + 1]);
    }
  }
  std::vector<Pair> pairs;
  std::size_t i = 0, j = 0;
  while (i < g && j < c) {
    if (a[i] == b[j]) {
      pairs.emplace_back(i++, j++);
    } else if (t[(i + 1) * w + j] < t[i * w + j + 1]) {
      ++j;
    } else {
      ++i;
    }
  }
  return pairs;
}

std::vector<Pair> lcs(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  if (std::min(a.size(), b.size()) <= std::numeric_limits<std::uint16_t>::max()) {
    return lcs_pairs<std::uint16_t>(a, b);
  }
  return lcs_pairs<std::uint32_t>(a, b);
}

// Pairs in order: for each element of `b`, the first element of `a` at or
// after the cursor of the same class. Cheap, but a repeated class can pull
// the cursor far ahead, so it is the last resort.
std::vector<Pair> greedy_in_order(std::span<const std::uint32_t> a,
                                  std::span<const std::uint32_t> b) {
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> where;
  for (std::size_t i = 0; i < a.size(); ++i) where[a[i]].push_back(i);
  std::vector<Pair> pairs;
  std::size_t cursor = 0;
  for (std::size_t j = 0; j < b.size(); ++j) {
    const auto it = where.find(b[j]);
    if (it == where.end()) continue;
    const auto found = std::lower_bound(it->second.begin(), it->second.end(), cursor);
    if (found == it->second.end()) continue;
    pairs.emplace_back(*found, j);
    cursor = *found + 1;
  }
  return pairs;
}

// The classes that occur exactly once in each list, paired, and of those the
// longest run that keeps its order in both (a longest increasing subsequence
// of the old positions taken in new order).
std::vector<Pair> unique_anchors(std::span<const std::uint32_t> a,
                                 std::span<const std::uint32_t> b) {
  struct Seen {
    std::size_t in_a = 0, in_b = 0, at_a = 0;
  };
  std::unordered_map<std::uint32_t, Seen> seen;
  seen.reserve(a.size() + b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    Seen& e = seen[a[i]];
    ++e.in_a;
    e.at_a = i;
  }
  for (const std::uint32_t id : b) ++seen[id].in_b;
  std::vector<Pair> candidates;  // (old, new) in new order
  for (std::size_t j = 0; j < b.size(); ++j) {
    const Seen& e = seen[b[j]];
    if (e.in_a == 1 && e.in_b == 1) candidates.emplace_back(e.at_a, j);
  }
  std::vector<std::size_t> tails;  // candidate ending the best run of each length
  std::vector<std::size_t> before(candidates.size(), kNone);
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const auto place = std::lower_bound(
        tails.begin(), tails.end(), candidates[k].first,
        [&](std::size_t tail, std::size_t old_at) { return candidates[tail].first < old_at; });
    if (place != tails.begin()) before[k] = *(place - 1);
    if (place == tails.end()) {
      tails.push_back(k);
    } else {
      *place = k;
    }
  }
  std::vector<Pair> anchors;
  for (std::size_t k = tails.empty() ? kNone : tails.back(); k != kNone; k = before[k]) {
    anchors.push_back(candidates[k]);
  }
  std::reverse(anchors.begin(), anchors.end());
  return anchors;
}

// The matched pairs of two lists of classes, in order. The common prefix and
// suffix pair first; middles whose table fits are matched by longest common
// subsequence. Larger middles are cut at the blocks unique to both versions
// (they place the scattered edits of a long script between them) and each
// piece is matched the same way; only a piece without such anchors falls
// back to the greedy match. Pieces are kept on a work list, not recursed
// into, so a hostile input cannot exhaust the stack.
std::vector<Pair> match(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                        std::size_t cap) {
  struct Piece {
    std::size_t a0, a1, b0, b1;
  };
  std::vector<Pair> pairs;
  std::vector<Piece> work{{0, a.size(), 0, b.size()}};
  while (!work.empty()) {
    Piece w = work.back();
    work.pop_back();
    while (w.a0 < w.a1 && w.b0 < w.b1 && a[w.a0] == b[w.b0]) pairs.emplace_back(w.a0++, w.b0++);
    while (w.a0 < w.a1 && w.b0 < w.b1 && a[w.a1 - 1] == b[w.b1 - 1]) {
      pairs.emplace_back(--w.a1, --w.b1);
    }
    const auto am = a.subspan(w.a0, w.a1 - w.a0);
    const auto bm = b.subspan(w.b0, w.b1 - w.b0);
    const auto shift = [&](const std::vector<Pair>& local) {
      for (const auto& [i, j] : local) pairs.emplace_back(w.a0 + i, w.b0 + j);
    };
    if (fits(am.size(), bm.size(), cap)) {
      shift(lcs(am, bm));
      continue;
    }
    const std::vector<Pair> anchors = unique_anchors(am, bm);
    if (anchors.empty()) {
      shift(greedy_in_order(am, bm));
      continue;
    }
    std::size_t ai = 0, bj = 0;
    for (const auto& [i, j] : anchors) {
      work.push_back({w.a0 + ai, w.a0 + i, w.b0 + bj, w.b0 + j});
      ai = i + 1;
      bj = j + 1;
    }
    work.push_back({w.a0 + ai, w.a1, w.b0 + bj, w.b1});
    shift(anchors);
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

void push(std::vector<Piece>& list, Word word, std::string_view piece) {
  if (!list.empty() && list.back().word == word) {
    list.back().text.append(piece);
  } else if (!piece.empty()) {
    list.push_back({word, std::string(piece)});
  }
}

}  // namespace

BlockChanges diff(std::span<const Block> old_blocks, std::span<const Block> new_blocks) {
  const auto [a, b] = block_classes(old_blocks, new_blocks);
  const std::vector<Pair> pairs = match(a, b, kBlockTableCells);
  BlockChanges out;
  out.changed.assign(b.size(), true);
  for (const auto& [i, j] : pairs) out.changed[j] = false;
  out.removed = a.size() - pairs.size();
  return out;
}

std::vector<Row> align(std::span<const Block> old_blocks, std::span<const Block> new_blocks) {
  const auto [a, b] = block_classes(old_blocks, new_blocks);
  std::vector<Row> rows;
  rows.reserve(std::max(a.size(), b.size()));

  // Between two pairs, each new block takes the first remaining old block of
  // its kind; the old blocks left over follow.
  auto gap = [&](std::size_t old_from, std::size_t old_to, std::size_t new_from,
                 std::size_t new_to) {
    std::size_t cursor = old_from;
    for (std::size_t n = new_from; n < new_to; ++n) {
      std::size_t o = cursor;
      while (o < old_to && old_blocks[o].kind != new_blocks[n].kind) ++o;
      if (o == old_to) {
        rows.push_back(Added{n});
        continue;
      }
      for (; cursor < o; ++cursor) rows.push_back(Removed{cursor});
      rows.push_back(Changed{o, n});
      cursor = o + 1;
    }
    for (; cursor < old_to; ++cursor) rows.push_back(Removed{cursor});
  };

  std::size_t old_at = 0, new_at = 0;
  for (const auto& [i, j] : match(a, b, kBlockTableCells)) {
    gap(old_at, i, new_at, j);
    rows.push_back(Same{i, j});
    old_at = i + 1;
    new_at = j + 1;
  }
  gap(old_at, a.size(), new_at, b.size());
  return rows;
}

std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0, at = 0;
  bool in_space = true;  // leading white space closes into a token of its own
  while (at < text.size()) {
    std::size_t next = at;
    const bool space = text::is_white_space(text::next(text, next));
    if (!space && in_space && at > start) {
      out.push_back(text.substr(start, at - start));
      start = at;
    }
    in_space = space;
    at = next;
  }
  if (at > start) out.push_back(text.substr(start, at - start));
  return out;
}

WordChanges words(std::string_view old_text, std::string_view new_text) {
  const auto old_tokens = tokens(old_text);
  const auto new_tokens = tokens(new_text);
  WordChanges out;
  if (!fits(old_tokens.size(), new_tokens.size(), kWordTableCells)) {
    push(out.old_pieces, Word::Removed, old_text);
    push(out.new_pieces, Word::Added, new_text);
    return out;
  }

  using Map = std::unordered_map<std::string_view, std::uint32_t>;
  const auto [a, b] = classes<Map>(old_tokens, new_tokens,
                                   [](std::string_view token) { return text::trim_end(token); });
  std::size_t old_at = 0, new_at = 0;
  auto emit_until = [&](std::size_t old_to, std::size_t new_to) {
    for (; old_at < old_to; ++old_at) push(out.old_pieces, Word::Removed, old_tokens[old_at]);
    for (; new_at < new_to; ++new_at) push(out.new_pieces, Word::Added, new_tokens[new_at]);
  };
  for (const auto& [i, j] : lcs(a, b)) {
    emit_until(i, j);
    push(out.old_pieces, Word::Same, old_tokens[old_at++]);
    push(out.new_pieces, Word::Same, new_tokens[new_at++]);
  }
  emit_until(old_tokens.size(), new_tokens.size());
  return out;
}

std::ostream& operator<<(std::ostream& out, const Row& row) {
  struct Print {
    std::ostream& out;
    void operator()(const Same& r) { out << "Same(" << r.old_index << ", " << r.new_index << ")"; }
    void operator()(const Changed& r) {
      out << "Changed(" << r.old_index << ", " << r.new_index << ")";
    }
    void operator()(const Removed& r) { out << "Removed(" << r.old_index << ")"; }
    void operator()(const Added& r) { out << "Added(" << r.new_index << ")"; }
  };
  std::visit(Print{out}, row);
  return out;
}

std::ostream& operator<<(std::ostream& out, Word word) {
  switch (word) {
    case Word::Same:
      return out << "Same";
    case Word::Removed:
      return out << "Removed";
    case Word::Added:
      return out << "Added";
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const Piece& piece) {
  return out << piece.word << "(\"" << piece.text << "\")";
}

}  // namespace vorlan_core::diff
