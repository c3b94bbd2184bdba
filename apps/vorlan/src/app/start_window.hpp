#pragma once
// The program's start: logging, the toolkit's fonts and window settings, and the run.
#include <filesystem>
#include <future>
#include <optional>

#include <toolkit/runtime.hpp>

#include "app/app.hpp"
#include "settings/prefs.hpp"

namespace vorlan {

// The window's size from the kept one: each side raised to 880 × 560; 1360 × 880 without one.
toolkit::Size window_size_from(const std::optional<prefs::WindowSize>& kept);

// The toolkit settings: fonts from the folder, the window size kept in the preferences file (when
// there is one), the minimum size, the icon and the application id.
toolkit::Settings window_settings(const std::optional<std::filesystem::path>& prefs_path,
                                  const std::optional<std::filesystem::path>& fonts);

// The system's font configuration read on a thread of its own, begun now: Pango's first layout
// and the interface's first text both need it, and wait for it rather than read it beside it.
std::shared_future<void> system_fonts_meanwhile();

// window_settings on a thread of its own, begun now: it touches nothing of Qt, and so runs while
// the Qt application is made.
std::future<toolkit::Settings> window_settings_meanwhile(const Startup& startup);

// Process settings made before anything else: a write past a file-size limit then fails with
// EFBIG, as on a full disk, instead of the signal killing the process in the middle of a save;
// the allocator merges freed memory at once rather than in the middle of a later frame.
void prepare_process();

// Plain lines on standard output, INFO and above.
void set_up_logging();

// What the process starts with: the boot's inputs and the window's settings.
struct Launch {
  Startup startup;
  toolkit::Settings settings;
  static Launch from_process(int argc, char** argv);
};

// What runs once the application has booted, before the first event: the tasks it returns run
// after the boot's own. The shipped program has none; test programs drive it through one.
using AfterBoot = Task (*)(const App& app);

// Runs the application until its window closes; the toolkit's exit code. The boot runs on a
// thread of its own while the window is made, and `after_boot` with it.
int run_window(int argc, char** argv, AfterBoot after_boot = nullptr);

}  // namespace vorlan
