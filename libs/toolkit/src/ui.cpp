// The headless interface: element tree, state, layout, routing and drawing.
#include <toolkit/ui.hpp>

#include <QImage>
#include <QPainter>
#include <utility>

#include "repaint.hpp"
#include "ui_detail.hpp"

namespace toolkit {

// `root`, `tree` and `layout` are walked side by side by every traversal, so they must describe
// the same elements whenever one starts. `layout_cx` points at `paragraphs` in this same struct,
// which therefore has to stay at one address; the interface holds it by pointer.
struct UserInterface::State {
  detail::LayoutContext layout_cx;
  detail::ParagraphCache paragraphs;
  Element root;
  Tree tree;
  LayoutNode layout;
  Size viewport;
  // Set by resize_later: the layout is of another size than `viewport`. Then, once laid out at
  // it, the window's resize to it that is dispatched next needs no layout of its own.
  bool resize_pending = false;
  bool laid_out_for_resize = false;
  Cursor cursor;
  bool pointer_held = false;  // a canvas or custom widget holds the pointer
  std::optional<Click> last_click;
  std::vector<std::any> messages;
  std::optional<InputMethod> input_method;
  // The earliest time asked for since it was last taken.
  std::optional<Instant> redraw_at;
  bool redraw = false;
  std::function<Instant()> clock = [] { return Clock::now(); };
  MemoryClipboard own_clipboard;
  Clipboard* clipboard = &own_clipboard;
  DrawCaches caches;
  bool reporting = false;
  DrawReport report;
  std::uint64_t changes = 0;
  std::optional<Theme> drawn_theme;  // the theme last drawn with, and how many there were
  std::uint64_t themes = 0;
};

UserInterface::UserInterface(TextDefaults text) : s_(std::make_unique<State>()) {
  s_->layout_cx.text = std::move(text);
  s_->layout_cx.paragraphs = &s_->paragraphs;
  // The tree must fit the still empty root before any traversal runs.
  s_->tree = detail::make_tree(s_->root);
}

UserInterface::~UserInterface() = default;

// The order matters: the tree is matched to the new root first, layout then reads both, and the
// hover refresh needs the new places of the widgets.
void UserInterface::rebuild(Element root) {
  ++s_->changes;
  s_->root = std::move(root);
  detail::reconcile(s_->tree, s_->root);
  relayout();
  refresh_hover();
}

void UserInterface::resize(Size viewport) {
  if (viewport == s_->viewport) return;
  ++s_->changes;
  s_->viewport = viewport;
  relayout();
  refresh_hover();
}

// Only notes the size. If a rebuild comes before the window's resize event, it lays out at the new
// size and that event skips its own layout; if none does, the event lays out as usual.
void UserInterface::resize_later(Size viewport) {
  if (viewport == s_->viewport) return;
  ++s_->changes;
  s_->viewport = viewport;
  s_->resize_pending = true;
  s_->laid_out_for_resize = false;
}

Size UserInterface::viewport() const {
  return s_->viewport;
}

void UserInterface::relayout() {
  if (std::exchange(s_->resize_pending, false)) s_->laid_out_for_resize = true;
  s_->layout_cx.viewport = s_->viewport;
  // The last layout is lent to the new one, which may move nodes out of it, as it is replaced by
  // the result. The pointer is cleared afterwards so that no other layout takes it for its own.
  s_->layout_cx.previous_root = &s_->layout;
  s_->layout = detail::layout(s_->root, s_->tree, Limits::up_to(s_->viewport), s_->layout_cx);
  s_->layout_cx.previous_root = nullptr;
  // Only after the layout is it known which paragraphs were not used.
  s_->paragraphs.trim();
  s_->redraw = true;
}

void UserInterface::collect(Shell& shell) {
  for (auto& m : shell.messages()) s_->messages.push_back(std::move(m));
  if (shell.redraw_requested()) s_->redraw = true;
  // The earlier time wins: with 50 ms held and 30 ms asked for, 30 is kept; a later 80 changes
  // nothing.
  if (auto at = shell.redraw_at(); at && (!s_->redraw_at || *at < *s_->redraw_at))
    s_->redraw_at = at;
}

// Sends a hover refresh at the last known cursor, for when widgets moved under a still pointer.
// Widgets may answer with messages, so a rebuild or a resize can leave some in the queue.
void UserInterface::refresh_hover() {
  Shell shell(*s_->clipboard, s_->clock());
  detail::UpdateContext cx{&shell, false, s_->cursor, s_->pointer_held};
  cx.needs = detail::kHearsHover;
  detail::update(s_->root, s_->tree, s_->layout, {}, event::HoverRefresh{}, s_->cursor, cx);
  collect(shell);
}

Status UserInterface::dispatch(const Event& incoming) {
  ++s_->changes;
  const Instant now = s_->clock();
  // A copy, since the click count is written into the event before the widgets see it.
  Event ev = incoming;
  std::visit(detail::Overloaded{
                 [&](event::PointerPressed& p) {
                   s_->last_click = Click::next(s_->last_click, p.position, p.button, now);
                   p.clicks = s_->last_click->count;
                   s_->cursor.position = p.position;
                 },
                 [&](event::PointerMoved& p) { s_->cursor.position = p.position; },
                 [&](event::PointerReleased& p) { s_->cursor.position = p.position; },
                 [&](event::WheelScrolled& p) { s_->cursor.position = p.position; },
                 [&](event::PointerLeft&) { s_->cursor.position.reset(); },
                 [&](event::WindowResized& r) {
                   // The layout made ahead was for another size, so it does not spare this event
                   // its own.
                   if (r.size != s_->viewport) s_->laid_out_for_resize = false;
                   s_->viewport = r.size;
                 },
                 [](auto&) {},
             },
             ev);
  // The flag is read and cleared only for a resize event, so one early layout spares one event;
  // the next resize lays out again.
  if (std::holds_alternative<event::WindowResized>(ev) &&
      !std::exchange(s_->laid_out_for_resize, false))
    relayout();

  Shell shell(*s_->clipboard, now);
  detail::UpdateContext cx{&shell, false, s_->cursor, s_->pointer_held};
  cx.needs = detail::heard_as(ev);
  const Status status = detail::update(s_->root, s_->tree, s_->layout, {}, ev, s_->cursor, cx);
  // The hold changes only after the update, so the widget that has the pointer still gets the left
  // button's release as its holder. The release is tested last and ends the hold in any case.
  if (cx.took_hold) s_->pointer_held = true;
  if (auto* r = std::get_if<event::PointerReleased>(&ev); r && r->button == MouseButton::Left)
    s_->pointer_held = false;
  // Other events leave the input method as it was; a redraw in which no widget asks for one clears
  // it.
  if (std::holds_alternative<event::RedrawRequested>(ev)) s_->input_method = shell.input_method();
  collect(shell);
  if (shell.layout_invalidated()) {
    // The widget's state changed what it measures: nothing laid out before is to be trusted.
    s_->layout_cx.reuse_memos = false;
    relayout();
    // Memos are left out for that one layout only.
    s_->layout_cx.reuse_memos = true;
  }
  if (cx.scrolled || shell.layout_invalidated() ||
      std::holds_alternative<event::WindowResized>(ev)) {
    // Contents may have moved while the pointer stood still, so hover is worked out again on the
    // layout made above.
    s_->redraw = true;
    refresh_hover();
  }
  if (is_pointer_event(ev)) s_->redraw = true;  // hover looks follow the pointer
  return status;
}

std::vector<std::any> UserInterface::take_messages() {
  return std::exchange(s_->messages, {});
}

namespace {

// Visits every widget the operation names and does the one thing it asks.
class Apply final : public Operation {
 public:
  explicit Apply(const WidgetOp& op) : op_(op) {}
  int focusables = 0;
  int focused_index = -1;
  // Below 0, the pass only counts.
  int target = -1;  // second pass of focus next/previous

