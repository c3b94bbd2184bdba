#include "serial/episode_layouts.hpp"

#include <chrono>

#include <vorlan_layout/fonts.hpp>
#include <vorlan_layout/idle_lines.hpp>
#include <vorlan_layout/layout_in_steps.hpp>
#include <vorlan_layout/typeset.hpp>
#include <vorlan_store/image.hpp>

#include "app/app.hpp"
#include "serial/serial_detail.hpp"

namespace vorlan::serial {
namespace {

namespace typeset = vorlan_layout::typeset;
using namespace std::chrono_literals;

// A slice is short enough that a key pressed during it is answered in the same frame, and it is
// made of steps of a few dozen blocks (some 50 µs each to shape).
constexpr auto kSlice = 8ms;
constexpr std::size_t kBlocksPerStep = 24;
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
                      shaped.layout.lines.capacity() * sizeof(typeset::Line);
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

// The stored episodes nearest the open one first: the next, the one before, and on outwards.
template <class F>
void by_distance(const Episodes& serial, F&& visit) {
  const std::size_t open = serial.open_position();
  for (std::size_t d = 1; d <= std::max(serial.before.size(), serial.after.size()); ++d) {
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
  by_distance(serial, [&](const vorlan_store::StoredEpisode& e) {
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

// Begins the nearest episode's layout; false when none waits.
bool begin_next(App& app) {
  auto& serial = *app.serial;
  const auto* target = next_target(serial);
  if (!target) return false;
  const std::int64_t id = target->id;
  serial.laid_ahead.insert(id);
  if (kept_bytes(serial) + expected_bytes(app) > serial.layout_budget) return true;
  auto script = vorlan_store::episode_script(image_of(*target));
  if (!script) return true;  // the switch tells of it, if the writer goes there
  Shared::of(app.editor.script).give(*script);
  auto steps = std::make_shared<typeset::LayoutInSteps>(*app.typesetter, std::move(*script));
  if (steps->fits(*app.typesetter)) serial.ahead = Episodes::Ahead{id, std::move(steps)};
  return true;
}

// The finished layout, laid aside as a switch lays aside the episode it leaves (never left, it is
// the first to go when the budget is passed).
KeptEpisodeLayout laid_aside(typeset::LayoutInSteps& steps) {
  auto made = steps.take();
  typeset::idle_lines(made.document);
  KeptEpisodeLayout kept{std::move(made.document), std::move(made.kept)};
  kept.bytes = layout_bytes(kept.document, kept.kept);
  return kept;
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
    serial.layouts.erase(oldest);
  }
}

std::chrono::milliseconds ahead_tick_period(const App& app) {
  // A thread may begin: the next tick comes right after the frame being drawn.
  if (app.serial && app.serial->elsewhere.size() < kThreads && next_neighbour(*app.serial))
    return 16ms;
  return app.clock.now() - app.last_activity >= kQuietAfterInput ? 16ms : 600ms;
}

void lay_out_job(LayoutJob& job) {
  if (!job.image) return;
  auto script = vorlan_store::episode_script(*job.image);
  if (!script) return;
  job.shared.give(*script);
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
    auto job = std::make_shared<LayoutJob>(
        LayoutJob{target->id, target->image, Shared::of(app.editor.script), app.fonts_dir, {}});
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
  if (!job) return Task::none();
  if (!app.serial) return freed_elsewhere(std::move(job));
  auto& serial = *app.serial;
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
  if (!app.serial || !app.typesetter) return false;
  return app.serial->ahead || next_target(*app.serial);
}

void lay_out_ahead(App& app) {
  if (!app.serial || !app.typesetter) return;
  auto& serial = *app.serial;
  const auto until = std::chrono::steady_clock::now() + kSlice;
  // What cannot be split (an image decoded, a layout begun, finished or laid aside: each some
  // milliseconds for an episode of a feature's length) is done only as a slice begins, so that
  // the slice ends about on time; the steps between fill slices of their own.
  bool first = true;
  do {
    if (!serial.ahead) {
      if (!first || !begin_next(app)) return;
      first = false;
      continue;
    }
    auto& ahead = *serial.ahead;
    if (!ahead.steps->fits(*app.typesetter)) {
      // The Urdu face or spacing changed since it began: begun again from the stored image,
      // which a serial-wide change of them rewrote.
      serial.laid_ahead.erase(ahead.id);
      serial.ahead.reset();
      continue;
    }
    const float progress = ahead.steps->progress();
    if ((progress <= 0 || progress >= 1) && !first) return;
    first = false;
    if (!ahead.steps->done()) {
      (void)ahead.steps->step(kBlocksPerStep);
      continue;
    }
    const std::int64_t id = ahead.id;
    // Visited meanwhile, or cut: what the serial holds of it is newer, or nothing is wanted.
    if (!serial.layouts.contains(id) && detail::find_stored(serial, id)) {
      serial.layouts.insert_or_assign(id, laid_aside(*ahead.steps));
      trim_layouts(serial);
    }
    serial.ahead.reset();
  } while (std::chrono::steady_clock::now() < until);
}

Task lay_out_ahead_tick(App& app, std::uint64_t document) {
  if (document != app.document_count) return Task::none();
  // The slice first: it goes on with what it began, or takes the nearest episode no thread has.
  if (app.clock.now() - app.last_activity >= kQuietAfterInput) lay_out_ahead(app);
  return lay_out_elsewhere(app);
}

std::optional<KeptEpisodeLayout> take_ahead(App& app, std::int64_t id) {
  if (!app.serial || !app.serial->ahead || app.serial->ahead->id != id) return std::nullopt;
  auto steps = std::move(app.serial->ahead->steps);
  app.serial->ahead.reset();
  if (!app.typesetter || !steps->fits(*app.typesetter)) return std::nullopt;
  while (!steps->step(std::size_t(1) << 20)) {
  }
  auto made = steps->take();
  return KeptEpisodeLayout{std::move(made.document), std::move(made.kept)};
}

}  // namespace vorlan::serial
