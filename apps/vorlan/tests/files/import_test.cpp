// A long file opened through a thread of its own: the window shows the import's progress over the
// pages of what is open, then the first pages of the file read-only, then the script's pages; an
// answer or a preview that comes after the writer opened something else, or changed what is
// open, lands nowhere.
#include <gtest/gtest.h>
#include <toolkit/run.hpp>

#include <vorlan_core/tally.hpp>
#include <vorlan_formats/fdx.hpp>
#include <vorlan_formats/fountain.hpp>
#include <vorlan_store/serial.hpp>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "../support/window_shot.hpp"
#include "files/import.hpp"
#include "interface/picture_keys.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "page/aftermath.hpp"
#include "page/page_lines.hpp"
#include "rail/rail_data.hpp"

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

std::string many_pages();

// Booted with every Fountain file imported elsewhere, and the import of the long one begun; with
// `preview_bytes`, of a longer one whose opening stretch of that many bytes shows first.
Opening begin_opening(std::optional<std::size_t> preview_bytes = std::nullopt,
                      std::string_view name = "long.fountain") {
  Opening o{test::boot_app(), {}, {}, nullptr};
  // A script the writer has open and can type into.
  test::install(o.b->app, vorlan_formats::fountain::parse(std::string(kOther)));
  o.b->app.editor.set_focus(1, 0, false);
  o.b->app.import_elsewhere_from = 1;
  if (preview_bytes) o.b->app.import_preview_bytes = *preview_bytes;
  o.path = o.b->dir.path / name;
  o.other = o.b->dir.path / "other.fountain";
  std::string text = preview_bytes ? many_pages() : std::string(kLong);
  if (o.path.extension() == ".fdx")
    text = vorlan_formats::fdx::write(vorlan_formats::fountain::parse(text));
  test::write_file(o.path, text);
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

// A long file that is no script is refused before any import begins, in the interface's language:
// no thread reads it and no page of it is shown.
TEST(Import, AFileThatIsNoScriptIsRefusedBeforeItIsRead) {
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, vorlan_formats::fountain::parse(std::string(kOther)));
  app.import_elsewhere_from = 1;
  app.ui_language = i18n::UiLang::Urdu;
  std::string noise(1 << 16, '\0');
  std::mt19937 rng(79);
  for (char& c : noise) c = static_cast<char>(rng());
  const fs::path path = b->dir.path / "noise.fountain";
  test::write_file(path, noise);
  const Task task = app.update(Message::opened(path));
  EXPECT_FALSE(test::find_task<Task::Thread>(task));
  EXPECT_FALSE(app.import);
  EXPECT_FALSE(app.path);
  ASSERT_TRUE(app.toast_shown);
  EXPECT_FALSE(app.toast_shown->ok);
  const auto& files = i18n::view_strings_for(i18n::UiLang::Urdu).files;
  EXPECT_EQ(app.toast_shown->message,
            i18n::fill(i18n::fill(files.couldnt_open_named, "{name}", "noise.fountain"), "{error}",
                       files.binary_file));
}

// ---- The first pages shown while the rest is laid out ----

// Some twenty-five pages after a title page: long enough that a preview of its opening stretch
// holds a few settled pages and not all of them.
std::string many_pages() {
  std::string text = "Title: The Lamp\nAuthor: Ada Quill\n\n";
  for (int i = 1; i <= 120; ++i) {
    const std::string n = std::to_string(i);
    text += "INT. LIGHTHOUSE ROOM " + n + " - NIGHT\n\nThe lamp turns over a black sea, " + n +
            " times, and the keeper counts each turn aloud as the gulls sleep.\n\nMARA\n";
    text += i % 7 == 0 ? "It never stops. " + std::string(300, 'o') + "h, it never stops.\n\n"
                       : "It never stops, not once in " + n + " nights.\n\n";
  }
  return text;
}

// The long script's import begun over `kOther` with a preview of its opening `preview_bytes`,
// and the thread's work done (the preview made, then the whole layout) but not yet answered.
struct Previewing {
  Opening o;
  Message answer = Message::import_done(nullptr);
};