  void focusable(Focusable& f, std::string_view id) override {
    const int index = focusables++;
    std::visit(detail::Overloaded{
                   [&](const op::Focus& o) {
                     // Every other focused widget lets go, so an id that matches nothing leaves
                     // none of them focused.
                     if (id == o.id)
                       f.focus();
                     else if (f.is_focused())
                       f.unfocus();
                   },
                   [&](const op::Unfocus&) {
                     if (f.is_focused()) f.unfocus();
                   },
                   [&](const op::FocusNext&) { step(f, index); },
                   [&](const op::FocusPrevious&) { step(f, index); },
                   [](const auto&) {},
               },
               op_);
  }
  void text_input(TextInput& t, std::string_view id) override {
    std::visit(detail::Overloaded{
                   [&](const op::SelectAll& o) {
                     if (id == o.id) t.select_all();
                   },
                   [&](const op::SelectRange& o) {
                     if (id == o.id) t.select_range(o.start, o.end);
                   },
                   [&](const op::MoveCursor& o) {
                     if (id != o.id) return;
                     switch (o.to) {
                       case op::MoveCursor::To::Position:
                         t.move_cursor_to(o.position);
                         break;
                       case op::MoveCursor::To::Front:
                         t.move_cursor_to_front();
                         break;
                       case op::MoveCursor::To::End:
                         t.move_cursor_to_end();
                         break;
                     }
                   },
                   [](const auto&) {},
               },
               op_);
  }
  void scrollable(ScrollTarget& s, std::string_view id, Rect, Size) override {
    if (auto* o = std::get_if<op::ScrollTo>(&op_); o && id == o->id) s.scroll_to(o->x, o->y);
    if (auto* o = std::get_if<op::ScrollBy>(&op_); o && id == o->id) s.scroll_by(o->delta);
  }

