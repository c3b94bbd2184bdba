// Grapheme sequences and their word edges.
#include "interface/field/value.hpp"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <vorlan_core/text.hpp>
#include <vorlan_editor/segment.hpp>

#include <algorithm>
#include <memory>

namespace vorlan::field::value {
namespace {

// Whether a segment is white space only (Unicode White_Space).
bool is_blank(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const char32_t c = vorlan_core::text::next(s, i);
    if (!u_isUWhiteSpace(UChar32(c))) return false;
  }
  return true;
}

// How many of the graphemes lie before a byte offset of their concatenation.
std::size_t graphemes_before(const std::vector<std::string>& gs, std::size_t begin, std::size_t end,
                             std::size_t byte) {
  std::size_t n = 0, at = 0;
  for (std::size_t i = begin; i < end && at < byte; ++i, ++n) at += gs[i].size();
  return n;
}

std::string joined(const std::vector<std::string>& gs, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) out += gs[i];
  return out;
}

}  // namespace

std::vector<std::size_t> grapheme_ends(std::string_view text) {
  std::vector<std::size_t> out;
  if (text.empty()) return out;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, decltype(&utext_close)> ut(
      utext_openUTF8(nullptr, text.data(), std::int64_t(text.size()), &status), &utext_close);
  std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> it(
      U_SUCCESS(status) ? ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status) : nullptr,
      &ubrk_close);
  if (it && U_SUCCESS(status)) ubrk_setUText(it.get(), ut.get(), &status);
  if (!it || U_FAILURE(status)) {
    // Without ICU's data: one grapheme per character.
    std::size_t i = 0;
    while (i < text.size()) {
      vorlan_core::text::next(text, i);
      out.push_back(i);
    }
    return out;
  }
  std::size_t start = 0;
  for (std::int32_t b = ubrk_next(it.get()); b != UBRK_DONE; b = ubrk_next(it.get())) {
    const std::size_t end = std::min(std::size_t(b), text.size());
    if (end > start) out.push_back(end);
    start = end;
  }
  if (start < text.size()) out.push_back(text.size());
  return out;
}

std::vector<std::string> graphemes_of(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (const std::size_t end : grapheme_ends(text)) {
    out.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return out;
}

Value::Value(std::string_view text) : graphemes_(graphemes_of(text)) {}

std::string Value::text() const {
  return joined(graphemes_, 0, graphemes_.size());
}

void Value::insert(std::size_t index, std::string_view character) {
  index = std::min(index, len());
  graphemes_.insert(graphemes_.begin() + std::ptrdiff_t(index), std::string(character));
  graphemes_ = graphemes_of(text());
}

void Value::insert_many(std::size_t index, const Value& other) {
  index = std::min(index, len());
  graphemes_.insert(graphemes_.begin() + std::ptrdiff_t(index), other.graphemes_.begin(),
                    other.graphemes_.end());
}

void Value::remove(std::size_t index) {
  if (index < len()) graphemes_.erase(graphemes_.begin() + std::ptrdiff_t(index));
}

void Value::remove_many(std::size_t start, std::size_t end) {
  end = std::min(end, len());
  start = std::min(start, end);
  graphemes_.erase(graphemes_.begin() + std::ptrdiff_t(start),
                   graphemes_.begin() + std::ptrdiff_t(end));
}

Value Value::select(std::size_t start, std::size_t end) const {
  end = std::min(end, len());
  start = std::min(start, end);
  Value v;
  v.graphemes_.assign(graphemes_.begin() + std::ptrdiff_t(start),
                      graphemes_.begin() + std::ptrdiff_t(end));
  return v;
}

Value Value::secure() const {
  Value v;
  v.graphemes_.assign(len(), "\u2022");
  return v;
}

std::size_t Value::next_end_of_word(std::size_t index) const {
  index = std::min(index, len());
  const std::string t = joined(graphemes_, index, len());
  for (const auto& seg : vorlan_editor::segment::word_segments(t)) {
    const std::string_view s = std::string_view(t).substr(seg.start, seg.end - seg.start);
    if (is_blank(s)) continue;
    return index + graphemes_before(graphemes_, index, len(), seg.end);
  }
  return len();
}

std::size_t Value::previous_start_of_word(std::size_t index) const {
  index = std::min(index, len());
  const std::string t = joined(graphemes_, 0, index);
  const auto segs = vorlan_editor::segment::word_segments(t);
  for (auto it = segs.rbegin(); it != segs.rend(); ++it) {
    const std::string_view s = std::string_view(t).substr(it->start, it->end - it->start);
    if (is_blank(s)) continue;
    return graphemes_before(graphemes_, 0, index, it->start);
  }
  return 0;
}

}  // namespace vorlan::field::value
