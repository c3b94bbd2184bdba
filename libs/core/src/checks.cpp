/*
 * Looks through a script for timing, length, cue and naming oddities and returns them as findings,
 * each tied to a block index. `check` first works out the next non-blank block after every block
 * and lends that table to the heading and block passes. A third pass compares character names
 * taken from the script's statistics. All three append to one list, which is sorted by block at
 * the end, so no pass has to care about the order of its own output.
 */
#include <vorlan_core/checks.hpp>

#include <vorlan_core/heading.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_core/stats.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace vorlan_core::checks {
namespace {

using namespace std::string_view_literals;
using element::ElementKind;
using script::Script;

constexpr std::uint64_t kLongSpeechWords = 80;  // more than this is long
constexpr float kLongScenePages = 5.0f;         // more than this is long
constexpr std::size_t kShortestNameKey = 4;     // characters

// Classes of the time of day, in the order they are tested (so "SUNDAY
// MORNING" is morning): dawn 0 < morning 1 < day 2 < afternoon 3 <
// evening 4 < night 5.
struct TimeClass {
  int order;
  std::array<std::string_view, 5> words;  // empty entries unused
};
constexpr std::array<TimeClass, 6> kTimeClasses = {{
    {0, {"DAWN"sv, "SUNRISE"sv, "فجر"sv, "سحر"sv}},
    {1, {"MORNING"sv, "صبح"sv}},
    {3, {"AFTERNOON"sv, "دوپہر"sv, "سہ پہر"sv}},
    {4, {"EVENING"sv, "DUSK"sv, "SUNSET"sv, "شام"sv, "مغرب"sv}},
    {5, {"NIGHT"sv, "رات"sv}},
    {2, {"DAY"sv, "دن"sv}},
}};

// Searches for substrings, so "MIDNIGHT" counts as night, and "DAY FOR NIGHT" is night too because
// that row is tested before DAY. A time without a listed word, such as "CONTINUOUS", gives nothing
// and takes no part in the order check.
std::optional<int> time_class(std::string_view time) {
  const std::string upper = text::to_upper(text::trim(time));
  for (const TimeClass& c : kTimeClasses) {
    for (const std::string_view word : c.words) {
      // Rows with fewer than five words are padded with empty views, and an empty view is found in
      // every string, so without this test the first row would match any time.
      if (!word.empty() && upper.find(word) != std::string::npos) return c.order;
    }
  }
  return std::nullopt;
}

bool is_blank(const script::Block& block) {
  return text::trim(block.text).empty();
}

// For each block, the index of the first later block that is not blank.
std::vector<std::optional<std::size_t>> next_filled(const Script& script) {
  std::vector<std::optional<std::size_t>> out(script.blocks.size());
  std::optional<std::size_t> next;
  for (std::size_t i = script.blocks.size(); i-- > 0;) {
    // Stored before the block itself is looked at, so a block never points to itself. Filled,
    // blank, filled gives 2, 2, none.
    out[i] = next;
    if (!is_blank(script.blocks[i])) next = i;
  }
  return out;
}

void heading_pass(const Script& script, std::span<const float> lengths,
                  const std::vector<std::optional<std::size_t>>& next, std::vector<Finding>& out) {
  const auto days = script.story_days();
  const bool any_day = std::any_of(days.begin(), days.end(), [](const auto& d) { return d; });
  struct Previous {
    int order;
    std::uint16_t day;
  };
  std::optional<Previous> previous;
  // Counts headings, blank ones included, because `days` and `lengths` are indexed by scene while
  // findings carry block indices.
  std::size_t s = 0;
  for (std::size_t h = 0; h < script.blocks.size(); ++h) {
    const auto& block = script.blocks[h];
    if (block.kind != ElementKind::SceneHeading) continue;
    const std::size_t scene = s++;
    const std::string_view trimmed = text::trim(block.text);
    const auto parts = heading::parts_in(trimmed, script.vocabulary);
    const bool has_time = parts && parts->time && !text::trim(*parts->time).empty();
    const std::optional<int> order = has_time ? time_class(*parts->time) : std::nullopt;

    if (any_day && scene < days.size() && order && days[scene]) {
      // Night (5) followed by morning (1) on the same story day is reported; the same pair on
      // different days is not.
      const std::uint16_t day = *days[scene];
      // A heading that sets its own story day starts the day afresh.
      if (previous && previous->order > *order && previous->day == day && !block.story_day) {
        out.push_back(TimeGoesBack{h, day});
      }
      // Updated after a finding as well, so each heading is compared with the nearest earlier one
      // that has both a known time and a day. Headings lacking either are passed over and leave it
      // alone.
      previous = Previous{*order, day};
    }
    if (parts && !parts->location.empty() && !has_time) out.push_back(NoTimeOfDay{h});
    // Blank blocks do not count as content, since `next` skips them. A scene at the very end with
    // nothing filled after it is empty too.
    if (!trimmed.empty() &&
        (!next[h] || script.blocks[*next[h]].kind == ElementKind::SceneHeading)) {
      out.push_back(EmptyScene{h});
    }
    // `lengths` may hold fewer entries than there are scenes; scenes beyond it go unmeasured.
    if (scene < lengths.size() && lengths[scene] > kLongScenePages) {
      out.push_back(LongScene{h, lengths[scene]});
    }
  }
}

// Keeps at most one open speech, which gathers the words of its Dialogue and Lyric blocks.
// Parentheticals neither add words nor end it; the next cue, or any block outside a speech, does.
void block_pass(const Script& script, const std::vector<std::optional<std::size_t>>& next,
                std::vector<Finding>& out) {
  struct Open {
    std::string name;
    std::uint64_t words = 0;
    std::size_t cue = 0;
  };
  std::optional<Open> open;
  const auto close = [&] {
    if (open && open->words > kLongSpeechWords) {
      // Filed under the cue, although it is only known once the speech ends, so it can land in the
      // list after findings of later blocks.
      out.push_back(LongSpeech{open->cue, open->name, open->words});
    }
    open.reset();
  };
  const auto next_kind = [&](std::size_t i) -> std::optional<ElementKind> {
    if (!next[i]) return std::nullopt;
    return script.blocks[*next[i]].kind;
  };

  for (std::size_t i = 0; i < script.blocks.size(); ++i) {
    const auto& block = script.blocks[i];
    switch (block.kind) {
      case ElementKind::Character: {
        close();
        const std::string_view name = script.who(block.text);
        // The earlier speech is already closed here, so lines after a nameless cue are counted for
        // nobody.
        if (name.empty()) break;
        const auto after = next_kind(i);
        const bool has_lines =
            after && (*after == ElementKind::Parenthetical || *after == ElementKind::Dialogue ||
                      *after == ElementKind::Lyric);
        if (!has_lines) out.push_back(CueWithoutLines{i, std::string(name)});
        open = Open{std::string(name), 0, i};
        break;
      }
      case ElementKind::Parenthetical: {
        const auto after = next_kind(i);
        const bool qualifies =
            after && (*after == ElementKind::Dialogue || *after == ElementKind::Lyric);
        // A parenthetical followed by another parenthetical is reported as well, since only
        // Dialogue or Lyric qualifies.
        if (!qualifies && !is_blank(block)) out.push_back(LoneParenthetical{i});
        break;
      }
      case ElementKind::Dialogue:
      case ElementKind::Lyric:
        if (open) open->words += text::word_count(block.text);
        break;
      case ElementKind::SceneHeading:
      case ElementKind::Action:
      case ElementKind::Transition:
      case ElementKind::Shot:
      case ElementKind::Centered:
        close();
        break;
    }
  }
  // Ends a speech that runs to the last block, which nothing else would close.
  close();
}

// The letters and digits of a name in upper case, without any extension or
// dual marker and without Arabic vowel marks.
std::u32string name_key(std::string_view name) {
  // Without a parenthesis `find` gives npos and `substr` keeps the whole name. "Dr. Anna-2 (V.O.)"
  // ends up as DRANNA2.
  const auto paren = name.find('(');
  std::string_view base = text::trim(name.substr(0, paren));
  while (base.ends_with('^')) base.remove_suffix(1);
  const std::string upper = text::to_upper(text::trim(base));
  std::u32string key;
  for (std::size_t at = 0; at < upper.size();) {
    const char32_t c = text::next(upper, at);
    const bool mark = (c >= 0x064B && c <= 0x065F) || c == 0x0670;
    // Marks are tested separately because Unicode counts many of them as alphabetic; a name typed
    // with vowel marks thus gets the same key as one without.
    if (!mark && (text::is_alphabetic(c) || text::is_numeric(c))) key.push_back(c);
  }
  return key;
}

bool is_arabic_key(const std::u32string& key) {
  return std::any_of(key.begin(), key.end(), [](char32_t c) { return c >= 0x0600 && c <= 0x06FF; });
}

// Equal, one character different, or one character more in the longer key.
bool are_forms_of_one_name(const std::u32string& a, const std::u32string& b) {
  if (a.size() == b.size()) {
    std::size_t differ = 0;
    // Stops at the second difference. Two swapped letters already make two, so BRAIN and BRIAN are
    // not forms of one name.
    for (std::size_t k = 0; k < a.size() && differ < 2; ++k) differ += a[k] != b[k];
    return differ <= 1;
  }
  const std::u32string& longer = a.size() > b.size() ? a : b;
  const std::u32string& shorter = a.size() > b.size() ? b : a;
  if (longer.size() - shorter.size() != 1) return false;
  const auto first = std::mismatch(shorter.begin(), shorter.end(), longer.begin());
  return std::equal(first.first, shorter.end(), first.second + 1);
}

// Compares every pair once. The list comes sorted by speeches, descending, so `i` speaks at least
// as often as `j`: the finding sits at the first cue of the less frequent name and gives the other
// as its counterpart.
void name_pass(const Script& script, std::vector<Finding>& out) {
  const auto characters = stats::characters(script);
  std::vector<std::u32string> keys;
  std::vector<bool> arabic;
  keys.reserve(characters.size());
  for (const auto& c : characters) {
    keys.push_back(name_key(c.name));
    arabic.push_back(is_arabic_key(keys.back()));
  }
  for (std::size_t j = 0; j < characters.size(); ++j) {
    for (std::size_t i = 0; i < j; ++i) {
      if (arabic[i] != arabic[j]) continue;
      // One changed letter means little in a short name: TIM and TOM are never compared, nor are
      // ANN and ANNA, as the shorter key decides.
      if (std::min(keys[i].size(), keys[j].size()) < kShortestNameKey) continue;
      if (!are_forms_of_one_name(keys[i], keys[j]) || characters[j].cues.empty()) continue;
      out.push_back(
          NameVariants{characters[j].cues.front(), characters[j].name, characters[i].name});
    }
  }
}

}  // namespace

