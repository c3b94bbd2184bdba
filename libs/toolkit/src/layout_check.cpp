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
    return !c.fade && !c.bar_of && !c.icon && c.order > after && c.order < before &&
           inside(r, c.bounds, slack);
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

// Below this the letters cannot be told from their box.
constexpr float kLeastContrast = 1.3f;

std::string color_text(Color c) {
  char out[48];
  std::snprintf(out, sizeof out, "rgb(%.2f, %.2f, %.2f)", double(c.r), double(c.g), double(c.b));
  return out;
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

// Whether a "…" ends what shows of a cut text: its own ink shows, all but the
// tolerance twice over (a "…" cut in half reads as a stop or two), and every other
// glyph lies inside the clip. A label's own "…" cut off with the words before it says
// nothing of the cut.
bool ellipsis_shows(const TextReport& t, float slack) {
  if (!t.ellipsis || t.ellipsis_ink.width <= 0) return false;
  const Rect dots = t.ellipsis_ink.intersection(t.clip);
  if (dots.width < t.ellipsis_ink.width - 2 * slack || dots.height <= 0) return false;
  return std::all_of(t.glyphs.begin(), t.glyphs.end(), [&](const Rect& g) {
    return inside(g, t.clip, slack) || meets(g, t.ellipsis_ink, 0);
  });
}

// The part of a text's shown letters that lies under a box, as one rectangle.
std::optional<Rect> letters_under(const TextReport& t, Rect bounds, float slack) {
  if (!meets(shown_ink(t), bounds, slack)) return std::nullopt;
  std::optional<Rect> hidden;
  for (const Rect& g : t.glyphs) {
    const Rect h = g.intersection(t.visible).intersection(bounds);
    if (h.width <= slack || h.height <= slack) continue;
    const float l = hidden ? std::min(hidden->x, h.x) : h.x;
    const float top = hidden ? std::min(hidden->y, h.y) : h.y;
    const float r = hidden ? std::max(hidden->right(), h.right()) : h.right();
    const float bottom = hidden ? std::max(hidden->bottom(), h.bottom()) : h.bottom();
    hidden = Rect{l, top, r - l, bottom - top};
  }
  return hidden;
}

// The part of a text that an opaque box drawn after it hides, unless the box
// stands in a layer over the screen begun after the text, the text scrolls in a view the box is
// outside (it passes under a bar that stays), or the same text is drawn again
// over the box (the box is its own background: a row redrawn as hovered).
std::optional<Rect> hidden_by(const DrawReport& report, const TextReport& t, const CoverReport& c,
                              float slack) {
  if (c.fade || c.bar_of || c.icon || c.order < t.order || (c.layer && t.order < *c.layer))
    return std::nullopt;
  if (t.view != 0 && t.view != c.view) return std::nullopt;
  const std::optional<Rect> hidden = letters_under(t, c.bounds, slack);
  if (!hidden) return std::nullopt;
  const bool redrawn =
      std::any_of(report.texts.begin(), report.texts.end(), [&](const TextReport& u) {
        return u.order > c.order && u.text == t.text && std::abs(u.ink.x - t.ink.x) <= 1 &&
               std::abs(u.ink.y - t.ink.y) <= 1 && std::abs(u.ink.width - t.ink.width) <= 1;
      });
  if (redrawn) return std::nullopt;
  return hidden;
}

// The first text drawn inside a cover, to name it in a fault.
std::string text_in(const DrawReport& report, const CoverReport& c) {
  for (const TextReport& u : report.texts)
    if (u.order > c.order && !u.glyphs.empty() && inside(u.ink, c.bounds, 1)) return u.text;
  return {};
}

}  // namespace

