#include <vorlan_render/worker_pool.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace vorlan_render {
namespace {

// Every task of every round runs exactly once, whatever the number of
// workers, over many rounds of one pool (short rounds too, where workers
// wake after the round is over).
TEST(WorkerPool, RunsEachTaskOnceARound) {
  for (std::size_t workers : {0u, 1u, 4u}) {
    SCOPED_TRACE(workers);
    WorkerPool pool(workers);
    EXPECT_EQ(pool.size(), workers);
    for (std::size_t count : {0u, 1u, 2u, 3u, 57u}) {
      for (int round = 0; round < 200; ++round) {
        std::vector<std::atomic<int>> runs(count);
        pool.run(count, [&](std::size_t i) { runs[i].fetch_add(1); });
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << i;
      }
    }
  }
}

// A moved pool keeps its threads: its rounds run on them and the caller only.
TEST(WorkerPool, MovesWithItsThreads) {
  WorkerPool pool(3);
  pool.run(8, [](std::size_t) {});
  WorkerPool moved = std::move(pool);
  ASSERT_EQ(moved.size(), 3u);
  std::vector<std::thread::id> known{std::this_thread::get_id()};
  for (const auto& worker : moved.workers) known.push_back(worker.get_id());
  std::vector<std::thread::id> ran(64);
  moved.run(64, [&](std::size_t i) { ran[i] = std::this_thread::get_id(); });
  for (const auto& id : ran) EXPECT_NE(std::find(known.begin(), known.end(), id), known.end());
}

}  // namespace
}  // namespace vorlan_render
