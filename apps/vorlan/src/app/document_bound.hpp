#pragma once
// Answers that arrive later (a dialog's choice, a background task's result) tied to the document
// they were asked for, so that one asked for a document since replaced lands nowhere.
#include <cstdint>
#include <utility>

#include "app/message.hpp"

namespace vorlan {

// The message wrapped for the document counted `document` (App::document_count).
inline Message bound_to(std::uint64_t document, Message message) {
  return Message::for_document(DocumentBound{document, Boxed(std::move(message))});
}

}  // namespace vorlan