Previewing run_import_of(std::size_t preview_bytes, std::string_view name = "long.fountain") {
  Previewing p{begin_opening(preview_bytes, name)};
  EXPECT_TRUE(p.o.work);
  if (p.o.work) p.answer = (*p.o.work)();
  return p;
}

// The page pictures the view shows, by key, with responsive parts built at a window's size.
void pictures_of(const toolkit::Element& e, std::vector<std::uint64_t>& out) {
  if (const auto* image = std::get_if<toolkit::ImageData>(&e.props))
    out.push_back(image->picture.key);
  if (const auto* r = std::get_if<toolkit::ResponsiveData>(&e.props))
    pictures_of(r->content ? *r->content : r->view({1400, 900}), out);
  for (const auto& c : e.children) pictures_of(c, out);
}

std::vector<std::uint64_t> shown_pictures(const App& app) {
  test::qt_app();
  std::vector<std::uint64_t> out;
  const auto view = app.view();
  pictures_of(view, out);
  return out;
}

void shows_first_pages_then_hands_over(std::string_view name);

// A Fountain file's first pages are made from its opening before the whole is parsed; a Final
// Draft file's from the whole script once it is read.
TEST(ImportPreview, ShowsTheFirstPagesReadOnlyThenHandsOverTheSameDocument) {
  for (const std::string_view name : {"long.fountain", "long.fdx"}) {
    SCOPED_TRACE(name);
    shows_first_pages_then_hands_over(name);
  }
}

void shows_first_pages_then_hands_over(std::string_view name) {
  auto p = run_import_of(4000, name);
  App& app = p.o.b->app;
  const auto before = block_texts(app);
  const auto revision = app.editor.revision;
  ASSERT_TRUE(app.import);
  EXPECT_FALSE(files::preview_of(app)) << "shown only from a tick";

  const Task ticked = app.update(Message::import_progress());
  const auto* preview = files::preview_of(app);
  ASSERT_TRUE(preview);
  // A prefix of the pages, the title page first, drawn from the top in place of the open
  // script's, under the bar; the open script itself is as it was.
  EXPECT_GE(preview->pages, 3u);
  EXPECT_LT(preview->pages, 20u);
  EXPECT_FALSE(preview->document.pages.front().numbered);
  EXPECT_EQ(app.scroll_y, 0);
  EXPECT_TRUE(test::find_task<Task::Widget>(ticked));
  EXPECT_TRUE(app.import->preview_slots.front().raster);
  EXPECT_TRUE(shows(app, "Opening " + std::string(name) + "… 100%"));
  EXPECT_TRUE(shows(app, "Read-only preview"));
  const auto pictures = shown_pictures(app);
  EXPECT_TRUE(std::ranges::find(pictures, picture_key::preview_page(0)) != pictures.end());
  EXPECT_TRUE(std::ranges::find(pictures, picture_key::page(0)) == pictures.end());
  EXPECT_EQ(block_texts(app), before);
  EXPECT_EQ(app.editor.revision, revision);

  // The writer scrolls what is ready: the pages further down are drawn, those far above let go.
  // (The preview's pages are the size of the open script's, whose settings it took.)
  const float pitch = app.page_pitch();
  toolkit::Viewport vp;
  vp.bounds = {0, 0, app.viewport_width, app.viewport_height};
  vp.content = {app.viewport_width, 32 + pitch * float(preview->pages)};
  vp.offset = {0, pitch * float(preview->pages - 1)};
  (void)app.update(Message::pages_scrolled(vp));
  EXPECT_TRUE(app.import->preview_slots.back().raster);
  EXPECT_FALSE(app.import->preview_slots.front().raster);

  // Each page shown is drawn as the same page of the script, once it is in, is drawn.
  const auto shown = app.import->preview;
  const float read_at = app.scroll_y;
  (void)app.update(std::move(p.answer));
  ASSERT_TRUE(app.path);
  EXPECT_EQ(app.path->filename(), name);
  EXPECT_FALSE(app.import);
  ASSERT_GT(app.document.pages.size(), shown->pages + 5);
  for (std::size_t page = 0; page < shown->pages; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(app.page_renderer->render(shown->document, page, 0.5f),
              app.page_renderer->render(app.document, page, 0.5f));
  }
  // The script comes in as it does with no preview (same script, pages and band lists), but
  // where the preview was read, the caret on the first line of the page there.
  auto q = run_import_of(0, name);
  App& plain = q.o.b->app;
  (void)plain.update(Message::import_progress());
  EXPECT_FALSE(files::preview_of(plain));
  (void)plain.update(std::move(q.answer));
  EXPECT_EQ(block_texts(app), block_texts(plain));
  EXPECT_EQ(app.document.pages, plain.document.pages);
  ASSERT_EQ(app.page_lines.size(), plain.page_lines.size());
  const auto lines = page_line_spans(app.document);
  for (std::size_t page = 0; page < lines.size(); ++page)
    EXPECT_EQ(app.page_lines[page], lines[page]);
  EXPECT_EQ(plain.scroll_y, 0);
  EXPECT_EQ(app.scroll_y, read_at);
  const std::size_t page_read = std::size_t(read_at / app.page_pitch());
  const auto lines_there = app.document.lines_on_page(page_read);
  ASSERT_FALSE(lines_there.empty());
  const auto first = app.document.position_in_line(lines_there.front(), lines_there.front().x);
  EXPECT_EQ(app.editor.selection.focus.block, first.block);
  EXPECT_EQ(app.editor.selection.focus.offset, first.offset);
  EXPECT_TRUE(app.editor.selection.is_collapsed());
  EXPECT_EQ(app.editor.revision - app.editor.saved_revision,
            plain.editor.revision - plain.editor.saved_revision);
  const auto pictures_after = shown_pictures(app);
  EXPECT_TRUE(std::ranges::find(pictures_after, picture_key::page(page_read)) !=
              pictures_after.end());
}

