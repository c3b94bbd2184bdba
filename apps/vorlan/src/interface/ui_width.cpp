// Measured line widths with their per-thread cache, the one-line label that is
// cut at its end, and right-to-left line breaking by estimated or measured widths.
#include <bit>
#include <unordered_map>

#include <unicode/uchar.h>
#include <toolkit/text.hpp>

#include "interface/ui.hpp"
#include "interface/ui_detail.hpp"

namespace vorlan::ui {
namespace {

using detail::for_each_char;

struct Key {
  std::string text;
  std::uint32_t size_bits = 0;  // compared bit for bit
  bool strong = false;
  friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.text);
    h ^= (std::size_t(k.size_bits) << 1 | std::size_t(k.strong)) + 0x9E3779B97F4A7C15ull +
         (h << 6) + (h >> 2);
    return h;
  }
};

constexpr std::size_t kCacheLimit = 4096;

std::unordered_map<Key, float, KeyHash>& widths() {
  thread_local std::unordered_map<Key, float, KeyHash> cache;
  return cache;
}

float measure(std::string_view text, bool strong, float size) {
  const Font font = figtree(strong ? toolkit::Weight::Semibold : toolkit::Weight::Normal);
  bool arabic_first = false, decided = false;
  for_each_char(text, [&](char32_t c, std::size_t, std::size_t) {
    if (decided || !is_alphanumeric(c)) return;
    decided = true;
    arabic_first = is_arabic_script(c);
  });
  const std::string shown =
      arabic_first ? std::string(kThinSpace) + std::string(text) : std::string(text);
  float width = 0;
  for (const Span& span : script_spans(shown, font, size)) {
    // Each run alone, so joining across a run boundary is not part of the estimate.
    toolkit::TextSpec spec{.spans = {toolkit::Span{.text = span.text}},
                           .font = span.font.value_or(font),
                           .size = span.size.value_or(size),
                           .line_height = 1.3f,
                           .wrapping = Wrapping::None};
    width += toolkit::Paragraph::shape(spec, std::string(kFigtree))->size().width;
  }
  return width;
}

// Measured breaks of whole texts, by text, wrap width and size: a paragraph's candidate lines
// are measured once, when it is first broken, and kept out of the width cache, which they would
// otherwise fill (and clear) with lines no one shows.
struct BreakKey {
  std::string text;
  std::uint32_t width_bits = 0;
  std::uint32_t size_bits = 0;
  friend bool operator==(const BreakKey&, const BreakKey&) = default;
};

struct BreakKeyHash {
  std::size_t operator()(const BreakKey& k) const {
    std::size_t h = std::hash<std::string>{}(k.text);
    h ^= (std::size_t(k.width_bits) << 32 | k.size_bits) + 0x9E3779B97F4A7C15ull + (h << 6) +
         (h >> 2);
    return h;
  }
};

constexpr std::size_t kBreaksLimit = 4096;

std::unordered_map<BreakKey, std::string, BreakKeyHash>& breaks() {
  thread_local std::unordered_map<BreakKey, std::string, BreakKeyHash> cache;
  return cache;
}

bool is_zero_width(char32_t c) {
  return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x200B && c <= 0x200F);
}

}  // namespace

float line_width(std::string_view text, bool strong, float size) {
  Key key{std::string(text), std::bit_cast<std::uint32_t>(size), strong};
  if (auto it = widths().find(key); it != widths().end()) return it->second;
  const float width = measure(text, strong, size);
  auto& cache = widths();
  if (cache.size() > kCacheLimit) cache.clear();
  cache.emplace(std::move(key), width);
  return width;
}

std::size_t width_cache_size() {
  return widths().size();
}

std::size_t break_cache_size() {
  return breaks().size();
}

std::pair<Element, std::optional<Direction>> start_line(bool side, std::string_view text,
                                                        Color colour, bool strong_flag, float size,
                                                        float width) {
  const Direction d = vorlan_core::lang::detect_direction(text);
  if (line_width(text, strong_flag, size) <= width)
    return {aligned(side, any_script(text, colour, strong_flag, size)), std::nullopt};

  const bool rtl = d == Direction::RightToLeft;
  const auto align = rtl ? toolkit::TextAlign::Right : toolkit::TextAlign::Left;
  Element line =
      is_mixed(text)
          ? mixed_text(text, colour,
                       figtree(strong_flag ? toolkit::Weight::Semibold : toolkit::Weight::Normal),
                       Wrapping::None, size)
          : (strong_flag ? strong(text, colour, size) : label(text, colour, size));
  auto& props = text_data(line).props;
  props.wrapping = Wrapping::None;
  props.width = toolkit::Fill;
  props.align_x = align;
  return {toolkit::container(std::move(line), {.width = toolkit::Fill, .clip = true}),
          rtl ? Direction::RightToLeft : Direction::LeftToRight};
}

