// Building a window's worth of interface labels through the mixed-script text
// functions: 500 labels of English, Urdu and both, as a view build makes them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "interface/theme/theme.hpp"
#include "interface/ui.hpp"

namespace {

// Built on the first call and kept. Ten base strings repeat in turn, and the appended index makes
// all 500 distinct: i = 13 takes base[3] and gives "Page 3 of 120 13".
const std::vector<std::string>& texts() {
  static const std::vector<std::string> all = [] {
    const char* base[] = {"INT. HOUSE – DAY",
                          "اندرونی۔ گھر – دن",
                          "Scene ۱۲: اندرونی۔ گھر",
                          "Page 3 of 120",
                          "۴۲٪",
                          "No one speaks yet",
                          "علی (Hamid) بازار میں",
                          "Characters appear here as soon as they speak.",
                          "منظر کے عنوان یہاں نظر آئیں گے",
                          "ALI"};
    std::vector<std::string> out;
    for (int i = 0; i < 500; ++i)
      out.push_back(std::string(base[i % 10]) + " " + std::to_string(i));
    return out;
  }();
  return all;
}

void BM_FiveHundredLabels(benchmark::State& state) {
  using namespace vorlan;
  // A setting shared beyond this function: set before any label is built, and left on afterwards.
  ui::UI_RTL = true;
  const toolkit::Color ink = theme::p().text;
  for (auto _ : state) {
    std::vector<toolkit::Element> labels;
    // Room for all 500 up front, so the vector's growth does not add to the timing.
    labels.reserve(500);
    int i = 0;
    for (const std::string& t : texts()) {
      // Five builders over ten repeating strings means each base string always meets the same
      // builder: base[2] and base[7] always go to any_script. Each builder makes 100 labels per
      // pass.
      switch (i++ % 5) {
        case 0:
          labels.push_back(ui::label(t, ink, 13));
          break;
        case 1:
          labels.push_back(ui::strong(t, ink, 13));
          break;
        case 2:
          labels.push_back(ui::any_script(t, ink, false, 12));
          break;
        case 3:
          labels.push_back(ui::mixed_text(t, ink, ui::figtree(), toolkit::Wrapping::None, 12));
          break;
        default:
          labels.push_back(ui::paragraph(t, ink, 12, 200));
          break;
      }
    }
    benchmark::DoNotOptimize(labels.data());
  }
  // The 500 must match the size of texts(), or the reported items per second will be off.
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_FiveHundredLabels)->Unit(benchmark::kMicrosecond);

}  // namespace
