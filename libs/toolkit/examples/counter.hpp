/*
 * Keeps all state in App and changes it in one place: button presses, the toggler, scrolling, key
 * events and colour scheme reports each become a Message, and update applies it. The title, theme
 * and view are worked out from the fields and change nothing themselves. Work for the toolkit,
 * such as closing the window, is returned from boot or update as a Task.
 */
#pragma once
// A small application on the toolkit: a counter with a button and its tooltip,
// a switch between the dark and light themes, English and Urdu labels and a
// scrollable list. Built as the toolkit_counter program and used by the
// screenshot test.
#include <string>
#include <utility>
#include <variant>

#include <toolkit/element.hpp>
#include <toolkit/subscription.hpp>
#include <toolkit/task.hpp>
#include <toolkit/theme.hpp>

namespace counter {

struct Increment {};
// Carries the wanted value instead of flipping the current one, so the same report arriving twice
// does no harm.
struct SetDark {
  bool dark = false;
};
struct Scrolled {
  float offset = 0;
};
struct CloseRequested {};
using Message = std::variant<Increment, SetDark, Scrolled, CloseRequested>;

inline constexpr toolkit::Color kButton = toolkit::Color::rgb8(0x2F, 0x6F, 0xEB);

struct App {
  int count = 0;
  bool dark = false;
  float scroll = 0;

  // The app starts light and turns dark only once the scheme's answer has passed through update.
  // Any answer other than Dark counts as light.
  static std::pair<App, toolkit::Task<Message>> boot() {
    return {App{}, toolkit::Task<Message>::color_scheme([](toolkit::ColorScheme c) -> Message {
              return SetDark{c == toolkit::ColorScheme::Dark};
            })};
  }

  // A Message holds one alternative, so at most one of these tests matches. A new alternative
  // without a test here would still compile and be ignored.
  toolkit::Task<Message> update(Message m) {
    using T = toolkit::Task<Message>;
    if (std::holds_alternative<Increment>(m)) ++count;
    if (auto* d = std::get_if<SetDark>(&m)) dark = d->dark;
    if (auto* s = std::get_if<Scrolled>(&m)) scroll = s->offset;
    if (std::holds_alternative<CloseRequested>(m)) return T::window(toolkit::WindowOp::Close);
    return T::none();
  }

  std::string title() const { return "Counter " + std::to_string(count); }
  toolkit::Theme theme() const { return dark ? toolkit::Theme::dark() : toolkit::Theme::light(); }

  toolkit::Subscription<Message> subscription() const {
    using S = toolkit::Subscription<Message>;
    // Scheme changes write the same field as the toggler, so the latest one wins, even over the
    // user's own choice.
    return S::batch({S::close_requests(CloseRequested{}), S::listen(&App::on_event),
                     S::color_scheme_changes([](toolkit::ColorScheme c) -> Message {
                       return SetDark{c == toolkit::ColorScheme::Dark};
                     })});
  }

  // "+" adds one wherever the focus is.
  static std::optional<Message> on_event(const toolkit::Event& e, toolkit::Status) {
    // Compares the text typed, not a key code, so it holds for any layout that produces "+".
    if (auto* k = std::get_if<toolkit::event::KeyPressed>(&e); k && k->text == "+")
      return Increment{};
    return std::nullopt;
  }

  toolkit::Element view() const {
    using namespace toolkit;
    // The theme is ignored, so the button keeps its colour in dark and light; only hovering
    // darkens it.
    auto button_style = [](const Theme&, ButtonStatus s) {
      const Color bg = s == ButtonStatus::Hovered ? mix(kButton, Color::kBlack, 0.15f) : kButton;
      return ButtonStyle{bg, Color::kWhite, Border{Color::kTransparent, 0, 6},
                         Shadow{Color{0, 0, 0, 0.3f}, {0, 2}, 6}};
    };
    Element add = tooltip(
        button(
            text("Add one", {.font = {.weight = Weight::Semibold}, .size = 16.0f}),
            {.on_press = Message(Increment{}), .padding = Padding(10, 18), .style = button_style}),
        text("Adds one to the count", {.size = 13.0f}),
        {.position = TooltipPosition::Bottom, .gap = 6});
    Element labels = row({text("Count: " + std::to_string(count), {.size = 20.0f}),
                          text("گنتی: " + std::to_string(count),
                               {.font = {.family = "Noto Sans Arabic"}, .size = 20.0f})},
                         {.spacing = 24, .align_y = Align::Center});
    // The toggler shows the dark field, which changes when its message reaches update. std::any
    // remembers the exact type put in, so SetDark is made a Message first.
    Element theme_switch =
        row({toggler({.on = dark,
                      .on_toggle = [](bool on) { return std::any(Message(SetDark{on})); },
                      .size = 20}),
             text(dark ? "Dark" : "Light")},
            {.spacing = 10, .align_y = Align::Center});
    // Odd rows carry both languages and even rows only English: row 1 has the Urdu part, row 2
    // does not.
    std::vector<Element> rows;
    for (int i = 1; i <= 40; ++i)
      rows.push_back(container(
          text("Row " + std::to_string(i) + (i % 2 ? "  ·  قطار " + std::to_string(i) : "")),
          {.padding = Padding(6, 10), .width = Fill}));
    // The offset is only reported outward: view never sets the list's position from the scroll
    // field.
    Element list = scrollable(
        column(std::move(rows), {.spacing = 2}),
        {.id = "list",
         .on_scroll = [](const Viewport& v) { return std::any(Message(Scrolled{v.offset.y})); },
         .width = Fill,
         .height = Fill});
    return column({std::move(add), std::move(labels), std::move(theme_switch),
                   container(std::move(list), {.width = Fill,
                                               .height = Fill,
                                               .style =
                                                   [](const Theme& t) {
                                                     // These colours come from the theme, so unlike the
                                                     // button the panel follows the dark switch.
                                                     return ContainerStyle{
                                                         {},
                                                         Background{t.extended.background_weak},
                                                         Border{t.extended.background_strong, 1, 8},
                                                         {}};
                                                   }})},
                  {.spacing = 16, .padding = Padding(20)});
  }
};

}  // namespace counter
