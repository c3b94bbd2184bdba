// The message formatters of the interface texts. They alone know the word order,
// the plural choice and the number style of their messages.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <variant>

#include <vorlan_core/lang.hpp>
#include <vorlan_core/revision.hpp>
#include <vorlan_core/text.hpp>

#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"

namespace vorlan::i18n {
namespace {

using vorlan_core::lang::NumeralStyle;

// Unicode directional isolates: text between an opener and the pop does not reorder what stands
// around it. U+2066 lays its content left to right, U+2068 takes the direction from the content's
// first strong letter. Each opener needs its pop, which `isolate` adds.
constexpr std::string_view kLtrIsolate = "\u2066";
constexpr std::string_view kFirstStrongIsolate = "\u2068";
constexpr std::string_view kPopIsolate = "\u2069";

// Each part must convert to a `string_view`, and at least one is needed, as a fold over `+` has no
// value for an empty pack. The sizes are summed first so that the appends do not reallocate.
template <class... Parts>
std::string join(const Parts&... parts) {
  std::string out;
  out.reserve((std::string_view(parts).size() + ...));
  (out.append(std::string_view(parts)), ...);
  return out;
}

std::string around(std::string_view prefix, std::string_view value, std::string_view suffix) {
  return join(prefix, value, suffix);
}

// A counted noun: four fields starting at `singular_prefix`, the singular pair
// for exactly 1.
std::string counted(UiLang lang, std::uint64_t n, std::string_view one_prefix,
                    std::string_view one_suffix, std::string_view many_prefix,
                    std::string_view many_suffix) {
  // Zero takes the plural pair, so a text that needs its own wording for none has to test for it
  // before coming here.
  return n == 1 ? around(one_prefix, number(lang, n), one_suffix)
                : around(many_prefix, number(lang, n), many_suffix);
}

std::string isolate(std::string_view open, std::string_view text) {
  return join(open, text, kPopIsolate);
}

// Every occurrence of `key` replaced by `value`.
std::string fill(std::string_view text, std::string_view key, std::string_view value) {
  // The search goes on after the key in the source text, so a value that holds the key itself is
  // not expanded again. `key` must not be empty: an empty one would be found at the same place
  // forever.
  std::string out;
  std::size_t at = 0;
  for (std::size_t hit; (hit = text.find(key, at)) != std::string_view::npos;
       at = hit + key.size()) {
    out.append(text.substr(at, hit - at));
    out.append(value);
  }
  out.append(text.substr(at));
  return out;
}

bool is_urdu(UiLang lang) {
  return lang == UiLang::Urdu;
}

// Rounded half away from zero and saturated into an unsigned count; not a
// number gives 0.
std::uint64_t saturate(float value) {
  // Written as a negated comparison so that not a number, for which every comparison is false,
  // leaves here along with zero and the negatives.
  if (!(value > 0)) return 0;
  const float r = std::round(value);
  // The constant is 2^64, which a float holds exactly. The test must come before the cast, since
  // converting a float outside the integer's range is undefined. 2.5 gives 3 and 0.4 gives 0.
  if (r >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(r);
}

}  // namespace

// The four fields are all of one type, so the compiler does not notice a swapped pair: the order
// is singular prefix and suffix, then plural prefix and suffix.
std::string Strings::speeches(UiLang lang, std::uint64_t n) const {
  return counted(lang, n, speech_one_prefix, speech_one_suffix, speech_many_prefix,
                 speech_many_suffix);
}
std::string Strings::pages_count(UiLang lang, std::uint64_t n) const {
  return counted(lang, n, page_one_prefix, page_one_suffix, page_many_prefix, page_many_suffix);
}
std::string Strings::scenes_count(UiLang lang, std::uint64_t n) const {
  return counted(lang, n, scene_one_prefix, scene_one_suffix, scene_many_prefix, scene_many_suffix);
}
std::string Strings::days_count(UiLang lang, std::uint64_t n) const {
  return counted(lang, n, day_one_prefix, day_one_suffix, day_many_prefix, day_many_suffix);
}
std::string Strings::versions_count(UiLang lang, std::uint64_t n) const {
  return counted(lang, n, alternate_one_prefix, alternate_one_suffix, alternate_many_prefix,
                 alternate_many_suffix);
}

// The same four fields word the count in `sprint_running`, so a change to them shows in both
// texts.
std::string Strings::words_count(UiLang lang, std::uint64_t n) const {
  return counted(lang, n, word_prefix, word_suffix, words_prefix, words_suffix);
}
std::string Strings::episodes_count(UiLang lang, std::uint64_t n) const {
  return counted(lang, n, episode_one_prefix, episode_one_suffix, episodes_count_prefix,
                 episodes_count_suffix);
}
// There is no singular pair here: one wording has to read well for 1 as for many.
std::string Strings::open_comments(UiLang lang, std::uint64_t n) const {
  return around(open_comments_prefix, number(lang, n), open_comments_suffix);
}
std::string Strings::runtime(UiLang lang, std::uint64_t minutes) const {
  return around(runtime_prefix, number(lang, minutes), runtime_suffix);
}
std::string Strings::go_to_page(UiLang lang, std::uint64_t n) const {
  return around(go_to_page_prefix, number(lang, n), go_to_page_suffix);
}
std::string Strings::episode(UiLang lang, std::uint64_t n) const {
  return around(episode_prefix, number(lang, n), episode_suffix);
}
std::string Strings::episode_added(UiLang lang, std::uint64_t n) const {
  return around(episode_added_prefix, number(lang, n), episode_added_suffix);
}
std::string Strings::episode_cut(UiLang lang, std::uint64_t n) const {
  return around(episode_cut_prefix, number(lang, n), episode_cut_suffix);
}
std::string Strings::episode_unreadable(UiLang lang, std::uint64_t n) const {
  return around(episode_unreadable_prefix, number(lang, n), episode_unreadable_suffix);
}
std::string Strings::episode_moved(UiLang lang, std::uint64_t n) const {
  return around(episode_moved_prefix, number(lang, n), episode_moved_suffix);
}
std::string Strings::episodes_exported(UiLang lang, std::uint64_t n) const {
  return around(episodes_exported_prefix, number(lang, n), episodes_exported_suffix);
}
std::string Strings::replaced(UiLang lang, std::uint64_t n) const {
  return around(replaced_prefix, number(lang, n), replaced_suffix);
}
std::string Strings::goal_of(UiLang lang, std::uint64_t n) const {
  return around(goal_of_prefix, number(lang, n), goal_of_suffix);
}
std::string Strings::streak_tip(UiLang lang, std::uint64_t n) const {
  return around(streak_tip_prefix, number(lang, n), streak_tip_suffix);
}
// Built on `days_count`, which brings its own singular, so the prefix must read well before both
// "day" forms.
std::string Strings::longest_streak(UiLang lang, std::uint64_t n) const {
  return join(longest_prefix, days_count(lang, n));
}
std::string Strings::day_n(UiLang lang, std::uint64_t day) const {
  return around(day_n_prefix, number(lang, day), day_n_suffix);
}
std::string Strings::start_sprint(UiLang lang, std::uint64_t minutes) const {
  return around(start_sprint_prefix, number(lang, minutes), start_sprint_suffix);
}

std::string Strings::episode_of(UiLang lang, std::uint64_t n, std::uint64_t total) const {
  return join(episode_of_prefix, number(lang, n), episode_of_middle, number(lang, total),
              episode_of_suffix);
}
std::string Strings::replaced_in_episodes(UiLang lang, std::uint64_t n,
                                          std::uint64_t episodes) const {
  return join(replaced_in_episodes_prefix, number(lang, n), replaced_in_episodes_middle,
              number(lang, episodes), replaced_in_episodes_suffix);
}
std::string Strings::page_of(UiLang lang, std::uint64_t n, std::uint64_t total) const {
  return join(page_of_prefix, number(lang, n), page_of_middle, number(lang, total), page_of_suffix);
}
// Borrows the middle of `page_of` without its prefix and suffix, so that field has to make sense
// between two bare numbers too.
std::string Strings::nth_of(UiLang lang, std::uint64_t i, std::uint64_t n) const {
  return join(number(lang, i), page_of_middle, number(lang, n));
}
std::string Strings::words_of(UiLang lang, std::uint64_t w, std::uint64_t n) const {
  return join(words_of_prefix, number(lang, w), words_of_middle, number(lang, n), words_of_suffix);
}
std::string Strings::today_of(UiLang lang, std::uint64_t written, std::uint64_t goal) const {
  // Urdu names the goal first: "آج ۵۰۰ میں سے ۲۰۰".
  const auto [first, second] = is_urdu(lang) ? std::pair{goal, written} : std::pair{written, goal};
  // Only the numbers change places between the languages; the three fields keep their positions.
  // For 200 words written of 500, English joins 200 then 500.
  return join(today_of_prefix, number(lang, first), today_of_middle, number(lang, second),
              today_of_suffix);
}
std::string Strings::sprint_done(UiLang lang, std::uint64_t words, std::uint64_t minutes) const {
  return join(sprint_done_prefix, number(lang, words), sprint_done_middle, number(lang, minutes),
              sprint_done_suffix);
}
std::string Strings::alternate_added(UiLang lang, std::uint64_t n) const {
  // The total `n` includes the one just added, so 3 is told as 2 kept and 3 in all. The test for 0
  // keeps the unsigned subtraction from wrapping to the largest count.
  const std::uint64_t kept = n == 0 ? 0 : n - 1;
  return join(alternate_added_prefix, number(lang, kept), alternate_added_middle, number(lang, n),
              alternate_added_suffix);
}
std::string Strings::renamed(UiLang lang, std::string_view old_name, std::string_view new_name,
                             std::uint64_t n) const {
  return join(renamed_prefix, old_name, renamed_middle, new_name, renamed_count_prefix,
              number(lang, n), renamed_suffix);
}
std::string Strings::draft_n(UiLang lang, std::uint64_t n, std::string_view date) const {
  return join(draft_prefix, number(lang, n), draft_middle, date);
}
std::string Strings::ago(UiLang lang, std::uint64_t n, std::string_view one,
                         std::string_view many) const {
  // The caller gives both forms of the unit. A space is put between count and unit, but none
  // before `ago_suffix`, which has to carry its own if the language wants one.
  if (n == 1) return join(digits(lang, 1), " ", one, ago_suffix);
  return join(number(lang, n), " ", many, ago_suffix);
}
std::string Strings::marking_as(UiLang lang, std::uint8_t level) const {
  // The colour's name comes in both languages from the core's revision data, and only the words
  // around it from these strings.
  const auto& colour = vorlan_core::revision::color(level);
  return around(marking_as_prefix, is_urdu(lang) ? colour.urdu : colour.english, marking_as_suffix);
}

// The counterpart of `page_of` for pages known by a text label instead of a number: it uses the
// same three fields, but passes both values through `label`.
std::string Strings::page_of_label(UiLang lang, std::string_view label_text,
                                   std::string_view total) const {
  return join(page_of_prefix, label(lang, label_text), page_of_middle, label(lang, total),
              page_of_suffix);
}
std::string Strings::page_label(UiLang lang, std::string_view label_text) const {
  return around(page_label_prefix, label(lang, label_text), page_label_suffix);
}
// Omitting and deleting are worded by separate pairs of fields; `omit` only picks the pair, and
// the label is treated alike in both.
std::string Strings::omit_scene(UiLang lang, std::string_view label_text, bool omit) const {
  return omit ? around(omit_scene_prefix, label(lang, label_text), omit_scene_suffix)
              : around(delete_scene_prefix, label(lang, label_text), delete_scene_suffix);
}
std::string Strings::scene_omitted(UiLang lang, std::string_view label_text, bool omitted) const {
  return omitted ? around(scene_omitted_prefix, label(lang, label_text), scene_omitted_suffix)
                 : around(scene_deleted_prefix, label(lang, label_text), scene_deleted_suffix);
}
std::string Strings::export_failed(std::string_view error) const {
  return around(couldnt_export_prefix, error, couldnt_export_suffix);
}
std::string Strings::exported(std::string_view name) const {
  return around(exported_prefix, name, exported_suffix);
}
std::string Strings::inpage_opened(UiLang lang, std::uint64_t unrecognised) const {
  // With nothing unrecognised the text is a whole sentence of its own, so the prefix and suffix
  // below never have to read well around a zero.
  if (unrecognised == 0) return std::string(inpage_opened_text);
  return around(inpage_unrecognised_prefix, number(lang, unrecognised), inpage_unrecognised_suffix);
}

// The version is isolated left to right because an Urdu sentence around it could otherwise reorder
// its pieces: "2.0-beta" might show with "beta" in front. No language is passed, so the version's
// digits stay as they were given. The other version texts below do the same.
std::string Strings::update_available(std::string_view version) const {
  return around(update_available_prefix, isolate(kLtrIsolate, version), update_available_suffix);
}
std::string Strings::new_version(std::string_view version) const {
  return join(isolate(kLtrIsolate, version), new_version_suffix);
}
std::string Strings::downloading_update(std::string_view version) const {
  return around(downloading_update_prefix, isolate(kLtrIsolate, version),
                downloading_update_suffix);
}
std::string Strings::update_ready(std::string_view version) const {
  return around(update_ready_prefix, isolate(kLtrIsolate, version), update_ready_suffix);
}
std::string Strings::up_to_date(std::string_view version) const {
  return around(up_to_date_prefix, isolate(kLtrIsolate, version), up_to_date_suffix);
}

std::string Strings::read_lines(UiLang lang, std::uint64_t n) const {
  // The singular is a whole template with its own "{n}", not a prefix and suffix, so a translation
  // may put the number anywhere or leave it out.
  if (n == 1) return fill(read_line_one, "{n}", digits(lang, 1));
  return fill(read_line_many, "{n}", number(lang, n));
}
std::string Strings::read_at(UiLang lang, std::uint64_t at, std::uint64_t n) const {
  // The templates name their values, so a translation is free to put "{n}" before "{at}". The
  // inner `fill` runs first, and the outer one therefore also scans the text that the inner one
  // put in.
  return fill(fill(read_at_n, "{at}", number(lang, at)), "{n}", number(lang, n));
}
std::string Strings::read_failed_at(UiLang lang, std::uint64_t at, std::uint64_t n) const {
  return fill(fill(Strings::read_failed_at_text, "{at}", number(lang, at)), "{n}", number(lang, n));
}
std::string Strings::read_left(UiLang lang, std::uint64_t left, std::uint64_t limit) const {
  return fill(fill(characters_left, "{left}", number(lang, left)), "{limit}", number(lang, limit));
}
std::string Strings::read_swapped(std::string_view old_voice, std::string_view new_voice) const {
  // A voice's name may be in either script, so each is isolated by its own first strong letter
  // instead of being forced left to right as a version is.
  return fill(fill(read_swapped_text, "{old}", isolate(kFirstStrongIsolate, old_voice)), "{new}",
              isolate(kFirstStrongIsolate, new_voice));
}
std::string Strings::lessons_tried(UiLang lang, std::uint64_t t, std::uint64_t n) const {
  return fill(fill(lessons_tried_text, "{t}", number(lang, t)), "{n}", number(lang, n));
}
std::string Strings::chapter_tried(UiLang lang, std::uint64_t t, std::uint64_t n) const {
  return fill(fill(chapter_tried_text, "{t}", number(lang, t)), "{n}", number(lang, n));
}

std::string Strings::read_minutes(UiLang lang, std::uint64_t chars, float speed) const {
  // The floor also keeps the division below from meeting a zero or negative speed.
  const float pace = speed >= 0.5f ? speed : 0.5f;  // NaN reads as the slowest
  // Reckons 14 characters a second at speed 1: 8400 characters take 600 seconds, so 10 minutes,
  // and 5 minutes at speed 2.
  const float minutes = float(chars) / 14.0f / pace / 60.0f;
  // Tested before rounding, so 839 characters at speed 1 still read as under a minute, while 840
  // make exactly 1. From there on the minutes are rounded, 1.5 to 2.
  if (minutes < 1) return std::string(under_a_minute);
  return fill(about_minutes, "{n}", number(lang, saturate(minutes)));
}

std::string Strings::speed(UiLang lang, float factor) const {
  // Keeps two decimals at most, so a factor of 1.256 is shown as 1.26.
  const float r = std::round(factor * 100.0f) / 100.0f;
  // The shortest text that reads back as the same float.
  char buffer[32];
  // Tries one significant digit, then more, until the text parses back to `r`. For 1.5 one digit
  // gives a whole number, which does not match, and two give "1.5". Nine digits are enough to
  // bring back any finite float, hence the upper bound.
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, double(r));
    if (std::strtof(buffer, nullptr) == r) break;
  }
  std::string text = buffer;
  // Urdu writes the fraction after U+066B, the Arabic decimal separator, instead of a point. It is
  // swapped in once `label` has dealt with the rest of the number.
  if (is_urdu(lang)) text = fill(label(lang, text), ".", "\u066B");
  return text + "×";
}

