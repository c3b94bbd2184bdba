#pragma once
// The settings the single-line field and the multi-line text area both take, with their
// builder methods, and the pointer, focus and input-method answers they give alike. An input
// derives from `Settings<Itself>` so that each setter returns the input itself.
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <vorlan_core/keyboard.hpp>

#include <toolkit/event.hpp>
#include <toolkit/widget.hpp>

#include "interface/field/text_input.hpp"
#include "interface/theme/theme_styles.hpp"

namespace vorlan::text_input {

template <class Self>
class Settings : public toolkit::Widget {
 public:
  toolkit::Length width() const override { return width_; }
  // Text where the input takes edits, else what the input shows when it does not.
  toolkit::Interaction mouse_interaction(const toolkit::Tree&, toolkit::Rect bounds,
                                         const toolkit::Cursor& cursor) const override {
    if (!cursor.is_over(bounds)) return toolkit::Interaction::None;
    return static_cast<const Self&>(*this).editable() ? toolkit::Interaction::Text : Self::kInert;
  }

  Self& id(std::string id) { return with(id_, std::move(id)); }
  Self& text_size(float px) { return with(size_, px); }
  Self& line_height(LineHeight h) { return with(line_height_, h); }
  Self& width(toolkit::Length w) { return with(width_, w); }
  Self& padding(Padding p) { return with(padding_, p); }
  Self& style(theme::InputStyleFn f) { return with(style_, std::move(f)); }
  // Typed keys go through the phonetic Urdu keyboard of that layout, as on the page; none: off.
  Self& phonetic(std::optional<bool> layout) { return with(phonetic_, layout); }

 protected:
  explicit Settings(theme::InputStyleFn style) : style_(std::move(style)) {}
  // A builder step: sets one member, then hands the input back.
  template <class Member, class Value>
  Self& with(Member& member, Value&& value) {
    member = std::forward<Value>(value);
    return self();
  }

  // A typed key's text as it goes in: through the phonetic keyboard when that is on.
  std::string typed(std::string_view text) const {
    if (!phonetic_) return std::string(text);
    return vorlan_core::keyboard::to_urdu(*phonetic_, text);
  }

  std::string id_;
  std::optional<bool> phonetic_;
  std::optional<float> size_;
  LineHeight line_height_{};
  toolkit::Length width_ = toolkit::Fill;
  Padding padding_{};
  theme::InputStyleFn style_;

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

// The keyboard focus of an input whose state keeps it in `Member`, an optional focus record
// (since when the caret moved, the latest redraw, the window's focus). `took` runs on focusing.
template <class State, auto Member, void (*took)(State&) = nullptr>
class FocusOf final : public toolkit::Focusable {
 public:
  explicit FocusOf(State& s) : s_(s) {}
  bool is_focused() const override { return bool(s_.*Member); }
  void focus() override {
    const auto now = toolkit::Clock::now();
    (s_.*Member).emplace(now, now, true);
    if constexpr (took != nullptr) took(s_);
  }
  void unfocus() override { (s_.*Member).reset(); }

 private:
  State& s_;
};

// The input method opening, composing and closing: the preedit an input shows follows it
// (a composition only while `composing` allows).
template <class E>
inline constexpr bool is_preedit_event =
    std::is_same_v<E, toolkit::event::ImeOpened> || std::is_same_v<E, toolkit::event::ImeClosed> ||
    std::is_same_v<E, toolkit::event::ImePreedit>;

template <class E>
void follow_preedit(const E& e, std::optional<Preedit>& preedit, std::optional<float> size,
                    bool composing, toolkit::Shell& shell) {
  if constexpr (std::is_same_v<E, toolkit::event::ImeOpened>) {
    preedit = Preedit{};
  } else if constexpr (std::is_same_v<E, toolkit::event::ImeClosed>) {
    preedit.reset();
  } else {
    if (!composing) return;
    preedit = Preedit{e.text, e.selection, size};
  }
  shell.request_redraw();
}

// Offers an input's focus to a focus operation; its state, when the tree holds one.
template <class State, class FocusOf>
State* offer_focus(toolkit::Tree& tree, toolkit::Operation& op) {
  auto* s = std::any_cast<State>(&tree.state);
  if (!s) return nullptr;
  FocusOf focus(*s);
  op.focusable(focus, tree.id);
  return s;
}

}  // namespace vorlan::text_input
