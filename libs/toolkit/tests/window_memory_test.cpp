// The window made, and its first backing store mapped, while the application boots.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <sys/mman.h>
#include <unistd.h>

#include <future>

#include <toolkit/run.hpp>

#include "support.hpp"
#include "window_memory.hpp"

namespace toolkit {
namespace {

// Whether this kernel maps a range in on being asked (MADV_POPULATE_WRITE, Linux 5.14).
bool kernel_populates() {
  const long page = ::sysconf(_SC_PAGESIZE);
  void* probe = ::mmap(nullptr, std::size_t(page), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED) return false;
  // The advice is given as a bare number, so this builds even where the system headers lack the
  // name. A kernel that does not know it makes madvise fail, which reads as false here.
  const bool ok = ::madvise(probe, std::size_t(page), 23) == 0;
  ::munmap(probe, std::size_t(page));
  return ok;
}

// How many of the pages under `image` are in memory.
std::size_t resident_pages(const QImage& image, std::size_t& all) {
  const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  // mincore takes only a page-aligned start, so the address is rounded down. With 4,096-byte
  // pages, 8,192 bytes starting 16 into a page give 8,208 from the rounded start, and `all` rounds
  // up to 3.
  const auto from = reinterpret_cast<std::uintptr_t>(image.constBits()) & ~(page - 1);
  const auto to =
      reinterpret_cast<std::uintptr_t>(image.constBits()) + std::uintptr_t(image.sizeInBytes());
  all = (to - from + page - 1) / page;
  std::vector<unsigned char> in(all);
  // `all` is already set by now, so a failed query gives 0 of `all` and cannot pass for a fully
  // resident image.
  if (::mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0) return 0;
  std::size_t n = 0;
  // Only the lowest bit of each byte mincore fills in tells residency; the others are reserved.
  for (const unsigned char c : in) n += c & 1;
  return n;
}

TEST(WindowMemory, TheWindowAndItsBackingStoreAreMadeUnshownAndTheStoreMapped) {
  testing::app();
  QWidget window;
  window.resize(640, 400);
  std::future<void> mapped = detail::prepare_window_memory(window);
  EXPECT_TRUE(window.testAttribute(Qt::WA_WState_Created));
  EXPECT_FALSE(window.isVisible());
  ASSERT_NE(window.backingStore(), nullptr);
  EXPECT_EQ(window.backingStore()->size(), QSize(640, 400));
  ASSERT_TRUE(mapped.valid());
  // The wait comes before the skip too, so on either path the future is ready before the window is
  // destroyed.
  mapped.wait();
  if (!kernel_populates()) GTEST_SKIP() << "this kernel does not map a range in on request";
  auto* image = static_cast<QImage*>(window.backingStore()->paintDevice());
  std::size_t all = 0;
  EXPECT_EQ(resident_pages(*image, all), all);
}

// An application booting meanwhile whose interface scale differs from the one expected.
struct Larger {
  struct Msg {};
  static std::pair<Larger, Task<Msg>> boot() { return {Larger{}, Task<Msg>::none()}; }
  Task<Msg> update(Msg) { return Task<Msg>::none(); }
  Element view() const { return space(Fixed(10), Fixed(10)); }
  float scale_factor() const { return 1.5f; }
};

TEST(WindowMemory, AWindowMadeAtTheExpectedScaleOpensAtTheApplicationsOwn) {
  testing::app();
  for (const float expected : {1.0f, 1.5f, 2.0f}) {
    Settings s;
    s.size = {300, 200};
    s.expected_scale = expected;
    s.fit_screen = false;
    s.renderer = Renderer::Raster;
    std::promise<std::pair<Larger, Task<Larger::Msg>>> booted;
    // The promise is kept before the Program exists, so the future it receives is already ready.
    booted.set_value(Larger::boot());
    Program<Larger, Larger::Msg> p(std::move(s), booted.get_future());
    p.runtime().pump();
    const auto windows = QApplication::topLevelWidgets();
    const auto host = std::find_if(windows.begin(), windows.end(), [](QWidget* w) {
      return w->testAttribute(Qt::WA_WState_Created) && w->backingStore();
    });
    ASSERT_NE(host, windows.end()) << expected;
    // 300x200 at the application's 1.5 is 450x300 on each pass; keeping the expected scale would
    // give 300x200 at 1.0 and 600x400 at 2.0.
    EXPECT_EQ((*host)->size(), QSize(450, 300)) << expected;
  }
}

}  // namespace
}  // namespace toolkit
