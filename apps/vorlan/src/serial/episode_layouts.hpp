#pragma once
// The layouts a serial keeps of the episodes that are not open: weighed against the budget, and
// made ahead of an episode's first visit a slice at a time while the window is idle, so that a
// first switch to an episode costs what a switch back does.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include <vorlan_layout/document.hpp>
#include <vorlan_layout/kept_layout.hpp>

#include "app/app.hpp"
#include "serial/serial.hpp"

namespace vorlan::serial {

// What a layout holds, estimated near enough to weigh layouts against each other.
std::size_t layout_bytes(const vorlan_layout::typeset::Document& document,
                         const vorlan_layout::typeset::KeptLayout& kept);
// What a script holds, estimated as layout_bytes does.
std::size_t script_bytes(const vorlan_core::script::Script& script);
// Gives the script an editor left behind at `revision` to the layout kept of episode `id`, when
// the layout's image was made of that very script; it is dropped otherwise.
void keep_script(Episodes& serial, std::int64_t id, std::uint64_t revision,
                 vorlan_core::script::Script script);
// The script kept with the stored episode's layout, taken out of it, when the episode still holds
// the image the script was kept for; none otherwise (the image is decoded instead).
std::optional<vorlan_core::script::Script> take_kept_script(
    Episodes& serial, const vorlan_store::StoredEpisode& episode);
// Drops the layouts of the episodes left longest ago (those made ahead first) until the rest fit
// the budget; their paragraphs are left to the idle ticks to free (drop_paragraphs).
void trim_layouts(Episodes& serial);
// The layouts kept of the open serial, taken as another document takes its place: their
// paragraphs are left behind with the document it replaces (which a serial opened in its place
// frees a share a slice, lay_out_first_pages), the rest is freed on a worker.
Task leave_kept_layouts(App& app);
// Leaves the document's paragraphs to the idle ticks to free, a share at a time.
void drop_paragraphs(Episodes& serial, vorlan_layout::typeset::Document& document);
// The paragraphs one idle slice frees at most: some 20 µs each, about its 8 ms with the rest of
// the tick.
inline constexpr std::size_t kFreedPerSlice = 256;
// Frees up to `most` of the paragraphs no longer wanted, the latest dropped first, and never past
// the slice's time; the count freed.
std::size_t free_unwanted(Episodes& serial, std::size_t most = kFreedPerSlice);

// One stored episode laid out on a thread of its own, with a typesetter and font map made there
// for it and dropped there once the layout is made: the layout handed over holds Pango objects
// that no other thread has, so the interface thread takes it whole, as if it had made it.
struct LayoutJob {
  std::int64_t id = 0;
  std::shared_ptr<const vorlan_store::Blob> image;  // the stored image it is made from
  Shared shared;                                    // the serial's data the episode is shown with
  std::optional<std::filesystem::path> fonts;       // the window's typesetter's folder
  std::optional<KeptEpisodeLayout> made;            // none when the image does not decode
  // Only the image decoded, for the idle slices to lay out: what cannot be split into slices
  // is done here.
  bool decode_only = false;
  std::optional<vorlan_core::script::Script> script{};
  // Or the open episode's image made from `script` (a copy of the editor's at `revision` of the
  // document numbered `document`), so that the first switch away from it encodes nothing.
  bool encode = false;
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  std::optional<vorlan_store::StoredEpisode> encoded{};
};
// The work of the job's thread.
void lay_out_job(LayoutJob& job);
// Starts threads for the open episode's neighbours (the next, the one before) that have no layout
// and none under way, while the budget has room for them.
Task lay_out_elsewhere(App& app);
// A job's answer: its layout kept when the episode still holds the image it was made from and has
// none meanwhile; then the next ones begin.
Task episode_laid_out(App& app, EpisodeLaidOut job);

// Whether a stored episode waits to be laid out ahead, or the open episode's rest, the summaries
// or paragraphs to free do: the idle ticks run while one does.
bool lays_out_ahead(const App& app);
// How often the idle tick comes: often while a thread may begin or once the window is quiet,
// and while the writer types or scrolls only to look whether it has gone quiet.
std::chrono::milliseconds ahead_tick_period(const App& app);
// What one idle slice may do, in blocks' worth of work (shaping or placing one block; laying
// aside a few paragraphs): about its 8 ms.
inline constexpr std::size_t kSliceBlocks = 144;
// One idle slice: the layout under way goes on by at most `budget` blocks' worth (and never past
// 8 ms); the blocks' worth done. What cannot be split (an image decoded) is done on a thread, and
// the next layout begins once its script is in.
std::size_t lay_out_ahead(App& app, std::size_t budget = kSliceBlocks);
// The arm of the idle tick, for the document it was started for: the summaries made meanwhile
// are taken; the open episode's rest goes on when it is shown by its first pages (whatever the
// writer does); else a share of the paragraphs no longer wanted is freed; else, once the window
// is quiet, a slice lays out the likeliest episode no thread has, and threads begin for what
// none lays out yet.
Task lay_out_ahead_tick(App& app, std::uint64_t document);
// The layout made ahead of episode `id`, finished now if it was under way; none when there is
// none or it no longer fits the typesetter.
std::optional<KeptEpisodeLayout> take_ahead(App& app, std::int64_t id);

}  // namespace vorlan::serial
