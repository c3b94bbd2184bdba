#pragma once
// How far a paragraph's ink reaches past the advance of its lines: a letter
// such as the hook of "J" or a final heh draws outside the logical box. A text
// element's box takes this in, so a clip flush with the box leaves the ink whole.
#include <toolkit/text.hpp>

namespace toolkit::detail {

struct InkOverhang {
  float left = 0;   // ink left of the lines' start, in pixels, never negative
  float right = 0;  // ink right of the lines' end
  float sides() const { return left + right; }
};

// Found once per paragraph and kept with it.
InkOverhang ink_overhang(const Paragraph& paragraph);

}  // namespace toolkit::detail
