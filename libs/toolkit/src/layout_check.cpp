// The check over a draw's report of its texts.
#include <toolkit/layout_check.hpp>

#include <algorithm>
#include <cmath>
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
    return !c.fade && c.order > after && c.order < before && inside(r, c.bounds, slack);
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

std::string rect_text(Rect r) {
  char out[96];
  std::snprintf(out, sizeof out, "(%.1f, %.1f, %.1f x %.1f)", double(r.x), double(r.y),
                double(r.width), double(r.height));
  return out;
}

// Whether the ink that passes the limits (the box and the clip) does so only at
// a side that a fade drawn over the text covers: a cut that shows as one.
bool faded_out(const DrawReport& report, const TextReport& t, float slack) {
  const Rect limit = t.box.intersection(t.clip);
  const bool left = t.ink.x<limit.x - slack, right = t.ink.right()> limit.right() + slack;
  if (t.ink.y < limit.y - slack || t.ink.bottom() > limit.bottom() + slack || left == right)
    return false;
  return std::any_of(report.covers.begin(), report.covers.end(), [&](const CoverReport& c) {
    if (!c.fade || c.order < t.order || !meets(c.bounds, t.ink.intersection(t.visible), 0))
      return false;
    return right ? std::abs(c.bounds.right() - limit.right()) <= 2
                 : std::abs(c.bounds.x - limit.x) <= 2;
  });
}

}  // namespace

std::vector<LayoutFault> check_layout(const DrawReport& report, const LayoutCheckOptions& options) {
  std::vector<LayoutFault> faults;
  const float slack = options.tolerance;
  const auto& texts = report.texts;
  for (const TextReport& t : texts) {
    if (t.glyphs.empty()) continue;
    const Rect shown = shown_ink(t);
    // Less than the tolerance past a clip (a swash's overshoot) is not a cut.
    const bool cut = t.cut && !inside(t.ink, t.clip, slack);
    const bool faded = (cut || !inside(shown, t.box, slack)) && faded_out(report, t, slack);
    if (!faded && shown.width > 0 && shown.height > 0 && !inside(shown, t.box, slack))
      faults.push_back({LayoutFaultKind::OutsideBox, t.text, {}, shown, "box " + rect_text(t.box)});
    if (cut && !t.ellipsis && !faded)
      faults.push_back(
          {LayoutFaultKind::CutWithoutEllipsis, t.text, {}, t.ink, "clip " + rect_text(t.clip)});
    bool lacking = t.missing_glyphs > 0;
    std::string detail = t.missing_glyphs > 0 ? "missing-glyph boxes; " : "";
    for (const ScriptRun& run : t.right_to_left) {
      bool bad = run.missing > 0;
      if (!options.right_to_left_families.empty())
        for (const std::string& family : run.families)
          bad = bad || std::find(options.right_to_left_families.begin(),
                                 options.right_to_left_families.end(),
                                 family) == options.right_to_left_families.end();
      if (!bad) continue;
      lacking = true;
      detail += "\"" + t.text.substr(run.start, run.end - run.start) + "\" in";
      for (const std::string& family : run.families) detail += " " + family + ",";
      if (!run.lacking.empty()) detail += " lacking " + run.lacking;
      detail += "; ";
    }
    if (lacking) faults.push_back({LayoutFaultKind::MissingLetters, t.text, {}, t.ink, detail});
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
  return quoted(fault.text) + " " + kind + " at " + rect_text(fault.where) +
         (fault.detail.empty() ? "" : ": " + fault.detail);
}

}  // namespace toolkit
