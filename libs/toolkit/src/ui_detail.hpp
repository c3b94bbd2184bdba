#pragma once
// The traversals over an element tree shared by the headless interface and the
// hosts: reconcile (state), layout, draw, update (events), interaction, operate.
// Every traversal walks the element, its tree node and its layout node together.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <toolkit/element.hpp>
#include <toolkit/layout_check.hpp>

class QRegion;

namespace toolkit::detail {

struct Reach;        // repaint.hpp
struct KeptDrawing;  // repaint.hpp

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// Shaped paragraphs of the last layout, reused while their `TextSpec` is unchanged, and
// recoloured while it changes in its spans' colours alone.
class ParagraphCache {
 public:
  std::shared_ptr<const Paragraph> shape(const TextSpec& spec, const std::string& family);
  // Drops what the last layout did not use.
  void trim();
  std::size_t size() const { return entries_.size(); }
  // Texts laid out by the cache, ever (a text only recoloured is not counted).
  std::uint64_t shaped() const { return shaped_count_; }

 private:
  struct Entry {
    TextSpec spec;
    std::shared_ptr<const Paragraph> paragraph;
    bool used = true;
    const Paragraph* shaping = nullptr;  // the layout it was recoloured from, kept as long
  };
  std::unordered_multimap<std::uint64_t, Entry> entries_;
  // The layouts the entries were recoloured from, by their specs without colours.
  std::unordered_multimap<std::uint64_t, Entry> shapings_;
  std::uint64_t shaped_count_ = 0;
};

struct LayoutContext {
  TextDefaults text;
  ParagraphCache* paragraphs = nullptr;
  Size viewport;
  // Off while a widget's own state asked for a new layout: memos lay their content out again.
  bool reuse_memos = true;
  // The last layout, walked alongside the new one: a memo or a kept subtree laid out as before
  // takes its nodes from there (the old tree being thrown away) instead of copying its own.
  // `previous` holds, for each node being laid out, its tree node and its node in the last
  // layout, if it has one; `previous_root` is the last layout's root for the next root laid out.
  struct Previous {
    const Tree* tree = nullptr;
    LayoutNode* node = nullptr;
  };
  std::vector<Previous> previous;
  LayoutNode* previous_root = nullptr;
};

// What a subtree's widgets may act on besides pointer events (Tree::hears). Canvases, custom
// widgets but quiet ones (memos among them), and responsive nodes not yet built hear
// everything; mouse areas and scrollables that report their offset hear the hover refresh; the
// rest of the kinds act on pointer events alone.
inline constexpr std::uint8_t kHearsOther = 1;  // keys, frames, the window, the input method
inline constexpr std::uint8_t kHearsHover = 2;  // the hover refresh
inline constexpr std::uint8_t kHearsAll = kHearsOther | kHearsHover;
// What an event asks a subtree to hear to be walked: 0, every subtree, for the pointer's.
std::uint8_t heard_as(const Event& event);

// Tag of an element kind (or of a custom widget / canvas program) for reconciling.
std::uint64_t tag_of(const Element& e);
Tree make_tree(const Element& e);
// Keeps the state of nodes whose tag matches, by position or by explicit id.
void reconcile(Tree& tree, const Element& e);

LayoutNode layout(const Element& e, Tree& tree, const Limits& limits, LayoutContext& cx);

struct ButtonState {
  bool pressed = false;
};

struct MouseAreaState {
  bool hovered = false;
  std::optional<Click> last_click;
};

// The scroll state of a scrollable, in its tree node.
struct ScrollState {
  Vector offset;  // from the anchored edge
  enum class Drag : std::uint8_t { None, Vertical, Horizontal } drag = Drag::None;
  float grab = 0;  // where in the thumb the drag started, as a fraction
  std::optional<Viewport> notified;
};

// The absolute offset from the start of the content, clamped to the range.
Vector scroll_offset(const ScrollableProps& p, const ScrollState& s, Size bounds, Size content);
void set_scroll_offset(const ScrollableProps& p, ScrollState& s, Size bounds, Size content,
                       Vector absolute);

struct Deferred {
  std::function<void()> draw;
};

struct DrawContext {
  Painter* painter = nullptr;
  const Theme* theme = nullptr;
  LayoutContext* layout = nullptr;
  Size viewport;
  Rect visible;  // the clip in window coordinates; children outside it are skipped
  std::vector<Deferred> overlays;  // drawn after the tree, in the top layer
  // When set, every text and opaque box drawn is noted here, with `cut_clip`:
  // the clips of containers since the nearest scrolled view.
  DrawReport* report = nullptr;
  Rect cut_clip;
  std::size_t view = 0;              // the scrolled view being drawn, for the report; 0 outside any
  std::size_t views = 0;             // the scrolled views drawn so far
  std::optional<std::size_t> layer;  // where the layer being drawn began (CoverReport::layer)
  bool keeps_clear = false;          // that layer is a notice (OpaqueProps::keeps_clear)
  DrawCaches* recording = nullptr;   // the painter's caches, when it notes its calls (repaint.hpp)
  // While recording a whole frame, where each element's calls reached is noted here; when
  // painting that same frame again, elements whose calls did not reach `region` are skipped.
  Reach* reach = nullptr;
  const Reach* skip = nullptr;
  const QRegion* region = nullptr;
  std::size_t drawn = 0;  // the elements drawn so far, in order
  // Changes whenever the theme drawn with does: a kept subtree's recording follows it.
  std::uint64_t theme_epoch = 0;
};

// Notes a paragraph drawn at `at` (aligned inside it) for a text given `box`.
void report_text(DrawReport& report, const Paragraph& paragraph, Rect box, Rect at, TextAlign align,
                 Rect clip, Rect visible, std::size_t view, std::optional<std::size_t> layer,
                 std::optional<Color> color = std::nullopt);
// Notes a box drawn with this background, if it hides what lies below it.
void report_cover(const DrawContext& cx, Rect bounds, const std::optional<Background>& background);
// An icon's box.
void report_icon(const DrawContext& cx, Rect bounds);
// The strip of a bar drawn over the content of scrolled view `view`.
void report_scroll_bar(const DrawContext& cx, Rect strip, std::size_t view);
// Where the next text or cover drawn stands in the report's order; 0 when none is kept.
std::size_t report_order(const DrawContext& cx);

void draw(const Element& e, const Tree& tree, const LayoutNode& node, Point origin, Cursor cursor,
          Color text_color, DrawContext& cx);

struct UpdateContext {
  Shell* shell = nullptr;
  bool scrolled = false;   // a scroll offset changed: hover must be recomputed
  Cursor pointer{};        // the window's pointer, for widgets that hold it
  bool held = false;       // a widget holds the pointer: opaque layers let its drag through
  bool took_hold = false;  // set when a widget takes hold with this event
  std::uint8_t needs = 0;  // heard_as(the event): subtrees that hear none of it are passed by
};

Status update(const Element& e, Tree& tree, const LayoutNode& node, Point origin,
              const Event& event, Cursor cursor, UpdateContext& cx);

Interaction interaction(const Element& e, const Tree& tree, const LayoutNode& node, Point origin,
                        Cursor cursor);

void operate(const Element& e, Tree& tree, const LayoutNode& node, Point origin, Operation& op);

// The scrollbar thumbs of a scrollable, in window coordinates; absent when the
// content fits on that axis.
struct Thumbs {
  std::optional<Rect> vertical_rail, vertical;
  std::optional<Rect> horizontal_rail, horizontal;
};
Thumbs thumbs(const ScrollableProps& p, Rect bounds, Size content, Vector offset);

float align_offset(Align a, float space, float size);
Size svg_size(const SvgSource& source);

// Whether an opaque layer of this subtree covers the point.
bool blocks(const Element& e, const Tree& tree, const LayoutNode& node, Point origin, Point p);

// The element a responsive node built in its last layout, or the kept subtree it shows.
const Element* responsive_content(const Tree& tree);

// What a responsive node keeps in its tree node: the content it shows; for a kept subtree, the
// last layout of that content (taken again while the room, the viewport and the text defaults
// are those it was made in) and its last recording.
struct ResponsiveState {
  std::shared_ptr<const Element> content{};
  bool kept = false;               // given by `shared`
  std::optional<Limits> limits{};  // of the last layout, while it may be taken again
  Size viewport{};
  TextDefaults text{};
  LayoutNode node{};          // the content's layout
  std::uint64_t layouts = 0;  // the layouts made so far
  // The last recording; dropped when an event or an operation reaches the content, since the
  // state of its widgets (pressed buttons, scroll offsets, custom widgets) may differ then.
  mutable std::shared_ptr<KeptDrawing> drawing{};
};

// The state of a responsive node shows `content`, a kept subtree: its tree is made or reconciled
// when the content is another than the one shown.
void show_kept(Tree& tree, const std::shared_ptr<const Element>& content);
// Works out again what the node's subtree hears (Tree::hears), its children's being known.
void hear(Tree& tree, const Element& e);

}  // namespace toolkit::detail
