#pragma once
// The open serial: the stored episodes around the open one, the summaries the switcher, the
// report and the board read without decoding an image, and the carets and undo histories of
// the episodes that are not open. Only the open episode is a live script in the editor.
#include <cstddef>
#include <cstdint>
#include <future>
#include <latch>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <vorlan_core/lang.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_editor/history.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/kept_layout.hpp>
#include <vorlan_store/serial.hpp>

namespace vorlan_layout::typeset {
class LayoutInSteps;
}

namespace vorlan::serial {

struct LayoutJob;  // episode_layouts.hpp

// The summary of one episode's script.
struct EpisodeInfo {
  struct Cast {
    std::string name;
    std::uint64_t words = 0;  // the words the character speaks
    std::uint64_t speeches = 0;
    friend bool operator==(const Cast&, const Cast&) = default;
  };
  std::vector<std::string> scenes;  // every scene heading's text, in order
  std::vector<Cast> cast;           // in the cast report's order
  std::uint64_t words = 0;

  static EpisodeInfo of(const vorlan_core::script::Script& script);
  // An image that does not decode gives the empty summary.
  static EpisodeInfo of_bytes(std::span<const std::uint8_t> image);
  friend bool operator==(const EpisodeInfo&, const EpisodeInfo&) = default;
};
using SharedInfo = std::shared_ptr<const EpisodeInfo>;

// One row of the episode switcher.
struct EpisodeRow {
  SharedInfo info;
  std::size_t position = 0;
  std::int64_t id = 0;
  bool open = false;
};

// The serial-wide data that travels with the open episode: stored images hold none of it.
struct Shared {
  std::vector<vorlan_core::script::Profile> profiles;
  std::vector<vorlan_core::script::WritingDay> writing;
  vorlan_core::lang::Vocabulary vocabulary;

