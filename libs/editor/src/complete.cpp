// Completion of headings, cues and transitions from fixed tables and from
// the rest of the script.
#include <vorlan_editor/complete.hpp>

#include <vorlan_core/lang.hpp>

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <utility>

namespace vorlan_editor::complete {

namespace text = vorlan_core::text;
namespace lang = vorlan_core::lang;
using vorlan_core::element::ElementKind;
using vorlan_core::lang::Keyword;
using vorlan_core::script::Script;

namespace {

// Order matters here: prefix_len takes the first entry that fits, so "INT./EXT" must stand before
// "INT". Otherwise "INT./EXT. HOUSE" would stop after "INT." and leave "/EXT. HOUSE" as the place.
constexpr std::array<std::string_view, 9> kRecognisedPrefixes = {
    "INT./EXT", "INT/EXT", "I/E", "INT", "EXT", "EST", "اندرونی/بیرونی", "اندرونی", "بیرونی"};
constexpr std::array<std::string_view, 4> kEnglishPrefixes = {"INT. ", "EXT. ", "INT./EXT. ",
                                                              "I/E. "};
constexpr std::array<std::string_view, 3> kUrduPrefixes = {"اندرونی۔ ", "بیرونی۔ ",
                                                           "اندرونی/بیرونی۔ "};
constexpr std::array<std::string_view, 10> kEnglishTimes = {
    "DAY",  "NIGHT", "MORNING",    "EVENING", "AFTERNOON",
    "DAWN", "DUSK",  "CONTINUOUS", "LATER",   "MOMENTS LATER"};
constexpr std::array<std::string_view, 7> kUrduTimes = {"دن",    "رات",   "صبح",        "شام",
                                                        "دوپہر", "مسلسل", "کچھ دیر بعد"};
constexpr std::array<std::string_view, 9> kTransitions = {
    "CUT TO:",       "FADE OUT.",      "FADE IN:", "DISSOLVE TO:", "SMASH CUT TO:",
    "MATCH CUT TO:", "FADE TO BLACK.", "کٹ:",      "فیڈ آؤٹ۔"};
// The place keywords in the order they are tried, both for offering a prefix and for recognising
// one.
constexpr std::array<Keyword, 3> kPlaceKeywords = {Keyword::Interior, Keyword::Exterior,
                                                   Keyword::InteriorExterior};
constexpr std::string_view kUrduFullStop = "۔";

bool is_rtl(std::string_view s) {
  return lang::detect_direction(s) == lang::Direction::RightToLeft;
}

// The characters that may follow a prefix word: a space, a Latin full stop or the full stop U+06D4
// used in Urdu.
bool ends_prefix(char32_t c) {
  return c == U' ' || c == U'.' || c == U'\u06D4';
}

// The bytes of the run of prefix-ending characters from `at`.
std::size_t ending_run(std::string_view t, std::size_t at) {
  std::size_t end = at;
  while (end < t.size()) {
    // text::next moves its offset past the character it reads, so it works on a copy; `end`
    // follows only once that character is known to belong to the run. In "INT. HOUSE" the run from
    // 3 is ". ", 2 bytes.
    std::size_t next = end;
    if (!ends_prefix(text::next(t, next))) break;
    end = next;
  }
  return end - at;
}

// Strips trailing full stops of both scripts in any mixture until none is left. A word made only
// of full stops comes back empty, which prefix_len has to skip.
std::string_view without_full_stops(std::string_view word) {
  for (;;) {
    if (word.ends_with('.')) {
      word.remove_suffix(1);
    } else if (word.ends_with(kUrduFullStop)) {
      word.remove_suffix(kUrduFullStop.size());
    } else {
      return word;
    }
  }
}

// The cast is needed because char may be signed, which would make the bytes of a multi-byte UTF-8
// character negative and so less than 0x80.
bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The matching rule: a candidate whose small letters start with what was
// typed and add something to it, once per spelling, at most six. A candidate
// that is what was typed is no offer, but makes it a whole entry.
struct Offers {
  std::string typed;  // in small letters
  std::vector<std::string> offered;
  // The small-letter form of each entry in `offered`, in step with it, so that spellings differing
  // only in case count as one.
  std::vector<std::string> lowered;
  bool exact = false;

