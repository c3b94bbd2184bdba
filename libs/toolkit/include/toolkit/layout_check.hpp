#pragma once
// What a draw put on screen, as far as text goes: each text element's box, the
// ink its glyphs cover, its colour, the clip it was drawn under and the faces that
// shaped it; the opaque boxes drawn between texts, with their colour, the icons and
// the scroll bars. A check over that finds texts that leave their box, texts cut by
// a clip with no ellipsis to say so, texts that overlap, texts an opaque box drawn
// later covers, whole texts a fade is drawn over, icons over letters, texts under a
// scroll bar that keeps no strip of its own, letters in all but the colour of their
// box, a notice over a card's letters, and right-to-left letters set in a face that lacks them.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <toolkit/geometry.hpp>
#include <toolkit/style.hpp>

namespace toolkit {

// One run of right-to-left letters (a word of Arabic script) and the faces
// that drew it. `missing` counts letters none of those faces has, and glyphs
// drawn as the face's missing-glyph box.
struct ScriptRun {
  std::size_t start = 0;  // byte range in the text
  std::size_t end = 0;
  std::vector<std::string> families{};
  std::size_t missing = 0;
  std::string lacking{};  // the letters counted in `missing`, once each
};

struct TextReport {
  std::size_t order = 0;  // position in the draw, shared with the covers
  std::string text{};
  Rect box{};                  // the box layout gave the text, window coordinates
  Rect ink{};                  // the union of its glyphs' ink
  std::vector<Rect> glyphs{};  // each inked glyph
  // Where it may show: the clips of the containers above it, up to the nearest
  // scrolled view (text scrolled out of a view is not cut, only out of sight).
  Rect clip{};
  Rect visible{};         // where it does show: every clip above it
  bool cut = false;       // some ink lies outside `clip`
  bool ellipsis = false;  // the text ends with "…"
  Rect ellipsis_ink{};    // the ink of that "…"; empty when it has none
  // The scrolled view it was drawn in (0 when none; each view drawn has its own number).
  std::size_t view = 0;
  std::size_t missing_glyphs = 0;  // glyphs drawn as a missing-glyph box, any script
  std::vector<ScriptRun> right_to_left{};
  std::vector<ScriptRun> latin{};  // words of Latin letters, as for right-to-left ones
  std::optional<Color> color{};    // the colour its letters are drawn in, when they share one
  // The order at which the innermost layer over the screen it was drawn in began (see
  // `CoverReport::layer`); none for a text of the screen itself.
  std::optional<std::size_t> layer{};
};

// A box drawn over whatever came before it: opaque, or a fade (a gradient that
// is see-through somewhere), which marks where a cut text ends.
struct CoverReport {
  std::size_t order = 0;
  Rect bounds{};
  bool fade = false;
  // Drawn in a layer made to stand over what lies below (an opaque element: a
  // popover, a menu, a dialog, a notice; a tooltip or an overlay): the order at
  // which the innermost such layer began. It may hide what was drawn before that,
  // not what the layer itself drew.
  std::optional<std::size_t> layer{};
  std::size_t view = 0;  // the scrolled view it was drawn in, as for texts
  // The strip a scrolled view's bar runs in, drawn over the view's own content (`bar_of`, the
  // view's number) and keeping no room of its own: what lies under it is hidden whenever the
  // bar passes. Not itself opaque for the other checks.
  std::optional<std::size_t> bar_of{};
  // The one colour it is filled with, when it has one: only an opaque box, never a fade, a bar
  // or an icon.
  std::optional<Color> fill{};
  // An icon's box: not opaque, but no text's letters may lie under it (nor it under them).
  bool icon = false;
  // Drawn in a notice: a layer that stands over the screen but must keep clear of the other
  // layers (a card, a panel), hiding none of their texts.
  bool keeps_clear = false;
};

struct DrawReport {
  std::vector<TextReport> texts{};
  std::vector<CoverReport> covers{};
};

enum class LayoutFaultKind : unsigned char {
  OutsideBox,  // ink beyond the box the text was given
  // A clip hides part of the text, and no "…" ends what shows: the text's own
  // "…" ("Open script…") cut off with the rest does not count.
  CutWithoutEllipsis,
  Overlap,  // the ink of two texts meets, with nothing opaque between them
  // A right-to-left letter drawn with no face that has it, or a letter drawn in a face other
  // than those its script may take.
  MissingLetters,
  // An opaque box drawn later (a pill, a bubble, a bar) hides part or all of a
  // text: not a layer over the screen, not the text's own background drawn
  // again under it, and the text not scrolled in a view the box is outside.
  Covered,
  // A fade (the mark of a cut end) drawn over a text that is not cut: it hides letters that
  // fit. Not a fade at the edge of a scrolled view the text passes under.
  FadedWhole,
  // A scrolled view's bar runs over a text of the view (the start of an Urdu row, the end of an
  // English one): the view keeps no strip of its own for it.
  UnderScrollBar,
  // Letters drawn in all but the colour of the box they stand on.
  TextLikeItsBox,
  // An icon drawn where a text's letters are, over them or under them.
  IconOverText,
  // A notice drawn over the letters of a card or a panel standing over the screen before it.
  NoticeOverLayer,
};

struct LayoutFault {
  LayoutFaultKind kind{};
  std::string text{};
  std::string other{};  // the second text of an overlap; the first text drawn in a cover
  Rect where{};
  std::string detail{};  // the box left, or the faces and the letters they lack
};

struct LayoutCheckOptions {
  float tolerance = 1.5f;  // pixels of ink allowed past an edge or into another text
  // When not empty, the only faces right-to-left letters may be set in.
  std::vector<std::string> right_to_left_families{};
  // When not empty, the only faces Latin letters may be set in.
  std::vector<std::string> latin_families{};
};

std::vector<LayoutFault> check_layout(const DrawReport& report,
                                      const LayoutCheckOptions& options = {});

// One line for a test's failure message.
std::string describe(const LayoutFault& fault);

}  // namespace toolkit