std::string Strings::eighths(UiLang lang, float pages) const {
  // Counts whole eighths of a page: 1.25 pages are 10 eighths, shown as 1 and 2/8. The fraction is
  // not reduced, so half a page reads 4/8.
  const float scaled = std::round(pages * 8.0f);
  // One eighth is the least that is shown: a length that rounds to 0 or 1, a negative one and not
  // a number all leave this value as it stands.
  std::uint32_t e = 1;
  // As a float this constant is 2^32, so whatever passes the test is small enough for the cast
  // below, and anything from there on is held at the largest count.
  if (scaled >= 4294967295.0f)
    e = std::numeric_limits<std::uint32_t>::max();
  else if (scaled > 1)
    e = static_cast<std::uint32_t>(scaled);
  const std::uint64_t whole = e / 8, f = e % 8;
  // Whole pages drop the fraction: 16 eighths read as 2. Zero cannot come out here, since `e` is
  // at least 1.
  if (f == 0) return number(lang, whole);
  const std::string fraction = join(number(lang, f), "/", digits(lang, 8));
  if (whole == 0) return fraction;
  // An en space: a word space, at 11 px on a Larger interface, all but joins "1 2/8" into "12/8".
  return join(number(lang, whole), "\u2002", fraction);
}

std::string Strings::best_hours(UiLang lang, std::uint64_t from, std::uint64_t to) const {
  // Only the end is taken modulo 24, so that a span ending at 24 is told as ending at hour 0.
  // `from` goes to `clock_hour` as it is given.
  const std::string a = clock_hour(lang, from);
  std::string b = clock_hour(lang, to % 24);
  if (is_urdu(lang)) {
    // In Urdu, when both hours open with the same word up to their first space, the second drops
    // it, so that the range says it once. If either has no space, or the words differ, both stay
    // whole.
    const auto sa = a.find(' '), sb = b.find(' ');
    if (sa != std::string::npos && sb != std::string::npos && a.substr(0, sa) == b.substr(0, sb))
      b = b.substr(sb + 1);
  }
  return join(best_hours_prefix, a, best_hours_middle, b, best_hours_suffix);
}

