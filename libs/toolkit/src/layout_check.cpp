// The check over a draw's report of its texts.
#include <toolkit/layout_check.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace toolkit {
namespace {

bool inside(Rect inner, Rect outer, float slack) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.right() <= outer.right() + slack && inner.bottom() <= outer.bottom() + slack;
}

bool meets(Rect a, Rect b, float slack) {
  const Rect i = a.intersection(b);
  return i.width > slack && i.height > slack;
}

// The ink of a text that shows, as one rectangle; empty where none shows.
Rect shown_ink(const TextReport& t) {
  return t.ink.intersection(t.visible);
}

bool covered_between(const DrawReport& report, std::size_t after, std::size_t before, Rect r,
                     float slack) {
  return std::any_of(report.covers.begin(), report.covers.end(), [&](const CoverReport& c) {
    return c.order > after && c.order < before && inside(r, c.bounds, slack);
  });
}

std::optional<Rect> overlap(const DrawReport& report, const TextReport& a, const TextReport& b,
                            float slack) {
  if (!meets(shown_ink(a), shown_ink(b), slack)) return std::nullopt;
  for (const Rect& ga : a.glyphs) {
    const Rect va = ga.intersection(a.visible);
    if (va.width <= slack || va.height <= slack) continue;
    for (const Rect& gb : b.glyphs) {
      const Rect both = va.intersection(gb.intersection(b.visible));
      if (both.width <= slack || both.height <= slack) continue;
      const auto [first, second] = std::minmax(a.order, b.order);
      if (covered_between(report, first, second, both, 0.5f)) continue;
      return both;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<LayoutFault> check_layout(const DrawReport& report, const LayoutCheckOptions& options) {
  std::vector<LayoutFault> faults;
  const float slack = options.tolerance;
  const auto& texts = report.texts;
  for (const TextReport& t : texts) {
    if (t.glyphs.empty()) continue;
    const Rect shown = shown_ink(t);
    if (shown.width > 0 && shown.height > 0 && !inside(shown, t.box, slack))
      faults.push_back({LayoutFaultKind::OutsideBox, t.text, {}, shown});
    if (t.cut && !t.ellipsis) faults.push_back({LayoutFaultKind::CutWithoutEllipsis, t.text, {}, t.ink});
    bool lacking = t.missing_glyphs > 0;
    for (const ScriptRun& run : t.right_to_left) {
      lacking = lacking || run.missing > 0;
      if (!options.right_to_left_families.empty())
        for (const std::string& family : run.families)
          lacking = lacking || std::find(options.right_to_left_families.begin(),
                                         options.right_to_left_families.end(),
                                         family) == options.right_to_left_families.end();
    }
    if (lacking) faults.push_back({LayoutFaultKind::MissingLetters, t.text, {}, t.ink});
  }
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j)
      if (auto where = overlap(report, texts[i], texts[j], slack))
        faults.push_back({LayoutFaultKind::Overlap, texts[i].text, texts[j].text, *where});
  return faults;
}

std::string describe(const LayoutFault& fault) {
  auto quoted = [](const std::string& s) {
    std::string cut = s.size() > 80 ? s.substr(0, 80) + "..." : s;
    return "\"" + cut + "\"";
  };
  std::string kind;
  switch (fault.kind) {
    case LayoutFaultKind::OutsideBox:
      kind = "drawn outside its box";
      break;
    case LayoutFaultKind::CutWithoutEllipsis:
      kind = "cut without an ellipsis";
      break;
    case LayoutFaultKind::Overlap:
      kind = "overlaps " + quoted(fault.other);
      break;
    case LayoutFaultKind::MissingLetters:
      kind = "has letters its face lacks";
      break;
  }
  char where[96];
  std::snprintf(where, sizeof where, " at (%.1f, %.1f, %.1f x %.1f)", double(fault.where.x),
                double(fault.where.y), double(fault.where.width), double(fault.where.height));
  return quoted(fault.text) + " " + kind + where;
}

}  // namespace toolkit
