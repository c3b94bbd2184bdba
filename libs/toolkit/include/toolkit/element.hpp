#pragma once
// The element tree the application's view returns: plain values, rebuilt every
// frame. Messages are carried type-erased (std::any holding the application's
// Message); the runtime hands them back as the application's type.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <toolkit/length.hpp>
#include <toolkit/picture.hpp>
#include <toolkit/style.hpp>
#include <toolkit/svg.hpp>
#include <toolkit/text.hpp>
#include <toolkit/widget.hpp>

namespace toolkit {

struct ContainerProps {
  Padding padding{};
  Length width = Shrink;
  Length height = Shrink;
  float max_width = kInfinity;
  float max_height = kInfinity;
  Align align_x = Align::Start;
  Align align_y = Align::Start;
  bool clip = false;
  ContainerStyleFn style{};  // none: nothing drawn, text colour inherited
};

// Rows lay children out left to right in every direction; a mirrored interface
// reverses the children itself.
struct RowProps {
  float spacing = 0;
  Padding padding{};
  Length width = Shrink;
  Length height = Shrink;
  Align align_y = Align::Start;
  bool wrap = false;  // wrapping row: children flow onto new lines, spacing both ways
};

struct ColumnProps {
  float spacing = 0;
  Padding padding{};
  Length width = Shrink;
  Length height = Shrink;
  float max_width = kInfinity;
  Align align_x = Align::Start;
};

// Layers bottom first; the first layer alone sets the stack's size.
struct StackProps {
  Length width = Shrink;
  Length height = Shrink;
};

struct SpaceProps {
  Length width = Shrink;
  Length height = Shrink;
};

struct TextProps {
  Font font{};
  std::optional<float> size{};   // none: the default size of the settings
  float line_height = 1.3f;      // factor of the size
  std::optional<Color> color{};  // none: inherited from the enclosing style
  Wrapping wrapping = Wrapping::Word;
  bool base_pitch = false;  // as TextSpec::base_pitch
  TextAlign align_x = TextAlign::Default;
  Align align_y = Align::Start;
  Length width = Shrink;
  Length height = Shrink;
};

struct TextData {
  std::vector<Span> spans{};
  TextProps props{};
};

struct ButtonProps {
  std::optional<std::any> on_press{};  // none: the button is disabled
  Padding padding{5, 10};
  Length width = Shrink;
  Length height = Shrink;
  bool clip = false;
  ButtonStyleFn style{};
};

// Positions given to on_move are relative to the area's top-left.
struct MouseAreaProps {
  std::optional<std::any> on_press{};
  std::optional<std::any> on_release{};
  std::optional<std::any> on_double_click{};
  std::optional<std::any> on_right_press{};
  std::optional<std::any> on_enter{};
  std::optional<std::any> on_exit{};
  std::function<std::any(Point)> on_move{};
  Interaction interaction = Interaction::None;
};

struct OpaqueProps {
  // A notice: it stands over the screen, yet clear of every other layer (a card, a panel), whose
  // texts it must leave in sight. The layout check names a text of another layer it hides.
  bool keeps_clear = false;
};
struct HoverProps {};

enum class TooltipPosition : std::uint8_t { Top, Bottom, Left, Right, FollowCursor };

struct TooltipProps {
  TooltipPosition position = TooltipPosition::Top;
  float gap = 0;
  float padding = 5;
  bool snap_within_window = true;
  ContainerStyleFn style{};  // none: default_tooltip
};

struct SwitchProps {
  bool on = false;
  std::function<std::any(bool)> on_toggle{};  // none: disabled
  float size = 16;                            // height; the track is twice as wide
  SwitchStyleFn style{};
};

enum class ScrollDirection : std::uint8_t { Vertical, Horizontal, Both };
enum class Anchor : std::uint8_t { Start, End };

struct Scrollbar {
  float width = 10;
  float margin = 0;
  float scroller_width = 10;
  // Keep the bar's strip free beside the content while it scrolls, so that the
  // bar never lies over the ends of rows.
  bool beside = false;
};

// What a scrollable reports: the offset from the start, the same relative to the
// scrollable range (0..1), its own bounds and the content's size.
struct Viewport {
  Vector offset{};
  Vector relative{};
  Rect bounds{};
  Size content{};
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

struct ScrollableProps {
  std::string id{};
  ScrollDirection direction = ScrollDirection::Vertical;
  Scrollbar scrollbar{};
  Anchor anchor_x = Anchor::Start;
  Anchor anchor_y = Anchor::Start;  // End: the offset is kept from the end, as for logs
  std::function<std::any(const Viewport&)> on_scroll{};
  Length width = Shrink;
  Length height = Shrink;
  ScrollableStyleFn style{};
};

struct SvgProps {
  Length width = Shrink;  // shrink: the drawing's own size
  Length height = Shrink;
  SvgStyleFn style{};
};

struct ImageProps {
  Length width = Shrink;  // shrink: one logical pixel per pixel
  Length height = Shrink;
};

struct CanvasProps {
  Length width = Fill;
  Length height = Fill;
};

struct SvgData {
  SvgSource source{};
  SvgProps props{};
};
struct ImageData {
  Picture picture{};
  ImageProps props{};
};
struct CanvasData {
  std::shared_ptr<const CanvasProgram> program{};
  CanvasProps props{};
};
struct CustomData {
  std::shared_ptr<const Widget> widget{};
};
struct ResponsiveData {
  std::function<Element(Size)> view{};
  // Set by `shared`: the content itself, shown as if it stood in the responsive's place.
  std::shared_ptr<const Element> content{};
};

using Props =
    std::variant<ContainerProps, RowProps, ColumnProps, StackProps, SpaceProps, TextData,
                 ButtonProps, MouseAreaProps, OpaqueProps, HoverProps, TooltipProps, SwitchProps,
                 ScrollableProps, SvgData, ImageData, CanvasData, CustomData, ResponsiveData>;

struct Element {
  Props props = SpaceProps{};
  std::vector<Element> children{};
  std::string id{};  // explicit identity: state follows the id wherever the element moves
};

// The lengths an element asks for. Containers, rows, columns, stacks and buttons
// are fluid: a shrinking length becomes Fill when a child fills that axis.
Length width_of(const Element& e);
Length height_of(const Element& e);

Element container(Element content, ContainerProps props = {});
Element row(std::vector<Element> children, RowProps props = {});
Element column(std::vector<Element> children, ColumnProps props = {});
Element stack(std::vector<Element> layers, StackProps props = {});
Element space(Length width = Shrink, Length height = Shrink);
Element text(std::string content, TextProps props = {});
Element rich_text(std::vector<Span> spans, TextProps props = {});
Element button(Element content, ButtonProps props = {});
Element mouse_area(Element content, MouseAreaProps props);
// Swallows pointer events over its bounds, hover included, so layers below see none.
Element opaque(Element content, OpaqueProps props = {});
// Shows overlay over base, at base's size, while the pointer is over base.
Element hover(Element base, Element overlay);
// The tip is drawn in the top layer next to the content while it is hovered.
Element tooltip(Element content, Element tip, TooltipProps props = {});
Element toggler(SwitchProps props);
Element scrollable(Element content, ScrollableProps props = {});
Element svg(SvgSource source, SvgProps props = {});
Element image(Picture picture, ImageProps props = {});
Element canvas(std::shared_ptr<const CanvasProgram> program, CanvasProps props = {});
Element custom(std::shared_ptr<const Widget> widget, std::vector<Element> children = {});
// Builds its content from the size it is given (it fills its parent).
Element responsive(std::function<Element(Size)> view);
// The content, held and not copied: laid out, drawn and given events exactly as the content
// would be in its place. A view that keeps a subtree from frame to frame gives it so, and the
// same content given again is not reconciled again.
Element shared(std::shared_ptr<const Element> content);
Element with_id(std::string id, Element element);

// The elements given, moved into a list of children. A braced list copies every element in it,
// with all its descendants: near the root of a view that is most of the view.
template <class... E>
std::vector<Element> elements(E&&... each) {
  std::vector<Element> out;
  out.reserve(sizeof...(each));
  (out.push_back(Element(std::forward<E>(each))), ...);
  return out;
}

}  // namespace toolkit
