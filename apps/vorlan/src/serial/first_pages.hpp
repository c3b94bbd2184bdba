#pragma once
// A document shown before it is laid out: a serial opened, an episode visited that has no layout
// kept or made ahead, or the long lone script the program starts with (named or remembered), is
// laid out as far as its first pages, and its first frame drawn; the whole layout is made a slice
// at a time while the window is idle and then takes the first pages' place. A key typed within
// the first pages is laid out from them alone, and the rest takes the edit in once made; what
// reads more of the layout than the pages in view (an edit past them, a search, an export) has
// the rest made first.
#include <cstddef>
#include <cstdint>
#include <optional>

#include <vorlan_layout/placed_again.hpp>
#include <vorlan_layout/touched.hpp>

#include "app/app.hpp"

namespace vorlan::serial {

// The blocks a first layout holds at least: some eight pages of a screenplay.
inline constexpr std::size_t kFirstBlocks = 150;
// The document count of the first document installed, the one the window starts with.
inline constexpr std::uint64_t kStartingDocument = 1;

// Lays the open episode of a serial, or the lone script the window starts with, out as far as its
// first pages, the caret's and the remembered place's blocks included, when that is well short of
// the whole; the rest waits for slices. False, with nothing done, when the whole layout is wanted
// instead.
bool lay_out_first_pages(App& app);
// Whether the open document waits for the rest of its layout.
bool rest_under_way(const App& app);
// About `blocks` blocks' worth of the rest; once made, the whole layout takes the first pages'
// place (a step of its own). The blocks' worth done.
std::size_t lay_out_rest(App& app, std::size_t blocks);
// The rest made now.
void finish_rest(App& app);
// The rest dropped: the document is being left, and what was shown of it is not kept.
void drop_rest(App& app);
// Before a message is handled: anything but drawing, ticking, scrolling, the switch itself and a
// key typed well inside the first pages reads or changes more than the pages in view, so the rest
// is made first.
void finish_rest_before(App& app, const Message& message);
// After an edit of the script while the rest is under way: the first pages laid out again as far
// as they reach, `touched` (of the whole script) saying what changed; the rest goes on in its
// slices and takes in the edit once made. False, with nothing done, when the document is laid
// out whole (or the edit reached past the first pages, which has the rest made first).
bool relayout_first_pages(App& app, vorlan_layout::typeset::Touched touched,
                          std::optional<vorlan_layout::typeset::PlacedAgain>& placed);

}  // namespace vorlan::serial
