#include "rail/rail_data.hpp"

#include <vorlan_core/heading.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>

#include "rail/rail.hpp"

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

// What raised the revision since the pages were last laid out (a letter in a profile, say)
// changed nothing the rail shows when no block changed.
bool fresh_for(const RailData& data, const App& app) {
  return data.layout_pass == app.layout_pass &&
         (data.revision == app.editor.revision || blocks_as_laid_out(app)) &&
         data.document == app.document_count && data.blocks == app.editor.script.blocks.size();
}

}  // namespace

bool blocks_as_laid_out(const App& app) {
  return app.editor.touched_to == app.editor.revision &&
         app.editor.touched == vorlan_layout::typeset::Touched::none();
}

RailData derive_rail_data(const App& app) {
  const auto& script = app.editor.script;
  RailData d;
  // One walk over the blocks finds the headings and the blocks holding a page lock or a scene
  // number: each walk over the blocks of a long script takes milliseconds.
  const auto& blocks = script.blocks;
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto& block = blocks[i];
    if (holds_page_lock(block)) widen(d.page_locks, i);
    if (block.kind != ElementKind::SceneHeading) continue;
    d.scenes.push_back({block.text, i, ++number});
    if (holds_scene_number(block)) widen(d.scene_numbers, i);
  }
  // Without a locked number a scene's label is its number.
  if (d.scene_numbers) {
    d.labels = script.scene_labels();
  } else {
    d.labels.reserve(d.scenes.size());
    for (const auto& scene : d.scenes) d.labels.push_back(std::to_string(scene.number));
  }
  d.sides.reserve(d.scenes.size());
  d.headings.reserve(d.scenes.size());
  for (const auto& scene : d.scenes) {
    d.sides.push_back(side_of(script, scene));
    d.headings.emplace_back(scene.heading);
  }
  // Kept past the script's own text.
  for (std::size_t i = 0; i < d.scenes.size(); ++i) d.scenes[i].heading = d.headings[i];
  finish(d, app);
  return d;
}

namespace {

float row_height(const RailData& d, std::size_t i, bool urdu, std::optional<std::size_t> tray) {
  const RowSide side = d.sides[i];
  const bool rtl = side == RowSide::Interface ? urdu : side == RowSide::RightToLeft;
  float height = rtl ? 54.0f : 50.0f;
  if (tray == d.scenes[i].index) height += 32.0f;
  return height;
}

// Whether the row's pitch changed.
bool set_row(const RailData& d, std::size_t i) {
  auto& rows = d.rows;
  const float was = rows.pitches[i];
  rows.heights[i] = row_height(d, i, rows.urdu, rows.tray);
  rows.pitches[i] = rows.heights[i] + rail::kSlot;
  return rows.pitches[i] != was;
}

// The rows' tops from row `from` on.
void set_tops(const RailData& d, std::size_t from) {
  auto& rows = d.rows;
  rows.tops.resize(rows.pitches.size() + 1);
  rows.tops[0] = 0;
  for (std::size_t i = from; i < rows.pitches.size(); ++i)
    rows.tops[i + 1] = rows.tops[i] + double(rows.pitches[i]);
}

}  // namespace

const RailRows& rail_rows(const RailData& d, bool urdu, std::optional<std::size_t> tray) {
  auto& rows = d.rows;
  if (rows.valid && rows.urdu == urdu && rows.tray == tray &&
      rows.heights.size() == d.scenes.size())
    return rows;
  rows.valid = true;
  rows.urdu = urdu;
  rows.tray = tray;
  rows.heights.resize(d.scenes.size());
  rows.pitches.resize(d.scenes.size());
  for (std::size_t i = 0; i < d.scenes.size(); ++i) set_row(d, i);
  set_tops(d, 0);
  return rows;
}

