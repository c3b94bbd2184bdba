// A long file opened through a thread of its own: the window shows the import's progress over the
// pages of what is open, then the script's pages; an answer that comes after the writer opened
// something else, or changed what is open, lands nowhere.
#include <gtest/gtest.h>

#include <vorlan_core/tally.hpp>
#include <vorlan_formats/fountain.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "files/import.hpp"
#include "page/page_lines.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLong =
    "INT. LIGHTHOUSE - NIGHT\n\nThe lamp turns over a black sea.\n\nMARA\nIt never stops.\n\n"
    "EXT. SHORE - DAWN\n\nGulls over the wreck.\n";
constexpr std::string_view kOther = "INT. HOUSE - DAY\n\nA different afternoon.\n";

// Every text of a tree, each text element's spans joined.
void texts_of(const toolkit::Element& e, std::vector<std::string>& out) {
  if (const auto* t = std::get_if<toolkit::TextData>(&e.props)) {
    std::string joined;
    for (const auto& s : t->spans) joined += s.text;
    out.push_back(std::move(joined));
  }
  for (const auto& c : e.children) texts_of(c, out);
}

bool shows(const App& app, std::string_view text) {
  test::qt_app();
  std::vector<std::string> all;
  texts_of(app.view(), all);
  for (const auto& t : all)
    if (t.find(text) != std::string::npos) return true;
  return false;
}

std::vector<std::string> block_texts(const App& app) {
  std::vector<std::string> out;
  for (const auto& b : app.editor.script.blocks) out.push_back(b.text);
  return out;
}

struct Opening {
  std::unique_ptr<test::Booted> b;
  fs::path path;
  fs::path other;
  std::shared_ptr<std::move_only_function<Message()>> work;
};

// Booted with every Fountain file imported elsewhere, and the import of the long one begun.
Opening begin_opening() {
  Opening o{test::boot_app(), {}, {}, nullptr};
  // A script the writer has open and can type into.
  test::install(o.b->app, vorlan_formats::fountain::parse(std::string(kOther)));
  o.b->app.editor.set_focus(1, 0, false);
  o.b->app.import_elsewhere_from = 1;
  o.path = o.b->dir.path / "long.fountain";
  o.other = o.b->dir.path / "other.fountain";
  test::write_file(o.path, kLong);
  test::write_file(o.other, kOther);
  const Task task = o.b->app.update(Message::opened(o.path));
  const auto* thread = test::find_task<Task::Thread>(task);
  EXPECT_TRUE(thread);
  if (thread) o.work = thread->work;
  return o;
}

TEST(Import, ShowsItsProgressThenThePages) {
  auto o = begin_opening();
  App& app = o.b->app;
  ASSERT_TRUE(o.work);
  const auto before = block_texts(app);
  const auto document = app.document_count;
  // The open script stays open and drawn, with the bar over it, and the window ticks meanwhile.
  EXPECT_TRUE(files::importing(app));
  EXPECT_TRUE(shows(app, "Opening long.fountain… 0%"));
  EXPECT_EQ(app.document_count, document);
  EXPECT_EQ(block_texts(app), before);
  EXPECT_FALSE(app.path);

  Message answer = (*o.work)();
  (void)app.update(Message::import_progress());
  EXPECT_TRUE(shows(app, "Opening long.fountain… 100%"));

  (void)app.update(std::move(answer));
  EXPECT_FALSE(app.import);
  EXPECT_FALSE(shows(app, "Opening long.fountain"));
  ASSERT_TRUE(app.path);
  EXPECT_EQ(app.path->filename(), "long.fountain");
  EXPECT_EQ(app.document_count, document + 1);
  ASSERT_EQ(app.editor.script.blocks.size(), 6u);
  EXPECT_EQ(app.editor.script.blocks[1].text, "The lamp turns over a black sea.");
  EXPECT_EQ(app.recents.front().filename(), "long.fountain");
  // Its pages are laid out as here and the first is drawn.
  ASSERT_FALSE(app.page_slots.empty());
  EXPECT_TRUE(app.page_slots.front().raster);
  const auto here = app.typesetter->typeset(app.editor.script);
  EXPECT_EQ(app.document.pages, here.pages);
  // The band lists and the counts made with it are those made here.
  const auto lines = page_line_spans(app.document);
  ASSERT_EQ(app.page_lines.size(), lines.size());
  for (std::size_t p = 0; p < lines.size(); ++p) EXPECT_EQ(app.page_lines[p], lines[p]);
  EXPECT_EQ(app.editor.word_count(), vorlan_core::stats::tally(app.editor.script).words);
  EXPECT_EQ(app.editor.characters()->size(), 1u);
  // The page of the caret answers from the layout made elsewhere.
  const auto caret = app.document.caret(1, 4);
  ASSERT_TRUE(caret);
  EXPECT_EQ(caret->page, here.caret(1, 4)->page);
  EXPECT_FLOAT_EQ(caret->x, here.caret(1, 4)->x);
  // And the script edits as any other.
  app.editor.set_focus(1, 0, false);
  test::type(app, "Now ");
  EXPECT_EQ(app.editor.script.blocks[1].text, "Now The lamp turns over a black sea.");
}

