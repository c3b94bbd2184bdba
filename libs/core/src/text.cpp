/*
 * UTF-8 text helpers: decoding and encoding single characters, finding character boundaries,
 * classifying, trimming, case mapping, line splitting, word counting and hashing. Offsets are in
 * bytes throughout. next and previous are the base for trimming, script detection and the
 * non-ASCII side of word counting; they turn malformed bytes into U+FFFD rather than failing.
 * Character properties and full case mapping come from ICU, with ASCII shortcuts where speed
 * matters. Functions that return string_view point into the caller's text, which must outlive the
 * result.
 */
#include <vorlan_core/text.hpp>

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace vorlan_core::text {

std::ostream& operator<<(std::ostream& out, const Range& range) {
  return out << range.start << ".." << range.end;
}

// Needs at below text.size(), as U8_NEXT reads a byte before any check. It moves at forward by at
// least one byte even on malformed input, so loops built on it come to an end.
char32_t next(std::string_view text, std::size_t& at) {
  const auto length = static_cast<std::int32_t>(text.size());
  auto i = static_cast<std::int32_t>(at);
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), i, length, c);
  at = static_cast<std::size_t>(i);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

// The mirror of next: at must be above 0, and it ends up on the start of the character read.
char32_t previous(std::string_view text, std::size_t& at) {
  auto i = static_cast<std::int32_t>(at);
  UChar32 c = 0;
  U8_PREV(reinterpret_cast<const std::uint8_t*>(text.data()), 0, i, c);
  at = static_cast<std::size_t>(i);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

bool is_boundary(std::string_view text, std::size_t at) {
  // Both ends of the text count as boundaries, offset 0 of an empty text included; anything past
  // the end does not.
  if (at == 0 || at >= text.size()) return at <= text.size();
  // Continuation bytes have the form 10xxxxxx. In "é" (C3 A9), offset 1 falls on A9 and is no
  // boundary.
  return (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

std::size_t floor_boundary(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  // Walk over every continuation byte, not just three: text from outside may
  // hold stray ones.
  while (at > 0 && !is_boundary(text, at)) --at;
  return at;
}

std::size_t ceil_boundary(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  while (at < text.size() && !is_boundary(text, at)) ++at;
  return at;
}

void append_utf8(std::string& out, char32_t c) {
  std::uint8_t buffer[4];
  std::int32_t length = 0;
  UBool error = false;
  U8_APPEND(buffer, length, 4, static_cast<UChar32>(c), error);
  // Surrogates and values above U+10FFFF cannot be encoded; the bytes of U+FFFD go in instead.
  if (error) {
    out += "\xEF\xBF\xBD";
    return;
  }
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

bool is_white_space(char32_t c) {
  // ASCII first: it is most of every script, and the property lookup is slow.
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_alphabetic(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_uppercase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

bool is_lowercase(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  // Titlecase letters such as U+01C5 count as lowercase here, so text containing one does not pass
  // as all capitals.
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE) ||
         u_charType(static_cast<UChar32>(c)) == U_TITLECASE_LETTER;
}

bool is_numeric(char32_t c) {
  // Covers all the number categories: decimal digits of any script, letter numbers such as Roman
  // numerals, and others such as fractions.
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

bool is_arabic_script(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
         (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}

bool has_arabic_script(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (is_arabic_script(next(text, at))) return true;
  }
  return false;
}

std::string_view trim_start(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t after = at;
    // The character is read through a separate offset, so the first one that is not white space
    // stays in the result whole.
    if (!is_white_space(next(text, after))) break;
    at = after;
  }
  return text.substr(at);
}

std::string_view trim_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t before = end;
    if (!is_white_space(previous(text, before))) break;
    end = before;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) {
  return trim_end(trim_start(text));
}

namespace {

struct CaseMapDeleter {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// The root-locale case map is immutable once opened; ICU allows const use from
// any thread.
const UCaseMap* root_case_map() {
  // A function-local static is opened once, even when several threads make the first call
  // together.
  static const std::unique_ptr<UCaseMap, CaseMapDeleter> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    return std::unique_ptr<UCaseMap, CaseMapDeleter>(ucasemap_open("", 0, &status));
  }();
  return map.get();
}

using CaseFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t,
                                 UErrorCode*);

std::string map_case(std::string_view text, CaseFunction function) {
  if (text.empty()) return {};
  // Case mapping can lengthen text, as "ß" becomes "SS", so there is room to spare: 4 bytes get a
  // buffer of 4 + 2 + 8 = 14.
  std::string out(text.size() + text.size() / 2 + 8, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = function(root_case_map(), out.data(), static_cast<int32_t>(out.size()),
                                    text.data(), static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // On overflow ICU reports the length it needs, so the second attempt has a buffer that fits.
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    // On failure the text comes back unmapped, so callers get usable text rather than an error.
    if (U_FAILURE(status)) return std::string(text);
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::string(text);
}

}  // namespace

std::string to_upper(std::string_view text) {
  return map_case(text, ucasemap_utf8ToUpper);
}
std::string to_lower(std::string_view text) {
  return map_case(text, ucasemap_utf8ToLower);
}

// Bytes outside A to Z stay as they are, so multi-byte characters come through intact.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Returns at least one line: an empty text gives one empty line, and "a\n" gives "a" and "". A
// carriage return before the newline stays part of its line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::size_t word_count(std::string_view text) {
  std::size_t count = 0;
  bool in_word = false;
  for (std::size_t at = 0; at < text.size();) {
    // ASCII bytes are tested in place, without a branch on where words start: most of a script
    // is ASCII, and a word starts every few bytes.
    const auto byte = static_cast<unsigned char>(text[at]);
    bool space = false;
    if (byte < 0x80) {
      // One comparison covers tab to carriage return: bytes below tab wrap round to large values
      // (8 - 9 becomes 255) and fail the test against 4.
      space = byte == ' ' || static_cast<unsigned char>(byte - '\t') <= '\r' - '\t';
      ++at;
    } else {
      space = is_white_space(next(text, at));
    }
    count += static_cast<std::size_t>(!space & !in_word);
    in_word = !space;
  }
  return count;
}

namespace {

bool ascii_space(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte == ' ' || static_cast<unsigned char>(byte - '\t') <= '\r' - '\t';
}

// Bytes that `a` and `b` share at their fronts (or, with `back`, at their ends), compared a
// chunk at a time.
std::size_t shared(std::string_view a, std::string_view b, bool back) {
  const std::size_t most = std::min(a.size(), b.size());
  constexpr std::size_t kChunk = 4096;
  const auto at = [&](std::string_view t, std::size_t from, std::size_t n) {
    return back ? t.data() + t.size() - from - n : t.data() + from;
  };
  std::size_t done = 0;
  while (done < most) {
    const std::size_t n = std::min(kChunk, most - done);
    // memcmp tells that a chunk differs but not where, so the loop below finds the byte. It needs
    // no bound, since a difference is known to lie within the chunk.
    if (std::memcmp(at(a, done, n), at(b, done, n), n) == 0) {
      done += n;
      continue;
    }
    const auto byte = [&](std::string_view t, std::size_t k) {
      return back ? t[t.size() - 1 - k] : t[k];
    };
    while (byte(a, done) == byte(b, done)) ++done;
    break;
  }
  return done;
}

}  // namespace

std::size_t word_count_after(std::string_view was, std::size_t was_words, std::string_view now) {
  const std::size_t front = shared(was, now, false);
  // Front and back must not claim the same bytes. From "aa" to "aaa" both match 2 bytes; back is
  // cut to 0, which leaves one inserted byte.
  const std::size_t back =
      std::min(shared(was, now, true), std::min(was.size(), now.size()) - front);
  return word_count_after_edit(now, was_words, front, was.substr(front, was.size() - back - front),
                               now.size() - back - front);
}

// Recounts just the words around the edit. From "red fox" to "redfox" at 3, the stretch grows to
// the whole text: 2 words gone, 1 come, so 2 - 2 + 1 = 1. was_words must be the exact count of the
// old text.
std::size_t word_count_after_edit(std::string_view now, std::size_t was_words, std::size_t at,
                                  std::string_view removed, std::size_t inserted) {
  // Both texts are the same outside the edit: move its ends out to white space in the text they
  // share, where no word runs across.
  std::size_t from = at, to = at + inserted;
  while (from > 0 && !ascii_space(now[from - 1])) --from;
  while (to < now.size() && !ascii_space(now[to])) ++to;
  // An edit found byte by byte may start or end inside a multi-byte character. ASCII white space
  // is never part of one, so the widened stretch holds whole characters again.
  const std::string_view head = now.substr(from, at - from);
  const std::string_view tail = now.substr(at + inserted, to - at - inserted);
  std::string was;
  was.reserve(head.size() + removed.size() + tail.size());
  was.append(head).append(removed).append(tail);
  const std::size_t gone = word_count(was);
  const std::size_t come = word_count(now.substr(from, to - from));
  return was_words - gone + come;
}

std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // Read as unsigned char, so bytes above 0x7F are not sign-extended into the upper bits of the
  // hash.
  for (unsigned char b : bytes) {
    hash ^= b;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace vorlan_core::text
