#pragma once
// Runs an application of the state-update-view shape:
//   static std::pair<App, Task<Message>> boot();
//   Task<Message> update(Message);
//   Element view() const;
// and optionally title(), theme(), subscription(), scale_factor() and dialog_look() const.
#include <QApplication>
#include <future>
#include <optional>
#include <type_traits>
#include <utility>

#include <toolkit/runtime.hpp>
#include <toolkit/task.hpp>

namespace toolkit {

template <class Message>
std::vector<Source> erase(Subscription<Message> subscription) {
  using S = Subscription<Message>;
  std::vector<Source> out;
  for (auto& src : subscription.sources) {
    const Identity id = S::identity(src);
    std::visit(
        [&](auto& s) {
          using T = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<T, typename S::Timer>) {
            out.push_back({id, Source::Timer{s.period, std::any(std::move(s.message))}});
          } else if constexpr (std::is_same_v<T, typename S::Listener>) {
            auto fn = s.fn;
            if (!fn) return;  // a listener without a function hears nothing
            out.push_back(
                {id, Source::Listener{[fn](const Event& e, Status st) -> std::optional<std::any> {
                   if (auto m = fn(e, st)) return std::any(std::move(*m));
                   return std::nullopt;
                 }}});
          } else if constexpr (std::is_same_v<T, typename S::CloseRequests>) {
            out.push_back({id, Source::CloseRequests{std::any(std::move(s.message))}});
          } else if constexpr (std::is_same_v<T, typename S::ColorSchemeChanges>) {
            out.push_back({id, Source::ColorSchemeChanges{[f = std::move(s.then)](ColorScheme c) {
                             return std::any(f(c));
                           }}});
          } else {
            out.push_back({id, Source::Frames{
                                   [f = std::move(s.then)](Instant t) { return std::any(f(t)); }}});
          }
        },
        src);
  }
  return out;
}

// Carries out a task: the small adapter between typed tasks and the runtime.
template <class Message>
void execute(Runtime& rt, Task<Message> task) {
  using T = Task<Message>;
  auto wrap = [](auto f) {
    return [f = std::move(f)](auto&&... args) {
      return std::any(f(std::forward<decltype(args)>(args)...));
    };
  };
  std::visit(
      [&](auto& t) {
        using K = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<K, typename T::None>) {
        } else if constexpr (std::is_same_v<K, typename T::Batch>) {
          for (auto& sub : t.tasks) execute(rt, std::move(sub));
        } else if constexpr (std::is_same_v<K, typename T::Send>) {
          rt.post(std::any(std::move(t.message)));
        } else if constexpr (std::is_same_v<K, typename T::Perform>) {
          rt.spawn([work = std::move(t.work)]() -> std::optional<std::any> {
            if (auto m = work()) return std::any(std::move(*m));
            return std::nullopt;
          });
        } else if constexpr (std::is_same_v<K, typename T::Thread>) {
          if (!t.work || !*t.work) return;  // already run through another copy
          rt.start_thread(
              [work = std::exchange(*t.work, nullptr)]() mutable { return std::any(work()); },
              std::any(std::move(t.fallback)));
        } else if constexpr (std::is_same_v<K, typename T::Widget>) {
          rt.operate(t.op);
        } else if constexpr (std::is_same_v<K, typename T::Window>) {
          rt.window(t.op);
        } else if constexpr (std::is_same_v<K, typename T::Screenshot>) {
          rt.screenshot(wrap(std::move(t.then)));
        } else if constexpr (std::is_same_v<K, typename T::ReadClipboard>) {
          rt.read_clipboard(wrap(std::move(t.then)));
        } else if constexpr (std::is_same_v<K, typename T::WriteClipboard>) {
          rt.write_clipboard(std::move(t.text));
        } else if constexpr (std::is_same_v<K, typename T::PickFile>) {
          rt.pick_file(std::move(t.dialog), wrap(std::move(t.then)));
        } else if constexpr (std::is_same_v<K, typename T::Ask>) {
          rt.ask(std::move(t.question), wrap(std::move(t.then)));
        } else if constexpr (std::is_same_v<K, typename T::ReadText>) {
          rt.read_text(std::move(t.id), wrap(std::move(t.then)));
        } else if constexpr (std::is_same_v<K, typename T::ResizeWindow>) {
          rt.resize_window(t.size);
        } else if constexpr (std::is_same_v<K, typename T::QueryColorScheme>) {
          rt.query_color_scheme(wrap(std::move(t.then)));
        } else {
          static_assert(std::is_same_v<K, typename T::Exit>);
          rt.exit();
        }
      },
      task.value);
}

