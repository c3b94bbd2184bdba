#pragma once
// The application in its window, offscreen and painting in software, for the benchmarks that
// time what the writer waits for: an event injected as the window would deliver it, the
// messages it leads to handled through App::update, and the frame drawn. Header-only, since only
// the programs that link the application use it.
#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <toolkit/event.hpp>
#include <toolkit/run.hpp>

#include "app/app.hpp"
#include "support/app_boot.hpp"
#include "support/resident.hpp"

namespace vorlan_bench {

class AppWindow {
 public:
  // `setup` gets the booted application before the window first draws it; `args` are its
  // command line. `finished`: background work done before the constructor returns, else only
  // what is queued handled, as right after the window first shows.
  explicit AppWindow(const std::function<void(vorlan::App&)>& setup,
                     std::vector<std::filesystem::path> args = {}, bool finished = true) {
    qt_app();
    toolkit::Settings settings;
    settings.size = {1360, 880};
    settings.fit_screen = false;
    settings.renderer = toolkit::Renderer::Raster;
    const auto before = QApplication::topLevelWidgets();
    program_ =
        std::make_unique<toolkit::Program<vorlan::App, vorlan::Message>>(std::move(settings), [&] {
          vorlan::App app = booted_app(std::move(args));
          setup(app);
          return std::pair{std::move(app), vorlan::Task::none()};
        });
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!before.contains(w)) host_ = w;
    if (host_) host_->show();
    if (finished)
      finish();
    else
      settle();
  }
  vorlan::App& app() { return program_->app(); }
  toolkit::Runtime& runtime() { return program_->runtime(); }
  std::size_t frames() const { return program_->runtime().frames_drawn(); }

  // What is queued handled as the event loop would, without waiting for background work, then
  // the window drawn if it has not been since.
  void settle() {
    const std::size_t before = frames();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (frames() == before && host_) host_->repaint();
  }
  // Everything pending handled, background work included, and the window drawn.
  void finish() {
    const std::size_t before = frames();
    runtime().pump();
    if (frames() == before && host_) host_->repaint();
  }
  // The window made `width` wide, as a drag of its edge leaves it, and drawn.
  void resize_to(int width) {
    if (!host_) return;
    host_->resize(width, host_->height());
    settle();
  }
  void key(const toolkit::event::KeyPressed& press) {
    runtime().inject(press);
    settle();
  }
  void send(vorlan::Message message) {
    runtime().post(std::move(message));
    settle();
  }

 private:
  std::unique_ptr<toolkit::Program<vorlan::App, vorlan::Message>> program_;
  QWidget* host_ = nullptr;
};

inline toolkit::event::KeyPressed typed(std::string c) {
  return {toolkit::Key::of(c), {}, c, std::nullopt, false};
}
inline toolkit::event::KeyPressed named(toolkit::NamedKey key) {
  return {toolkit::Key::named_key(key), {}, "", std::nullopt, false};
}

}  // namespace vorlan_bench
