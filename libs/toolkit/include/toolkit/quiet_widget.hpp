#pragma once
// A custom widget that acts on no event itself and draws the same for the same tree, layout,
// place and pointer: a wrapper that moves what its children draw, say. Keys, frames and the hover
// refresh pass it by (its children still hear what they hear), and a kept subtree holding it is
// drawn from its last recording while nothing of it changed.
#include <toolkit/widget.hpp>

namespace toolkit {

class QuietWidget : public Widget {
 public:
  Status update(UpdateArgs& /*args*/) const final { return Status::Ignored; }
};

}  // namespace toolkit