std::string Strings::words_since(UiLang lang, std::int64_t diff) const {
  // An equal length has a sentence of its own, which leaves the two branches below a size of at
  // least 1.
  if (diff == 0) return std::string(same_length);
  // Negating the lowest 64-bit value would overflow, so 1 is added before the negation and given
  // back afterwards in unsigned arithmetic: -5 becomes -4, then 4, then 5.
  const std::uint64_t size =
      diff > 0 ? std::uint64_t(diff) : std::uint64_t(-(diff + 1)) + 1;  // |INT64_MIN| too
  return diff > 0 ? around(words_more_prefix, number(lang, size), words_more_suffix)
                  : around(words_fewer_prefix, number(lang, size), words_fewer_suffix);
}

std::string Strings::changes_since(UiLang lang, std::uint64_t n, std::string_view name) const {
  // Zero, one and many each have a full set of three fields. All three picks must use the same
  // tests, or the pieces of two sentences would be mixed.
  const std::string_view prefix = n == 0   ? changes_none_prefix
                                  : n == 1 ? changes_one_prefix
                                           : changes_many_prefix;
  const std::string_view middle = n == 0   ? changes_none_middle
                                  : n == 1 ? changes_one_middle
                                           : changes_many_middle;
  const std::string_view suffix = n == 0   ? changes_none_suffix
                                  : n == 1 ? changes_one_suffix
                                           : changes_many_suffix;
  // With no changes the count is an empty text, so prefix and middle meet directly in English, and
  // middle and suffix in Urdu: the fields for none have to read well that way.
  const std::string count = n == 0 ? std::string() : number(lang, n);
  // English gives the count first, Urdu the name.
  if (is_urdu(lang)) return join(prefix, name, middle, count, suffix);
  return join(prefix, count, middle, name, suffix);
}

