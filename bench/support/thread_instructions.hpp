#pragma once
// The instructions this thread has run in user space, from the kernel's counter: beside a turn's
// wall time, a figure that a loaded machine does not change. Header-only.
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace vorlan_bench {

class ThreadInstructions {
 public:
  ThreadInstructions() {
    perf_event_attr attr;
    std::memset(&attr, 0, sizeof attr);
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = int(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  ~ThreadInstructions() {
    if (fd_ >= 0) ::close(fd_);
  }
  ThreadInstructions(const ThreadInstructions&) = delete;
  ThreadInstructions& operator=(const ThreadInstructions&) = delete;

  // Whether the machine lets the process count; when not, `now` gives 0.
  bool counting() const { return fd_ >= 0; }
  std::uint64_t now() const {
    std::uint64_t count = 0;
    if (fd_ < 0 || ::read(fd_, &count, sizeof count) != sizeof count) return 0;
    return count;
  }

 private:
  int fd_ = -1;
};

}  // namespace vorlan_bench
