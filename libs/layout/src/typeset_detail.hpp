#pragma once
// The steps of Typesetter::typeset, shared by its source files.
#include <vorlan_core/script.hpp>
#include <vorlan_layout/block_style.hpp>
#include <vorlan_layout/pager.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace vorlan_layout::typeset::detail {

// A group of blocks placed as a whole or split by the placing rules.
struct Unit {
  enum class Kind : std::uint8_t { Single, Speech, DualSpeech };
  Kind kind = Kind::Single;
  std::uint64_t first = 0;   // the block of a Single; the (left) cue of a speech
  std::uint64_t end = 0;     // the index after the (left) speech
  std::uint64_t second = 0;  // the right cue of a dual pair
  std::uint64_t second_end = 0;
  friend bool operator==(const Unit&, const Unit&) = default;
};

// The blocks grouped into units, in order.
std::vector<Unit> units(const vorlan_core::script::Script& script);
// One side per block: Left and Right for the two speeches of a dual pair.
std::vector<Side> sides(std::size_t blocks, const std::vector<Unit>& units);

// The title page, when some field is not hidden.
void title_page(Pager& pager);
// Places every unit on the pages, opening pages as they fill.
void place_units(Pager& pager, const std::vector<Unit>& units);
// The body of a speech: every line of every follower block.
std::vector<BodyEntry> body(const Pager& pager, std::uint64_t cue, std::uint64_t end);
// Pager::entries_height of a stretch of a body, in time that grows with the
// blocks it covers rather than with their lines: a body lists each block's
// lines in order, so a block's run of entries is measured at once.
float body_height(const Pager& pager, std::span<const BodyEntry> entries);
// How many entries, from the first, are at most `room` high together (the
// height grows with the count), in the same time.
std::size_t body_fitting(const Pager& pager, std::span<const BodyEntry> entries, float room);
// A drama speech: the cue beside its lines, never repeated.
void place_drama_speech(Pager& pager, const Unit& unit, const Unit* next, float keep_next);
// The keep measure of a drama speech that follows.
float drama_keep(const Pager& pager, const Unit& unit);
// "ختم شد" after the last drama line, unless the script already closes.
void end_mark(Pager& pager);
// Labels of every numbered page around the locked ones.
void page_labels(Pager& pager);
void page_numbers(Pager& pager);
void episode_header(Pager& pager);
void revision_labels(Pager& pager);

}  // namespace vorlan_layout::typeset::detail
