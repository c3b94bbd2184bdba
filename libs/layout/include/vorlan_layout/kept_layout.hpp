#pragma once
// What a Typesetter keeps of its last layout so that the next one costs what
// changed: each block's inputs and per-block facts, the placing units, the
// pager's state where each unit began, and the rows each page got from the
// placing. Part of the typeset module; owned by the Typesetter, read and
// rewritten by each pass (retypeset.cpp).
//
// The kept layout describes one Document, the last one handed out, known by
// the buffers of its page and paragraph lists. A pass given that Document
// back reuses its paragraphs, display maps and pages; any other pass lays the
// whole script out and keeps the result.
#include <vorlan_core/drama.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_layout/block_style.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_layout::typeset {

struct Shaped;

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

// What one block's paragraph and placing were made from: the fields of the
// block that the layout reads and the facts the pass derived for it.
struct KeptBlock {
  vorlan_core::element::ElementKind kind = vorlan_core::element::ElementKind::Action;
  bool dual = false;
  bool page_break_before = false;
  std::optional<std::uint8_t> revision;
  // The block's text (kept_text): its own copy, or, for a long block shown as stored, none, its
  // paragraph holding it after the direction mark, so that an edit of a long block does not copy
  // it once more.
  std::string text;
  std::shared_ptr<const Shaped> text_in;
  vorlan_core::emphasis::Marks marks;
  std::optional<vorlan_core::script::PageLock> page_lock;
  std::optional<std::string> scene_number;
  // Derived from the whole script. The side is a Side's number (block_style.hpp).
  std::uint8_t side = 2;
  bool rtl = false;
  bool drama = false;
  bool continued = false;
  std::optional<vorlan_core::drama::Heading> heading;
  std::optional<std::string> scene_label;
  bool breaks = false;  // a commercial break of the drama form
};

std::string_view kept_text(const KeptBlock& kept);

// The pager's state when a unit's placing began (before its forced break).
struct Checkpoint {
  std::uint64_t page = 0;      // the open page
  std::uint64_t rows = 0;      // rows the open page held
  std::uint64_t extras = 0;    // paragraphs made so far beyond the blocks' own
  std::uint32_t numbered = 0;  // numbered pages so far
  float cursor = 0;            // page y
  bool holds = false;          // the open page held block lines
  bool star = false;           // the "*" of revision marks was made
  bool after_break = false;    // the unit before is a commercial break
  friend bool operator==(const Checkpoint&, const Checkpoint&) = default;
};

struct KeptLayout {
  bool valid = false;
  // The inputs that concern every block: any change lays the whole script out.
  vorlan_core::script::ScriptSettings settings;
  vorlan_core::lang::Vocabulary vocabulary;
  vorlan_core::script::TitlePage title_page;

  std::vector<KeptBlock> blocks;
  // The per-block facts of the pager, handed from pass to pass: an
  // incremental pass sets them again only where they may have changed.
  std::vector<Side> sides;
  std::vector<bool> continued;
  std::vector<bool> rtl;
  std::vector<bool> drama;
  std::vector<std::optional<std::string>> scene_labels;
  std::vector<Unit> units;
  std::vector<Checkpoint> checkpoints;  // one per unit
  std::vector<std::uint64_t> placed;    // per page: the rows the placing set (then furniture)
  std::uint64_t pages = 0;              // pages made by the placing (the end mark may add one)
  std::uint64_t extras = 0;             // extra paragraphs made by the placing
  std::uint32_t numbered = 0;           // numbered pages made by the placing
  std::optional<std::uint64_t> star;    // the "*" paragraph, as an extra's number
  float cursor = 0;                     // where the placing ended

  // The Document handed out.
  const void* pages_data = nullptr;
  const void* shaped_data = nullptr;
  std::size_t page_count = 0;
  std::size_t shaped_count = 0;
};

}  // namespace vorlan_layout::typeset