  explicit Offers(std::string typed_lower) : typed(std::move(typed_lower)) {}
  bool full() const { return offered.size() >= kMaxSuggestions; }
  // `entry`: the candidate without what it adds after the word (a place's separator).
  void consider(std::string_view candidate, std::string_view entry = {}) {
    std::string low = text::to_lower(candidate);
    // Trailing blanks are ignored when testing for a whole entry, but not in the prefix test
    // below: there a typed space has to be matched by the candidate.
    const auto typed_word = text::trim_end(typed);
    // Tested before full(), so that a whole entry is still noticed when the list already holds its
    // six.
    if (text::trim_end(low) == typed_word ||
        (!entry.empty() && text::trim_end(text::to_lower(entry)) == typed_word)) {
      exact = true;
      return;
    }
    if (full() || !low.starts_with(typed)) return;
    if (std::find(lowered.begin(), lowered.end(), low) != lowered.end()) return;
    offered.emplace_back(candidate);
    lowered.push_back(std::move(low));
  }
};

// With nothing to offer there is no completion at all, and `exact` is dropped with it. The pair
// {start, caret} is the stretch of the block's text that was matched.
std::optional<Completion> result(std::vector<std::string> offered, std::size_t block,
                                 std::size_t start, std::size_t caret, bool exact = false) {
  if (offered.empty()) return std::nullopt;
  return Completion{std::move(offered), block, {start, caret}, exact};
}

std::optional<Completion> result(Offers offers, std::size_t block, std::size_t start,
                                 std::size_t caret) {
  return result(std::move(offers.offered), block, start, caret, offers.exact);
}

// Offers the names of the script's other cues, the most used first and ties by first appearance.
// If ALI speaks in blocks 2 and 9 and AMNA in block 5, typing "a" offers ALI and then AMNA.
std::optional<Completion> complete_cue(const Script& script, std::size_t block,
                                       std::string_view t) {
  struct Seen {
    std::size_t count = 0;
    std::size_t first = 0;
  };
  std::map<std::string, Seen> names;
  for (std::size_t i = 0; i < script.blocks.size(); ++i) {
    const auto& b = script.blocks[i];
    // The block being typed in is left out, or its unfinished name would be counted as a name of
    // the script.
    if (i == block || b.kind != ElementKind::Character) continue;
    const std::string_view name = vorlan_core::script::character_name(b.text);
    if (name.empty()) continue;
    // try_emplace leaves an existing entry alone, so `first` stays the earliest block while the
    // count grows. Upper-casing the key joins the spellings of one name.
    auto [it, fresh] = names.try_emplace(text::to_upper(name), Seen{0, i});
    ++it->second.count;
  }
  // The map is ordered by name, so its entries are copied out to be ordered by use. No two names
  // share a `first`, as each block gives one name, so the order has no ties left.
  std::vector<std::pair<std::string, Seen>> sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    if (a.second.count != b.second.count) return a.second.count > b.second.count;
    return a.second.first < b.second.first;
  });
  Offers offers{text::to_lower(text::trim_start(t))};
  for (const auto& entry : sorted) offers.consider(entry.first);
  return result(std::move(offers), block, 0, t.size());
}

// The script's own words for both directions go in before the fixed table. They therefore come
// first in the list, and a table entry with the same spelling is dropped as a repeat.
std::optional<Completion> complete_transition(const Script& script, std::size_t block,
                                              std::string_view t) {
  Offers offers{text::to_lower(t)};
  for (const bool rtl : {false, true}) {
    if (const auto own = script.vocabulary.own(rtl, Keyword::CutTo)) offers.consider(*own);
  }
  for (const auto candidate : kTransitions) offers.consider(candidate);
  return result(std::move(offers), block, 0, t.size());
}

// Offers the start of a heading, the script's own place words before the fixed ones. A
// right-to-left line gets no left-to-right words; in any other line both sorts are considered and
// the typed text decides.
std::optional<Completion> complete_prefix(const Script& script, std::size_t block,
                                          std::string_view t, bool rtl) {
  Offers offers{text::to_lower(t)};
  for (const Keyword keyword : kPlaceKeywords) {
    for (const bool own_rtl : {false, true}) {
      const auto own = script.vocabulary.own(own_rtl, keyword);
      if (!own) continue;
      // The direction is taken from the word itself, not from the slot it is stored in, because it
      // also chooses which full stop is added.
      const bool word_rtl = is_rtl(*own);
      if (rtl && !word_rtl) continue;
      // Full stops are stripped before one is added, so "INT" and "INT." both give "INT. ".
      offers.consider(std::string(without_full_stops(*own)) + (word_rtl ? "۔ " : ". "));
    }
  }
  if (!rtl) {
    for (const auto candidate : kEnglishPrefixes) offers.consider(candidate);
  }
  for (const auto candidate : kUrduPrefixes) offers.consider(candidate);
  return result(std::move(offers), block, 0, t.size());
}

