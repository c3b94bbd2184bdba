#pragma once
// The runtime of one window: a message queue on the interface thread that any
// thread may post to, the window host, tasks, subscriptions and the frame
// loop. It knows messages only as std::any; run.hpp adapts an application.
//
// Flow: post() queues a message -> drain() hands each to the update hook in
// arrival order -> subscriptions are re-read and diffed, title and theme
// re-read, the view marked stale -> the next frame rebuilds the view once,
// lays it out, recomputes hover and paints. An input event first drains what
// is queued and rebuilds a stale view, so it always meets the tree of the
// newest state, however fast events come.
#include <any>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <toolkit/element.hpp>
#include <toolkit/gl_pictures.hpp>
#include <toolkit/operation.hpp>
#include <toolkit/subscription.hpp>
#include <toolkit/theme.hpp>
#include <toolkit/ui.hpp>

namespace toolkit {

// How the window paints. Automatic uses OpenGL when a context can be made and
// paints in software otherwise; both show every picture.
enum class Renderer : std::uint8_t { Automatic, Raster };

struct Settings {
  std::string id;  // the application id, given to the window system
  Size size{1024, 768};
  // Logical pixels at the interface scale, as `size`. A shown window fitted to its screen
  // (`fit_screen`) is drawn at a smaller interface scale, down to 1, where the screen cannot
  // hold this least size at the scale asked.
  std::optional<Size> min_size;
  std::optional<Picture> icon;
  std::string default_font;  // family; empty: Qt's default
  float default_text_size = 16;
  std::vector<std::string> font_files;  // loaded before the first frame
  // Fonts given as the bytes of their files (a font rewritten in memory), also
  // loaded before the first frame.
  std::vector<std::vector<std::uint8_t>> font_data;
  // Texts in the faces and sizes the first view sets its text in, shaped while the application
  // boots elsewhere: the faces they load (and the fallbacks their characters call for) are then
  // ready when the view asks for them.
  std::vector<TextSpec> first_texts;
  // The interface scale the application is expected to ask for (that of its saved preferences):
  // while it boots, the window is made at `size` at that scale.
  float expected_scale = 1;
  bool show_window = true;  // false keeps the window hidden (tests)
  // A shown window opens within its screen's area left free by panels and docks, centred there,
  // however large `size` and `min_size` ask for. Off: exactly `size` (fixed-size captures).
  bool fit_screen = true;
  Renderer renderer = Renderer::Automatic;
};

// A subscription source with its payload erased.
struct Source {
  struct Timer {
    std::chrono::nanoseconds period;
    std::any message;
  };
  struct Listener {
    std::function<std::optional<std::any>(const Event&, Status)> fn;
  };
  struct CloseRequests {
    std::any message;
  };
  struct ColorSchemeChanges {
    std::function<std::any(ColorScheme)> then;
  };
  struct Frames {
    std::function<std::any(Instant)> then;
  };
  Identity identity;
  std::variant<Timer, Listener, CloseRequests, ColorSchemeChanges, Frames> kind;
};

class Runtime {
 public:
  struct Hooks {
    std::function<void(std::any)> update;  // handles one message, executing its task
    std::function<Element()> view;
    std::function<std::string()> title;
    std::function<Theme()> theme;
    std::function<float()> scale;
    std::function<std::vector<Source>()> subscriptions;
    // Read when a question or a file dialog opens.
    std::function<DialogLook()> dialogs;
  };

  // A QApplication must exist.
  Runtime(Settings settings, Hooks hooks);
  // The same, for an application still being made elsewhere: the fonts are loaded, the default
  // face made ready and the window made before `ready` is called, and the hooks are called only
  // after it has returned.
  Runtime(Settings settings, Hooks hooks, const std::function<void()>& ready);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Any thread: queues a message behind those waiting.
  void post(std::any message);

  // Interface thread only.
  void spawn(std::function<std::optional<std::any>()> work);  // on the thread pool
  // On a new detached thread; posts the work's result, or `fallback` when the
  // work throws or the thread cannot be started: always exactly one message.
  void start_thread(std::move_only_function<std::any()> work, std::any fallback);
  void operate(const WidgetOp& op);
  void window(WindowOp op);
  void screenshot(std::function<std::any(Picture)> then);
  void read_clipboard(std::function<std::any(std::optional<std::string>)> then);
  void write_clipboard(std::string text);
  void pick_file(FileDialog dialog,
                 std::function<std::any(std::optional<std::filesystem::path>)> then);
  void ask(Question question, std::function<std::any(std::optional<std::size_t>)> then);
  void read_text(std::string id, std::function<std::any(std::optional<std::string>)> then);
  // Logical pixels at the interface scale, as Settings::size.
  void resize_window(Size size);
  void query_color_scheme(std::function<std::any(ColorScheme)> then);
  void exit();

  // Shows the window and runs the event loop until the window closes.
  int exec();

  // For tests and automation: handle what is pending now, waiting (up to a few
  // seconds each) for the pool's work and for running threads to answer.
  void pump();
  void inject(const Event& event);  // as if the window had received it
  Picture grab();                   // the window as drawn, at its pixel size
  // The next frame is painted whole, not only where it differs from the frame shown.
  void repaint_all();
  std::vector<Identity> running_sources() const;
  UserInterface& ui();
  bool is_closed() const;
  std::size_t frames_drawn() const;
  // The window pixels the software host has painted over all its frames: a frame painted only
  // where it changed adds only those.
  std::uint64_t pixels_painted() const;
  // True when the window paints through OpenGL, or will once its first frame is on screen; the
  // first call waits for the GL start (the driver loaded on a thread) if it has not finished.
  bool uses_gpu() const;
  // The texture uploads of the OpenGL host; zero for the software host.
  PictureStats picture_stats() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace toolkit
