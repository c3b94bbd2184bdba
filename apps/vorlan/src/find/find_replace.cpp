// Replacing found text: the current match, or every match of the open script and, with Every
// episode, of the serial's other episodes as one serial-wide undo step.
#include <vorlan_store/image.hpp>

#include <utility>

#include "find/find_commands.hpp"
#include "find/find_texts.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "page/aftermath.hpp"
#include "serial/serial_detail.hpp"
#include "serial/serial_steps.hpp"

namespace vorlan::find {
namespace {

namespace vf = vorlan_editor::find;

struct Elsewhere {
  std::uint64_t replaced = 0;  // matches
  std::uint64_t changed = 0;   // episodes rewritten
  std::uint64_t left = 0;      // episodes with matches that could not be decoded or written back
};

// One stored episode with every match replaced, and its new summary; none when it has no match
// or fails either way (the failure counted in `tally`).
struct Rewritten {
  vorlan_store::StoredEpisode episode;
  serial::EpisodeInfo info;
};
std::optional<Rewritten> rewritten(const vorlan_store::StoredEpisode& stored,
                                   std::string_view query, vf::FindOptions options,
                                   std::string_view replacement, Elsewhere& tally) {
  if (!stored.image) return std::nullopt;
  auto script = vorlan_store::episode_script(serial::image_of(stored));
  if (!script) {
    ++tally.left;
    return std::nullopt;
  }
  const auto matches = vf::find_all(*script, query, options);
  if (matches.empty()) return std::nullopt;
  vorlan_editor::Editor editor(std::move(*script));
  editor.replace_matches(matches, replacement);
  auto bytes = vorlan_store::episode_bytes(editor.script);
  if (!bytes) {
    ++tally.left;
    return std::nullopt;
  }
  tally.replaced += matches.size();
  ++tally.changed;
  return Rewritten{vorlan_store::StoredEpisode::make(stored.id, std::move(*bytes)),
                   serial::EpisodeInfo::of(editor.script)};
}

std::string left_note(i18n::UiLang lang, std::uint64_t left) {
  const bool urdu = lang == i18n::UiLang::Urdu;
  if (left == 0) return {};
  if (left == 1) return std::string(said::kOneLeft.in(urdu));
  return std::string(" ") + i18n::number(lang, left) + std::string(said::kSomeLeftSuffix.in(urdu));
}

// The table's "Replaced 3 times in 2 episodes. Ctrl Z undoes it across the serial.", with the
// singular where a count is one.
std::string replaced_across(i18n::UiLang lang, std::uint64_t n, std::uint64_t episodes) {
  const auto& s = i18n::strings_for(lang);
  const bool urdu = lang == i18n::UiLang::Urdu;
  std::string out(s.replaced_in_episodes_prefix);
  out += i18n::number(lang, n);
  out += n == 1 ? said::kOnceIn.in(urdu) : s.replaced_in_episodes_middle;
  out += i18n::number(lang, episodes);
  out += episodes == 1 ? said::kInOneEpisode.in(urdu) : s.replaced_in_episodes_suffix;
  return out;
}

}  // namespace

Task replace_current(App& app) {
  if (!app.find || !app.find->current || *app.find->current >= app.find->matches.size())
    return Task::none();
  const Match m = app.find->matches[*app.find->current];
  const auto was = editing::before(app);
  app.editor.replace_text(m.block, m.start, m.end, app.find->replacement);
  Task after = editing::after_change(app, was);
  Task shown = refresh_matches(app, true);
  return Task::batch({std::move(after), std::move(shown)});
}

Task replace_all(App& app) {
  if (!app.find) return Task::none();
  const auto matches = app.find->matches;
  const std::string replacement = app.find->replacement;
  const std::string query = app.find->query;
  const auto options = options_of(*app.find);
  if (matches.empty() && app.find->elsewhere.empty()) return Task::none();

  const auto was = editing::before(app);
  if (!matches.empty()) app.editor.replace_matches(matches, replacement);
  const std::uint64_t here = matches.size();

  Elsewhere tally;
  if (!app.find->elsewhere.empty() && app.serial) {
    auto& serial = *app.serial;
    const std::uint64_t words_before = serial::total_words(app);
    std::vector<vorlan_store::StoredEpisode> old_images;
    for (auto* list : {&serial.before, &serial.after})
      for (auto& stored : *list)
        if (auto fresh = rewritten(stored, query, options, replacement, tally)) {
          // The episode's remembered history was of the text before the replace.
          serial.histories.erase(stored.id);
          serial.infos[stored.id] = serial::detail::share(std::move(fresh->info));
          old_images.push_back(std::exchange(stored, std::move(fresh->episode)));
        }
    if (tally.replaced > 0) {
      serial::serial_step(app, was.revision, std::move(old_images));
      serial::detail::bump_document(app);
      serial::detail::mark_unsaved(app);
      serial::find_episodes_again(app);
      serial::rebase_log(app, words_before);
    }
  }

  Task after = editing::after_change(app, was);
  if (app.find) app.find->episode_scripts.reset();

  const auto& strings = i18n::strings_for(app.ui_language);
  // A replacement that reached other episodes is one serial step: Ctrl Z undoes it in all of
  // them, as the notice says.
  std::string text = tally.changed > 0 ? replaced_across(app.ui_language, here + tally.replaced,
                                                         tally.changed + (here > 0 ? 1 : 0))
                                       : strings.replaced(app.ui_language, here);
  text += left_note(app.ui_language, tally.left);
  app.toast(std::move(text), std::nullopt, tally.left == 0);

  Task refreshed = refresh_matches(app, false);
  return Task::batch({std::move(after), std::move(refreshed)});
}

}  // namespace vorlan::find
