// The element builders. Boxes are fluid: a shrinking length becomes Fill when a
// child fills that axis, computed once here as the tree is built bottom-up.
#include <toolkit/element.hpp>

namespace toolkit {
namespace {

// Joins the call operators of all the given lambdas into one overload set for std::visit. A visit
// without a generic lambda, such as the one in lengths_of, stops compiling when a new kind of
// props is not handled.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// The third member starts empty. Builders that need an id assign it to the finished element, as
// scrollable and with_id do.
Element make(Props props, std::vector<Element> children = {}) {
  return Element{std::move(props), std::move(children), {}};
}

// Only a length equal to Shrink gives way, so one set by the caller survives a filling child. With
// own Shrink and a filling child the result is plain Fill, whatever fill length the child has;
// with own a fixed 200 it stays 200.
Length enclose(Length own, Length child) {
  return own == Shrink && child.is_fill() ? Fill : own;
}

template <class P>
void make_fluid(P& p, const std::vector<Element>& children) {
  // One filling child is enough, and later children cannot undo it, because enclose leaves
  // anything but Shrink alone. The two axes are settled independently, and an empty list changes
  // nothing.
  for (const auto& c : children) {
    p.width = enclose(p.width, width_of(c));
    p.height = enclose(p.height, height_of(c));
  }
}

// Kinds with their own width and height answer at once, since their builder settled those lengths
// from the children already. Only wrappers without lengths recurse.
std::pair<Length, Length> lengths_of(const Element& e) {
  // A wrapper is as large as its first child: the base of a hover or the content of a tooltip. The
  // overlay or tip at index 1 does not count, and a wrapper without children reports Shrink.
  auto first = [&] {
    return e.children.empty() ? std::pair{Shrink, Shrink} : lengths_of(e.children[0]);
  };
  return std::visit(Overloaded{
                        [](const ContainerProps& p) {
                          return std::pair{p.width, p.height};
                        },
                        [](const RowProps& p) {
                          return std::pair{p.width, p.height};
                        },
                        [](const ColumnProps& p) {
                          return std::pair{p.width, p.height};
                        },
                        [](const StackProps& p) {
                          return std::pair{p.width, p.height};
                        },
                        [](const SpaceProps& p) {
                          return std::pair{p.width, p.height};
                        },
                        [](const TextData& d) {
                          return std::pair{d.props.width, d.props.height};
                        },
                        [](const ButtonProps& p) {
                          return std::pair{p.width, p.height};
                        },
                        [&](const MouseAreaProps&) { return first(); },
                        [&](const OpaqueProps&) { return first(); },
                        [&](const HoverProps&) { return first(); },
                        [&](const TooltipProps&) { return first(); },
                        [](const SwitchProps&) {
                          return std::pair{Shrink, Shrink};
                        },
                        [](const ScrollableProps& p) {
                          return std::pair{p.width, p.height};
                        },
                        [](const SvgData& d) {
                          return std::pair{d.props.width, d.props.height};
                        },
                        [](const ImageData& d) {
                          return std::pair{d.props.width, d.props.height};
                        },
                        [](const CanvasData& d) {
                          return std::pair{d.props.width, d.props.height};
                        },
                        [](const CustomData& d) {
                          return std::pair{d.widget->width(), d.widget->height()};
                        },
                        [](const ResponsiveData& d) {
                          // Shared content exists already, so its own lengths count. The result of
                          // a view function is not known while the tree is built, so it reports
                          // Fill on both axes and turns a shrinking parent into Fill.
                          return d.content ? lengths_of(*d.content) : std::pair{Fill, Fill};
                        },
                    },
                    e.props);
}

// Uses push_back because a braced initializer list would copy the element, children included,
// instead of moving it.
std::vector<Element> one(Element e) {
  std::vector<Element> c;
  c.push_back(std::move(e));
  return c;
}

}  // namespace

Length width_of(const Element& e) {
  return lengths_of(e).first;
}
Length height_of(const Element& e) {
  return lengths_of(e).second;
}

Element container(Element content, ContainerProps props) {
  auto c = one(std::move(content));
  // Must run before the moves on the next line, because it reads the content out of c and writes
  // the result into props.
  make_fluid(props, c);
  return make(std::move(props), std::move(c));
}
Element row(std::vector<Element> children, RowProps props) {
  make_fluid(props, children);
  return make(std::move(props), std::move(children));
}
Element column(std::vector<Element> children, ColumnProps props) {
  make_fluid(props, children);
  return make(std::move(props), std::move(children));
}
// With a shrinking first layer and a filling second one, the stack itself stays Shrink. A stack
// without layers keeps the lengths it was given.
Element stack(std::vector<Element> layers, StackProps props) {
  // Only the first layer sizes the stack.
  if (!layers.empty()) {
    props.width = enclose(props.width, width_of(layers[0]));
    props.height = enclose(props.height, height_of(layers[0]));
  }
  return make(std::move(props), std::move(layers));
}
Element space(Length width, Length height) {
  return make(SpaceProps{width, height});
}
Element text(std::string content, TextProps props) {
  // Braced initializers run left to right, so the span copies props.color before props is moved
  // away.
  return make(TextData{{Span{std::move(content), {}, {}, props.color, false}}, std::move(props)});
}
Element rich_text(std::vector<Span> spans, TextProps props) {
  return make(TextData{std::move(spans), std::move(props)});
}
Element button(Element content, ButtonProps props) {
  auto c = one(std::move(content));
  make_fluid(props, c);
  return make(std::move(props), std::move(c));
}
Element mouse_area(Element content, MouseAreaProps props) {
  return make(std::move(props), one(std::move(content)));
}
Element opaque(Element content, OpaqueProps props) {
  return make(props, one(std::move(content)));
}
Element hover(Element base, Element overlay) {
  // The order matters: event routing takes child 0 as the base and child 1 as the overlay, and
  // lengths_of measures only child 0.
  auto c = one(std::move(base));
  c.push_back(std::move(overlay));
  return make(HoverProps{}, std::move(c));
}
Element tooltip(Element content, Element tip, TooltipProps props) {
  // The tip must stay at index 1, since events, operations and hit tests visit only child 0 of a
  // tooltip.
  auto c = one(std::move(content));
  c.push_back(std::move(tip));
  return make(std::move(props), std::move(c));
}
Element toggler(SwitchProps props) {
  return make(std::move(props));
}
// For a vertical scrollable with Shrink lengths around content that fills both axes, the width
// becomes Fill and the height stays Shrink.
Element scrollable(Element content, ScrollableProps props) {
  // Fluid only across the scrolling direction: along it the content may be endless.
  if (props.direction == ScrollDirection::Vertical && width_of(content).is_fill())
    props.width = enclose(props.width, Fill);
  if (props.direction == ScrollDirection::Horizontal && height_of(content).is_fill())
    props.height = enclose(props.height, Fill);
  // Copied before props is moved into the element. The id is needed on the element as well,
  // because operate hands e.id to the operation.
  std::string id = props.id;
  Element e = make(std::move(props), one(std::move(content)));
  e.id = std::move(id);
  return e;
}
Element svg(SvgSource source, SvgProps props) {
  return make(SvgData{std::move(source), std::move(props)});
}
Element image(Picture picture, ImageProps props) {
  return make(ImageData{std::move(picture), props});
}
Element canvas(std::shared_ptr<const CanvasProgram> program, CanvasProps props) {
  return make(CanvasData{std::move(program), props});
}
// The widget must not be null: lengths_of calls width() and height() on it without a check as soon
// as a parent measures this element.
Element custom(std::shared_ptr<const Widget> widget, std::vector<Element> children) {
  return make(CustomData{std::move(widget)}, std::move(children));
}
Element responsive(std::function<Element(Size)> view) {
  return make(ResponsiveData{std::move(view)});
}
// Leaves the view function empty and fills in the content instead, which is how lengths_of tells
// the two uses of ResponsiveData apart.
Element shared(std::shared_ptr<const Element> content) {
  return make(ResponsiveData{{}, std::move(content)});
}
Element with_id(std::string id, Element element) {
  // Replaces any id already there, including the one scrollable copied from its props; the id
  // inside those props stays as it was.
  element.id = std::move(id);
  return element;
}

}  // namespace toolkit
