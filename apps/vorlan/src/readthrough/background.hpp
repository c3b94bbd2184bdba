#pragma once
// Background requests: each speech-service request other than speech audio runs on a thread of
// its own, started for that one request, and comes back as exactly one message. A request that
// ends without a result (it threw, or no thread could be started) still delivers its own
// message, carrying the error Other("stopped"), so that whatever was waiting for it (a list
// showing "Loading…") always hears back.
#include <exception>
#include <expected>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include <toolkit/task.hpp>

#include "readthrough/channel.hpp"
#include "readthrough/eleven.hpp"

namespace vorlan::readthrough {

// The result of a request that produced none.
inline eleven::Error stopped() {
  return eleven::Other{"stopped"};
}

// Runs `work` (returning an eleven::Result) on a new detached thread and calls `deliver` with
// its result exactly once: on that thread, or on the calling thread with `stopped()` when no
// thread can be started. `work` must own copies of everything it needs.
template <class Work, class Deliver>
void spawn_request(Work work, Deliver deliver) {
  using Result = std::invoke_result_t<Work&>;
  auto body = [work = std::move(work), deliver]() mutable {
    std::optional<Result> result;
    try {
      result.emplace(work());
    } catch (...) {
      result.emplace(std::unexpected(stopped()));
    }
    deliver(std::move(*result));
  };
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error&) {
    deliver(Result(std::unexpected(stopped())));
  }
}

// The task of one request: when the executor runs it, it starts the request's thread and waits
// for its one result, which `to_message` turns into the message the task yields.
template <class Message, class Work, class ToMessage>
toolkit::Task<Message> background(Work work, ToMessage to_message) {
  using Result = std::invoke_result_t<Work&>;
  return toolkit::Task<Message>::perform(
      [work = std::move(work),
       to_message = std::move(to_message)]() mutable -> std::optional<Message> {
        auto [sender, receiver] = channel::bounded<Result>(1);
        spawn_request(std::move(work),
                      [sender = std::move(sender)](Result r) { (void)sender.send(std::move(r)); });
        auto result = receiver.recv();
        if (!result) return to_message(Result(std::unexpected(stopped())));
        return to_message(std::move(*result));
      });
}

}  // namespace vorlan::readthrough
