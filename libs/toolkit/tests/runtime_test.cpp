// The window runtime, offscreen: the message queue, tasks, subscriptions, the
// frame rule, and the demo's window grabbed to pixels.
#include <toolkit/run.hpp>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QThreadPool>
#include <QWidget>
#include <functional>
#include <latch>
#include <thread>

#include "counter.hpp"
#include "support.hpp"

namespace toolkit {
namespace {

using namespace std::chrono_literals;

// Records what it is asked; its subscriptions follow its flags.
struct Recorder {
  struct Msg {
    std::string text;
    int kind = 0;  // tells timers of one period apart
    // Stands for the message in a timer's identity. Two timers of one period are separate sources
    // only if their tags differ; a change of text alone leaves the identity as it was, which is
    // why "retick" can swap the words of a running timer.
    int tag() const { return kind; }
  };
  std::vector<std::string> log;
  bool ticking = false;
  bool two_timers = false;
  bool framing = false;
  std::vector<std::string> rows;
  // Left at its defaults until a "look" message fills it, so a dialog opened before that gets the
  // platform's own look and words.
  DialogLook look;  // the dialogs' look and words
  std::string tick = "tick";
  // Mutable because view() is const and still has to count its calls.
  mutable int views = 0;
  std::thread::id worker;

  // The "booted" message is queued while the program is set up, ahead of whatever a test posts, so
  // it comes first in every log that is not cleared.
  static std::pair<Recorder, Task<Msg>> boot() { return {Recorder{}, Task<Msg>::send({"booted"})}; }

