// Widget state across rebuilds: a tree node is kept while the element at its
// place has the same tag; an element with an explicit id takes the node of that
// id wherever it was in the previous tree.
#include <typeinfo>
#include <unordered_map>

#include "memo_detail.hpp"
#include "ui_detail.hpp"

namespace toolkit::detail {

std::any initial_state(const Element& e);

namespace {

constexpr std::uint64_t kResponsiveTag = 1 + 17;  // index of ResponsiveData in Props, plus one
static_assert(std::is_same_v<std::variant_alternative_t<17, Props>, ResponsiveData>);

using IdMap = std::unordered_map<std::string, Tree>;

// What the element's own widget may act on besides the pointer (Tree::hears).
std::uint8_t own_hearing(const Element& e, const Tree& tree) {
  return std::visit(
      Overloaded{
          [](const CanvasData&) { return kHearsAll; },
          [](const CustomData& c) {
            return dynamic_cast<const QuietWidget*>(c.widget.get()) ? std::uint8_t(0) : kHearsAll;
          },
          // What it shows is known once it is built; until then, everything.
          [&](const ResponsiveData&) {
            return tree.children.size() == 1 ? std::uint8_t(0) : kHearsAll;
          },
          [](const MouseAreaProps&) { return kHearsHover; },
          [](const ScrollableProps& p) { return p.on_scroll ? kHearsHover : std::uint8_t(0); },
          // A button left pressed when its message went away is let go by the next event.
          [&](const ButtonProps& p) {
            const auto* state = std::any_cast<ButtonState>(&tree.state);
            return !p.on_press && state && state->pressed ? kHearsAll : std::uint8_t(0);
          },
          [](const auto&) { return std::uint8_t(0); },
      },
      e.props);
}

// Responsive nodes reconcile their content themselves, during layout.
void collect_ids(Tree& tree, IdMap& ids) {
  if (tree.tag == kResponsiveTag) return;
  for (auto& child : tree.children) {
    collect_ids(child, ids);
    if (!child.id.empty()) {
      std::string id = child.id;
      ids.try_emplace(std::move(id), std::move(child));
      child = Tree{};
    }
  }
}

void reconcile_node(Tree& tree, const Element& e, IdMap& ids) {
  const std::uint64_t tag = tag_of(e);
  if (!e.id.empty()) {
    if (auto it = ids.find(e.id); it != ids.end() && it->second.tag == tag) {
      tree = std::move(it->second);
      ids.erase(it);
    } else if (tree.tag != tag || tree.id != e.id) {
      tree = make_tree(e);
      return;
    }
  } else if (tree.tag != tag || !tree.id.empty()) {
    tree = Tree{};
    tree.tag = tag;
    tree.state = initial_state(e);
  }
  if (auto* c = std::get_if<CustomData>(&e.props)) c->widget->diff(tree);
  if (tag == kResponsiveTag) {
    if (const auto& content = std::get<ResponsiveData>(e.props).content) show_kept(tree, content);
    hear(tree, e);
    return;
  }
  tree.children.resize(e.children.size());
  for (std::size_t i = 0; i < e.children.size(); ++i)
    reconcile_node(tree.children[i], e.children[i], ids);
  hear(tree, e);
}

}  // namespace

void hear(Tree& tree, const Element& e) {
  std::uint8_t hears = own_hearing(e, tree);
  for (const Tree& child : tree.children) hears |= child.hears;
  tree.hears = hears;
}

void show_kept(Tree& tree, const std::shared_ptr<const Element>& content) {
  auto* s = std::any_cast<ResponsiveState>(&tree.state);
  if (!s || !s->kept) {
    tree.state = ResponsiveState{.kept = true};
    s = std::any_cast<ResponsiveState>(&tree.state);
    tree.children.clear();
  }
  if (tree.children.size() != 1) {
    tree.children = {make_tree(*content)};
  } else if (s->content == content) {
    return;
  } else {
    reconcile(tree.children[0], *content);
  }
  s->content = content;
  s->limits.reset();
  s->drawing.reset();
}

std::uint64_t tag_of(const Element& e) {
  if (auto* c = std::get_if<CustomData>(&e.props)) return c->widget->tag();
  if (auto* c = std::get_if<CanvasData>(&e.props)) return typeid(*c->program).hash_code();
  return 1 + e.props.index();
}

std::any initial_state(const Element& e) {
  if (auto* c = std::get_if<CustomData>(&e.props)) return c->widget->state();
  if (auto* c = std::get_if<CanvasData>(&e.props)) return c->program->state();
  if (std::holds_alternative<ScrollableProps>(e.props)) return ScrollState{};
  if (std::holds_alternative<ButtonProps>(e.props)) return ButtonState{};
  if (std::holds_alternative<MouseAreaProps>(e.props)) return MouseAreaState{};
  return {};
}

Tree make_tree(const Element& e) {
  Tree tree;
  tree.tag = tag_of(e);
  tree.id = e.id;
  tree.state = initial_state(e);
  if (tree.tag == kResponsiveTag) {
    if (const auto& content = std::get<ResponsiveData>(e.props).content) show_kept(tree, content);
    hear(tree, e);
    return tree;
  }
  tree.children.reserve(e.children.size());
  for (const auto& child : e.children) tree.children.push_back(make_tree(child));
  hear(tree, e);
  return tree;
}

void reconcile(Tree& tree, const Element& e) {
  IdMap ids;
  collect_ids(tree, ids);
  reconcile_node(tree, e, ids);
}

}  // namespace toolkit::detail

namespace toolkit {
std::uint64_t Widget::tag() const {
  return typeid(*this).hash_code();
}
}  // namespace toolkit
