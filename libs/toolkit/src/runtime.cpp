// The window runtime: message queue, host widget, tasks, subscriptions, frames.
#include <toolkit/runtime.hpp>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QMimeData>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlatformSurfaceEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTextLayout>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <toolkit/gl_pictures.hpp>

#include "dialog_style.hpp"
#include "picture_detail.hpp"
#include "portal.hpp"
#include "qt_input.hpp"
#include "repaint.hpp"
#include "text_detail.hpp"
#include "ui_detail.hpp"
#include "window_memory.hpp"

namespace toolkit {

QColor to_qcolor(Color c);  // painter.cpp

namespace {

// Messages from any thread, drained on the interface thread. Shared with the
// workers, so a late result after the runtime is gone is dropped, not lost in a
// dangling pointer.
struct Mailbox {
  std::mutex mutex;
  std::deque<std::any> queue;
  bool scheduled = false;
  bool closed = false;
  QObject* receiver = nullptr;
  std::function<void()> drain;

  void post(std::any message) {
    std::lock_guard lock(mutex);
    if (closed) return;
    queue.push_back(std::move(message));
    if (scheduled) return;
    scheduled = true;
    QMetaObject::invokeMethod(
        receiver, [d = drain] { d(); }, Qt::QueuedConnection);
  }
  std::optional<std::any> pop() {
    std::lock_guard lock(mutex);
    if (queue.empty()) {
      scheduled = false;
      return std::nullopt;
    }
    std::any m = std::move(queue.front());
    queue.pop_front();
    return m;
  }
  bool empty() {
    std::lock_guard lock(mutex);
    return queue.empty();
  }

  // Threads of start_thread still running, so that pump can wait for their answer.
  std::condition_variable thread_ended;
  int threads = 0;
  void add_thread() {
    std::lock_guard lock(mutex);
    ++threads;
  }
  void end_thread() {
    {
      std::lock_guard lock(mutex);
      --threads;
    }
    thread_ended.notify_all();
  }
  bool wait_for_threads(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    return thread_ended.wait_for(lock, limit, [this] { return threads == 0; });
  }
};

class QtClipboard final : public Clipboard {
 public:
  std::optional<std::string> read() override {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
  }
  void write(std::string text) override {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  }
};

Picture picture_of(QImage img) {
  img.convertTo(QImage::Format_RGBA8888);
  std::vector<std::uint8_t> rgba(std::size_t(img.width()) * img.height() * 4);
  for (int y = 0; y < img.height(); ++y)
    std::memcpy(rgba.data() + std::size_t(y) * img.width() * 4, img.constScanLine(y),
                std::size_t(img.width()) * 4);
  return Picture::from_rgba(std::uint32_t(img.width()), std::uint32_t(img.height()),
                            std::move(rgba));
}

class Host;
class GlHost;
class GlCheck;
class GlSurface;

}  // namespace

struct Runtime::Impl {
  Settings settings;
  Hooks hooks;
  std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
  std::unique_ptr<QObject> receiver = std::make_unique<QObject>();
  UserInterface ui;
  QtClipboard clipboard;
  std::unique_ptr<QWidget> host;
  // The host's first backing store, being mapped; after the host, so that it ends before it.
  std::future<void> window_memory;
  // The GL start: the check while the driver loads, then the GL surface it drew into, with its
  // context, kept until the host's first frame in software is on screen and it is put over it.
  std::unique_ptr<GlCheck> gl_check;
  std::unique_ptr<GlSurface> gl_ready;  // the surface with its context, drawn into once
  GlHost* gl = nullptr;                 // the host, when it may paint through OpenGL
  Theme theme = Theme::light();
  float scale = 1;
  bool stale = true;
  bool closing = false;
  bool closed = false;
  bool draining = false;
  Modifiers modifiers;
  std::optional<InputMethod> last_input_method;
  std::optional<std::string> shown_title;  // the window's title as last set
  QTimer redraw_timer;
  QTimer frame_timer;
  std::size_t frames = 0;
  std::uint64_t painted = 0;  // window pixels the software host painted, over all frames
  // The software host paints only what changed since the frame it painted last.
  Repainter repainter;
  bool frame_queued = false;
  bool gl_attach_queued = false;
  bool gl_started = false;
  bool software_shown = false;         // a frame painted in software has reached the window
  std::optional<Instant> frame_begun;  // the redraw of the frame asked of the host, if still so
  bool grabbing = false;               // the host paints for a grab, not into the window

  struct Running {
    Source source;
    std::unique_ptr<QTimer> timer;
    std::unique_ptr<detail::PortalWatcher> watcher;
  };
  std::map<Identity, Running> sources;

  Impl(Settings s, Hooks h)
      : settings(std::move(s)),
        hooks(std::move(h)),
        ui({settings.default_font, settings.default_text_size}) {}

