#include <vorlan_editor/segment.hpp>

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <memory>

namespace vorlan_editor::segment {

namespace {

using vorlan_core::text::Range;

struct BreakDeleter {
  void operator()(UBreakIterator* it) const { ubrk_close(it); }
};
struct TextDeleter {
  void operator()(UText* t) const { utext_close(t); }
};

// A break iterator over UTF-8 text, so that ICU reports byte offsets. Null
// when ICU cannot open one (its data missing); callers then fall back to
// code points.
struct Breaks {
  std::unique_ptr<UText, TextDeleter> text;
  std::unique_ptr<UBreakIterator, BreakDeleter> it;
};

Breaks open(UBreakIteratorType type, std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  Breaks b;
  b.text.reset(
      utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status));
  if (U_FAILURE(status)) return {};
  b.it.reset(ubrk_open(type, "", nullptr, 0, &status));
  if (U_FAILURE(status)) return {};
  ubrk_setUText(b.it.get(), b.text.get(), &status);
  if (U_FAILURE(status)) return {};
  return b;
}

// ICU steps over an invalid byte on its own; keep results on the boundaries
// the rest of the model uses.
std::size_t floor_to_char(std::string_view text, std::size_t at) {
  while (at > 0 && !vorlan_core::text::is_boundary(text, at)) --at;
  return at;
}

std::size_t ceil_to_char(std::string_view text, std::size_t at) {
  while (at < text.size() && !vorlan_core::text::is_boundary(text, at)) ++at;
  return at;
}

}  // namespace

std::size_t last_grapheme_start(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t fallback = text.size();
  vorlan_core::text::previous(text, fallback);
  const Breaks b = open(UBRK_CHARACTER, text);
  if (!b.it) return floor_to_char(text, fallback);
  const std::int32_t at = ubrk_preceding(b.it.get(), static_cast<std::int32_t>(text.size()));
  if (at == UBRK_DONE || at < 0) return floor_to_char(text, fallback);
  return floor_to_char(text, static_cast<std::size_t>(at));
}

std::size_t first_grapheme_end(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t fallback = 0;
  vorlan_core::text::next(text, fallback);
  const Breaks b = open(UBRK_CHARACTER, text);
  if (!b.it) return ceil_to_char(text, fallback);
  const std::int32_t at = ubrk_following(b.it.get(), 0);
  if (at == UBRK_DONE || at <= 0) return ceil_to_char(text, fallback);
  return ceil_to_char(text, static_cast<std::size_t>(at));
}

std::vector<Range> word_segments(std::string_view text) {
  std::vector<Range> out;
  if (text.empty()) return out;
  const Breaks b = open(UBRK_WORD, text);
  if (!b.it) return {Range{0, text.size()}};
  std::size_t start = 0;
  for (std::int32_t at = ubrk_first(b.it.get()); at != UBRK_DONE; at = ubrk_next(b.it.get())) {
    const std::size_t end = ceil_to_char(text, static_cast<std::size_t>(at));
    if (end > start) {
      out.push_back({start, end});
      start = end;
    }
  }
  if (start < text.size()) out.push_back({start, text.size()});
  return out;
}

std::size_t last_word_start(std::string_view text) {
  const auto blank = [&](std::size_t from, std::size_t to) {
    return vorlan_core::text::trim(text.substr(from, to - from)).empty();
  };
  if (text.empty()) return 0;
  const Breaks b = open(UBRK_WORD, text);
  if (!b.it) return 0;  // one segment, the whole text
  // The boundaries backwards are those forwards (ICU backs up to a safe point and reads on).
  std::size_t end = text.size();
  for (std::int32_t at = ubrk_last(b.it.get()); at != UBRK_DONE; at = ubrk_previous(b.it.get())) {
    const std::size_t start = ceil_to_char(text, static_cast<std::size_t>(at));
    if (start >= end) continue;
    if (!blank(start, end)) return start;
    end = start;
  }
  return 0;
}

}  // namespace vorlan_editor::segment
