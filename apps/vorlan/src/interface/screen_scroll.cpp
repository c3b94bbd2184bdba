/*
 * Wraps a screen's content in a scrollable that fills its space, and turns each viewport it
 * reports into a message, or into an empty `std::any` when there is nothing new to tell.
 */
#include "interface/screen_scroll.hpp"

#include <any>
#include <utility>

#include "app/message.hpp"
#include "interface/theme/theme_styles.hpp"

namespace vorlan::view {

toolkit::Element screen_scroll(std::string id, toolkit::Element content,
                               const toolkit::Viewport& held, bool confirm) {
  return toolkit::scrollable(std::move(content),
                             {.id = std::move(id),
                              .scrollbar = {.width = 6, .margin = 3, .scroller_width = 6},
                              .on_scroll =
                                  [offset = held.offset, height = held.bounds.height,
                                   confirm](const toolkit::Viewport& v) {
                                    // Offset and height were copied when the element was built, so
                                    // a report is compared with what was held then, until the
                                    // screen is built again.
                                    if (!confirm && v.offset == offset && v.bounds.height == height)
                                      return std::any();
                                    return std::any(Message::screen_scrolled(v));
                                  },
                              .width = toolkit::Fill,
                              .height = toolkit::Fill,
                              .style = theme::scrollbar});
}

}  // namespace vorlan::view
