#pragma once
// The pressable controls of a built element tree, each with the message it sends and the text
// that names it, for checking a view's wiring without drawing it.
#include <any>
#include <string>
#include <type_traits>
#include <vector>

#include <toolkit/element.hpp>

#include "app/message.hpp"

namespace vorlan::test {

struct Control {
  std::string text;  // the control's own text, or for a switch the last text before it
  Message message;   // for a switch, what toggling it sends
  bool enabled = true;
};

// The visible text of a tree; invisible copies that only size a label are left out.
inline std::string text_in(const toolkit::Element& e) {
  std::string out;
  if (const auto* t = std::get_if<toolkit::TextData>(&e.props)) {
    if (t->props.color && t->props.color->a == 0) return out;
    for (const auto& span : t->spans) out += span.text;
  }
  for (const auto& child : e.children) out += text_in(child);
  if (const auto* kept = std::get_if<toolkit::ResponsiveData>(&e.props); kept && kept->content)
    out += text_in(*kept->content);
  // Without the invisible direction marks the labels carry.
  for (const std::string_view mark :
       {"\u2009", "\u200E", "\u200F", "\u2066", "\u2067", "\u2068", "\u2069"})
    for (auto at = out.find(mark); at != std::string::npos; at = out.find(mark))
      out.erase(at, mark.size());
  return out;
}

namespace detail {
inline void collect(const toolkit::Element& e, std::string& last_text, std::vector<Control>& out) {
  if (const auto* t = std::get_if<toolkit::TextData>(&e.props)) {
    last_text.clear();
    for (const auto& span : t->spans) last_text += span.text;
  }
  if (const auto* b = std::get_if<toolkit::ButtonProps>(&e.props)) {
    const std::string text = text_in(e);
    if (b->on_press)
      out.push_back({text, std::any_cast<Message>(*b->on_press), true});
    else
      out.push_back({text, Message{}, false});
    // A button may hold another (a row that jumps, with a button of its own).
    for (const auto& child : e.children) collect(child, last_text, out);
    last_text = text;
    return;
  }
  if (const auto* s = std::get_if<toolkit::SwitchProps>(&e.props)) {
    if (s->on_toggle)
      out.push_back({last_text, std::any_cast<Message>(s->on_toggle(!s->on)), true});
    return;
  }
  for (const auto& child : e.children) collect(child, last_text, out);
  if (const auto* kept = std::get_if<toolkit::ResponsiveData>(&e.props); kept && kept->content)
    collect(*kept->content, last_text, out);
}
}  // namespace detail

inline std::vector<Control> controls(const toolkit::Element& root) {
  std::vector<Control> out;
  std::string last;
  detail::collect(root, last, out);
  return out;
}

// The first control whose text is exactly `text`; nullptr when none.
inline const Control* find_control(const std::vector<Control>& all, std::string_view text) {
  for (const auto& c : all)
    if (c.text == text) return &c;
  return nullptr;
}

// A simple payload as text ("1", "true", "" for none), "?" for the others.
inline std::string payload_text(const Message& m) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, bool>)
          return v ? "true" : "false";
        else if constexpr (std::is_arithmetic_v<V>)
          return std::to_string(v);
        else if constexpr (std::is_empty_v<V>)
          return "";
        else
          return "?";
      },
      m.payload);
}

}  // namespace vorlan::test
