// The window runtime: message queue, host widget, tasks, subscriptions, frames.
#include <toolkit/runtime.hpp>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QMessageBox>
#include <QMimeData>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPaintEvent>
#include <QPainter>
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
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include <toolkit/gl_pictures.hpp>

#include "picture_detail.hpp"
#include "portal.hpp"
#include "qt_input.hpp"
#include "repaint.hpp"
#include "text_detail.hpp"
#include "ui_detail.hpp"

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

}  // namespace

struct Runtime::Impl {
  Settings settings;
  Hooks hooks;
  std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
  std::unique_ptr<QObject> receiver = std::make_unique<QObject>();
  UserInterface ui;
  QtClipboard clipboard;
  std::unique_ptr<QWidget> host;
  GlHost* gl = nullptr;  // the host, when it paints through OpenGL
  Theme theme = Theme::light();
  float scale = 1;
  bool stale = true;
  bool closing = false;
  bool closed = false;
  bool draining = false;
  Modifiers modifiers;
  std::optional<InputMethod> last_input_method;
  QTimer redraw_timer;
  QTimer frame_timer;
  std::size_t frames = 0;
  // The software host paints only what changed since the frame it painted last.
  Repainter repainter;
  bool frame_queued = false;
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
  void sync_subscriptions();
  void ensure_view();
  void handle(const Event& e);
  void paint(QPainter& painter, float device_ratio, PictureRenderer* pictures);
  void paint_damage(QPainter& painter, const QRegion& region);
  void request_frame();
  void prepare_frame();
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
    rt_.handle(event::WindowResized{rt_.logical_size(), float(this->devicePixelRatioF())});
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

// Paints with QPainter into a GL framebuffer; pictures are textures kept
// between frames.
//
// The first frames are painted in software and written into the framebuffer's texture as they
// are: the GL paint engine's first frame compiles its shader programs, which with a software
// rasteriser takes longer than the rest of the start. Once a frame is shown, the next is painted
// through GL, and every later one too; a grab always is.
class GlHost final : public HostOf<QOpenGLWidget> {
 public:
  using HostOf::HostOf;
  ~GlHost() override {
    QObject::disconnect(context_gone_);
    release();
  }
  PictureStats stats() const { return renderer_.stats(); }
  QImage grab_frame() {
    through_gl_ = true;
    return grabFramebuffer();
  }

 protected:
  void initializeGL() override {
    QObject::disconnect(context_gone_);
    context_gone_ = QObject::connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                                     [this] { release(); });
  }
  void paintGL() override {
    if (!through_gl_) {
      // Before the window is on screen nothing painted shows: it is painted once exposed.
      if (!is_exposed()) return;
      if (paint_in_software()) {
        hand_over();
        return;
      }
    }
    through_gl_ = true;
    const float ratio = float(devicePixelRatioF());
    QPainter painter(this);
    renderer_.begin_frame(&painter, int(std::lround(width() * ratio)),
                          int(std::lround(height() * ratio)), ratio);
    rt_.paint(painter, ratio, &renderer_);
    painter.end();
    renderer_.end_frame();
  }

 private:
  void release() {
    if (!context()) return;
    makeCurrent();
    renderer_.release();
    doneCurrent();
  }
  bool is_exposed() const { return windowHandle() && windowHandle()->isExposed(); }
  // Paints the whole frame in software and writes it over the framebuffer's colour texture.
  // False, with nothing drawn, when the framebuffer draws into something else.
  bool paint_in_software() {
    QOpenGLFunctions& gl = *context()->functions();
    GLint type = GL_NONE, texture = 0;
    gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_TEXTURE) return false;
    gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &texture);
    // The viewport is the framebuffer's whole size, set before every paintGL.
    GLint viewport[4] = {};
    gl.glGetIntegerv(GL_VIEWPORT, viewport);
    const float ratio = float(devicePixelRatioF());
    if (texture == 0 || viewport[2] <= 0 || viewport[3] <= 0) return false;
    QImage frame(viewport[2], viewport[3], QImage::Format_RGBA8888_Premultiplied);
    if (frame.isNull()) return false;
    frame.setDevicePixelRatio(ratio);
    {
      QPainter painter(&frame);
      rt_.paint(painter, ratio, nullptr);
    }
    // The framebuffer's rows run bottom to top.
    frame.mirror(false, true);
    gl.glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width(), frame.height(), GL_RGBA,
                       GL_UNSIGNED_BYTE, frame.constBits());
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return true;
  }
  // The next frame, the same picture painted through GL, once this one is on screen.
  void hand_over() {
    if (hand_over_asked_) return;
    hand_over_asked_ = true;
    QTimer::singleShot(0, this, [this] {
      through_gl_ = true;
      update();
    });
  }
  GlPictureRenderer renderer_;
  QMetaObject::Connection context_gone_;
  bool through_gl_ = false;
  bool hand_over_asked_ = false;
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

