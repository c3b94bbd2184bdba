/*
 * Turns InPage data into UTF-8 text, either from a file or from pasted text. decode_file cuts a
 * known allocation table out of the bytes, follows the marked text records and passes each one
 * through paragraph; if no line with visible text comes of it, unicode_text searches the original
 * bytes for UTF-16 text instead. decode_text turns pasted characters back into Windows-1252 bytes
 * and hands them to the same paragraph. The lookup tables are built at compile time and never
 * change, so calls share no mutable state.
 */
#include <vorlan_formats/inpage.hpp>
#include <vorlan_formats/windows_1252.hpp>

#include <vorlan_core/text.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace vorlan_formats::inpage {

namespace text = vorlan_core::text;

// The return after the switch answers for a value that matches no case.
std::string_view message(Error error) {
  switch (error) {
    case Error::NoText:
      return "no InPage text found: open the file in InPage, then copy the text or save it as "
             "text";
  }
  return "no InPage text found";
}

namespace {

// Every code starts as U+FFFD, then put lays a string over consecutive codes: 0x81 gives U+0627,
// 0x82 gives U+0628. A character inserted into a string would shift all the codes after it. Some
// characters stand at two codes, U+06AF at both 0x9D and 0xAF for one, so the table has no unique
// inverse.
constexpr std::array<char32_t, 256> make_codes() {
  std::array<char32_t, 256> t{};
  t.fill(U'\uFFFD');
  auto put = [&t](std::size_t first, std::u32string_view chars) {
    for (std::size_t i = 0; i < chars.size(); ++i) t[first + i] = chars[i];
  };
  put(0x09, U"\t\n\v\f\r");
  put(0x20, U" ");
  put(0x3A, U"^");
  put(0x81, U"\u0627\u0628\u067E\u062A\u0679\u062B\u062C\u0686");
  put(0x89, U"\u062D\u062E\u062F\u0688\u0630\u0631\u0691\u0632");
  put(0x91, U"\u0698\u0633\u0634\u0635\u0636\u0637\u0638\u0639");
  put(0x99, U"\u063A\u0641\u0642\u06A9\u06AF\u0644\u0645\u0646");
  put(0xA1, U"\u06BA\u0648\u0626\u06CC\u06D2\u06C1\u06BE\u064D");
  put(0xA9, U"\u0640\u0650\u064E\u064F\u0651\u0611\u06AF\u0656");
  put(0xB3, U"\u0653\u0652\u064C\u0624");
  put(0xB8, U"\u064A\u06C3\u06BA\u06BB");
  put(0xBD, U"\u0670\u0657\u0654");
  put(0xC7, U"\u064B\u0622\u0623\u0625\uFDF2\u061F\u061F\u061F");
  put(0xCF, U"\u0614\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6");
  put(0xD7, U"\u06F7\u06F8\u06F9\u0021\u007D\u007B\u0024\u066A");
  put(0xDF, U"\u002F\u2026\u0029\u0028\u002A\u002B");
  put(0xE6, U"\u0613\u0612\u066D\u003A\u061B\u00D7\u003D\u060C");
  put(0xEE, U"\u061F\u00F7");
  put(0xF1, U"\u060D\u060E\u06D4\u0619\u2212\uFDFA\u0601\u0610");
  put(0xF9, U"\u066B\u005D\u005B\u002E\u2018\u2019");
  return t;
}
constexpr std::array<char32_t, 256> kCodes = make_codes();

// A sector allocation table of a compound document chaining sectors 0 to 20,
// then an empty sector: it falls between text records and is cut out first.
constexpr std::size_t kTableSize = 2048;
// The first 512 bytes are 128 four-byte entries, lowest byte first: entry 0 is 01 00 00 00, entry
// 19 holds 20, entry 20 ends the chain and the rest are free. The other 1536 bytes stay zero.
constexpr std::array<std::uint8_t, kTableSize> make_table() {
  std::array<std::uint8_t, kTableSize> t{};
  for (std::size_t i = 0; i < 128; ++i) {
    const std::uint32_t v = i < 20    ? static_cast<std::uint32_t>(i + 1)
                            : i == 20 ? 0xFFFFFFFEu
                                      : 0xFFFFFFFFu;
    for (std::size_t b = 0; b < 4; ++b) t[i * 4 + b] = static_cast<std::uint8_t>(v >> (8 * b));
  }
  return t;
}
constexpr std::array<std::uint8_t, kTableSize> kTable = make_table();

// record_lines expects a header right where a record ends. A table left there would be read as
// one: 01 00 00 00 is a length of 1, the next byte is not 0x0D, and the records up to the next
// marker would be lost.
std::vector<std::uint8_t> without_tables(Bytes bytes) {
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  // at never passes the end, so the subtraction cannot wrap, and memchr has at least one position
  // to search.
  while (bytes.size() - at >= kTableSize) {
    // Only a byte equal to the table's first can start it.
    const std::size_t last_start = bytes.size() - kTableSize;
    const void* hit = std::memchr(bytes.data() + at, kTable[0], last_start - at + 1);
    // With no hit, everything up to last_start is copied at once; the last insert adds the 2047
    // bytes that are too few to hold a table.
    const std::size_t next =
        hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes.data())
            : last_start + 1;
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
               bytes.begin() + static_cast<std::ptrdiff_t>(next));
    at = next;
    if (!hit) break;
    if (std::memcmp(bytes.data() + at, kTable.data(), kTableSize) == 0) {
      at += kTableSize;
    } else {
      // Only one byte is passed over after a false start, so a table beginning at the very next
      // byte is still found.
      out.push_back(bytes[at++]);
    }
  }
  out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  return out;
}

