#pragma once
// The comments panel's handlers.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "app/app.hpp"

namespace vorlan::comments {

// Opens the panel on the caret's line, quoting the selection when it lies inside one line.
Task add_comment(App& app);
// Opens the panel on (block, quote), or on the caret's line with an empty quote.
Task open_comments(App& app, std::optional<std::pair<std::size_t, std::string>> target);
// Loads an existing comment into the text area for rewriting.
Task edit_comment(App& app, std::size_t block, std::size_t comment);
Task edit_comment_text(App& app, const TextAction& action);
Task post_comment(App& app);
Task go_to_comment(App& app, std::size_t block);
Task delete_comment(App& app, std::size_t block, std::size_t comment);
Task toggle_resolved(App& app, std::size_t block, std::size_t comment, bool resolved);
Task show_resolved(App& app, bool show);

}  // namespace vorlan::comments
