// Word export runs on the interface thread: a feature of about 120 printed
// pages, with its fonts embedded, must be written in well under a second.
#include <vorlan_formats/docx.hpp>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using vorlan_core::print::Item;
using vorlan_core::print::Line;
using vorlan_core::print::Page;
using vorlan_core::print::Print;

// Sizes and height are fixed whatever the number of lines; a caller that needs other values, or
// runs on a line, sets them on the result.
Item item(float x, float y, float width, std::uint8_t kind, std::vector<std::string> lines) {
  Item it;
  for (auto& text : lines) it.lines.push_back(Line{std::move(text), {}});
  it.x = x;
  it.y = y;
  it.width = width;
  it.size = 12;
  it.urdu_size = 14;
  it.height = 12;
  it.kind = kind;
  return it;
}

// Pages like a feature's: a heading with scene numbers in both margins,
// action, cues and speeches, a dual exchange and an Urdu line every page.
Print feature(int pages) {
  // From y = 72 each scene moves down 24 + 48 + 12 + 36 + 48 + 50 = 218, so the second starts at
  // 290 and the page ends at 508.
  Print print;
  const std::string action = "She crosses the room, stops at the window and looks out at the";
  for (int p = 0; p < pages; ++p) {
    Page page;
    page.items.push_back(item(500, 36, 40, 10, {std::to_string(p + 1) + "."}));
    float y = 72;
    for (int scene = 0; scene < 2; ++scene) {
      page.items.push_back(item(54, y, 30, 10, {"12"}));
      page.items.push_back(item(108, y, 432, 0, {"INT. KITCHEN - NIGHT"}));
      page.items.push_back(item(560, y, 30, 10, {"12"}));
      // Reaches the item just added through back(), so it must stay directly after that push. Only
      // the right-hand number gets runs.
      page.items.back().lines[0].runs = {{{0, 2}, {true, false, false}}};
      y += 24;
      page.items.push_back(item(108, y, 432, 1, {action, action, "rain."}));
      y += 48;
      page.items.push_back(item(252, y, 200, 2, {"ANNA"}));
      y += 12;
      page.items.push_back(
          item(180, y, 252, 4, {"We should have left before the", "storm came in."}));
      // Counted from 0, offset 3 is the start of "should" and offset 9 is just past it.
      page.items.back().lines[0].runs = {{{3, 9}, {false, true, false}}};
      y += 36;
      page.items.push_back(item(90, y, 216, 2, {"ANNA"}));
      page.items.push_back(item(324, y, 216, 2, {"BEN"}));
      // Both speeches sit 12 below their cues at one shared y, which moves on only after the pair.
      // The columns span 90 to 306 and 324 to 540, so they do not overlap.
      page.items.push_back(item(90, y + 12, 216, 4, {"Now.", "Please."}));
      page.items.push_back(item(324, y + 12, 216, 4, {"Not yet."}));
      y += 48;
      Item urdu = item(108, y, 432, 1,
                       {"\u0628\u0627\u0631\u0634 \u06c1\u0648 \u0631\u06c1\u06cc \u06c1\u06d2"});
      urdu.rtl = true;
      urdu.align = vorlan_core::print::kAlignRight;
      urdu.urdu_space = 1.5f;
      // Replaces the height of 12 that item() gave.
      urdu.height = 26;
      page.items.push_back(urdu);
      y += 50;
    }
    print.pages.push_back(std::move(page));
  }
  return print;
}

void BM_WordWrite(benchmark::State& state) {
  const Print print = feature(120);
  // Argument 0 writes with no fonts, 1 with those read from the folder. Reading happens before the
  // loop, so only the writing is timed.
  const auto fonts = state.range(0) != 0 ? vorlan_formats::docx::read_fonts(VORLAN_FONTS_DIR)
                                         : std::vector<vorlan_formats::docx::Font>{};
  // Left empty: the page content comes from the print alone.
  const vorlan_core::script::Script script;
  std::size_t size = 0;
  for (auto _ : state) {
    const auto bytes = vorlan_formats::docx::write(script, print, fonts);
    // Kept outside the loop because the bytes themselves are freed at the end of each pass.
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["file_kb"] = static_cast<double>(size) / 1024.0;
  state.counters["fonts"] = static_cast<double>(fonts.size());
}
BENCHMARK(BM_WordWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
