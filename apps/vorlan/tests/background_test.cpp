/*
 * Checks that background turns a request into a task whose work gives one message, whether the
 * request returns a value, returns an error or throws. The request runs on another thread, and
 * carry wraps its result in the message. The last test calls spawn_request directly, to see a
 * request outlive its receiver.
 */
#include "readthrough/background.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace vorlan::readthrough {
namespace {

using Result = eleven::Result<std::string>;

// Stands in for the application's message: the result it carried.
struct Message {
  Result result;
};

// Needs a Perform task, and calls its work on the test's own thread, so that thread is the caller
// the worker is compared with.
Message run(const toolkit::Task<Message>& task) {
  const auto* perform = task.get<toolkit::Task<Message>::Perform>();
  EXPECT_NE(perform, nullptr);
  auto message = perform->work();
  EXPECT_TRUE(message.has_value());
  return *message;
}

Message carry(Result r) {
  return Message{std::move(r)};
}

TEST(Background, OneMessagePerRequestOnAThreadOfItsOwn) {
  const auto caller = std::this_thread::get_id();
  std::thread::id worker;
  const auto task = background<Message>(
      [&worker]() -> Result {
        worker = std::this_thread::get_id();
        return std::string("voices");
      },
      carry);
  EXPECT_EQ(run(task).result, "voices");
  EXPECT_NE(worker, caller);

  const auto failing =
      background<Message>([]() -> Result { return std::unexpected(eleven::Quota{}); }, carry);
  EXPECT_EQ(run(failing).result, std::unexpected(eleven::Error{eleven::Quota{}}));
}

TEST(Background, RequestThatEndsWithoutAResultStillAnswers) {
  // The exception does not reach the caller: it arrives as Other{"stopped"}, without its own text
  // “lost”.
  const auto task =
      background<Message>([]() -> Result { throw std::runtime_error("lost"); }, carry);
  EXPECT_EQ(run(task).result, std::unexpected(eleven::Error{eleven::Other{"stopped"}}));
}

TEST(Background, DroppedTaskLetsTheRequestFinishQuietly) {
  std::atomic<bool> done = false;
  {
    // The receiver dies with this block while the request is still sleeping for its 20 ms, so the
    // later send returns false.
    auto [sender, receiver] = channel::bounded<Result>(1);
    spawn_request(
        [&done]() -> Result {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          return std::string("late");
        },
        [sender = std::move(sender), &done](Result r) {
          EXPECT_FALSE(sender.send(std::move(r)));  // nobody waits any more
          done = true;
        });
  }
  // Waits up to 200 × 5 ms, one second. The request's thread holds a reference to done, which must
  // not go out of scope before it is set.
  for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace vorlan::readthrough
