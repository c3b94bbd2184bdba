// The program as the crash-recovery tests run it: Vorlan itself, with steps a test gives in its
// environment sent through App::update once it has booted. The shipped program reads none of
// these variables.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <thread>

#include "app/app.hpp"
#include "app/start_window.hpp"
#include "files/files.hpp"

namespace vorlan {
namespace {

// The message of one timed step: "type:TEXT", "save", "pdf:PATH" or "fountain:PATH".
std::optional<Message> step_message(std::string_view step) {
  const auto colon = step.find(':');
  const std::string_view verb = step.substr(0, colon);
  const std::string arg(colon == std::string_view::npos ? "" : step.substr(colon + 1));
  if (verb == "type") return Message::ime_commit(arg);
  if (verb == "save") return Message::save();
  if (verb == "pdf") return Message::export_to(std::filesystem::path(arg));
  if (verb == "fountain")
    return Message::export_as_to(ExportTarget{static_cast<std::uint8_t>(files::Format::Fountain),
                                              std::filesystem::path(arg)});
  return std::nullopt;
}

// The steps a test asks of the program it starts: with VORLAN_TEST_TYPE set, its text is typed into
// the opened document (overlays closed first); with VORLAN_TEST_RESTORE set, a restore offered at
// start-up is taken; VORLAN_TEST_STEPS holds steps apart by "|", each sent "wait:MS" later than the
// one before (see step_message). All go through App::update as messages, as a writer's input would.
Task test_hook(const App& app) {
  std::vector<Task> steps;
  if (std::getenv("VORLAN_TEST_RESTORE") && app.toast_shown && app.toast_shown->action)
    if (const auto* offer =
            std::get_if<ToastAction::RestoreRecovery>(&app.toast_shown->action->value))
      steps.push_back(Task::send(Message::restore_recovery(offer->path)));
  if (const char* text = std::getenv("VORLAN_TEST_TYPE"); text && *text) {
    steps.push_back(Task::send(Message::close_overlays()));
    steps.push_back(Task::send(Message::ime_commit(text)));
  }
  if (const char* list = std::getenv("VORLAN_TEST_STEPS"); list && *list) {
    std::string_view rest(list);
    long delay_ms = 0;
    while (!rest.empty()) {
      const auto bar = rest.find('|');
      const std::string_view step = rest.substr(0, bar);
      rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
      if (step.starts_with("wait:")) {
        delay_ms += std::strtol(std::string(step.substr(5)).c_str(), nullptr, 10);
        continue;
      }
      auto message = step_message(step);
      if (!message) continue;
      if (delay_ms == 0) {
        steps.push_back(Task::send(std::move(*message)));
        continue;
      }
      // A thread of its own, so that waiting never holds up the pool the copies run on.
      Message fallback = *message;
      steps.push_back(Task::thread(
          [delay_ms, message = std::move(*message)]() mutable -> Message {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            return std::move(message);
          },
          std::move(fallback)));
    }
  }
  return Task::batch(std::move(steps));
}

}  // namespace

}  // namespace vorlan

int main(int argc, char** argv) {
  vorlan::prepare_process();
  try {
    return vorlan::run_window(argc, argv, &vorlan::test_hook);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlan: %s\n", e.what());
    return 1;
  }
}