std::string cut_in_reading_order(std::string_view text, bool strong_flag, float size, float width) {
  if (line_width(text, strong_flag, size) <= width) return std::string(text);
  std::vector<std::size_t> starts;  // where each character begins
  for_each_char(text, [&](char32_t, std::size_t at, std::size_t) { starts.push_back(at); });
  const auto cut_at = [&](std::size_t n) {
    std::string out(text.substr(0, n));
    // No separator is left hanging before the "…".
    for (bool trimmed = true; trimmed;) {
      trimmed = false;
      for (const std::string_view end : {" ", "\u00B7", "\u060C"})
        if (out.ends_with(end)) {
          out.resize(out.size() - end.size());
          trimmed = true;
        }
    }
    int open = 0;
    for_each_char(out, [&](char32_t c, std::size_t, std::size_t) {
      if (c >= 0x2066 && c <= 0x2068) ++open;
      if (c == 0x2069 && open > 0) --open;
    });
    out += "\u2026";
    for (; open > 0; --open) out += "\u2069";
    return out;
  };
  // The widths grow with the length kept: the longest that fits, found by halves (none kept
  // when not even one character does).
  std::size_t lo = 0, hi = starts.size() - 1;
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    if (measure(cut_at(starts[mid]), strong_flag, size) <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  return cut_at(starts[lo]);
}

std::string break_rtl_lines(std::string_view text, float max_width, float size, LineWidths by) {
  if (by == LineWidths::Measured) {
    BreakKey key{std::string(text), std::bit_cast<std::uint32_t>(max_width),
                 std::bit_cast<std::uint32_t>(size)};
    auto& cache = breaks();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string broken = break_rtl_lines(text, max_width, size, LineWidths::Uncached);
    if (cache.size() >= kBreaksLimit) cache.clear();
    cache.emplace(std::move(key), broken);
    return broken;
  }
  const float u = urdu_size(size);
  const float arabic = 0.42f * u, other = 0.62f * size, space = 0.8f * 0.42f * u;
  std::string out;
  const auto finish = [&](const std::string& line) {
    if (!out.empty()) out += '\n';
    out += kRlm;
    out += line;
  };
  // The width of a line of words joined by single spaces.
  const auto width_of = [&](std::string_view line) {
    if (by == LineWidths::Uncached) return measure(line, false, size);
    float width = 0;
    for_each_char(line, [&](char32_t c, std::size_t, std::size_t) {
      width += c == ' ' ? space : is_zero_width(c) ? 0 : is_arabic_script(c) ? arabic : other;
    });
    return width;
  };
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    const std::string_view para =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::string held, line, word;  // held: the line before the one being filled
    const auto place_word = [&] {
      if (word.empty()) return;
      if (line.empty()) {
        line = std::move(word);
      } else if (const std::string longer = line + ' ' + word; width_of(longer) > max_width) {
        if (!held.empty()) finish(held);
        held = std::move(line);
        line = std::move(word);
      } else {
        line = longer;
      }
      word.clear();
    };
    for_each_char(para, [&](char32_t c, std::size_t at, std::size_t length) {
      if (u_isUWhiteSpace(UChar32(c))) {
        place_word();
        return;
      }
      word.append(para.substr(at, length));
    });
    place_word();
    // A paragraph does not end in a lone word: the line before gives it its last word when
    // that line keeps two and the pair fits.
    if (const std::size_t gap = held.rfind(' ');
        gap != std::string::npos && line.find(' ') == std::string::npos && held.find(' ') < gap) {
      const std::string pair = held.substr(gap + 1) + ' ' + line;
      if (width_of(pair) <= max_width) {
        line = pair;
        held.resize(gap);
      }
    }
    if (!held.empty()) finish(held);
    finish(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace vorlan::ui