// What the thread makes beside the layout leaves the first edit and the first automatic copy to
// cost what they change. The copy started after a letter takes that one block from the editor,
// after a new line and an undo only the blocks they touched, and each copy on disk is the whole
// script as it stands.
TEST(Import, TheFirstEditAndCopyAfterTheScriptIsInCostWhatTheyChange) {
  auto p = run_import_of(4000);
  App& app = p.o.b->app;
  (void)app.update(Message::import_progress());
  (void)app.update(std::move(p.answer));
  ASSERT_TRUE(app.path);
  ASSERT_TRUE(app.auto_copy.script);
  const auto* kept = app.auto_copy.script.get();
  const std::size_t blocks = app.editor.script.blocks.size();
  ASSERT_GT(blocks, 400u);
  // The scene tops made of the heading places found on the thread are those found here.
  EXPECT_EQ(app.scene_tops, editing::scene_positions(app));
  EXPECT_TRUE(app.scene_tops_rising);
  // The layout handed over is of the script as it stands: the first edit is followed from what
  // it changed, not laid out again whole.
  EXPECT_EQ(app.editor.take_touched(), vorlan_layout::typeset::Touched::none());
  fs::create_directories(app.recovery_path->parent_path());
  const auto copy = [&] {
    const Task task = app.update(Message::autosave_tick());
    const auto* work = task.get<Task::Perform>();
    EXPECT_TRUE(work);
    if (!work) return;
    auto result = work->work();
    EXPECT_TRUE(result);
    if (result) (void)app.update(std::move(*result));
    EXPECT_FALSE(app.auto_copy.running);
    const auto on_disk = vorlan_store::load_serial(*app.recovery_path);
    ASSERT_TRUE(on_disk);
    EXPECT_EQ(on_disk->script.blocks, app.editor.script.blocks);
    EXPECT_EQ(on_disk->script.title_page, app.editor.script.title_page);
  };

  app.editor.set_focus(blocks / 2, 0, false);
  test::type(app, "x");
  copy();
  EXPECT_EQ(app.auto_copy.copied_blocks, 1u);
  EXPECT_EQ(app.auto_copy.script.get(), kept) << "brought up to date, not made again";

  (void)app.update(test::named(toolkit::NamedKey::Enter));
  test::type(app, "y");
  copy();
  EXPECT_EQ(app.auto_copy.copied_blocks, 2u);
  (void)app.update(test::ctrl("z"));
  copy();
  EXPECT_LE(app.auto_copy.copied_blocks, 2u);
  EXPECT_EQ(app.auto_copy.script.get(), kept);
}

