// Exporting a feature-length script (3,000 paragraphs, some 110 pages with a
// few Urdu lines) to PDF, with and without the diagonal watermark, the same
// script without its Urdu lines (pages our own writer takes whole, where the
// others go through Cairo), and a serial of ten such episodes into one PDF.
// Typesetting is done once, outside the timed loop: only the PDF writer is
// measured. The resident memory is read after the runs.
#include "support/feature_script.hpp"
#include "support/resident.hpp"

#include <vorlan_core/lang.hpp>
#include <vorlan_layout/typeset.hpp>
#include <vorlan_pdf/export.hpp>

#include "../libs/pdf/src/export_detail.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

namespace {

using vorlan_layout::typeset::Document;
using vorlan_layout::typeset::Shaped;
using vorlan_layout::typeset::Typesetter;

Typesetter& typesetter() {
  static Typesetter instance(
      vorlan_layout::fonts::font_context(std::filesystem::path(VORLAN_FONTS_DIR)),
      vorlan_layout::fonts::FontSet{});
  return instance;
}

const Document& feature() {
  static const Document document = typesetter().typeset(vorlan_bench::feature_script(3000));
  return document;
}

const Document& english_feature() {
  static const Document document = [] {
    auto script = vorlan_bench::feature_script(3000);
    std::erase_if(script.blocks, [](const auto& block) {
      return vorlan_core::lang::detect_direction(block.text) ==
             vorlan_core::lang::Direction::RightToLeft;
    });
    return typesetter().typeset(script);
  }();
  return document;
}

void report(benchmark::State& state, std::size_t pages, std::size_t bytes) {
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["KiB"] = static_cast<double>(bytes) / 1024.0;
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pages));
}

// Times `write`, which exports `document` and gives its bytes.
template <class Write>
void time_export(benchmark::State& state, const Document& document, Write write) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto pdf = write();
    if (!pdf) {
      state.SkipWithError("export failed");
      return;
    }
    bytes = pdf->size();
    benchmark::DoNotOptimize(pdf->data());
  }
  report(state, document.pages.size(), bytes);
}

void export_one(benchmark::State& state, const Shaped* watermark,
                const Document& document = feature()) {
  time_export(state, document,
              [&] { return vorlan_pdf::export_with_watermark(document, {}, watermark); });
}

void BM_ExportFeature(benchmark::State& state) {
  export_one(state, nullptr);
}
BENCHMARK(BM_ExportFeature)->Unit(benchmark::kMillisecond);

void BM_ExportFeatureWatermarked(benchmark::State& state) {
  static const Shaped watermark = typesetter().watermark("CONFIDENTIAL");
  export_one(state, &watermark);
}
BENCHMARK(BM_ExportFeatureWatermarked)->Unit(benchmark::kMillisecond);

void BM_ExportEnglishFeature(benchmark::State& state) {
  export_one(state, nullptr, english_feature());
}
BENCHMARK(BM_ExportEnglishFeature)->Unit(benchmark::kMillisecond);

// The same pages through Cairo, as every page went before our own writer took plain ones.
void BM_ExportEnglishFeatureThroughCairo(benchmark::State& state) {
  const Document& document = english_feature();
  const vorlan_pdf::Part part{std::nullopt, &document, {}};
  time_export(state, document, [&] {
    return vorlan_pdf::detail::export_with_cairo({&part, 1}, {}, nullptr);
  });
}
BENCHMARK(BM_ExportEnglishFeatureThroughCairo)->Unit(benchmark::kMillisecond);

// Ten episodes in one PDF, each with its outline entry.
void serial_of_ten(benchmark::State& state, const Document& document) {
  std::vector<vorlan_pdf::Part> parts;
  for (int i = 0; i < 10; ++i) parts.push_back({"Episode " + std::to_string(i + 1), &document, {}});
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto pdf = vorlan_pdf::export_parts(parts, {}, nullptr);
    if (!pdf) {
      state.SkipWithError("export failed");
      return;
    }
    bytes = pdf->size();
    benchmark::DoNotOptimize(pdf->data());
  }
  report(state, 10 * document.pages.size(), bytes);
}

void BM_ExportSerialOfTen(benchmark::State& state) {
  serial_of_ten(state, feature());
}
BENCHMARK(BM_ExportSerialOfTen)->Unit(benchmark::kMillisecond);

void BM_ExportEnglishSerialOfTen(benchmark::State& state) {
  serial_of_ten(state, english_feature());
}
BENCHMARK(BM_ExportEnglishSerialOfTen)->Unit(benchmark::kMillisecond);

}  // namespace
