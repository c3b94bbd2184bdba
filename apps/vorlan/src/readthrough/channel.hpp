#pragma once
// Channels between threads: owned values handed from senders to one receiver, unbounded or
// bounded (a full bounded channel makes the sender wait). A receiver sees the channel closed
// once every sender is gone and the queue is empty; a sender fails once the receiver is gone.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <utility>

namespace vorlan::readthrough::channel {

enum class RecvError : unsigned char { Empty, TimedOut, Closed };

namespace detail {
template <class T>
struct State {
  std::mutex mutex;
  std::condition_variable items;  // an item arrived or the last sender left
  std::condition_variable space;  // an item left or the receiver left
  std::deque<T> queue;
  std::size_t capacity = 0;  // 0: unbounded
  std::size_t senders = 1;
  bool receiver = true;
};
}  // namespace detail

template <class T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<detail::State<T>> state) : state_(std::move(state)) {}
  Sender(const Sender& other) : state_(other.state_) {
    if (state_) {
      std::lock_guard lock(state_->mutex);
      ++state_->senders;
    }
  }
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(Sender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Sender() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      --state_->senders;
    }
    state_->items.notify_all();
  }

  // False when the receiver is gone; the value is then dropped. Waits while a bounded channel
  // is full.
  bool send(T value) const {
    std::unique_lock lock(state_->mutex);
    state_->space.wait(lock, [&] {
      return !state_->receiver || state_->capacity == 0 || state_->queue.size() < state_->capacity;
    });
    if (!state_->receiver) return false;
    state_->queue.push_back(std::move(value));
    lock.unlock();
    state_->items.notify_one();
    return true;
  }

 private:
  std::shared_ptr<detail::State<T>> state_;
};

template <class T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<detail::State<T>> state) : state_(std::move(state)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    close();
    state_ = std::move(other.state_);
    return *this;
  }
  ~Receiver() { close(); }

  // Without waiting.
  std::expected<T, RecvError> try_recv() { return take(std::chrono::nanoseconds(0), false); }
  // Waits up to `limit`.
  std::expected<T, RecvError> recv_for(std::chrono::nanoseconds limit) {
    return take(limit, false);
  }
  // Waits as long as senders remain.
  std::expected<T, RecvError> recv() { return take(std::chrono::nanoseconds(0), true); }

 private:
  std::expected<T, RecvError> take(std::chrono::nanoseconds limit, bool no_limit) {
    std::unique_lock lock(state_->mutex);
    const auto ready = [&] { return !state_->queue.empty() || state_->senders == 0; };
    if (no_limit) {
      state_->items.wait(lock, ready);
    } else if (limit.count() > 0) {
      state_->items.wait_for(lock, limit, ready);
    }
    if (state_->queue.empty()) {
      if (state_->senders == 0) return std::unexpected(RecvError::Closed);
      return std::unexpected(limit.count() > 0 ? RecvError::TimedOut : RecvError::Empty);
    }
    T value = std::move(state_->queue.front());
    state_->queue.pop_front();
    lock.unlock();
    state_->space.notify_one();
    return value;
  }

  void close() {
    if (!state_) return;
    std::deque<T> dropped;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver = false;
      dropped.swap(state_->queue);
    }
    state_->space.notify_all();
  }

  std::shared_ptr<detail::State<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> bounded(std::size_t capacity) {
  auto state = std::make_shared<detail::State<T>>();
  state->capacity = capacity;
  return {Sender<T>(state), Receiver<T>(state)};
}

template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded() {
  return bounded<T>(0);
}

}  // namespace vorlan::readthrough::channel
