#pragma once
// A two-block script, the last words a .vorlan file holds, and typing at the script's end: what
// the tests of files written over, locked and linked share, with the automatic copy run at once.
#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <vorlan_store/serial.hpp>

#include "../page/page_input_support.hpp"

namespace vorlan::test {

inline vorlan_core::script::Script script_saying(std::string text) {
  using vorlan_core::element::ElementKind;
  vorlan_core::script::Script s;
  s.blocks = {vorlan_core::script::Block::make(ElementKind::SceneHeading, "INT. KITCHEN - NIGHT"),
              vorlan_core::script::Block::make(ElementKind::Action, std::move(text))};
  return s;
}

// The text of the last block of the document in the file; empty when it does not open.
inline std::string text_in(const std::filesystem::path& file) {
  const auto loaded = vorlan_store::load_serial(file);
  return loaded ? loaded->script.blocks.back().text : "";
}

// Types the text at the end of the script's last block, key by key.
inline void type_at_end(App& app, std::string_view text) {
  const auto last = app.editor.script.blocks.size() - 1;
  app.editor.set_focus(last, app.editor.script.blocks[last].text.size(), false);
  type(app, text);
}

// The automatic copy as the timer makes it, its work run here and its answer handed back.
inline void copy_now(App& app) {
  Task task = app.update(Message::autosave_tick());
  const auto* work = task.get<Task::Perform>();
  ASSERT_NE(work, nullptr);
  auto result = work->work();
  ASSERT_TRUE(result);
  app.update(std::move(*result));
}

}  // namespace vorlan::test
