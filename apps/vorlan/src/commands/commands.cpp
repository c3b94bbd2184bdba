/*
 * Finds and ranks command bar rows for a typed query. The public filters all go through `ranked`,
 * which prepares the query once, scores each row's title, keywords and title in the other language
 * with `score_chars`, and returns indices in place of rows. Those indices count the commands first
 * and then the scenes, the order in which `Filtered::entry` also looks them up. `matched_chars`
 * repeats the same left-to-right search on a title to give the positions that matched. The rest
 * reads payloads, compares commands and recognises a typed page number.
 */
#include "commands/commands.hpp"

#include <vorlan_core/text.hpp>

#include <algorithm>
#include <limits>

namespace vorlan::commands {
namespace {

namespace text = vorlan_core::text;

// A UTF-8 text has no more characters than bytes, so the reservation is enough.
std::u32string chars_of(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t at = 0; at < s.size();) out.push_back(text::next(s, at));
  return out;
}

// The characters of a text, into `out` (reused from entry to entry, so that scoring a list
// allocates next to nothing).
void chars_into(std::u32string& out, std::string_view s) {
  out.clear();
  for (std::size_t at = 0; at < s.size();) out.push_back(text::next(s, at));
}

// A title as the filters compare it: lower-cased, as characters, into `out`. Most titles are
// ASCII, which lower-cases a byte at a time without the case tables.
void lowered_into(std::u32string& out, std::string_view s) {
  if (std::ranges::any_of(s, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return chars_into(out, text::to_lower(s));
  out.resize(s.size());
  for (std::size_t i = 0; i < s.size(); ++i)
    out[i] = char32_t(s[i] >= 'A' && s[i] <= 'Z' ? s[i] + 32 : s[i]);
}

// The query as the filters compare it: trimmed, lower-cased, as characters.
std::u32string prepared(std::string_view query) {
  return chars_of(text::to_lower(text::trim(query)));
}

// Takes the leftmost match for each query character in turn, without looking for a better one
// later. "np" against "new page" gives 20 for the n at the start, then 10 + 10 - 3 for the p that
// begins a word after three skipped characters, 37 in all; "ne" gives 20 + 25 = 45. A missing
// character means no match, and a blank query scores 0.
std::optional<std::int32_t> score_chars(std::u32string_view t, std::u32string_view q) {
  std::size_t pos = 0;
  std::int32_t total = 0;
  std::optional<std::size_t> previous;
  for (const char32_t c : q) {
    if (text::is_white_space(c)) continue;
    const std::size_t m = t.find(c, pos);
    if (m == std::u32string_view::npos) return std::nullopt;
    const std::size_t skipped = m - pos;
    std::int32_t gain = 20;
    if (m > 0) {
      gain = previous && *previous == m - 1 ? 25 : 10;
      const char32_t before = t[m - 1];
      if (!text::is_alphabetic(before) && !text::is_numeric(before)) gain += 10;
    }
    // The penalty stops at 10, the smallest gain, so a matched character never lowers the total.
    total += gain - std::int32_t(std::min<std::size_t>(skipped, 10));
    pos = m + 1;
    previous = m;
  }
  return total;
}

// `less` is the handicap of a weaker source: 3 for the other language's title, 5 for keywords. No
// match leaves `best` as it was.
void keep_best(std::optional<std::int32_t>& best, std::optional<std::int32_t> candidate,
               std::int32_t less) {
  if (!candidate) return;
  const std::int32_t v = *candidate - less;
  if (!best || v > *best) best = v;
}

// The commands `entries` (with their titles in the other language, `others`), then `scenes`,
// ranked for the query; all of them in list order for a blank one.
std::vector<std::size_t> ranked(const std::vector<Entry>& entries, const std::vector<Entry>* others,
                                std::span<const Entry> scenes, std::string_view query) {
  const std::u32string q = prepared(query);
  std::vector<std::size_t> order;
  const std::size_t n = entries.size() + scenes.size();
  if (q.empty()) {
    order.resize(n);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    return order;
  }
  std::vector<std::pair<std::int32_t, std::size_t>> scored;
  std::u32string t;
  t.reserve(128);
  for (std::size_t i = 0; i < n; ++i) {
    const bool scene = i >= entries.size();
    const Entry& e = scene ? scenes[i - entries.size()] : entries[i];
    std::optional<std::int32_t> best;
    lowered_into(t, e.title);
    keep_best(best, score_chars(t, q), 0);
    // Keywords are not lower-cased here although the query is, so they must be written in lower
    // case to be found.
    if (!e.keywords.empty()) {
      chars_into(t, e.keywords);
      keep_best(best, score_chars(t, q), 5);
    }
    // The other list is read at the same index, and the code is checked because a row there may be
    // a different command. Scenes have no second title.
    if (!scene && others && i < others->size() && same_command((*others)[i].code, e.code)) {
      lowered_into(t, (*others)[i].title);
      keep_best(best, score_chars(t, q), 3);
    }
    if (best) scored.emplace_back(*best, i);
  }
  // Stability keeps equal scores in list order, commands ahead of scenes.
  std::ranges::stable_sort(scored, [](const auto& a, const auto& b) { return a.first > b.first; });
  order.reserve(scored.size());
  for (const auto& [s, i] : scored) order.push_back(i);
  return order;
}

template <class T>
T payload_or(const Payload& p) {
  // A payload of another type, or none, reads as zero instead of throwing.
  if (const T* v = std::get_if<T>(&p)) return *v;
  return T{};
}

}  // namespace

std::uint8_t Code::byte_value() const {
  return payload_or<std::uint8_t>(payload);
}
std::int64_t Code::int_value() const {
  return payload_or<std::int64_t>(payload);
}
Flags Code::flags() const {
  return payload_or<Flags>(payload);
}
SprintRun Code::sprint_run() const {
  return payload_or<SprintRun>(payload);
}
std::uint32_t Code::page_number() const {
  return payload_or<PageNumber>(payload).number;
}

bool same_command(const Code& a, const Code& b) {
  if (a.op != b.op) return false;
  // Two stops are the same command whatever their minutes; two starts must agree on them.
  if (a.op == 46) {
    const SprintRun x = a.sprint_run(), y = b.sprint_run();
    return x.start == y.start && (!x.start || x.minutes == y.minutes);
  }
  return a.payload == b.payload;
}

// Uses both texts as given, without the trimming and lower-casing that the filters do.
std::optional<std::int32_t> score(std::string_view t, std::string_view query) {
  return score_chars(chars_of(t), chars_of(query));
}

std::vector<std::size_t> filter(const std::vector<Entry>& entries, std::string_view query) {
  return ranked(entries, nullptr, {}, query);
}

std::vector<std::size_t> filter_with(const std::vector<Entry>& entries,
                                     const std::vector<Entry>& others, std::string_view query) {
  return ranked(entries, &others, {}, query);
}

std::vector<std::size_t> filter_with_scenes(const std::vector<Entry>& entries,
                                            const std::vector<Entry>* others,
                                            std::span<const Entry> scenes, std::string_view query) {
  return ranked(entries, others, scenes, query);
}

std::size_t Filtered::size() const {
  return entries.size() + (scenes ? scenes->entries.size() : 0) + (page ? 1 : 0);
}

// Commands come first, then scenes, then the page row. `i` must be below size(), since the last
// line takes the page to be present.
const Entry& Filtered::entry(std::size_t i) const {
  if (i < entries.size()) return entries[i];
  i -= entries.size();
  if (scenes && i < scenes->entries.size()) return scenes->entries[i];
  return *page;
}

// Positions count characters, not bytes. A blank query gives nothing, and so does a row found only
// by its keywords or its other title.
std::optional<std::vector<std::size_t>> matched_chars(std::string_view title,
                                                      std::string_view query) {
  // Each character stands for the first character of its lower case, so that positions stay
  // those of the title even where lower-casing lengthens the text.
  std::u32string t;
  for (std::size_t at = 0; at < title.size();) {
    const std::size_t start = at;
    const char32_t c = text::next(title, at);
    if (c < 0x80) {
      t.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
      continue;
    }
    const std::string lower = text::to_lower(title.substr(start, at - start));
    std::size_t first = 0;
    t.push_back(lower.empty() ? c : text::next(lower, first));
  }
  std::vector<std::size_t> found;
  std::size_t pos = 0;
  for (const char32_t c : prepared(query)) {
    if (text::is_white_space(c)) continue;
    const std::size_t m = t.find(c, pos);
    if (m == std::u32string::npos) return std::nullopt;
    found.push_back(m);
    pos = m + 1;
  }
  if (found.empty()) return std::nullopt;
  return found;
}

// Skips leading page marks, dots and spaces, then wants digits to the end: "p. 12" gives 12, while
// "p" and "12a" give nothing.
std::optional<std::uint32_t> page_number(std::string_view query) {
  const std::u32string q = chars_of(text::trim(query));
  std::size_t i = 0;
  while (i < q.size() &&
         (q[i] == U'p' || q[i] == U'P' || q[i] == U'.' || q[i] == U' ' || q[i] == U'\u0635'))
    ++i;
  if (i == q.size()) return std::nullopt;
  std::uint64_t n = 0;
  for (; i < q.size(); ++i) {
    char32_t c = q[i];
    // Both Arabic digit ranges are mapped to ASCII, so U+06F5 becomes '5'.
    if (c >= 0x0660 && c <= 0x0669) c = U'0' + (c - 0x0660);
    if (c >= 0x06F0 && c <= 0x06F9) c = U'0' + (c - 0x06F0);
    if (c < U'0' || c > U'9') return std::nullopt;
    n = n * 10 + (c - U'0');
    // Checked after each digit, which keeps `n` small enough that the next multiplication cannot
    // overflow 64 bits.
    if (n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  if (n == 0) return std::nullopt;
  return std::uint32_t(n);
}

}  // namespace vorlan::commands
