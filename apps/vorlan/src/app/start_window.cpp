#include "app/start_window.hpp"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <vorlan_layout/system_fonts.hpp>
#include <vorlan_render/icon.hpp>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <future>

#include <malloc.h>

#include <toolkit/run.hpp>

#include "app/app.hpp"
#include "interface/theme/chrome_fonts.hpp"
#include "interface/theme/first_texts.hpp"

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
    for (const auto name : kToolkitFonts)
      if (auto bytes = interface_font(*fonts, name)) s.font_data.push_back(std::move(*bytes));
  }
  s.default_font = "Figtree";
  s.default_text_size = 16;
  std::optional<prefs::WindowSize> kept;
  i18n::UiLang language = i18n::from_system();
  if (prefs_path) {
    const prefs::Prefs loaded = prefs::load(*prefs_path, language);
    kept = loaded.window;
    language = loaded.ui;
    s.expected_scale = float(loaded.ui_scale) / 100.0f;
  }
  s.size = window_size_from(kept);
  s.first_texts = ui::first_view_texts(language);
  s.min_size = toolkit::Size{880, 560};
  // The automation mode's screenshots keep the window's own size on any screen.
  s.fit_screen = std::getenv("VORLAN_QA") == nullptr;
  auto icon = vorlan_render::icon::app_icon_rgba(64);
  if (icon.size() == 64u * 64u * 4u) s.icon = toolkit::Picture::from_rgba(64, 64, std::move(icon));
  return s;
}

void prepare_process() {
  std::signal(SIGXFSZ, SIG_IGN);
  // No fast bins: a freed chunk is merged with its free neighbours at once. Kept apart, the
  // chunks a worker frees of a long document (hundreds of thousands) would be merged by the
  // window's thread at its next large allocation, inside a key's frame.
  ::mallopt(M_MXFAST, 0);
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

std::future<toolkit::Settings> window_settings_meanwhile(const Startup& startup) {
  return std::async(std::launch::async,
                    [prefs_path = startup.prefs_path, fonts = startup.fonts_dir] {
                      return window_settings(prefs_path, fonts);
                    });
}

std::shared_future<void> system_fonts_meanwhile() {
  return std::async(std::launch::async, vorlan_layout::fonts::read_system_configuration).share();
}

int run_window(int argc, char** argv, AfterBoot after_boot) {
  // Begun first. The boot's first layout and the window's first text each read it when it is not
  // there yet, and would read it again beside this thread: both wait for it instead, the boot only
  // once its page fonts are read (vorlan_layout::fonts::read_system_configuration).
  const auto system_fonts = system_fonts_meanwhile();
  set_up_logging();
  Startup startup = Startup::from_process(argc, argv);
  // The interface fonts are read and edited, and the icon drawn, on a thread of their own while
  // the Qt application is made; the application then boots on another while they are loaded and
  // the window is made.
  auto settings = window_settings_meanwhile(startup);
  return toolkit::run_booting_meanwhile(
      argc, argv,
      [&] {
        toolkit::Settings made = settings.get();
        system_fonts.wait();
        return made;
      },
      [startup = std::move(startup), after_boot]() mutable {
        auto [app, task] = App::boot(std::move(startup));
        if (!after_boot) return std::pair{std::move(app), std::move(task)};
        Task then = after_boot(app);
        return std::pair{std::move(app), Task::batch({std::move(task), std::move(then)})};
      });
}

}  // namespace vorlan
