#pragma once
// The comparison screen's state: a saved version set beside the open script, paragraph by
// paragraph. The rows are worked out once, when the screen opens; the current side of each row
// is drawn from the script as it is at every frame.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <vorlan_core/diff.hpp>
#include <vorlan_core/script.hpp>

namespace vorlan::compare {

// The scene heading under which the following changes lie, as stored; empty before the first.
struct Heading {
  std::string text;
  friend bool operator==(const Heading&, const Heading&) = default;
};
// One rewritten, cut or new paragraph.
struct Change {
  vorlan_core::diff::Row row;
  friend bool operator==(const Change&, const Change&) = default;
};
using Item = std::variant<Heading, Change>;

struct Compare {
  std::string label;         // as the open versions list names it; empty when not listed
  std::int64_t created = 0;  // the version's saving time, Unix seconds; 0 when not listed
  std::int64_t id = 0;       // the version's id in the store
  vorlan_core::script::Script old;
  std::vector<Item> items;
  std::array<std::uint64_t, 3> counts{};  // rewritten, new and cut paragraphs

  static Compare make(std::int64_t id, std::string label, std::int64_t created,
                      vorlan_core::script::Script old,
                      std::span<const vorlan_core::script::Block> current);
};

}  // namespace vorlan::compare