// Headings said again and again (one with a locked number, some in Urdu), the same speakers
// in many scenes and a forced page break, over some twenty pages.
std::string repeated_headings() {
  static constexpr std::string_view kHeadings[] = {"INT. KITCHEN - NIGHT", "EXT. GARDEN - DAY",
                                                   "INT. KITCHEN - NIGHT", ".باورچی خانہ"};
  std::string text;
  for (int i = 0; i < 80; ++i) {
    text += std::string(kHeadings[i % 4]) + (i == 9 ? " #7A#" : "") + "\n\n";
    text += "The kettle sings while the rain comes down on the glass, and nobody moves.\n\n";
    text += i % 2 ? "MARA\nAgain?\n\n" : "JONAS\nAgain. And again after that.\n\n";
    if (i == 40) text += "===\n\n";
  }
  return text;
}

// What the frame that takes the script in finds made with the layout, or taken over from it
// without a retypeset (the scene tops, the rail's data, the character and place lists), is what
// the interface thread makes of the same script and layout afresh, as it is installed and after
// the first letter; with settings changed while it was laid out, what no longer holds is made
// again here.
TEST(Import, WhatIsMadeWithTheLayoutIsWhatIsMadeHere) {
  const auto expect_as_here = [](const App& app, const std::string& step) {
    EXPECT_EQ(app.scene_tops, editing::scene_positions(app)) << step;
    EXPECT_TRUE(app.scene_tops_rising) << step;
    const auto kept = kept_rail_data(app);
    const RailData fresh = derive_rail_data(app);
    ASSERT_EQ(kept->scenes.size(), fresh.scenes.size()) << step;
    for (std::size_t i = 0; i < fresh.scenes.size(); ++i) {
      EXPECT_EQ(kept->scenes[i].heading, fresh.scenes[i].heading) << step << " scene " << i;
      EXPECT_EQ(kept->scenes[i].index, fresh.scenes[i].index) << step << " scene " << i;
      EXPECT_EQ(kept->scenes[i].number, fresh.scenes[i].number) << step << " scene " << i;
    }
    EXPECT_EQ(kept->labels, fresh.labels) << step;
    EXPECT_EQ(kept->sides, fresh.sides) << step;
    EXPECT_EQ(kept->scene_numbers, fresh.scene_numbers) << step;
    EXPECT_EQ(kept->numbered_before, fresh.numbered_before) << step;
    EXPECT_EQ(kept->total, fresh.total) << step;
    std::vector<std::uint64_t> headings;
    for (const auto& scene : fresh.scenes) headings.push_back(scene.index);
    const auto lengths = app.document.scene_lengths(headings);
    for (std::size_t i = 0; i < lengths.size(); ++i)
      EXPECT_EQ(scene_length(app, *kept, i), lengths[i]) << step << " scene " << i;
    EXPECT_EQ(*app.editor.characters(), vorlan_core::stats::characters(app.editor.script)) << step;
    EXPECT_EQ(*app.editor.locations(), vorlan_core::stats::locations(app.editor.script)) << step;
  };
  for (const bool settings_changed : {false, true}) {
    const std::string name = settings_changed ? "settings changed" : "as laid out";
    auto b = test::boot_app();
    App& app = b->app;
    test::install(app, vorlan_formats::fountain::parse(std::string(kOther)));
    app.import_elsewhere_from = 1;
    const fs::path path = b->dir.path / "kitchen.fountain";
    test::write_file(path, repeated_headings());
    const Task task = app.update(Message::opened(path));
    const auto* thread = test::find_task<Task::Thread>(task);
    ASSERT_TRUE(thread) << name;
    Message answer = (*thread->work)();
    if (settings_changed)
      app.editor.script.settings.scene_numbers = !app.editor.script.settings.scene_numbers;
    (void)app.update(std::move(answer));
    ASSERT_TRUE(app.path) << name;
    ASSERT_GT(app.document.pages.size(), 10u) << name;
    const auto& blocks = app.editor.script.blocks;
    ASSERT_EQ(std::ranges::count(blocks, std::string("INT. KITCHEN - NIGHT"),
                                 &vorlan_core::script::Block::text),
              40)
        << name;
    expect_as_here(app, name);
    // A letter at the end of a heading said many times, on a page past the forced break.
    std::size_t heading = blocks.size();
    for (std::size_t i = blocks.size() / 2; i < blocks.size() && heading == blocks.size(); ++i)
      if (blocks[i].text == "INT. KITCHEN - NIGHT") heading = i;
    ASSERT_LT(heading, blocks.size()) << name;
    app.editor.set_focus(heading, blocks[heading].text.size(), false);
    test::type(app, "S");
    ASSERT_EQ(blocks[heading].text, "INT. KITCHEN - NIGHTS") << name;
    expect_as_here(app, name + ", a letter typed");
  }
}

