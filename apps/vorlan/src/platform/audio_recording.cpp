// The recording output that tests play by hand.
#include "platform/audio.hpp"

namespace vorlan::platform::audio {

// Fills the request across source borders: with sources of 30 and 50 samples, play(60) takes 30
// from the first, drops it, then takes 30 from the second and leaves 20.
std::size_t Recording::play(std::size_t samples) {
  // Held while the sources are read, so a source must not call back into this recording.
  std::lock_guard lock(mutex_);
  std::size_t got = 0;
  while (got < samples && !paused_ && !queue_.empty()) {
    const std::size_t want = samples - got;
    const std::size_t at = played_.size();
    // Grown first so that the source writes straight into the record, then cut back to what it
    // really gave.
    played_.resize(at + want);
    const std::size_t n = queue_.front()->read(std::span(played_).subspan(at, want));
    played_.resize(at + n);
    got += n;
    // Only a short read marks the end. A source that exactly fills the request stays queued until
    // a later call reads 0 from it.
    if (n < want) queue_.pop_front();
  }
  return got;
}

// Ends at the first call that gets nothing, which means paused or an empty queue. The lock is
// released between calls, so other threads can append or pause in between.
std::size_t Recording::play_all() {
  std::size_t total = 0;
  while (const std::size_t n = play(1 << 16)) total += n;
  return total;
}

std::vector<float> Recording::played() const {
  std::lock_guard lock(mutex_);
  return played_;
}

std::vector<unsigned> Recording::rates() const {
  std::lock_guard lock(mutex_);
  return rates_;
}

// Counts through the rates, which stop() does not clear, so finished and dropped sources are
// included.
std::size_t Recording::appended() const {
  std::lock_guard lock(mutex_);
  return rates_.size();
}

bool Recording::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

std::size_t Recording::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void RecordingOutput::append(std::unique_ptr<Source> source) {
  std::lock_guard lock(recording_->mutex_);
  // The rate must be read before the next line moves the source away.
  recording_->rates_.push_back(source->rate());
  recording_->queue_.push_back(std::move(source));
}

void RecordingOutput::pause() {
  std::lock_guard lock(recording_->mutex_);
  recording_->paused_ = true;
}

void RecordingOutput::resume() {
  std::lock_guard lock(recording_->mutex_);
  recording_->paused_ = false;
}

// Leaves the pause as it is: after a stop while paused, new sources still wait for resume().
void RecordingOutput::stop() {
  std::lock_guard lock(recording_->mutex_);
  recording_->queue_.clear();
}

std::size_t RecordingOutput::queued() const {
  // No lock here, since Recording::queued() takes the same non-recursive mutex.
  return recording_->queued();
}

}  // namespace vorlan::platform::audio
