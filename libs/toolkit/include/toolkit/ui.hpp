#pragma once
// The interface of one window without the window: keeps the element tree, its
// widget state and layout, routes events, runs widget operations and draws.
// The hosts drive it; tests drive it directly.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <toolkit/element.hpp>
#include <toolkit/operation.hpp>

class QRegion;

namespace toolkit {

struct DrawReport;  // layout_check.hpp
class Repainter;    // repaint.hpp
namespace detail {
struct Reach;
}

// A clipboard that lives in memory, for tests and headless runs.
class MemoryClipboard final : public Clipboard {
 public:
  std::optional<std::string> read() override { return text; }
  void write(std::string t) override { text = std::move(t); }
  std::optional<std::string> text;
};

class UserInterface {
 public:
  explicit UserInterface(TextDefaults text = {});
  ~UserInterface();
  UserInterface(const UserInterface&) = delete;
  UserInterface& operator=(const UserInterface&) = delete;

  // Replaces the element tree; widget state carries over by position and tag or
  // by explicit id. Lays out and recomputes hover.
  void rebuild(Element root);
  void resize(Size viewport);
  // The same, with the tree laid out at the new size only when next rebuilt, or when the window's
  // resize is dispatched: a view about to be built anew for that size is never laid out there.
  void resize_later(Size viewport);
  Size viewport() const;

  // Routes one event (window coordinates, logical pixels). Pointer events move
  // the cursor; presses are counted into clicks here.
  Status dispatch(const Event& event);
  // Messages published since the last call, in order.
  std::vector<std::any> take_messages();

  void operate(const WidgetOp& op);
  // The text the input of that id shows (TextInput::text), if one offers itself under the id.
  std::optional<std::string> text_of(std::string_view id);
  void draw(Painter& painter, const Theme& theme);
  // Draws into an image of the viewport at the given pixel ratio.
  Picture render(const Theme& theme, float pixel_ratio = 1);

  Interaction interaction() const;
  Cursor cursor() const;
  // What the widgets asked for during the last RedrawRequested.
  const std::optional<InputMethod>& input_method() const;
  // The earliest redraw a widget asked for; cleared when taken.
  std::optional<Instant> take_redraw_at();
  bool take_redraw_request();

  const Element& root() const;
  const LayoutNode& layout() const;
  const Tree& tree() const;

  void set_clock(std::function<Instant()> clock);
  void set_clipboard(Clipboard* clipboard);  // not owned; nullptr: the built-in memory one
  // While on, each draw notes the texts and opaque boxes it drew (at some cost),
  // for draw_report and check_layout (layout_check.hpp).
  void report_draws(bool on);
  const DrawReport& draw_report() const;
  DrawCaches& caches();
  std::size_t cached_paragraphs() const;
  // Texts laid out by the paragraph cache, ever: one recoloured only is not counted.
  std::uint64_t shaped_paragraphs() const;
  // Counts the changes that may change what is drawn: rebuilds, resizes, events, operations.
  std::uint64_t changes() const;

 private:
  friend class Repainter;
  // Draws noting where each element's calls reach, or skipping the elements that an earlier
  // recording of the same frame found to reach none of `region`.
  void draw_reaching(Painter& painter, const Theme& theme, detail::Reach* reach,
                     const detail::Reach* skip, const QRegion* region);
  struct State;
  std::unique_ptr<State> s_;
  void relayout();
  void refresh_hover();
  void collect(Shell& shell);
};

// Absolute rectangles of a layout, depth first, parents before children.
std::vector<Rect> flatten(const LayoutNode& node, Point origin = {});

}  // namespace toolkit
