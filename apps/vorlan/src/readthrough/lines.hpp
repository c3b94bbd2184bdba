#pragma once
// Spoken lines: the part of a script that a read-through says aloud, one entry per block that
// makes a sound, with the text exactly as it is sent to the speech service. Pure.
#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorlan_core::script {
struct Script;
}

namespace vorlan::readthrough::lines {

struct Narrator {
  friend bool operator==(const Narrator&, const Narrator&) = default;
};
struct Character {
  std::string name;  // canonical and upper-cased
  friend bool operator==(const Character&, const Character&) = default;
};
using Speaker = std::variant<Narrator, Character>;

// The block index of a line that comes from no block (the voice test).
inline constexpr std::size_t kNoBlock = std::numeric_limits<std::size_t>::max();

struct Line {
  std::string text;  // cleaned by `spoken`
  Speaker speaker;
  std::size_t block = kNoBlock;
  bool rtl = false;  // the text's base direction is right to left
  friend bool operator==(const Line&, const Line&) = default;
};
std::ostream& operator<<(std::ostream& out, const Line& line);

// The spoken lines of blocks `from` up to `to` (clamped to the script); reading that starts
// inside a speech keeps the voice of its cue.
std::vector<Line> lines(const vorlan_core::script::Script& script, std::size_t from,
                        std::size_t to);

// The text without direction marks and isolate controls, its white-space runs made single
// spaces, trimmed.
std::string spoken(std::string_view text);

}  // namespace vorlan::readthrough::lines
