// The whole path of one keystroke in the page view, in the middle of a
// feature (2,100 paragraphs) and of ten different features one after the
// other: the editor's replace with its undo record, the retypeset from the
// document before, and the band of the caret's page that the keystroke
// changed drawn again at the page view's scale (one of eight bands of a page,
// 8/3 device pixels per point).
#include "support/feature_script.hpp"
#include "support/typesetter.hpp"

#include <vorlan_editor/editor.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/typeset.hpp>
#include <vorlan_render/page_renderer.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

namespace {

constexpr std::size_t kFeatureBlocks = 2100;
constexpr float kScale = 4.0f / 3.0f * 2.0f;

using vorlan_layout::typeset::Document;
using vorlan_layout::typeset::Typesetter;

struct Keystroke {
  vorlan_editor::Editor editor;
  std::size_t middle;
  vorlan_core::script::Block original;
  Document document;
  vorlan_render::PageRenderer renderer;
  std::shared_ptr<vorlan_editor::history::Instant> now =
      std::make_shared<vorlan_editor::history::Instant>();

  explicit Keystroke(std::size_t copies)
      : editor(vorlan_bench::season_script(copies, kFeatureBlocks)),
        middle(editor.script.blocks.size() / 2) {
    while (editor.script.blocks[middle].text.size() < 64) ++middle;
    original = editor.script.blocks[middle];
    editor.clock = [now = now] {
      *now += std::chrono::seconds(2);  // every keystroke a history entry of its own
      return *now;
    };
    vorlan_bench::typesetter().forget();
    reset();
  }
  // Puts the typed-into block back, so that its text stays paragraph-sized.
  void reset() {
    editor.script.blocks[middle] = original;
    editor.set_focus(middle, original.text.size() / 2, false);
    document = vorlan_bench::typesetter().retypeset(editor.script, std::move(document));
  }
  // The band of the caret's page that holds the caret's line.
  void render_caret_band() {
    const auto caret = document.caret(editor.selection.focus.block, editor.selection.focus.offset);
    if (!caret) return;
    const auto height = static_cast<std::uint32_t>(std::ceil(document.page_height * kScale));
    const std::uint32_t band = height / 8 / 2 * 2;
    const auto k =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(caret->top * kScale) / band, 7);
    const std::uint32_t end = k == 7 ? height : (k + 1) * band;
    auto image = renderer.render_rows(document, caret->page, k * band, end, kScale);
    benchmark::DoNotOptimize(image.argb.data());
  }
};

void BM_Keystroke(benchmark::State& state) {
  Keystroke k(static_cast<std::size_t>(state.range(0)));
  k.render_caret_band();  // glyph caches warm, as in use
  std::size_t typed = 0;
  for (auto _ : state) {
    k.editor.insert_text("a");
    k.document = vorlan_bench::typesetter().retypeset(k.editor.script, std::move(k.document),
                                                      k.editor.take_touched());
    k.render_caret_band();
    if (++typed % 256 == 0) {
      state.PauseTiming();
      k.reset();
      state.ResumeTiming();
    }
  }
  state.counters["pages"] = static_cast<double>(k.document.pages.size());
}
BENCHMARK(BM_Keystroke)->Arg(1)->Arg(10)->ArgName("copies")->Unit(benchmark::kMicrosecond);

}  // namespace
