#pragma once
// A wrapper that draws its content moved by a small offset while layout, events
// and operations see the content where it is laid out: optical centring of labels.
#include <toolkit/element.hpp>
#include <toolkit/quiet_widget.hpp>

namespace vorlan::nudge {

class Nudge final : public toolkit::QuietWidget {
 public:
  Nudge(toolkit::Length width, toolkit::Length height, toolkit::Vector offset)
      : width_(width), height_(height), offset_(offset) {}
  toolkit::Length width() const override { return width_; }
  toolkit::Length height() const override { return height_; }
  void draw(toolkit::DrawArgs& args) const override;
  toolkit::Vector offset() const { return offset_; }

 private:
  toolkit::Length width_;
  toolkit::Length height_;
  toolkit::Vector offset_;
};

// The content wrapped; negative y moves the drawing up.
toolkit::Element nudge(toolkit::Element content, toolkit::Vector offset);

}  // namespace vorlan::nudge
