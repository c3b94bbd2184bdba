/*
 * Checks how a channel ends from either side: the receiver reads Closed once no sender is left,
 * and a sender waiting on a full bounded channel gets false once the receiver is gone.
 */
#include "readthrough/channel.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace vorlan::readthrough::channel {
namespace {

using namespace std::chrono_literals;

TEST(Channel, ClosesWhenTheLastSenderLeaves) {
  auto [tx, rx] = unbounded<int>();
  {
    // The copy is a sender of its own. Its end must not close the channel while tx lives, hence
    // Empty and TimedOut below rather than Closed.
    const Sender<int> copy = tx;
    EXPECT_TRUE(copy.send(1));
  }
  EXPECT_EQ(rx.try_recv(), 1);
  EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::Empty));
  EXPECT_EQ(rx.recv_for(1ms), std::unexpected(RecvError::TimedOut));
  { [[maybe_unused]] const auto gone = std::move(tx); }
  EXPECT_EQ(rx.recv(), std::unexpected(RecvError::Closed));
}

TEST(Channel, BoundedSenderWaitsAndFailsOnceTheReceiverLeaves) {
  auto [tx, rx] = bounded<int>(3);
  std::atomic<int> sent = 0;
  std::atomic<bool> last_ok = true;
  // The thread sends through its own copy, which leaves tx for the last check.
  std::thread sender([&, tx = tx] {
    for (int i = 0; i < 5; ++i) {
      last_ok = tx.send(i);
      if (!last_ok) return;
      ++sent;
    }
  });
  for (int i = 0; i < 100 && sent < 3; ++i) std::this_thread::sleep_for(2ms);
  // Gives a fourth send that wrongly got through time to be counted.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(sent, 3);  // the fourth waits for room
  EXPECT_EQ(rx.recv(), 0);
  for (int i = 0; i < 100 && sent < 4; ++i) std::this_thread::sleep_for(2ms);
  EXPECT_EQ(sent, 4);
  { [[maybe_unused]] const auto gone = std::move(rx); }
  sender.join();
  EXPECT_FALSE(last_ok);
  EXPECT_FALSE(tx.send(9));
}

}  // namespace
}  // namespace vorlan::readthrough::channel
