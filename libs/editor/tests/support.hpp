/*
 * Gives the editor tests short builders for blocks, scripts and selections, and an editor whose
 * time is under their control. Fixture installs its ManualClock in the editor as a closure, so
 * advancing the clock changes what the editor reads next. The free functions are inline so that
 * several test sources can include them and still link.
 */
#pragma once
// Small scripts and a hand-driven clock for the editor's tests.
#include <vorlan_editor/editor.hpp>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <utility>

namespace vorlan_editor::testing {

using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;
using vorlan_core::script::Script;

inline Block block(ElementKind kind, std::string text) {
  return Block::make(kind, std::move(text));
}

inline Script script_of(std::vector<Block> blocks) {
  Script s;
  s.blocks = std::move(blocks);
  return s;
}

// Time moves only when a test says so.
struct ManualClock {
  // Shared with each closure from clock(), which captures the pointer and not this, so a closure
  // stays valid even after the ManualClock is gone.
  std::shared_ptr<history::Instant> now = std::make_shared<history::Instant>();
  history::Clock clock() const {
    return [now = now] { return *now; };
  }
  void advance(std::chrono::nanoseconds by) { *now += by; }
};

// An editor over `blocks` with a clock the test drives.
struct Fixture {
  ManualClock time;
  Editor editor;
  explicit Fixture(std::vector<Block> blocks) : editor(script_of(std::move(blocks))) {
    editor.clock = time.clock();
  }
  // Throws on an index past the end. An edit that adds or removes blocks can leave the reference
  // dangling.
  const Block& at(std::size_t i) const { return editor.script.blocks.at(i); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& b : editor.script.blocks) out.push_back(b.text);
    return out;
  }
  std::vector<ElementKind> kinds() const {
    std::vector<ElementKind> out;
    for (const auto& b : editor.script.blocks) out.push_back(b.kind);
    return out;
  }
};

inline Selection sel(std::size_t ab, std::size_t ao, std::size_t fb, std::size_t fo) {
  return {{ab, ao}, {fb, fo}};
}
inline Selection caret(std::size_t b, std::size_t o) {
  return Selection::caret({b, o});
}

}  // namespace vorlan_editor::testing

namespace vorlan_core::script {
// GoogleTest finds this by argument-dependent lookup, so it must sit in Block's own namespace.
inline void PrintTo(const Block& b, std::ostream* out) {
  *out << b;
}
}  // namespace vorlan_core::script
