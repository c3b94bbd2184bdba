/*
 * Shifts only the painting: the wrapper takes its content's own width and height, so layout is
 * unaffected.
 */
#include "interface/nudge.hpp"

#include <memory>

namespace vorlan::nudge {

void Nudge::draw(toolkit::DrawArgs& args) const {
  args.painter.push_translation(offset_);
  args.draw_children();
  args.painter.pop_translation();
}

toolkit::Element nudge(toolkit::Element content, toolkit::Vector offset) {
  // The lengths are read before `content` is moved away below.
  auto widget = std::make_shared<const Nudge>(toolkit::width_of(content),
                                              toolkit::height_of(content), offset);
  return toolkit::custom(std::move(widget), {std::move(content)});
}

}  // namespace vorlan::nudge
