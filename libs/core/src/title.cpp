// Title-page lookups, episode lines and calendar day numbers.
#include <vorlan_core/script.hpp>

#include <vorlan_core/text.hpp>

#include <charconv>

namespace vorlan_core::script {

// The first field with a matching key wins. The pointer leads into fields and is good until that
// list changes.
const TitleField* TitlePage::field(std::string_view key) const {
  for (const TitleField& f : fields) {
    if (text::equals_ignore_ascii_case(f.key, key)) return &f;
  }
  return nullptr;
}

// A field that is there with an empty value gives an empty view; nullopt means there is no such
// field.
std::optional<std::string_view> TitlePage::get(std::string_view key) const {
  if (const TitleField* f = field(key)) return std::string_view(f->value);
  return std::nullopt;
}

std::optional<std::string_view> TitlePage::episode_line() const {
  const TitleField* f = field("source");
  if (!f) return std::nullopt;
  const std::string_view value = text::trim(f->value);
  if (!is_episode_line(value)) return std::nullopt;
  return value;
}

// A blank title counts as none, unlike in get.
std::optional<std::string_view> TitlePage::episode_title() const {
  const TitleField* f = field("episode title");
  if (!f) return std::nullopt;
  const std::string_view value = text::trim(f->value);
  if (value.empty()) return std::nullopt;
  return value;
}

std::optional<std::string_view> Script::title() const {
  return title_page.get("title");
}

bool is_episode_line(std::string_view raw) {
  const std::string_view line = text::trim(raw);
  // Splitting at the last space lets the word part have two words: "قسط نمبر ۳" gives "قسط نمبر"
  // and "۳".
  const auto space = line.rfind(' ');
  if (space == std::string_view::npos) return false;
  // Trimmed again because several spaces may stand before the number, as in "Ep.  5".
  const std::string_view word = text::trim(line.substr(0, space));
  const std::string_view number = line.substr(space + 1);
  const std::string folded = text::ascii_lower(word);
  if (folded != "episode" && folded != "ep." && word != "قسط" && word != "قسط نمبر") return false;
  if (number.empty()) return false;
  bool ascii = false, urdu = false;
  for (std::size_t at = 0; at < number.size();) {
    const char32_t c = text::next(number, at);
    if (c >= U'0' && c <= U'9') {
      ascii = true;
    } else if (c >= U'\u06F0' && c <= U'\u06F9') {
      urdu = true;
    } else {
      return false;
    }
  }
  // The digits must all come from one set: "Episode 12" passes, while a number mixing 1 with ۲ is
  // refused.
  return ascii != urdu;
}

namespace {

std::optional<std::int64_t> parse_piece(std::string_view piece) {
  // One leading plus sign is accepted. The digit check below refuses a minus sign, which
  // from_chars would take.
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  for (char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // Digits alone can still be too large for 64 bits; from_chars reports that as an error.
  if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

// Rounds down where C++ division rounds toward zero: -1 / 400 is 0, but floor_div gives -1. Years
// before 0 need this to land in the right 400-year era.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Checked steps: any overflow makes the whole computation give nothing.
struct Checked {
  // Once false it stays false, so a chain of steps can run through and be checked once at the end.
  bool ok = true;
  std::int64_t add(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    ok = ok && !__builtin_add_overflow(a, b, &r);
    return r;
  }
  std::int64_t sub(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    ok = ok && !__builtin_sub_overflow(a, b, &r);
    return r;
  }
  std::int64_t mul(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    ok = ok && !__builtin_mul_overflow(a, b, &r);
    return r;
  }
};

}  // namespace

// Counts days from 1970-01-01, which is day 0, in the proleptic Gregorian calendar. That date
// gives y 1969, era 4, yoe 369, mp 10, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 = 0.
std::optional<std::int64_t> day_number(std::string_view text) {
  std::int64_t parts[3] = {};
  std::size_t count = 0;
  std::size_t start = 0;
  while (count < 3) {
    const auto hyphen = text.find('-', start);
    const std::string_view piece = text.substr(
        start, hyphen == std::string_view::npos ? std::string_view::npos : hyphen - start);
    const auto value = parse_piece(piece);
    if (!value) return std::nullopt;
    parts[count++] = *value;
    if (hyphen == std::string_view::npos) break;
    start = hyphen + 1;
  }
  if (count < 3) return std::nullopt;
  Checked c;
  std::int64_t y = parts[0];
  const std::int64_t m = parts[1], d = parts[2];
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last.
  if (m <= 2) y = c.sub(y, 1);
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = c.sub(y, c.mul(400, era));
  const std::int64_t mp = m >= 3 ? c.sub(m, 3) : c.add(m, 9);
  // (153 * mp + 2) / 5 is the number of days before month mp, with March as 0: April, mp 1, gives
  // 31.
  const std::int64_t doy = c.sub(c.add(floor_div(c.add(c.mul(153, mp), 2), 5), d), 1);
  const std::int64_t doe =
      c.add(c.sub(c.add(c.mul(365, yoe), floor_div(yoe, 4)), floor_div(yoe, 100)), doy);
  const std::int64_t result = c.sub(c.add(c.mul(146097, era), doe), 719468);
  if (!c.ok) return std::nullopt;
  return result;
}

// The inverse of day_number, by the same March-based years: 0 gives "1970-01-01". The result is
// empty when the arithmetic overflows.
std::string day_string(std::int64_t n) {
  Checked c;
  const std::int64_t z = c.add(n, 719468);
  if (!c.ok) return {};
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - 146097 * era;  // 0..146096, cannot overflow
  // The corrections take out the leap days. On an era's last day, 146096, plain division by 365
  // would give 400, one year too many; with them it gives 399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  std::int64_t year = c.add(yoe, c.mul(400, era));
  if (month <= 2) year = c.add(year, 1);
  if (!c.ok) return {};
  std::string out;
  if (year < 0) out += '-';
  // Unsigned negation is defined for every value, the smallest included.
  const std::uint64_t magnitude =
      year < 0 ? 0 - static_cast<std::uint64_t>(year) : static_cast<std::uint64_t>(year);
  std::string digits = std::to_string(magnitude);
  // Padded to four digits without the sign, so year 33 becomes 0033 and year -5 becomes -0005.
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  out += digits;
  out += month < 10 ? "-0" : "-";
  out += std::to_string(month);
  out += day < 10 ? "-0" : "-";
  out += std::to_string(day);
  return out;
}

}  // namespace vorlan_core::script
