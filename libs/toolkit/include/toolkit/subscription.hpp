#pragma once
// Subscriptions: the event sources an application wants to hear from, re-read
// after every update. The runtime keeps a source running while a later batch
// holds one of the same identity, and hands it the newest payload.
#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include <toolkit/event.hpp>
#include <toolkit/operation.hpp>

namespace toolkit {

enum class SourceKind : std::uint8_t { Timer, Listener, CloseRequests, ColorScheme, Frames };

struct Identity {
  SourceKind kind = SourceKind::Timer;
  std::uint64_t key = 0;      // the period in nanoseconds, or the listener's address
  std::uint64_t message = 0;  // a timer's message kind (message_kind)
  friend auto operator<=>(const Identity&, const Identity&) = default;
};

// The kind of a message, which with the period tells a timer apart from the
// others: two timers of one period and different kinds both run, and a timer whose
// message keeps its kind but changes its payload keeps running with the newest
// payload. The kind is, in this order of preference, the value of a `tag()`
// member function or a `tag` data member (an enumeration or an integer), the
// alternative index of a std::variant,
// or std::hash<Message> where the application defines it (hash the kind, not the
// payload).
template <class Message>
std::uint64_t message_kind(const Message& m) {
  if constexpr (requires { static_cast<std::uint64_t>(m.tag()); }) {
    return static_cast<std::uint64_t>(m.tag());
  } else if constexpr (requires { static_cast<std::uint64_t>(m.tag); }) {
    return static_cast<std::uint64_t>(m.tag);
  } else if constexpr (requires {
                         m.index();
                         std::variant_size<Message>::value;
                       }) {
    return static_cast<std::uint64_t>(m.index());
  } else if constexpr (requires { std::hash<Message>{}(m); }) {
    return static_cast<std::uint64_t>(std::hash<Message>{}(m));
  } else {
    static_assert(sizeof(Message) == 0,
                  "a timer's message needs a kind: a tag member, std::hash or a std::variant");
    return 0;
  }
}

template <class Message>
struct Subscription {
  struct Timer {
    std::chrono::nanoseconds period;
    Message message;
  };
  // Sees every event with its capture status, whatever the widgets did with it.
  using ListenFn = std::optional<Message> (*)(const Event&, Status);
  struct Listener {
    ListenFn fn;
  };
  struct CloseRequests {
    Message message;
  };
  struct ColorSchemeChanges {
    std::function<Message(ColorScheme)> then;
  };
  // One message per frame drawn, while subscribed; keeps frames coming.
  struct Frames {
    std::function<Message(Instant)> then;
  };
  using Source = std::variant<Timer, Listener, CloseRequests, ColorSchemeChanges, Frames>;

  std::vector<Source> sources;

  static Subscription none() { return {}; }
  static Subscription batch(std::vector<Subscription> subs) {
    Subscription all;
    for (auto& s : subs)
      for (auto& src : s.sources) all.sources.push_back(std::move(src));
    return all;
  }
  template <class Rep, class Period>
  static Subscription every(std::chrono::duration<Rep, Period> period, Message m) {
    return {{Timer{std::chrono::duration_cast<std::chrono::nanoseconds>(period), std::move(m)}}};
  }
  static Subscription listen(ListenFn fn) { return {{Listener{fn}}}; }
  static Subscription close_requests(Message m) { return {{CloseRequests{std::move(m)}}}; }
  static Subscription color_scheme_changes(std::function<Message(ColorScheme)> then) {
    return {{ColorSchemeChanges{std::move(then)}}};
  }
  static Subscription frames(std::function<Message(Instant)> then) {
    return {{Frames{std::move(then)}}};
  }

  static Identity identity(const Source& s) {
    if (auto* t = std::get_if<Timer>(&s))
      return {SourceKind::Timer, static_cast<std::uint64_t>(t->period.count()),
              message_kind(t->message)};
    if (auto* l = std::get_if<Listener>(&s))
      return {SourceKind::Listener, reinterpret_cast<std::uintptr_t>(l->fn)};
    if (std::holds_alternative<CloseRequests>(s)) return {SourceKind::CloseRequests, 0};
    if (std::holds_alternative<ColorSchemeChanges>(s)) return {SourceKind::ColorScheme, 0};
    return {SourceKind::Frames, 0};
  }
};

// Which identities to start and which to stop when going from one batch to the next.
struct SubscriptionDiff {
  std::vector<Identity> start;
  std::vector<Identity> stop;
};
SubscriptionDiff diff_subscriptions(const std::vector<Identity>& running,
                                    const std::vector<Identity>& wanted);

}  // namespace toolkit
