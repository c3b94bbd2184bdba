#include "start_window.hpp"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <vorlan_render/icon.hpp>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <thread>

#include <toolkit/run.hpp>

#include "app.hpp"
#include "chrome_fonts.hpp"
#include "files.hpp"

namespace vorlan {

toolkit::Size window_size_from(const std::optional<prefs::WindowSize>& kept) {
  if (!kept) return {1360, 880};
  const auto side = [](float v, float least) {
    return std::isfinite(v) ? std::max(v, least) : least;
  };
  return {side(kept->width, 880), side(kept->height, 560)};
}

toolkit::Settings window_settings(const std::optional<std::filesystem::path>& prefs_path,
                                  const std::optional<std::filesystem::path>& fonts) {
  toolkit::Settings s;
  s.id = "vorlan";
  if (fonts) {
    if (auto urdu = chrome_fonts(*fonts, kUrduInterfaceFont)) {
      rewrite_vertical_metrics(*urdu);
      s.font_data.push_back(std::move(*urdu));
    }
    for (const auto name : kToolkitFonts)
      if (auto bytes = chrome_fonts(*fonts, name)) s.font_data.push_back(std::move(*bytes));
  }
  s.default_font = "Figtree";
  s.default_text_size = 16;
  std::optional<prefs::WindowSize> kept;
  if (prefs_path) kept = prefs::load(*prefs_path).window;
  s.size = window_size_from(kept);
  s.min_size = toolkit::Size{880, 560};
  // The automation mode's screenshots keep the window's own size on any screen.
  s.fit_screen = std::getenv("VORLAN_QA") == nullptr;
  auto icon = vorlan_render::icon::app_icon_rgba(64);
  if (icon.size() == 64u * 64u * 4u) s.icon = toolkit::Picture::from_rgba(64, 64, std::move(icon));
  return s;
}

void prepare_process() {
  std::signal(SIGXFSZ, SIG_IGN);
}

void set_up_logging() {
  auto logger = spdlog::stdout_logger_mt("vorlan");
  logger->set_pattern("%Y-%m-%d %H:%M:%S %l %v");
  logger->set_level(spdlog::level::info);
  spdlog::set_default_logger(std::move(logger));
}

Launch Launch::from_process(int argc, char** argv) {
  Startup startup = Startup::from_process(argc, argv);
  toolkit::Settings settings = window_settings(startup.prefs_path, startup.fonts_dir);
  return {std::move(startup), std::move(settings)};
}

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

// A hook for tests that drive the built program while the automation mode cannot: with
// VORLAN_TEST_TYPE set, its text is typed into the opened document (overlays closed first); with
// VORLAN_TEST_RESTORE set, a restore offered at start-up is taken; VORLAN_TEST_STEPS holds steps
// apart by "|", each sent "wait:MS" later than the one before (see step_message). All go through
// App::update as messages, as a writer's input would.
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

int run_window(int argc, char** argv) {
  set_up_logging();
  Launch launch = Launch::from_process(argc, argv);
  return toolkit::run(
      argc, argv, std::move(launch.settings), [startup = std::move(launch.startup)]() mutable {
        auto [app, task] = App::boot(std::move(startup));
        Task hook = test_hook(app);
        return std::pair{std::move(app), Task::batch({std::move(task), std::move(hook)})};
      });
}

}  // namespace vorlan
