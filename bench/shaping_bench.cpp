// Shaping every paragraph of a feature-length script (3,000 paragraphs) with
// an empty shape cache, of a mixed Urdu script, and the cost of a pass in
// which every paragraph is a cache hit (a retypeset after a keystroke). Beside
// them, the floor under the cold shaping: a bare Pango layout of each
// paragraph in the script's font, wrapped at its width and without one, and
// below that HarfBuzz alone shaping each paragraph's text in the regular face.
#include "support/feature_script.hpp"

#include <vorlan_core/lang.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_layout/typeset.hpp>

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <array>
#include <string_view>

namespace {

using vorlan_core::script::ElementKind;
using vorlan_layout::typeset::Alignment;
using vorlan_layout::typeset::Typesetter;

struct Paragraph {
  std::string text;
  vorlan_core::emphasis::Marks marks;
  bool rtl = false;
  float width = 432;
  Alignment align = Alignment::Start;
};

float width_of(ElementKind kind) {
  switch (kind) {
    case ElementKind::Character:
      return 237.6f;
    case ElementKind::Parenthetical:
      return 172.8f;
    case ElementKind::Dialogue:
    case ElementKind::Lyric:
      return 252;
    default:
      return 432;
  }
}

std::vector<Paragraph> paragraphs(const vorlan_core::script::Script& script) {
  std::vector<Paragraph> out;
  for (const auto& block : script.blocks) {
    const bool rtl = vorlan_core::lang::is_rtl(block.text, false);
    out.push_back({block.text, block.marks, rtl, width_of(block.kind),
                   block.kind == ElementKind::Transition ? Alignment::End : Alignment::Start});
  }
  return out;
}

// The feature script with most of its speeches and action in Urdu, and some
// English lines carrying Urdu words.
std::vector<Paragraph> mixed_urdu() {
  constexpr std::array<std::string_view, 6> kLines = {
      "کیا حال ہے؟ میں تو کب سے تمہارا انتظار کر رہا تھا۔",
      "وہ آہستہ سے دروازہ کھولتی ہے اور کمرے میں داخل ہوتی ہے۔ کھڑکی کے باہر بارش ہو رہی ہے۔",
      "مجھے نہیں معلوم، شاید وہ کل واپس آئے گا۔",
      "بس، اب اور نہیں۔ ہمیں یہاں سے فوراً نکلنا ہوگا۔",
      "احمد: چلو، دیر ہو رہی ہے۔",
      "گاڑی کا انجن خاموش ہے۔ سڑک پر کوئی نہیں۔ صرف ہوا کی آواز۔"};
  std::vector<Paragraph> out = paragraphs(vorlan_bench::feature_script(3000, 7));
  for (std::size_t i = 0; i < out.size(); ++i) {
    Paragraph& p = out[i];
    if (i % 4 == 3) {
      p.text += " — " + std::string(kLines[i % kLines.size()].substr(0, 30));
    } else if (i % 4 != 0) {
      p.text = std::string(kLines[(i * 7) % kLines.size()]) + " " + std::to_string(i);
      p.marks.clear();
      p.rtl = true;
    }
  }
  return out;
}

Typesetter& typesetter() {
  static Typesetter instance(
      vorlan_layout::fonts::font_context(std::filesystem::path(VORLAN_FONTS_DIR)),
      vorlan_layout::fonts::FontSet{});
  return instance;
}

void shape_all(Typesetter& t, const std::vector<Paragraph>& list) {
  t.begin_pass(vorlan_core::lang::UrduFace::Gulzar, vorlan_core::lang::UrduSpacing::Normal);
  for (const auto& p : list) {
    benchmark::DoNotOptimize(t.shape_sized(p.text, p.marks, p.rtl, p.width, 12, p.align));
  }
  t.end_pass();
}

void cold(benchmark::State& state, const std::vector<Paragraph>& list) {
  Typesetter& t = typesetter();
  shape_all(t, list);  // fonts met once, as after start-up
  for (auto _ : state) {
    t.cache.clear();
    shape_all(t, list);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
  state.counters["paragraphs"] = static_cast<double>(list.size());
}

void BM_ShapeFeatureEnglishCold(benchmark::State& state) {
  static const auto list = paragraphs(vorlan_bench::feature_script(3000));
  cold(state, list);
}
BENCHMARK(BM_ShapeFeatureEnglishCold)->Unit(benchmark::kMillisecond);

void BM_ShapeFeatureMixedUrduCold(benchmark::State& state) {
  static const auto list = mixed_urdu();
  cold(state, list);
}
BENCHMARK(BM_ShapeFeatureMixedUrduCold)->Unit(benchmark::kMillisecond);

// A whole pass of cache hits; items/s gives the cost per paragraph.
void BM_ShapeFeatureAllHits(benchmark::State& state) {
  static const auto list = paragraphs(vorlan_bench::feature_script(3000));
  Typesetter& t = typesetter();
  t.cache.clear();
  shape_all(t, list);
  const std::uint64_t shaped = t.shaped_count;
  for (auto _ : state) shape_all(t, list);
  if (t.shaped_count != shaped) state.SkipWithError("a pass of an unchanged script shaped again");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_ShapeFeatureAllHits)->Unit(benchmark::kMicrosecond);

// One Pango layout a paragraph, as the typesetter's context sets text but
// with only the family and size: `wrapped` at the paragraph's width (as the
// typesetter lays text out), or without a width, which Pango shapes once.
void BM_PlainPangoFeatureEnglish(benchmark::State& state) {
  static const auto list = paragraphs(vorlan_bench::feature_script(3000));
  const bool wrapped = state.range(0) != 0;
  PangoContext* context =
      pango_font_map_create_context(typesetter().font_collection.font_map.get());
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(context, 72.0);
  pango_context_set_round_glyph_positions(context, FALSE);
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_family_new("Courier Prime"));
  pango_attr_list_insert(attrs, pango_attr_size_new_absolute(12 * PANGO_SCALE));
  for (auto _ : state) {
    for (const auto& p : list) {
      PangoLayout* layout = pango_layout_new(context);
      const std::string text = "\u200E" + p.text;
      pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
      pango_layout_set_attributes(layout, attrs);
      pango_layout_set_width(layout, wrapped ? static_cast<int>(p.width * PANGO_SCALE) + 64 : -1);
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
      PangoLayoutIter* iter = pango_layout_get_iter(layout);
      benchmark::DoNotOptimize(iter);
      pango_layout_iter_free(iter);
      g_object_unref(layout);
    }
  }
  pango_attr_list_unref(attrs);
  g_object_unref(context);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_PlainPangoFeatureEnglish)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("wrapped")
    ->Unit(benchmark::kMillisecond);

// HarfBuzz alone: each paragraph's text shaped as one run in Courier Prime at 12 points, with no
// line breaking, font choice or layout: the floor a cold typeset is measured against.
void BM_HarfBuzzFeatureEnglish(benchmark::State& state) {
  static const auto list = paragraphs(vorlan_bench::feature_script(3000));
  const std::string file = std::string(VORLAN_FONTS_DIR) + "/CourierPrime-Regular.ttf";
  hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  hb_font_set_scale(font, 12 * 1024, 12 * 1024);
  hb_buffer_t* buffer = hb_buffer_create();
  std::size_t glyphs = 0;
  for (auto _ : state) {
    glyphs = 0;
    for (const auto& p : list) {
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_utf8(buffer, p.text.data(), static_cast<int>(p.text.size()), 0, -1);
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(font, buffer, nullptr, 0);
      glyphs += hb_buffer_get_length(buffer);
    }
    benchmark::DoNotOptimize(glyphs);
  }
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
  state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_HarfBuzzFeatureEnglish)->Unit(benchmark::kMillisecond);

}  // namespace
