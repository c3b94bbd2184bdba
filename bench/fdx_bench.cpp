// Saving and opening a feature-length script (3,000 paragraphs) as a Final
// Draft file, and importing an InPage file of the same size: all run on the
// interface thread, so each should stay well under a frame or two.
#include "support/feature_script.hpp"

#include <vorlan_formats/fdx.hpp>
#include <vorlan_formats/inpage.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void BM_FdxWrite(benchmark::State& state) {
  const auto script = vorlan_bench::feature_script(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string file = vorlan_formats::fdx::write(script);
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_FdxWrite)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_FdxParse(benchmark::State& state) {
  const std::string file = vorlan_formats::fdx::write(
      vorlan_bench::feature_script(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    auto script = vorlan_formats::fdx::parse(file);
    benchmark::DoNotOptimize(script);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_FdxParse)->Arg(3000)->Unit(benchmark::kMillisecond);

// An InPage file of `records` paragraphs of Urdu letters in one text stream.
std::vector<std::uint8_t> inpage_file(std::size_t records) {
  std::vector<std::uint8_t> out(512, 0);
  for (std::uint8_t b : {0x0D, 0, 0, 0, 0, 0}) out.push_back(b);
  for (std::size_t i = 0; i < records; ++i) {
    std::vector<std::uint8_t> text;
    for (std::size_t c = 0; c < 40 + i % 60; ++c) {
      text.push_back(0x04);
      text.push_back(c % 7 == 6 ? 0x20 : static_cast<std::uint8_t>(0x81 + (c * 13 + i) % 40));
    }
    text.push_back(0x0D);
    const auto n = static_cast<std::uint32_t>(text.size());
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(n >> (8 * k)));
    out.insert(out.end(), text.begin(), text.end());
  }
  for (int k = 0; k < 4; ++k) out.push_back(0xFF);
  return out;
}

void BM_InPageDecode(benchmark::State& state) {
  const auto file = inpage_file(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto lines = vorlan_formats::inpage::decode_file(file);
    auto script = vorlan_formats::inpage::script(lines.value());
    benchmark::DoNotOptimize(script);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_InPageDecode)->Arg(3000)->Unit(benchmark::kMillisecond);

// The fallback on a file with no records: a 1 MB scan for UTF-16 text.
void BM_InPageUtf16Fallback(benchmark::State& state) {
  std::vector<std::uint8_t> file;
  for (std::size_t i = 0; file.size() < (1u << 20); ++i) {
    const char16_t u = i % 9 == 8 ? u' ' : static_cast<char16_t>(0x0627 + i % 20);
    file.push_back(static_cast<std::uint8_t>(u & 0xFF));
    file.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  for (auto _ : state) {
    auto lines = vorlan_formats::inpage::decode_file(file);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_InPageUtf16Fallback)->Unit(benchmark::kMillisecond);

}  // namespace
