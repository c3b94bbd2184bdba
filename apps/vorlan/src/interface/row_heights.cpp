#include "interface/row_heights.hpp"

#include <bit>
#include <memory>
#include <unordered_map>

#include <toolkit/ui.hpp>

#include "interface/ui.hpp"

namespace vorlan::ui {
namespace {

constexpr std::size_t kLimit = 32768;

struct Measurer {
  // Laid out as the window lays it out: the interface's face and size by default.
  toolkit::UserInterface ui{toolkit::TextDefaults{std::string(kFigtree), 16}};
  std::unordered_map<std::string, float> heights;
  std::size_t laid_out = 0;
};

Measurer& measurer() {
  thread_local Measurer m;
  return m;
}

float measure(Measurer& m, toolkit::Element e, float width) {
  m.ui.resize({width, 1.0e6f});
  m.ui.rebuild(toolkit::column(toolkit::elements(std::move(e)), {.width = toolkit::Fixed(width)}));
  const auto& root = m.ui.layout();
  return root.children.empty() ? 0 : root.children[0].bounds.height;
}

}  // namespace

float row_height(std::string key, float width, const std::function<toolkit::Element()>& build) {
  key.append(reinterpret_cast<const char*>(&width), sizeof width);
  Measurer& m = measurer();
  if (auto it = m.heights.find(key); it != m.heights.end()) return it->second;
  const float height = measure(m, build(), width);
  ++m.laid_out;
  if (m.heights.size() >= kLimit) m.heights.clear();
  m.heights.emplace(std::move(key), height);
  return height;
}

float laid_out_height(toolkit::Element e, float width) {
  return measure(measurer(), std::move(e), width);
}

std::size_t row_height_cache_size() {
  return measurer().heights.size();
}

std::size_t rows_laid_out() {
  return measurer().laid_out;
}

}  // namespace vorlan::ui
