// The assistant's handlers. A run reads the paragraph (or the selection inside it), builds the
// prompt and sends it on a thread of its own; the answer replaces exactly the text that was
// sent, or for "continue" follows the paragraph, as one undoable edit, and only when that text
// is still there byte for byte.
#include "ai/assistant.hpp"

#include <vorlan_core/text.hpp>

#include "ai/background.hpp"
#include "ai/texts.hpp"
#include "app/app.hpp"
#include "interface/strings/strings.hpp"
#include "page/aftermath.hpp"
#include "platform/service_key.hpp"

namespace vorlan::ai {
namespace {

using Tag = Message::Tag;
namespace text = vorlan_core::text;

const i18n::Strings& strings_of(const App& app) {
  return i18n::strings_for(app.ui_language);
}

void notice(App& app, std::string_view message, bool ok) {
  app.toast(std::string(message), std::nullopt, ok);
}

void notice(App& app, const Said& said, bool ok) {
  notice(app, said.in(app.is_urdu()), ok);
}

// A notice of work still going on: neither done nor failed.
void working(App& app, std::string_view message) {
  notice(app, message, true);
  app.toast_shown->info = true;
}

vorlan::Task fetch_models(App& app, std::string key) {
  app.ai.models = Loading{};
  return background<Message>(
      [key = std::move(key), endpoint = app.ai.endpoint] { return gemini::models(key, endpoint); },
      [](AiModelList list) { return Message::ai_models(std::move(list)); });
}

// Whether the words a request was made of still stand where they stood, in the document and
// episode it was asked in.
bool still_there(const App& app, const Pending& pending) {
  const auto& blocks = app.editor.script.blocks;
  if (pending.document != app.document_count || pending.block >= blocks.size()) return false;
  const std::string_view text = blocks[pending.block].text;
  return pending.start <= pending.end && pending.end <= text.size() &&
         text::is_boundary(text, pending.start) && text::is_boundary(text, pending.end) &&
         text.substr(pending.start, pending.end - pending.start) == pending.text;
}

// The prompt for the words of a request, read from where they stand.
std::pair<std::string, float> prompt_of(const App& app, const Pending& pending) {
  const auto& script = app.editor.script;
  const auto& block = script.blocks[pending.block];
  const auto who = speaker(script, pending.block);
  const std::string scene =
      pending.task == Task::Continue ? context(script, pending.block) : std::string();
  return prompt(pending.task, pending.text, block.kind, who, scene);
}

// Sends the request for those words with the model the list and the setting give.
vorlan::Task send(App& app, const std::string& key, Pending pending) {
  Ai& ai = app.ai;
  const auto* list = std::get_if<Loaded>(&ai.models);
  const auto model = list ? gemini::pick(list->models, ai.model) : std::nullopt;
  if (!model) {
    ai.pending.reset();
    notice(app, strings_of(app).ai_no_model, false);
    return vorlan::Task::none();
  }
  auto [asked, heat] = prompt_of(app, pending);
  const std::uint64_t request = pending.request;
  ai.pending = std::move(pending);
  working(app, strings_of(app).gemini_is_writing);
  return background<Message>(
      [key, name = model->name, asked = std::move(asked), heat, endpoint = ai.endpoint] {
        return gemini::generate(key, name, kSystemInstruction, asked, heat, endpoint);
      },
      [request](AiAnswer answer) {
        return Message::ai_done(AiReply{request, std::move(answer)});
      });
}

vorlan::Task run(App& app, Task task) {
  Ai& ai = app.ai;
  const auto key = ai.load_key();
  if (!key) {
    app.close_overlays();
    app.ai_settings_open = true;
    // A request, not a result: no success mark.
    notice(app, said::kAddKey, true);
    app.toast_shown->info = true;
    return vorlan::Task::batch({ai_wake(app), vorlan::Task::focus("ai-key")});
  }
  if (ai.pending) {
    working(app, said::kStillWriting.in(app.is_urdu()));
    return vorlan::Task::none();
  }
  const auto& script = app.editor.script;
  const auto start = app.editor.selection.start();
  const auto end = app.editor.selection.end();
  if (start.block != end.block) {
    notice(app, said::kOneParagraph, false);
    return vorlan::Task::none();
  }
  if (start.block >= script.blocks.size()) return vorlan::Task::none();
  const auto& block = script.blocks[start.block];
  std::size_t from = 0;
  std::size_t to = block.text.size();
  if (start != end && task != Task::Continue) {
    from = std::min(start.offset, to);
    to = std::min(end.offset, to);
  }
  std::string sent;
  if (text::is_boundary(block.text, from) && text::is_boundary(block.text, to))
    sent = block.text.substr(from, to - from);
  if (task != Task::Continue && text::trim(sent).empty()) {
    notice(app, said::kNoWords, false);
    return vorlan::Task::none();
  }
  Pending request{sent, start.block, from, to, task, app.document_count, ++ai.requests};

  if (std::holds_alternative<Loaded>(ai.models)) return send(app, *key, std::move(request));
  if (std::holds_alternative<NotYet>(ai.models)) {
    // The request is under way from here: it waits for the list, as exactly these words.
    ai.pending = std::move(request);
    ai.after_models = task;
    return fetch_models(app, *key);
  }
  if (std::holds_alternative<Loading>(ai.models)) {
    working(app, said::kStillWriting.in(app.is_urdu()));
    return vorlan::Task::none();
  }
  notice(app, error_text(strings_of(app), std::get<Failed>(ai.models).error), false);
  return vorlan::Task::none();
}

vorlan::Task done(App& app, AiReply reply) {
  Ai& ai = app.ai;
  // An answer to a request given up (its key removed, say) is not the answer to the one pending.
  if (!ai.pending || ai.pending->request != reply.request) return vorlan::Task::none();
  const Pending pending = std::move(*ai.pending);
  ai.pending.reset();
  AiAnswer& answer = reply.answer;
  if (!answer) {
    if (std::holds_alternative<gemini::BadKey>(answer.error())) ai.models = Failed{answer.error()};
    notice(app, error_text(strings_of(app), answer.error()), false);
    return vorlan::Task::none();
  }
  const std::string_view written = text::trim(*answer);
  if (written.empty()) {
    notice(app, strings_of(app).ai_no_answer, false);
    return vorlan::Task::none();
  }
  auto& editor = app.editor;
  // The answer belongs to the document and episode it was asked in, whatever stands there now.
  if (!still_there(app, pending)) {
    notice(app, said::kTextChanged, false);
    return vorlan::Task::none();
  }
  const auto was = editing::before(app);
  if (pending.task == Task::Continue) {
    auto paragraphs = beats(written);
    if (paragraphs.empty()) {
      notice(app, strings_of(app).ai_no_answer, false);
      return vorlan::Task::none();
    }
    editor.insert_blocks_after(pending.block, std::move(paragraphs));
  } else {
    editor.replace_text(pending.block, pending.start, pending.end, written);
  }
  notice(app, strings_of(app).ai_done, true);
  return editing::after_change(app, was);
}

vorlan::Task save_key(App& app) {
  Ai& ai = app.ai;
  const std::string candidate(text::trim(ai.key_draft));
  const bool urdu = app.is_urdu();
  if (!gemini::plausible_key(candidate)) {
    ai.key_error = std::string(said::kNotAKey.in(urdu));
    return vorlan::Task::none();
  }
  const auto kept = store::save_key(candidate);
  if (!kept) {
    if (!service_key::kept_for_run(kept.error())) {
      ai.key_error = std::string(said::kNotKept.in(urdu)) + ": " + kept.error();
      return vorlan::Task::none();
    }
    // Without a keyring the key serves this run from memory, never written anywhere.
    notice(app, i18n::key_kept_for_run(urdu, kept.error() == service_key::kNoKeyring), false);
  }
  ai.key_for_run = !kept;
  ai.stored = candidate;
  ai.key_draft.clear();
  ai.key_error.reset();
  ai.models = NotYet{};
  return ai_wake(app);
}

vorlan::Task models_arrived(App& app, AiModelList list) {
  Ai& ai = app.ai;
  if (list)
    ai.models = Loaded{std::move(*list)};
  else
    ai.models = Failed{std::move(list.error())};
  if (!ai.after_models) return vorlan::Task::none();
  ai.after_models.reset();
  if (!ai.pending) return vorlan::Task::none();  // the key was removed meanwhile
  Pending waiting = std::move(*ai.pending);
  ai.pending.reset();
  // Only the words asked about go out: never what stands at the caret now, nor another script's.
  const auto key = ai.key();
  if (!key) {
    notice(app, said::kAddKey, false);
    return vorlan::Task::none();
  }
  if (!still_there(app, waiting)) {
    notice(app, said::kTextChanged, false);
    return vorlan::Task::none();
  }
  if (const auto* failed = std::get_if<Failed>(&ai.models)) {
    notice(app, error_text(strings_of(app), failed->error), false);
    return vorlan::Task::none();
  }
  return send(app, *key, std::move(waiting));
}

}  // namespace

std::string error_text(const i18n::Strings& strings, const gemini::Error& error) {
  // The error's alternatives stand in the table's order.
  static_assert(std::variant_size_v<gemini::Error> ==
                static_cast<std::size_t>(i18n::AiError::Other) + 1);
  std::string_view message;
  if (const auto* other = std::get_if<gemini::Other>(&error)) message = other->message;
  return strings.ai_error(static_cast<i18n::AiError>(error.index()), message);
}

vorlan::Task ai_wake(App& app) {
  const auto key = app.ai.load_key();
  const auto* failed = std::get_if<Failed>(&app.ai.models);
  const bool missing = std::holds_alternative<NotYet>(app.ai.models) ||
                       (failed && std::holds_alternative<gemini::Network>(failed->error));
  if (!key || !missing) return vorlan::Task::none();
  return fetch_models(app, *key);
}

vorlan::Task ai_run(App& app, Message m) {
  Ai& ai = app.ai;
  switch (m.tag) {
    case Tag::AiKeyInput:
      ai.key_draft = std::move(m.get<Tag::AiKeyInput>());
      ai.key_error.reset();
      return vorlan::Task::none();
    case Tag::AiSaveKey:
      return save_key(app);
    case Tag::AiRemoveKey:
      store::remove_key();
      ai.stored = std::optional<std::string>();
      ai.key_for_run = false;
      ai.models = NotYet{};
      ai.pending.reset();
      ai.after_models.reset();
      return vorlan::Task::none();
    case Tag::AiOpenKeyPage:
      return vorlan::Task::send(Message::open_url(std::string(kKeyPage)));
    case Tag::AiModels:
      return models_arrived(app, std::move(m.get<Tag::AiModels>()));
    case Tag::AiSetModel:
      ai.model =
          m.get<Tag::AiSetModel>() == 1 ? gemini::ModelChoice::Best : gemini::ModelChoice::Fast;
      return vorlan::Task::none();
    case Tag::AiRun: {
      const std::uint8_t code = m.get<Tag::AiRun>();
      if (code >= kTaskCount) return vorlan::Task::none();
      return run(app, Task(code));
    }
    case Tag::AiDone:
      return done(app, std::move(m.get<Tag::AiDone>()));
    default:
      return vorlan::Task::none();
  }
}

}  // namespace vorlan::ai
