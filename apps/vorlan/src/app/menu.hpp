#pragma once
// The items of an application menu, as `Message::MenuAction` carries them.
#include <string_view>
#include <variant>

#include "commands/commands.hpp"

namespace vorlan::menu {

struct Command {  // runs a command code
  commands::Code code;
  friend bool operator==(const Command&, const Command&) = default;
};
struct SaveAs {
  friend bool operator==(const SaveAs&, const SaveAs&) = default;
};
struct Key {  // replays a shortcut: the key with Ctrl, and Shift when set
  std::string_view key;
  bool shift = false;
  friend bool operator==(const Key&, const Key&) = default;
};
struct CommandBar {
  friend bool operator==(const CommandBar&, const CommandBar&) = default;
};
// The maker's web site.
struct Website {
  friend bool operator==(const Website&, const Website&) = default;
};
// Closing the window, through the unsaved-changes check.
struct CloseWindow {
  friend bool operator==(const CloseWindow&, const CloseWindow&) = default;
};

using Action = std::variant<Command, SaveAs, Key, CommandBar, Website, CloseWindow>;

}  // namespace vorlan::menu
