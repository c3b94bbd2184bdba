#pragma once
// The state of one pagination: the shaped paragraphs and pages being built,
// the per-block facts the placing rules read, and the placing cursor. Part of
// the typeset module; lives only inside one Typesetter::typeset call, which
// takes it apart into the Document at the end.
//
// The page being filled is always the last of `pages`; a page is always open
// while rows are placed. Heights and positions are points.
#include <vorlan_core/script.hpp>
#include <vorlan_layout/block_style.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/shaped.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vorlan_layout::typeset {

struct Typesetter;

// One line of one block, as placed in a speech's body.
struct BodyEntry {
  std::uint64_t block = 0;
  std::uint64_t line = 0;
  friend bool operator==(const BodyEntry&, const BodyEntry&) = default;
};

// The rows a block's paragraph had in the layout an incremental pass started from: the lines of
// each, in page order.
struct EarlierRows {
  std::uint64_t block = 0;
  std::shared_ptr<const Shaped> paragraph;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> lines;  // [start, end) of each row
};

struct Pager {
  std::optional<std::uint64_t> star{};  // the "*" of revision marks, made on first use
  std::vector<Side> sides{};            // per block
  std::vector<bool> continued{};        // per block: the cue gets the continued word
  std::vector<bool> rtl{};              // per block: the paragraph runs right to left
  std::vector<bool> drama{};            // per block: set in the drama form
  std::vector<std::shared_ptr<const Shaped>> shaped{};
  // Where the next extra paragraph goes when an incremental pass places into the old list: the
  // old paragraph there is moved to `displaced`, and past the old list's end the new one is
  // appended. kAppend (the rule) appends every new paragraph.
  static constexpr std::uint64_t kAppend = ~std::uint64_t(0);
  std::uint64_t extras_end = kAppend;
  std::vector<std::shared_ptr<const Shaped>> displaced{};
  // The pages being placed; the first of them is page `page_base` of the layout (an incremental
  // pass leaves the pages before its restart where they stand, outside the pager).
  std::vector<Page> pages{};
  std::uint64_t page_base = 0;
  std::vector<std::optional<std::string>> scene_labels{};  // per block, headings only
  Typesetter& typesetter;                                  // for the extra paragraphs
  const vorlan_core::script::Script& script;
  float page_width = 612;
  float page_height = 792;
  float margin_top = 72;
  float margin_bottom = 72;
  float header_y = 36;
  float cursor = 72;           // page y where the next row goes
  float line_h = 12;           // height of one empty line
  std::uint32_t numbered = 0;  // numbered pages opened so far
  // Per page, the page-number paragraph it carried in the layout before, if
  // any: set again unasked when its text is still the same.
  std::vector<std::shared_ptr<const Shaped>> page_numbers_before{};
  // The edited block's rows before the edit: its page breaks are taken over where the lines
  // they read were taken over.
  std::optional<EarlierRows> earlier{};

  // The drama geometry for a drama block, else block_style of its kind and
  // side; x for a left-to-right page.
  BlockStyle style(std::uint64_t block) const;
  // The block's x on the page: its style's, mirrored when it runs right to left.
  float block_x(std::uint64_t block) const;

  // Appends a row to the open page, `y` being where line `line_start` has its
  // top; a Line row of a revised block brings its "*" marks.
  void put(std::uint64_t shaped, RowKind kind, std::uint64_t owner, std::uint64_t line_start,
           std::uint64_t line_end, float x, float y);
  // The same row on any page, without revision marks: for the furniture set
  // once every page exists.
  void put_on(std::uint64_t page, std::uint64_t shaped, RowKind kind, std::uint64_t owner,
              std::uint64_t line_start, std::uint64_t line_end, float x, float y);
  // Each run of one block's entries becomes one Line row at the cursor, which
  // moves down past it.
  void place_rows(std::span<const BodyEntry> entries);
  // The two scene numbers of a heading whose first line's top is at `y`.
  void scene_numbers(std::uint64_t block, float y);
  // The page number as printed ("12.", or in Urdu digits without the stop).
  std::string page_number_text(std::uint64_t page) const;

  // The number of paragraphs made so far: the blocks' and the extras.
  std::uint64_t shaped_end() const { return extras_end == kAppend ? shaped.size() : extras_end; }
  // The layout's index of the open page.
  std::uint64_t open_index() const { return page_base + pages.size() - 1; }
  // A new numbered page, with the cursor at the top margin.
  void open_page();
  bool at_top() const { return cursor <= margin_top + 0.01f; }
  // Page y below which no text may run.
  float limit() const { return page_height - margin_bottom; }
  // Appends an extra paragraph; returns its index.
  std::uint64_t add(std::shared_ptr<const Shaped> paragraph);

  // Height of a whole paragraph; one line_h without lines.
  float height(std::uint64_t shaped) const;
  // Height of lines a..b of a paragraph; one line_h without lines.
  float lines_height(std::uint64_t shaped, std::uint64_t a, std::uint64_t b) const;
  // Lines of a paragraph, at least 1.
  std::uint64_t line_count(std::uint64_t shaped) const;
  // Height of body entries, each run of one block measured from the top of
  // its first line to the bottom of its last.
  float entries_height(std::span<const BodyEntry> entries) const;

 private:
  void revision_marks(std::uint64_t block, std::uint64_t line_start, std::uint64_t line_end,
                      float y);
};

// How far the first baseline lies below the first line's top; 0 without lines.
float first_baseline(const Shaped& shaped);

}  // namespace vorlan_layout::typeset