// The last "-" or "–" before `end`, the dash of the separator ending there.
std::size_t dash_before(std::string_view t, std::size_t end) {
  const std::string_view before = t.substr(0, end);
  const auto hyphen = before.rfind('-'), en_dash = before.rfind("–");
  // npos is the largest size_t, so std::max would choose a missing dash over a found one; each
  // missing case is settled first.
  if (hyphen == std::string_view::npos) return en_dash;
  if (en_dash == std::string_view::npos) return hyphen;
  return std::max(hyphen, en_dash);
}

// The place and time of another heading, upper-cased.
struct Gathered {
  // The two lists do not run in step: a heading without a time separator adds a place only. Both
  // may hold empty and repeated entries, which the callers pass over.
  std::vector<std::string> places;
  std::vector<std::string> times;
};

// Reads the other headings of the same direction, in script order. "INT. HOUSE - DAY" has its
// prefix end at 5, its separator end at 13 and its dash at 11, giving the place "HOUSE" and the
// time "DAY".
Gathered gather(const Script& script, std::size_t block, bool rtl) {
  Gathered out;
  for (std::size_t i = 0; i < script.blocks.size(); ++i) {
    const auto& b = script.blocks[i];
    if (i == block || b.kind != ElementKind::SceneHeading || is_rtl(b.text) != rtl) continue;
    const std::string_view t = b.text;
    const auto q = prefix_len(script, t);
    if (!q) continue;
    if (const auto e = time_separator(t, *q)) {
      const std::size_t dash = dash_before(t, *e);
      // The separator was searched for from *q, so its dash lies at or after *q and the
      // subtraction cannot wrap.
      out.places.push_back(text::to_upper(text::trim(t.substr(*q, dash - *q))));
      out.times.push_back(text::to_upper(text::trim(t.substr(*e))));
    } else {
      out.places.push_back(text::to_upper(text::trim(t.substr(*q))));
    }
  }
  return out;
}

// Completes the part of the heading the caret has reached: the prefix while none is recognised,
// the time once a separator follows it, and the place in between. The result starts at that part,
// so what stands before it is untouched.
std::optional<Completion> complete_heading(const Script& script, std::size_t block,
                                           std::string_view t) {
  const bool rtl = is_rtl(t);
  const auto p = prefix_len(script, t);
  if (!p) return complete_prefix(script, block, t, rtl);

  const Gathered gathered = gather(script, block, rtl);
  if (const auto e = time_separator(t, *p)) {
    // Order of preference: times used in other headings, then the script's own words for day and
    // night, then the fixed table.
    std::vector<std::string> candidates = gathered.times;
    for (const Keyword keyword : {Keyword::Day, Keyword::Night}) {
      if (const auto own = script.vocabulary.own(rtl, keyword)) {
        // Upper-cased like the gathered times, because the search for repeats below compares exact
        // spellings.
        candidates.push_back(text::to_upper(*own));
      }
    }
    const std::span<const std::string_view> builtin =
        rtl ? std::span<const std::string_view>(kUrduTimes)
            : std::span<const std::string_view>(kEnglishTimes);
    candidates.insert(candidates.end(), builtin.begin(), builtin.end());

    if (*e == t.size()) {
      // Nothing typed yet: every time, in order, once.
      std::vector<std::string> offered;
      for (auto& candidate : candidates) {
        if (offered.size() >= kMaxSuggestions) break;
        // An empty time (a heading ending in its separator) finishes nothing.
        if (candidate.empty() ||
            std::find(offered.begin(), offered.end(), candidate) != offered.end()) {
          continue;
        }
        offered.push_back(std::move(candidate));
      }
      return result(std::move(offered), block, *e, t.size());
    }
    // After "INT. HOUSE - D" the typed part is "d", which of the English table lets through DAY,
    // DAWN and DUSK.
    Offers offers{text::to_lower(t.substr(*e))};
    for (const auto& candidate : candidates) offers.consider(candidate);
    return result(std::move(offers), block, *e, t.size());
  }

  // An empty typed part is a prefix of every place, so nothing is offered until the place has a
  // first letter.
  if (text::trim(t.substr(*p)).empty()) return std::nullopt;
  Offers offers{text::to_lower(t.substr(*p))};
  for (const auto& place : gathered.places) {
    // The offer carries the separator, so accepting it leads on to the time. The bare place is
    // passed as the entry: with "HOUSE" typed, "HOUSE - " is not offered but sets `exact`, while
    // "HOUSEBOAT - " is still offered.
    if (!place.empty()) offers.consider(place + " - ", place);
  }
  return result(std::move(offers), block, *p, t.size());
}

}  // namespace

