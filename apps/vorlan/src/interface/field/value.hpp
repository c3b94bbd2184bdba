#pragma once
// The value of a single-line field: a sequence of extended grapheme clusters,
// addressed by grapheme index (0 is the start, len() the end). The text is kept
// whole with the byte offset where each grapheme ends, so that a long line (a
// paste of a scene) copies and edits in a few memory moves.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan::field::value {

class Value {
 public:
  Value() = default;
  // Segments the text into grapheme clusters (UAX #29) when first asked.
  explicit Value(std::string_view text);

  std::size_t len() const { return ends().size(); }
  const std::string& text() const { return text_; }
  // Where the grapheme at an index starts, in bytes; len() and past it: the text's size.
  std::size_t byte_of(std::size_t index) const;
  // The index of the grapheme holding a byte offset; the text's size and past it: len().
  std::size_t index_of(std::size_t byte) const;
  std::string_view grapheme(std::size_t index) const;

  // Segments this value (when it is not yet) by reusing the graphemes of a value of a
  // similar text where the two texts agree, so that a value made afresh from a long text
  // the field just edited is segmented only around the edit. Either way the graphemes are
  // those a segmentation of the whole text gives.
  void segment_like(const Value& near) const;

  // Inserts one character at index (≤ len) and segments again around it,
  // so that a combining mark joins the grapheme before it.
  void insert(std::size_t index, std::string_view character);
  // Splices the graphemes of another value in at index, without segmenting again.
  void insert_many(std::size_t index, const Value& other);
  void remove(std::size_t index);                          // index < len
  void remove_many(std::size_t start, std::size_t end);    // start ≤ end ≤ len
  Value select(std::size_t start, std::size_t end) const;  // clamped to len
  // One "•" per grapheme, for secret fields.
  Value secure() const;

  // Word edges: words are the word-boundary segments (UAX #29) that are not
  // white space only; punctuation marks are words of their own.
  std::size_t previous_start_of_word(std::size_t index) const;
  std::size_t next_end_of_word(std::size_t index) const;

  friend bool operator==(const Value& a, const Value& b) {
    return a.text_ == b.text_ && a.ends() == b.ends();
  }

 private:
  using Ends = std::vector<std::uint32_t>;
  const Ends& ends() const;
  std::size_t starting_before(std::size_t byte) const;
  void set_ends(Ends ends) { ends_ = std::make_shared<const Ends>(std::move(ends)); }

  std::string text_;
  // Where each grapheme ends, in bytes, in order; shared by the copies of a value and found on
  // first reading (a view makes the field's value afresh with every frame).
  mutable std::shared_ptr<const Ends> ends_;
};

// The grapheme clusters of a text, in order.
std::vector<std::string> graphemes_of(std::string_view text);
// Where each grapheme cluster of a text ends, as byte offsets, in order.
std::vector<std::size_t> grapheme_ends(std::string_view text);

}  // namespace vorlan::field::value