  // Logs the text before acting on it, so log.back() is the last message handled. The texts of the
  // answers ("worked", "first", "answer 1" and so on) match no branch that starts a task, so each
  // chain ends there.
  Task<Msg> update(Msg m) {
    using T = Task<Msg>;
    log.push_back(m.text);
    if (m.text == "chain") return T::batch({T::send({"first"}), T::send({"second"})});
    if (m.text == "work") return T::perform([] { return std::optional<Msg>(Msg{"worked"}); });
    if (m.text == "thread" || m.text == "thread throws") {
      // Move-only work: it owns what it needs.
      auto owned = std::make_unique<std::string>(m.text);
      // The lambda holds a unique_ptr and so cannot be copied; a task that stored its work in a
      // copyable wrapper such as std::function would not compile here. The second argument is the
      // message sent in place of the result when the work throws.
      return T::thread(
          [owned = std::move(owned)] {
            if (*owned == "thread throws") throw std::runtime_error("no answer");
            return Msg{"threaded"};
          },
          Msg{"fallback"});
    }
    if (m.text == "two timers") two_timers = true;
    // The order in the batch matters: the read is listed after the write and is expected to find
    // the text just written. The check mark makes the round trip cover text outside ASCII.
    if (m.text == "copy")
      return T::batch(
          {T::write_clipboard("clip ✓"), T::read_clipboard([](std::optional<std::string> s) {
             return Msg{"pasted " + s.value_or("nothing")};
           })});
    if (m.text == "shot")
      return T::screenshot(
          [](Picture p) { return Msg{"shot " + std::to_string(p.pixels->width)}; });
    if (m.text == "grow") {
      // The scroll meets the view with the new rows, not the old one.
      for (int i = 0; i < 20; ++i) rows.push_back("row");
      // The target lies far past the end of the list, so the offset stops at the largest one the
      // content allows. The empty first argument asks for nothing sideways.
      return T::scroll_to("rows", std::nullopt, 1e6f);
    }
    if (m.text.starts_with("scrolled")) return T::none();
    if (m.text == "frames") framing = true;
    // The answer is the index of the chosen button in this list: "Save" is 0, "Don't Save" 1 and
    // "Cancel" 2. An empty optional is logged as "none".
    if (m.text == "ask")
      return T::ask({"Unsaved changes", "Save?", {"Save", "Don't Save", "Cancel"}},
                    [](std::optional<std::size_t> a) {
                      return Msg{"answer " + (a ? std::to_string(*a) : std::string("none"))};
                    });
    // A dismissed dialog answers with an empty optional, which leaves "picked " with nothing after
    // the space.
    if (m.text == "pick")
      return T::pick_file({FileDialog::Kind::Save,
                           "Save",
                           {{"Scripts", {"vorlan"}}},
                           "Untitled.vorlan",
                           std::nullopt},
                          [](std::optional<std::filesystem::path> p) {
                            return Msg{"picked " + (p ? p->filename().string() : "")};
                          });
    // The answer ignores the path, so a dismissed folder dialog logs the same text as an accepted
    // one.
    if (m.text == "pick folder")
      return T::pick_file({FileDialog::Kind::Folder}, [](std::optional<std::filesystem::path>) {
        return Msg{"picked folder"};
      });
    // Only changes the state: dialog_look() hands the new look over for later dialogs. It has to
    // be handled before the message that opens the dialog it is meant for.
    if (m.text == "look")
      look = {.families = {"Noto Sans Arabic", "Figtree"},
              .text_size = 15,
              .right_to_left = true,
              .open = "Open it",
              .save = "Keep it",
              .choose = "Take it",
              .cancel = "Leave it",
              .look_in = "Where:",
              .file_name = "Called:",
              .file_type = "Kind:",
              .folder_name = "Folder called:",
              .columns = {"Called", "Bulk", "Kind", "When"}};
    if (m.text == "window") return T::resize_window({320, 240});
    if (m.text == "start") ticking = true;
    if (m.text == "stop") ticking = false;
    // Changes the payload but not the tag, which stays 0, so the timer's identity is unchanged.
    if (m.text == "retick") tick = "tock";
    if (m.text == "close") return T::window(WindowOp::Close);
    return T::none();
  }
  Element view() const {
    ++views;
    std::vector<Element> items;
    // The fixed height of 20 makes the scroll range exact: 20 rows are 400 high whatever the font.
    for (const auto& r : rows) items.push_back(text(r, {.height = Fixed(20)}));
    // The text of the last message changes with each one, so the view differs after every update.
    // The list gets 50 of height and scrolls the rest.
    return column({text(log.empty() ? "" : log.back()),
                   scrollable(column(std::move(items)),
                              {.id = "rows",
                               .on_scroll =
                                   [](const Viewport& v) {
                                     // The message is wrapped in std::any because elements do not
                                     // carry the application's message type. The offset is cut to
                                     // a whole number so that it can be compared as text.
                                     return std::any(
                                         Msg{"scrolled " + std::to_string(int(v.offset.y))});
                                   },
                               .height = Fixed(50)})});
  }
  DialogLook dialog_look() const { return look; }
  // Sees keys whether or not a widget took them and records which it was. An empty optional means
  // the event sends no message.
  static std::optional<Msg> listen(const Event& e, Status s) {
    if (auto* k = std::get_if<event::KeyPressed>(&e))
      return Msg{"key " + k->text + (s == Status::Captured ? " captured" : " free")};
    return std::nullopt;
  }
  // Built anew from the flags. The runtime compares the result with what is running, so setting a
  // flag starts a source and clearing it stops one. The listener and the close requests are in
  // every result, which makes two the least number of sources.
  Subscription<Msg> subscription() const {
    using S = Subscription<Msg>;
    std::vector<S> subs{S::listen(&Recorder::listen), S::close_requests(Msg{"close requested"})};
    if (ticking) subs.push_back(S::every(1ms, Msg{tick}));
    if (two_timers) {
      // The two timers share a period and differ in kind, 1 and 2. With equal kinds they would
      // have one identity and count as a single source.
      subs.push_back(S::every(1ms, Msg{"first timer", 1}));
      subs.push_back(S::every(1ms, Msg{"second timer", 2}));
    }
    if (framing) subs.push_back(S::frames([](Instant) { return Msg{"frame"}; }));
    return S::batch(std::move(subs));
  }
};

// The window is never shown; the tests that need pixels draw it through grab(). The 200 x 100 size
// is the base of the widths and positions they check.
Settings hidden() {
  Settings s;
  s.size = {200, 100};
  s.show_window = false;
  return s;
}

TEST(Runtime, MessagesAreHandledInArrivalOrderAndTheViewBuiltOncePerFrame) {
  testing::app();
  Program<Recorder, Recorder::Msg> p(hidden(), &Recorder::boot);
  p.runtime().post(Recorder::Msg{"chain"});
  p.runtime().post(Recorder::Msg{"after"});
  // Taken after construction, so views built while starting up are left out of the count.
  const int views_before = p.app().views;
  p.runtime().pump();
  // Messages sent by a task queue behind those already waiting.
  EXPECT_EQ(p.app().log, (std::vector<std::string>{"booted", "chain", "after", "first", "second"}));
  // Five messages are handled in this pump, yet the view is built once, after the last of them.
  EXPECT_EQ(p.app().views - views_before, 1);
}

TEST(Runtime, PerformRunsOffTheInterfaceThreadAndAnswersAsAMessage) {
  testing::app();
  Program<Recorder, Recorder::Msg> p(hidden(), &Recorder::boot);
  p.runtime().post(Recorder::Msg{"work"});
  // A single pump has to be enough: it must not return before the work has finished and its answer
  // has been handled, or the last entry would still be "work".
  p.runtime().pump();
  EXPECT_EQ(p.app().log.back(), "worked");
}

TEST(Runtime, ThreadTasksDeliverExactlyOneMessage) {
  testing::app();
  Program<Recorder, Recorder::Msg> p(hidden(), &Recorder::boot);
  p.runtime().pump();
  // The first pair covers work that returns, the second work that throws.
  for (const auto& [posted, answer] :
       {std::pair{"thread", "threaded"}, std::pair{"thread throws", "fallback"}}) {
    SCOPED_TRACE(posted);
    // Drops the entries of the round before, so the counts below cover one task only.
    p.app().log.clear();
    // A copy of the task executed again runs nothing: the work runs once.
    const Task<Recorder::Msg> task = p.app().update(Recorder::Msg{posted});
    // update() was called directly, so its task is run by hand instead of by the runtime. Running
    // it twice must still give one answer between them.
    execute(p.runtime(), task);
    execute(p.runtime(), task);
    p.runtime().pump();
    const auto& log = p.app().log;
    // Counts both possible answers together, so a result followed by a fallback would fail as well
    // as a repeated result. The posted texts also stand in the log but equal neither.
    EXPECT_EQ(std::count(log.begin(), log.end(), "threaded") +
                  std::count(log.begin(), log.end(), "fallback"),
              1);
    EXPECT_EQ(log.back(), answer);
  }
}

TEST(Runtime, ThreadTasksAnswerWhileThePoolIsBusy) {
  testing::app();
  Program<Recorder, Recorder::Msg> p(hidden(), &Recorder::boot);
  p.runtime().pump();
  // Every worker of the shared pool blocks, as long web requests would.
  QThreadPool* pool = QThreadPool::globalInstance();
  // The pool's jobs hold this latch by reference, so they must all have ended before the test
  // leaves this scope.
  std::latch release(1);
  // One blocking job for each thread the pool may have, so work handed to the shared pool could
  // not start until the latch opens.
  for (int i = 0; i < pool->maxThreadCount(); ++i) pool->start([&release] { release.wait(); });
  p.runtime().post(Recorder::Msg{"thread"});
  const auto deadline = Clock::now() + 5s;
  // No pump() here: Qt's own event loop has to deliver both the posted message and the thread's
  // answer. The deadline turns an answer that never comes into a failed check instead of a hang.
  while (p.app().log.back() != "threaded" && Clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
    QCoreApplication::processEvents();
  }
  // Opened before the result is checked, so the pool's threads are freed whether or not the answer
  // came.
  release.count_down();
  // Waits until no job can touch the latch any more, and leaves the shared pool idle for the tests
  // that follow.
  pool->waitForDone();
  EXPECT_EQ(p.app().log.back(), "threaded");
}

TEST(Runtime, ClipboardAndScreenshotTasksAnswerAsMessages) {
  testing::app();
  Program<Recorder, Recorder::Msg> p(hidden(), &Recorder::boot);
  p.runtime().post(Recorder::Msg{"copy"});
  p.runtime().post(Recorder::Msg{"shot"});
  p.runtime().pump();
  const auto& log = p.app().log;
  // Searched for in the whole log, since the two answers need not arrive in a fixed order.
  EXPECT_NE(std::find(log.begin(), log.end(), "pasted clip ✓"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "shot 200"), log.end());
}

TEST(Runtime, SubscriptionsStartStopAndKeepTheirIdentity) {
  testing::app();
  Program<Recorder, Recorder::Msg> p(hidden(), &Recorder::boot);
  p.runtime().pump();
  // Sorted by the enum's values, so the comparison does not depend on the order in which the
  // runtime keeps its sources. The expected lists are written in that same order.
  auto kinds = [&] {
    std::vector<SourceKind> k;
    for (const auto& id : p.runtime().running_sources()) k.push_back(id.kind);
    std::sort(k.begin(), k.end());
    return k;
  };
  EXPECT_EQ(kinds(), (std::vector<SourceKind>{SourceKind::Listener, SourceKind::CloseRequests}));
  p.runtime().post(Recorder::Msg{"start"});
  p.runtime().pump();
  EXPECT_EQ(kinds(), (std::vector<SourceKind>{SourceKind::Timer, SourceKind::Listener,
                                              SourceKind::CloseRequests}));
  // Same period, new payload: the running timer now sends the new message.
  p.runtime().post(Recorder::Msg{"retick"});
  p.runtime().pump();
  const auto deadline = Clock::now() + 2s;
  while (p.app().log.back() != "tock" && Clock::now() < deadline) {
    std::this_thread::sleep_for(2ms);  // a 1 ms timer: waits for one tick, not a fixed time
    p.runtime().pump();
  }
  EXPECT_EQ(p.app().log.back(), "tock");
  p.runtime().post(Recorder::Msg{"stop"});
  p.runtime().pump();
  // The timer is gone, and the listener and the close requests are left.
  EXPECT_EQ(kinds().size(), 2u);
}

TEST(Runtime, TimersOfOnePeriodAreToldApartByTheirMessage) {
  using S = Subscription<Recorder::Msg>;
  // Takes the identity of the first source; each subscription passed in holds just one.
  const auto id = [](const S& s) { return S::identity(s.sources.front()); };
  // The three checks in turn: kinds 1 and 2 at one period differ, kind 1 with the texts "a" and
  // "c" is the same timer, and kind 1 at periods of 1 s and 2 s differs.
  EXPECT_NE(id(S::every(1s, Recorder::Msg{"a", 1})), id(S::every(1s, Recorder::Msg{"b", 2})));
  EXPECT_EQ(id(S::every(1s, Recorder::Msg{"a", 1})), id(S::every(1s, Recorder::Msg{"c", 1})));
  EXPECT_NE(id(S::every(1s, Recorder::Msg{"a", 1})), id(S::every(2s, Recorder::Msg{"a", 1})));
  // A message whose kind is a data member.
  struct Tagged {
    // A plain field here, where Recorder's message has a member function; both forms have to work
    // as the tag.
    int tag = 0;
    std::string payload;
  };
  using T = Subscription<Tagged>;
  const auto tagged = [](const T& t) { return T::identity(t.sources.front()); };
  EXPECT_NE(tagged(T::every(1s, Tagged{1, "a"})), tagged(T::every(1s, Tagged{2, "a"})));
  EXPECT_EQ(tagged(T::every(1s, Tagged{1, "a"})), tagged(T::every(1s, Tagged{1, "b"})));

  testing::app();
  Program<Recorder, Recorder::Msg> p(hidden(), &Recorder::boot);
  p.runtime().post(Recorder::Msg{"two timers"});
  p.runtime().pump();
  // Looks through the whole log because the two timers' messages mix, and either may be the last.
  const auto heard = [&](const char* m) {
    return std::find(p.app().log.begin(), p.app().log.end(), m) != p.app().log.end();
  };
  const auto deadline = Clock::now() + 2s;
  // Leaves as soon as both have been heard. If they were merged into one source, one text would
  // never come and the deadline would end the loop.
  while (!(heard("first timer") && heard("second timer")) && Clock::now() < deadline) {
    std::this_thread::sleep_for(2ms);
    p.runtime().pump();
  }
  EXPECT_TRUE(heard("first timer"));
  EXPECT_TRUE(heard("second timer"));
}

TEST(Runtime, FontsGivenAsBytesAreLoaded) {
  testing::app();
  // The font must not be known yet, or the last check would pass without the bytes having been
  // used.
  ASSERT_FALSE(QFontDatabase::families().contains("Courier Prime")) << "loaded before";
  QFile file(QString(VORLAN_FONTS_DIR) + "/CourierPrime-Regular.ttf");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  Settings s = hidden();
  // Copies the file's bytes into the settings; the font reaches the program as data, with no path.
  s.font_data.push_back({bytes.begin(), bytes.end()});
  Program<Recorder, Recorder::Msg> p(s, &Recorder::boot);
  EXPECT_TRUE(QFontDatabase::families().contains("Courier Prime"));
}

TEST(Runtime, OperationsMeetTheViewOfTheStateTheirUpdateMade) {
  testing::app();
  Program<Recorder, Recorder::Msg> p(hidden(), &Recorder::boot);
  p.runtime().pump();  // the view without rows is built
  p.runtime().post(Recorder::Msg{"grow"});
  p.runtime().pump();
  EXPECT_EQ(p.app().log.back(), "scrolled 350");  // 20 rows of 20 in a box of 50
}

TEST(Runtime, FramesArriveWhileSubscribed) {
  testing::app();
  Program<Recorder, Recorder::Msg> p(hidden(), &Recorder::boot);
  p.runtime().post(Recorder::Msg{"frames"});
  p.runtime().pump();
  p.runtime().grab();  // draws a frame
  // Drawing the frame is what triggers the subscription. Its message is only queued, so a second
  // pump is needed to handle it.
  p.runtime().pump();
  EXPECT_EQ(p.app().log.back(), "frame");
}

// Finds the first visible top-level widget of the type asked for, or returns null. A test must
// close one dialog before it looks for the next of the same type, or it may get the old one again.
template <class W>
W* open_dialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<W*>(w); d && d->isVisible()) return d;
  return nullptr;
}

