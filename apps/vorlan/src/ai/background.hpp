#pragma once
// Background requests of the assistant: each model list and generation runs on a thread of its
// own, started for that one request by the toolkit's thread task, and comes back as exactly one
// message. A request that ends without a result (it threw, or no thread could be started)
// still delivers its message, carrying Network, so the state waiting for it is always cleared.
#include <expected>
#include <type_traits>
#include <utility>

#include <toolkit/task.hpp>

#include "ai/gemini.hpp"

namespace vorlan::ai {

// `work` returns a gemini::Result and owns copies of everything it needs (key, model, prompt);
// `to_message` turns a result into the message the task yields.
template <class Message, class Work, class ToMessage>
toolkit::Task<Message> background(Work work, ToMessage to_message) {
  using Result = std::invoke_result_t<Work&>;
  Message fallback = to_message(Result(std::unexpected(gemini::Network{})));
  return toolkit::Task<Message>::thread(
      [work = std::move(work), to_message = std::move(to_message)]() mutable -> Message {
        return to_message(work());
      },
      std::move(fallback));
}

}  // namespace vorlan::ai
