// Caret moves on a typeset feature script (3,000 paragraphs), one key press
// each: the arrows by character and by word through a long action paragraph
// and a long Urdu one, End, and Down. Each press reads only the caret's own
// paragraph and line.
#include "support/feature_script.hpp"

#include <vorlan_editor/editor.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/typeset.hpp>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;
using vorlan_editor::Editor;
using vorlan_editor::nav::MoveUnit;
using vorlan_layout::typeset::Document;
using vorlan_layout::typeset::Typesetter;

const std::string kAction =
    "The kettle screams on the stove while Mara counts the coins on the table, twice, "
    "then a third time, as if the sum could change if she only looked at it long enough. "
    "Outside, a bus sighs at the stop and pulls away without anyone getting on.";
const std::string kUrdu =
    "وہ آہستہ سے دروازہ کھولتی ہے اور کمرے میں داخل ہوتی ہے۔ کھڑکی کے باہر بارش ہو رہی "
    "ہے اور سڑک پر کوئی نہیں۔ صرف ہوا کی آواز آتی ہے اور دور کہیں ایک Bus رکتی ہے۔";

struct Fixture {
  Typesetter typesetter{vorlan_layout::fonts::font_context(std::filesystem::path(VORLAN_FONTS_DIR)),
                        vorlan_layout::fonts::FontSet{}};
  Editor editor;
  Document doc;
  std::size_t action = 0;  // block index of each long paragraph
  std::size_t urdu = 0;

  Fixture() {
    vorlan_core::script::Script script = vorlan_bench::feature_script(3000);
    action = script.blocks.size() / 2;
    urdu = action + 1;
    script.blocks.insert(
        script.blocks.begin() + static_cast<std::ptrdiff_t>(action),
        {Block::make(ElementKind::Action, kAction), Block::make(ElementKind::Action, kUrdu)});
    editor = Editor(std::move(script));
    doc = typesetter.typeset(editor.script);
  }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

// Walks right through the paragraph, back to its start when it leaves it.
void arrows(benchmark::State& state, std::size_t block, MoveUnit unit) {
  Fixture& f = fixture();
  Editor& e = f.editor;
  const std::size_t length = e.script.blocks[block].text.size();
  const bool rtl = block == f.urdu;
  e.set_focus(block, rtl ? length : 0, false);
  for (auto _ : state) {
    e.move_horizontal(f.doc, true, unit, false);
    if (e.selection.focus.block != block) e.set_focus(block, rtl ? length : 0, false);
  }
}

void BM_RightThroughAnAction(benchmark::State& state) {
  arrows(state, fixture().action, MoveUnit::Grapheme);
}
BENCHMARK(BM_RightThroughAnAction)->Unit(benchmark::kMicrosecond);

void BM_WordRightThroughAnAction(benchmark::State& state) {
  arrows(state, fixture().action, MoveUnit::Word);
}
BENCHMARK(BM_WordRightThroughAnAction)->Unit(benchmark::kMicrosecond);

void BM_RightThroughUrdu(benchmark::State& state) {
  arrows(state, fixture().urdu, MoveUnit::Grapheme);
}
BENCHMARK(BM_RightThroughUrdu)->Unit(benchmark::kMicrosecond);

void BM_WordRightThroughUrdu(benchmark::State& state) {
  arrows(state, fixture().urdu, MoveUnit::Word);
}
BENCHMARK(BM_WordRightThroughUrdu)->Unit(benchmark::kMicrosecond);

void BM_End(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.editor.set_focus(f.action, 5, false);
    f.editor.move_to_line_edge(f.doc, true, false);
  }
}
BENCHMARK(BM_End)->Unit(benchmark::kMicrosecond);

// Down from the middle of the script, with the kept column.
void BM_Down(benchmark::State& state) {
  Fixture& f = fixture();
  const std::size_t start = f.editor.script.blocks.size() / 3;
  f.editor.set_focus(start, 0, false);
  std::size_t presses = 0;
  for (auto _ : state) {
    f.editor.move_vertical(f.doc, true, false);
    if (++presses == 200) {
      f.editor.set_focus(start, 0, false);
      f.editor.goal_x.reset();
      presses = 0;
    }
  }
}
BENCHMARK(BM_Down)->Unit(benchmark::kMicrosecond);

}  // namespace