TEST(Runtime, DialogsDoNotBlockAndAnswerAsMessages) {
  testing::app();
  Program<Recorder, Recorder::Msg> p(hidden(), &Recorder::boot);
  p.runtime().post(Recorder::Msg{"ask"});
  p.runtime().pump();  // returns while the question is open: no nested loop
  EXPECT_EQ(p.app().log.back(), "ask");
  auto* box = open_dialog<QMessageBox>();
  ASSERT_TRUE(box);
  ASSERT_EQ(box->buttons().size(), 3);
  // The button is found by its text because a message box may arrange its buttons in the
  // platform's order. The answer is still the index in the list the question was asked with, here
  // 1.
  for (auto* b : box->buttons())
    if (b->text() == "Don't Save") b->click();
  p.runtime().pump();
  EXPECT_EQ(p.app().log.back(), "answer 1");

  p.runtime().post(Recorder::Msg{"pick"});
  p.runtime().pump();
  auto* files = open_dialog<QFileDialog>();
  ASSERT_TRUE(files);
  EXPECT_EQ(files->nameFilters(), QStringList{"Scripts (*.vorlan)"});
  // Closing the dialog only queues the answer; the pump after it hands the answer to update().
  files->reject();
  p.runtime().pump();
  EXPECT_EQ(p.app().log.back(), "picked ");  // dismissed: no path
}

