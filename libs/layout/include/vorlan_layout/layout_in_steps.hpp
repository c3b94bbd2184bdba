#pragma once
// A whole layout made a few blocks at a time, on the typesetter's thread between other work:
// when done, the same Document that Typesetter::typeset gives for the script, with the record
// that a later retypeset of it starts from. Part of the typeset module.
//
// The steps are no pass of the shape cache: nothing is swept from it, and the paragraphs shaped
// anew are held by the layout alone, not added to it, so that the layout of the script being
// edited keeps its cache and a layout dropped unused frees what it shaped.
//
// The blocks are shaped in order and each unit is placed as soon as the blocks it reads are
// shaped, so that the first pages are made long before the last: `settled` hands over those
// that nothing to come can change.
#include <vorlan_core/script.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/kept_layout.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorlan_layout::typeset {

struct Typesetter;

class LayoutInSteps {
 public:
  LayoutInSteps(Typesetter& typesetter, vorlan_core::script::Script script);
  // The same over a script held elsewhere, read where it lies and left unchanged while the layout
  // holds it: a long script's layout then costs no copy of it.
  LayoutInSteps(Typesetter& typesetter, std::shared_ptr<const vorlan_core::script::Script> script);
  ~LayoutInSteps();
  LayoutInSteps(const LayoutInSteps&) = delete;
  LayoutInSteps& operator=(const LayoutInSteps&) = delete;

  // Whether steps may go on with `typesetter`: it is the one the layout began with and it
  // shapes as a typeset of the script would (its Urdu face and spacing are the script's).
  // When not, what was made is of no use: drop the layout.
  bool fits(const Typesetter& typesetter) const;
  // About `blocks` blocks' worth of shaping or placing; true once the layout is made.
  bool step(std::size_t blocks);
  // Whether the layout is made (and perhaps taken).
  bool done() const;
  const vorlan_core::script::Script& script() const;
  // How far the shaping and placing have gone, from 0 before the first step to 1 once done.
  float progress() const;

  // The pages made so far that the finished layout gives alike, from the first: their count, and
  // a Document holding them for drawing, the page furniture set (page numbers or the episode
  // header, labels, revision labels) as the finished layout sets it. The rows are the finished
  // layout's row for row, but a furniture row's paragraph may stand at another index; the
  // Document holds only the paragraphs its pages draw (the others are null), and nothing to
  // locate positions with. Its paragraphs are shared with the layout, immutable: it may be read
  // on any thread. `settled` runs on the typesetter's thread (it shapes the furniture).
  std::size_t settled_pages() const;
  Document settled();

  struct Made {
    Document document;
    KeptLayout kept;
  };
  // Once done, the layout and its record; the steps are then spent.
  Made take();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vorlan_layout::typeset
