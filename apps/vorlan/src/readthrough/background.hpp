#pragma once
// Background requests: each speech-service request other than speech audio runs on a thread of
// its own, started for that one request by the toolkit's thread task, and comes back as exactly
// one message. A request that ends without a result (it threw, or no thread could be started)
// still delivers its own message, carrying the error Other("stopped"), so that whatever waits
// for it (a list showing "Loading…") always hears back.
#include <expected>
#include <type_traits>
#include <utility>

#include <toolkit/task.hpp>

#include "readthrough/service/eleven.hpp"

namespace vorlan::readthrough {

// The result of a request that produced none.
inline eleven::Error stopped() {
  return eleven::Other{"stopped"};
}

// `work` returns an eleven::Result and owns copies of everything it needs (key, ids, texts);
// `to_message` turns a result into the message the task yields.
template <class Message, class Work, class ToMessage>
toolkit::Task<Message> background(Work work, ToMessage to_message) {
  using Result = std::invoke_result_t<Work&>;
  Message fallback = to_message(Result(std::unexpected(stopped())));
  return toolkit::Task<Message>::thread(
      [work = std::move(work), to_message = std::move(to_message)]() mutable -> Message {
        return to_message(work());
      },
      std::move(fallback));
}

}  // namespace vorlan::readthrough