// What the writer does on the pages while the preview shows changes neither the open script nor
// the import, which still opens; the page keys scroll the preview.
// A long script named at start opens as it does through Open: an untitled script stands under
// the bar and the first pages while the rest is read and laid out, and the script takes its
// place once in. The start goes through boot, as the process's does.
TEST(ImportPreview, ALongScriptNamedAtStartOpensWithItsPreview) {
  test::TempDir dir;
  const auto file = dir.path / "long.fountain";
  std::string text;
  while (text.size() < 3'000'000) text += many_pages();
  test::write_file(file, text);
  test::plain_environment();
  Startup s;
  s.args = {file};
  s.prefs_path = dir.path / "config" / "prefs.txt";
  s.fonts_dir = fs::path(VORLAN_FONTS_DIR);
  s.recovery_path = dir.path / "recovery" / "session-1-1.vorlan";
  s.update_endpoint.feed = "https://127.0.0.1:9/downloads/vorlan/latest.json";
  fs::create_directories(s.recovery_path->parent_path());
  auto [app, task] = App::boot(std::move(s));
  ASSERT_TRUE(files::importing(app));
  EXPECT_FALSE(app.path);
  EXPECT_FALSE(app.editor.script.blocks.empty()) << "an untitled script stands meanwhile";
  EXPECT_TRUE(shows(app, "Opening long.fountain… 0%"));
  const auto* thread = test::find_task<Task::Thread>(task);
  ASSERT_TRUE(thread);
  Message answer = (*thread->work)();
  (void)app.update(Message::import_progress());
  EXPECT_TRUE(files::preview_of(app));
  EXPECT_TRUE(shows(app, "Read-only preview"));

  (void)app.update(std::move(answer));
  EXPECT_FALSE(app.import);
  EXPECT_EQ(app.path, file);
  EXPECT_FALSE(app.toast_shown) << app.toast_shown->message;
  EXPECT_EQ(app.editor.script.blocks.size(), vorlan_formats::fountain::parse(text).blocks.size());
  EXPECT_EQ(app.recents.front(), file);
}

