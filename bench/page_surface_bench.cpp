// The page surface's frame over a 120-page feature script of Letter pages at
// zoom 1 (4/3 device pixels per point at device ratio 1: 816 x 1056 pixels),
// the pages in a 1360 x 880 view scrolled to page 60:
// - after a one-band change: the band's 132 rows uploaded and the visible
//   pages drawn as GL textures; and the same with the band rendered first;
// - a full redraw, as at a new zoom (1 and 1.1 in turn): every visible
//   texture made and filled, and drawn; and the same with the pages rendered;
// - the software path's frame: the visible pages painted as images.
// The GL figures need a display with OpenGL (the Makefile's bench target runs
// this program under xvfb-run); without one they are skipped with a note.
#include "support/feature_script.hpp"

#include <vorlan_layout/document.hpp>
#include <vorlan_layout/typeset.hpp>
#include <vorlan_render/page_renderer.hpp>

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
#include <filesystem>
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

constexpr float kZoom1 = 4.0f / 3.0f;  // device pixels per point at zoom 1

const vorlan_layout::typeset::Document& typeset() {
  static const vorlan_layout::typeset::Document document = [] {
    vorlan_layout::typeset::Typesetter typesetter(
        vorlan_layout::fonts::font_context(std::filesystem::path(VORLAN_FONTS_DIR)),
        vorlan_layout::fonts::FontSet{});
    return typesetter.typeset(vorlan_bench::feature_script(2100));
  }();
  return document;
}

vorlan_render::PageRenderer& page_renderer() {
  static vorlan_render::PageRenderer renderer;
  return renderer;
}

std::shared_ptr<Pixels> render_page(std::uint64_t page, float scale) {
  auto image = page_renderer().render(typeset(), page, scale);
  auto px = std::make_shared<Pixels>();
  px->width = image.width;
  px->height = image.height;
  px->rgba = std::move(image.argb);
  px->format = toolkit::PixelFormat::Argb32Premultiplied;
  px->version = px->floor = 1;
  return px;
}

// The document's pictures at one scale. The pages in view are rendered; the
// others, never drawn here, share one rendered page.
struct Document {
  std::vector<Picture> pages;
  explicit Document(float scale) {
    const auto shared = render_page(0, scale);
    for (int i = 0; i < kPages; ++i) pages.push_back(Picture{std::uint64_t(i), shared});
    for (int i = 59; i <= 62; ++i) pages[i].pixels = render_page(std::uint64_t(i), scale);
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

// One band render: rows rewritten in place (rendered, or a plain fill), a new
// version and its history entry.
void change_band(Picture& page, std::uint32_t band, std::uint64_t version, bool render) {
  auto& px = *std::const_pointer_cast<Pixels>(page.pixels);
  const std::uint32_t b = px.height / kBands / 2 * 2;
  const std::uint32_t start = band * b, end = band == kBands - 1 ? px.height : start + b;
  std::uint8_t* rows = &px.rgba[std::size_t(start) * px.width * 4];
  const std::size_t bytes = std::size_t(end - start) * px.width * 4;
  if (render) {
    const auto image = page_renderer().render_rows(typeset(), page.key, start, end, kZoom1);
    std::memcpy(rows, image.argb.data(), std::min(bytes, image.argb.size()));
  } else {
    std::memset(rows, int(version % 200), bytes);
  }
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

// Arg 1: the band is rendered before its upload; 0: only uploaded and drawn.
void BM_GlFrameAfterOneBand(benchmark::State& state) {
  Gl& g = gl();
  if (!g.ok) {
    state.SkipWithError("no OpenGL context: run under xvfb-run");
    return;
  }
  Document doc(kZoom1);
  g.frame(doc);  // textures made and filled once
  const auto rows_before = g.renderer.stats().rows_uploaded;
  std::uint64_t version = 1;
  for (auto _ : state) {
    ++version;
    change_band(doc.pages[60], std::uint32_t(version % kBands), version, state.range(0) == 1);
    g.frame(doc);
  }
  state.counters["rows/frame"] = benchmark::Counter(
      double(g.renderer.stats().rows_uploaded - rows_before), benchmark::Counter::kAvgIterations);
  state.counters["typeset pages"] = double(typeset().pages.size());
}
BENCHMARK(BM_GlFrameAfterOneBand)->Arg(0)->Arg(1)->ArgName("render")->Unit(benchmark::kMillisecond);

// Zoom 1 and 1.1 in turn: every frame remakes and refills the visible textures.
// Arg 1: the visible pages are rendered at the new zoom first.
void BM_GlFullRedrawAtNewZoom(benchmark::State& state) {
  Gl& g = gl();
  if (!g.ok) {
    state.SkipWithError("no OpenGL context: run under xvfb-run");
    return;
  }
  Document zooms[2] = {Document(kZoom1), Document(kZoom1 * 1.1f)};
  const float scales[2] = {kZoom1, kZoom1 * 1.1f};
  const auto rows_before = g.renderer.stats().rows_uploaded;
  int i = 0;
  for (auto _ : state) {
    Document& doc = zooms[i % 2];
    if (state.range(0) == 1)
      for (const auto& [picture, bounds] : visible(doc))
        doc.pages[picture->key].pixels = render_page(picture->key, scales[i % 2]);
    g.frame(doc);
    ++i;
  }
  state.counters["rows/frame"] = benchmark::Counter(
      double(g.renderer.stats().rows_uploaded - rows_before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GlFullRedrawAtNewZoom)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("render")
    ->Unit(benchmark::kMillisecond);

// The software host paints every visible page as an image each frame, changed or not.
void BM_SoftwareFrame(benchmark::State& state) {
  qt();
  Document doc(kZoom1);
  QImage target(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
  DrawCaches caches;
  std::uint64_t version = 1;
  for (auto _ : state) {
    ++version;
    change_band(doc.pages[60], std::uint32_t(version % kBands), version, false);
    QPainter qp(&target);
    Painter painter(qp, caches, 1);
    for (const auto& [picture, bounds] : visible(doc)) painter.draw_picture(*picture, bounds);
  }
  benchmark::DoNotOptimize(target.constBits());
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);

}  // namespace