  void post(std::any m) { mailbox->post(std::move(m)); }
  void deliver_ui_messages() {
    for (auto& m : ui.take_messages()) post(std::move(m));
  }
  void drain();
  void after_update();
  // The window's least size at the present interface scale, growing a smaller window to it.
  void apply_min_size();
  // The interface scale the window is drawn at for the one asked: an enlarged interface whose
  // least window the screen cannot hold is stepped down until it can (never below 1), so that
  // every screen is laid out at least at its least size.
  float fitted_scale(float asked) const;
  void sync_subscriptions();
  void ensure_view();
  void handle(const Event& e);
  void paint(QPainter& painter, float device_ratio, PictureRenderer* pictures);
  void paint_damage(QPainter& painter, const QRegion& region);
  void request_frame();
  void prepare_frame();
  void start_gl();
  void gl_made();
  void gl_warmed();
  bool settle_gl();
  void attach_gl();
  void software_frame_shown();
  Instant begin_frame();
  void end_frame(Instant now);
  void schedule_redraw();
  Size logical_size() const;
};

namespace {

// The window's input, the same for both hosts; they differ in how they paint.
template <class Base>
class HostOf : public Base {
 public:
  explicit HostOf(Runtime::Impl& rt) : rt_(rt) {
    this->setMouseTracking(true);
    this->setFocusPolicy(Qt::StrongFocus);
    this->setAttribute(Qt::WA_OpaquePaintEvent);
    this->setAttribute(Qt::WA_InputMethodEnabled);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    modifiers(e);
    rt_.handle(qt::key_pressed(*e));
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    modifiers(e);
    rt_.handle(qt::key_released(*e));
  }
  void mousePressEvent(QMouseEvent* e) override {
    rt_.handle(event::PointerPressed{qt::button(e->button()), pos(e), 1});
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    rt_.handle(event::PointerReleased{qt::button(e->button()), pos(e)});
  }
  void mouseMoveEvent(QMouseEvent* e) override { rt_.handle(event::PointerMoved{pos(e)}); }
  void wheelEvent(QWheelEvent* e) override { rt_.handle(qt::wheel(*e, rt_.scale)); }
  void leaveEvent(QEvent*) override { rt_.handle(event::PointerLeft{}); }
  void resizeEvent(QResizeEvent* e) override {
    // The OpenGL widget makes its framebuffer anew at the new size here: without it the old
    // one is stretched over the window and the band beyond it is never painted.
    Base::resizeEvent(e);
    resized();
  }
  bool event(QEvent* e) override {
    // On another screen the window may keep its size but not its device pixel ratio.
    if (e->type() == QEvent::ScreenChangeInternal && this->isVisible()) resized();
    return Base::event(e);
  }
  void resized() {
    rt_.handle(
        event::WindowResized{rt_.logical_size(), float(this->devicePixelRatioF()), rt_.scale});
  }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::ActivationChange)
      rt_.handle(this->isActiveWindow() ? Event(event::WindowFocused{})
                                        : Event(event::WindowUnfocused{}));
    Base::changeEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    if (rt_.closing) {
      rt_.closed = true;
      e->accept();
      return;
    }
    e->ignore();  // the application decides
    rt_.handle(event::WindowCloseRequested{});
  }
  bool focusNextPrevChild(bool) override { return false; }  // Tab goes to the widgets
  void inputMethodEvent(QInputMethodEvent* e) override {
    for (const auto& ev : qt::input_method(*e, composing_)) rt_.handle(ev);
    e->accept();
  }
  QVariant inputMethodQuery(Qt::InputMethodQuery q) const override {
    const auto& im = rt_.ui.input_method();
    switch (q) {
      case Qt::ImEnabled:
        return bool(im && im->enabled);
      case Qt::ImCursorRectangle: {
        if (!im) return QRectF();
        const float s = rt_.scale;
        return QRectF(im->caret.x * s, im->caret.y * s, std::max(1.0f, im->caret.width * s),
                      im->caret.height * s);
      }
      case Qt::ImHints:
        return int(im && im->purpose == InputPurpose::Secure
                       ? Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                             Qt::ImhNoAutoUppercase
                       : Qt::ImhNone);
      case Qt::ImSurroundingText:
      case Qt::ImCursorPosition:
      case Qt::ImAnchorPosition:
      case Qt::ImCurrentSelection:
        return qt::surrounding_query(q, im);
      default:
        return Base::inputMethodQuery(q);
    }
  }

 protected:
  Point pos(QMouseEvent* e) const {
    return {float(e->position().x()) / rt_.scale, float(e->position().y()) / rt_.scale};
  }
  void modifiers(QKeyEvent* e) {
    const Modifiers m = qt::modifiers(e->modifiers());
    if (m != rt_.modifiers) {
      rt_.modifiers = m;
      rt_.handle(event::ModifiersChanged{m});
    }
  }
  Runtime::Impl& rt_;
  bool composing_ = false;  // an input-method composition is open
};

// Paints everything with QPainter, pictures as images.
class Host final : public HostOf<QWidget> {
 public:
  using HostOf::HostOf;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter painter(this);
    rt_.paint_damage(painter, e->region());
  }
};

// Keeps a window, with its frame (`frame` is what the decoration adds to each side's length),
// inside the part of its screen left free by panels and docks, centred there. A window that
// fits where it stands is left alone; so is one maximised or full screen.
void fit_to_screen(QWidget& window, QSize frame) {
  if (window.isMaximized() || window.isFullScreen()) return;
  const QScreen* screen = window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  if (area.isEmpty()) return;
  const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));
  if (window.isVisible() && area.contains(window.frameGeometry())) return;
  window.setMinimumSize(window.minimumSize().boundedTo(room));
  const QSize size = window.size().boundedTo(room);
  window.resize(size);
  window.move(area.x() + (area.width() - size.width() - frame.width()) / 2,
              area.y() + (area.height() - size.height() - frame.height()) / 2);
}

// Draws every frame through GL straight into a child window's own buffers, over the whole host;
// pictures are textures kept between frames. The window takes no input: the pointer and the keys
// reach the host under it. A frame is drawn when the window is exposed and when one is asked
// for; none is drawn before the window is exposed.
class GlSurface final : public QWindow {
 public:
  GlSurface(Runtime::Impl& rt, const QSurfaceFormat& format) : rt_(rt) {
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(format);
    setFlag(Qt::WindowTransparentForInput);
  }
  ~GlSurface() override { release(); }
  void set_context(std::unique_ptr<QOpenGLContext> context) { context_ = std::move(context); }
  // A whole frame at `size`, drawn into a framebuffer of its own and read back: what the
  // window shows is left as it is.
  QImage grab_frame(QSize size, qreal ratio) {
    if (!context_->makeCurrent(this)) return {};
    const QSize pixels = device_size(size, ratio);
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    QOpenGLFramebufferObject target(pixels, format);
    if (!target.bind()) return {};
    draw(pixels, ratio);
    QImage frame = target.toImage();
    target.release();
    return frame;
  }
  // On the thread that made the context, current on this window: the kinds of painting a frame
  // holds (fills, antialiased rounded paths, gradients, strokes, images scaled and not, clips by
  // rectangle and by path, a picture), drawn once into the back buffer and never shown, so that
  // the shader programs are built and compiled for this window's buffers before its first frame
  // through GL. Text is left out: its glyph caches belong to the thread that draws it.
  void warm() {
    QOpenGLPaintDevice device(QSize(std::max(width(), 96), std::max(height(), 96)));
    QPainter p(&device);
    renderer_.begin_frame(&p, device.width(), device.height(), 1);
    p.fillRect(QRect(0, 0, 96, 96), Qt::white);
    p.fillRect(QRect(2, 2, 20, 20), QColor(0, 0, 0, 96));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath card;
    card.addRoundedRect(QRectF(4.5, 4.5, 60, 30), 6, 6);
    p.fillPath(card, QColor(40, 80, 200));
    QLinearGradient shade(0, 0, 0, 30);
    shade.setColorAt(0, QColor(255, 255, 255, 200));
    shade.setColorAt(1, QColor(0, 0, 0, 60));
    p.fillPath(card, QBrush(shade));
    p.strokePath(card, QPen(QColor(20, 20, 20), 1.5));
    QImage shadow(16, 16, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(QColor(0, 0, 0, 64));
    p.drawImage(QRectF(8, 40, 33.5, 30), shadow);
    p.drawImage(QPoint(50, 40), shadow);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(70, 40, 20, 20), shadow, QRect(15, 0, 1, 16));
    p.save();
    p.setClipRect(QRectF(3, 3, 50.5, 50));
    p.fillRect(QRect(0, 0, 60, 60), QColor(0, 120, 0, 200));
    p.restore();
    p.save();
    p.setClipPath(card);
    p.fillRect(QRect(0, 0, 40, 40), QColor(255, 0, 0, 128));
    p.restore();
    const Picture picture = Picture::from_rgba(2, 2, std::vector<std::uint8_t>(16, 255));
    renderer_.draw(picture, {10, 60, 2, 2}, {0, 0, 96, 96});
    p.end();
    renderer_.end_frame();
    renderer_.begin_frame(nullptr, device.width(), device.height(), 1);
    renderer_.end_frame();  // drops the picture's texture
    QOpenGLContext::currentContext()->functions()->glFinish();
    warm_stats_ = renderer_.stats();
  }
  // What the frames have drawn, the warming left out.
  PictureStats stats() const {
    PictureStats s = renderer_.stats();
    s.rows_uploaded -= warm_stats_.rows_uploaded;
    s.whole_uploads -= warm_stats_.whole_uploads;
    s.range_uploads -= warm_stats_.range_uploads;
    s.refused -= warm_stats_.refused;
    s.drawn -= warm_stats_.drawn;
    return s;
  }

