#pragma once
// Line alternates: keeping the current wording of a line as another version of it, stepping
// through the versions on the page, and the popover's choosing and throwing away.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/app.hpp"

namespace vorlan::alternates {

Task add_alternate(App& app);
// None when the caret's line has no alternates.
std::optional<Task> step_version(App& app, std::int64_t step);
// The line's popover, or a notice when it has no alternates; the caret's line without a target.
Task open_alternates(App& app, std::optional<std::size_t> target);
Task use_version(App& app, std::size_t block, std::size_t version);
Task remove_version(App& app, std::size_t block, std::size_t version);

}  // namespace vorlan::alternates
