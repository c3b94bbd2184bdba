#include "rail/rail_data.hpp"

#include <vorlan_core/heading.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>

namespace vorlan {
namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::lang::Direction;

bool reads_rtl(std::string_view text) {
  return vorlan_core::lang::detect_direction(text) == Direction::RightToLeft;
}

// A row without a heading shows the centred line before it, or the interface's own words for a
// scene without a heading: its side follows the text it shows.
RowSide side_of(const vorlan_core::script::Script& script,
                const vorlan_core::script::Scene& scene) {
  const auto parts = vorlan_core::heading::parts_in(scene.heading, script.vocabulary);
  const std::string_view shown = parts && !parts->location.empty()
                                     ? std::string_view(parts->location)
                                     : vorlan_core::text::trim(scene.heading);
  if (!shown.empty()) return reads_rtl(shown) ? RowSide::RightToLeft : RowSide::LeftToRight;
  const auto* before = scene.index > 0 ? &script.blocks[scene.index - 1] : nullptr;
  if (before && before->kind == ElementKind::Centered &&
      !vorlan_core::text::trim(before->text).empty())
    return reads_rtl(before->text) ? RowSide::RightToLeft : RowSide::LeftToRight;
  return RowSide::Interface;
}

bool fresh_for(const RailData& data, const App& app) {
  return data.layout_pass == app.layout_pass && data.revision == app.editor.revision &&
         data.document == app.document_count && data.blocks == app.editor.script.blocks.size();
}

}  // namespace

RailData derive_rail_data(const App& app) {
  const auto& script = app.editor.script;
  RailData d;
  d.layout_pass = app.layout_pass;
  d.revision = app.editor.revision;
  d.document = app.document_count;
  d.blocks = script.blocks.size();
  d.scenes = script.scenes();
  d.labels = script.scene_labels();
  d.sides.reserve(d.scenes.size());
  for (const auto& scene : d.scenes) {
    d.sides.push_back(side_of(script, scene));
    d.headings.emplace_back(scene.heading);
  }
  // Kept past the script's own text.
  for (std::size_t i = 0; i < d.scenes.size(); ++i) d.scenes[i].heading = d.headings[i];
  d.pages_locked = script.pages_locked();
  const auto& pages = app.document.pages;
  d.numbered_before.assign(pages.size() + 1, 0);
  for (std::size_t p = 0; p < pages.size(); ++p)
    d.numbered_before[p + 1] = d.numbered_before[p] + (pages[p].numbered ? 1 : 0);
  d.total = app.document.length_in_pages();
  d.positions.resize(d.scenes.size());
  return d;
}

std::shared_ptr<const RailData> kept_rail_data(const App& app) {
  if (!app.rail_data || !fresh_for(*app.rail_data, app))
    app.rail_data = std::make_shared<const RailData>(derive_rail_data(app));
  return app.rail_data;
}

namespace {

// Where heading `i` stands: its numbered pages before plus the fraction of its page's text height
// above it.
std::optional<float> position_of(const App& app, const RailData& data, std::size_t i) {
  auto& known = data.positions[i];
  if (known) return *known;
  const auto& doc = app.document;
  std::optional<float> at;
  if (const auto c = doc.caret(data.scenes[i].index, 0); c && c->page < doc.pages.size()) {
    const float text_height = std::max(doc.page_height - doc.margin_top - doc.margin_bottom, 1.0f);
    const float fraction = std::clamp((c->top - doc.margin_top) / text_height, 0.0f, 1.0f);
    at = static_cast<float>(data.numbered_before[c->page]) + fraction;
  }
  known = at;
  return at;
}

}  // namespace

float scene_length(const App& app, const RailData& data, std::size_t i) {
  if (i >= data.scenes.size()) return 0;
  std::optional<float> next;
  for (std::size_t j = i + 1; j < data.scenes.size() && !next; ++j)
    next = position_of(app, data, j);
  const float end = next.value_or(data.total);
  return std::max(end - position_of(app, data, i).value_or(data.total), 0.0f);
}

std::optional<std::size_t> scene_at_or_before(const RailData& data, std::size_t block) {
  const auto after = std::ranges::upper_bound(data.scenes, block, {},
                                              [](const auto& scene) { return scene.index; });
  if (after == data.scenes.begin()) return std::nullopt;
  return std::size_t(after - data.scenes.begin()) - 1;
}

}  // namespace vorlan
