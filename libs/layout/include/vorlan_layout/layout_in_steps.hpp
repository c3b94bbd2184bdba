#pragma once
// A whole layout made a few blocks at a time, on the typesetter's thread between other work:
// when done, the same Document that Typesetter::typeset gives for the script, with the record
// that a later retypeset of it starts from. Part of the typeset module.
//
// The steps are no pass of the shape cache: nothing is swept from it, and the paragraphs shaped
// anew are held by the layout alone, not added to it, so that the layout of the script being
// edited keeps its cache and a layout dropped unused frees what it shaped.
#include <vorlan_core/script.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/kept_layout.hpp>

#include <cstddef>
#include <memory>

namespace vorlan_layout::typeset {

struct Typesetter;

class LayoutInSteps {
 public:
  LayoutInSteps(Typesetter& typesetter, vorlan_core::script::Script script);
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
