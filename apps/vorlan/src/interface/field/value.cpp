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
  // An empty segment runs no iteration and so counts as blank. `next` moves `i` past the character
  // it returns, which is what ends the loop.
  std::size_t i = 0;
  while (i < s.size()) {
    const char32_t c = vorlan_core::text::next(s, i);
    if (!u_isUWhiteSpace(UChar32(c))) return false;
  }
  return true;
}

}  // namespace

// For a text that is not empty, the ends rise strictly and the last one is the text's size, so
// each grapheme runs from the end before it to its own. `Value` relies on that order for its
// binary searches.
std::vector<std::size_t> grapheme_ends(std::string_view text) {
  std::vector<std::size_t> out;
  if (text.empty()) return out;
  // ASCII breaks between every two bytes but CR LF, without the break iterator (whose opening
  // alone costs more than a short field's whole text).
  if (std::ranges::none_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    out.reserve(text.size());
    // The CR of a CR LF pair gets no end, so the pair closes once, after the LF: "a\r\nb" gives 1,
    // 3, 4.
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(i + 1);
    return out;
  }
  // ICU calls do nothing once `status` holds a failure, so the one check further down covers the
  // opening of the text, the opening of the iterator and the attaching of the text.
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, decltype(&utext_close)> ut(
      utext_openUTF8(nullptr, text.data(), std::int64_t(text.size()), &status), &utext_close);
  std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> it(
      U_SUCCESS(status) ? ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status) : nullptr,
      &ubrk_close);
  // Over a UTF-8 UText the iterator reports byte offsets, so its boundaries need no conversion
  // from UTF-16 units.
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
  // `start` is the last end taken. A boundary that does not pass it is skipped, which keeps out
  // empty graphemes.
  std::size_t start = 0;
  for (std::int32_t b = ubrk_next(it.get()); b != UBRK_DONE; b = ubrk_next(it.get())) {
    const std::size_t end = std::min(std::size_t(b), text.size());
    if (end > start) out.push_back(end);
    start = end;
  }
  // Bytes left after the last boundary become one closing grapheme, so that the ends cover the
  // whole text.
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

namespace {

// The grapheme ends of text[from, to), as offsets in the whole text, onto `out`.
void add_ends(std::string_view text, std::size_t from, std::size_t to,
              std::vector<std::uint32_t>& out) {
  // The piece is segmented on its own, so its first byte starts a grapheme whatever stands before
  // it; callers choose `from` with that in mind.
  for (const std::size_t end : grapheme_ends(text.substr(from, to - from)))
    out.push_back(std::uint32_t(from + end));
}

}  // namespace

Value::Value(std::string_view text) : text_(text) {}

// The result is kept until `ends_` is reset or replaced, and so is the reference handed out. An
// empty text gets an empty list behind a non-null pointer and is not segmented again.
const Value::Ends& Value::ends() const {
  if (!ends_) {
    Ends ends;
    ends.reserve(text_.size());
    add_ends(text_, 0, text_.size(), ends);
    ends_ = std::make_shared<const Ends>(std::move(ends));
  }
  return *ends_;
}

// The start of a grapheme is the end of the one before it. With ends 1, 3, 4, index 2 gives 3, and
// index 9 is held to 3 and gives 4.
std::size_t Value::byte_of(std::size_t index) const {
  const Ends& e = ends();
  if (index == 0 || e.empty()) return 0;
  return e[std::min(index, e.size()) - 1];
}

// Counts the ends at or before the byte. With ends 1, 3, 4, byte 2 lies in grapheme 1, byte 3
// starts grapheme 2, and byte 4 gives 3, the length.
std::size_t Value::index_of(std::size_t byte) const {
  const Ends& e = ends();
  return std::size_t(std::upper_bound(e.begin(), e.end(), byte) - e.begin());
}

// Past the last grapheme both offsets are the text's size and the view is empty. The view points
// into `text_`, so an edit of the value invalidates it.
std::string_view Value::grapheme(std::size_t index) const {
  const std::size_t a = byte_of(index), b = byte_of(index + 1);
  return std::string_view(text_).substr(a, b - a);
}