TEST(Runtime, DialogsTakeTheFacesDirectionAndWordsTheyAreGiven) {
  testing::app();
  Program<Recorder, Recorder::Msg> p(hidden(), &Recorder::boot);
  // Given nothing, the platform's own: native when it has one, left to right.
  p.runtime().post(Recorder::Msg{"pick"});
  p.runtime().pump();
  auto* files = open_dialog<QFileDialog>();
  ASSERT_TRUE(files);
  EXPECT_FALSE(files->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(files->layoutDirection(), Qt::LeftToRight);
  files->reject();
  p.runtime().pump();

  // Both messages are handled in one pump, so the question has to be opened with the look set just
  // before it.
  p.runtime().post(Recorder::Msg{"look"});
  p.runtime().post(Recorder::Msg{"ask"});
  p.runtime().pump();
  auto* box = open_dialog<QMessageBox>();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(box->font().families(), (QStringList{"Noto Sans Arabic", "Figtree"}));
  EXPECT_EQ(box->font().pixelSize(), 15);
  // The question shows in the box, its text under it, whether or not the title bar shows.
  EXPECT_EQ(box->text(), "Unsaved changes");
  EXPECT_EQ(box->informativeText(), "Save?");
  // Buttons can get a font of their own from the style or the platform, so the box's font alone
  // does not prove theirs.
  for (auto* b : box->buttons()) EXPECT_EQ(b->font().families(), box->font().families());
  for (auto* b : box->buttons())
    if (b->text() == "Cancel") b->click();
  p.runtime().pump();
  EXPECT_EQ(p.app().log.back(), "answer 2");

  // A file dialog given words is the toolkit's own, and every label and button says them.
  // A folder is named in a field of its own name, with no filters beside it.
  const struct {
    const char* ask;
    const char* accept;
    const char* name;
    bool filters;
  } kinds[] = {{"pick", "Keep it", "Called:", true},
               {"pick folder", "Take it", "Folder called:", false}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.ask);
    p.runtime().post(Recorder::Msg{k.ask});
    p.runtime().pump();
    files = open_dialog<QFileDialog>();
    ASSERT_TRUE(files);
    EXPECT_TRUE(files->testOption(QFileDialog::DontUseNativeDialog));
    // The direction, font and words come from the look still held in the state; nothing sets it
    // again between the rounds.
    EXPECT_EQ(files->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(files->font().families().front(), "Noto Sans Arabic");
    EXPECT_EQ(files->labelText(QFileDialog::Accept), k.accept);
    EXPECT_EQ(files->labelText(QFileDialog::Reject), "Leave it");
    EXPECT_EQ(files->labelText(QFileDialog::LookIn), "Where:");
    EXPECT_EQ(files->labelText(QFileDialog::FileName), k.name);
    EXPECT_EQ(files->labelText(QFileDialog::FileType), "Kind:");
    // These are the object names Qt gives the widgets inside its own file dialog. They can be
    // found only when that dialog is used and not the platform's.
    for (const char* name : {"fileTypeCombo", "fileTypeLabel"}) {
      const auto* w = files->findChild<QWidget*>(QString::fromLatin1(name));
      ASSERT_TRUE(w) << name;
      // isHidden() tells whether the widget itself was hidden, whatever its parents' state. Both
      // must show for "pick", which has filters, and both must be hidden for "pick folder".
      EXPECT_EQ(w->isHidden(), !k.filters) << name;
    }
    // The column headers are reworded by a model placed over the dialog's file model, so the
    // dialog must have one before its headers are read.
    ASSERT_TRUE(files->proxyModel());
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(files->proxyModel()->headerData(c, Qt::Horizontal).toString(),
                (QStringList{"Called", "Bulk", "Kind", "When"}[c]));
    // Dismissed before the next round, so that open_dialog() finds the new dialog and not this
    // one.
    files->reject();
    p.runtime().pump();
  }
  EXPECT_EQ(p.app().log.back(), "picked folder");
}

TEST(Runtime, AResizeTaskSizesTheWindowAndTheViewFollows) {
  testing::app();
  Program<Recorder, Recorder::Msg> p(hidden(), &Recorder::boot);
  p.runtime().post(Recorder::Msg{"window"});
  p.runtime().pump();
  // Both the view's size and the grabbed pixels have to follow the new size, here at a scale of 1.
  EXPECT_EQ(p.runtime().ui().viewport(), (Size{320, 240}));
  const Picture shot = p.runtime().grab();
  EXPECT_EQ(shot.pixels->width, 320u);
  EXPECT_EQ(shot.pixels->height, 240u);
}

// Shows the window's width as its resize reached it; counts the layouts of its view.
struct Sized {
  struct Msg {
    float width = 0;
    int tag() const { return 0; }
  };
  float width = 0;
  // Shared so that the closure made by the const view() can raise the count, and the test can read
  // it whichever view did the laying out.
  std::shared_ptr<int> laid_out = std::make_shared<int>(0);
  static std::pair<Sized, Task<Msg>> boot() { return {Sized{}, Task<Msg>::none()}; }
  Task<Msg> update(Msg m) {
    width = m.width;
    return Task<Msg>::none();
  }
  Element view() const {
    // The body runs during layout, when the size is known, so the count grows with layouts and not
    // with views built. The width is captured as it was when the view was built, so a stale view
    // would show the old width.
    return responsive([laid_out = laid_out, shown = width](Size) {
      ++*laid_out;
      return text(std::to_string(int(shown)));
    });
  }
  static std::optional<Msg> listen(const Event& e, Status) {
    // The width gets into the state only through this message, so the view can show it only after
    // update() has run.
    if (const auto* r = std::get_if<event::WindowResized>(&e)) return Msg{r->size.width};
    return std::nullopt;
  }
  Subscription<Msg> subscription() const { return Subscription<Msg>::listen(&Sized::listen); }
};

// A new size reaches the application before the view is laid out at it: the view built for it
// is laid out there once, and the one before it never is.
TEST(Runtime, AResizedWindowLaysOutOnlyTheViewBuiltForItsSize) {
  testing::app();
  Program<Sized, Sized::Msg> p(hidden(), &Sized::boot);
  p.runtime().pump();
  for (const float width : {320.0f, 300.0f, 340.0f}) {
    SCOPED_TRACE(width);
    const int before = *p.app().laid_out;
    p.runtime().inject(event::WindowResized{{width, 120}, 1});
    p.runtime().pump();
    // Laying out the old view at the new size first, and then the new view, would give 2.
    EXPECT_EQ(*p.app().laid_out - before, 1);
    const LayoutNode& root = p.runtime().ui().layout();
    EXPECT_EQ(root.bounds.width, width);
    ASSERT_FALSE(root.children.empty());
    ASSERT_TRUE(root.children[0].paragraph);
    // The text is the width the state held when this view was built. It equals the new width only
    // if the message was handled before the view was made.
    EXPECT_EQ(root.children[0].paragraph->text(), std::to_string(int(width)));
  }
}

TEST(Runtime, SubscriptionDiffStartsNewAndStopsGone) {
  const Identity a{SourceKind::Timer, 1}, b{SourceKind::Timer, 2}, c{SourceKind::Listener, 7};
  // The old set is {a, b} and the new one {b, c, c}: b is in both and left alone, a is stopped,
  // and c is started once although it is listed twice.
  const SubscriptionDiff d = diff_subscriptions({a, b}, {b, c, c});
  EXPECT_EQ(d.start, std::vector<Identity>{c});
  EXPECT_EQ(d.stop, std::vector<Identity>{a});
}

// A window whose title is its state's name, and its subscriptions a list of timers the
// messages edit.
struct Titled {
  struct Msg {
    std::string name;  // the new title, if any
    std::vector<int> timers;
    // The same for every message, so these timers are told apart by their period alone, and a
    // period listed twice is one timer.
    int tag() const { return 0; }
  };
  std::string name = "first";
  std::vector<int> timers;  // periods in seconds, in the order given, repeats included
  static std::pair<Titled, Task<Msg>> boot() { return {Titled{}, Task<Msg>::none()}; }
  Task<Msg> update(Msg m) {
    // An empty name keeps the title, whereas the timers are replaced by whatever list comes, an
    // empty one included.
    if (!m.name.empty()) name = m.name;
    timers = m.timers;
    return Task<Msg>::none();
  }
  Element view() const { return space(Fixed(10), Fixed(10)); }
  std::string title() const { return name; }
  Subscription<Msg> subscription() const {
    std::vector<Subscription<Msg>> all;
    // Each timer sends an empty message, which in update() would keep the name but clear the list.
    // A step therefore has to be checked before its shortest period has passed.
    for (int t : timers) all.push_back(Subscription<Msg>::every(std::chrono::seconds(t), Msg{}));
    return Subscription<Msg>::batch(std::move(all));
  }
};

TEST(Runtime, TheTitleAndTheTimersFollowEachUpdate) {
  testing::app();
  // Remembers the windows that already exist. The program's window is hidden, so it is recognised
  // as the one not in this list.
  const auto before = QApplication::topLevelWidgets();
  Program<Titled, Titled::Msg> p(hidden(), &Titled::boot);
  QWidget* host = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!before.contains(w)) host = w;
  ASSERT_TRUE(host);
  const auto periods = [&] {
    std::vector<std::uint64_t> k;
    // With the constant tag of 0 the key of a timer is its period in nanoseconds: 3 s is
    // 3000000000, which the division turns back into 3.
    for (const auto& id : p.runtime().running_sources()) k.push_back(id.key / 1000000000);
    return k;
  };
  struct Step {
    std::string name;
    std::vector<int> timers;
    std::string title;
    // Ascending and without repeats: {5, 2, 4} gives {2, 4, 5} and {1, 3, 1} gives {1, 3}.
    // periods() does not sort, so the order the runtime keeps is checked too.
    std::vector<std::uint64_t> running;
  };
  const Step steps[] = {
      {"", {3, 1}, "first", {1, 3}},
      {"second", {1, 3, 1}, "second", {1, 3}},
      {"", {2}, "second", {2}},                  // the title left as it was
      {"first", {5, 2, 4}, "first", {2, 4, 5}},  // back to a title shown before
      {"", {}, "first", {}},
      {"third", {9, 1}, "third", {1, 9}},
  };
  for (const auto& step : steps) {
    p.runtime().post(Titled::Msg{step.name, step.timers});
    p.runtime().pump();
    EXPECT_EQ(host->windowTitle().toStdString(), step.title) << step.title;
    EXPECT_EQ(periods(), step.running) << step.title;
  }
}