 protected:
  void exposeEvent(QExposeEvent*) override { render(); }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::UpdateRequest) {
      render();
      return true;
    }
    // The textures and programs go with the surface the context was last current on.
    if (e->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
      release();
    return QWindow::event(e);
  }

 private:
  void release() {
    if (context_ && handle() && context_->makeCurrent(this)) {
      renderer_.release();
      context_->doneCurrent();
    }
  }
  static QSize device_size(QSize size, qreal ratio) {
    return {int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio))};
  }
  void render() {
    if (!context_ || !isExposed() || !context_->makeCurrent(this)) return;
    const qreal ratio = devicePixelRatio();
    draw(device_size(size(), ratio), ratio);
    context_->swapBuffers(this);
  }
  // Paints the frame into the bound framebuffer, `pixels` in size.
  void draw(QSize pixels, qreal ratio) {
    QOpenGLPaintDevice device(pixels);
    device.setDevicePixelRatio(ratio);
    QPainter painter(&device);
    renderer_.begin_frame(&painter, pixels.width(), pixels.height(), float(ratio));
    rt_.paint(painter, float(ratio), &renderer_);
    painter.end();
    renderer_.end_frame();
  }
  Runtime::Impl& rt_;
  std::unique_ptr<QOpenGLContext> context_;
  GlPictureRenderer renderer_;
  PictureStats warm_stats_;
};

// The GL start, on a thread of its own. The first context loads the GL driver, which with a
// software rasteriser costs tens of milliseconds; once it is made (`made` is then called on the
// receiver's thread), the interface thread makes the window's GL surface, as some platforms
// need, and gives it to the thread, which draws a frame's kinds of painting into it (`warmed`
// follows). The offscreen and minimal platforms always paint in software, and a context that
// cannot be made, or made current on the surface, leaves the window in software.
class GlCheck {
 public:
  // Whether the platform may paint through GL at all.
  static bool may_paint() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
  }
  GlCheck(QObject* receiver, std::function<void()> made, std::function<void()> warmed) {
    made_ = made_promise_.get_future();
    std::future<GlSurface*> surface = surface_promise_.get_future();
    QThread* home = QThread::currentThread();
    auto work = [this, home, receiver, made = std::move(made), warmed = std::move(warmed),
                 surface = std::move(surface)]() mutable {
      auto context = make_context();
      if (context) format_ = context->format();
      made_promise_.set_value(context != nullptr);
      QMetaObject::invokeMethod(receiver, made, Qt::QueuedConnection);
      if (!context) return context;
      GlSurface* on = surface.get();
      if (on && context->makeCurrent(on)) {
        on->warm();
        context->doneCurrent();
        context->moveToThread(home);
      } else {
        context.reset();
      }
      QMetaObject::invokeMethod(receiver, warmed, Qt::QueuedConnection);
      return context;
    };
    try {
      context_ = std::async(std::launch::async, std::move(work));
    } catch (const std::system_error&) {
      made_promise_.set_value(false);  // without a thread the window stays in software
    }
  }
  GlCheck(const GlCheck&) = delete;
  GlCheck& operator=(const GlCheck&) = delete;
  ~GlCheck() {
    give_surface(nullptr);
    if (context_.valid()) context_.wait();
  }
  // Whether the context was made; waits for the driver.
  bool made() { return made_.valid() ? (made_ok_ = made_.get()) : made_ok_; }
  // The window's surface, in the context's format, made on the interface thread and given to
  // the thread to draw into; once.
  void make_surface(Runtime::Impl& rt, QSize size) {
    if (surface_ || !made()) return;
    surface_ = std::make_unique<GlSurface>(rt, format_);
    surface_->resize(size);
    surface_->create();
    give_surface(surface_.get());
  }
  // The surface with its context, once the thread has drawn into it; null when GL cannot be
  // used. Waits for the thread.
  std::unique_ptr<GlSurface> take() {
    if (!surface_ || !context_.valid()) return nullptr;
    std::unique_ptr<QOpenGLContext> context = context_.get();
    if (!context) return nullptr;
    surface_->set_context(std::move(context));
    return std::move(surface_);
  }

 private:
  static std::unique_ptr<QOpenGLContext> make_context() {
    auto context = std::make_unique<QOpenGLContext>();
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(std::max(format.depthBufferSize(), 24));
    format.setStencilBufferSize(std::max(format.stencilBufferSize(), 8));
    context->setFormat(format);
    if (!context->create()) return nullptr;
    return context;
  }
  void give_surface(GlSurface* surface) {
    if (surface_given_) return;
    surface_given_ = true;
    surface_promise_.set_value(surface);
  }
  std::promise<bool> made_promise_;
  std::future<bool> made_;
  bool made_ok_ = false;
  QSurfaceFormat format_;  // written by the thread before `made_` is set
  std::promise<GlSurface*> surface_promise_;
  bool surface_given_ = false;
  std::unique_ptr<GlSurface> surface_;  // outlives the thread's use of it
  std::future<std::unique_ptr<QOpenGLContext>> context_;
};

