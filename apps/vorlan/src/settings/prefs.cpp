// The preferences record as text, and the list operations that keep its three document lists
// consistent. The file's I/O is in prefs_file.cpp.
#include "settings/prefs.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include <vorlan_core/utf8.hpp>
#include "platform/json/json_number.hpp"

namespace vorlan::prefs {
namespace {

namespace fs = std::filesystem;

// More tutorial lessons than will ever exist; bounds a damaged file's list, which is copied
// after every message.
constexpr std::size_t kMaxTried = 256;

// --- Reading values --------------------------------------------------------------------------

// The code point of the well-formed sequence at `pos` of `length` bytes.
char32_t decode(std::string_view text, std::size_t pos, std::size_t length) {
  // `char` may be signed, and a byte such as 0xC2 would then widen to a negative number; the cast
  // keeps it in 0 to 255.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  // A single byte must return here: the mask below would be 0x3F for it and would cut off bit 6,
  // turning "A" (0x41) into 1.
  if (length == 1) return byte(0);
  // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four. For C2 A0 that gives 2, and the loop makes (2 << 6) | 0x20 = 0xA0, the no-break
  // space.
  char32_t code = byte(0) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (byte(i) & 0x3F);
  return code;
}

// Unicode's White_Space property.
bool is_white(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// `text` must be well-formed UTF-8.
std::string_view trim(std::string_view text) {
  // Both loops take off whole code points, never single bytes, so what remains is still
  // well-formed. Text that is all white space ends up empty.
  while (!text.empty()) {
    const std::size_t length = vorlan_core::utf8::step(text, 0).length;
    if (!is_white(decode(text, 0, length))) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    // Continuation bytes have the form 10xxxxxx, so stepping back over them finds the lead byte of
    // the last code point.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (!is_white(decode(text, start, text.size() - start))) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

bool starts_with_sign(std::string_view text) {
  return text.starts_with('+') || text.starts_with('-');
}

// Decimal digits with one optional leading "+"; none when out of range.
template <class T>
std::optional<T> read_unsigned(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || starts_with_sign(text)) return std::nullopt;
  T value{};
  const char* end = text.data() + text.size();
  // `from_chars` skips no white space and accepts no "+", hence the handling above. Comparing
  // `ptr` with `end` refuses trailing text such as "12a", and a number too large for T sets `ec`:
  // "70000" gives none for a 16-bit value.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

std::optional<std::int64_t> read_signed(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // Without this check "+-5" would read as -5, since `from_chars` accepts a minus sign for
    // signed types.
    if (starts_with_sign(text)) return std::nullopt;
  }
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

// A decimal float, "inf" and "nan" included, with one optional sign.
std::optional<float> read_float(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (starts_with_sign(text)) return std::nullopt;
  }
  return json::decimal_float(text);
}

// Used wherever the value is then clamped or compared with a bound: a NaN compares false with both
// limits, so `std::clamp` would let it through.
std::optional<float> read_finite(std::string_view text) {
  const auto value = read_float(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// No file name holds a NUL byte, so such a value names no document.
std::optional<fs::path> read_path(std::string_view text) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  return fs::path(std::string(text));
}

// A side below 200 rejects the whole size, while one above 16000 is cut down to it: "1200x150"
// gives none, "20000x800" gives 16000 by 800.
std::optional<WindowSize> read_window(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = read_finite(text.substr(0, x));
  const auto height = read_finite(text.substr(x + 1));
  if (!width || !height || *width < 200.0f || *height < 200.0f) return std::nullopt;
  return WindowSize{std::min(*width, 16000.0f), std::min(*height, 16000.0f)};
}

// The seconds stand before the first tab and the path is everything after it; if either part is
// bad, the entry is dropped.
std::optional<Opened> read_opened(std::string_view text) {
  const std::size_t tab = text.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  const auto seconds = read_unsigned<std::uint64_t>(text.substr(0, tab));
  const auto path = read_path(text.substr(tab + 1));
  if (!seconds || !path) return std::nullopt;
  return Opened{*path, *seconds};
}

// These overloads let `has_path` search all three lists, whose items are a plain path, a `Place`
// or an `Opened`.
const fs::path& path_of(const fs::path& path) {
  return path;
}
const fs::path& path_of(const Place& place) {
  return place.path;
}
const fs::path& path_of(const Opened& opened) {
  return opened.path;
}

template <class List>
bool has_path(const List& list, const fs::path& path) {
  return std::ranges::any_of(list,
                             [&](const auto& item) { return same_path(path_of(item), path); });
}

// A hand-edited or damaged file may break what the list operations keep: no repeated path in a
// list, and a place or an opened time only for a recent document.
void keep_recent_only(Prefs& prefs) {
  std::erase_if(prefs.places, [&](const Place& p) { return !has_path(prefs.recent, p.path); });
  std::erase_if(prefs.opened, [&](const Opened& o) { return !has_path(prefs.recent, o.path); });
}

// Splits at the first "=", so a value may itself contain one. Unknown keys and lines without "="
// are ignored. When a key is repeated, a later readable value replaces the earlier one, except for
// `recent`, `place`, `opened` and `tried`, which add to their lists.
void read_line(Prefs& prefs, std::string_view line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  // "=" is a single ASCII byte, so cutting there leaves two well-formed halves, as `trim`
  // requires.
  const std::string_view key = trim(line.substr(0, eq));
  const std::string_view value = trim(line.substr(eq + 1));

  if (key == "ui") {
    // Any other value leaves the system language that `parse_text` put in.
    if (value == "en") prefs.ui = i18n::UiLang::English;
    if (value == "ur") prefs.ui = i18n::UiLang::Urdu;
  } else if (key == "zoom") {
    if (const auto zoom = read_finite(value)) prefs.zoom = std::clamp(*zoom, 0.5f, 3.0f);
  } else if (key == "rail") {
    // Settings compared with "0" are on for any other value; those compared with "1" are off for
    // any other value. A damaged value therefore falls to a fixed side for each setting.
    prefs.rail = value != "0";
  } else if (key == "rail_tab") {
    // The numbers are indexes into `kRailTabs` in `write_text`, as those of `appearance` are into
    // `kAppearances`; change both ends together.
    prefs.rail_tab = value == "characters" ? 1 : value == "locations" ? 2 : 0;
  } else if (key == "appearance") {
    prefs.appearance = value == "light" ? 1 : value == "dark" ? 2 : value == "sepia" ? 3 : 0;
  } else if (key == "typewriter") {
    prefs.typewriter = value == "1";
  } else if (key == "daily_goal") {
    prefs.daily_goal = read_unsigned<std::uint32_t>(value).value_or(0);
  } else if (key == "night_page") {
    prefs.night_page = value == "1";
  } else if (key == "urdu_keys") {
    prefs.urdu_keys = value == "1";
  } else if (key == "urdu_layout") {
    prefs.urdu_layout = value == "inpage" ? 1 : 0;
  } else if (key == "check_updates") {
    prefs.check_updates = value != "0";
  } else if (key == "last_update_check") {
    prefs.last_update_check = read_unsigned<std::uint64_t>(value).value_or(0);
  } else if (key == "skipped_update") {
    prefs.skipped_update = std::string(value);
  } else if (key == "recent") {
    // File order is kept, and `remember` puts the newest first, so when the list is full it is the
    // oldest paths that are left out.
    const auto path = read_path(value);
    if (path && prefs.recent.size() < kMaxRecent && !has_path(prefs.recent, *path)) {
      prefs.recent.push_back(*path);
    }
  } else if (key == "place") {
    if (prefs.places.size() >= kMaxRecent) return;
    auto place = Place::parse(value);
    if (place && !has_path(prefs.places, place->path)) prefs.places.push_back(std::move(*place));
  } else if (key == "opened") {
    if (prefs.opened.size() >= kMaxRecent) return;
    auto opened = read_opened(value);
    if (opened && !has_path(prefs.opened, opened->path)) prefs.opened.push_back(std::move(*opened));
  } else if (key == "window") {
    // Assigned even when unreadable, so a bad line clears a size set by an earlier one.
    prefs.window = read_window(value);
  } else if (key == "rail_width") {
    if (const auto width = read_finite(value))
      prefs.rail_width = std::clamp(*width, 232.0f, 440.0f);
  } else if (key == "ui_scale") {
    const auto scale = read_unsigned<std::uint16_t>(value);
    prefs.ui_scale = scale && (*scale == 100 || *scale == 115 || *scale == 130) ? *scale : 100;
  } else if (key == "contrast") {
    prefs.contrast = value == "1";
  } else if (key == "read_narrator") {
    if (!value.empty()) prefs.read_narrator = std::string(value);
  } else if (key == "read_fast") {
    prefs.read_fast = value == "1";
  } else if (key == "read_speed") {
    // `read_float` is enough here because infinity and NaN equal none of the offered speeds. Exact
    // comparison works since each of the five is exactly representable as a float.
    const auto speed = read_float(value);
    const bool offered = speed && (*speed == 0.75f || *speed == 1.0f || *speed == 1.25f ||
                                   *speed == 1.5f || *speed == 2.0f);
    prefs.read_speed = offered ? *speed : 1.0f;
  } else if (key == "tutorial_seen") {
    prefs.tutorial_seen = value == "1";
  } else if (key == "tried") {
    if (!value.empty() && prefs.tried.size() < kMaxTried &&
        std::ranges::find(prefs.tried, value) == prefs.tried.end()) {
      prefs.tried.emplace_back(value);
    }
  }
}

// --- Writing values --------------------------------------------------------------------------

// The shortest decimal that reads back as the same float, without exponent; 1 for 1.0.
std::string shortest(float value) {
  // The longest float in fixed notation takes far fewer than 128 characters, the largest having 39
  // digits. `to_chars` writes no terminator, so the string ends at `result.ptr`. It also ignores
  // the locale: the decimal sign is always a point, as the reader expects.
  char buffer[128];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

std::string fixed(float value, int digits) {
  char buffer[128];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
  return std::string(buffer, result.ptr);
}

// `std::round` takes halves away from zero, so 232.5 is written as 233.
std::string whole(float value) {
  return fixed(std::round(value), 0);
}

const char* flag(bool on) {
  return on ? "1" : "0";
}

// A newline inside a value would end its line early, and the rest would be read back as an entry
// of its own.
bool is_line_safe(std::string_view text) {
  return text.find('\n') == std::string_view::npos;
}
// Refuses the tab as well, since it separates the numbers from the path in `place` and `opened`
// lines.
bool is_field_safe(std::string_view text) {
  return text.find_first_of("\t\n") == std::string_view::npos;
}

}  // namespace

// The form is "episode,block,offset,fraction", a tab, then the path. "3,12,5,0.250" gives episode
// 3, block 12, offset 5 and a fraction of 0.25; "-" in first place means no episode. One
// unreadable part rejects the whole place.
std::optional<Place> Place::parse(std::string_view value) {
  const std::size_t tab = value.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  const auto path = read_path(value.substr(tab + 1));
  if (!path) return std::nullopt;

  std::string_view numbers = value.substr(0, tab);
  std::string_view pieces[4];
  // Three commas are required. Anything after a fourth is ignored: "1,2,3,0.5,9" still gives a
  // fraction of 0.5.
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t comma = numbers.find(',');
    if (comma == std::string_view::npos) {
      if (i < 3) return std::nullopt;
      pieces[i] = numbers;
    } else {
      pieces[i] = numbers.substr(0, comma);
      numbers.remove_prefix(comma + 1);
    }
  }

  Place place;
  place.path = *path;
  if (pieces[0] != "-") {
    const auto episode = read_signed(pieces[0]);
    if (!episode) return std::nullopt;
    place.episode = *episode;
  }
  const auto block = read_unsigned<std::size_t>(pieces[1]);
  const auto offset = read_unsigned<std::size_t>(pieces[2]);
  const auto fraction = read_finite(pieces[3]);
  if (!block || !offset || !fraction) return std::nullopt;
  place.block = *block;
  place.offset = *offset;
  place.fraction = std::clamp(*fraction, 0.0f, 1.0f);
  return place;
}

// Starts from the default record, so a setting whose line is absent keeps its default, and empty
// text gives the defaults with the system language.
Prefs parse_text(std::string_view text, i18n::UiLang system) {
  Prefs prefs;
  prefs.ui = system;
  while (!text.empty()) {
    // `find` gives `npos` on a last line without a newline; the two `min` calls then take the rest
    // of the text and leave it empty, which ends the loop.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A damaged line costs only itself.
    if (vorlan_core::utf8::is_valid(line)) read_line(prefs, line);
  }
  // Done after the last line because a `place` or `opened` line may come before the `recent` line
  // that it depends on.
  keep_recent_only(prefs);
  return prefs;
}

// The counterpart of `parse_text`: each key and word written here must be one that `read_line`
// knows. Lists go out in their own order, which reading restores by appending.
std::string write_text(const Prefs& prefs) {
  static constexpr const char* kRailTabs[] = {"scenes", "characters", "locations"};
  static constexpr const char* kAppearances[] = {"system", "light", "dark", "sepia"};
  std::string out;
  const auto line = [&](std::string_view key, std::string_view value) {
    out.append(key).append("=").append(value).append("\n");
  };

  line("ui", prefs.ui == i18n::UiLang::Urdu ? "ur" : "en");
  line("zoom", shortest(prefs.zoom));
  line("rail", flag(prefs.rail));
  // An index outside the table falls back to the first name, as an unknown name falls back to 0 on
  // reading.
  line("rail_tab", kRailTabs[prefs.rail_tab < 3 ? prefs.rail_tab : 0]);
  line("appearance", kAppearances[prefs.appearance < 4 ? prefs.appearance : 0]);
  line("typewriter", flag(prefs.typewriter));
  line("daily_goal", std::to_string(prefs.daily_goal));
  line("night_page", flag(prefs.night_page));
  line("urdu_keys", flag(prefs.urdu_keys));
  line("urdu_layout", prefs.urdu_layout == 1 ? "inpage" : "crulp");
  line("check_updates", flag(prefs.check_updates));
  line("last_update_check", std::to_string(prefs.last_update_check));
  std::string skipped = prefs.skipped_update;
  // Here the newline is taken out and the value kept, whereas a list entry containing one is left
  // out entirely.
  std::erase(skipped, '\n');
  line("skipped_update", skipped);

  for (const fs::path& path : prefs.recent) {
    const std::string text = vorlan_core::utf8::lossy(path.native());
    if (is_line_safe(text)) line("recent", text);
  }
  for (const Place& place : prefs.places) {
    const std::string text = vorlan_core::utf8::lossy(place.path.native());
    if (!is_field_safe(text)) continue;
    const std::string episode = place.episode ? std::to_string(*place.episode) : "-";
    // The fraction keeps three decimals, so 0.12345 comes back as 0.123 and a place read again may
    // differ slightly from the one held in memory.
    line("place", episode + "," + std::to_string(place.block) + "," + std::to_string(place.offset) +
                      "," + fixed(place.fraction, 3) + "\t" + text);
  }
  for (const Opened& opened : prefs.opened) {
    const std::string text = vorlan_core::utf8::lossy(opened.path.native());
    if (is_field_safe(text)) line("opened", std::to_string(opened.seconds) + "\t" + text);
  }
  if (prefs.window) line("window", whole(prefs.window->width) + "x" + whole(prefs.window->height));

  line("rail_width", whole(prefs.rail_width));
  line("ui_scale", std::to_string(prefs.ui_scale));
  line("contrast", flag(prefs.contrast));
  if (prefs.read_narrator && is_line_safe(*prefs.read_narrator)) {
    line("read_narrator", *prefs.read_narrator);
  }
  line("read_fast", flag(prefs.read_fast));
  // The shortest form reads back as the identical float, which the exact comparison in `read_line`
  // depends on.
  line("read_speed", shortest(prefs.read_speed));
  line("tutorial_seen", flag(prefs.tutorial_seen));
  for (const std::string& name : prefs.tried) {
    if (is_line_safe(name)) line("tried", name);
  }
  return out;
}

// Compares the text of the paths part by part without touching the disk, so links and ".." are not
// resolved. "/a/./b/" equals "/a/b", but "./a" differs from "a" because a leading "." counts.
bool same_path(const fs::path& a, const fs::path& b) {
  // Repeated separators, a trailing separator (an empty last part) and "." after the first part
  // change nothing.
  const auto skip = [](fs::path::iterator& it, const fs::path::iterator& end, bool first) {
    while (it != end && (it->empty() || (!first && it->native() == "."))) ++it;
  };
  auto ia = a.begin();
  auto ib = b.begin();
  for (bool first = true;; first = false) {
    skip(ia, a.end(), first);
    skip(ib, b.end(), first);
    // Tested after both sides have skipped, so a trailing separator on one path does not make it
    // look longer. If only one has ended, it is a mere prefix of the other.
    if (ia == a.end() || ib == b.end()) return ia == a.end() && ib == b.end();
    if (ia->native() != ib->native()) return false;
    ++ia;
    ++ib;
  }
}

// Erasing before inserting moves a known path to the front instead of repeating it. `path` must
// not refer to an element of `recent`, as the erase would move or destroy it before it is
// inserted.
void remember(std::vector<fs::path>& recent, const fs::path& path) {
  std::erase_if(recent, [&](const fs::path& p) { return same_path(p, path); });
  recent.insert(recent.begin(), path);
  if (recent.size() > kMaxRecent) recent.resize(kMaxRecent);
}

void note_opened(std::vector<Opened>& opened, const std::vector<fs::path>& recent,
                 const fs::path& path, std::uint64_t seconds) {
  std::erase_if(opened, [&](const Opened& o) { return same_path(o.path, path); });
  opened.insert(opened.begin(), Opened{path, seconds});
  // Also drops the entry just inserted when its path is not in `recent`, so `remember` has to come
  // first for a newly opened document. With one entry per path, this also keeps the list no longer
  // than `recent`.
  std::erase_if(opened, [&](const Opened& o) { return !has_path(recent, o.path); });
}

// `place` is taken by value, so its path stays intact while `forget_place` erases the older entry
// for the same document. The new place survives the last step only if its document is in `recent`.
void note_place(std::vector<Place>& places, const std::vector<fs::path>& recent, Place place) {
  forget_place(places, place.path);
  places.insert(places.begin(), std::move(place));
  std::erase_if(places, [&](const Place& p) { return !has_path(recent, p.path); });
}

void forget_place(std::vector<Place>& places, const fs::path& path) {
  std::erase_if(places, [&](const Place& p) { return same_path(p.path, path); });
}

// Copies `b` and gives it the places and window of `a`, so only the remaining fields can make the
// two unequal. Identical records therefore return true as well.
bool differ_only_in_place(const Prefs& a, const Prefs& b) {
  Prefs other = b;
  other.places = a.places;
  other.window = a.window;
  return a == other;
}

}  // namespace vorlan::prefs