TEST(ImportPreview, EditingDuringThePreviewChangesNothingAndTheScriptStillOpens) {
  auto p = run_import_of(4000);
  App& app = p.o.b->app;
  (void)app.update(Message::import_progress());
  ASSERT_TRUE(files::preview_of(app));
  const auto texts = block_texts(app);
  const auto revision = app.editor.revision;
  const auto selection = app.editor.selection;
  const std::pair<std::string_view, Message> kInputs[] = {
      {"a letter", test::character("x")},
      {"a space", test::named(toolkit::NamedKey::Space, {}, " ")},
      {"Enter", test::named(toolkit::NamedKey::Enter)},
      {"Backspace", test::named(toolkit::NamedKey::Backspace)},
      {"Delete", test::named(toolkit::NamedKey::Delete)},
      {"Tab", test::named(toolkit::NamedKey::Tab)},
      {"an arrow", test::named(toolkit::NamedKey::ArrowDown, test::mods(false, true))},
      {"Ctrl+Z", test::ctrl("z")},
      {"Ctrl+B", test::ctrl("b")},
      {"Ctrl+A", test::ctrl("a")},
      {"Ctrl+V", test::ctrl("v")},
      {"a paste", Message::pasted(std::string("pasted"))},
      {"a composition", Message::ime_commit("ک")},
      {"undo", Message::undo()},
      {"an element", Message::set_element(3)},
      {"a break", Message::insert_break()},
      {"a press", Message::page_press(PagePoint{{100, 100}, 0})},
      {"a drag", Message::page_drag(PagePoint{{200, 300}, 1})},
      {"a double click", Message::page_double_click(PagePoint{{100, 100}, 0})},
  };
  for (const auto& [what, input] : kInputs) {
    SCOPED_TRACE(what);
    const Task task = app.update(Message(input));
    EXPECT_FALSE(test::find_task<Task::ReadClipboard>(task));
    EXPECT_EQ(block_texts(app), texts);
    EXPECT_EQ(app.editor.revision, revision);
    EXPECT_EQ(app.editor.selection, selection);
    EXPECT_TRUE(files::preview_of(app));
  }
  // Page Down scrolls the preview; a tick finds nothing to drop.
  const Task down = app.update(test::named(toolkit::NamedKey::PageDown));
  const auto* scroll = test::find_task<Task::Widget>(down);
  ASSERT_TRUE(scroll);
  EXPECT_TRUE(std::holds_alternative<toolkit::op::ScrollBy>(scroll->op));
  (void)app.update(Message::import_progress());
  EXPECT_TRUE(files::preview_of(app));
  EXPECT_FALSE(app.toast_shown);
  (void)app.update(std::move(p.answer));
  ASSERT_TRUE(app.path);
  EXPECT_EQ(app.path->filename(), "long.fountain");
  EXPECT_EQ(app.editor.script.blocks[0].text, "INT. LIGHTHOUSE ROOM 1 - NIGHT");
  // And the script edits as any other once it is in.
  test::type(app, "x");
  EXPECT_NE(app.editor.revision, app.editor.saved_revision);
}

// A preview made for an import that no longer stands for the open document is never shown; one
// shown gives the open script's pages back, where they were, when the import is dropped.
TEST(ImportPreview, APreviewForADroppedImportIsIgnored) {
  for (const auto& c : kBetween) {
    if (c.opened) continue;  // only the cases that drop the import
    SCOPED_TRACE(c.what);
    auto p = run_import_of(4000);
    App& app = p.o.b->app;
    c.meanwhile(p.o);
    const auto texts = block_texts(app);
    (void)app.update(Message::import_progress());
    EXPECT_FALSE(files::preview_of(app));
    const auto pictures = shown_pictures(app);
    EXPECT_TRUE(std::ranges::find(pictures, picture_key::preview_page(0)) == pictures.end());
    (void)app.update(std::move(p.answer));
    EXPECT_EQ(block_texts(app), texts);
    EXPECT_FALSE(app.path && app.path->filename() == "long.fountain");
  }
  {
    SCOPED_TRACE("the open script changed under the preview");
    auto p = run_import_of(4000);
    App& app = p.o.b->app;
    app.scroll_y = 12;
    (void)app.update(Message::import_progress());
    ASSERT_TRUE(files::preview_of(app));
    // Nothing the writer does on the pages reaches the script meanwhile; anything else that
    // changes it wins over the import, as before there was a preview.
    app.editor.insert_text("kept");
    const Task back = app.update(Message::import_progress());
    EXPECT_FALSE(app.import);
    EXPECT_EQ(app.scroll_y, 12);
    EXPECT_TRUE(test::find_task<Task::Widget>(back));
    ASSERT_TRUE(app.toast_shown);
    EXPECT_NE(app.toast_shown->message.find("long.fountain"), std::string::npos);
    (void)app.update(std::move(p.answer));
    EXPECT_FALSE(app.path);
    EXPECT_NE(block_texts(app)[1].find("kept"), std::string::npos);
    const auto pictures = shown_pictures(app);
    EXPECT_TRUE(std::ranges::find(pictures, picture_key::page(0)) != pictures.end());
  }
}

