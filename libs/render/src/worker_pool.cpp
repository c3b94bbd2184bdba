#include <vorlan_render/worker_pool.hpp>

#include <new>
#include <system_error>

namespace vorlan_render {
namespace {

// Takes tasks of the round until none is left; wakes the owner after the
// round's last one.
void drain(WorkerPool::Shared& shared, WorkerPool::Round& round) {
  for (std::size_t i; (i = round.next.fetch_add(1)) < round.count;) {
    round.task(i);
    if (round.left.fetch_sub(1) == 1) {
      const std::lock_guard lock(shared.mutex);
      shared.done.notify_all();
    }
  }
}

void work(std::stop_token stop, std::shared_ptr<WorkerPool::Shared> shared) {
  std::uint64_t seen = 0;
  for (;;) {
    std::shared_ptr<WorkerPool::Round> round;
    {
      std::unique_lock lock(shared->mutex);
      if (!shared->wake.wait(lock, stop, [&] { return shared->serial != seen; })) return;
      seen = shared->serial;
      round = shared->round;
    }
    if (round) drain(*shared, *round);
  }
}

}  // namespace

WorkerPool::WorkerPool(std::size_t count) : asked(count) {
  try {
    workers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) workers.emplace_back(work, shared);
  } catch (const std::system_error&) {
    // Fewer workers, or none: the calling thread does the rest.
  } catch (const std::bad_alloc&) {
  }
}

void WorkerPool::run(std::size_t count, std::function<void(std::size_t)> task) {
  if (workers.empty() || count <= 1) {
    for (std::size_t i = 0; i < count; ++i) task(i);
    return;
  }
  auto round = std::make_shared<Round>();
  round->task = std::move(task);
  round->count = count;
  round->left = count;
  {
    const std::lock_guard lock(shared->mutex);
    shared->round = round;
    ++shared->serial;
  }
  shared->wake.notify_all();
  drain(*shared, *round);
  std::unique_lock lock(shared->mutex);
  shared->done.wait(lock, [&] { return round->left.load() == 0; });
  shared->round.reset();  // the task's captures go with the round
}

}  // namespace vorlan_render