// An application with its runtime. Not movable: the runtime's hooks point into it.
template <class App, class Message>
class Program {
 public:
  using Booted = std::pair<App, Task<Message>>;

  template <class Boot>
  Program(Settings settings, Boot boot) : Program(std::move(settings), boot(), 0) {}
  // The application booting on another thread: the window, its fonts and the default face are
  // made meanwhile, and the application is waited for only when the window needs it. What the
  // boot throws is thrown here.
  Program(Settings settings, std::future<Booted> booting)
      : runtime_(std::move(settings), hooks(), [this, &booting] {
          Booted booted = booting.get();
          app_.emplace(std::move(booted.first));
          first_ = std::move(booted.second);
        }) {
    execute(runtime_, std::move(first_));
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  App& app() { return *app_; }
  Runtime& runtime() { return runtime_; }
  int exec() { return runtime_.exec(); }

 private:
  Program(Settings settings, Booted booted, int)
      : app_(std::move(booted.first)), runtime_(std::move(settings), hooks()) {
    execute(runtime_, std::move(booted.second));
  }

  Runtime::Hooks hooks() {
    Runtime::Hooks h;
    h.update = [this](std::any m) {
      if (auto* msg = std::any_cast<Message>(&m)) execute(runtime_, app_->update(std::move(*msg)));
    };
    h.view = [this] { return std::as_const(*app_).view(); };
    if constexpr (requires(const App& a) { a.title(); })
      h.title = [this] { return std::string(std::as_const(*app_).title()); };
    if constexpr (requires(const App& a) { a.theme(); })
      h.theme = [this] { return std::as_const(*app_).theme(); };
    if constexpr (requires(const App& a) { a.scale_factor(); })
      h.scale = [this] { return float(std::as_const(*app_).scale_factor()); };
    if constexpr (requires(const App& a) { a.dialog_look(); })
      h.dialogs = [this] { return DialogLook(std::as_const(*app_).dialog_look()); };
    if constexpr (requires(const App& a) { a.subscription(); })
      h.subscriptions = [this] { return erase<Message>(std::as_const(*app_).subscription()); };
    return h;
  }

  std::optional<App> app_;  // set before the runtime calls a hook
  Task<Message> first_;     // the boot's task, while the runtime is made
  Runtime runtime_;
};

template <class Boot>
using BootResult = std::invoke_result_t<Boot>;

// Creates the Qt application, boots the application and runs it until its window
// closes; returns the event loop's exit code.
template <class Boot>
int run(int argc, char** argv, Settings settings, Boot boot) {
  using Booted = BootResult<Boot>;
  using App = typename Booted::first_type;
  using Message = typename Booted::second_type::message_type;
  QApplication qt(argc, argv);
  Program<App, Message> program(std::move(settings), std::move(boot));
  return program.exec();
}

// The same, the application booting on a thread of its own from the moment the Qt application
// exists while `settings` makes the window's settings and the window is made. The boot must not
// touch Qt.
template <class Boot, class MakeSettings>
int run_booting_meanwhile(int argc, char** argv, MakeSettings settings, Boot boot) {
  using Booted = BootResult<Boot>;
  using App = typename Booted::first_type;
  using Message = typename Booted::second_type::message_type;
  QApplication qt(argc, argv);
  std::future<Booted> booting = std::async(std::launch::async, std::move(boot));
  Program<App, Message> program(settings(), std::move(booting));
  return program.exec();
}

}  // namespace toolkit