// The host of a window that paints through OpenGL once the driver has loaded. Until then, and
// always when GL cannot be used, it paints in software as the software host does: the first
// frame does not wait for the driver, nor for the GL paint engine's shader compiling. Once the GL
// surface is put over it, every frame is drawn there; the host itself shows only the background
// where the surface has not yet followed a resize.
class GlHost final : public HostOf<QWidget> {
 public:
  using HostOf::HostOf;
  bool through_gl() const { return surface_ != nullptr; }
  void attach(std::unique_ptr<GlSurface> surface_made) {
    if (surface_) return;
    GlSurface* surface = surface_made.release();
    container_ = QWidget::createWindowContainer(surface, this);
    container_->setAttribute(Qt::WA_TransparentForMouseEvents);
    container_->setFocusPolicy(Qt::NoFocus);
    container_->setGeometry(rect());
    container_->show();
    surface_ = surface;
  }
  void request() { surface_->requestUpdate(); }
  QImage grab_frame() { return surface_->grab_frame(size(), devicePixelRatioF()); }
  PictureStats stats() const { return surface_ ? surface_->stats() : PictureStats{}; }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter painter(this);
    if (surface_) {
      painter.fillRect(e->rect(), to_qcolor(rt_.theme.palette.background));
      return;
    }
    rt_.paint_damage(painter, e->region());
    if (windowHandle() && windowHandle()->isExposed()) rt_.software_frame_shown();
  }
  void resizeEvent(QResizeEvent* e) override {
    if (container_) container_->setGeometry(QRect(QPoint(), e->size()));
    HostOf::resizeEvent(e);
  }
  // A frame painted before the window was exposed is only flushed to it once exposed.
  void showEvent(QShowEvent* e) override {
    if (QWindow* w = windowHandle(); w && !watching_) {
      w->installEventFilter(this);
      watching_ = true;
    }
    HostOf::showEvent(e);
  }
  bool eventFilter(QObject* target, QEvent* e) override {
    if (e->type() == QEvent::Expose && target == windowHandle() && windowHandle()->isExposed() &&
        rt_.frames > 0 && !surface_)
      rt_.software_frame_shown();
    return HostOf::eventFilter(target, e);
  }

 private:
  bool watching_ = false;
  GlSurface* surface_ = nullptr;  // owned by the container
  QWidget* container_ = nullptr;  // a child of this host
};

}  // namespace

void Runtime::Impl::start_gl() {
  if (!gl || gl_started) return;
  gl_started = true;
  gl_check = std::make_unique<GlCheck>(
      receiver.get(), [this] { gl_made(); }, [this] { gl_warmed(); });
}

void Runtime::Impl::gl_made() {
  if (gl_check) gl_check->make_surface(*this, host->size());
}

void Runtime::Impl::gl_warmed() {
  if (!gl_check) return;
  gl_ready = gl_check->take();
  gl_check.reset();
  if (gl_ready && software_shown) attach_gl();
}

bool Runtime::Impl::settle_gl() {
  if (!gl) return false;
  start_gl();
  gl_made();
  gl_warmed();
  return gl->through_gl() || gl_ready;
}

void Runtime::Impl::attach_gl() {
  if (gl && gl_ready) gl->attach(std::move(gl_ready));
}

// Once the first frame in software has reached the window, the GL driver is loaded, on a thread:
// loading it earlier would slow the start (the loader's and the address space's locks are held
// for most of it). Until it has loaded and drawn into the GL surface, frames are painted in
// software; then the surface is put over the window and draws every frame after.
void Runtime::Impl::software_frame_shown() {
  software_shown = true;
  if (gl_attach_queued || (gl_started && !gl_ready)) return;  // loading, or GL cannot be used
  gl_attach_queued = true;
  // After the frame is flushed to the window.
  QMetaObject::invokeMethod(
      receiver.get(),
      [this] {
        gl_attach_queued = false;
        start_gl();
        attach_gl();
      },
      Qt::QueuedConnection);
}

namespace {

// Finds and loads the face the first view's text is measured in, as laying out a line does: the
// font database is read and the family matched once, here.
void warm_default_font(const std::string& family, float size) {
  QFont font;
  if (!family.empty()) font.setFamily(QString::fromStdString(family));
  font.setPixelSize(std::max(1, int(std::lround(size))));
  QTextLayout layout(QStringLiteral("Aa"), font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
}

// The interface's faces and direction on a dialog and everything in it.
void apply_look(QWidget& dialog, const DialogLook& look) {
  if (!look.families.empty() || look.text_size > 0) {
    QFont font = dialog.font();
    if (!look.families.empty()) {
      QStringList families;
      for (const auto& f : look.families) families << QString::fromStdString(f);
      font.setFamilies(families);
    }
    if (look.text_size > 0) font.setPixelSize(std::max(1, int(std::lround(look.text_size))));
    dialog.setFont(font);
  }
  dialog.setLayoutDirection(look.right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
  if (!look.locale.empty()) dialog.setLocale(QLocale(QString::fromStdString(look.locale)));
  if (look.colours) dialog.setStyleSheet(detail::dialog_style_sheet(*look.colours));
}

// The file list with the application's own column headings.
class Headings final : public QIdentityProxyModel {
 public:
  Headings(QStringList headings, std::optional<detail::ListWords> words, QObject* parent)
      : QIdentityProxyModel(parent), headings_(std::move(headings)), words_(std::move(words)) {}
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < headings_.size())
      return headings_[section];
    return QIdentityProxyModel::headerData(section, orientation, role);
  }
  // A size, a kind or a date keeps its own order in a right-to-left list ("17 Dec 2026", not
  // "Dec 2026 17"): each is isolated by its first strong letter. Names are left as they are.
  // With words of a language of its own, the list gives sizes and dates in it.
  QVariant data(const QModelIndex& index, int role) const override {
    QVariant value = QIdentityProxyModel::data(index, role);
    if (role != Qt::DisplayRole || index.column() == 0 || value.typeId() != QMetaType::QString)
      return value;
    QString text = value.toString();
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (words_ && files && !text.isEmpty()) {
      const QModelIndex at = mapToSource(index);
      if (index.column() == 1 && !files->isDir(at)) text = words_->size(files->size(at));
      if (index.column() == 3) text = words_->date(files->lastModified(at));
    }
    return QString(QChar(0x2068)) + text + QChar(0x2069);
  }

 private:
  QStringList headings_;
  std::optional<detail::ListWords> words_;
};

// The dialog's own words in the interface language, for as long as the dialog is open.
class DialogWords final : public QTranslator {
 public:
  DialogWords(const std::vector<std::pair<std::string, std::string>>& words, QObject* parent)
      : QTranslator(parent) {
    for (const auto& [english, said] : words)
      words_.emplace(QString::fromStdString(english), QString::fromStdString(said));
  }
  QString translate(const char*, const char* source, const char*, int) const override {
    const auto found = words_.find(QString::fromUtf8(source));
    return found == words_.end() ? QString() : found->second;
  }
  bool isEmpty() const override { return words_.empty(); }