namespace {

// The scene rows of blocks [from, to): their heading, index and side.
struct MiddleScenes {
  std::vector<std::size_t> index;
  std::vector<std::string> headings;
  std::vector<RowSide> sides;
};

MiddleScenes scenes_among(const vorlan_core::script::Script& script, std::size_t from,
                          std::size_t to) {
  MiddleScenes out;
  for (std::size_t i = from; i < to; ++i) {
    if (script.blocks[i].kind != ElementKind::SceneHeading) continue;
    out.index.push_back(i);
    out.headings.push_back(script.blocks[i].text);
    out.sides.push_back(side_of(script, {script.blocks[i].text, i, 0}));
  }
  return out;
}

// Entries [at, at + removed) of `list` give way to `added` copies of `fill`.
template <class T>
void make_room(std::vector<T>& list, std::size_t at, std::size_t removed, std::size_t added,
               const T& fill) {
  const auto begin = list.begin() + std::ptrdiff_t(at);
  if (removed > added) {
    list.erase(begin + std::ptrdiff_t(added), begin + std::ptrdiff_t(removed));
  } else {
    list.insert(begin + std::ptrdiff_t(removed), added - removed, fill);
  }
  std::fill(list.begin() + std::ptrdiff_t(at), list.begin() + std::ptrdiff_t(at + added), fill);
}

// The blocks with a line on pages [first, end), as a span of block indices; none without one.
Span blocks_on_pages(const vorlan_layout::typeset::Document& doc, std::uint64_t first,
                     std::uint64_t end) {
  Span out;
  for (std::uint64_t q = first; q < end && q < doc.pages.size(); ++q)
    for (const auto& row : doc.pages[q].rows)
      if (row.kind == vorlan_layout::typeset::RowKind::Line) widen(out, std::size_t(row.owner));
  return out;
}

// The index of the last numbered page; none when no page is numbered.
std::optional<std::size_t> last_numbered(const vorlan_layout::typeset::Document& doc) {
  for (std::size_t p = doc.pages.size(); p-- > 0;)
    if (doc.pages[p].numbered) return p;
  return std::nullopt;
}

// The layout's share of finish(): the numbered pages before each page, the length in pages and
// the scenes' positions. With the pages placed again known, and as many pages as before, only
// those pages' entries and the positions of the headings on them can differ.
void follow_layout_facts(RailData& d, const App& app,
                         const std::optional<vorlan_layout::typeset::PlacedAgain>& placed,
                         std::optional<std::size_t> old_last_numbered) {
  const std::uint64_t old_numbered = d.numbered_before.empty() ? 0 : d.numbered_before.back();
  const auto& doc = app.document;
  const auto& pages = doc.pages;
  if (!placed || d.numbered_before.size() != pages.size() + 1 ||
      d.positions.size() != d.scenes.size()) {
    finish(d, app);
    return;
  }
  d.layout_pass = app.layout_pass;
  d.revision = app.editor.revision;
  d.document = app.document_count;
  d.blocks = app.editor.script.blocks.size();
  d.pages_locked = d.page_locks.has_value();
  const std::size_t first = std::min<std::size_t>(placed->first, pages.size());
  const std::size_t end = std::clamp<std::size_t>(placed->end, first, pages.size());
  // Entry p + 1 counts pages [0, p]: those from the first page placed again on may change, until
  // an entry past the span agrees with the one it had.
  bool past_span = false;  // an entry past the span changed: every later position may have
  for (std::size_t p = first; p < pages.size(); ++p) {
    const std::uint64_t now = d.numbered_before[p] + (pages[p].numbered ? 1 : 0);
    if (p >= end && d.numbered_before[p + 1] == now) break;
    past_span = past_span || p >= end;
    d.numbered_before[p + 1] = now;
  }
  const auto last = last_numbered(doc);
  if (last != old_last_numbered || (last && *last >= first && *last < end) ||
      d.numbered_before.back() != old_numbered)
    d.total = doc.length_in_pages();
  if (past_span) {
    d.positions.assign(d.scenes.size(), std::nullopt);
  } else if (const auto on = blocks_on_pages(doc, first, end)) {
    const auto a =
        std::ranges::lower_bound(d.scenes, on->first, {}, &vorlan_core::script::Scene::index);
    const auto b = std::ranges::upper_bound(a, d.scenes.end(), on->second, {},
                                            &vorlan_core::script::Scene::index);
    std::fill(d.positions.begin() + (a - d.scenes.begin()),
              d.positions.begin() + (b - d.scenes.begin()), std::nullopt);
  }
}

// `d` brought to the app's script and layout where it stands, `touched` telling which blocks may
// differ from those it was derived from and `placed` which pages were placed again, if known.
void follow_in_place(RailData& d, const App& app, vorlan_layout::typeset::Touched touched,
                     const std::optional<vorlan_layout::typeset::PlacedAgain>& placed) {
  const auto& script = app.editor.script;
  const auto& blocks = script.blocks;
  d.speeches.reset();
  d.breakdown.reset();
  const std::size_t n_old = d.blocks, n_new = blocks.size();
  const std::size_t before = std::min({touched.before, n_old, n_new});
  const std::size_t after = std::min({touched.after, n_old - before, n_new - before});
  const std::size_t tail_old = n_old - after, tail_new = n_new - after;
  const std::ptrdiff_t dn = std::ptrdiff_t(n_new) - std::ptrdiff_t(n_old);
  const bool had_numbers = d.scene_numbers.has_value();
  // The last numbered page of the old layout, to tell whether the length in pages may change.
  std::optional<std::size_t> old_last;
  if (!d.numbered_before.empty() && d.numbered_before.back() > 0) {
    const auto& nb = d.numbered_before;
    for (std::size_t p = nb.size() - 1; p-- > 0;)
      if (nb[p + 1] != nb[p]) {
        old_last = p;
        break;
      }
  }

  // Scenes [head, tail) stood among the changed blocks; the middle ones take their place.
  const auto by_index = &vorlan_core::script::Scene::index;
  const std::size_t head =
      std::size_t(std::ranges::lower_bound(d.scenes, before, {}, by_index) - d.scenes.begin());
  const std::size_t tail =
      std::size_t(std::ranges::lower_bound(d.scenes, tail_old, {}, by_index) - d.scenes.begin());
  MiddleScenes middle = scenes_among(script, before, tail_new);
  const std::size_t removed = tail - head, added = middle.index.size();
  const std::size_t old_count = d.scenes.size();
  if (d.positions.size() != old_count) d.positions.assign(old_count, std::nullopt);
  const std::string* old_data = d.headings.data();
  make_room(d.scenes, head, removed, added, vorlan_core::script::Scene{});
  make_room(d.sides, head, removed, added, RowSide::Interface);
  make_room(d.positions, head, removed, added, std::optional<std::optional<float>>());
  {
    const auto at = d.headings.begin() + std::ptrdiff_t(head);
    if (removed > added) {
      d.headings.erase(at + std::ptrdiff_t(added), at + std::ptrdiff_t(removed));
    } else {
      d.headings.insert(at + std::ptrdiff_t(removed), added - removed, std::string());
    }
  }
  for (std::size_t k = 0; k < added; ++k) {
    d.headings[head + k] = std::move(middle.headings[k]);
    d.sides[head + k] = middle.sides[k];
    d.scenes[head + k] = {d.headings[head + k], middle.index[k], std::uint32_t(head + k + 1)};
  }
  const std::size_t after_middle = head + added;
  if (dn != 0)
    for (std::size_t k = after_middle; k < d.scenes.size(); ++k)
      d.scenes[k].index = std::size_t(std::ptrdiff_t(d.scenes[k].index) + dn);
  // Headings that moved in their list are viewed again, and rows numbered again when the count
  // changed.
  const bool moved = d.headings.data() != old_data || removed != added;
  for (std::size_t k = moved ? 0 : d.scenes.size(); k < d.scenes.size(); ++k)
    d.scenes[k].heading = d.headings[k];
  if (removed != added)
    for (std::size_t k = after_middle; k < d.scenes.size(); ++k)
      d.scenes[k].number = std::uint32_t(k + 1);
  // The first row after the changed blocks may read its side from the block before it.
  if (after_middle < d.scenes.size() && d.scenes[after_middle].index == tail_new)
    d.sides[after_middle] = side_of(script, d.scenes[after_middle]);
  // The rows' heights follow where no row moved: those of the middle and the row after it.
  if (d.rows.valid && removed == added && (dn == 0 || !d.rows.tray) &&
      d.rows.heights.size() == d.scenes.size()) {
    std::optional<std::size_t> changed;
    for (std::size_t k = head; k <= after_middle && k < d.scenes.size(); ++k)
      if (set_row(d, k) && !changed) changed = k;
    if (changed) set_tops(d, *changed);
  } else {
    d.rows.valid = false;
  }

  d.page_locks = follow_span(d.page_locks, before, after, n_old, blocks, holds_page_lock);
  d.scene_numbers = follow_span(d.scene_numbers, before, after, n_old, blocks, holds_scene_number);
  if (d.scene_numbers || had_numbers) {
    // Locked numbers follow from every heading before.
    d.labels = script.scene_labels();
  } else if (removed != added || d.labels.size() != old_count) {
    d.labels.resize(std::min(d.labels.size(), head));
    for (std::size_t k = d.labels.size(); k < d.scenes.size(); ++k)
      d.labels.push_back(std::to_string(k + 1));
  }
  follow_layout_facts(d, app, placed, old_last);
}

}  // namespace