// Settings of the open script that changed after the import began (here without a change of
// the script's text) are those the script opens with, laid out as here.
TEST(Import, SettingsChangedMeanwhileAreTaken) {
  auto o = begin_opening();
  App& app = o.b->app;
  ASSERT_TRUE(o.work);
  Message answer = (*o.work)();
  app.editor.script.settings.paper = vorlan_core::script::Paper::A4;
  app.editor.script.settings.scene_numbers = !app.editor.script.settings.scene_numbers;
  const auto settings = app.editor.script.settings;
  (void)app.update(std::move(answer));
  ASSERT_TRUE(app.path);
  EXPECT_EQ(app.editor.script.settings, settings);
  const auto here = app.typesetter->typeset(app.editor.script);
  EXPECT_EQ(app.document.pages, here.pages);
  EXPECT_EQ(app.document.page_height, here.page_height);
  const auto lines = page_line_spans(app.document);
  for (std::size_t p = 0; p < lines.size(); ++p) EXPECT_EQ(app.page_lines[p], lines[p]);
}

// What happens between the import's start and its answer, and whether the answer then opens it.
struct Between {
  std::string_view what;
  void (*meanwhile)(Opening&);
  bool opened;
};

const Between kBetween[] = {
    {"nothing", [](Opening&) {}, true},
    {"the window ticked", [](Opening& o) { (void)o.b->app.update(Message::import_progress()); },
     true},
    {"another file opened here",
     [](Opening& o) {
       o.b->app.import_elsewhere_from = std::uintmax_t(1) << 40;
       (void)o.b->app.update(Message::opened(o.other));
     },
     false},
    {"another import begun", [](Opening& o) { (void)o.b->app.update(Message::opened(o.other)); },
     false},
    {"a new script", [](Opening& o) { o.b->app.fresh_script(); }, false},
    {"the open script changed", [](Opening& o) { test::type(o.b->app, "x"); }, false},
};

TEST(Import, AnAnswerForADocumentNoLongerOpenIsDropped) {
  for (const auto& c : kBetween) {
    SCOPED_TRACE(c.what);
    auto o = begin_opening();
    App& app = o.b->app;
    ASSERT_TRUE(o.work);
    Message answer = (*o.work)();
    c.meanwhile(o);
    const auto texts = block_texts(app);
    const auto path = app.path;
    const auto document = app.document_count;
    const auto revision = app.editor.revision;
    (void)app.update(std::move(answer));
    if (c.opened) {
      ASSERT_TRUE(app.path);
      EXPECT_EQ(app.path->filename(), "long.fountain");
      continue;
    }
    EXPECT_EQ(block_texts(app), texts);
    EXPECT_EQ(app.path, path);
    EXPECT_EQ(app.document_count, document);
    EXPECT_EQ(app.editor.revision, revision);
    EXPECT_FALSE(shows(app, "Opening long.fountain"));
  }
}

// The writer's change wins, and is told why the file did not open.
TEST(Import, AChangeMeanwhileIsKeptAndTheWriterTold) {
  auto o = begin_opening();
  App& app = o.b->app;
  ASSERT_TRUE(o.work);
  Message answer = (*o.work)();
  test::type(app, "kept");
  (void)app.update(std::move(answer));
  ASSERT_TRUE(app.toast_shown);
  EXPECT_NE(app.toast_shown->message.find("long.fountain"), std::string::npos);
  EXPECT_NE(app.editor.revision, app.editor.saved_revision);
  bool found = false;
  for (const auto& t : block_texts(app)) found = found || t.find("kept") != std::string::npos;
  EXPECT_TRUE(found);
}

// A file that cannot be read fails as an open here does: the notice, and out of the recent list.
TEST(Import, AFileThatCannotBeReadIsToldOf) {
  auto o = begin_opening();
  App& app = o.b->app;
  ASSERT_TRUE(o.work);
  fs::remove(o.path);
  (void)app.update((*o.work)());
  EXPECT_FALSE(app.path);
  ASSERT_TRUE(app.toast_shown);
  EXPECT_FALSE(app.toast_shown->ok);
  for (const auto& r : app.recents) EXPECT_NE(r.filename(), "long.fountain");
}

}  // namespace
}  // namespace vorlan