// Whether a GL context can be made on this platform (a virtual or real display with a GL
// driver) and made current; the offscreen and minimal platforms always paint in software.
//
// The first context loads the GL driver, which with a software rasteriser costs tens of
// milliseconds: it is made on a thread of its own from the start, while the fonts are loaded
// and the application boots; the window's context, made later, finds the driver loaded. The
// surface is made on the interface thread, as some platforms need.
class GlCheck {
 public:
  GlCheck() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    QThread* home = QThread::currentThread();
    try {
      context_ = std::async(std::launch::async, [home]() -> std::unique_ptr<QOpenGLContext> {
        auto context = std::make_unique<QOpenGLContext>();
        if (!context->create()) return nullptr;
        context->moveToThread(home);
        return context;
      });
    } catch (const std::system_error&) {
      context_ = std::async(std::launch::deferred, [] {
        auto context = std::make_unique<QOpenGLContext>();
        return context->create() ? std::move(context) : nullptr;
      });
    }
  }
  GlCheck(const GlCheck&) = delete;
  GlCheck& operator=(const GlCheck&) = delete;
  ~GlCheck() {
    if (context_.valid()) context_.wait();
  }
  bool passed() {
    if (!context_.valid()) return false;
    const std::unique_ptr<QOpenGLContext> context = context_.get();
    if (!context) return false;
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    if (!surface.isValid() || !context->makeCurrent(&surface)) return false;
    context->doneCurrent();
    return true;
  }

 private:
  std::future<std::unique_ptr<QOpenGLContext>> context_;
};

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
}

// The file list with the application's own column headings.
class Headings final : public QIdentityProxyModel {
 public:
  Headings(QStringList headings, QObject* parent)
      : QIdentityProxyModel(parent), headings_(std::move(headings)) {}
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < headings_.size())
      return headings_[section];
    return QIdentityProxyModel::headerData(section, orientation, role);
  }
  // A size, a kind or a date keeps its own order in a right-to-left list ("17 Dec 2026", not
  // "Dec 2026 17"): each is isolated by its first strong letter. Names are left as they are.
  QVariant data(const QModelIndex& index, int role) const override {
    QVariant value = QIdentityProxyModel::data(index, role);
    if (role != Qt::DisplayRole || index.column() == 0 || value.typeId() != QMetaType::QString)
      return value;
    return QString(QChar(0x2068)) + value.toString() + QChar(0x2069);
  }

 private:
  QStringList headings_;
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
  label(QFileDialog::FileName, look.file_name);
  label(QFileDialog::FileType, look.file_type);
  label(QFileDialog::Accept, kind == FileDialog::Kind::Open   ? look.open
                             : kind == FileDialog::Kind::Save ? look.save
                                                              : look.choose);
  label(QFileDialog::Reject, look.cancel);
  if (!look.columns.empty()) {
    QStringList headings;
    for (const auto& c : look.columns) headings << QString::fromStdString(c);
    d.setProxyModel(new Headings(std::move(headings), &d));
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
  if (hooks.title) host->setWindowTitle(QString::fromStdString(hooks.title()));
  if (hooks.theme) theme = hooks.theme();
  if (hooks.scale) {
    const float s = std::clamp(hooks.scale(), 0.25f, 8.0f);
    if (s != scale) {
      scale = s;
      apply_min_size();
      ui.resize(logical_size());
    }
  }
  request_frame();
}

void Runtime::Impl::sync_subscriptions() {
  if (!hooks.subscriptions) return;
  std::map<Identity, Source> wanted;
  for (auto& s : hooks.subscriptions()) wanted.try_emplace(s.identity, std::move(s));
  std::erase_if(sources, [&](const auto& kv) { return !wanted.contains(kv.first); });
  for (auto& [id, source] : wanted) {
    auto it = sources.find(id);
    if (it != sources.end()) {
      it->second.source = std::move(source);  // the newest payload, same running source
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
    sources.emplace(id, std::move(r));
  }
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
  ensure_view();
  frame_begun.reset();
  const Status status = ui.dispatch(e);
  deliver_ui_messages();
  for (auto& [id, r] : sources) {
    if (auto* l = std::get_if<Source::Listener>(&r.source.kind)) {
      if (auto m = l->fn(e, status)) post(std::move(*m));
    } else if (auto* c = std::get_if<Source::CloseRequests>(&r.source.kind);
               c && std::holds_alternative<event::WindowCloseRequested>(e)) {
      post(c->message);
    }
  }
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
  if (gl) {
    host->update();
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
  // What changed since the region was asked for, outside it.
  if (!owed.isEmpty()) host->update(owed);
  end_frame(now);
}

Runtime::Runtime(Settings settings, Hooks hooks)
    : Runtime(std::move(settings), std::move(hooks), std::function<void()>()) {}

Runtime::Runtime(Settings settings, Hooks hooks, const std::function<void()>& ready)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(hooks))) {
  Impl& rt = *impl_;
  std::optional<GlCheck> gl_check;
  if (rt.settings.renderer == Renderer::Automatic) gl_check.emplace();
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
  // The application, booting meanwhile, is waited for before the GL check.
  if (ready) ready();
  if (gl_check && gl_check->passed()) {
    auto gl = std::make_unique<GlHost>(rt);
    rt.gl = gl.get();
    rt.host = std::move(gl);
  } else {
    rt.host = std::make_unique<Host>(rt);
  }
  rt.ui.set_clipboard(&rt.clipboard);
  if (!rt.settings.id.empty())
    QGuiApplication::setDesktopFileName(QString::fromStdString(rt.settings.id));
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
  if (rt.hooks.scale) rt.scale = std::clamp(rt.hooks.scale(), 0.25f, 8.0f);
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
  box->setText(QString::fromStdString(question.text));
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
    rt.handle(event::WindowResized{rt.logical_size(), float(host.devicePixelRatioF())});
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
    if (!impl_->host->isVisible()) impl_->handle(event);  // a hidden widget gets no resize event
    return;
  }
  impl_->handle(event);
}

Picture Runtime::grab() {
  impl_->ensure_view();
  if (impl_->gl) return picture_of(impl_->gl->grab_frame());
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
  return impl_->gl != nullptr;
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
std::size_t Runtime::frames_drawn() const {
  return impl_->frames;
}

}  // namespace toolkit
