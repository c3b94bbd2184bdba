// Position queries on a typeset feature script (3,000 paragraphs): the ones
// that run on every pointer move and key press (hit, caret, adjacent line),
// a selection over a page, and the highlight of every scene heading.
#include "support/feature_script.hpp"

#include <vorlan_layout/document.hpp>
#include <vorlan_layout/typeset.hpp>

#include <benchmark/benchmark.h>

namespace {

using vorlan_layout::typeset::Document;
using vorlan_layout::typeset::Typesetter;

struct Fixture {
  Typesetter typesetter{vorlan_layout::fonts::font_context(std::filesystem::path(VORLAN_FONTS_DIR)),
                        vorlan_layout::fonts::FontSet{}};
  vorlan_core::script::Script script = vorlan_bench::feature_script(3000);
  Document doc = typesetter.typeset(script);
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

// A press somewhere on a page in the middle of the script.
void BM_Hit(benchmark::State& state) {
  const Document& doc = fixture().doc;
  const std::uint64_t page = doc.pages.size() / 2;
  float y = 80;
  for (auto _ : state) {
    benchmark::DoNotOptimize(doc.hit(page, 250, y));
    y = y > 700 ? 80 : y + 13;
  }
}
BENCHMARK(BM_Hit);

// The caret of a block near the end: the search starts at its first page.
void BM_CaretNearTheEnd(benchmark::State& state) {
  const Fixture& f = fixture();
  const std::uint64_t block = f.script.blocks.size() - 10;
  const std::size_t length = f.script.blocks[block].text.size();
  if (!f.doc.caret(block, 0)) state.SkipWithError("the block is not laid out");
  std::size_t offset = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.doc.caret(block, offset));
    offset = offset >= length ? 0 : offset + 1;
  }
}
BENCHMARK(BM_CaretNearTheEnd);

// One Down press: the caret, the line below and the position in it.
void BM_LineDown(benchmark::State& state) {
  const Fixture& f = fixture();
  const std::uint64_t block = f.script.blocks.size() / 2;
  for (auto _ : state) {
    const auto caret = f.doc.caret(block, 0);
    const auto line = f.doc.adjacent_line(*caret, true, caret->x);
    benchmark::DoNotOptimize(f.doc.position_in_line(*line, caret->x));
  }
}
BENCHMARK(BM_LineDown);

// A selection over some 40 blocks (about a page).
void BM_SelectionOfAPage(benchmark::State& state) {
  const Fixture& f = fixture();
  const std::uint64_t first = f.script.blocks.size() / 2;
  for (auto _ : state) benchmark::DoNotOptimize(f.doc.selection_rects(first, 0, first + 40, 0));
}
BENCHMARK(BM_SelectionOfAPage)->Unit(benchmark::kMicrosecond);

// The highlight of every scene heading of the script.
void BM_HighlightEveryHeading(benchmark::State& state) {
  const Fixture& f = fixture();
  std::vector<std::uint64_t> headings;
  for (std::uint64_t i = 0; i < f.script.blocks.size(); ++i) {
    if (f.script.blocks[i].kind == vorlan_core::script::ElementKind::SceneHeading)
      headings.push_back(i);
  }
  for (auto _ : state) benchmark::DoNotOptimize(f.doc.block_rects(headings));
  state.counters["headings"] = static_cast<double>(headings.size());
}
BENCHMARK(BM_HighlightEveryHeading)->Unit(benchmark::kMicrosecond);

// The scene lengths of the rail and the report.
void BM_SceneLengths(benchmark::State& state) {
  const Fixture& f = fixture();
  std::vector<std::uint64_t> headings;
  for (std::uint64_t i = 0; i < f.script.blocks.size(); ++i) {
    if (f.script.blocks[i].kind == vorlan_core::script::ElementKind::SceneHeading)
      headings.push_back(i);
  }
  for (auto _ : state) benchmark::DoNotOptimize(f.doc.scene_lengths(headings));
}
BENCHMARK(BM_SceneLengths)->Unit(benchmark::kMicrosecond);

}  // namespace