TEST(Runtime, ListenersSeeCapturedKeysAndTheWindowNeverClosesByItself) {
  testing::app();
  Program<Recorder, Recorder::Msg> p(hidden(), &Recorder::boot);
  p.runtime().pump();
  // No widget in this view takes keys, so the listener has to report this one as "free".
  p.runtime().inject(event::KeyPressed{Key::of("a"), {}, "a", 'a', false});
  p.runtime().inject(event::WindowCloseRequested{});
  p.runtime().pump();
  const auto& log = p.app().log;
  EXPECT_NE(std::find(log.begin(), log.end(), "key a free"), log.end());
  EXPECT_EQ(log.back(), "close requested");
  // A close request is only a message to the application. The window closes once update() answers
  // with WindowOp::Close, as it does for "close" below.
  EXPECT_FALSE(p.runtime().is_closed());
  p.runtime().post(Recorder::Msg{"close"});
  p.runtime().pump();
  EXPECT_TRUE(p.runtime().is_closed());
}

// A scaled interface with a widget that asks for the input method.
class ImeAsker final : public Widget {
 public:
  Length width() const override { return Fixed(50); }
  Length height() const override { return Fixed(20); }
  // Asks anew on every redraw, so the request exists only after a frame. The cursor rectangle
  // starts 3 to the right of the widget's left edge and is 1 x 20, in the interface's own pixels.
  Status update(UpdateArgs& a) const override {
    if (std::holds_alternative<event::RedrawRequested>(a.event))
      a.shell.request_input_method(
          {true, {a.bounds.x + 3, a.bounds.y, 1, 20}, InputPurpose::Secure, std::nullopt});
    return Status::Ignored;
  }
};

