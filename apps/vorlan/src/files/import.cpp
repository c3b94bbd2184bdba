#include "files/import.hpp"

#include <vorlan_core/utf8.hpp>
#include <vorlan_formats/fountain.hpp>
#include <vorlan_formats/utf16.hpp>
#include <vorlan_layout/fonts.hpp>
#include <vorlan_layout/typeset.hpp>

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <limits>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "app/startup.hpp"
#include "files/files.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "page/first_blocks.hpp"

namespace vorlan::files {
namespace {

namespace typeset = vorlan_layout::typeset;

// Blocks a step of the layout shapes or places; some 50 µs each, so that a drop is seen soon.
constexpr std::size_t kBlocksPerStep = 256;
// The largest file read elsewhere: that of the text formats' reader, which refuses larger ones.
constexpr std::uintmax_t kLargestImport = std::uintmax_t(200) << 20;
// Thousandths of the work that reading and parsing stand for; the layout is the rest.
constexpr std::uint32_t kReadShare = 250;

std::string name_of(const std::filesystem::path& path) {
  return vorlan_core::utf8::lossy(path.filename().string());
}

std::string dropped_text(const App& app, const std::string& name) {
  return i18n::fill(i18n::view_strings_for(app.is_urdu()).files.import_dropped, "{name}", name);
}

// The job's count of thousandths done, shared with the interface thread.
std::atomic<std::uint32_t>& progress_of(ImportJob& job) {
  return job.thousandths;
}

// Blocks at the end of the opening stretch whose pages may yet change with what follows them
// (a heading or cue kept with the next lines, a speech split with "(MORE)"): the preview stops
// at the page where the first of them begins.
constexpr std::size_t kSettlingBlocks = 8;

// The opening stretch of `script`, its first blocks holding at least `bytes` of text, with
// everything else of the script that the layout reads.
vorlan_core::script::Script opening_stretch(const vorlan_core::script::Script& script,
                                            std::size_t bytes) {
  std::size_t end = 0;
  for (std::size_t held = 0; end < script.blocks.size() && held < bytes; ++end)
    held += script.blocks[end].text.size() + 1;
  return pages::first_blocks(script, end);
}

// The pages of `document` (the layout of the first `blocks` of a script of `all` blocks) that
// the whole script's layout gives alike: all of them when it is the whole script, else those
// before the page on which the settling blocks begin.
std::size_t settled_pages(const typeset::Document& document, std::size_t blocks, std::size_t all) {
  if (blocks >= all) return document.pages.size();
  if (blocks <= kSettlingBlocks) return 0;
  for (std::size_t p = 0; p < document.pages.size(); ++p)
    for (const auto& row : document.pages[p].rows)
      if (typeset::has_owner(row.kind) && row.kind != typeset::RowKind::TitleField &&
          row.owner >= blocks - kSettlingBlocks)
        return p;
  return document.pages.size();
}

bool is_urdu(const vorlan_core::script::Script& script) {
  return script.settings.language == vorlan_core::lang::ScriptLanguage::Urdu;
}

// The newest preview, for the interface thread's next tick.
void hand_preview_over(ImportJob& job, std::shared_ptr<const ImportPreview> preview) {
  job.preview.store(std::move(preview), std::memory_order_release);
  if (job.on_preview) job.on_preview();
}

// Lays out the opening stretch with the import's own typesetter, in steps that heed a drop, and
// hands the settled pages over. A layout in steps is no pass of the typesetter's cache, so the
// whole layout that follows is made exactly as without it.
// `all`: the blocks of the whole script, of which `script` holds the first (or all).
void make_preview(ImportJob& job, typeset::Typesetter& typesetter,
                  const vorlan_core::script::Script& script, std::size_t all) {
  if (job.preview_bytes == 0 || script.blocks.empty()) return;
  typeset::LayoutInSteps steps(typesetter, opening_stretch(script, job.preview_bytes));
  const std::size_t blocks = steps.script().blocks.size();
  while (!steps.step(kBlocksPerStep))
    if (job.dropped) return;
  auto made = steps.take();
  const std::size_t pages = settled_pages(made.document, blocks, all);
  if (pages == 0) return;
  hand_preview_over(
      job, std::make_shared<const ImportPreview>(std::move(made.document), pages, is_urdu(script)));
}

// How the whole layout's settled pages are handed over as they grow: once they have grown by
// `preview_growth` pages since the preview handed over last, and either doubled or a while has
// passed since (a second, or ten times what making the last one took when that is longer). Each
// preview is a copy of all its pages, so the copies take a small share of the thread's time.
struct Growing {
  using Clock = std::chrono::steady_clock;
  std::size_t pages = 0;  // of the last preview handed over
  Clock::time_point at = Clock::now();
  Clock::duration took{};  // making the last preview