// The caller must have checked that four bytes remain. Each byte is widened before its shift, so a
// high byte of 0xFF cannot overflow a signed int.
std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8 |
         static_cast<std::uint32_t>(d[at + 2]) << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

constexpr std::array<std::uint8_t, 6> kMarker = {0x0D, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, 5> kEnd = {0x00, 0xFF, 0xFF, 0xFF, 0xFF};

std::optional<std::size_t> find_marker(const std::vector<std::uint8_t>& d, std::size_t from) {
  // from is compared first because the subtraction would wrap if it lay past the end.
  if (from > d.size() || d.size() - from < kMarker.size()) return std::nullopt;
  const auto found = std::search(d.begin() + static_cast<std::ptrdiff_t>(from), d.end(),
                                 kMarker.begin(), kMarker.end());
  if (found == d.end()) return std::nullopt;
  return static_cast<std::size_t>(found - d.begin());
}

// Cuts `converted` at every line feed (and carriage return, when `at_cr`)
// and appends the trimmed pieces, empty ones included.
void add_lines(std::vector<std::string>& lines, std::string_view converted, bool at_cr) {
  // The loop runs one step past the last character so that the piece after the final break is
  // added too: "a\n" gives "a" and an empty line, and empty input gives one empty line.
  std::size_t start = 0;
  for (std::size_t i = 0; i <= converted.size(); ++i) {
    if (i < converted.size() && converted[i] != '\n' && !(at_cr && converted[i] == '\r')) {
      continue;
    }
    const std::string_view piece = converted.substr(start, i - start);
    // Text from records keeps its leading spaces; text from unicode_text is trimmed on both sides.
    lines.emplace_back(at_cr ? text::trim(piece) : text::trim_end(piece));
    start = i + 1;
  }
}

// The text records after each marker, converted and cut into lines.
std::vector<std::string> record_lines(const std::vector<std::uint8_t>& d) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (const auto marker = find_marker(d, from)) {
    std::size_t at = *marker + kMarker.size();
    // A record is a four-byte header, whose low 16 bits are the length, then that many bytes, the
    // last of them 0x0D. The header 05 00 00 00 means four bytes of text and the 0x0D, with the
    // next header nine bytes after this one. Damaged data ends the walk but keeps the lines
    // gathered so far.
    while (true) {
      if (d.size() - at < 4) return lines;
      const std::uint32_t header = le32(d, at);
      if (header == 0xFFFFFFFFu) return lines;
      const std::size_t length = header & 0xFFFF;
      const std::size_t first = at + 4;
      if (length == 0) {
        if (d.size() - first >= kEnd.size() &&
            std::equal(kEnd.begin(), kEnd.end(), d.begin() + static_cast<std::ptrdiff_t>(first))) {
          return lines;
        }
        // A zero length without the end bytes only ends this chain; another marker may follow.
        from = first;
        break;
      }
      if (length > d.size() - first) return lines;
      // The search resumes just behind the header, not behind the supposed length, so a marker
      // inside those bytes is not missed.
      if (d[first + length - 1] != 0x0D) {
        from = first;
        break;
      }
      // The closing 0x0D is left out, or paragraph would make it a line feed and every record
      // would gain an empty line. One inside the record does become a line feed, so add_lines need
      // not cut at carriage returns.
      add_lines(lines, paragraph(Bytes(d).subspan(first, length - 1)), false);
      at = first + length;
    }
  }
  return lines;
}