struct Scaled {
  struct Msg {};
  int presses = 0;
  static std::pair<Scaled, Task<Msg>> boot() { return {Scaled{}, Task<Msg>::none()}; }
  Task<Msg> update(Msg) {
    // The button's is the one message this view sends, so the count is the number of clicks that
    // landed on it.
    ++presses;
    return Task<Msg>::none();
  }
  Element view() const {
    return column({button(space(Fixed(40), Fixed(20)), {.on_press = std::any(Msg{})}),
                   custom(std::make_shared<ImeAsker>())});
  }
  // The 200 x 100 asked for by hidden() is in the interface's pixels, so the window becomes 400 x
  // 200.
  float scale_factor() const { return 2; }
};

TEST(Host, ScaleAppliesToDrawingAndIsInvertedForEventsAndTheInputMethod) {
  testing::app();
  Program<Scaled, Scaled::Msg> p(hidden(), &Scaled::boot);
  p.runtime().pump();
  QWidget* host = nullptr;
  // The window is found by its scaled width, 200 * 2 = 400.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->width() == 400) host = w;
  ASSERT_TRUE(host);
  // Sends Qt mouse events to the window instead of using inject(), so the conversion from window
  // pixels to the interface's pixels is part of what is tested.
  auto press = [&](QPointF at) {
    QMouseEvent down(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(host, &down);
    QApplication::sendEvent(host, &up);
    p.runtime().pump();
  };
  // The button is its 40 x 20 content with padding around it. Without the division by 2, (100, 50)
  // would miss it and no press would be counted.
  press({100, 50});  // logical (50, 25): inside the 60 x 30 button
  press({130, 50});  // logical (65, 25): outside it
  EXPECT_EQ(p.app().presses, 1);
  const Picture shot = p.runtime().grab();
  EXPECT_EQ(shot.pixels->width, 400u);
  EXPECT_TRUE(host->inputMethodQuery(Qt::ImEnabled).toBool());
  // The widget sits under the 30 high button, so its request is (3, 30, 1, 20) in the interface's
  // pixels, and twice that in the window's.
  EXPECT_EQ(host->inputMethodQuery(Qt::ImCursorRectangle).toRectF(), QRectF(6, 60, 2, 40));
  // A secure purpose has to reach Qt as hidden text, so that the input method treats the field
  // like a password.
  EXPECT_TRUE(host->inputMethodQuery(Qt::ImHints).toInt() & Qt::ImhHiddenText);
}

// An interface whose size the writer changes, in a window with a least size.
struct Resizable {
  struct Msg {
    float scale = 1;
  };
  float scale = 1;
  static std::pair<Resizable, Task<Msg>> boot() { return {Resizable{}, Task<Msg>::none()}; }
  Task<Msg> update(Msg m) {
    scale = m.scale;
    return Task<Msg>::none();
  }
  // Fills the window, so the bounds of the layout's root are the window's size in the interface's
  // pixels.
  Element view() const { return space(Fill, Fill); }
  float scale_factor() const { return scale; }
};

// The least size is in the interface's pixels, as the size is: a larger interface raises the
// window's minimum with it, and grows a window below it.
TEST(Host, TheLeastSizeScalesWithTheInterface) {
  testing::app();
  Settings s = hidden();
  s.size = {320, 240};
  s.min_size = Size{300, 200};
  Program<Resizable, Resizable::Msg> p(s, &Resizable::boot);
  p.runtime().pump();
  QWidget* host = nullptr;
  // At the starting scale of 1 the window's minimum equals the least size asked for, which singles
  // the window out.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->minimumSize() == QSize(300, 200)) host = w;
  ASSERT_TRUE(host);
  p.runtime().post(std::any(Resizable::Msg{1.5f}));
  p.runtime().pump();
  // 300 * 1.5 = 450 and 200 * 1.5 = 300. The window was 320 x 240, below the new minimum in both
  // directions, so it has to grow to it.
  EXPECT_EQ(host->minimumSize(), QSize(450, 300));
  EXPECT_EQ(host->size(), QSize(450, 300));
  // Divided by the scale again, 450 x 300 gives the view exactly its least size.
  EXPECT_EQ(p.runtime().ui().layout().bounds.size(), (Size{300, 200}));
  p.runtime().post(std::any(Resizable::Msg{1}));
  p.runtime().pump();
  EXPECT_EQ(host->minimumSize(), QSize(300, 200));
  EXPECT_EQ(host->size(), QSize(450, 300)) << "a smaller least size leaves the window as it is";
}

// The demo: grabbed offscreen; the button's colour where the button is and
// ink where the labels are, in both themes.
QImage to_qimage(const Picture& p) {
  // The QImage made here only points into the picture's buffer, 4 bytes a pixel with no padding
  // between rows. The copy owns its pixels, so the result stays valid when the picture is a
  // temporary.
  return QImage(p.pixels->rgba.data(), int(p.pixels->width), int(p.pixels->height),
                int(p.pixels->width) * 4, QImage::Format_RGBA8888)
      .copy();
}

// Counts the pixels that differ clearly from the background: the differences of red, green and
// blue must add up to more than 200. On white, a grey of 150 gives 3 * 105 = 315 and counts, while
// one of 200 gives 165 and does not, so faint edges of letters are left out. The rectangle must
// lie inside the image.
int ink(const QImage& img, Rect r, QColor background) {
  int n = 0;
  for (int y = int(r.y); y < int(r.bottom()); ++y)
    for (int x = int(r.x); x < int(r.right()); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
              std::abs(c.blue() - background.blue()) >
          200)
        ++n;
    }
  return n;
}

