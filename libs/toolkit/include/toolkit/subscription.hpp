#pragma once
// Subscriptions: the event sources an application wants to hear from, re-read
// after every update. The runtime keeps a source running while a later batch
// holds one of the same identity, and hands it the newest payload.
#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include <toolkit/event.hpp>
#include <toolkit/operation.hpp>

namespace toolkit {

enum class SourceKind : std::uint8_t { Timer, Listener, CloseRequests, ColorScheme, Frames };

struct Identity {
  SourceKind kind = SourceKind::Timer;
  std::uint64_t key = 0;  // the period in nanoseconds, or the listener's address
  friend auto operator<=>(const Identity&, const Identity&) = default;
};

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
      return {SourceKind::Timer, static_cast<std::uint64_t>(t->period.count())};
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
