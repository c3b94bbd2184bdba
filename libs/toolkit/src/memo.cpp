// The memo element. Its layout and reconciling are in layout.cpp and tree.cpp.
#include <toolkit/memo.hpp>

#include <bit>
#include <typeinfo>

#include "memo_detail.hpp"

namespace toolkit {

Element memo(std::uint64_t key, Element content) {
  // Both lengths are read from the content here, before it is moved into the children below.
  auto widget =
      std::make_shared<const detail::MemoWidget>(key, width_of(content), height_of(content));
  std::vector<Element> children;
  children.push_back(std::move(content));
  return custom(std::move(widget), std::move(children));
}

MemoKey& MemoKey::add(std::uint64_t v) {
  // The old value goes into the product, so the order of the calls matters to the key.
  value = (value ^ v) * 0x9E3779B97F4A7C15ull;
  value ^= value >> 29;
  return *this;
}

MemoKey& MemoKey::add(float v) {
  // The bits are hashed, not the number: 0.0f and -0.0f compare equal but add different words.
  return add(std::uint64_t(std::bit_cast<std::uint32_t>(v)));
}

MemoKey& MemoKey::add(std::string_view s) {
  // With the length first, "ab" then "c" adds other words than "a" then "bc".
  add(std::uint64_t(s.size()));
  std::uint64_t word = 0;
  std::size_t n = 0;
  for (const char c : s) {
    word = (word << 8) | std::uint8_t(c);
    // Nine bytes add two words: eight here, the ninth after the loop.
    if (++n == 8) add(word), word = 0, n = 0;
  }
  if (n > 0) add(word);
  return *this;
}

namespace detail {

std::uint64_t MemoWidget::tag() const {
  return typeid(MemoWidget).hash_code();
}

const MemoWidget* memo_of(const Element& e) {
  const auto* c = std::get_if<CustomData>(&e.props);
  if (!c || !c->widget) return nullptr;
  return dynamic_cast<const MemoWidget*>(c->widget.get());
}

}  // namespace detail
}  // namespace toolkit