// The bar over a preview of a long name, in both languages and each theme, at the smallest
// window writers use and a wide one: screenshots in screens/, each layout-checked.
TEST(ImportPreview, TheBarOverThePreviewInEveryLook) {
  test::qt_app();
  auto p = run_import_of(4000, "the-long-night-of-the-harbour-road-season-one-draft.fountain");
  App& app = p.o.b->app;
  (void)app.update(Message::import_progress());
  ASSERT_TRUE(files::preview_of(app));
  const struct {
    std::uint8_t appearance;
    const char* name;
  } looks[] = {{1, "light"}, {2, "dark"}, {3, "sepia"}};
  for (const bool urdu : {false, true}) {
    (void)app.update(Message::set_ui_language(urdu ? 1 : 0));
    for (const auto& look : looks) {
      app.appearance = look.appearance;
      for (const auto& [w, h] : {std::pair{1024, 700}, std::pair{1440, 900}}) {
        const std::string name = std::string("import-preview-") + (urdu ? "ur-" : "en-") +
                                 look.name + "-" + std::to_string(w);
        SCOPED_TRACE(name);
        test::save_screen(test::window_shot(app, w, h), name);
      }
    }
  }
}

// Keys and a click as the window delivers them, through the runtime to App::update: while the
// preview shows, none of them reaches the open script.
TEST(ImportPreview, KeysAndClicksThroughTheWindowLeaveTheScriptAlone) {
  test::qt_app();
  auto p = run_import_of(4000);
  (void)p.o.b->app.update(Message::import_progress());
  ASSERT_TRUE(files::preview_of(p.o.b->app));
  toolkit::Program<App, Message> window(toolkit::Settings{}, [&] {
    return std::pair{std::move(p.o.b->app), Task::none()};
  });
  App& app = window.app();
  toolkit::Runtime& rt = window.runtime();
  rt.inject(toolkit::event::WindowResized{{1200, 900}, 1});
  rt.pump();
  ASSERT_TRUE(files::preview_of(app));
  const auto texts = block_texts(app);
  const auto revision = app.editor.revision;
  for (const char* c : {"a", "b", " "}) {
    rt.inject(toolkit::event::KeyPressed{toolkit::Key::of(c), {}, c, std::nullopt, false});
    rt.pump();
  }
  rt.inject(toolkit::event::KeyPressed{
      toolkit::Key::named_key(toolkit::NamedKey::Backspace), {}, "", std::nullopt, false});
  rt.pump();
  rt.inject(toolkit::event::PointerMoved{{700, 400}});
  rt.inject(toolkit::event::PointerPressed{toolkit::MouseButton::Left, {700, 400}});
  rt.inject(toolkit::event::PointerReleased{toolkit::MouseButton::Left, {700, 400}});
  rt.pump();
  EXPECT_TRUE(files::preview_of(app));
  EXPECT_EQ(block_texts(app), texts);
  EXPECT_EQ(app.editor.revision, revision);
}

// While the rest is laid out, the preview grows past its opening stretch with the pages the whole
// layout settles, each time through the window's runtime as it runs: the window's tick takes the
// grown preview in where the writer has scrolled to (the bottom of what was shown), the pages
// drawn keep their pictures, the bar's count goes on, and every page shown is the script's own
// once it is in. A Fountain file's preview grows from the opening read before the rest, a Final
// Draft file's from the opening of the whole script.
void grows_where_the_view_stands(std::string_view name);

