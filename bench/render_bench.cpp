// Rasterising at the page view's scale at zoom 1 (8/3 device pixels per
// point: 4/3 pixels per point, twice for a high-density screen): one whole
// page of a feature script, as after a zoom change, and one of the eight
// bands of a page, as after a keystroke. Each with the renderer's worker
// threads for this machine and on the calling thread alone.
#include "support/feature_script.hpp"

#include <vorlan_layout/document.hpp>
#include <vorlan_layout/typeset.hpp>
#include <vorlan_render/page_renderer.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

constexpr float kScale = 4.0f / 3.0f * 2.0f;

struct Fixture {
  vorlan_layout::typeset::Document document;
  std::uint64_t page = 0;  // the fullest of the first pages
};

const Fixture& fixture() {
  static const Fixture instance = [] {
    vorlan_layout::typeset::Typesetter typesetter(
        vorlan_layout::fonts::font_context(std::filesystem::path(VORLAN_FONTS_DIR)),
        vorlan_layout::fonts::FontSet{});
    Fixture f{typesetter.typeset(vorlan_bench::feature_script(3000)), 0};
    for (std::uint64_t i = 1; i < std::min<std::uint64_t>(f.document.pages.size(), 20); ++i) {
      if (f.document.pages[i].rows.size() > f.document.pages[f.page].rows.size()) f.page = i;
    }
    return f;
  }();
  return instance;
}

void set_up(benchmark::State& state, vorlan_render::PageRenderer& renderer) {
  if (state.range(0) == 0) renderer.threads = 0;
  if (state.range(0) == 2) renderer.pool_min_pixels = 0;
  state.counters["threads"] = renderer.threads;
  state.counters["rows"] =
      static_cast<double>(fixture().document.pages[fixture().page].rows.size());
}

void BM_RenderPage(benchmark::State& state) {
  const Fixture& f = fixture();
  vorlan_render::PageRenderer renderer;
  set_up(state, renderer);
  renderer.render(f.document, f.page, kScale);  // glyph caches warm, as in use
  for (auto _ : state) {
    auto image = renderer.render(f.document, f.page, kScale);
    benchmark::DoNotOptimize(image.argb.data());
    state.counters["pixels"] = static_cast<double>(image.width) * image.height;
  }
}
BENCHMARK(BM_RenderPage)->Arg(0)->Arg(1)->ArgName("workers")->Unit(benchmark::kMillisecond);

// Band 3 of 8, in the middle of the page's text.
void BM_RenderBand(benchmark::State& state) {
  const Fixture& f = fixture();
  vorlan_render::PageRenderer renderer;
  set_up(state, renderer);
  const auto height = static_cast<std::uint32_t>(std::ceil(f.document.page_height * kScale));
  const std::uint32_t band = height / 8 / 2 * 2;
  renderer.render(f.document, f.page, kScale);
  for (auto _ : state) {
    auto image = renderer.render_rows(f.document, f.page, 3 * band, 4 * band, kScale);
    benchmark::DoNotOptimize(image.argb.data());
    state.counters["pixels"] = static_cast<double>(image.width) * image.height;
  }
}
BENCHMARK(BM_RenderBand)->Arg(0)->Arg(1)->Arg(2)->ArgName("workers")->Unit(benchmark::kMicrosecond);

}  // namespace
