#pragma once
// The icon of each command in the command bar's rows.
#include <toolkit/svg.hpp>

#include "commands/commands.hpp"

namespace vorlan::view {

const toolkit::SvgSource& command_icon(const commands::Code& code);

}  // namespace vorlan::view
