/*
 * Fills its space with an invisible widget that requests the input method on redraw and publishes
 * composition and commit events as messages. Update is const and stores nothing: composed text
 * leaves through on_preedit, and the request shows the preedit field the layer was given.
 */
#include "page/ime.hpp"

#include <any>
#include <memory>
#include <type_traits>
#include <variant>

namespace vorlan::ime {

toolkit::LayoutNode Ime::layout(toolkit::LayoutArgs& args) const {
  return toolkit::LayoutNode{{0, 0, args.limits.max.width, args.limits.max.height}, {}, {}};
}

toolkit::Status Ime::update(toolkit::UpdateArgs& args) const {
  namespace ev = toolkit::event;
  auto& shell = args.shell;
  auto composed = [&](std::string text) {
    if (on_preedit) shell.publish(std::any(on_preedit(std::move(text))));
  };
  // An inactive layer requests nothing and captures nothing, but a composition event still
  // publishes an empty text, so that no half-written composition stays behind.
  if (!active) {
    if (std::holds_alternative<ev::ImePreedit>(args.event) ||
        std::holds_alternative<ev::ImeClosed>(args.event))
      composed({});
    return toolkit::Status::Ignored;
  }
  if (std::holds_alternative<ev::RedrawRequested>(args.event)) {
    toolkit::InputMethod method;
    method.enabled = true;
    // The caret is relative to the layer, so the layer's origin is added.
    method.caret = {args.bounds.x + caret.x, args.bounds.y + caret.y, caret.width, caret.height};
    method.preedit = preedit;
    shell.request_input_method(method);  // only when no other widget asked in this frame
    return toolkit::Status::Ignored;
  }
  if (const auto* p = std::get_if<ev::ImePreedit>(&args.event)) {
    composed(p->text);
    return toolkit::Status::Captured;
  }
  if (const auto* c = std::get_if<ev::ImeCommit>(&args.event)) {
    // The composition is cleared before the commit goes out, so the text does not stand twice.
    composed({});
    if (on_commit) shell.publish(std::any(on_commit(c->text)));
    return toolkit::Status::Captured;
  }
  if (std::holds_alternative<ev::ImeClosed>(args.event)) composed({});
  return toolkit::Status::Ignored;
}

toolkit::Element layer(Ime ime) {
  return toolkit::custom(std::make_shared<Ime>(std::move(ime)));
}

}  // namespace vorlan::ime
