#include "readthrough/background.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vorlan::readthrough {
namespace {

using Result = eleven::Result<std::string>;

// Stands in for the application's message: the result it carried.
struct Message {
  Result result;
};

Message carry(Result r) {
  return Message{std::move(r)};
}

// The reference points into the task, so the task must outlive each use of it.
const toolkit::Task<Message>::Thread& thread_of(const toolkit::Task<Message>& task) {
  const auto* thread = task.get<toolkit::Task<Message>::Thread>();
  EXPECT_NE(thread, nullptr);
  return *thread;
}

TEST(Background, OneThreadTaskPerRequest) {
  int calls = 0;
  const auto task = background<Message>(
      [&calls]() -> Result {
        ++calls;
        return std::string("voices");
      },
      carry);
  EXPECT_EQ(calls, 0);  // nothing runs before the toolkit starts the thread
  const auto& thread = thread_of(task);
  EXPECT_EQ((*thread.work)().result, "voices");
  EXPECT_EQ(calls, 1);

  const auto failing =
      background<Message>([]() -> Result { return std::unexpected(eleven::Quota{}); }, carry);
  EXPECT_EQ((*thread_of(failing).work)().result, std::unexpected(eleven::Error{eleven::Quota{}}));
}

TEST(Background, RequestWithoutAResultStillAnswersWithItsOwnMessage) {
  // The work is not called here: the fallback message is ready as soon as the task is built.
  const auto task = background<Message>([]() -> Result { return std::string("unused"); }, carry);
  EXPECT_EQ(thread_of(task).fallback.result,
            std::unexpected(eleven::Error{eleven::Other{"stopped"}}));
}

}  // namespace
}  // namespace vorlan::readthrough