std::uint64_t block_of(const Finding& finding) {
  return std::visit([](const auto& f) { return f.block; }, finding);
}

std::vector<Finding> check(const Script& script, std::span<const float> lengths) {
  const auto next = next_filled(script);
  std::vector<Finding> out;
  heading_pass(script, lengths, next, out);
  block_pass(script, next, out);
  name_pass(script, out);
  // Stability keeps findings on the same block in pass order: heading, block, then name.
  std::stable_sort(out.begin(), out.end(),
                   [](const Finding& a, const Finding& b) { return block_of(a) < block_of(b); });
  return out;
}

std::ostream& operator<<(std::ostream& out, const Finding& finding) {
  // One overload per finding type; a type added to the variant without one here stops the build.
  struct Print {
    std::ostream& out;
    void operator()(const NoTimeOfDay& f) { out << "NoTimeOfDay{" << f.block << "}"; }
    void operator()(const EmptyScene& f) { out << "EmptyScene{" << f.block << "}"; }
    void operator()(const CueWithoutLines& f) {
      out << "CueWithoutLines{" << f.block << ", " << f.name << "}";
    }
    void operator()(const LoneParenthetical& f) { out << "LoneParenthetical{" << f.block << "}"; }
    void operator()(const LongSpeech& f) {
      out << "LongSpeech{" << f.block << ", " << f.name << ", " << f.words << "}";
    }
    void operator()(const LongScene& f) {
      out << "LongScene{" << f.block << ", " << f.pages << "}";
    }
    void operator()(const TimeGoesBack& f) {
      out << "TimeGoesBack{" << f.block << ", day " << f.day << "}";
    }
    void operator()(const NameVariants& f) {
      out << "NameVariants{" << f.block << ", " << f.name << ", " << f.other << "}";
    }
  };
  std::visit(Print{out}, finding);
  return out;
}

}  // namespace vorlan_core::checks