// Inserting X into "abcdef" after "ab" gives a prefix of 2 and a suffix of 4. The end 1 is kept,
// "bXc" is segmented again into 2, 3, 4, and the old ends 4, 5, 6 move by one to 5, 6, 7.
void Value::segment_like(const Value& near) const {
  if (ends_) return;
  if (!near.ends_) {
    ends();
    return;
  }
  const Ends& old = *near.ends_;
  const std::string& was = near.text_;
  const std::size_t common = std::min(was.size(), text_.size());
  // The texts are compared by bytes, so the common part may stop inside a character or a grapheme.
  // That is why both sides are then rounded to old grapheme ends.
  const std::size_t prefix = std::size_t(
      std::mismatch(was.begin(), was.begin() + std::ptrdiff_t(common), text_.begin()).first -
      was.begin());
  // The suffix may use only what the prefix left of the shorter text. Otherwise "aa" against "aaa"
  // would count the same letters on both sides.
  std::size_t suffix = 0;
  while (suffix < common - prefix &&
         was[was.size() - 1 - suffix] == text_[text_.size() - 1 - suffix])
    ++suffix;
  // The old graphemes wholly inside the common prefix and suffix stay, but for one on each side
  // of the change, which the segmentation sees again for the context it gives.
  std::size_t keep = std::size_t(std::upper_bound(old.begin(), old.end(), prefix) - old.begin());
  keep = keep > 0 ? keep - 1 : 0;
  const std::size_t from = keep > 0 ? old[keep - 1] : 0;
  const std::size_t tail_from = was.size() - suffix;  // where the old text's suffix begins
  // The first old grapheme starting in the suffix (the one after the grapheme holding its first
  // byte, or ending just before it), then the one after it.
  const std::size_t first =
      tail_from == 0
          ? 0
          : std::min(
                old.size(),
                std::size_t(std::lower_bound(old.begin(), old.end(), tail_from) - old.begin()) + 1);
  const std::size_t tail = std::min(first + 1, old.size());
  // Signed, because the new text may be the shorter one and the kept ends then move back.
  const auto delta = std::int64_t(text_.size()) - std::int64_t(was.size());
  // When no old grapheme is left to keep after the change, the segmentation runs to the end of the
  // new text.
  const std::size_t to =
      tail >= old.size() ? text_.size() : std::size_t(std::int64_t(old[tail - 1]) + delta);
  Ends ends(old.begin(), old.begin() + std::ptrdiff_t(keep));
  ends.reserve(old.size() + (to - from));
  add_ends(text_, from, std::max(from, to), ends);
  for (std::size_t i = tail; i < old.size(); ++i)
    ends.push_back(std::uint32_t(std::int64_t(old[i]) + delta));
  ends_ = std::make_shared<const Ends>(std::move(ends));
}

// The copy keeps the old text and shares its ends, if they were found already. `ends_` must be
// reset before `segment_like`, which returns at once on a value that has ends.
void Value::insert(std::size_t index, std::string_view character) {
  const Value before = *this;
  text_.insert(byte_of(std::min(index, len())), character);
  ends_.reset();
  segment_like(before);
}

// The new ends are put together before the text changes, since `mine` describes the old text.
// Putting "xy" at index 1 of "abc" gives 1, then 2, 3 from the other value, then 4, 5 for the
// shifted rest.
void Value::insert_many(std::size_t index, const Value& other) {
  index = std::min(index, len());
  const std::size_t at = byte_of(index);
  const Ends& mine = ends();
  Ends ends(mine.begin(), mine.begin() + std::ptrdiff_t(index));
  ends.reserve(mine.size() + other.len());
  for (const std::uint32_t e : other.ends()) ends.push_back(std::uint32_t(at + e));
  const auto added = std::uint32_t(other.text_.size());
  for (std::size_t i = index; i < mine.size(); ++i) ends.push_back(mine[i] + added);
  text_.insert(at, other.text_);
  set_ends(std::move(ends));
}

