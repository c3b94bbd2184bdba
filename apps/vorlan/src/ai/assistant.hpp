#pragma once
// The assistant's handlers: the messages 185 to 192 (the key, the model list and setting, a
// run and its answer) and the two starts of background requests.
#include <string>

#include <toolkit/task.hpp>

#include "ai/ai.hpp"
#include "app/message.hpp"

namespace vorlan {
struct App;
}
namespace vorlan::i18n {
struct Strings;
}

namespace vorlan::ai {

// Any message of the assistant's range.
toolkit::Task<Message> ai_run(App& app, Message message);
// Reads the key when needed and fetches the model list when it was never fetched or failed for
// want of a connection.
toolkit::Task<Message> ai_wake(App& app);

// The text of a service failure in the interface's language.
std::string error_text(const i18n::Strings& strings, const gemini::Error& error);

}  // namespace vorlan::ai
