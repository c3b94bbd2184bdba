// The page surface's frame over a 120-page document of Letter pages at zoom 1
// (816 x 1056 pixels at device ratio 1), two pages in a 1360 x 880 view:
// - after a one-band change: the band's 132 rows rewritten and logged, their
//   upload, and the draw of the visible pages as GL textures;
// - a full redraw, as at a new zoom: every visible texture made and filled;
// - the software path's frame: the visible pages painted as images.
// The GL figures need a display with OpenGL (the Makefile's bench target runs
// this program under xvfb-run); without one they are skipped with a note.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPainter>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <toolkit/gl_pictures.hpp>
#include <toolkit/painter.hpp>
#include <toolkit/picture.hpp>

namespace {

using namespace toolkit;

constexpr int kPages = 120;
constexpr int kViewWidth = 1360, kViewHeight = 880;
constexpr std::uint32_t kBands = 8;
constexpr float kGap = 24;  // logical pixels between pages

QGuiApplication& qt() {
  static int argc = 1;
  static char name[] = "page_surface_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    const char* display = std::getenv("DISPLAY");
    setenv("QT_QPA_PLATFORM", display && *display ? "xcb;offscreen" : "offscreen", 1);
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

// A white page with grey lines of "ink" every 24 rows.
std::shared_ptr<Pixels> page_pixels(std::uint32_t width, std::uint32_t height) {
  auto px = std::make_shared<Pixels>();
  px->width = width;
  px->height = height;
  px->rgba.assign(std::size_t(width) * height * 4, 255);
  for (std::uint32_t y = 96; y + 12 < height - 96; y += 24)
    for (std::uint32_t r = y; r < y + 12; ++r)
      std::memset(&px->rgba[(std::size_t(r) * width + 96) * 4], 60, std::size_t(width - 192) * 4);
  px->version = px->floor = 1;
  return px;
}

// The document's pictures; unchanged pages share one set of pixels, as they
// would share nothing in the application but cost the same to draw.
struct Document {
  std::vector<Picture> pages;
  explicit Document(std::uint32_t width, std::uint32_t height) {
    const auto shared = page_pixels(width, height);
    for (int i = 0; i < kPages; ++i) pages.push_back(Picture{std::uint64_t(i), shared});
    pages[60].pixels = page_pixels(width, height);  // the page being typed on
  }
};

// The pages in view, scrolled to the middle of the document.
std::vector<std::pair<const Picture*, Rect>> visible(const Document& doc) {
  std::vector<std::pair<const Picture*, Rect>> out;
  const float pitch = float(doc.pages[0].pixels->height) + kGap;
  const float scroll = 60 * pitch - 200;
  for (int i = 0; i < kPages; ++i) {
    const float top = i * pitch - scroll;
    const auto& px = *doc.pages[i].pixels;
    if (top + float(px.height) < 0 || top > kViewHeight) continue;
    out.push_back({&doc.pages[i],
                   {(kViewWidth - float(px.width)) / 2, top, float(px.width), float(px.height)}});
  }
  return out;
}

// One band render: rows rewritten in place, a new version and its history entry.
void change_band(Picture& page, std::uint32_t band, std::uint64_t version) {
  auto& px = *std::const_pointer_cast<Pixels>(page.pixels);
  const std::uint32_t b = px.height / kBands / 2 * 2;
  const std::uint32_t start = band * b, end = band == kBands - 1 ? px.height : start + b;
  std::memset(&px.rgba[std::size_t(start) * px.width * 4], int(version % 200),
              std::size_t(end - start) * px.width * 4);
  px.version = version;
  px.history.push_back({version, start, end});
  if (px.history.size() > 64) {
    px.floor = px.history.front().version;
    px.history.erase(px.history.begin());
  }
}

struct Gl {
  QGuiApplication& app = qt();  // before any Qt object
  QOffscreenSurface surface;
  QOpenGLContext context;
  std::unique_ptr<QOpenGLFramebufferObject> fbo;
  GlPictureRenderer renderer;
  bool ok = false;

  Gl() {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    if (!context.create()) return;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return;
    fbo = std::make_unique<QOpenGLFramebufferObject>(kViewWidth, kViewHeight);
    ok = fbo->isValid();
  }
  ~Gl() {
    if (!ok) return;
    renderer.release();
    fbo.reset();
    context.doneCurrent();
  }
  void frame(const Document& doc) {
    fbo->bind();
    renderer.begin_frame(nullptr, kViewWidth, kViewHeight, 1);
    for (const auto& [picture, bounds] : visible(doc))
      renderer.draw(*picture, bounds, {0, 0, float(kViewWidth), float(kViewHeight)});
    renderer.end_frame();
    context.functions()->glFinish();
  }
};

Gl& gl() {
  static Gl g;
  return g;
}

void BM_GlFrameAfterOneBand(benchmark::State& state) {
  Gl& g = gl();
  if (!g.ok) {
    state.SkipWithError("no OpenGL context: run under xvfb-run");
    return;
  }
  Document doc(816, 1056);
  g.frame(doc);  // textures made and filled once
  const auto rows_before = g.renderer.stats().rows_uploaded;
  std::uint64_t version = 1;
  for (auto _ : state) {
    ++version;
    change_band(doc.pages[60], std::uint32_t(version % kBands), version);
    g.frame(doc);
  }
  state.counters["rows/frame"] = benchmark::Counter(
      double(g.renderer.stats().rows_uploaded - rows_before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GlFrameAfterOneBand)->Unit(benchmark::kMillisecond);

void BM_GlFullRedrawAtNewZoom(benchmark::State& state) {
  Gl& g = gl();
  if (!g.ok) {
    state.SkipWithError("no OpenGL context: run under xvfb-run");
    return;
  }
  // Zoom 1 and 1.1 in turn: every frame remakes and refills the visible textures.
  const Document zooms[2] = {Document(816, 1056), Document(898, 1162)};
  const auto rows_before = g.renderer.stats().rows_uploaded;
  int i = 0;
  for (auto _ : state) g.frame(zooms[i++ % 2]);
  state.counters["rows/frame"] = benchmark::Counter(
      double(g.renderer.stats().rows_uploaded - rows_before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GlFullRedrawAtNewZoom)->Unit(benchmark::kMillisecond);

// The software host paints every visible page as an image each frame, changed or not.
void BM_SoftwareFrame(benchmark::State& state) {
  qt();
  Document doc(816, 1056);
  QImage target(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
  DrawCaches caches;
  std::uint64_t version = 1;
  for (auto _ : state) {
    ++version;
    change_band(doc.pages[60], std::uint32_t(version % kBands), version);
    QPainter qp(&target);
    Painter painter(qp, caches, 1);
    for (const auto& [picture, bounds] : visible(doc)) painter.draw_picture(*picture, bounds);
  }
  benchmark::DoNotOptimize(target.constBits());
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);

}  // namespace