void Value::remove(std::size_t index) {
  if (index < len()) remove_many(index, index + 1);
}

// `end` is clamped first and `start` then to it, so a reversed range is empty and removes nothing.
// Taking graphemes 1 and 2 out of "abcd" keeps end 1 and moves end 4 back to 2.
void Value::remove_many(std::size_t start, std::size_t end) {
  end = std::min(end, len());
  start = std::min(start, end);
  if (start == end) return;
  const std::size_t a = byte_of(start), b = byte_of(end);
  const Ends& mine = ends();
  Ends ends(mine.begin(), mine.begin() + std::ptrdiff_t(start));
  ends.reserve(mine.size() - (end - start));
  const auto removed = std::uint32_t(b - a);
  for (std::size_t i = end; i < mine.size(); ++i) ends.push_back(mine[i] - removed);
  text_.erase(a, b - a);
  set_ends(std::move(ends));
}

Value Value::select(std::size_t start, std::size_t end) const {
  end = std::min(end, len());
  start = std::min(start, end);
  const std::size_t a = byte_of(start), b = byte_of(end);
  Value v(std::string_view(text_).substr(a, b - a));
  const Ends& mine = ends();
  Ends part;
  part.reserve(end - start);
  // The ends are made relative to the selection's first byte: with ends 1, 3, 4, selecting from 1
  // to 3 gives 2, 3.
  for (std::size_t i = start; i < end; ++i) part.push_back(mine[i] - std::uint32_t(a));
  v.set_ends(std::move(part));
  return v;
}

// A bullet takes three bytes in UTF-8, so the ends are 3, 6, 9 and so on. Grapheme indexes mean
// the same in both values, while byte offsets do not carry over.
Value Value::secure() const {
  const std::string_view bullet = "\u2022";
  Value v;
  Ends ends;
  ends.reserve(len());
  v.text_.reserve(len() * bullet.size());
  for (std::size_t i = 0; i < len(); ++i) {
    v.text_ += bullet;
    ends.push_back(std::uint32_t(v.text_.size()));
  }
  v.set_ends(std::move(ends));
  return v;
}

// The number of graphemes starting before a byte offset.
std::size_t Value::starting_before(std::size_t byte) const {
  // The ends below the offset are counted, plus one for the grapheme holding the byte just before
  // it. With ends 1, 3, 4, offset 2 gives 2, since graphemes start at 0 and 1.
  if (byte == 0 || len() == 0) return 0;
  const Ends& e = ends();
  return std::min(e.size(),
                  std::size_t(std::lower_bound(e.begin(), e.end(), byte) - e.begin()) + 1);
}

std::size_t Value::next_end_of_word(std::size_t index) const {
  index = std::min(index, len());
  const std::size_t at = byte_of(index);
  const std::string_view t = std::string_view(text_).substr(at);
  // Only the text from the index on is segmented, so the segment offsets need `at` added. In "ab
  // cd" from index 2, the blanks are passed over and the answer is 6.
  for (const auto& seg : vorlan_editor::segment::word_segments(t)) {
    if (is_blank(t.substr(seg.start, seg.end - seg.start))) continue;
    // A word edge inside a grapheme is rounded up to that grapheme's end, since an index cannot
    // point into one.
    return starting_before(at + seg.end);
  }
  return len();
}

// Only the text before the index is segmented, and it is read from its last segment back. In "ab
// cd", index 6 gives 4 and index 4 gives 0; with nothing but blanks before the index the result is
// 0 too.
std::size_t Value::previous_start_of_word(std::size_t index) const {
  index = std::min(index, len());
  const std::string_view t = std::string_view(text_).substr(0, byte_of(index));
  const auto segs = vorlan_editor::segment::word_segments(t);
  for (auto it = segs.rbegin(); it != segs.rend(); ++it) {
    if (is_blank(t.substr(it->start, it->end - it->start))) continue;
    return starting_before(it->start);
  }
  return 0;
}

}  // namespace vorlan::field::value
