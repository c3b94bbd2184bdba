#pragma once
// The work a task hands to the runtime's thread pool, run by a test where the runtime would run
// it on a worker.
#include "app/app.hpp"

namespace vorlan::test {

// Runs here, one after the other, the work a task hands to the thread pool, and drops its
// answers: a test's way to wait for what that work writes (the preferences file) before it looks
// at the file.
inline void run_pool_work(const Task& task) {
  if (const auto* batch = task.get<Task::Batch>()) {
    for (const auto& t : batch->tasks) run_pool_work(t);
  } else if (const auto* perform = task.get<Task::Perform>()) {
    (void)perform->work();
  }
}

}  // namespace vorlan::test
