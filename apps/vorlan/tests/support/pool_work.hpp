#pragma once
// The work a task hands to the runtime's thread pool or a thread, run by a test where the runtime
// would run it on a worker.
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

// Runs here the work a task hands to the thread pool or to a thread of its own and gives each
// answer back through update, with the tasks the answer starts in turn (to a depth of 32): the
// state the window reaches once that work is done, its pages laid out. Other tasks are dropped.
inline void settle(App& app, Task task, int depth = 0) {
  if (depth > 32) return;
  if (auto* batch = std::get_if<Task::Batch>(&task.value)) {
    for (auto& t : batch->tasks) settle(app, std::move(t), depth + 1);
  } else if (auto* perform = std::get_if<Task::Perform>(&task.value)) {
    if (auto m = perform->work()) settle(app, app.update(std::move(*m)), depth + 1);
  } else if (auto* thread = std::get_if<Task::Thread>(&task.value)) {
    if (thread->work && *thread->work) settle(app, app.update((*thread->work)()), depth + 1);
  }
}

}  // namespace vorlan::test
