#include <vorlan_layout/display.hpp>

#include <vorlan_core/text.hpp>

#include <algorithm>

namespace vorlan_layout::display {

namespace text = vorlan_core::text;
using vorlan_core::emphasis::Marks;

namespace {

constexpr std::size_t kMark = 3;  // bytes of the direction mark

std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < s.size(); ++n) text::next(s, at);
  return n;
}

// The full upper-case mapping of the character text[start..end).
std::string upper_of(std::string_view character) {
  const unsigned char c = static_cast<unsigned char>(character[0]);
  if (character.size() == 1 && c < 0x80) {
    return std::string(1, c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : character[0]);
  }
  std::size_t at = 0;
  if (text::next(character, at) == U'\uFFFD' && character != "\uFFFD") {
    return std::string(character);  // a stray byte stays as it is
  }
  return text::to_upper(character);
}

// Where shown text resumes after a source offset: the last pair at it. A range of drama pieces
// ends with a pair of its own before what follows it (inserted or hidden), so a mark that starts
// there begins at the next shown text, while one that ends there stops at the range's end.
std::size_t shown_after(const DisplayMap& map, std::size_t source) {
  source = std::min(source, map.source_len);
  if (map.pairs.empty()) return source + kMark;
  auto it = std::upper_bound(map.pairs.begin(), map.pairs.end(), source,
                             [](std::size_t s, const OffsetPair& p) { return s < p.source; });
  if (it != map.pairs.begin() && std::prev(it)->source == source) return std::prev(it)->shown;
  return map.to_display(source);
}

Marks map_marks(const Marks& marks, const DisplayMap& map) {
  Marks out;
  out.reserve(marks.size());
  for (const auto& mark : marks) {
    const std::size_t start = shown_after(map, mark.range.start) - kMark;
    const std::size_t end = map.to_display(mark.range.end) - kMark;
    out.push_back({{start, std::max(start, end)}, mark.emphasis});
  }
  return out;
}

}  // namespace

std::size_t DisplayMap::to_display(std::size_t source) const {
  source = std::min(source, source_len);
  if (pairs.empty()) return source + kMark;
  auto it = std::lower_bound(pairs.begin(), pairs.end(), source,
                             [](const OffsetPair& p, std::size_t s) { return p.source < s; });
  if (it != pairs.end() && it->source == source) return it->shown;
  if (it == pairs.begin()) return it->shown;
  return std::prev(it)->shown;
}

std::size_t DisplayMap::to_source(std::size_t shown) const {
  if (pairs.empty()) return std::min(shown < kMark ? 0 : shown - kMark, source_len);
  auto it = std::upper_bound(pairs.begin(), pairs.end(), shown,
                             [](std::size_t s, const OffsetPair& p) { return s < p.shown; });
  if (it == pairs.begin()) return 0;
  return std::prev(it)->source;
}

std::ostream& operator<<(std::ostream& out, const OffsetPair& pair) {
  return out << "(" << pair.source << "," << pair.shown << ")";
}

Shown display_as_stored(std::string_view source, const Marks& marks) {
  Shown out;
  out.map.source_len = source.size();
  out.marks = map_marks(marks, out.map);
  return out;
}

Shown display_text(std::string_view source, const Marks& marks, bool upper,
                   std::optional<std::string_view> suffix) {
  Shown out;
  out.map.source_len = source.size();
  if (!upper) {
    out = display_as_stored(source, marks);
    out.text = std::string(source);
  } else {
    bool identity = true;
    out.text.reserve(source.size());
    for (std::size_t at = 0; at < source.size();) {
      const std::size_t start = at;
      text::next(source, at);
      const std::string_view character = source.substr(start, at - start);
      out.map.pairs.push_back({start, out.text.size() + kMark});
      const std::string mapped = upper_of(character);
      if (identity && (mapped.size() != character.size() || code_points(mapped) != 1)) {
        identity = false;
      }
      out.text += mapped;
    }
    out.map.pairs.push_back({source.size(), out.text.size() + kMark});
    // A layout keeps one map a block: an identity map gives its room back, and another keeps
    // no more than its pairs.
    if (identity || source.empty()) out.map.pairs.clear();
    out.map.pairs.shrink_to_fit();
    out.marks = map_marks(marks, out.map);
  }
  if (suffix) {
    out.text += ' ';
    out.text += *suffix;
  }
  return out;
}

Shown display_pieces(std::string_view source, const Marks& marks,
                     const vorlan_core::drama::Pieces& pieces) {
  Shown out;
  out.map.source_len = source.size();
  auto& pairs = out.map.pairs;
  auto record = [&](std::size_t at) {
    const OffsetPair pair{at, out.text.size() + kMark};
    if (pairs.empty() || pairs.back() != pair) pairs.push_back(pair);
  };
  // Every character from `from` to `to` gets a pair at the current shown end;
  // shown ones are appended as well.
  auto walk = [&](std::size_t from, std::size_t to, bool show) {
    for (std::size_t at = from; at < to;) {
      const std::size_t start = at;
      text::next(source, at);
      record(start);
      if (show) out.text.append(source.substr(start, at - start));
    }
  };
  std::size_t p = 0;
  for (const auto& piece : pieces) {
    if (const auto* insert = std::get_if<vorlan_core::drama::Insert>(&piece)) {
      out.text += insert->text;
      continue;
    }
    const auto& range = std::get<vorlan_core::drama::Text>(piece).range;
    const std::size_t a = text::floor_boundary(source, std::max(range.start, p));
    walk(p, a, false);
    const std::size_t b = text::floor_boundary(source, range.end);
    walk(std::max(a, p), b, true);
    p = std::max({p, a, b});
    // The end of a shown range keeps a place of its own before whatever follows it (an
    // inserted label or colon, hidden text), so the caret can stand after the range's last
    // letter and what is typed there joins it.
    record(p);
  }
  walk(p, source.size(), false);
  record(source.size());
  pairs.shrink_to_fit();
  out.marks = map_marks(marks, out.map);
  return out;
}

}  // namespace vorlan_layout::display