// Gives the length in bytes of the heading's prefix with the full stops and spaces after it, or
// nothing. The script's own words are tried before the fixed ones. At least one ending character
// must follow the word, so neither "INT" alone nor "INTO" counts.
std::optional<std::size_t> prefix_len(const Script& script, std::string_view t) {
  for (const Keyword keyword : kPlaceKeywords) {
    for (const bool rtl : {false, true}) {
      const auto own = script.vocabulary.own(rtl, keyword);
      if (!own) continue;
      const std::string_view w = without_full_stops(*own);
      const std::size_t n = w.size();
      // An empty word would fit any text. The length test leaves at least one character for
      // text::next to read, and the boundary test keeps the cut out of the middle of a character.
      if (n == 0 || t.size() <= n || !text::is_boundary(t, n)) continue;
      // Only the first n bytes are folded, and only for the comparison, so n remains an offset
      // into `t` itself.
      if (text::to_upper(t.substr(0, n)) != text::to_upper(w)) continue;
      std::size_t at = n;
      if (!ends_prefix(text::next(t, at))) continue;
      return n + ending_run(t, n);
    }
  }
  for (const std::string_view prefix : kRecognisedPrefixes) {
    const std::size_t n = prefix.size();
    if (t.size() <= n) continue;
    // The English prefixes in any case by ASCII folding: folding the whole
    // text by Unicode could change its byte lengths and put the end inside
    // a character.
    const bool starts = is_ascii(prefix) ? text::equals_ignore_ascii_case(t.substr(0, n), prefix)
                                         : t.starts_with(prefix);
    if (!starts || !text::is_boundary(t, n)) continue;
    std::size_t at = n;
    if (!ends_prefix(text::next(t, at))) continue;
    // For "INT. HOUSE" this is 3 + 2 = 5, the offset of the "H".
    return n + ending_run(t, n);
  }
  return std::nullopt;
}

// Gives the offset just past the first spaced hyphen or en dash at or after `from`, which is where
// the time begins. The earliest one wins, so in "HOUSE - KITCHEN - DAY" the time part is "KITCHEN
// - DAY".
std::optional<std::size_t> time_separator(std::string_view t, std::size_t from) {
  if (from > t.size()) return std::nullopt;
  std::optional<std::size_t> best;
  for (const std::string_view separator : {std::string_view(" - "), std::string_view(" – ")}) {
    const auto at = t.find(separator, from);
    if (at == std::string_view::npos) continue;
    const std::size_t end = at + separator.size();
    if (!best || end < *best) best = end;
  }
  return best;
}

// Offers something only with the caret at the very end of a block that is not blank. The functions
// it calls rely on this when they use t.size() as the caret.
std::optional<Completion> complete(const Script& script, std::size_t block, std::size_t caret) {
  if (block >= script.blocks.size()) return std::nullopt;
  const auto& b = script.blocks[block];
  const std::string_view t = b.text;
  if (caret != t.size() || text::trim(t).empty()) return std::nullopt;
  switch (b.kind) {
    case ElementKind::SceneHeading:
      return complete_heading(script, block, t);
    case ElementKind::Character:
      return complete_cue(script, block, t);
    case ElementKind::Transition:
      return complete_transition(script, block, t);
    // Kinds without completions are named instead of caught by a default, so a compiler that
    // checks switches can point here when a kind is added.
    case ElementKind::Action:
    case ElementKind::Parenthetical:
    case ElementKind::Dialogue:
    case ElementKind::Shot:
    case ElementKind::Centered:
    case ElementKind::Lyric:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vorlan_editor::complete
