#pragma once
// Edits of what a script holds besides its blocks (the title page, the
// character profiles, the writing log) need one helper of their own: keeping
// a title value's emphasis across an edit of its text.
#include <vorlan_core/emphasis.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace vorlan_editor::title {

// The marks of `old_text` moved onto `new_text`, taken as the old text with
// one middle stretch replaced: marks over the common head stay, marks over
// the common tail shift with the change of length.
vorlan_core::emphasis::Marks carry_marks(std::string_view old_text,
                                         const vorlan_core::emphasis::Marks& marks,
                                         std::string_view new_text);

// The place of a standard title key ("Title", "Credit", "Author", "Source",
// "Episode title", "Draft date", "Contact"), in any ASCII case.
std::optional<std::size_t> key_rank(std::string_view key);

}  // namespace vorlan_editor::title
