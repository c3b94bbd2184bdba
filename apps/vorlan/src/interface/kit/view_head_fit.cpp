/*
 * Decides where a view's actions go by comparing estimated text widths with the room. If heading
 * and actions fit side by side, `view_head` gets both; otherwise it gets the heading alone, and
 * the actions are packed greedily into lines below. `natural_width` gives a button's width from
 * the same metrics, for the caller to pass in `widths`.
 */
#include "interface/kit/view_head_fit.hpp"

#include <algorithm>

#include "interface/kit/panel.hpp"
#include "interface/kit/shortcuts.hpp"
#include "interface/ui.hpp"

namespace vorlan::kit {

namespace {
// Medium and semibold labels run a little wider than the regular face line_width measures.
constexpr float kWeightSlack = 1.06f;
constexpr float kActionGap = 8;
}  // namespace

// Padding on both sides plus the parts present, with 6 between neighbours: icon, label and key
// make three parts and add 12. The key is measured in words, as "⌘" is shown as "Ctrl".
float natural_width(const Btn& b) {
  const BtnMetrics m = metrics(b);
  float w = 2 * m.padding;
  int parts = 0;
  if (b.icon) {
    w += m.icon;
    ++parts;
  }
  if (!b.label.empty()) {
    w += ui::line_width(b.label, false, m.text) * kWeightSlack;
    ++parts;
  }
  if (b.key) {
    w += ui::line_width(shortcuts::keys(*b.key), false, 11) * kWeightSlack;
    ++parts;
  }
  return w + 6.0f * float(std::max(parts - 1, 0));
}

Element view_head_within(bool rtl, std::string_view title, Element subtitle, float subtitle_width,
                         std::vector<Element> actions, std::span<const float> widths, float width) {
  float all = 0;
  for (const float w : widths) all += w;
  // The `max` keeps an empty list from wrapping the unsigned count below zero.
  all += kActionGap * float(std::max<std::size_t>(widths.size(), 1) - 1);
  const float heading = std::max(ui::line_width(title, true, 18) * kWeightSlack, subtitle_width);
  // At least 16 stays between heading and actions: a heading of 200 with two actions of 90 needs
  // 200 + 16 + 188 = 404.
  if (heading + 16 + all <= width)
    return view_head(rtl, title, std::move(subtitle), std::move(actions));
  // Lines of actions in their order, each as wide as the room allows (one at least).
  std::vector<Element> lines{view_head(rtl, title, std::move(subtitle), {})};
  std::vector<Element> line;
  float used = 0;
  const auto finish = [&] {
    if (line.empty()) return;
    Element row = ui::mirrored(rtl, std::move(line));
    auto& props = std::get<toolkit::RowProps>(row.props);
    props.spacing = kActionGap;
    props.align_y = toolkit::Align::Center;
    lines.push_back(ui::aligned(rtl, std::move(row)));
    line.clear();
    used = 0;
  };
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const float w = i < widths.size() ? widths[i] : 0;
    // In a width of 300, three actions of 120 use 120, then 248; the third would need 376 and
    // starts a new line. An action wider than the room still gets a line, since an empty line is
    // never finished.
    if (!line.empty() && used + kActionGap + w > width) finish();
    used += (line.empty() ? 0 : kActionGap) + w;
    line.push_back(std::move(actions[i]));
  }
  // The last line has no following action to close it.
  finish();
  return toolkit::column(std::move(lines), {.spacing = 10, .width = toolkit::Fill});
}

}  // namespace vorlan::kit
