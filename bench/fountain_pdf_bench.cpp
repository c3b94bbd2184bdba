// The whole way from a Fountain file to PDF bytes, as an export from the
// command line takes it: the text read, the script typeset from an empty shape
// cache and its pages written, for a feature-length script (3,000 paragraphs,
// some 170 pages) and for ten different ones in a row. The counters give each
// step's share in milliseconds, and the resident memory after the runs and at
// the process's peak. The font collection is built once, before the runs.
#include "support/feature_script.hpp"
#include "support/own_process.hpp"
#include "support/resident.hpp"
#include "support/typesetter.hpp"

#include <vorlan_core/lang.hpp>
#include <vorlan_formats/fountain.hpp>
#include <vorlan_layout/fonts.hpp>
#include <vorlan_layout/script_fonts.hpp>
#include <vorlan_layout/typeset.hpp>
#include <vorlan_pdf/export.hpp>

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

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

namespace fs = std::filesystem;

constexpr std::string_view kChild = "--one-export";

// The child: a Fountain file to a PDF file, from nothing but the fonts folder. Lean, it reads only
// the faces the script needs and ends once the file is written, leaving the typesetter standing
// for the process's end to take; otherwise it reads every face and tears everything down.
int one_export(const char* from, const char* to, bool lean) {
  // In one read of its whole size, not a character at a time.
  std::ifstream in(from, std::ios::binary | std::ios::ate);
  std::string text(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (!in) return 1;
  const auto script = vorlan_formats::fountain::parse(text);
  const vorlan_core::script::Script* scripts[] = {&script};
  const fs::path folder(VORLAN_FONTS_DIR);
  auto* typesetter = new vorlan_layout::typeset::Typesetter(
      lean ? vorlan_layout::typeset::font_context_for(folder, scripts)
           : vorlan_layout::fonts::font_context(folder),
      vorlan_layout::fonts::FontSet{});
  const auto document = typesetter->typeset(script);
  const vorlan_pdf::Part part{"The Long Rain", &document, {}};
  const auto pdf = vorlan_pdf::export_parts({&part, 1}, {}, nullptr);
  if (!pdf) return 1;
  std::FILE* out = std::fopen(to, "wb");
  if (!out) return 1;
  const bool written = std::fwrite(pdf->data(), 1, pdf->size(), out) == pdf->size();
  if (std::fclose(out) != 0 || !written) return 1;
  if (lean) std::_Exit(0);
  delete typesetter;
  return 0;
}

// The English season of `copies` features as a Fountain file, and the file its PDF goes to.
struct ExportFiles {
  fs::path from, to;
};
ExportFiles english_season(std::int64_t copies, std::string_view who) {
  auto script = vorlan_bench::season_script(static_cast<std::size_t>(copies), 3000);
  std::erase_if(script.blocks, [](const auto& block) {
    return vorlan_core::lang::detect_direction(block.text) ==
           vorlan_core::lang::Direction::RightToLeft;
  });
  script.title_page.fields.push_back(
      vorlan_core::script::TitleField::make("Title", "The Long Rain"));
  const std::string tag =
      std::to_string(::getpid()) + "-" + std::to_string(copies) + "-" + std::string(who);
  ExportFiles out{fs::temp_directory_path() / ("vorlan-bench-" + tag + ".fountain"),
                  fs::temp_directory_path() / ("vorlan-bench-" + tag + ".pdf")};
  std::ofstream(out.from, std::ios::binary) << vorlan_formats::fountain::write(script);
  return out;
}

// Times `run`, one whole export process from `from` to `to`, and reports its processor time, peak
// memory and file size; the files are removed afterwards.
template <class Run>
void time_process(benchmark::State& state, const fs::path& from, const fs::path& to, Run run_once,
                  const char* failure) {
  double cpu = 0, peak = 0;
  for (auto _ : state) {
    const auto run = run_once();
    if (!run.ok) {
      state.SkipWithError(failure);
      break;
    }
    state.SetIterationTime(run.wall_ms / 1000);
    cpu += run.cpu_ms;
    peak = std::max(peak, run.peak_mb);
  }
  state.counters["cpu_ms"] =
      cpu / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["peak_MB"] = peak;
  std::error_code ignored;
  state.counters["KiB"] = static_cast<double>(fs::file_size(to, ignored)) / 1024.0;
  fs::remove(from, ignored);
  fs::remove(to, ignored);
}

void BM_FountainToPdfProcess(benchmark::State& state) {
  const auto [from, to] = english_season(state.range(0), "own");
  time_process(
      state, from, to,
      [&, from = from, to = to] {
        return vorlan_bench::run_own_process(
            {std::string(kChild), from, to, state.range(1) ? "lean" : "whole"});
      },
      "the export failed");
}
BENCHMARK(BM_FountainToPdfProcess)
    ->ArgsProduct({{1, 10}, {0, 1}})
    ->ArgNames({"copies", "lean"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The open peer on the same files, as a whole process of its own, when VORLAN_PEER_AFTERWRITING
// names its command-line script (awc.js of the afterwriting package, 1.17.3, installed apart):
// US Letter pages. The ratio of the two rows is the figure to watch.
void BM_PeerFountainToPdfProcess(benchmark::State& state, std::string script) {
  const auto [from, to] = english_season(state.range(0), "peer");
  time_process(
      state, from, to,
      [&, from = from, to = to] {
        return vorlan_bench::run_process(
            "node", {script, "--source", from, "--pdf", to, "--overwrite", "--setting",
                     "print_profile=usletter"});
      },
      "the peer's export failed");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && argv[1] == kChild)
    return one_export(argv[2], argv[3], std::string_view(argv[4]) == "lean");
  if (const char* peer = std::getenv("VORLAN_PEER_AFTERWRITING")) {
    benchmark::RegisterBenchmark("BM_PeerFountainToPdfProcess", BM_PeerFountainToPdfProcess,
                                 std::string(peer))
        ->Arg(1)
        ->Arg(10)
        ->ArgName("copies")
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