std::string Strings::found_elsewhere(UiLang lang, std::uint64_t n, std::string_view where,
                                     bool several) const {
  // The wording follows `several` and not `n`, so the caller decides between the two sets of
  // fields whatever the count is.
  const std::string_view prefix = several ? elsewhere_many_prefix : elsewhere_one_prefix;
  const std::string_view middle = several ? elsewhere_many_middle : elsewhere_one_middle;
  const std::string_view suffix = several ? elsewhere_many_suffix : elsewhere_one_suffix;
  // As in `changes_since`, Urdu puts the place before the count, and the middle field stands
  // between them in either order.
  if (is_urdu(lang)) return join(prefix, where, middle, number(lang, n), suffix);
  return join(prefix, number(lang, n), middle, where, suffix);
}

std::string Strings::compare_counts(UiLang lang, const std::array<std::uint64_t, 3>& counts) const {
  // The order of `counts` is fixed: rewritten, new, cut. All three texts are made here, and the
  // loop below leaves out those whose count is zero.
  const std::string parts[3] = {
      counted(lang, counts[0], rewritten_one_prefix, rewritten_one_suffix, rewritten_many_prefix,
              rewritten_many_suffix),
      counted(lang, counts[1], new_one_prefix, new_one_suffix, new_many_prefix, new_many_suffix),
      counted(lang, counts[2], cut_one_prefix, cut_one_suffix, cut_many_prefix, cut_many_suffix)};
  std::string out;
  for (int i = 0; i < 3; ++i) {
    // Skipping before the separator is added keeps separators strictly between parts: counts of 2,
    // 0 and 1 give the rewritten part, one separator and the cut part. Three zeros give an empty
    // text.
    if (counts[i] == 0) continue;
    if (!out.empty()) out += separator;
    out += parts[i];
  }
  return out;
}

