// The element builders.
#include <toolkit/element.hpp>

namespace toolkit {
namespace {
Element make(Props props, std::vector<Element> children = {}) {
  return Element{std::move(props), std::move(children), {}};
}
}  // namespace

Element container(Element content, ContainerProps props) {
  std::vector<Element> c;
  c.push_back(std::move(content));
  return make(std::move(props), std::move(c));
}
Element row(std::vector<Element> children, RowProps props) {
  return make(std::move(props), std::move(children));
}
Element column(std::vector<Element> children, ColumnProps props) {
  return make(std::move(props), std::move(children));
}
Element stack(std::vector<Element> layers, StackProps props) {
  return make(std::move(props), std::move(layers));
}
Element space(Length width, Length height) {
  return make(SpaceProps{width, height});
}
Element text(std::string content, TextProps props) {
  return make(TextData{{Span{std::move(content), {}, {}, props.color, false}}, std::move(props)});
}
Element rich_text(std::vector<Span> spans, TextProps props) {
  return make(TextData{std::move(spans), std::move(props)});
}
Element button(Element content, ButtonProps props) {
  std::vector<Element> c;
  c.push_back(std::move(content));
  return make(std::move(props), std::move(c));
}
Element mouse_area(Element content, MouseAreaProps props) {
  std::vector<Element> c;
  c.push_back(std::move(content));
  return make(std::move(props), std::move(c));
}
Element opaque(Element content) {
  std::vector<Element> c;
  c.push_back(std::move(content));
  return make(OpaqueProps{}, std::move(c));
}
Element hover(Element base, Element overlay) {
  std::vector<Element> c;
  c.push_back(std::move(base));
  c.push_back(std::move(overlay));
  return make(HoverProps{}, std::move(c));
}
Element tooltip(Element content, Element tip, TooltipProps props) {
  std::vector<Element> c;
  c.push_back(std::move(content));
  c.push_back(std::move(tip));
  return make(std::move(props), std::move(c));
}
Element toggler(SwitchProps props) {
  return make(std::move(props));
}
Element scrollable(Element content, ScrollableProps props) {
  std::string id = props.id;
  std::vector<Element> c;
  c.push_back(std::move(content));
  Element e = make(std::move(props), std::move(c));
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
Element custom(std::shared_ptr<const Widget> widget, std::vector<Element> children) {
  return make(CustomData{std::move(widget)}, std::move(children));
}
Element responsive(std::function<Element(Size)> view) {
  return make(ResponsiveData{std::move(view)});
}
Element with_id(std::string id, Element element) {
  element.id = std::move(id);
  return element;
}

}  // namespace toolkit
