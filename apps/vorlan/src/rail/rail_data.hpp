#pragma once
// What the rail shows of the script and its layout, derived once per layout rather than once a
// frame: the scenes, their labels and the side each row's text reads from; each scene's length is
// found when its row is first shown and kept with the rest.
#include <vorlan_core/script.hpp>
#include <vorlan_core/stats.hpp>
#include <vorlan_layout/placed_again.hpp>
#include <vorlan_layout/touched.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"

namespace vorlan::report {
struct Breakdown;
}

namespace vorlan {

// Which way a scene row's text reads, which sets its height.
enum class RowSide : std::uint8_t { LeftToRight, RightToLeft, Interface };

// The scene rows' heights and their pitches in the list (a row and the drop slot after it), for
// an interface language and the heading whose tag tray is open.
struct RailRows {
  bool valid = false;
  bool urdu = false;
  std::optional<std::size_t> tray;
  std::vector<float> heights;
  std::vector<float> pitches;
  std::vector<double> tops;  // row i's top in the list, and last the list's height
};

// The speeches of a character as its profile lists them, with the scene each lies in and their
// words, for the names each profile goes by.
struct ProfileSpeeches {
  std::string names;  // the character's, then every profile's with the names it goes by
  std::vector<vorlan_core::stats::Speech> speeches;
  std::vector<std::optional<std::size_t>> scenes;  // one per speech: its scene's ordinal
  std::uint64_t words = 0;
  // The rows' pitches in the list, for the interface language `language` names.
  std::vector<float> pitches;
  std::uint8_t language = 0xFF;
  float total = 0;
};

struct RailData {
  // A copy would leave the scenes viewing the original's headings; a move keeps them in place.
  RailData() = default;
  RailData(const RailData&) = delete;
  RailData& operator=(const RailData&) = delete;
  RailData(RailData&&) = default;
  RailData& operator=(RailData&&) = default;

  // What it was derived from.
  std::uint64_t layout_pass = 0;
  std::uint64_t revision = 0;
  std::uint64_t document = 0;
  std::size_t blocks = 0;

  std::vector<vorlan_core::script::Scene> scenes;  // each heading a view of `headings`
  std::vector<std::string> headings;
  std::vector<std::string> labels;
  std::vector<RowSide> sides;  // one per scene
  bool pages_locked = false;   // some block holds a page lock
  // The first and last block holding a page lock, and the first and last heading holding a
  // scene number, so that an edit elsewhere need not look at every block for them.
  std::optional<std::pair<std::size_t, std::size_t>> page_locks;
  std::optional<std::pair<std::size_t, std::size_t>> scene_numbers;
  std::vector<std::uint64_t> numbered_before;  // numbered pages before each page, and in all
  float total = 0;                             // the script's length in pages

  // Each scene's heading as a position in pages, once asked for: none without a caret.
  mutable std::vector<std::optional<std::optional<float>>> positions;
  // Made when first asked for, and followed with the scenes while the language and tray stay.
  mutable RailRows rows;
  // The open profile's speeches, found when first asked for: they follow from the blocks alone
  // and the names the profiles link, so a letter typed into the profile finds them here.
  mutable std::optional<ProfileSpeeches> speeches;
  // The report's scene rows, lengths, pages and cast, found when the report first shows them: a
  // frame of the report need not read every heading again.
  mutable std::shared_ptr<const report::Breakdown> breakdown;
  // The scene rows the list built last, in the order of their scenes, each with the key of
  // everything it shows: a frame where a row shows the same takes it from here rather than
  // building it again (rail_scenes.cpp).
  struct BuiltRow {
    std::size_t scene = 0;
    std::uint64_t key = 0;
    std::shared_ptr<const Element> element;  // given to the view as it is, never copied
    // Of what the row is made from (its heading, block and place among the rows): a row made
    // from the same is the same row, found without working out its texts again.
    std::uint64_t inputs = 0;
  };
  mutable std::vector<BuiltRow> built_rows;
  // The progress block as last built, with the key of everything it shows (rail_progress.cpp).
  struct KeptElement {
    std::uint64_t key = 0;
    std::shared_ptr<const Element> element;
  };
  mutable std::optional<KeptElement> progress;
  // The tab strip as last built, with the key of everything it shows (rail_view.cpp).
  mutable std::optional<KeptElement> tabs;
  // The scene list as last built, keyed by its rows (those above, by address), the rows' window
  // and the lit drop slot (rail_scenes.cpp).
  mutable std::optional<KeptElement> list;
};

// Everything above freshly computed.
RailData derive_rail_data(const App& app);
// `old` brought to the app's script and layout, `touched` telling which blocks may differ from
// those it was derived from: only the scenes among them are derived again. Equal to
// derive_rail_data(app).
RailData follow_rail_data(const RailData& old, const App& app,
                          vorlan_layout::typeset::Touched touched);
// After a retypeset that took `touched` from the editor, reported the pages it placed again in
// `placed` (if it could) and raised the layout pass: the kept data followed to the new script and
// layout when it was derived since the pass before, so that `touched` covers every change since.
// While no frame holds the kept data it is brought up to date where it stands, and with `placed`
// only the positions of the headings on those pages are found again.
void follow_kept_rail_data(App& app, vorlan_layout::typeset::Touched touched,
                           const std::optional<vorlan_layout::typeset::PlacedAgain>& placed);
// No block changed since the pages were last laid out, whatever else raised the revision.
bool blocks_as_laid_out(const App& app);
// Whether the pages are a first layout, the rest of the script still being laid out: what the
// pages say of the whole (its page count, its length, where a later scene starts) is not known.
bool pages_partial(const App& app);
// The kept data while the layout and the script are those it was derived from, else fresh data
// (then kept).
std::shared_ptr<const RailData> kept_rail_data(const App& app);
// Scene `i`'s length in pages: from its heading to the next heading that has a place on the
// pages, or to the end (as the document's scene lengths measure it).
float scene_length(const App& app, const RailData& data, std::size_t i);
// The rows' heights and pitches for the interface language and the open tag tray.
const RailRows& rail_rows(const RailData& data, bool urdu, std::optional<std::size_t> tray);
// The scene ordinal of the nearest heading at or before `block`.
std::optional<std::size_t> scene_at_or_before(const RailData& data, std::size_t block);

}  // namespace vorlan