std::string Strings::sprint_running(UiLang lang, std::string_view remaining,
                                    std::int64_t words) const {
  // Words gained carry a plus sign, with the singular for exactly 1. Zero and below all read as a
  // plain count of 0, so a sprint that has lost words shows no minus.
  const std::string w = words == 1  ? join(word_prefix, signed_count(lang, words), word_suffix)
                        : words > 0 ? join(words_prefix, signed_count(lang, words), words_suffix)
                                    : words_count(lang, 0);
  return join(label(lang, remaining), left_suffix, separator, w);
}

namespace {

// U+200F is an invisible character that counts as a strong right-to-left letter. Put at the front
// of a line, it makes the line read from the right whatever follows.
constexpr std::string_view kRtlMark = "\u200F";
constexpr std::string_view kMinus = "\u2212";
constexpr std::string_view kUrduComma = "\u060C";

// Text without a strong letter, such as bare digits, has no direction of its own and follows the
// interface: it counts as Latin except in Urdu.
bool latin_piece(UiLang lang, std::string_view piece) {
  const auto d = vorlan_core::lang::detect_direction(piece);
  return d == vorlan_core::lang::Direction::LeftToRight ||
         (d == vorlan_core::lang::Direction::None && lang != UiLang::Urdu);
}

// Ends with, or starts with, a curly quotation mark.
bool ends_with_open(std::string_view s) {
  return s.ends_with("\u201C");
}
bool starts_with_close(std::string_view s) {
  return s.starts_with("\u201D");
}

}  // namespace