TEST(Demo, GrabbedWindowShowsTheButtonAndTheLabelsInBothThemes) {
  testing::app();
  Settings s = hidden();
  s.size = {480, 640};
  s.default_font = "Figtree";
  Program<counter::App, counter::Message> p(s, &counter::App::boot);
  p.runtime().post(counter::Message(counter::Increment{}));
  p.runtime().pump();
  ASSERT_EQ(p.app().count, 1);

  const LayoutNode& root = p.runtime().ui().layout();
  // A node's bounds are relative to its parent, so a nested node is moved by its parent's position
  // to get window coordinates. The rectangles are copies and stay usable after the view is built
  // again.
  const Rect button = root.children[0].children[0].bounds.translated(
      {root.children[0].bounds.x, root.children[0].bounds.y});
  const Rect labels = root.children[1].bounds;
  const Rect english = root.children[1].children[0].bounds.translated({labels.x, labels.y});
  const Rect urdu = root.children[1].children[1].bounds.translated({labels.x, labels.y});

  // Light first and dark last: the tooltip check after the loop relies on the dark theme being
  // left on.
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    p.runtime().post(counter::Message(counter::SetDark{dark}));
    p.runtime().pump();
    const QImage img = to_qimage(p.runtime().grab());
    ASSERT_EQ(img.width(), 480);
    img.save(QString(TOOLKIT_OUTPUT_DIR) + (dark ? "/counter-dark.png" : "/counter-light.png"));
    // A pixel near the corner, clear of the widgets, stands for the background that ink() measures
    // against.
    const QColor bg = img.pixelColor(2, 2);
    const Color expected_bg =
        dark ? Theme::dark().palette.background : Theme::light().palette.background;
    EXPECT_NEAR(bg.redF(), expected_bg.r, 0.02);
    // Taken 4 pixels inside the left edge at mid height, to hit the button's fill and not its
    // label.
    const QColor b = img.pixelColor(int(button.x + 4), int(button.center().y));
    EXPECT_NEAR(b.redF(), counter::kButton.r, 0.02);
    EXPECT_NEAR(b.blueF(), counter::kButton.b, 0.02);
    EXPECT_GT(ink(img, english, bg), 40) << "English label";
    EXPECT_GT(ink(img, urdu, bg), 40) << "Urdu label";
    // A strip 10 wide, starting 2 past the English label, must hold no ink. This shows that the
    // labels do not run into each other and that ink() does not count plain background.
    EXPECT_EQ(ink(img, {english.right() + 2, english.y, 10, english.height}, bg), 0)
        << "between the labels";
  }

  // Hovering the button shows its tooltip below it, in the top layer over the labels.
  p.runtime().inject(event::PointerMoved{button.center()});
  // grab() draws the frame itself, so the hover shows without a pump in between.
  const QImage hovered = to_qimage(p.runtime().grab());
  hovered.save(QString(TOOLKIT_OUTPUT_DIR) + "/counter-hover.png");
  const QColor tip = hovered.pixelColor(int(button.center().x), int(button.bottom() + 6 + 3));
  // The colour the tooltip is filled with, from the theme the loop ended on.
  const Color weak = Theme::dark().extended.background_weak;
  EXPECT_NEAR(tip.redF(), weak.r, 0.02);
  EXPECT_NEAR(tip.greenF(), weak.g, 0.02);
}

// What the shown window holds after each event, painted only where the frame changed, is what
// a whole frame of the same state paints.
TEST(Demo, TheWindowShowsWholeFramesWhilePaintingOnlyWhatChanged) {
  testing::app();
  // Not hidden(): the window has to be on the screen, since its pixels are read back from there.
  Settings s;
  s.size = {480, 640};
  s.fit_screen = false;
  s.renderer = Renderer::Raster;
  const auto before = QApplication::topLevelWidgets();
  Program<counter::App, counter::Message> p(s, &counter::App::boot);
  QWidget* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!before.contains(w)) window = w;
  ASSERT_NE(window, nullptr);
  window->show();
  // Handles the queued messages first, then lets Qt run a few rounds of events so that the
  // repaints they ask for reach the window.
  auto settle = [&] {
    p.runtime().pump();
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
  };
  settle();
  const LayoutNode& root = p.runtime().ui().layout();
  const Rect button = root.children[0].children[0].bounds.translated(
      {root.children[0].bounds.x, root.children[0].bounds.y});
  // The steps build on one another and must keep this order: the tooltip has to be shown before it
  // can go, and the last key is typed in the dark theme and the scrolled list.
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"typed plus",
       [&] {
         p.runtime().inject(event::KeyPressed{Key::of("+"), {}, "+", '+', false});
       }},
      {"tooltip shown", [&] { p.runtime().inject(event::PointerMoved{button.center()}); }},
      {"tooltip gone",
       [&] {
         p.runtime().inject(event::PointerMoved{{2, 600}});
       }},
      {"scrolled",
       [&] {
         p.runtime().operate(op::ScrollTo{"list", std::nullopt, 40.0f});
       }},
      {"dark", [&] { p.runtime().post(counter::Message(counter::SetDark{true})); }},
      {"typed plus again",
       [&] {
         p.runtime().inject(event::KeyPressed{Key::of("+"), {}, "+", '+', false});
       }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    // Each step must draw at least one new frame; otherwise the comparison below would only look
    // at an unchanged window.
    const std::size_t frames = p.runtime().frames_drawn();
    step();
    settle();
    EXPECT_GT(p.runtime().frames_drawn(), frames);
    // The window's pixels are read before grab() draws a whole frame, so they hold what the
    // partial repaints left. Both images are brought to one format, so == compares them pixel by
    // pixel.
    const QImage shown = window->screen()
                             ->grabWindow(window->winId())
                             .toImage()
                             .convertToFormat(QImage::Format_RGBA8888);
    const QImage whole = to_qimage(p.runtime().grab()).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(shown.size(), whole.size());
    EXPECT_TRUE(shown == whole);
  }
}

