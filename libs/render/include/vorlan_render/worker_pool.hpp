#pragma once
// A fixed set of worker threads kept for the life of their owner, which hands
// them rounds of numbered tasks: each round's tasks are spread over the
// workers and the calling thread, and the round returns when all are done.
//
// Threads: `run` is called from one thread at a time (the owner's). The task
// must not throw. A worker that wakes late for a round that is already over
// finds no task left to take, so it never calls a task whose round returned.
// Dropping the pool stops and joins its threads.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vorlan_render {

struct WorkerPool {
  // One call of `run`: tasks 0..count, taken in order by whoever is free.
  struct Round {
    std::function<void(std::size_t)> task;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};  // the next task to take
    std::atomic<std::size_t> left{0};  // tasks not yet finished
  };
  // What the workers and the owner share; outlives every worker.
  struct Shared {
    std::mutex mutex;
    std::condition_variable_any wake;  // a new round, or stop
    std::condition_variable done;      // the round's last task finished
    std::shared_ptr<Round> round;
    std::uint64_t serial = 0;  // rounds started so far
  };

  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  std::vector<std::jthread> workers;  // after `shared`, so that they stop first
  std::size_t asked = 0;              // the workers asked for; the system may give fewer

  WorkerPool() = default;
  // Starts `count` workers, or as many as the system allows.
  explicit WorkerPool(std::size_t count);

  std::size_t size() const { return workers.size(); }
  // Calls task(i) once for every i in 0..count and returns when all calls
  // have returned. Without workers, or for one task, all on this thread.
  void run(std::size_t count, std::function<void(std::size_t)> task);
};

}  // namespace vorlan_render