TEST(ImportPreview, GrowsWhileTheRestIsLaidOutWhereTheViewStands) {
  for (const std::string_view name : {"long.fountain", "long.fdx"}) {
    SCOPED_TRACE(name);
    grows_where_the_view_stands(name);
  }
}

void grows_where_the_view_stands(std::string_view name) {
  test::qt_app();
  auto o = begin_opening(4000, name);
  ASSERT_TRUE(o.work);
  auto job = o.b->app.import->job;
  job->preview_growth = 2;
  toolkit::Program<App, Message> window(toolkit::Settings{}, [&] {
    return std::pair{std::move(o.b->app), Task::none()};
  });
  App& app = window.app();
  toolkit::Runtime& rt = window.runtime();
  rt.inject(toolkit::event::WindowResized{{1200, 900}, 1});
  rt.pump();
  const auto texts = block_texts(app);

  struct Shown {
    std::shared_ptr<const files::ImportPreview> preview;
    std::uint32_t progress = 0;
  };
  std::vector<Shown> shown;
  job->on_preview = [&] {
    const auto before = app.import->preview;
    const float scroll = app.scroll_y;
    const std::shared_ptr<gpu::PageRaster> last_drawn =
        before ? app.import->preview_slots.back().raster : nullptr;
    rt.post(Message::import_progress());
    rt.pump();
    ASSERT_TRUE(files::preview_of(app));
    const auto& now = app.import->preview;
    ASSERT_EQ(now, job->preview.load());
    ASSERT_EQ(app.import->preview_slots.size(), now->pages);
    shown.push_back({now, app.import->shown});
    if (before) {
      SCOPED_TRACE(shown.size());
      EXPECT_GT(now->pages, before->pages);
      EXPECT_EQ(app.scroll_y, scroll);
      EXPECT_GT(app.scroll_y, 0);
      ASSERT_TRUE(last_drawn);
      EXPECT_EQ(app.import->preview_slots[before->pages - 1].raster, last_drawn);
    }
    // The writer scrolls to the last page shown, which is drawn.
    rt.inject(toolkit::event::PointerMoved{{600, 450}});
    rt.inject(toolkit::event::WheelScrolled{
        toolkit::event::WheelScrolled::Unit::Pixels, {0, -1e6f}, {600, 450}});
    rt.pump();
    EXPECT_TRUE(app.import->preview_slots.back().raster);
  };
  Message answer = (*o.work)();
  ASSERT_GE(shown.size(), 3u) << "the opening stretch, then the pages as they grow";
  for (std::size_t k = 1; k < shown.size(); ++k) {
    EXPECT_GE(shown[k].progress, shown[k - 1].progress);
    EXPECT_LT(shown[k].progress, 1000u);
  }
  EXPECT_GT(shown.back().progress, shown[1].progress);
  EXPECT_EQ(block_texts(app), texts);

  // The script, opened for the first time, stays where its preview was read, the caret on the
  // page in view.
  const float read_at = app.scroll_y;
  ASSERT_GT(read_at, 0);
  rt.post(std::move(answer));
  rt.pump();
  ASSERT_TRUE(app.path);
  EXPECT_EQ(app.path->filename(), name);
  EXPECT_FALSE(app.import);
  EXPECT_EQ(app.scroll_y, read_at);
  const auto focus = app.editor.selection.focus;
  const auto caret = app.document.caret(focus.block, focus.offset);
  ASSERT_TRUE(caret);
  EXPECT_EQ(caret->page, std::size_t(read_at / app.page_pitch()));
  // Each page each preview showed is the same page of the script once it is in, drawn alike.
  const auto& last = *shown.back().preview;
  ASSERT_GT(app.document.pages.size(), last.pages);
  for (std::size_t page = 0; page < last.pages; ++page) {
    SCOPED_TRACE(page);
    const auto want = app.page_renderer->render(app.document, page, 0.5f);
    for (const auto& s : shown) {
      if (page < s.preview->pages) {
        EXPECT_EQ(app.page_renderer->render(s.preview->document, page, 0.5f), want);
      }
    }
  }
}

}  // namespace
}  // namespace vorlan