RailData follow_rail_data(const RailData& old, const App& app,
                          vorlan_layout::typeset::Touched touched) {
  RailData d;
  d.layout_pass = old.layout_pass;
  d.revision = old.revision;
  d.document = old.document;
  d.blocks = old.blocks;
  d.scenes = old.scenes;
  d.headings = old.headings;
  d.labels = old.labels;
  d.sides = old.sides;
  d.pages_locked = old.pages_locked;
  d.page_locks = old.page_locks;
  d.scene_numbers = old.scene_numbers;
  d.numbered_before = old.numbered_before;
  d.total = old.total;
  d.positions.assign(d.scenes.size(), std::nullopt);
  for (std::size_t k = 0; k < d.scenes.size(); ++k) d.scenes[k].heading = d.headings[k];
  follow_in_place(d, app, touched, std::nullopt);
  return d;
}

// The kept data is made as a RailData, not a const one, and handed out as const: while no frame
// holds it, the retypeset brings it up to date where it stands.
void follow_kept_rail_data(App& app, vorlan_layout::typeset::Touched touched,
                           const std::optional<vorlan_layout::typeset::PlacedAgain>& placed) {
  const auto& old = app.rail_data;
  if (!old || old->document != app.document_count || old->layout_pass + 1 != app.layout_pass)
    return;
  if (old.use_count() == 1) {
    follow_in_place(*std::const_pointer_cast<RailData>(old), app, touched, placed);
    return;
  }
  app.rail_data = std::make_shared<RailData>(follow_rail_data(*old, app, touched));
}

bool pages_partial(const App& app) {
  return app.layout_rest && app.layout_rest->document == app.document_count;
}

std::shared_ptr<const RailData> kept_rail_data(const App& app) {
  if (!app.rail_data || !fresh_for(*app.rail_data, app))
    app.rail_data = std::make_shared<RailData>(derive_rail_data(app));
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
