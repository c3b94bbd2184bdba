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

vorlan::Task run(App& app, Task task) {
  Ai& ai = app.ai;
  const auto key = ai.load_key();
  if (!key) {
    app.close_overlays();
    app.ai_settings_open = true;
    notice(app, said::kAddKey, true);
    return ai_wake(app);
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
  const auto who = speaker(script, start.block);
  const std::string scene = task == Task::Continue ? context(script, start.block) : std::string();
  auto [asked, heat] = prompt(task, sent, block.kind, who, scene);

  if (const auto* list = std::get_if<Loaded>(&ai.models)) {
    const auto model = gemini::pick(list->models, ai.model);
    if (!model) {
      notice(app, strings_of(app).ai_no_model, false);
      return vorlan::Task::none();
    }
    ai.pending = Pending{sent, start.block, from, to, task, app.document_count};
    working(app, strings_of(app).gemini_is_writing);
    return background<Message>(
        [key = *key, name = model->name, asked = std::move(asked), heat, endpoint = ai.endpoint] {
          return gemini::generate(key, name, kSystemInstruction, asked, heat, endpoint);
        },
        [](AiAnswer answer) { return Message::ai_done(std::move(answer)); });
  }
  if (std::holds_alternative<NotYet>(ai.models)) return ai_models_then(app, task);
  if (std::holds_alternative<Loading>(ai.models)) {
    working(app, said::kStillWriting.in(app.is_urdu()));
    return vorlan::Task::none();
  }
  notice(app, error_text(strings_of(app), std::get<Failed>(ai.models).error), false);
  return vorlan::Task::none();
}

vorlan::Task done(App& app, AiAnswer answer) {
  Ai& ai = app.ai;
  if (!ai.pending) return vorlan::Task::none();
  const Pending pending = std::move(*ai.pending);
  ai.pending.reset();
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
  const auto& blocks = editor.script.blocks;
  // The answer belongs to the document and episode it was asked in, whatever stands there now.
  const bool unchanged =
      pending.document == app.document_count && pending.block < blocks.size() &&
      pending.start <= pending.end && pending.end <= blocks[pending.block].text.size() &&
      text::is_boundary(blocks[pending.block].text, pending.start) &&
      text::is_boundary(blocks[pending.block].text, pending.end) &&
      std::string_view(blocks[pending.block].text)
              .substr(pending.start, pending.end - pending.start) == pending.text;
  if (!unchanged) {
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
  if (const auto kept = store::save_key(candidate); !kept) {
    ai.key_error = kept.error() == service_key::kNoKeyring
                       ? std::string(i18n::strings_for(app.ui_language).no_keyring)
                       : std::string(said::kNotKept.in(urdu)) + ": " + kept.error();
    return vorlan::Task::none();
  }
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
  const Task waiting = *ai.after_models;
  ai.after_models.reset();
  return vorlan::Task::send(Message::ai_run(std::uint8_t(waiting)));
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

vorlan::Task ai_models_then(App& app, Task task) {
  const auto key = app.ai.key();
  if (!key) return vorlan::Task::none();
  app.ai.after_models = task;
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
      ai.models = NotYet{};
      ai.pending.reset();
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
