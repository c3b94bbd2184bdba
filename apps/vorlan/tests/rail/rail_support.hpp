#pragma once
// Small scripts for the rail's tests, written as (kind, text) lines.
#include <initializer_list>
#include <string>
#include <utility>

#include <vorlan_core/script.hpp>

#include "../page/page_input_support.hpp"
#include "page/aftermath.hpp"

namespace vorlan::test {

using vorlan_core::script::ElementKind;

inline vorlan_core::script::Script script_of(
    std::initializer_list<std::pair<ElementKind, std::string>> lines) {
  vorlan_core::script::Script s;
  for (const auto& [kind, text] : lines)
    s.blocks.push_back(vorlan_core::script::Block::make(kind, text));
  return s;
}

// Scenes A, B, C, ... each a heading and one action line.
inline vorlan_core::script::Script lettered_scenes(std::size_t n) {
  vorlan_core::script::Script s;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string letter(1, char('A' + i));
    s.blocks.push_back(vorlan_core::script::Block::make(ElementKind::SceneHeading,
                                                        "INT. ROOM " + letter + " - DAY"));
    s.blocks.push_back(
        vorlan_core::script::Block::make(ElementKind::Action, "Action " + letter + "."));
  }
  return s;
}

// The letters of the scenes in script order.
inline std::string scene_order(const App& app) {
  std::string order;
  for (const auto& scene : app.editor.script.scenes()) order += scene.heading[10];
  return order;
}

// Installed and laid out, with the scene positions built.
inline void install_laid_out(App& app, vorlan_core::script::Script script) {
  install(app, std::move(script));
  editing::relayout(app);
}

}  // namespace vorlan::test