// In Urdu the percentage is isolated left to right, since the percent sign could otherwise change
// sides with its digits.
std::string Strings::share(UiLang lang, std::uint64_t n) const {
  if (lang != UiLang::Urdu) return percent(lang, n);
  return isolate(kLtrIsolate, percent(lang, n));
}

std::string Strings::signed_count(UiLang lang, std::int64_t n) const {
  // Subtracting from zero after the conversion to unsigned is defined for every input, the lowest
  // value included: -5 gives 5.
  const std::uint64_t size = n < 0 ? 0 - std::uint64_t(n) : std::uint64_t(n);
  const std::string text = join(n > 0 ? "+" : n < 0 ? kMinus : "", number(lang, size));
  // The isolate keeps the sign to the left of its digits in an Urdu line. Zero carries no sign and
  // so needs none.
  return lang == UiLang::Urdu && n != 0 ? isolate(kLtrIsolate, text) : text;
}

std::string Strings::names_list(UiLang lang, std::span<const std::string> names) const {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      // The comma follows the script of the name before it, not the interface's language: after an
      // Urdu name it is U+060C, after a Latin one the ordinary comma, even when the next name is
      // in the other script.
      const bool urdu_name = vorlan_core::lang::detect_direction(names[i - 1]) ==
                             vorlan_core::lang::Direction::RightToLeft;
      out += urdu_name ? join(kUrduComma, " ") : std::string(", ");
    }
    // Isolated in Urdu so that names of both scripts keep the order of the list instead of running
    // together as one left-to-right stretch.
    out += lang == UiLang::Urdu ? isolate(kFirstStrongIsolate, names[i]) : names[i];
  }
  return out;
}

