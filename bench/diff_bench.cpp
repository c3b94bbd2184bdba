// The version diff on a feature-length script: two 3,000-paragraph versions
// with edits scattered from the first page to the last, and the worst case
// the longest-common-subsequence table still takes.
#include "support/feature_script.hpp"

#include <vorlan_core/diff.hpp>

#include <benchmark/benchmark.h>

namespace {

using vorlan_core::script::Block;

// Times the diff, the alignment beneath the compare view and the word comparison on pairs of old
// and new paragraph lists. Each pair is built on first use and kept in a function static; the
// benchmarks fetch it before their loops, so building is not timed and diff and align work on
// identical input. The last benchmark takes its changed rows from an untimed alignment.
struct Versions {
  std::vector<Block> old_blocks, new_blocks;
};

const Versions& scattered() {
  static const Versions v = [] {
    Versions out;
    out.old_blocks = vorlan_bench::feature_script(3000).blocks;
    out.new_blocks = vorlan_bench::scattered_edits(out.old_blocks);
    return out;
  }();
  return v;
}

// Edits inside one stretch of 1,990 paragraphs: the middles just fit the table.
const Versions& at_table_cap() {
  static const Versions v = [] {
    Versions out;
    out.old_blocks = vorlan_bench::feature_script(3000).blocks;
    // Copies blocks 500 to 2489, which is 2490 - 500 = 1,990. The edits touch only this copy, so
    // the 500 blocks before it and those from 2490 on stay equal in both versions.
    std::vector<Block> stretch(out.old_blocks.begin() + 500, out.old_blocks.begin() + 2490);
    stretch = vorlan_bench::scattered_edits(stretch, 12);
    out.new_blocks.assign(out.old_blocks.begin(), out.old_blocks.begin() + 500);
    out.new_blocks.insert(out.new_blocks.end(), stretch.begin(), stretch.end());
    // The tail must start where the stretch ended. If only one of the two bounds were changed,
    // blocks would be lost or repeated and the differing middle would change size.
    out.new_blocks.insert(out.new_blocks.end(), out.old_blocks.begin() + 2490,
                          out.old_blocks.end());
    return out;
  }();
  return v;
}

void BM_DiffScattered(benchmark::State& state) {
  const Versions& v = scattered();
  for (auto _ : state)
    benchmark::DoNotOptimize(vorlan_core::diff::diff(v.old_blocks, v.new_blocks));
}
BENCHMARK(BM_DiffScattered)->Unit(benchmark::kMillisecond);

void BM_AlignScattered(benchmark::State& state) {
  const Versions& v = scattered();
  for (auto _ : state) {
    benchmark::DoNotOptimize(vorlan_core::diff::align(v.old_blocks, v.new_blocks));
  }
}
BENCHMARK(BM_AlignScattered)->Unit(benchmark::kMillisecond);

void BM_DiffAtTableCap(benchmark::State& state) {
  const Versions& v = at_table_cap();
  for (auto _ : state)
    benchmark::DoNotOptimize(vorlan_core::diff::diff(v.old_blocks, v.new_blocks));
}
BENCHMARK(BM_DiffAtTableCap)->Unit(benchmark::kMillisecond);

void BM_AlignAtTableCap(benchmark::State& state) {
  const Versions& v = at_table_cap();
  for (auto _ : state) {
    benchmark::DoNotOptimize(vorlan_core::diff::align(v.old_blocks, v.new_blocks));
  }
}
BENCHMARK(BM_AlignAtTableCap)->Unit(benchmark::kMillisecond);

// The compare view highlights every changed row: the words of each pair.
void BM_WordsOfChangedRows(benchmark::State& state) {
  const Versions& v = scattered();
  const auto rows = vorlan_core::diff::align(v.old_blocks, v.new_blocks);
  // Holds pointers into the static Versions, whose vectors are const and outlive the loop, so no
  // text is copied.
  std::vector<std::pair<const Block*, const Block*>> changed;
  for (const auto& row : rows) {
    // Only a Changed row is picked here, as the word comparison needs a block from each side.
    if (const auto* c = std::get_if<vorlan_core::diff::Changed>(&row)) {
      changed.emplace_back(&v.old_blocks[c->old_index], &v.new_blocks[c->new_index]);
    }
  }
  for (auto _ : state) {
    for (const auto& [a, b] : changed) {
      benchmark::DoNotOptimize(vorlan_core::diff::words(a->text, b->text));
    }
  }
  // One iteration covers all the changed rows, so divide by this count for the cost of one: 500 µs
  // over 100 rows is 5 µs each.
  state.counters["rows"] = static_cast<double>(changed.size());
}
BENCHMARK(BM_WordsOfChangedRows)->Unit(benchmark::kMicrosecond);

}  // namespace
