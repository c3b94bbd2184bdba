/*
 * Lets changes to a serial's stored episodes follow the undo history of the open script. A change
 * made across episodes tags an editor step with a number and keeps the replaced episodes under it;
 * swap_serial_step later exchanges them by that tag. After either, summaries, search results and
 * the writing log are brought up to date, the log by comparing word totals from before and after.
 */
#include "serial/serial_steps.hpp"

#include <vorlan_editor/editor.hpp>

#include <algorithm>

#include "annotations/writing.hpp"
#include "app/app.hpp"
#include "find/find_commands.hpp"
#include "platform/local_time.hpp"
#include "serial/serial_detail.hpp"

namespace vorlan::serial {

// Starts at 1 because swap_serial_step takes the tag 0 to mean a step that changed no other
// episode.
std::atomic<std::uint64_t> NEXT_STEP{1};

void serial_step(App& app, std::uint64_t counter,
                 std::vector<vorlan_store::StoredEpisode> replaced) {
  const std::uint64_t n = NEXT_STEP.fetch_add(1);
  app.editor.tag_step(n, counter);
  if (app.serial) app.serial->steps[n] = std::move(replaced);
}

void swap_serial_step(App& app, std::uint64_t tag) {
  if (tag == 0) return;
  const std::uint64_t open_words = app.editor.word_count();
  if (!app.serial) return;
  auto& serial = *app.serial;
  const std::uint64_t stored = serial.stored_words();
  const auto step = serial.steps.find(tag);
  if (step == serial.steps.end()) return;
  for (auto& kept : step->second) {
    auto* slot = detail::find_stored(serial, kept.id);
    if (!slot) continue;  // cut since the step
    // Swapping leaves the other version under the same tag, so one entry serves both directions:
    // undo puts the old episode in, redo the new one back.
    std::swap(*slot, kept);
    // The episode's remembered history was of the image before the swap.
    serial.histories.erase(slot->id);
    serial.infos[slot->id] = detail::share(EpisodeInfo::of_bytes(image_of(*slot)));
  }
  detail::bump_document(app);
  detail::mark_unsaved(app);
  find_episodes_again(app);
  // The editor's words are the same on both sides of this comparison, so only the change in stored
  // episodes reaches the log.
  rebase_log(app, open_words + stored);
}

std::uint64_t total_words(const App& app) {
  const std::uint64_t open = app.editor.word_count();
  return app.serial ? open + app.serial->stored_words() : open;
}

void rebase_log(App& app, std::uint64_t previous_total) {
  // The subtraction is unsigned and wraps; the cast brings the sign back, so 900 after 1000 gives
  // -100.
  const auto delta = std::int64_t(total_words(app) - previous_total);
  if (delta == 0) return;
  app.editor.rebase_writing(writing::today(app), delta);
}

std::uint64_t rename_in_other_episodes(App& app, std::string_view old_name,
                                       std::string_view new_name, std::uint64_t counter) {
  if (!app.serial) return 0;
  auto& serial = *app.serial;
  // Taken before the loop, which replaces summaries and with them the stored word counts.
  const std::uint64_t before_total = total_words(app);
  std::uint64_t total = 0;
  std::vector<vorlan_store::StoredEpisode> replaced;
  for (auto* list : {&serial.before, &serial.after}) {
    for (auto& episode : *list) {
      auto script = vorlan_store::episode_script(image_of(episode));
      if (!script) continue;
      vorlan_editor::Editor editor(std::move(*script));
      const std::uint64_t n = editor.rename_character(old_name, new_name);
      if (n == 0) continue;
      // An episode counts only once its new image is made; if that fails, it stays as it was and
      // is missing from both the total and the step.
      auto image = vorlan_store::episode_bytes(editor.script);
      if (!image) continue;
      total += n;
      serial.histories.erase(episode.id);
      serial.infos[episode.id] = detail::share(EpisodeInfo::of(editor.script));
      replaced.push_back(
          std::exchange(episode, vorlan_store::StoredEpisode::make(episode.id, std::move(*image))));
    }
  }
  // With nothing renamed, no step is tagged and the document isn't marked unsaved.
  if (total == 0) return 0;
  serial_step(app, counter, std::move(replaced));
  detail::bump_document(app);
  detail::mark_unsaved(app);
  find_episodes_again(app);
  rebase_log(app, before_total);
  return total;
}

std::vector<std::pair<std::size_t, vorlan_core::script::Script>> other_episode_scripts(
    const App& app) {
  return decode_other_episodes(app);
}

void find_episodes_again(App& app) {
  // The board's every-episode view shows the new arrangement and texts too.
  if (app.main_view == 1) app.episodes = other_episode_scripts(app);
  if (!app.find) return;
  // The decoded episodes are of the arrangement and images before the change.
  app.find->episode_scripts.reset();
  (void)find::refresh_matches(app, false);
}

}  // namespace vorlan::serial
