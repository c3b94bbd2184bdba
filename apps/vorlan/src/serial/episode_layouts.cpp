#include "serial/episode_layouts.hpp"

#include <chrono>

#include <vorlan_layout/fonts.hpp>
#include <vorlan_layout/idle_lines.hpp>
#include <vorlan_layout/layout_in_steps.hpp>
#include <vorlan_layout/typeset.hpp>
#include <vorlan_store/image.hpp>

#include "app/app.hpp"
#include "app/left_behind.hpp"
#include "serial/first_pages.hpp"
#include "serial/serial_detail.hpp"
#include "serial/serial_steps.hpp"

namespace vorlan::serial {
namespace {

namespace typeset = vorlan_layout::typeset;
using namespace std::chrono_literals;

// A slice is short enough that a key pressed during it is answered in the same frame: its work
// is counted in blocks' worth (kSliceBlocks), made of steps of a few dozen blocks (some 50 µs
// each to shape), and the clock stops it besides on a slow machine.
constexpr auto kSlice = 8ms;
constexpr std::size_t kBlocksPerStep = 24;
// Laying aside one paragraph's Pango lines costs a small share of shaping it.
constexpr std::size_t kIdledPerBlock = 8;
// Typing and clicking come first: no slice runs this soon after the last input.
constexpr auto kQuietAfterInput = 500ms;
// Threads laying the open episode's two neighbours out, begun by the first tick after a serial
// opens or an episode is shown (its first frame is drawn first). The others are left to the idle
// slices: every layout made on a thread keeps a font map of its own, and the memory the threads
// take and free stays with the process, so twenty layouts made on threads cost far more memory.
constexpr std::size_t kThreads = 2;
// The pages a layout made ahead keeps Pango's lines for: the title page and the first two.
constexpr std::uint64_t kFirstPages = 3;

// What a paragraph laid aside holds, near enough to weigh layouts against each other: its own
// lists, and for each Pango layout, without its lines, a fixed part and a share per byte of text
// (measured: some 250 bytes and 2 a byte; with its lines it holds some six times that).
std::size_t paragraph_bytes(const typeset::Shaped& shaped) {
  std::size_t bytes = sizeof(typeset::Shaped) + shaped.text.capacity() +
                      shaped.layout.lines.size() * sizeof(typeset::Line);
  for (const auto& line : shaped.layout.lines) {
    bytes += line.runs.capacity() * sizeof(typeset::Run);
    for (const auto& run : line.runs) bytes += run.glyphs.bytes();
  }
  for (const auto& piece : shaped.layout.pieces) bytes += 256 + 2 * (piece.end - piece.start);
  return bytes;
}

std::size_t kept_bytes(const Episodes& serial) {
  std::size_t total = 0;
  for (const auto& [id, layout] : serial.layouts) total += layout.bytes;
  return total;
}

// The stored episodes in the order the writer is likely to visit them: the next and the one
// before, then those visited since the serial opened (the latest first), then the first and the
// last of the list, then the others nearest the open one first.
template <class F>
void by_likelihood(const Episodes& serial, F&& visit) {
  const std::size_t open = serial.open_position();
  if (!serial.after.empty() && visit(serial.after.front())) return;
  if (!serial.before.empty() && visit(serial.before.back())) return;
  for (auto id = serial.visits.rbegin(); id != serial.visits.rend(); ++id)
    for (const auto* list : {&serial.before, &serial.after})
      for (const auto& e : *list)
        if (e.id == *id && visit(e)) return;
  if (!serial.before.empty() && visit(serial.before.front())) return;
  if (!serial.after.empty() && visit(serial.after.back())) return;
  for (std::size_t d = 2; d <= std::max(serial.before.size(), serial.after.size()); ++d) {
    if (d <= serial.after.size() && visit(serial.after[d - 1])) return;
    if (d <= serial.before.size() && visit(serial.before[open - d])) return;
  }
}

bool under_way_elsewhere(const Episodes& serial, std::int64_t id) {
  const auto found = serial.elsewhere.find(id);
  return found != serial.elsewhere.end() && !found->second.expired();
}

// Whether the stored episode has no layout and none under way.
bool waits(const Episodes& serial, const vorlan_store::StoredEpisode& e) {
  return !e.damaged && !serial.layouts.contains(e.id) && !serial.laid_ahead.contains(e.id) &&
         !under_way_elsewhere(serial, e.id) && !(serial.ahead && serial.ahead->id == e.id);
}

// The next episode or the one before, when it waits: what a thread lays out.
const vorlan_store::StoredEpisode* next_neighbour(const Episodes& serial) {
  if (!serial.after.empty() && waits(serial, serial.after.front())) return &serial.after.front();
  if (!serial.before.empty() && waits(serial, serial.before.back())) return &serial.before.back();
  return nullptr;
}

// The nearest stored episode that waits.
const vorlan_store::StoredEpisode* next_target(const Episodes& serial) {
  const vorlan_store::StoredEpisode* found = nullptr;
  by_likelihood(serial, [&](const vorlan_store::StoredEpisode& e) {
    if (!waits(serial, e)) return false;
    found = &e;
    return true;
  });
  return found;
}

// The largest layout kept, or failing one the open episode's: what one more will take.
std::size_t expected_bytes(const App& app) {
  std::size_t most = 0;
  for (const auto& [id, layout] : app.serial->layouts) most = std::max(most, layout.bytes);
  return most ? most : layout_bytes(app.document, app.typesetter->kept);
}

// Begins the likeliest episode's layout: its image decoded on a thread, the steps begun once its
// script is in. None when none waits or the budget has no room.
Task begin_next(App& app) {
  auto& serial = *app.serial;
  const auto* target = next_target(serial);
  if (!target) return Task::none();
  const std::int64_t id = target->id;
  serial.laid_ahead.insert(id);
  if (kept_bytes(serial) + expected_bytes(app) > serial.layout_budget) return Task::none();
  auto job = std::make_shared<LayoutJob>(LayoutJob{id,
                                                   target->image,
                                                   Shared::of(app.editor.script),
                                                   std::nullopt,
                                                   {},
                                                   true,
                                                   {},
                                                   false,
                                                   0,
                                                   0,
                                                   {}});
  serial.ahead = Episodes::Ahead{id, nullptr, nullptr, 0};
  return Task::thread(
      [job = std::move(job)]() mutable {
        lay_out_job(*job);
        return Message::episode_laid_out(std::move(job));
      },
      Message::episode_laid_out(nullptr));
}

// A layout no longer wanted, freed on a worker: a whole episode's paragraphs take some
// milliseconds to free, which the interface thread has better uses for. Nothing of it is shared
// with the window's typesetter.
Task freed_elsewhere(EpisodeLaidOut job) {
  if (!job->made) return Task::none();
  return Task::perform([job = std::move(job)]() -> std::optional<Message> {
    job->made.reset();
    return std::nullopt;
  });
}

// The open episode's image made on a thread from a copy of its script: what the first switch
// away from it would make, unless the writer changes it first.
Task encode_open(App& app) {
  const auto& script = app.editor.script;
  vorlan_core::script::Script copy;
  copy.title_page = script.title_page;
  copy.settings = script.settings;
  copy.blocks = script.blocks;
  auto job = std::make_shared<LayoutJob>(LayoutJob{app.serial->open_id,
                                                   nullptr,
                                                   {},
                                                   std::nullopt,
                                                   {},
                                                   false,
                                                   std::move(copy),
                                                   true,
                                                   app.document_count,
                                                   app.editor.revision,
                                                   {}});
  return Task::thread(
      [job = std::move(job)]() mutable {
        lay_out_job(*job);
        return Message::episode_laid_out(std::move(job));
      },
      Message::episode_laid_out(nullptr));
}

}  // namespace

std::size_t layout_bytes(const typeset::Document& document, const typeset::KeptLayout& kept) {
  std::size_t bytes = 0;
  for (const auto& shaped : document.shaped)
    if (shaped) bytes += paragraph_bytes(*shaped);
  for (const auto& page : document.pages) bytes += page.rows.capacity() * sizeof(typeset::PageRow);
  for (const auto& block : kept.blocks) bytes += sizeof(block) + block.text.capacity();
  return bytes;
}

std::size_t script_bytes(const vorlan_core::script::Script& script) {
  std::size_t bytes =
      sizeof(script) + script.blocks.capacity() * sizeof(vorlan_core::script::Block);
  for (const auto& block : script.blocks) bytes += block.text.capacity();
  return bytes;
}

void keep_script(Episodes& serial, std::int64_t id, std::uint64_t revision,
                 vorlan_core::script::Script script) {
  const auto found = serial.layouts.find(id);
  if (found == serial.layouts.end()) return;
  auto& kept = found->second;
  const auto& made = kept.made_at;
  if (!kept.image || !made || made->revision != revision || made->settings != script.settings ||
      made->title_page != script.title_page)
    return;
  kept.bytes += script_bytes(script);
  kept.script = std::move(script);
}

std::optional<vorlan_core::script::Script> take_kept_script(
    Episodes& serial, const vorlan_store::StoredEpisode& episode) {
  const auto found = serial.layouts.find(episode.id);
  if (found == serial.layouts.end() || !found->second.script || !episode.image ||
      found->second.image != episode.image)
    return std::nullopt;
  auto& kept = found->second;
  auto script = std::move(kept.script);
  kept.script.reset();
  kept.bytes -= std::min(kept.bytes, script_bytes(*script));
  return script;
}

void trim_layouts(Episodes& serial) {
  std::size_t total = kept_bytes(serial);
  while (total > serial.layout_budget && !serial.layouts.empty()) {
    auto oldest = serial.layouts.begin();
    for (auto it = serial.layouts.begin(); it != serial.layouts.end(); ++it)
      if (it->second.left < oldest->second.left) oldest = it;
    total -= oldest->second.bytes;
    drop_paragraphs(serial, oldest->second.document);
    serial.layouts.erase(oldest);
  }
}

Task leave_kept_layouts(App& app) {
  if (!app.serial || app.serial->layouts.empty()) return Task::none();
  auto old = std::make_shared<decltype(app.serial->layouts)>(std::move(app.serial->layouts));
  app.serial->layouts.clear();
  // Freed on a worker, the paragraphs the idle slices made would only be queued for this thread.
  if (!app.left_behind) app.left_behind = std::make_shared<LeftBehind>();
  for (auto& [id, kept] : *old) {
    typeset::Document paragraphs;
    paragraphs.shaped = std::move(kept.document.shaped);
    app.left_behind->documents.push_back(std::move(paragraphs));
  }
  return Task::perform([old]() -> std::optional<Message> {
    [[maybe_unused]] const auto gone = std::move(*old);
    return std::nullopt;
  });
}

void drop_paragraphs(Episodes& serial, typeset::Document& document) {
  auto& unwanted = serial.unwanted;
  if (unwanted.empty()) {
    unwanted = std::move(document.shaped);
  } else {
    unwanted.insert(unwanted.end(), std::make_move_iterator(document.shaped.begin()),
                    std::make_move_iterator(document.shaped.end()));
  }
  document.shaped.clear();
}

std::size_t free_unwanted(Episodes& serial, std::size_t most) {
  // The clock is read every few paragraphs: most free in microseconds, one that holds Pango's
  // lines takes longer.
  constexpr std::size_t kBetweenLooks = 16;
  const auto until = std::chrono::steady_clock::now() + kSlice;
  auto& unwanted = serial.unwanted;
  std::size_t freed = 0;
  while (freed < most && !unwanted.empty()) {
    unwanted.pop_back();
    ++freed;
    if (freed % kBetweenLooks == 0 && std::chrono::steady_clock::now() >= until) break;
  }
  if (unwanted.empty()) unwanted = {};  // its own room too
  return freed;
}

std::chrono::milliseconds ahead_tick_period(const App& app) {
  // A thread may begin, or the open episode or its summaries wait: the next tick comes right
  // after the frame being drawn.
  if (app.layout_rest || (app.serial && (app.serial->summaries || !app.serial->unwanted.empty())))
    return 16ms;
  if (app.serial && app.serial->elsewhere.size() < kThreads && next_neighbour(*app.serial))
    return 16ms;
  return app.clock.now() - app.last_activity >= kQuietAfterInput ? 16ms : 600ms;
}

void lay_out_job(LayoutJob& job) {
  if (job.encode) {
    if (!job.script) return;
    if (auto image = vorlan_store::episode_bytes(*job.script))
      job.encoded = vorlan_store::StoredEpisode::make(job.id, std::move(*image));
    job.script->blocks = {};  // its settings and title page say what the image was made of
    return;
  }
  if (!job.image || !job.image->intact()) return;
  auto script = vorlan_store::episode_script(*job.image);
  if (!script) return;
  job.shared.give(*script);
  if (job.decode_only) {
    job.script = std::move(*script);
    return;
  }
  typeset::Typesetter typesetter(vorlan_layout::fonts::font_context(job.fonts),
                                 vorlan_layout::fonts::FontSet{});
  auto document = typesetter.typeset(*script);
  // A first visit shows the first pages: they keep Pango's lines.
  typeset::idle_lines_apart(document, 0, kFirstPages);
  KeptEpisodeLayout made{std::move(document), std::move(typesetter.kept)};
  made.bytes = layout_bytes(made.document, made.kept) + script_bytes(*script);
  made.image = job.image;
  made.script = std::move(*script);
  job.made = std::move(made);
  // The typesetter goes here, on its own thread, before the layout is handed over.
}

Task lay_out_elsewhere(App& app) {
  if (!app.serial || !app.typesetter) return Task::none();
  auto& serial = *app.serial;
  std::erase_if(serial.elsewhere, [](const auto& entry) { return entry.second.expired(); });
  std::vector<Task> started;
  while (serial.elsewhere.size() < kThreads) {
    const auto* target = next_neighbour(serial);
    if (!target) break;
    const std::size_t more = expected_bytes(app) * (serial.elsewhere.size() + 1);
    if (kept_bytes(serial) + more > serial.layout_budget) break;
    auto job = std::make_shared<LayoutJob>(LayoutJob{target->id,
                                                     target->image,
                                                     Shared::of(app.editor.script),
                                                     app.fonts_dir,
                                                     {},
                                                     false,
                                                     {},
                                                     false,
                                                     0,
                                                     0,
                                                     {}});
    serial.elsewhere.insert_or_assign(target->id, job);
    started.push_back(Task::thread(
        [job = std::move(job)]() mutable {
          lay_out_job(*job);
          return Message::episode_laid_out(std::move(job));
        },
        Message::episode_laid_out(nullptr)));
  }
  if (started.empty()) return Task::none();
  if (started.size() == 1) return std::move(started.front());
  return Task::batch(std::move(started));
}

Task episode_laid_out(App& app, EpisodeLaidOut job) {
  if (!job) {
    // No thread took a decode: the next slice tries another episode.
    if (app.serial && app.serial->ahead && !app.serial->ahead->steps) app.serial->ahead.reset();
    return Task::none();
  }
  if (!app.serial) return freed_elsewhere(std::move(job));
  auto& serial = *app.serial;
  if (job->encode) {
    if (job->encoded && job->script && job->document == app.document_count &&
        job->id == serial.open_id && job->revision == app.editor.revision && !serial.opened)
      serial.opened = Episodes::Opened{std::move(*job->encoded), job->document, job->revision,
                                       job->script->settings, job->script->title_page};
    return Task::none();
  }
  if (job->decode_only) {
    const auto* stored = detail::find_stored(serial, job->id);
    auto& ahead = serial.ahead;
    if (!ahead || ahead->id != job->id || ahead->steps) return Task::none();
    if (!stored || stored->image != job->image || !job->script || !app.typesetter) {
      ahead.reset();  // the switch tells of an image that does not decode, if the writer goes there
      return Task::none();
    }
    ahead->steps =
        std::make_shared<typeset::LayoutInSteps>(*app.typesetter, std::move(*job->script));
    if (!ahead->steps->fits(*app.typesetter)) ahead.reset();
    return Task::none();
  }
  if (const auto found = serial.elsewhere.find(job->id);
      found != serial.elsewhere.end() && found->second.lock() == job)
    serial.elsewhere.erase(found);
  const auto* stored = detail::find_stored(serial, job->id);
  // Cut, rewritten since, or of a serial no longer open: what it was made from is gone.
  if (!stored || stored->image != job->image)
    return Task::batch({freed_elsewhere(std::move(job)), lay_out_elsewhere(app)});
  if (!job->made) {
    serial.laid_ahead.insert(job->id);  // the switch tells of it, if the writer goes there
  } else if (!serial.layouts.contains(job->id)) {
    serial.laid_ahead.insert(job->id);
    serial.layouts.insert_or_assign(job->id, std::move(*job->made));
    job->made.reset();
    trim_layouts(serial);
  }
  return lay_out_elsewhere(app);
}

bool lays_out_ahead(const App& app) {
  if (!app.typesetter) return false;
  if (app.layout_rest) return true;  // a lone script's rest as much as an episode's
  if (!app.serial) return false;
  const auto& serial = *app.serial;
  return serial.ahead || serial.summaries || !serial.unwanted.empty() || next_target(serial);
}

std::size_t lay_out_ahead(App& app, std::size_t budget) {
  if (!app.serial || !app.typesetter) return 0;
  auto& serial = *app.serial;
  const auto until = std::chrono::steady_clock::now() + kSlice;
  std::size_t done = 0;
  while (done < budget && serial.ahead && std::chrono::steady_clock::now() < until) {
    auto& ahead = *serial.ahead;
    if (!ahead.steps) break;  // its image is being decoded on a thread
    if (!ahead.made && !ahead.steps->fits(*app.typesetter)) {
      // The Urdu face or spacing changed since it began: begun again from the stored image,
      // which a serial-wide change of them rewrote.
      serial.laid_ahead.erase(ahead.id);
      serial.ahead.reset();
      break;
    }
    if (!ahead.made && !ahead.steps->done()) {
      const std::size_t blocks = std::min(kBlocksPerStep, budget - done);
      (void)ahead.steps->step(blocks);
      done += blocks;
      continue;
    }
    if (!ahead.made) {
      auto made = ahead.steps->take();
      ahead.made = std::make_shared<KeptEpisodeLayout>(
          KeptEpisodeLayout{std::move(made.document), std::move(made.kept)});
      done += 1;
      continue;
    }
    // Laid aside as a switch lays aside the episode it leaves, a share at a time.
    const auto& shaped = ahead.made->document.shaped;
    if (ahead.idled < shaped.size()) {
      const std::size_t end =
          std::min(shaped.size(), ahead.idled + (budget - done) * kIdledPerBlock);
      const std::size_t from = ahead.idled;
      for (; ahead.idled < end; ++ahead.idled)
        if (shaped[ahead.idled]) typeset::idle_lines(*shaped[ahead.idled]);
      done += (end - from + kIdledPerBlock - 1) / kIdledPerBlock;
      continue;
    }
    const std::int64_t id = ahead.id;
    // Visited meanwhile, or cut: what the serial holds of it is newer, or nothing is wanted.
    // Never left, it is the first to go when the budget is passed.
    if (!serial.layouts.contains(id) && detail::find_stored(serial, id)) {
      auto kept = std::move(*ahead.made);
      kept.bytes = layout_bytes(kept.document, kept.kept);
      serial.layouts.insert_or_assign(id, std::move(kept));
      trim_layouts(serial);
    } else {
      drop_paragraphs(serial, ahead.made->document);
    }
    serial.ahead.reset();
    done += 1;
  }
  return done;
}

Task lay_out_ahead_tick(App& app, std::uint64_t document) {
  if (document != app.document_count) return Task::none();
  // A lone script has only its rest to lay out.
  if (!app.serial) {
    (void)lay_out_rest(app, kSliceBlocks);
    return Task::none();
  }
  auto& serial = *app.serial;
  // The summaries made meanwhile; the words they bring were not written now.
  if (serial.summaries) {
    const std::uint64_t before = total_words(app);
    if (take_made_summaries(serial, false)) rebase_log(app, before);
  }
  // The open episode's rest first, whatever the writer does: it is what the window shows. As it
  // begins, the episode's image is made on a thread, for the first switch away from it.
  if (rest_under_way(app)) {
    Task encode = Task::none();
    if (!app.layout_rest->steps && !serial.opened) encode = encode_open(app);
    (void)lay_out_rest(app, kSliceBlocks);
    return encode;
  }
  // Then what was dropped, a slice of its own, whether or not the writer is busy.
  if (!serial.unwanted.empty()) {
    (void)free_unwanted(serial);
    return lay_out_elsewhere(app);
  }
  Task begun = Task::none();
  if (app.clock.now() - app.last_activity >= kQuietAfterInput) {
    // The slice goes on with what it began, or the likeliest episode no thread has is decoded.
    if (!serial.ahead)
      begun = begin_next(app);
    else
      (void)lay_out_ahead(app);
  }
  Task threads = lay_out_elsewhere(app);
  if (begun.is_none()) return threads;
  if (threads.is_none()) return begun;
  return Task::batch({std::move(begun), std::move(threads)});
}

std::optional<KeptEpisodeLayout> take_ahead(App& app, std::int64_t id) {
  if (!app.serial || !app.serial->ahead || app.serial->ahead->id != id) return std::nullopt;
  auto ahead = std::move(*app.serial->ahead);
  app.serial->ahead.reset();
  if (ahead.made) return std::move(*ahead.made);
  if (!ahead.steps || !app.typesetter || !ahead.steps->fits(*app.typesetter)) return std::nullopt;
  while (!ahead.steps->step(std::size_t(1) << 20)) {
  }
  auto made = ahead.steps->take();
  return KeptEpisodeLayout{std::move(made.document), std::move(made.kept)};
}

}  // namespace vorlan::serial
