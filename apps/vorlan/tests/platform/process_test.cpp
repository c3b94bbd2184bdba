/*
 * Runs small real programs and checks what comes back: both outputs and the exit code, or an error
 * kind when the program cannot start, takes too long or is cancelled. Each request lists the
 * arguments, the optional input, the time limit and an optional cancel flag. The last test only
 * builds argument lists and starts nothing.
 */
#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace vorlan::platform::process {
namespace {

using namespace std::chrono_literals;

TEST(Process, PassesInputAndCapturesBothOutputs) {
  const auto out = run({{"sh", "-c", "cat; echo oops >&2; exit 3"}, "line one\nline two", 10s, {}});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->out, "line one\nline two");
  EXPECT_EQ(out->err, "oops\n");
  EXPECT_EQ(out->exit_code, 3);
}

TEST(Process, LargeInputAndOutputDoNotDeadlock) {
  // Both directions hold far more than a pipe's buffer.
  const std::string big(1 << 20, 'x');
  // cat answers while it is still being fed, so writing all the input before reading would leave
  // both sides waiting on full pipes.
  const auto out = run({{"cat"}, big, 10s, {}});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->out.size(), big.size());
}

TEST(Process, ChildThatIgnoresItsInputDoesNotEndTheCaller) {
  // The child exits without reading, so the write meets a closed pipe, where an unhandled SIGPIPE
  // would end the test process.
  const auto out = run({{"true"}, std::string(1 << 20, 'x'), 10s, {}});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->exit_code, 0);
}

TEST(Process, Failures) {
  const auto missing = run({{"no-such-program-anywhere"}, std::nullopt, 5s, {}});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, ErrorKind::Start);
  EXPECT_FALSE(missing.error().detail.empty());

  const auto slow = run({{"sleep", "5"}, std::nullopt, 200ms, {}});
  ASSERT_FALSE(slow.has_value());
  EXPECT_EQ(slow.error().kind, ErrorKind::TimedOut);

  // Arguments are never read by a shell.
  const auto literal = run({{"echo", "$HOME; rm -rf /"}, std::nullopt, 5s, {}});
  ASSERT_TRUE(literal.has_value());
  EXPECT_EQ(literal->out, "$HOME; rm -rf /\n");
}

TEST(Process, CancellingFromAnotherThreadKillsTheChildAtOnce) {
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  std::thread setter([cancel] {
    std::this_thread::sleep_for(100ms);
    cancel->store(true);
  });
  const auto start = std::chrono::steady_clock::now();
  const auto out = run({{"sleep", "30"}, std::nullopt, 60s, cancel});
  // Joined before the assertions, because a failed ASSERT returns at once and destroying a
  // joinable thread calls std::terminate.
  setter.join();
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error().kind, ErrorKind::Cancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);  // not the child's 30 s

  // A flag that stays false changes nothing.
  const auto fine = run({{"echo", "hi"}, std::nullopt, 5s, std::make_shared<std::atomic<bool>>()});
  ASSERT_TRUE(fine.has_value());
  EXPECT_EQ(fine->out, "hi\n");
}

// The system's curl by its full path, whatever PATH holds, with -q first.
TEST(Process, CurlIsTheSystemsAndStartsWithQ) {
  EXPECT_EQ(curl_argv({"--config", "-"}),
            (std::vector<std::string>{"/usr/bin/curl", "-q", "--config", "-"}));
  EXPECT_EQ(curl_argv({"-s"}, "/tmp/stub"), (std::vector<std::string>{"/tmp/stub", "-q", "-s"}));
}

}  // namespace
}  // namespace vorlan::platform::process