TEST(Demo, SwitchAndScrollThroughTheWindow) {
  testing::app();
  Settings s = hidden();
  s.size = {480, 640};
  Program<counter::App, counter::Message> p(s, &counter::App::boot);
  p.runtime().pump();
  const LayoutNode& root = p.runtime().ui().layout();
  const Rect row = root.children[2].bounds;
  // 5 pixels inside the left edge of the row's first child and at the row's mid height. The
  // child's x is relative to the row, so the row's own x is added.
  const Point knob = {row.x + root.children[2].children[0].bounds.x + 5, row.center().y};
  p.runtime().inject(event::PointerMoved{knob});
  p.runtime().inject(event::PointerPressed{MouseButton::Left, knob, 1});
  p.runtime().pump();
  // The press alone switches the theme; no release is sent.
  EXPECT_TRUE(p.app().dark);
  p.runtime().operate(op::ScrollTo{"list", std::nullopt, 120.0f});
  // The operation scrolls the list, and the application's own offset is checked only after this
  // pump has handled what the scroll sent.
  p.runtime().pump();
  EXPECT_EQ(p.app().scroll, 120);
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

// A shown window opens inside the screen's free area, centred there, however large it asks to
// be (its minimum gives way too); one that fits keeps its size.
TEST(Window, OpensWithinTheScreensAvailableArea) {
  testing::app();
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  const struct {
    Size asked;
    // On a free area of 800 x 600, for example, the first case asks for 1400 x 1000 and must open
    // at 800 x 600; the second asks for 700 x 500 and must get it.
    QSize opened;
  } cases[] = {
      {{float(area.width()) + 600, float(area.height()) + 400}, area.size()},
      {{float(area.width()) - 100, float(area.height()) - 100}, area.size() - QSize(100, 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked.width);
    Settings s;
    s.size = c.asked;
    // The minimum equals the size asked for, so in the first case it is larger than the screen and
    // has to give way as well.
    s.min_size = c.asked;
    s.show_window = true;
    Program<counter::App, counter::Message> p(s, &counter::App::boot);
    p.runtime().pump();
    const QWidget* window = nullptr;
    // Found by the size it should have, so a window opened at another size fails the check for
    // null below.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->size() == c.opened) window = w;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(area.contains(window->geometry()));
    EXPECT_EQ(window->geometry().center(), area.center());
    const Size laid = p.runtime().ui().layout().bounds.size();
    // The view has to be laid out at the size the window really got, not at the one asked for.
    EXPECT_EQ(laid, (Size{float(c.opened.width()), float(c.opened.height())}));
  }
}

// A larger interface on a screen too small for its least window is stepped down until the least
// window fits, never below 1: the view is laid out at its least size at the least, inside the
// screen. One the screen holds keeps its scale.
TEST(Window, AnEnlargedInterfaceStepsDownToFitTheScreen) {
  testing::app();
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  // The least window takes about 0.8 of the screen each way, so the largest scale that fits is
  // about 1 / 0.8 = 1.25.
  const Size least{std::floor(float(area.width()) * 0.8f), std::floor(float(area.height()) * 0.8f)};
  Settings s;
  s.size = least;
  s.min_size = least;
  s.show_window = true;
  Program<Resizable, Resizable::Msg> p(s, &Resizable::boot);
  p.runtime().pump();
  // 1.5 and 3 are above 1.25 and have to be stepped down. 1.1 needs only 0.88 of the screen and
  // must hold, even right after a scale that was reduced.
  for (const float asked : {1.5f, 1.1f, 3.0f}) {
    SCOPED_TRACE(asked);
    p.runtime().post(std::any(Resizable::Msg{asked}));
    p.runtime().pump();
    const Size laid = p.runtime().ui().layout().bounds.size();
    // One pixel of slack allows for the rounding between window pixels and the interface's pixels.
    EXPECT_GE(laid.width, least.width - 1);
    EXPECT_GE(laid.height, least.height - 1);
    // The window, in device-independent pixels, as grabbed: inside the screen.
    const Picture shot = p.runtime().grab();
    // The picture is in physical pixels and the free area in device-independent ones, so the
    // picture's size is divided by this ratio before they are compared.
    const float ratio = float(screen->devicePixelRatio());
    EXPECT_LE(float(shot.pixels->width) / ratio, float(area.width()));
    EXPECT_LE(float(shot.pixels->height) / ratio, float(area.height()));
    // An exact comparison works because both sides come from the same float literal. The view's
    // width times 1.1 must give the window's width back, which fails if the scale was reduced.
    if (asked == 1.1f) {
      EXPECT_NEAR(laid.width * 1.1f, float(shot.pixels->width) / ratio, 1.0f)
          << "the scale asked holds";
    }
  }
}

}  // namespace
}  // namespace toolkit
