#pragma once
// The page view's bridge to the system input method: an invisible layer over the page canvas
// that asks for the input method at the page caret on every redraw, showing the composition,
// and turns the input method's events into the application's messages.
#include <functional>
#include <optional>
#include <string>

#include <toolkit/element.hpp>
#include <toolkit/widget.hpp>

#include "app/message.hpp"

namespace vorlan::ime {

struct Ime : toolkit::Widget {
  std::optional<std::string> preedit;  // the composition to show in the input method's window
  std::function<Message(std::string)> on_commit;
  std::function<Message(std::string)> on_preedit;
  bool active = true;
  toolkit::Rect caret{};  // relative to the layer's bounds

  toolkit::Length width() const override { return toolkit::Fill; }
  toolkit::Length height() const override { return toolkit::Fill; }
  toolkit::LayoutNode layout(toolkit::LayoutArgs& args) const override;
  void draw(toolkit::DrawArgs&) const override {}
  toolkit::Status update(toolkit::UpdateArgs& args) const override;
};

toolkit::Element layer(Ime ime);

}  // namespace vorlan::ime