std::vector<LayoutFault> check_layout(const DrawReport& report, const LayoutCheckOptions& options) {
  std::vector<LayoutFault> faults;
  const float slack = options.tolerance;
  const auto& texts = report.texts;
  for (const TextReport& t : texts) {
    if (t.glyphs.empty()) continue;
    const Rect shown = shown_ink(t);
    // Less than the tolerance past a clip (a swash's overshoot) is not a cut. A text of
    // which nothing shows, though its own containers would show some, lies out of sight
    // under a view's edge (a list's last row under its footer): no cut shows.
    const bool out_of_sight = (shown.width <= 0 || shown.height <= 0) && meets(t.ink, t.clip, 0);
    const bool cut = t.cut && !inside(t.ink, t.clip, slack) && !out_of_sight;
    const bool faded = (cut || !inside(shown, t.box, slack)) && faded_out(report, t, slack);
    if (!faded && shown.width > 0 && shown.height > 0 && !inside(shown, t.box, slack))
      faults.push_back({LayoutFaultKind::OutsideBox, t.text, {}, shown, "box " + rect_text(t.box)});
    if (cut && !ellipsis_shows(t, slack) && !faded)
      faults.push_back(
          {LayoutFaultKind::CutWithoutEllipsis, t.text, {}, t.ink, "clip " + rect_text(t.clip)});
    bool lacking = t.missing_glyphs > 0;
    std::string detail = t.missing_glyphs > 0 ? "missing-glyph boxes; " : "";
    const auto faces = [&](const std::vector<ScriptRun>& runs,
                           const std::vector<std::string>& allowed) {
      for (const ScriptRun& run : runs) {
        bool bad = run.missing > 0;
        if (!allowed.empty())
          for (const std::string& family : run.families)
            bad = bad || std::find(allowed.begin(), allowed.end(), family) == allowed.end();
        if (!bad) continue;
        lacking = true;
        detail += "\"" + t.text.substr(run.start, run.end - run.start) + "\" in";
        for (const std::string& family : run.families) detail += " " + family + ",";
        if (!run.lacking.empty()) detail += " lacking " + run.lacking;
        detail += "; ";
      }
    };
    faces(t.right_to_left, options.right_to_left_families);
    faces(t.latin, options.latin_families);
    if (lacking) faults.push_back({LayoutFaultKind::MissingLetters, t.text, {}, t.ink, detail});
  }
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j)
      if (auto where = overlap(report, texts[i], texts[j], slack))
        faults.push_back({LayoutFaultKind::Overlap, texts[i].text, texts[j].text, *where});
  for (const TextReport& t : texts) {
    const Rect shown = shown_ink(t);
    const bool whole = !(t.cut && !inside(t.ink, t.clip, slack)) && inside(shown, t.box, slack);
    if (!whole || shown.width <= 0 || shown.height <= 0) continue;
    for (const CoverReport& c : report.covers) {
      // A fade in a layer begun after the text (a sheet over the screen) is not the text's.
      if (!c.fade || c.order < t.order || (c.layer && t.order < *c.layer) ||
          (t.view != 0 && t.view != c.view))
        continue;
      const Rect under = shown.intersection(c.bounds);
      if (under.width <= slack || under.height <= slack) continue;
      faults.push_back(
          {LayoutFaultKind::FadedWhole, t.text, {}, under, "fade " + rect_text(c.bounds)});
      break;
    }
  }
  // An icon and a text's letters in one place, with nothing opaque drawn between them (a layer
  // over the one, a tooltip's or a card's, hides it rightly).
  for (const TextReport& t : texts) {
    std::optional<Rect> where;
    for (const CoverReport& c : report.covers) {
      if (!c.icon) continue;
      const auto [first, second] = std::minmax(c.order, t.order);
      for (const Rect& g : t.glyphs) {
        const Rect both = g.intersection(t.visible).intersection(c.bounds);
        if (both.width > slack && both.height > slack &&
            !covered_between(report, first, second, both, 0.5f)) {
          where = both;
          break;
        }
      }
      if (where) {
        faults.push_back(
            {LayoutFaultKind::IconOverText, t.text, {}, *where, "icon " + rect_text(c.bounds)});
        break;
      }
    }
  }
  // The box a text stands on: the last filled box drawn before it under all its ink.
  for (const TextReport& t : texts) {
    const Rect shown = shown_ink(t);
    if (!t.color || shown.width <= 0 || shown.height <= 0) continue;
    const CoverReport* under = nullptr;
    for (const CoverReport& c : report.covers)
      if (c.order < t.order && c.fill && inside(shown, c.bounds, slack)) under = &c;
    if (!under) continue;
    const Color letters = mix(*under->fill, t.color->with_alpha(1), t.color->a);
    if (contrast(letters, *under->fill) < kLeastContrast)
      faults.push_back({LayoutFaultKind::TextLikeItsBox,
                        t.text,
                        {},
                        shown,
                        "letters " + color_text(letters) + " on " + color_text(*under->fill) +
                            ", box " + rect_text(under->bounds)});
  }
  for (const TextReport& t : texts) {
    const Rect shown = shown_ink(t);
    for (const CoverReport& c : report.covers) {
      if (!c.bar_of || *c.bar_of != t.view || c.order < t.order) continue;
      const Rect under = shown.intersection(c.bounds);
      if (under.width <= slack || under.height <= slack) continue;
      faults.push_back(
          {LayoutFaultKind::UnderScrollBar, t.text, {}, under, "bar " + rect_text(c.bounds)});
      break;
    }
  }
  // A notice may stand over the screen, not over a card or a panel already standing over it:
  // its letters are what the writer came to read.
  for (const TextReport& t : texts) {
    if (!t.layer) continue;
    for (const CoverReport& c : report.covers) {
      if (!c.keeps_clear || !c.layer || t.order >= *c.layer || c.fade || c.bar_of || c.icon)
        continue;
      if (auto where = letters_under(t, c.bounds, slack)) {
        faults.push_back({LayoutFaultKind::NoticeOverLayer, t.text, text_in(report, c), *where,
                          "notice " + rect_text(c.bounds)});
        break;
      }
    }
  }
  for (const TextReport& t : texts)
    for (const CoverReport& c : report.covers)
      if (auto where = hidden_by(report, t, c, slack)) {
        faults.push_back({LayoutFaultKind::Covered, t.text, text_in(report, c), *where,
                          "box " + rect_text(c.bounds)});
        break;
      }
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
    case LayoutFaultKind::Covered:
      kind = "covered by an opaque box drawn over it" +
             (fault.other.empty() ? std::string() : " (holding " + quoted(fault.other) + ")");
      break;
    case LayoutFaultKind::FadedWhole:
      kind = "faded out though it is whole";
      break;
    case LayoutFaultKind::UnderScrollBar:
      kind = "under its view's scroll bar";
      break;
    case LayoutFaultKind::TextLikeItsBox:
      kind = "drawn in all but the colour of its box";
      break;
    case LayoutFaultKind::IconOverText:
      kind = "meets an icon";
      break;
    case LayoutFaultKind::NoticeOverLayer:
      kind = "hidden by a notice" +
             (fault.other.empty() ? std::string() : " (" + quoted(fault.other) + ")");
      break;
  }
  return quoted(fault.text) + " " + kind + " at " + rect_text(fault.where) +
         (fault.detail.empty() ? "" : ": " + fault.detail);
}

}  // namespace toolkit