 private:
  std::map<QString, QString> words_;
};

// Wide enough that a file's size and date show whole beside a long name, within the screen.
void fit_file_dialog(QFileDialog& d, const QWidget& host, float scale) {
  QSize size(int(std::lround(880 * scale)), int(std::lround(560 * scale)));
  if (const QScreen* screen = host.screen()) {
    const QSize room = screen->availableGeometry().size() * 0.9;
    size = size.boundedTo(room);
  }
  d.resize(size);
  // The list's other columns take what their contents need; the name takes the rest.
  if (auto* tree = d.findChild<QTreeView*>()) {
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

void apply_words(QFileDialog& d, FileDialog::Kind kind, const DialogLook& look) {
  const auto label = [&](QFileDialog::DialogLabel which, const std::string& text) {
    if (!text.empty()) d.setLabelText(which, QString::fromStdString(text));
  };
  label(QFileDialog::LookIn, look.look_in);
  const bool folder = kind == FileDialog::Kind::Folder;
  label(QFileDialog::FileName,
        folder && !look.folder_name.empty() ? look.folder_name : look.file_name);
  label(QFileDialog::FileType, look.file_type);
  // Choosing a folder there is one kind of item only, which the toolkit would name in English
  // ("Directories"): its filters are not shown.
  if (folder) {
    for (const char* name : {"fileTypeCombo", "fileTypeLabel"})
      if (auto* w = d.findChild<QWidget*>(QString::fromLatin1(name))) w->hide();
  }
  label(QFileDialog::Accept, kind == FileDialog::Kind::Open   ? look.open
                             : kind == FileDialog::Kind::Save ? look.save
                                                              : look.choose);
  label(QFileDialog::Reject, look.cancel);
  std::optional<detail::ListWords> words;
  if (!look.locale.empty())
    words = detail::ListWords{QLocale(QString::fromStdString(look.locale)),
                              QString::fromStdString(look.digits)};
  if (!look.columns.empty() || words) {
    QStringList headings;
    for (const auto& c : look.columns) headings << QString::fromStdString(c);
    d.setProxyModel(new Headings(std::move(headings), std::move(words), &d));
  }
}

}  // namespace

Size Runtime::Impl::logical_size() const {
  return {float(host->width()) / scale, float(host->height()) / scale};
}

void Runtime::Impl::drain() {
  if (draining) return;
  draining = true;
  bool handled = false;
  while (auto m = mailbox->pop()) {
    handled = true;
    // The state may change: a widget operation of this update must meet the new view.
    stale = true;
    frame_begun.reset();
    if (hooks.update) hooks.update(std::move(*m));
  }
  draining = false;
  if (handled) after_update();
}

float Runtime::Impl::fitted_scale(float asked) const {
  asked = std::clamp(asked, 0.25f, 8.0f);
  if (asked <= 1 || !settings.min_size || !settings.show_window || !settings.fit_screen)
    return asked;
  const QScreen* screen = host ? host->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return asked;
  const QRect area = screen->availableGeometry();
  if (area.isEmpty() || settings.min_size->width <= 0 || settings.min_size->height <= 0)
    return asked;
  // Whole device-independent pixels: the least size times the scale, rounded up, must fit.
  const float room = std::min(float(area.width()) / settings.min_size->width,
                              float(area.height()) / settings.min_size->height);
  return std::max(1.0f, std::min(asked, std::floor(room * 100) / 100));
}

void Runtime::Impl::apply_min_size() {
  if (!settings.min_size) return;
  const QSize least(int(std::ceil(settings.min_size->width * scale)),
                    int(std::ceil(settings.min_size->height * scale)));
  host->setMinimumSize(least);
  if (host->width() < least.width() || host->height() < least.height())
    host->resize(std::max(host->width(), least.width()), std::max(host->height(), least.height()));
  // A shown window stays within its screen, its least size giving way as at the start.
  if (settings.show_window && settings.fit_screen && host->isVisible())
    fit_to_screen(*host, QSize(0, 0));
}

void Runtime::Impl::after_update() {
  stale = true;
  sync_subscriptions();
  if (hooks.title) {
    // Most updates leave the title as it was: the window is told only of a new one.
    std::string title = hooks.title();
    if (title != shown_title) {
      host->setWindowTitle(QString::fromStdString(title));
      shown_title = std::move(title);
    }
  }
  if (hooks.theme) theme = hooks.theme();
  if (hooks.scale) {
    const float s = fitted_scale(hooks.scale());
    if (s != scale) {
      scale = s;
      apply_min_size();
      ui.resize(logical_size());
      // The application's listeners hear of the scale the window draws at as of a resize (the
      // view was resized above); their messages come after this update.
      const event::WindowResized resized{logical_size(), float(host->devicePixelRatioF()), scale};
      for (auto& [id, r] : sources)
        if (auto* l = std::get_if<Source::Listener>(&r.source.kind))
          if (auto m = l->fn(resized, Status::Ignored)) post(std::move(*m));
    }
  }
  request_frame();
}

void Runtime::Impl::sync_subscriptions() {
  if (!hooks.subscriptions) return;
  // The wanted sources in the order of the running ones, the first of each identity kept: the
  // two lists are then walked together, the running sources that are still wanted taking their
  // newest payload in place.
  std::vector<Source> wanted = hooks.subscriptions();
  std::vector<std::size_t> order(wanted.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::ranges::sort(order, [&](std::size_t a, std::size_t b) {
    return std::pair(wanted[a].identity, a) < std::pair(wanted[b].identity, b);
  });
  auto it = sources.begin();
  std::optional<Identity> last;
  for (const std::size_t k : order) {
    Source& source = wanted[k];
    const Identity id = source.identity;
    if (id == last) continue;
    last = id;
    while (it != sources.end() && it->first < id) it = sources.erase(it);
    if (it != sources.end() && it->first == id) {
      it->second.source = std::move(source);  // the newest payload, same running source
      ++it;
      continue;
    }
    Running r{std::move(source), nullptr, nullptr};
    if (auto* t = std::get_if<Source::Timer>(&r.source.kind)) {
      r.timer = std::make_unique<QTimer>();
      r.timer->setInterval(int(std::max<std::int64_t>(
          1, std::chrono::duration_cast<std::chrono::milliseconds>(t->period).count())));
      QObject::connect(r.timer.get(), &QTimer::timeout, [this, id = id] {
        if (auto found = sources.find(id); found != sources.end())
          post(std::get<Source::Timer>(found->second.source.kind).message);
      });
      r.timer->start();
    } else if (std::holds_alternative<Source::ColorSchemeChanges>(r.source.kind)) {
      r.watcher = std::make_unique<detail::PortalWatcher>([this, id = id](ColorScheme c) {
        if (auto found = sources.find(id); found != sources.end())
          post(std::get<Source::ColorSchemeChanges>(found->second.source.kind).then(c));
      });
    } else if (std::holds_alternative<Source::Frames>(r.source.kind)) {
      request_frame();
    }
    sources.emplace_hint(it, id, std::move(r));
  }
  while (it != sources.end()) it = sources.erase(it);
}

void Runtime::Impl::ensure_view() {
  if (!stale || !hooks.view) return;
  stale = false;
  ui.rebuild(hooks.view());
  deliver_ui_messages();
  host->setCursor(qt::cursor_shape(ui.interaction()));
}

void Runtime::Impl::handle(const Event& e) {
  // The messages of earlier events are applied first, so that this event meets the state they
  // made: a key typed before the last key's text reached the application edits that text, not
  // the one of the previous view.
  drain();
  const auto tell = [&](Status status) {
    for (auto& [id, r] : sources) {
      if (auto* l = std::get_if<Source::Listener>(&r.source.kind)) {
        if (auto m = l->fn(e, status)) post(std::move(*m));
      } else if (auto* c = std::get_if<Source::CloseRequests>(&r.source.kind);
                 c && std::holds_alternative<event::WindowCloseRequested>(e)) {
        post(c->message);
      }
    }
  };
  // A new size reaches the application first, which no widget captures: its view, built anew
  // for the size, is laid out there once, and the view before it never is.
  const auto* resized = std::get_if<event::WindowResized>(&e);
  const bool told = resized && resized->size != ui.viewport() && !sources.empty();
  if (told) {
    ui.resize_later(resized->size);
    tell(Status::Ignored);
    drain();
  }
  ensure_view();
  frame_begun.reset();
  const Status status = ui.dispatch(e);
  deliver_ui_messages();
  if (!told) tell(status);
  if (ui.take_redraw_request()) request_frame();
  schedule_redraw();
  if (is_pointer_event(e)) host->setCursor(qt::cursor_shape(ui.interaction()));
}

void Runtime::Impl::schedule_redraw() {
  if (auto at = ui.take_redraw_at()) {
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(*at - Clock::now()).count();
    if (!redraw_timer.isActive() || redraw_timer.remainingTime() > wait)
      redraw_timer.start(int(std::max<long>(0, wait)));
  }
}

Instant Runtime::Impl::begin_frame() {
  ensure_view();
  const Instant now = Clock::now();
  ui.dispatch(event::RedrawRequested{now});
  deliver_ui_messages();
  schedule_redraw();
  ui.take_redraw_request();
  if (ui.input_method() != last_input_method) {
    last_input_method = ui.input_method();
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
  }
  return now;
}

void Runtime::Impl::end_frame(Instant now) {
  ++frames;
  for (auto& [id, r] : sources)
    if (auto* f = std::get_if<Source::Frames>(&r.source.kind)) {
      post(f->then(now));
      if (!frame_timer.isActive()) frame_timer.start(16);
    }
}

void Runtime::Impl::paint(QPainter& painter, float device_ratio, PictureRenderer* pictures) {
  const Instant now = begin_frame();
  painter.fillRect(QRectF(0, 0, painter.device()->width(), painter.device()->height()),
                   to_qcolor(theme.palette.background));
  painter.scale(scale, scale);
  Painter p(painter, ui.caches(), device_ratio * scale);
  p.set_picture_renderer(pictures);
  ui.draw(p, theme);
  end_frame(now);
}

// A frame is asked of the software host for the region that changed: the view is built and
// its drawing compared with the frame painted when the events of this turn are handled.
void Runtime::Impl::request_frame() {
  if (closed) return;
  if (gl && gl->through_gl()) {
    gl->request();
    return;
  }
  if (frame_queued) return;
  frame_queued = true;
  QMetaObject::invokeMethod(
      receiver.get(),
      [this] {
        frame_queued = false;
        prepare_frame();
      },
      Qt::QueuedConnection);
}

void Runtime::Impl::prepare_frame() {
  if (closed || !host->isVisible()) return;
  const Instant now = begin_frame();
  const QRegion damage =
      repainter.prepare(ui, theme, scale, float(host->devicePixelRatioF()), host->size());
  if (damage.isEmpty()) return end_frame(now);  // what shows is this frame already
  frame_begun = now;
  host->update(damage);
}

void Runtime::Impl::paint_damage(QPainter& painter, const QRegion& region) {
  if (grabbing) return paint(painter, float(host->devicePixelRatioF()), nullptr);
  const Instant now = frame_begun ? *frame_begun : begin_frame();
  frame_begun.reset();
  const QRegion owed = repainter.paint(painter, ui, theme, scale, float(host->devicePixelRatioF()),
                                       host->size(), region, nullptr);
  for (const QRect& r : region) painted += std::uint64_t(r.width()) * std::uint64_t(r.height());
  // What changed since the region was asked for, outside it.
  if (!owed.isEmpty()) host->update(owed);
  end_frame(now);
}

Runtime::Runtime(Settings settings, Hooks hooks)
    : Runtime(std::move(settings), std::move(hooks), std::function<void()>()) {}

Runtime::Runtime(Settings settings, Hooks hooks, const std::function<void()>& ready)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(hooks))) {
  Impl& rt = *impl_;
  if (rt.settings.renderer == Renderer::Automatic && GlCheck::may_paint()) {
    auto gl = std::make_unique<GlHost>(rt);
    rt.gl = gl.get();
    rt.host = std::move(gl);
  } else {
    rt.host = std::make_unique<Host>(rt);
  }
  if (!rt.settings.id.empty())
    QGuiApplication::setDesktopFileName(QString::fromStdString(rt.settings.id));
  // While the application is made elsewhere, the window is made at the size it is expected to
  // open at, and the memory its first frame is painted into is mapped on a thread meanwhile.
  if (ready && rt.settings.show_window) {
    const float expected = rt.fitted_scale(rt.settings.expected_scale);
    rt.host->resize(int(rt.settings.size.width * expected),
                    int(rt.settings.size.height * expected));
    if (rt.settings.fit_screen) fit_to_screen(*rt.host, QSize(0, 0));
    rt.window_memory = detail::prepare_window_memory(*rt.host);
  }
  for (const auto& f : rt.settings.font_files)
    if (!load_font(f)) qWarning("toolkit: the font %s could not be loaded", f.c_str());
  for (auto& bytes : rt.settings.font_data)
    if (!keep_font_data(std::move(bytes)))
      qWarning("toolkit: a font given as bytes could not be loaded");
  rt.settings.font_data.clear();
  // While the application is made elsewhere, the default face is found and loaded, and the faces
  // of the first texts: the first view's text is measured in them.
  if (ready) {
    warm_default_font(rt.settings.default_font, rt.settings.default_text_size);
    for (const TextSpec& spec : rt.settings.first_texts)
      (void)Paragraph::shape(spec, rt.settings.default_font);
    rt.settings.first_texts.clear();
  }
  rt.mailbox->receiver = rt.receiver.get();
  rt.mailbox->drain = [&rt] { rt.drain(); };
  // The application, booting meanwhile, is waited for, and the window's memory (long mapped by
  // now): the window is shown, resized and painted only after.
  if (ready) ready();
  if (rt.window_memory.valid()) rt.window_memory.wait();
  rt.ui.set_clipboard(&rt.clipboard);
  if (rt.settings.icon && rt.settings.icon->is_valid()) {
    const Pixels& px = *rt.settings.icon->pixels;
    const QImage img(px.rgba.data(), int(px.width), int(px.height), int(px.width) * 4,
                     detail::qimage_format(px.format));
    rt.host->setWindowIcon(QIcon(QPixmap::fromImage(img.copy())));
  }
  rt.redraw_timer.setSingleShot(true);
  QObject::connect(&rt.redraw_timer, &QTimer::timeout, [&rt] { rt.request_frame(); });
  rt.frame_timer.setSingleShot(true);
  QObject::connect(&rt.frame_timer, &QTimer::timeout, [&rt] { rt.request_frame(); });
  if (rt.hooks.scale) rt.scale = rt.fitted_scale(rt.hooks.scale());
  rt.apply_min_size();
  rt.host->resize(int(rt.settings.size.width * rt.scale), int(rt.settings.size.height * rt.scale));
  if (rt.settings.show_window && rt.settings.fit_screen) fit_to_screen(*rt.host, QSize(0, 0));
  rt.ui.resize(rt.logical_size());
  rt.after_update();
}

Runtime::~Runtime() {
  {
    std::lock_guard lock(impl_->mailbox->mutex);
    impl_->mailbox->closed = true;
  }
  impl_->sources.clear();
  impl_->closing = true;
  impl_->gl = nullptr;
  impl_->host.reset();
}

void Runtime::post(std::any message) {
  impl_->post(std::move(message));
}

void Runtime::spawn(std::function<std::optional<std::any>()> work) {
  QThreadPool::globalInstance()->start([mailbox = impl_->mailbox, work = std::move(work)] {
    std::optional<std::any> result;
    try {
      result = work();
    } catch (const std::exception& e) {
      qWarning("toolkit: a background task failed: %s", e.what());
    }
    if (result) mailbox->post(std::move(*result));
  });
}

void Runtime::start_thread(std::move_only_function<std::any()> work, std::any fallback) {
  const std::shared_ptr<Mailbox> mailbox = impl_->mailbox;
  std::any spare = fallback;  // the thread takes the other copy
  mailbox->add_thread();
  try {
    std::thread([mailbox, work = std::move(work), fallback = std::move(fallback)]() mutable {
      std::any result;
      try {
        result = work();
      } catch (const std::exception& e) {
        qWarning("toolkit: a thread's work failed: %s", e.what());
        result = std::move(fallback);
      } catch (...) {
        qWarning("toolkit: a thread's work failed");
        result = std::move(fallback);
      }
      mailbox->post(std::move(result));
      mailbox->end_thread();
    }).detach();
  } catch (const std::system_error& e) {
    qWarning("toolkit: no thread could be started: %s", e.what());
    mailbox->end_thread();
    mailbox->post(std::move(spare));
  }
}

void Runtime::operate(const WidgetOp& op) {
  impl_->ensure_view();
  impl_->ui.operate(op);
  impl_->deliver_ui_messages();
  impl_->frame_begun.reset();
  impl_->request_frame();
}

void Runtime::window(WindowOp op) {
  Impl& rt = *impl_;
  switch (op) {
    case WindowOp::Close:
      rt.closing = true;
      rt.host->close();
      rt.closed = true;
      break;
    case WindowOp::FullScreen:
      rt.host->showFullScreen();
      break;
    case WindowOp::Windowed:
      rt.host->showNormal();
      break;
    case WindowOp::StartMove:
      if (QWindow* w = rt.host->windowHandle()) w->startSystemMove();
      break;
    case WindowOp::ToggleMaximize:
      rt.host->isMaximized() ? rt.host->showNormal() : rt.host->showMaximized();
      break;
    case WindowOp::Minimize:
      rt.host->showMinimized();
      break;
  }
}

void Runtime::screenshot(std::function<std::any(Picture)> then) {
  impl_->post(then(grab()));
}

void Runtime::read_clipboard(std::function<std::any(std::optional<std::string>)> then) {
  impl_->post(then(impl_->clipboard.read()));
}

void Runtime::write_clipboard(std::string text) {
  impl_->clipboard.write(std::move(text));
}

void Runtime::pick_file(FileDialog dialog,
                        std::function<std::any(std::optional<std::filesystem::path>)> then) {
  Impl& rt = *impl_;
  const DialogLook look = rt.hooks.dialogs ? rt.hooks.dialogs() : DialogLook{};
  // Its words are in place before the dialog makes its widgets, and go with it.
  DialogWords* words = nullptr;
  if (!look.words.empty()) {
    words = new DialogWords(look.words, nullptr);
    QCoreApplication::installTranslator(words);
    // Installing it posts a language change to every window; delivered after the dialog is made,
    // it would set the dialog's buttons back to their English labels.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  }
  auto* d = new QFileDialog(rt.host.get(), QString::fromStdString(dialog.title));
  d->setAttribute(Qt::WA_DeleteOnClose);
  if (words) words->setParent(d);
  if (!look.is_plain()) d->setOption(QFileDialog::DontUseNativeDialog);
  switch (dialog.kind) {
    case FileDialog::Kind::Open:
      d->setFileMode(QFileDialog::ExistingFile);
      break;
    case FileDialog::Kind::Save:
      d->setAcceptMode(QFileDialog::AcceptSave);
      d->selectFile(QString::fromStdString(dialog.suggested_name));
      break;
    case FileDialog::Kind::Folder:
      d->setFileMode(QFileDialog::Directory);
      d->setOption(QFileDialog::ShowDirsOnly);
      break;
  }
  QStringList filters;
  for (const auto& f : dialog.filters) {
    QStringList globs;
    for (const auto& e : f.extensions) globs << QStringLiteral("*.") + QString::fromStdString(e);
    filters << QString::fromStdString(f.name) + QStringLiteral(" (") + globs.join(' ') +
                   QStringLiteral(")");
  }
  if (!filters.isEmpty()) d->setNameFilters(filters);
  if (dialog.folder) d->setDirectory(QString::fromStdString(dialog.folder->string()));
  if (!look.is_plain()) {
    apply_look(*d, look);
    apply_words(*d, dialog.kind, look);
  }
  fit_file_dialog(*d, *rt.host, rt.scale);
  QObject::connect(d, &QFileDialog::finished, rt.receiver.get(),
                   [&rt, d, then = std::move(then)](int result) {
                     std::optional<std::filesystem::path> path;
                     if (result == QDialog::Accepted && !d->selectedFiles().isEmpty())
                       path = std::filesystem::path(d->selectedFiles().first().toStdString());
                     rt.post(then(path));
                   });
  d->open();  // window-modal, returns at once: no nested event loop
}

void Runtime::ask(Question question, std::function<std::any(std::optional<std::size_t>)> then) {
  Impl& rt = *impl_;
  auto* box = new QMessageBox(rt.host.get());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowTitle(QString::fromStdString(question.title));
  // Many window systems show a dialog's title nowhere: the question stands in the box too, its
  // text under it.
  if (question.title.empty()) {
    box->setText(QString::fromStdString(question.text));
  } else {
    box->setText(QString::fromStdString(question.title));
    box->setInformativeText(QString::fromStdString(question.text));
  }
  if (rt.hooks.dialogs) apply_look(*box, rt.hooks.dialogs());
  auto buttons = std::make_shared<std::vector<QAbstractButton*>>();
  const QMessageBox::ButtonRole roles[] = {QMessageBox::AcceptRole, QMessageBox::DestructiveRole,
                                           QMessageBox::RejectRole};
  for (std::size_t i = 0; i < question.buttons.size() && i < 3; ++i)
    buttons->push_back(box->addButton(QString::fromStdString(question.buttons[i]),
                                      roles[std::min<std::size_t>(i, 2)]));
  if (!buttons->empty()) box->setEscapeButton(buttons->back());
  QObject::connect(box, &QMessageBox::finished, rt.receiver.get(),
                   [&rt, box, buttons, then = std::move(then)](int) {
                     std::optional<std::size_t> answer;
                     for (std::size_t i = 0; i < buttons->size(); ++i)
                       if ((*buttons)[i] == box->clickedButton()) answer = i;
                     rt.post(then(answer));
                   });
  box->open();
}

void Runtime::read_text(std::string id, std::function<std::any(std::optional<std::string>)> then) {
  impl_->ensure_view();
  impl_->post(then(impl_->ui.text_of(id)));
}

void Runtime::resize_window(Size size) {
  Impl& rt = *impl_;
  QWidget& host = *rt.host;
  if (host.isFullScreen() || host.isMaximized()) host.showNormal();
  host.resize(std::max(1, int(std::lround(size.width * rt.scale))),
              std::max(1, int(std::lround(size.height * rt.scale))));
  // A hidden widget gets no resize event.
  if (!host.isVisible())
    rt.handle(event::WindowResized{rt.logical_size(), float(host.devicePixelRatioF()), rt.scale});
}

void Runtime::query_color_scheme(std::function<std::any(ColorScheme)> then) {
  Impl& rt = *impl_;
  detail::read_color_scheme(rt.receiver.get(),
                            [&rt, then = std::move(then)](ColorScheme c) { rt.post(then(c)); });
}

void Runtime::exit() {
  window(WindowOp::Close);
  QCoreApplication::exit(0);
}

int Runtime::exec() {
  if (impl_->settings.show_window) {
    QWidget* window = impl_->host.get();
    window->show();
    // The decoration's size is known once the window system has framed the window.
    if (impl_->settings.fit_screen)
      QTimer::singleShot(250, window, [window] {
        fit_to_screen(*window, window->frameGeometry().size() - window->size());
      });
  }
  return QApplication::exec();
}

void Runtime::pump() {
  for (int i = 0; i < 100; ++i) {
    QThreadPool::globalInstance()->waitForDone(2000);
    const bool threads_done = impl_->mailbox->wait_for_threads(std::chrono::milliseconds(2000));
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    impl_->drain();
    if (impl_->mailbox->empty() && threads_done &&
        QThreadPool::globalInstance()->activeThreadCount() == 0)
      break;
  }
  impl_->ensure_view();
}

void Runtime::inject(const Event& event) {
  if (auto* r = std::get_if<event::WindowResized>(&event)) {
    impl_->host->resize(int(r->size.width * impl_->scale), int(r->size.height * impl_->scale));
    // A hidden widget gets no resize event; the scale is the window's own.
    event::WindowResized resized = *r;
    resized.scale = impl_->scale;
    if (!impl_->host->isVisible()) impl_->handle(resized);
    return;
  }
  impl_->handle(event);
}

Picture Runtime::grab() {
  impl_->ensure_view();
  if (impl_->settle_gl()) {
    impl_->attach_gl();
    return picture_of(impl_->gl->grab_frame());
  }
  // A whole frame, painted elsewhere than the window: what the window shows is left as it is.
  impl_->grabbing = true;
  Picture picture = picture_of(impl_->host->grab().toImage());
  impl_->grabbing = false;
  return picture;
}

void Runtime::repaint_all() {
  impl_->repainter.invalidate();
  impl_->request_frame();
}

bool Runtime::uses_gpu() const {
  return impl_->settle_gl();
}
PictureStats Runtime::picture_stats() const {
  return impl_->gl ? impl_->gl->stats() : PictureStats{};
}

std::vector<Identity> Runtime::running_sources() const {
  std::vector<Identity> ids;
  for (const auto& [id, r] : impl_->sources) ids.push_back(id);
  return ids;
}

UserInterface& Runtime::ui() {
  return impl_->ui;
}
bool Runtime::is_closed() const {
  return impl_->closed;
}
std::uint64_t Runtime::pixels_painted() const {
  return impl_->painted;
}
std::size_t Runtime::frames_drawn() const {
  return impl_->frames;
}

}  // namespace toolkit