// Surrogates lie outside these ranges, which is why unicode_text can take each unit as a whole
// character. A line feed is outside too and ends a run, while 0x0D stays in and is cut later by
// add_lines.
bool is_text_unit(char32_t u) {
  return (u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) ||
         (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFC) ||
         (u >= 0x0020 && u <= 0x007E) || (u >= 0x200C && u <= 0x200F) || u == 0x09 || u == 0x0D;
}

// Vowel marks and the full stop U+06D4 are left out; end_of_word_hamza relies on marks not
// counting as letters.
bool is_arabic_letter(char32_t c) {
  return (c >= 0x0621 && c <= 0x064A) || (c >= 0x0671 && c <= 0x06D3);
}

// A run of text units: where it starts (bytes), how many units, how many letters.
struct Run {
  std::size_t at = 0;
  std::size_t units = 0;
  std::size_t letters = 0;
};

// The runs stay in byte order; score is the sum of their letters and decides between the two
// alignments.
struct Stretch {
  std::vector<Run> runs;
  std::size_t score = 0;
};

char32_t unit_at(Bytes bytes, std::size_t at) {
  return static_cast<char32_t>(bytes[at] | bytes[at + 1] << 8);
}

// Reads two-byte units from offset and drops runs shorter than three. What is left is narrowed to
// the part between the first and last run with at least two Arabic letters. Runs between those
// stay even without a letter, so an English line inside the text is not lost.
std::optional<Stretch> stretch_at(Bytes bytes, std::size_t offset) {
  std::vector<Run> kept;
  Run run{offset};
  auto close = [&](std::size_t next) {
    if (run.units >= 3) kept.push_back(run);
    run = Run{next};
  };
  std::size_t at = offset;
  for (; at + 1 < bytes.size(); at += 2) {
    const char32_t u = unit_at(bytes, at);
    if (!is_text_unit(u)) {
      close(at + 2);
      continue;
    }
    ++run.units;
    if (is_arabic_letter(u)) ++run.letters;
  }
  close(at);
  const auto qualifies = [](const Run& r) { return r.letters >= 2; };
  const auto first = std::find_if(kept.begin(), kept.end(), qualifies);
  if (first == kept.end()) return std::nullopt;
  // base() of the backward search is the position just past the last qualifying run, as the end of
  // a range must be. first was found, so the range is never empty.
  const auto last = std::find_if(kept.rbegin(), kept.rend(), qualifies).base();
  Stretch s{{first, last}};
  for (const Run& r : s.runs) s.score += r.letters;
  return s;
}

// Counted over the whole stretch, not for each run: 19 letters are turned down, 20 are enough.
constexpr std::size_t kFewestLetters = 20;

bool is_mark(char32_t c) {
  return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
         (c >= 0x06D6 && c <= 0x06ED);
}

// InPage has one code for hamza on a seat and standalone hamza: where no
// Arabic letter follows (vowel marks passed over), the word ends in a hamza.
void end_of_word_hamza(std::u32string& chars) {
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] != U'\u0626') continue;
    std::size_t next = i + 1;
    while (next < chars.size() && is_mark(chars[next])) ++next;
    if (next == chars.size() || !is_arabic_letter(chars[next])) chars[i] = U'\u0621';
  }
}

bool is_urdu_digit(char32_t c) {
  return c >= 0x06F0 && c <= 0x06F9;
}

