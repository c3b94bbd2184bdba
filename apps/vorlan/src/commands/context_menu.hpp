#pragma once
// The right-click menu of the pages: which rows it offers where the caret stands, opening it at
// the pressed point, its panel and placement, and the clipboard rows it starts with.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <vorlan_core/element.hpp>

#include "app/app.hpp"

namespace vorlan::context {

// The line icons of the rows, drawn 20 × 20 by the view.
enum class Icon : std::uint8_t {
  Scissors,
  Copy,
  Clipboard,
  Note,
  Columns,
  Pencil,
  Sun,
  Bookmark,
  Rings,
  Bubble,
  Arrows,
  ChevronRight,
  ChevronLeft,
  Person,
  ChevronUp,
  ChevronDown,
  Skip,
  Magnifier,
  Sparkles,
  Lines,
  Speaker,
};

namespace row {
struct Item {
  std::string label;
  std::optional<std::string> keys;  // "Ctrl " and the shortcut's glyphs
  std::optional<Message> message;   // none: shown but cannot be chosen
  std::optional<Icon> icon;
  bool ticked = false;
};
struct Styles {
  bool bold = false;
  bool italic = false;
  bool underline = false;
};
struct Rule {};
}  // namespace row
using Row = std::variant<row::Item, row::Styles, row::Rule>;

// The whole menu for the caret's place, groups joined by rules.
std::vector<Row> context_rows(const App& app);
// At most two kinds that block `i` looks like but is not.
std::vector<vorlan_core::element::ElementKind> suggested_kinds(
    const vorlan_core::script::Script& script, std::size_t i);
std::optional<Icon> icon_of(const Message& message);

// A right press on page `page` at a point in page points.
Task open_context_menu(App& app, PagePoint at);
// The same menu opened from the keyboard (the Menu key, Shift+F10): below the caret, the
// selection kept, its first row highlighted.
Task open_context_menu_at_caret(App& app);
// 0 cut, 1 copy, 2 paste.
Task clip(App& app, std::uint8_t action);

// Where the 272-pixel menu stands in a layer of width w and height v, for a pressed point in
// that layer and the menu's estimated height h.
toolkit::Point menu_origin(bool urdu, float pressed_x, float pressed_y, float w, float v, float h);
// 12 and then 30 per item, 32 per emphasis row, 9 per rule.
float height_estimate(const std::vector<Row>& rows);

}  // namespace vorlan::context
