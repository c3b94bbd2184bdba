#pragma once
// The rows of the production report: one per scene (label, heading parts,
// cast, inside or outside, day or night) and one per speaking character.
// Plain values; nothing here formats text for display.
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_core::lang {
struct Vocabulary;
}
namespace vorlan_core::script {
struct Script;
}

namespace vorlan_core::report {

// The time of day of a scene.
enum class Light : std::uint8_t { Day = 0, Night = 1, Other = 2 };
// Where a scene plays.
enum class Setting : std::uint8_t { Interior = 0, Exterior = 1, Both = 2, Other = 3 };

// By the heading's time part; night is tested before day, the writer's own
// words before the built-in ones.
Light light_of_in(std::string_view heading, const lang::Vocabulary& words);
// By the heading's prefix, without its trailing full stops.
Setting setting_of_in(std::string_view heading, const lang::Vocabulary& words);

struct SceneRow {
  std::string label;              // Western digits
  std::string prefix;             // as typed; empty when the text is no heading
  std::string location;           // as typed; the whole trimmed text when it is no heading
  std::string time;               // as typed; empty when there is none
  std::vector<std::string> cast;  // the scene's speakers
  std::uint64_t heading = 0;      // block index
  Light light = Light::Other;
  Setting setting = Setting::Other;
  friend bool operator==(const SceneRow&, const SceneRow&) = default;
};

struct CastRow {
  std::string name;          // canonical
  std::uint64_t scenes = 0;  // rows whose cast holds the name
  std::uint64_t speeches = 0;
  std::uint64_t words = 0;
  friend bool operator==(const CastRow&, const CastRow&) = default;
};

// One row per SceneHeading block, in order.
std::vector<SceneRow> scenes(const script::Script& script);
// In the order of `stats::characters`; `rows` is normally `scenes(script)`.
std::vector<CastRow> cast(const script::Script& script, std::span<const SceneRow> rows);

std::ostream& operator<<(std::ostream& out, Light value);
std::ostream& operator<<(std::ostream& out, Setting value);
std::ostream& operator<<(std::ostream& out, const SceneRow& value);
std::ostream& operator<<(std::ostream& out, const CastRow& value);

}  // namespace vorlan_core::report