 private:
  // Focus next and previous take two passes, since the number of focusables and the focused one
  // are known only after the whole tree was visited. The first pass fills `focusables` and
  // `focused_index`, the second moves the focus to `target`.
  void step(Focusable& f, int index) {
    if (target < 0) {  // counting pass
      // If several are focused, the first counts.
      if (f.is_focused() && focused_index < 0) focused_index = index;
      return;
    }
    if (index == target) {
      if (!f.is_focused()) f.focus();
    } else if (f.is_focused()) {
      f.unfocus();
    }
  }
  // Held by reference, so the operation must outlive this object.
  const WidgetOp& op_;
};

}  // namespace

namespace {
class ReadText final : public Operation {
 public:
  explicit ReadText(std::string_view id) : id_(id) {}
  std::optional<std::string> text;
  void text_input(TextInput& t, std::string_view id) override {
    // The first input with the id wins; an empty text counts as found, since the optional is then
    // set.
    if (!text && id == id_) text = t.text();
  }

 private:
  std::string_view id_;
};
}  // namespace

std::optional<std::string> UserInterface::text_of(std::string_view id) {
  ReadText read(id);
  detail::operate(s_->root, s_->tree, s_->layout, {}, read);
  return read.text;
}

void UserInterface::operate(const WidgetOp& op) {
  ++s_->changes;
  Apply apply(op);
  detail::operate(s_->root, s_->tree, s_->layout, {}, apply);
  const bool next = std::holds_alternative<op::FocusNext>(op);
  // Without focusables there is nothing to move to, and the remainder below would divide by zero.
  if ((next || std::holds_alternative<op::FocusPrevious>(op)) && apply.focusables > 0) {
    const int n = apply.focusables, f = apply.focused_index;
    // The focus wraps round: of 3, next from index 2 gives 0 and previous from 0 gives (0 + 2) % 3
    // = 2. With none focused, next takes the first and previous the last.
    apply.target = f < 0 ? (next ? 0 : n - 1) : (next ? (f + 1) % n : (f + n - 1) % n);
    // The second pass must number the widgets from 0 again, or `target` would not match.
    apply.focusables = 0;
    detail::operate(s_->root, s_->tree, s_->layout, {}, apply);
  }
  s_->redraw = true;
  refresh_hover();
}

void UserInterface::draw(Painter& painter, const Theme& theme) {
  draw_reaching(painter, theme, nullptr, nullptr, nullptr);
}

void UserInterface::draw_reaching(Painter& painter, const Theme& theme, detail::Reach* reach,
                                  const detail::Reach* skip, const QRegion* region) {
  detail::DrawContext cx;
  cx.painter = &painter;
  cx.theme = &theme;
  // Themes are compared by value, so an equal copy keeps the epoch. Going from one theme to
  // another and back counts twice, and recordings made under the first are not taken for current.
  if (!s_->drawn_theme || *s_->drawn_theme != theme) {
    s_->drawn_theme = theme;
    ++s_->themes;
  }
  cx.theme_epoch = s_->themes;
  cx.layout = &s_->layout_cx;
  cx.viewport = s_->viewport;
  cx.visible = {0, 0, s_->viewport.width, s_->viewport.height};
  cx.cut_clip = cx.visible;
  if (detail::recording_of(s_->caches)) cx.recording = &s_->caches;
  // While a report is kept, neither noting nor skipping is set up, so elements are not passed by
  // for lying outside `region` and the report covers the whole frame.
  if (cx.recording && !s_->reporting) {
    cx.reach = reach;
    cx.skip = skip && region ? skip : nullptr;
    cx.region = region;
  }
  if (s_->reporting) {
    // Each draw starts a new report; nothing adds up over frames.
    s_->report = {};
    cx.report = &s_->report;
  }
  detail::draw(s_->root, s_->tree, s_->layout, {}, s_->cursor, theme.palette.text, cx);
  // Overlays may add overlays of their own while drawing; each stands over the screen.
  for (std::size_t i = 0; i < cx.overlays.size(); ++i) {
    // The layer begins at the next free place in the report's order, so what was noted before it
    // has a lower number.
    cx.layer = detail::report_order(cx);
    cx.keeps_clear = false;
    // Moved out before the call: an overlay added while drawing may make the vector reallocate,
    // which would destroy the function while it runs. The loop goes by index for the same reason.
    auto d = std::move(cx.overlays[i].draw);
    d();
  }
}

QColor to_qcolor(Color c);  // painter.cpp

Picture UserInterface::render(const Theme& theme, float ratio) {
  // Rounded up so that a partly covered pixel is kept: 100.5 at ratio 1.5 is 150.75 and gives 151.
  // An empty viewport still gives one pixel, as an image of no size could not be painted on.
  const int w = std::max(1, int(std::ceil(s_->viewport.width * ratio)));
  const int h = std::max(1, int(std::ceil(s_->viewport.height * ratio)));
  QImage img(w, h, QImage::Format_RGBA8888_Premultiplied);
  img.fill(to_qcolor(theme.palette.background));
  {
    // The inner block ends the painter before the image is converted and read.
    QPainter qp(&img);
    qp.scale(ratio, ratio);
    Painter painter(qp, s_->caches, ratio);
    draw(painter, theme);
  }
  // Painting used premultiplied colours; the picture is given straight ones.
  img.convertTo(QImage::Format_RGBA8888);
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    std::memcpy(rgba.data() + std::size_t(y) * w * 4, img.constScanLine(y), std::size_t(w) * 4);
  return Picture::from_rgba(std::uint32_t(w), std::uint32_t(h), std::move(rgba));
}

Interaction UserInterface::interaction() const {
  return detail::interaction(s_->root, s_->tree, s_->layout, {}, s_->cursor);
}
Cursor UserInterface::cursor() const {
  return s_->cursor;
}
const std::optional<InputMethod>& UserInterface::input_method() const {
  return s_->input_method;
}
// Taking the time clears it, so each request is handed out once.
std::optional<Instant> UserInterface::take_redraw_at() {
  return std::exchange(s_->redraw_at, std::nullopt);
}
bool UserInterface::take_redraw_request() {
  return std::exchange(s_->redraw, false);
}
const Element& UserInterface::root() const {
  return s_->root;
}
const LayoutNode& UserInterface::layout() const {
  return s_->layout;
}
const Tree& UserInterface::tree() const {
  return s_->tree;
}
void UserInterface::set_clock(std::function<Instant()> clock) {
  s_->clock = std::move(clock);
}
// A clipboard given here is not owned and must outlive its use; null goes back to the built-in
// one.
void UserInterface::set_clipboard(Clipboard* c) {
  s_->clipboard = c ? c : &s_->own_clipboard;
}
// Turning reports off drops the last one; turning them on shows from the next draw.
void UserInterface::report_draws(bool on) {
  s_->reporting = on;
  if (!on) s_->report = {};
}
const DrawReport& UserInterface::draw_report() const {
  return s_->report;
}
DrawCaches& UserInterface::caches() {
  return s_->caches;
}
std::size_t UserInterface::cached_paragraphs() const {
  return s_->paragraphs.size();
}
std::uint64_t UserInterface::shaped_paragraphs() const {
  return s_->paragraphs.shaped();
}
std::uint64_t UserInterface::changes() const {
  return s_->changes;
}

// Parents come before their children. Bounds are relative to the parent: a child at 5,5 in a node
// at 10,20 comes out at 15,25.
std::vector<Rect> flatten(const LayoutNode& node, Point origin) {
  std::vector<Rect> out;
  const Rect b = node.bounds.translated({origin.x, origin.y});
  out.push_back(b);
  for (const auto& c : node.children) {
    auto sub = flatten(c, b.position());
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

}  // namespace toolkit