// What stands between the digits of one number: decimal and thousands marks,
// the date and time separators.
bool is_number_separator(char32_t c) {
  return c == U'.' || c == U',' || c == U':' || c == U'/' || c == U'-' || c == 0x066B ||
         c == 0x066C || c == 0x060C || c == 0x2212;
}

// InPage keeps the digits of a number in the order they are drawn, left to
// right inside the right-to-left line; each number, the separators between
// its digits included, is turned back into reading order.
void logical_numbers(std::u32string& chars) {
  std::size_t i = 0;
  while (i < chars.size()) {
    if (!is_urdu_digit(chars[i])) {
      ++i;
      continue;
    }
    // Take the stored Urdu digits 5 2 . 1: end moves to 2, the point is passed because a digit
    // follows it, and end becomes 4, so the reversal gives 1 . 2 5. A full stop after the last
    // digit, or two separators in a row, end the number.
    std::size_t end = i + 1;  // one past the last digit of the number
    for (std::size_t j = end; j < chars.size(); ++j) {
      if (is_urdu_digit(chars[j])) {
        end = j + 1;
      } else if (!is_number_separator(chars[j]) || j + 1 == chars.size() ||
                 !is_urdu_digit(chars[j + 1])) {
        break;
      }
    }
    std::reverse(chars.begin() + static_cast<std::ptrdiff_t>(i),
                 chars.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
  }
}

}  // namespace

char32_t character(std::uint8_t code) {
  return kCodes[code];
}

// The byte after 0x04 is an InPage code and is consumed whatever its value; other bytes are
// Windows-1252. So 04 81 41 gives U+0627 and then "A". A 0x04 at the very end, 0xFF and the
// remaining control bytes are dropped. The hamza and number steps wait for the whole paragraph
// because they look at neighbouring characters.
std::string paragraph(Bytes bytes) {
  std::u32string chars;
  chars.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (b == 0x04) {
      if (i + 1 < bytes.size()) chars += character(bytes[++i]);
    } else if (b == 0x0D) {
      chars += U'\n';
    } else if ((b >= 0x09 && b <= 0x0C) || (b >= 0x20 && b <= 0xFE)) {
      chars += windows_1252::decode(b);
    }
  }
  end_of_word_hamza(chars);
  logical_numbers(chars);
  std::string out;
  out.reserve(bytes.size());
  for (const char32_t c : chars) text::append_utf8(out, c);
  return out;
}

std::optional<std::vector<std::string>> unicode_text(Bytes bytes) {
  // UTF-16 text may start at an even or an odd byte, so both are tried. The one with more Arabic
  // letters wins, and a tie goes to the odd one.
  std::optional<Stretch> best = stretch_at(bytes, 0);
  if (auto odd = stretch_at(bytes, 1); odd && (!best || odd->score >= best->score)) {
    best = std::move(odd);
  }
  if (!best || best->score < kFewestLetters) return std::nullopt;
  std::vector<std::string> lines;
  std::string utf8;
  for (const Run& run : best->runs) {
    utf8.clear();
    for (std::size_t i = 0; i < run.units; ++i)
      text::append_utf8(utf8, unit_at(bytes, run.at + 2 * i));
    add_lines(lines, utf8, true);
  }
  return lines;
}

std::optional<std::vector<std::string>> decode_file(Bytes bytes) {
  std::vector<std::string> lines = record_lines(without_tables(bytes));
  // Records holding nothing but blanks count as no text. The fallback then reads the untouched
  // input, not the copy with the tables cut out.
  if (std::any_of(lines.begin(), lines.end(),
                  [](const std::string& l) { return !text::trim(l).empty(); })) {
    return lines;
  }
  return unicode_text(bytes);
}

std::optional<std::string> decode_text(std::string_view pasted) {
  if (pasted.find('\x04') == std::string_view::npos) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(pasted.size());
  for (std::size_t at = 0; at < pasted.size();) {
    // A character for which encode gives no byte is skipped.
    if (const auto b = windows_1252::encode(text::next(pasted, at))) bytes.push_back(*b);
  }
  return paragraph(bytes);
}

}  // namespace vorlan_formats::inpage
