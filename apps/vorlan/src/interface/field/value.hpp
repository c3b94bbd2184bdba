#pragma once
// The value of a single-line field: a sequence of extended grapheme clusters,
// addressed by grapheme index (0 is the start, len() the end).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan::field::value {

class Value {
 public:
  Value() = default;
  // Segments the text into grapheme clusters (UAX #29).
  explicit Value(std::string_view text);

  std::size_t len() const { return graphemes_.size(); }
  std::string text() const;
  const std::vector<std::string>& graphemes() const { return graphemes_; }

  // Inserts one character at index (≤ len) and segments the whole text again,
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

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::vector<std::string> graphemes_;
};

// The grapheme clusters of a text, in order.
std::vector<std::string> graphemes_of(std::string_view text);
// Where each grapheme cluster of a text ends, as byte offsets, in order.
std::vector<std::size_t> grapheme_ends(std::string_view text);

}  // namespace vorlan::field::value