  void follow(ImportJob& job, typeset::LayoutInSteps& steps, bool urdu) {
    if (job.preview_bytes == 0) return;
    const std::size_t settled = steps.settled_pages();
    if (settled < pages + job.preview_growth) return;
    const auto now = Clock::now();
    if (settled < 2 * pages &&
        now - at < std::max<Clock::duration>(std::chrono::seconds(1), 10 * took))
      return;
    auto document = steps.settled();
    pages = document.pages.size();
    auto preview = std::make_shared<const ImportPreview>(std::move(document), pages, urdu);
    at = Clock::now();
    took = at - now;
    hand_preview_over(job, std::move(preview));
  }
};

// Whether every boneyard and note that `text` opens it also closes: a cut inside one would show
// what the whole file hides, or hide what it shows.
bool marks_closed(std::string_view text) {
  const auto closed = [&](std::string_view open, std::string_view close) {
    const auto opened = text.rfind(open);
    return opened == std::string_view::npos ||
           text.find(close, opened + open.size()) != std::string_view::npos;
  };
  return closed("/*", "*/") && closed("[[", "]]");
}

// Parsing a long Fountain file takes seconds, so its opening (twice the preview's bytes, cut at
// the last blank line) is parsed on its own and laid out first. The blocks a cut might make
// otherwise than the whole file does (a speech whose partner follows the cut) are among the last
// ones, whose pages the preview leaves out.
void preview_fountain_opening(ImportJob& job, typeset::Typesetter& typesetter) {
  if (job.preview_bytes == 0) return;
  // One byte more than the opening tells whether the file ends within it.
  auto read = read_file_start(job.path, 2 * job.preview_bytes + 1);
  if (!read) return;  // the whole file's reading, next, says why
  std::string text = std::move(*read);
  const bool whole = text.size() <= 2 * job.preview_bytes;
  if (!whole) text.resize(2 * job.preview_bytes);
  // A UTF-16 file's bytes hold no line end that a search in them would find: its opening is
  // read as the whole file is first (a unit cut in two falls after the blank line kept).
  const auto order = vorlan_formats::utf16::marked_order(text);
  if (order) text = vorlan_formats::utf16::to_utf8(text, *order);
  if (!whole) {
    // The last blank line, its lines ended by LF, CR LF or a lone CR.
    std::size_t blank = std::string::npos;
    for (const std::string_view end : {"\n\n", "\n\r\n", "\r\r"}) {
      const std::size_t at = text.rfind(end);
      if (at != std::string::npos && (blank == std::string::npos || at > blank)) blank = at;
    }
    if (blank == std::string::npos) return;
    text.resize(blank + 1);
    if (!marks_closed(text)) return;
  }
  auto script = vorlan_formats::fountain::parse(order ? text : script_text(text).text);
  take_open_settings(script, job.settings, job.path);
  const std::size_t blocks = script.blocks.size();
  make_preview(job, typesetter, script, whole ? blocks : std::numeric_limits<std::size_t>::max());
}

// Previews and page rasters let go of on a worker: a preview of thousands of pages would
// lengthen the frame that frees it. With `trim`, the free pages of the heap then go back to the
// system.
Task free_elsewhere(std::vector<std::shared_ptr<const ImportPreview>> previews,
                    std::vector<PageSlot> slots = {}, bool trim = false) {
  struct Left {
    std::vector<std::shared_ptr<const ImportPreview>> previews;
    std::vector<PageSlot> slots;
  };
  auto left = std::make_shared<Left>(std::move(previews), std::move(slots));
  return Task::perform([left, trim]() -> std::optional<Message> {
    { [[maybe_unused]] const Left gone = std::move(*left); }
    if (trim) ::malloc_trim(0);
    return std::nullopt;
  });
}

// Drops the import under way: its thread stops at its next step, and what it showed is let go
// of on a worker.
Task let_go(App& app) {
  if (app.import->job) app.import->job->dropped = true;
  Task freed = Task::none();
  if (app.import->preview)
    freed = free_elsewhere({std::move(app.import->preview)}, std::move(app.import->preview_slots));
  app.import.reset();
  return freed;
}

// The script just opened, shown where its preview was scrolled to (its pages are the preview's),
// with the caret on the first line of the page there.
Task stay_where_read(App& app, float scroll) {
  const float pitch = app.page_pitch();
  if (!(pitch > 0) || app.document.pages.empty()) return Task::none();
  const std::size_t page =
      std::min(std::size_t(std::clamp(scroll / pitch, 0.0f, 1e9f)), app.document.pages.size() - 1);
  if (const auto lines = app.document.lines_on_page(page); !lines.empty()) {
    const auto at = app.document.position_in_line(lines.front(), lines.front().x);
    app.editor.set_focus(at.block, at.offset, false);
  }
  app.scroll_y = scroll;
  app.render_visible();
  return Task::scroll_to("pages", std::nullopt, scroll);
}

// The open script comes back in view as it was, should its preview have taken its place.
Task back_to_open_script(App& app, bool previewed, float scroll) {
  if (!previewed) return Task::none();
  app.scroll_y = scroll;
  app.render_visible();
  return Task::scroll_to("pages", std::nullopt, std::max(scroll, 0.0f));
}

}  // namespace

void take_open_settings(vorlan_core::script::Script& script,
                        const vorlan_core::script::ScriptSettings& open,
                        const std::optional<std::filesystem::path>& from) {
  const auto own_form = script.settings.urdu_format;
  script.settings = open;
  if (own_form == vorlan_core::lang::UrduFormat::Drama) script.settings.urdu_format = own_form;
  script.settings.language = guess_language(script);
  if (from && format_of(*from) == Format::InPage &&
      script.settings.language == vorlan_core::lang::ScriptLanguage::Urdu) {
    script.settings.numerals = vorlan_core::lang::NumeralStyle::Urdu;
    script.settings.paper = vorlan_core::script::Paper::A4;
  }
}

bool imports_elsewhere(const std::filesystem::path& path, std::uintmax_t from_bytes) {
  const auto format = format_of(path);
  if (format == Format::Vorlan || format == Format::Word) return false;
  // What is no regular file, or larger than any script, is refused at once by the reading here.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const auto size = std::filesystem::file_size(path, ec);
  return !ec && size >= from_bytes && size <= kLargestImport;
}

bool importing(const App& app) {
  return app.import && app.import->job && app.import->job->document == app.document_count;
}

const ImportPreview* preview_of(const App& app) {
  return importing(app) ? app.import->preview.get() : nullptr;
}

Task drop_import(App& app) {
  if (!app.import) return Task::none();
  const bool previewed = preview_of(app) != nullptr;
  const float scroll = app.import->scroll_before;
  Task freed = let_go(app);
  return Task::batch({std::move(freed), back_to_open_script(app, previewed, scroll)});
}

Task begin_import(App& app, const std::filesystem::path& path, const std::filesystem::path& given) {
  Task back = drop_import(app);
  auto job = std::make_shared<ImportJob>();
  job->path = path;
  job->given = given;
  job->fonts = app.fonts_dir;
  job->settings = app.editor.script.settings;
  job->document = app.document_count;
  job->revision = app.editor.revision;
  job->preview_bytes = app.import_preview_bytes;
  app.import.emplace();
  app.import->job = job;
  app.import->name = name_of(path);
  Task thread = Task::thread(
      [job = std::move(job)]() mutable {
        run_import(*job);
        return Message::import_done(std::move(job));
      },
      Message::import_done(nullptr));
  return Task::batch({std::move(back), std::move(thread)});
}

void run_import(ImportJob& job) {
  // Its own typesetter, as every thread that lays out has: the layout's paragraphs are handed
  // over whole, and this one's font map goes with them. Pango's lines are dropped as each
  // paragraph is shaped; the pages in view make theirs again when first queried.
  typeset::Typesetter typesetter(vorlan_layout::fonts::font_context(job.fonts),
                                 vorlan_layout::fonts::FontSet{});
  typesetter.idle_as_shaped = true;
  // A dropped import's previews go here, not in the frame that takes the thread's answer.
  struct LetGo {
    ImportJob& job;
    ~LetGo() {
      if (job.dropped) job.preview.store(nullptr);
    }
  } let_go{job};
  // A Fountain file's first pages are made from its opening alone, before the whole is parsed.
  if (format_of(job.path) == Format::Fountain) preview_fountain_opening(job, typesetter);
  if (job.dropped) return;
  job.read = read_serial(job.path);
  if (!*job.read || job.dropped) return;
  progress_of(job) = kReadShare;
  auto& read = **job.read;
  take_open_settings(read.script, job.settings, job.path);
  if (!job.preview.load(std::memory_order_relaxed))
    make_preview(job, typesetter, read.script, read.script.blocks.size());
  if (job.dropped) return;
  // The pages the whole layout settles take the preview's place as they grow past it.
  Growing growing;
  if (const auto opening = job.preview.load(std::memory_order_relaxed))
    growing.pages = opening->pages;
  // The layout reads the script where it lies, and so does the copy made beside it for the
  // automatic copies; once both are done the script is taken back whole. A long script so never
  // stands three times in memory, and the 20 MB one is some hundred and forty megabytes.
  const auto script = std::make_shared<vorlan_core::script::Script>(std::move(read.script));
  std::shared_ptr<vorlan_core::script::Script> copy;
  std::jthread copying([&copy, script] {
    copy = std::make_shared<vorlan_core::script::Script>(std::as_const(*script));
  });
  std::optional<typeset::LayoutInSteps> steps;
  steps.emplace(typesetter, std::shared_ptr<const vorlan_core::script::Script>(script));
  const bool urdu = is_urdu(*script);
  while (!steps->step(kBlocksPerStep)) {
    if (job.dropped) return;
    const float share = std::clamp(steps->progress(), 0.0f, 1.0f) * float(1000 - kReadShare - 1);
    progress_of(job) = kReadShare + std::uint32_t(share);
    growing.follow(job, *steps, urdu);
  }
  auto made = steps->take();
  steps.reset();
  auto lines = page_line_spans(made.document);
  auto tally = vorlan_core::stats::tally(*script);
  auto scenes = scene_places(made.document, script->blocks);
  copying.join();
  // Nothing else holds it now: the layout is gone and the copy is made.
  read.script = std::move(*script);
  job.made = Imported{std::move(made), std::move(lines), std::move(tally), std::move(copy),
                      std::move(scenes)};
  progress_of(job) = 1000;
  // The typesetter goes here, on its own thread, before the layout is handed over.
}

namespace {

// Whether a retypeset of `document` for `script` with no block changed would give it back as it
// is: the typesetter keeps that very layout, made under the script's settings, vocabulary and
// title page with the fonts the typesetter now has.
bool stands_as_made(const typeset::Typesetter& typesetter,
                    const vorlan_core::script::Script& script, const typeset::Document& document) {
  const auto& kept = typesetter.kept;
  return kept.valid && document.pages.data() == kept.pages_data &&
         document.pages.size() == kept.page_count && document.shaped.data() == kept.shaped_data &&
         document.shaped.size() == kept.shaped_count &&
         document.display_maps.size() == kept.blocks.size() &&
         kept.blocks.size() == script.blocks.size() && kept.settings == script.settings &&
         typesetter.urdu_face == script.settings.urdu_face &&
         typesetter.urdu_spacing == script.settings.urdu_spacing &&
         kept.vocabulary == script.vocabulary && kept.title_page == script.title_page;
}

}  // namespace

void take_laid_out(App& app, Imported& made) {
  auto& typesetter = *app.typesetter;
  typesetter.kept = std::move(made.layout.kept);
  std::optional<typeset::PlacedAgain> placed;
  // The layout was made of these very blocks; only the settings may differ, when the open
  // script's changed while it was made. A retypeset then lays out again what they change; else
  // it would only walk every block to give the layout back, no page placed again.
  const bool stands = stands_as_made(typesetter, app.editor.script, made.layout.document);
  if (stands) {
    app.document = std::move(made.layout.document);
    placed = typeset::PlacedAgain{};
  } else {
    app.document =
        typeset::retypeset(typesetter, app.editor.script, std::move(made.layout.document),
                           typeset::Touched::none(), placed);
  }
  // The lists made of that layout: only pages the retypeset placed again are walked again.
  app.page_lines = std::move(made.lines);
  app.take_pages(placed, made.scenes);
}

namespace {

// The preview the thread made takes the open script's place in the page view, from its top.
Task show_preview(App& app, std::shared_ptr<const ImportPreview> preview) {
  Import& import = *app.import;
  import.preview = std::move(preview);
  import.preview_slots.assign(import.preview->pages, PageSlot{});
  import.scroll_before = app.scroll_y;
  app.completion.reset();
  app.context_menu.reset();
  app.page_drag.reset();
  app.preedit.reset();
  app.scroll_y = 0;
  app.render_visible();
  return Task::scroll_to("pages", std::nullopt, 0.0f);
}

// A preview of more pages takes the shown one's place where the view stands, the column growing
// below it. The pages both hold are alike (each is what the whole layout gives), so those drawn
// keep their rasters.
Task grow_preview(App& app, std::shared_ptr<const ImportPreview> preview) {
  Import& import = *app.import;
  auto shown = std::exchange(import.preview, std::move(preview));
  import.preview_slots.resize(import.preview->pages);
  app.render_visible();
  return free_elsewhere({std::move(shown)});
}

}  // namespace

Task import_progress(App& app) {
  if (!app.import) return Task::none();
  const bool previewed = app.import->preview != nullptr;
  const float scroll = app.import->scroll_before;
  if (!importing(app)) {
    // Another script came in meanwhile (a new one, an episode, a restored copy).
    return let_go(app);
  }
  if (app.import->job->revision != app.editor.revision) {
    // The open script changed meanwhile: the change wins, and the script being read would not be
    // installed over it, so the thread stops now rather than at its end.
    const auto name = name_of(app.import->job->path);
    Task freed = let_go(app);
    app.toast(dropped_text(app, name), std::nullopt, false);
    return Task::batch({std::move(freed), back_to_open_script(app, previewed, scroll)});
  }
  app.import->shown = progress_of(*app.import->job).load();
  auto newest = app.import->job->preview.load(std::memory_order_acquire);
  if (!newest || newest == app.import->preview) return Task::none();
  if (!previewed) return show_preview(app, std::move(newest));
  if (newest->pages <= app.import->preview->pages) return Task::none();
  return grow_preview(app, std::move(newest));
}

std::optional<Task> while_previewing(App& app, const Message& m) {
  using Tag = Message::Tag;
  if (!preview_of(app)) return std::nullopt;
  switch (m.tag) {
    case Tag::KeyPressed: {
      const auto& key = m.get<Tag::KeyPressed>();
      const auto named = key.key.named;
      // The pages are scrolled by the page keys; Escape still closes what is open.
      if (named == toolkit::NamedKey::PageUp || named == toolkit::NamedKey::PageDown) {
        const float by = std::max(app.viewport_height - 40, 40.0f);
        return Task::scroll_by("pages", {0, named == toolkit::NamedKey::PageUp ? -by : by});
      }
      if (named == toolkit::NamedKey::Escape) return std::nullopt;
      // Of the window's shortcuts, those that leave the open script alone: zoom, open, new,
      // the preferences, the shortcuts sheet and the rail.
      if (key.modifiers.control && !key.modifiers.alt && named == toolkit::NamedKey::None) {
        static constexpr std::string_view kLeaveAlone[] = {"+", "=",  "-", "0", ",",
                                                           "/", "\\", "o", "n"};
        std::string c = key.key.character;
        if (c.size() == 1) c[0] = char(std::tolower(static_cast<unsigned char>(c[0])));
        if (std::ranges::find(kLeaveAlone, c) != std::end(kLeaveAlone)) return std::nullopt;
      }
      return Task::none();
    }
    // What would edit the script, or move its caret or its pages, does nothing.
    case Tag::PagePress:
    case Tag::PageDoubleClick:
    case Tag::PageTripleClick:
    case Tag::PageDrag:
    case Tag::OpenContextMenu:
    case Tag::ContextAction:
    case Tag::Clip:
    case Tag::ImeCommit:
    case Tag::ImePreedit:
    case Tag::Pasted:
    case Tag::AcceptCompletion:
    case Tag::BackToCaret:
    case Tag::Undo:
    case Tag::Redo:
    case Tag::SetElement:
    case Tag::ToggleEmphasis:
    case Tag::ToggleDual:
    case Tag::InsertBreak:
    case Tag::MoveScene:
    case Tag::MoveSceneAt:
    case Tag::ToggleElementMenu:
    case Tag::ReplaceOne:
    case Tag::ReplaceAll:
    case Tag::GoToScene:
    case Tag::GoToPlace:
    case Tag::GoToPage:
    case Tag::JumpToParagraph:
    case Tag::NextCue:
    case Tag::StepMatch:
    case Tag::StepBookmark:
    case Tag::GoToComment:
      return Task::none();
    default:
      return std::nullopt;
  }
}

Task import_done(App& app, std::shared_ptr<ImportJob> job) {
  if (!job && app.import && importing(app)) {
    // No thread could take it: it is read and laid out here after all.
    const auto given = app.import->job->given;
    const auto path = app.import->job->path;
    app.import->job->dropped = true;
    app.import.reset();
    return install_read(app, path, given, read_serial(path), std::nullopt);
  }
  if (!job || !app.import || app.import->job != job) return Task::none();
  const bool previewed = preview_of(app) != nullptr;
  const float scroll = app.import->scroll_before;
  // The previews' paragraphs and rasters are freed on a worker, not to lengthen the frame that
  // takes the script in. The thread is done with the job.
  std::vector<std::shared_ptr<const ImportPreview>> previews;
  if (auto newest = job->preview.exchange(nullptr)) previews.push_back(std::move(newest));
  if (app.import->preview) previews.push_back(std::move(app.import->preview));
  std::vector<PageSlot> slots = std::move(app.import->preview_slots);
  app.import.reset();
  const auto back = [&] {
    return Task::batch({free_elsewhere(std::move(previews), std::move(slots)),
                        back_to_open_script(app, previewed, scroll)});
  };
  // The open script's pages stand where they stood, as its place is noted when it is left.
  const float read_at = app.scroll_y;  // where the preview was read
  if (previewed) app.scroll_y = scroll;
  // Another document came in meanwhile: the import was asked for in place of one that is gone.
  if (job->document != app.document_count) return free_elsewhere(std::move(previews));
  if (!job->read) return back();
  if (job->revision != app.editor.revision) {
    app.toast(dropped_text(app, name_of(job->path)), std::nullopt, false);
    return back();
  }
  // A file that could not be read after all is told of, and what was open stays.
  if (!*job->read) {
    Task told = install_read(app, job->path, job->given, std::move(*job->read), std::nullopt);
    return Task::batch({back(), std::move(told)});
  }
  // The script took the open one's settings as they were when the import began; should they
  // differ now, it takes them again, and what they change is laid out again as it is installed.
  if (*job->read && job->made && job->settings != app.editor.script.settings)
    take_open_settings((*job->read)->script, app.editor.script.settings, job->path);
  const bool remembered = std::ranges::any_of(
      app.places, [&](const prefs::Place& p) { return prefs::same_path(p.path, job->path); });
  Task shown =
      install_read(app, job->path, job->given, std::move(*job->read), std::move(job->made));
  // A script opened for the first time stays where its preview was read, the caret at the top of
  // the page there; one opened before goes back to its remembered place.
  if (previewed && !remembered && read_at > 0)
    shown = Task::batch({std::move(shown), stay_where_read(app, read_at)});
  // What the thread freed (its copy of the script, its typesetter's caches), the previews and the
  // document left lie in free blocks among what is kept; the pages of them go back to the system,
  // from a worker once the previews are freed there, as trimming takes some milliseconds.
  return Task::batch(
      {std::move(shown), free_elsewhere(std::move(previews), std::move(slots), true)});
}

}  // namespace vorlan::files
