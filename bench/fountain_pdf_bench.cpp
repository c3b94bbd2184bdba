// The whole way from a Fountain file to PDF bytes, as an export from the
// command line takes it: the text read, the script typeset from an empty shape
// cache and its pages written, for a feature-length script (3,000 paragraphs,
// some 170 pages) and for ten different ones in a row. The counters give each
// step's share in milliseconds, and the resident memory after the runs and at
// the process's peak. The font collection is built once, before the runs.
#include "support/feature_script.hpp"
#include "support/resident.hpp"
#include "support/typesetter.hpp"

#include <vorlan_formats/fountain.hpp>
#include <vorlan_pdf/export.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_FountainToPdf(benchmark::State& state) {
  vorlan_core::script::Script script =
      vorlan_bench::season_script(static_cast<std::size_t>(state.range(0)), 3000);
  script.title_page.fields.push_back(
      vorlan_core::script::TitleField::make("Title", "The Long Rain"));
  const std::string fountain = vorlan_formats::fountain::write(script);
  auto& typesetter = vorlan_bench::typesetter();

  double parse_ms = 0, typeset_ms = 0, pdf_ms = 0;
  std::size_t pages = 0, bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    typesetter.forget();
    state.ResumeTiming();
    auto start = Clock::now();
    const auto read = vorlan_formats::fountain::parse(fountain);
    parse_ms += ms_since(start);
    start = Clock::now();
    const auto document = typesetter.typeset(read);
    typeset_ms += ms_since(start);
    start = Clock::now();
    const vorlan_pdf::Part part{"The Long Rain", &document, {}};
    const auto pdf = vorlan_pdf::export_parts({&part, 1}, {}, nullptr);
    pdf_ms += ms_since(start);
    if (!pdf) {
      state.SkipWithError("export failed");
      return;
    }
    pages = document.pages.size();
    bytes = pdf->size();
    benchmark::DoNotOptimize(pdf->data());
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["parse_ms"] = parse_ms / runs;
  state.counters["typeset_ms"] = typeset_ms / runs;
  state.counters["pdf_ms"] = pdf_ms / runs;
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["KiB"] = static_cast<double>(bytes) / 1024.0;
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  state.counters["peak_MB"] = vorlan_bench::status_mb("VmHWM");
}
BENCHMARK(BM_FountainToPdf)->Arg(1)->Arg(10)->ArgName("copies")->Unit(benchmark::kMillisecond);

}  // namespace
