#pragma once
// The writers the power-cut test puts under the recorder, each with the state it starts from and
// the content it writes; shared by the writer program and the test that checks its records.
#include <vorlan_core/script.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan::cut {

enum class Store : std::uint8_t { None, Script, Versions };

struct Case {
  std::string_view name;
  std::string_view file;  // the target, inside the folder
  bool starts_with_file;  // the target holds the old content before the write
  Store store;            // how the target reads: bytes, a script, or a script's versions
};

inline constexpr Case kCases[] = {
    {"first-save", "doc.vorlan", false, Store::Script},
    {"in-place", "doc.vorlan", true, Store::Script},
    {"save-as", "doc.vorlan", true, Store::Script},
    {"version", "doc.vorlan", true, Store::Versions},
    {"pdf", "out.pdf", true, Store::None},    // PDF and the CSV breakdown
    {"bytes", "out.fdx", true, Store::None},  // Fountain, Final Draft, Word and plain text
    {"bytes-new", "out.docx", false, Store::None},
};

// A writer that truncates the target and writes it where it stands, without a sync: the test's
// own check that the model catches what it should.
inline constexpr Case kCareless{"careless", "out.txt", true, Store::None};

inline vorlan_core::script::Script script_of(std::string_view word, std::size_t blocks) {
  using vorlan_core::element::ElementKind;
  vorlan_core::script::Script s;
  s.blocks.push_back(
      vorlan_core::script::Block::make(ElementKind::SceneHeading, "INT. ROOM - DAY"));
  for (std::size_t i = 0; i < blocks; ++i)
    s.blocks.push_back(vorlan_core::script::Block::make(
        ElementKind::Action,
        std::string(word) + " " + std::to_string(i) + " " + std::string(300, word.front())));
  return s;
}
inline vorlan_core::script::Script old_script() {
  return script_of("OLD", 4);
}
inline vorlan_core::script::Script new_script() {
  return script_of("NEW", 16);  // pages more than the old one
}
inline std::string old_bytes() {
  return "OLD " + std::string(6000, 'o');
}
inline std::string new_bytes() {
  return "NEW " + std::string(20000, 'n');
}

}  // namespace vorlan::cut