// Reads the two language tables directly, not this object's own separator, because a line may be
// set in the other script than the interface. The answer is therefore the same whichever `Strings`
// is asked.
std::string_view Strings::meta_separator(bool latin) const {
  return latin ? EN.separator : UR.separator;
}

// `latin` decides the separator and nothing else; whether a piece is isolated is decided for each
// from its own letters and the interface's language.
std::string Strings::meta_line(UiLang lang, std::span<const std::string> pieces, bool latin) const {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += meta_separator(latin);
    const bool isolated = lang == UiLang::Urdu && latin_piece(lang, pieces[i]);
    out += isolated ? isolate(kFirstStrongIsolate, pieces[i]) : pieces[i];
  }
  // A line whose first piece is Latin would take its direction from that piece, so the mark goes
  // to the very front, before the isolate's opener.
  if (lang == UiLang::Urdu && !pieces.empty() && latin_piece(lang, pieces.front()))
    out.insert(0, kRtlMark);
  return out;
}

std::string Strings::quotation(UiLang lang, std::string_view prefix, std::string_view text,
                               std::string_view suffix) const {
  // A quotation mark at the inner edge of the prefix or suffix is moved inside the isolate, so
  // that it takes the direction of the quoted words and not of the sentence. A prefix ending in
  // U+201C loses it here and gets it back just after the opener. Each end is tested separately, so
  // a text with a mark on one side only also works.
  const std::string_view open = ends_with_open(prefix) ? "\u201C" : "";
  const std::string_view close = starts_with_close(suffix) ? "\u201D" : "";
  // `open` and `close` are either empty or the mark found just above, so their sizes are exactly
  // the bytes to cut, and none when there is no mark.
  prefix.remove_suffix(open.size());
  suffix.remove_prefix(close.size());
  // The marks close on the words: a selection's spaces at its ends stay outside them.
  text = vorlan_core::text::trim(text);
  return join(lang == UiLang::Urdu ? kRtlMark : "", prefix, kFirstStrongIsolate, open, text, close,
              kPopIsolate, suffix);
}

