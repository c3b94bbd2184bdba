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

using Span = std::optional<std::pair<std::size_t, std::size_t>>;

void widen(Span& span, std::size_t i) {
  span = span ? std::pair{std::min(span->first, i), std::max(span->second, i)} : std::pair{i, i};
}

bool holds_page_lock(const vorlan_core::script::Block& b) {
  return bool(b.page_lock);
}
bool holds_scene_number(const vorlan_core::script::Block& b) {
  return b.kind == ElementKind::SceneHeading && b.scene_number;
}

// The span of `old` (over blocks of a script of `n_old`) kept where blocks [0, before) and the
// last `after` are the same, moved to a script of `n_new`, widened by what blocks [before,
// n_new - after) hold.
template <typename Holds>
Span follow_span(const Span& old, std::size_t before, std::size_t after, std::size_t n_old,
                 const std::vector<vorlan_core::script::Block>& blocks, Holds holds) {
  const std::size_t n_new = blocks.size();
  Span out;
  if (old) {
    // Each end of the old span outside the changed blocks stays, moved with its blocks; an end
    // inside them is found again.
    const auto kept = [&](std::size_t i) -> std::optional<std::size_t> {
      if (i < before) return i;
      if (i >= n_old - after) return i - n_old + n_new;
      return std::nullopt;
    };
    const auto first = kept(old->first), last = kept(old->second);
    if (first) widen(out, *first);
    if (last) widen(out, *last);
    if (!first && old->second >= n_old - after) {
      // The first one was among the changed blocks: the next is the first of the tail or
      // within the new middle (scanned below); look along the tail from its start.
      for (std::size_t i = n_new - after; i < n_new; ++i)
        if (holds(blocks[i])) {
          widen(out, i);
          break;
        }
    }
    if (!last && old->first < before) {
      for (std::size_t i = before; i-- > 0;)
        if (holds(blocks[i])) {
          widen(out, i);
          break;
        }
    }
  }
  for (std::size_t i = before; i < n_new - after; ++i)
    if (holds(blocks[i])) widen(out, i);
  return out;
}

Span whole_span(const std::vector<vorlan_core::script::Block>& blocks,
                bool (*holds)(const vorlan_core::script::Block&)) {
  Span out;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (holds(blocks[i])) widen(out, i);
  return out;
}

// What follows from the layout and the scenes' count, made again every time.
void finish(RailData& d, const App& app) {
  d.layout_pass = app.layout_pass;
  d.revision = app.editor.revision;
  d.document = app.document_count;
  d.blocks = app.editor.script.blocks.size();
  d.pages_locked = d.page_locks.has_value();
  const auto& pages = app.document.pages;
  d.numbered_before.assign(pages.size() + 1, 0);
  for (std::size_t p = 0; p < pages.size(); ++p)
    d.numbered_before[p + 1] = d.numbered_before[p] + (pages[p].numbered ? 1 : 0);
  d.total = app.document.length_in_pages();
  d.positions.assign(d.scenes.size(), std::nullopt);
}

bool fresh_for(const RailData& data, const App& app) {
  return data.layout_pass == app.layout_pass && data.revision == app.editor.revision &&
         data.document == app.document_count && data.blocks == app.editor.script.blocks.size();
}

}  // namespace

RailData derive_rail_data(const App& app) {
  const auto& script = app.editor.script;
  RailData d;
  d.scenes = script.scenes();
  d.labels = script.scene_labels();
  d.sides.reserve(d.scenes.size());
  for (const auto& scene : d.scenes) {
    d.sides.push_back(side_of(script, scene));
    d.headings.emplace_back(scene.heading);
  }
  // Kept past the script's own text.
  for (std::size_t i = 0; i < d.scenes.size(); ++i) d.scenes[i].heading = d.headings[i];
  d.page_locks = whole_span(script.blocks, holds_page_lock);
  d.scene_numbers = whole_span(script.blocks, holds_scene_number);
  finish(d, app);
  return d;
}

RailData follow_rail_data(const RailData& old, const App& app,
                          vorlan_layout::typeset::Touched touched) {
  const auto& script = app.editor.script;
  const auto& blocks = script.blocks;
  const std::size_t n_old = old.blocks, n_new = blocks.size();
  const std::size_t before = std::min({touched.before, n_old, n_new});
  const std::size_t after = std::min({touched.after, n_old - before, n_new - before});
  const std::size_t tail_old = n_old - after, tail_new = n_new - after;

  RailData d;
  // The scenes before the changed blocks, those among them, and those after them.
  const auto head_end =
      std::ranges::lower_bound(old.scenes, before, {}, &vorlan_core::script::Scene::index);
  const auto tail_begin =
      std::ranges::lower_bound(old.scenes, tail_old, {}, &vorlan_core::script::Scene::index);
  const std::size_t head = std::size_t(head_end - old.scenes.begin());
  const std::size_t tail = std::size_t(tail_begin - old.scenes.begin());
  d.scenes.assign(old.scenes.begin(), head_end);
  d.headings.assign(old.headings.begin(), old.headings.begin() + std::ptrdiff_t(head));
  d.sides.assign(old.sides.begin(), old.sides.begin() + std::ptrdiff_t(head));
  for (std::size_t i = before; i < tail_new; ++i) {
    if (blocks[i].kind != ElementKind::SceneHeading) continue;
    d.scenes.push_back({{}, i, 0});
    d.headings.push_back(blocks[i].text);
    d.sides.push_back(side_of(script, {blocks[i].text, i, 0}));
  }
  for (std::size_t k = tail; k < old.scenes.size(); ++k) {
    const std::size_t i = old.scenes[k].index - tail_old + tail_new;
    d.scenes.push_back({{}, i, 0});
    d.headings.push_back(old.headings[k]);
    // The first row after the changed blocks may read its side from the block before it.
    d.sides.push_back(i == tail_new ? side_of(script, {d.headings.back(), i, 0}) : old.sides[k]);
  }
  for (std::size_t k = 0; k < d.scenes.size(); ++k) {
    d.scenes[k].heading = d.headings[k];
    d.scenes[k].number = std::uint32_t(k + 1);
  }

  d.page_locks = follow_span(old.page_locks, before, after, n_old, blocks, holds_page_lock);
  d.scene_numbers =
      follow_span(old.scene_numbers, before, after, n_old, blocks, holds_scene_number);
  if (d.scene_numbers || old.scene_numbers) {
    // Locked numbers follow from every heading before.
    d.labels = script.scene_labels();
  } else {
    d.labels.assign(old.labels.begin(), old.labels.begin() + std::ptrdiff_t(head));
    for (std::size_t k = head; k < d.scenes.size(); ++k) d.labels.push_back(std::to_string(k + 1));
  }
  finish(d, app);
  return d;
}

void follow_kept_rail_data(App& app, vorlan_layout::typeset::Touched touched) {
  const auto& old = app.rail_data;
  if (!old || old->document != app.document_count || old->layout_pass + 1 != app.layout_pass)
    return;
  app.rail_data = std::make_shared<const RailData>(follow_rail_data(*old, app, touched));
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
