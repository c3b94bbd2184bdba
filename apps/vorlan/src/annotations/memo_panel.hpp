#pragma once
// The card of the three free-text popovers (scene note, comments, character profile): a title
// with its icon, the text area, a hint, and one optional element under the hint. The area's face
// and size follow the direction of the text already typed, so an Urdu note is edited in the
// Arabic face even under the English interface.
#include <optional>
#include <string>
#include <string_view>

#include <toolkit/element.hpp>
#include <toolkit/svg.hpp>

#include "app/app.hpp"

namespace vorlan::view {

struct Memo {
  std::string title;
  toolkit::SvgSource icon;
  const area::Content* content = nullptr;
  std::string_view id;
  std::string_view placeholder;
  Message (*on_edit)(TextAction) = nullptr;
  std::string_view hint;
  std::optional<Element> extra;
  bool beside_rail = false;  // on the rail's side of the window instead of the trailing side
};

// The text area's look for a text under an interface direction.
struct MemoLook {
  bool rtl = false;
  bool arabic_face = false;  // the interface's Arabic face rather than Figtree
  float size = 13;
  float line_height = 2.2f;  // relative to the size
};
MemoLook memo_look(std::string_view text, bool urdu_interface);

// Where the card stands: on the reading-start side (the rail's) with that inset, or on the end
// side; and its top inset.
struct MemoPlace {
  bool start = false;
  float offset = 0;
  float top = 52;
};
MemoPlace memo_place(const App& app, bool beside_rail);

Element memo_panel(const App& app, Memo memo);

}  // namespace vorlan::view