std::string Strings::check_text(UiLang lang, const vorlan_core::checks::Finding& finding) const {
  namespace checks = vorlan_core::checks;
  // Names may be in either script, so each is isolated by its own first strong letter.
  const auto name = [](std::string_view n) { return isolate(kFirstStrongIsolate, n); };
  // The branch is chosen at compile time from the finding's type. The last `else` takes whatever
  // has no branch of its own and reads `name` and `other` from it, so a new kind of finding needs
  // its branch added before that one.
  std::string text = std::visit(
      [&](const auto& f) -> std::string {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, checks::NoTimeOfDay>) {
          return std::string(check_no_time);
        } else if constexpr (std::is_same_v<F, checks::EmptyScene>) {
          return std::string(check_empty_scene);
        } else if constexpr (std::is_same_v<F, checks::CueWithoutLines>) {
          return join(check_cue_prefix, name(f.name), check_cue_suffix);
        } else if constexpr (std::is_same_v<F, checks::LoneParenthetical>) {
          return std::string(check_lone_parenthetical);
        } else if constexpr (std::is_same_v<F, checks::LongSpeech>) {
          return join(check_speech_prefix, name(f.name), check_speech_middle, number(lang, f.words),
                      check_speech_suffix);
        } else if constexpr (std::is_same_v<F, checks::LongScene>) {
          // The length is rounded to whole pages, halves upwards: 3.5 is told as 4.
          return join(check_scene_prefix, number(lang, saturate(f.pages)), check_scene_suffix);
        } else if constexpr (std::is_same_v<F, checks::TimeGoesBack>) {
          return join(check_time_prefix, number(lang, f.day), check_time_suffix);
        } else {
          return join(check_names_prefix, name(f.name), check_names_middle, name(f.other),
                      check_names_suffix);
        }
      },
      finding);
  // A finding that opens with an isolated name reads from the right all the same in Urdu: the
  // layout takes a line's direction from its first strong letter, isolated or not, so that a
  // Latin name in front would set the whole line left to right.
  if (lang == UiLang::Urdu && text.starts_with(kFirstStrongIsolate)) text.insert(0, kRtlMark);
  return text;
}

std::string Strings::read_error(SpeechError error, std::string_view message) const {
  // Without a `default`, a compiler can warn when a new error has no case. `message` is used only
  // past the switch, for errors without a text of their own, and is passed on untranslated.
  switch (error) {
    case SpeechError::BadKey:
      return std::string(speech_bad_key);
    case SpeechError::NoPermission:
      return std::string(speech_no_permission);
    case SpeechError::Quota:
      return std::string(speech_quota);
    case SpeechError::Busy:
      return std::string(speech_busy);
    case SpeechError::Network:
      return std::string(speech_network);
    case SpeechError::PaidPlan:
      return std::string(speech_paid_plan);
    case SpeechError::Other:
      break;
  }
  return std::string(message);
}

std::string Strings::ai_error(AiError error, std::string_view message) const {
  switch (error) {
    case AiError::BadKey:
      return std::string(ai_bad_key);
    case AiError::KeyRejected:
      return std::string(ai_key_rejected);
    case AiError::NoPermission:
      return std::string(ai_no_permission);
    case AiError::Quota:
      return std::string(ai_quota);
    case AiError::Busy:
      return std::string(ai_busy);
    case AiError::Network:
      return std::string(ai_network);
    case AiError::Declined:
      return std::string(ai_declined);
    case AiError::NoModel:
      return std::string(ai_no_model);
    case AiError::Other:
      break;
  }
  // Unlike `read_error`, an error with neither a text of its own nor a message still says
  // something, so the result is not left blank for want of a message.
  return message.empty() ? std::string(ai_no_answer) : std::string(message);
}

}  // namespace vorlan::i18n