  static Shared of(const vorlan_core::script::Script& script);
  // Replaces the script's own profiles, log and vocabulary.
  void give(vorlan_core::script::Script& script) const;
};

// Where the caret was in an episode when it was left: block index, byte offset.
using Caret = std::pair<std::size_t, std::size_t>;

// The layout of an episode that is not open, as it was when the episode was left, with the
// typesetter's record of that layout: coming back to the episode lays out only what changed.
struct KeptEpisodeLayout {
  vorlan_layout::typeset::Document document;
  vorlan_layout::typeset::KeptLayout kept;
  std::size_t bytes = 0;   // what the layout holds, estimated (the script too)
  std::uint64_t left = 0;  // the switch that left the episode
  // The script the layout was made for and the stored image it is the script of: a visit takes
  // it instead of decoding the image, while the stored episode still holds that very image.
  std::shared_ptr<const vorlan_store::Blob> image{};
  std::optional<vorlan_core::script::Script> script{};
  // What the editor held when the image was made: the script it leaves behind is kept only while
  // it is still that.
  struct Made {
    std::uint64_t revision = 0;
    vorlan_core::script::ScriptSettings settings;
    vorlan_core::script::TitlePage title_page;
  };
  std::optional<Made> made_at{};
};

// The bytes of episode layouts kept; beyond it the layouts of the episodes left longest ago go.
inline constexpr std::size_t kEpisodeLayoutBudget = std::size_t(256) << 20;

// The summaries of a serial's stored episodes being made on threads of their own, each from the
// image it shares with its episode; joined when taken.
struct SummariesUnderWay {
  std::vector<std::int64_t> ids;
  std::vector<std::shared_ptr<const vorlan_store::Blob>> images;  // by the index of `ids`
  std::shared_ptr<std::vector<SharedInfo>> made;                  // by the index of `ids`
  std::shared_ptr<std::latch> running;  // each thread counts down once done
};

// The rest of the open document's layout (a serial's open episode or a long lone script) when
// only its first pages were laid out, for the document it was shown as: the whole layout is made a
// slice at a time (the steps begun at the editor's `revision`) and then takes the first pages'
// place. What reads more than the pages in view finishes it first (first_pages.hpp).
struct LayoutRest {
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  std::shared_ptr<vorlan_layout::typeset::LayoutInSteps> steps;
  // The first pages' blocks, a scene heading's index (or the script's end) of the script as it
  // stands, and the script's blocks then: an edit within them moves the cut by what it added.
  std::size_t first_end = 0;
  std::size_t blocks = 0;
};

struct Episodes {
  std::vector<vorlan_store::StoredEpisode> before;  // in serial order
  std::vector<vorlan_store::StoredEpisode> after;
  std::int64_t open_id = 0;
  std::int64_t next_id = 1;
  // Summaries of every stored episode (never of the open one), by id.
  std::unordered_map<std::int64_t, SharedInfo> infos;
  std::unordered_map<std::int64_t, Caret> carets;
  std::unordered_map<std::int64_t, vorlan_editor::history::History> histories;
  // Serial-wide undo steps: by step number, the images the step replaced (or, after an undo,
  // the images a redo puts back).
  std::unordered_map<std::uint64_t, std::vector<vorlan_store::StoredEpisode>> steps;
  // The open episode's summary for (position, editor revision); only open_episode_info reads
  // and writes it, on the interface thread.
  struct OpenInfo {
    std::size_t position = 0;
    std::uint64_t revision = 0;
    SharedInfo info;
  };
  mutable std::optional<OpenInfo> open_info;
  // The stored episode the open one was decoded from, with what it was opened as: left while
  // the editor still holds it unchanged (the same document, revision, settings and title page),
  // that image is stored again instead of a new one, so its bytes, and the file's row of them,
  // stay as they were.
  struct Opened {
    vorlan_store::StoredEpisode episode;
    std::uint64_t document = 0;  // the application's document count
    std::uint64_t revision = 0;  // the editor's
    vorlan_core::script::ScriptSettings settings;
    vorlan_core::script::TitlePage title_page;
  };
  std::optional<Opened> opened;
  // The layouts of episodes left while the serial is open, by id.
  std::unordered_map<std::int64_t, KeptEpisodeLayout> layouts;
  std::uint64_t switches = 0;
  std::size_t layout_budget = kEpisodeLayoutBudget;
  // A stored episode's layout being made ahead of its first visit, a few blocks at a time while
  // the window is idle, and the episodes laid out ahead (or passed over) since the serial opened.
  struct Ahead {
    std::int64_t id = 0;
    std::shared_ptr<vorlan_layout::typeset::LayoutInSteps> steps;
    // Once the steps are done: the layout taken from them, its paragraphs laid aside a share a
    // slice (`idled` of them so far) before it is kept.
    std::shared_ptr<KeptEpisodeLayout> made;
    std::size_t idled = 0;
  };
  std::optional<Ahead> ahead;
  std::unordered_set<std::int64_t> laid_ahead;
  // The stored episodes being laid out on threads of their own, by id: each for as long as its
  // job lives (a task dropped unrun frees the episode for the next try).
  std::unordered_map<std::int64_t, std::weak_ptr<const LayoutJob>> elsewhere;
  // The stored summaries still being made on threads of their own: taken once made (the idle
  // tick looks), or at once by what cannot do without them.
  std::shared_ptr<SummariesUnderWay> summaries;
  // The episodes opened since the serial opened, by id, the latest last: what the writer comes
  // back to is laid out ahead first after the neighbours.
  std::vector<std::int64_t> visits;
  // Paragraphs of the window's typesetter no longer wanted (a layout dropped, the document the
  // serial's open took the place of), freed a share at a time by the idle ticks, on the interface
  // thread. Freed on a worker they would only be queued for the typesetter's thread, which frees
  // the whole queue at its next shaping: some tens of milliseconds in one go for an episode.
  std::vector<std::shared_ptr<const vorlan_layout::typeset::Shaped>> unwanted;

  // Takes the stored episodes over and summarises each of them.
  static Episodes from(vorlan_store::Serial serial);
  // The same, the summaries made on threads of their own meanwhile: `infos` holds none of them
  // until they are taken (take_summaries).
  static std::pair<Episodes, SummariesUnderWay> summarised_meanwhile(vorlan_store::Serial serial);
  // The same four fields as the store saves them.
  vorlan_store::Serial stored() const { return {before, after, open_id, next_id}; }
  // The open episode's number as the writer counts: 1 for the first.
  std::size_t open_number() const { return before.size() + 1; }
  std::size_t open_position() const { return before.size(); }
  std::size_t count() const { return before.size() + after.size() + 1; }
  // The summed words of the stored episodes.
  std::uint64_t stored_words() const;
};

// Keeps the summaries under way with the serial, to be taken once made (take_made_summaries).
void take_summaries(Episodes& serial, SummariesUnderWay summaries);
// Puts the summaries in `infos` once all are made, or at once (waiting) with `wait`; true when
// none is still under way.
bool take_made_summaries(Episodes& serial, bool wait);

// A stored episode's image; empty when it has none.
// The episode's image to read; empty for a damaged one, which no reader takes for a script.
std::span<const std::uint8_t> image_of(const vorlan_store::StoredEpisode& episode);

}  // namespace vorlan::serial
