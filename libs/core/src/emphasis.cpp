/*
 * Keeps style marks in step with edits to a paragraph and works out which styles apply where.
 * Marks are half-open ranges that may overlap, and a position has a style when at least one mark
 * over it carries that style. after_delete, after_insert, join and split only move or cut the
 * ranges. The functions that need actual styles rest on the sweep in pieces, which cuts the
 * paragraph of length `n` into stretches that do not overlap; segments returns these as they are,
 * and runs merges equal neighbours.
 */
#include <vorlan_core/emphasis.hpp>

#include <algorithm>

namespace vorlan_core::emphasis {

std::ostream& operator<<(std::ostream& out, const Emphasis& e) {
  return out << "Emphasis { bold: " << e.bold << ", italic: " << e.italic
             << ", underline: " << e.underline << " }";
}

std::ostream& operator<<(std::ostream& out, const Mark& mark) {
  return out << "Mark { range: " << mark.range << ", emphasis: " << mark.emphasis << " }";
}

// Positions inside the deleted stretch move to its start and later ones move left by its length.
// Deleting 2 to 5 turns a mark 3 to 8 into 2 to 5; a mark left with no length is dropped. When
// `end` is not after `start`, nothing moves.
Marks after_delete(const Marks& marks, std::size_t start, std::size_t end) {
  const std::size_t removed = end > start ? end - start : 0;
  auto map = [&](std::size_t x) {
    if (x <= start) return x;
    if (x < end) return start;
    return x - removed;
  };
  Marks out;
  out.reserve(marks.size());
  for (const Mark& mark : marks) {
    const std::size_t s = map(mark.range.start), e = map(mark.range.end);
    if (s < e) out.push_back({{s, e}, mark.emphasis});
  }
  return out;
}

// Inserted text takes on the style of a mark that ends at `at`, but not of one that starts there.
// Inserting 2 at 5 turns 1 to 5 into 1 to 7, and 5 to 9 into 7 to 11.
Marks after_insert(const Marks& marks, std::size_t at, std::size_t len) {
  Marks out = marks;
  for (Mark& mark : out) {
    auto& r = mark.range;
    if (r.start < at) {
      // An empty mark sitting exactly at `at` grows over the new text instead of moving behind it.
      if (r.end >= at) r.end += len;
    } else if (r.start == at && r.end == at) {
      r.end += len;
    } else {
      r.start += len;
      r.end += len;
    }
  }
  return out;
}

namespace {

// Returns sorted, distinct cut points that include 0 and `n`, with larger offsets clamped to `n`.
// For n = 0 a single cut remains, which makes no pieces.
std::vector<std::size_t> boundaries(std::size_t n, const Marks& marks, const text::Range* range) {
  std::vector<std::size_t> cuts;
  cuts.reserve(marks.size() * 2 + 4);
  cuts.push_back(0);
  cuts.push_back(n);
  for (const Mark& mark : marks) {
    cuts.push_back(std::min(mark.range.start, n));
    cuts.push_back(std::min(mark.range.end, n));
  }
  if (range) {
    cuts.push_back(std::min(range->start, n));
    cuts.push_back(std::min(range->end, n));
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

// The pieces between neighbouring boundaries with their styles. One sweep
// over the boundaries: each mark opens at its start and closes at its end
// (both boundaries themselves), so the styles of a piece are those of the
// marks open at its start, counted per style. Linear in the marks after the
// sort, however many marks a paragraph holds.
Marks pieces(std::size_t n, const Marks& marks, const text::Range* range) {
  const auto cuts = boundaries(n, marks, range);
  struct Change {
    std::size_t at;
    int step;  // +1 opens, -1 closes
    Emphasis emphasis;
  };
  std::vector<Change> changes;
  changes.reserve(marks.size() * 2);
  for (const Mark& mark : marks) {
    const std::size_t a = std::min(mark.range.start, n);
    const std::size_t b = std::min(mark.range.end, n);
    // Reversed marks must be skipped, since they would close before they open and upset the
    // counts. Marks wholly past `n` or without a style have no effect either.
    if (mark.range.start >= mark.range.end || a >= b || mark.emphasis.plain()) continue;
    changes.push_back({a, +1, mark.emphasis});
    changes.push_back({b, -1, mark.emphasis});
  }
  // The order of changes at one offset does not matter, because all of them are applied before the
  // counts are read.
  std::sort(changes.begin(), changes.end(),
            [](const Change& x, const Change& y) { return x.at < y.at; });
  // These are counts and not flags because marks of one style may overlap. With bold on 0 to 5 and
  // 3 to 8, the count falls from 2 to 1 at offset 5 and the text stays bold.
  int bold = 0, italic = 0, underline = 0;
  std::size_t next = 0;
  Marks out;
  out.reserve(cuts.size());
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    for (; next < changes.size() && changes[next].at <= cuts[i]; ++next) {
      const Change& c = changes[next];
      bold += c.emphasis.bold ? c.step : 0;
      italic += c.emphasis.italic ? c.step : 0;
      underline += c.emphasis.underline ? c.step : 0;
    }
    out.push_back({{cuts[i], cuts[i + 1]}, {bold > 0, italic > 0, underline > 0}});
  }
  return out;
}

bool inside(const Mark& piece, text::Range range) {
  return piece.range.start >= range.start && piece.range.end <= range.end;
}

}  // namespace

Marks segments(std::size_t n, const Marks& marks, text::Range range) {
  return pieces(n, marks, &range);
}

// Rebuilds the marks from scratch, so each mark returned carries a single style and marks of the
// same style neither overlap nor touch. With n = 10 and bold on 0 to 10, switching bold off for 3
// to 6 leaves 0 to 3 and 6 to 10.
Marks set(const Marks& marks, std::size_t n, text::Range range, Emphasis which, bool on) {
  Marks parts = segments(n, marks, range);
  for (Mark& piece : parts) {
    // The segments were cut at both ends of the range, so each lies wholly inside or outside it
    // and none is styled halfway.
    if (!inside(piece, range)) continue;
    if (which.bold) piece.emphasis.bold = on;
    if (which.italic) piece.emphasis.italic = on;
    if (which.underline) piece.emphasis.underline = on;
  }
  Marks out;
  auto rebuild = [&](bool Emphasis::*style, Emphasis alone) {
    std::size_t i = 0;
    while (i < parts.size()) {
      if (!(parts[i].emphasis.*style)) {
        ++i;
        continue;
      }
      const std::size_t start = parts[i].range.start;
      std::size_t end = parts[i].range.end;
      ++i;
      while (i < parts.size() && parts[i].emphasis.*style && parts[i].range.start == end) {
        end = parts[i].range.end;
        ++i;
      }
      out.push_back({{start, end}, alone});
    }
  };
  rebuild(&Emphasis::bold, kBold);
  rebuild(&Emphasis::italic, kItalic);
  rebuild(&Emphasis::underline, kUnderline);
  // The stable sort keeps marks with equal ranges in the order bold, italic, underline in which
  // they were built.
  std::stable_sort(out.begin(), out.end(), [](const Mark& a, const Mark& b) {
    return std::pair(a.range.start, a.range.end) < std::pair(b.range.start, b.range.end);
  });
  return out;
}

// Marks that meet at the seam stay separate: 0 to 5 joined with 0 to 3 at shift 5 gives 0 to 5 and
// 5 to 8.
Marks join(const Marks& a, const Marks& b, std::size_t shift) {
  Marks out = a;
  out.reserve(a.size() + b.size());
  for (const Mark& mark : b) {
    out.push_back({{mark.range.start + shift, mark.range.end + shift}, mark.emphasis});
  }
  return out;
}

// A mark across the split point goes to both sides, with the right part counted from 0. Splitting
// 2 to 8 at 5 gives 2 to 5 and 0 to 3.
std::pair<Marks, Marks> split(const Marks& marks, std::size_t at) {
  Marks left, right;
  for (const Mark& mark : marks) {
    const auto& r = mark.range;
    if (r.start < at) left.push_back({{r.start, std::min(r.end, at)}, mark.emphasis});
    if (r.end > at) {
      right.push_back({{r.start < at ? 0 : r.start - at, r.end - at}, mark.emphasis});
    }
  }
  return {std::move(left), std::move(right)};
}

Marks runs(std::size_t n, const Marks& marks) {
  if (marks.empty()) {
    if (n == 0) return {};
    return {Mark{{0, n}, {}}};
  }
  Marks out;
  for (const Mark& piece : pieces(n, marks, nullptr)) {
    // The sweep cuts at the ends of each mark even where the style stays the same, so equal
    // neighbours are merged here.
    if (!out.empty() && out.back().emphasis == piece.emphasis &&
        out.back().range.end == piece.range.start) {
      out.back().range.end = piece.range.end;
    } else {
      out.push_back(piece);
    }
  }
  return out;
}

// An empty or reversed range counts as not covered. Otherwise each piece inside the range must
// have all the wanted styles, though different marks may supply them.
bool covers(const Marks& marks, std::size_t n, text::Range range, Emphasis wanted) {
  if (range.start >= range.end) return false;
  for (const Mark& piece : segments(n, marks, range)) {
    if (!inside(piece, range)) continue;
    if ((wanted.bold && !piece.emphasis.bold) || (wanted.italic && !piece.emphasis.italic) ||
        (wanted.underline && !piece.emphasis.underline)) {
      return false;
    }
  }
  return true;
}

// Ranges are half-open, so a position on a border takes the style of the run after it, and a
// position at or past `n` is plain.
Emphasis at(const Marks& marks, std::size_t n, std::size_t position) {
  for (const Mark& run : runs(n, marks)) {
    if (run.range.start <= position && position < run.range.end) return run.emphasis;
  }
  return {};
}

}  // namespace vorlan_core::emphasis
