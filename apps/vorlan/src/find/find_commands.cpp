// Opening the find bar, keeping its matches current and stepping through them, into the other
// episodes of a serial when Every episode is on.
#include "find/find_commands.hpp"

#include <algorithm>

#include <vorlan_store/image.hpp>

#include "page/aftermath.hpp"
#include "page/pages.hpp"

namespace vorlan::find {
namespace {

namespace vf = vorlan_editor::find;

// The selected text as a query: one line, under 80 bytes.
std::optional<std::string> seed_query(const App& app) {
  std::string text = app.editor.selected_text();
  // Counted in UTF-8 bytes, so Urdu letters of two bytes each reach the limit at 40. Without a
  // seed, open_find leaves the bar's query as it was.
  if (text.empty() || text.size() >= 80 || text.find('\n') != std::string::npos)
    return std::nullopt;
  return text;
}

// The first match at or after the selection's start, else the first (wrapping round).
std::size_t match_from_selection(const std::vector<Match>& matches, vorlan_editor::Position from) {
  // In document order: the first not before `from` is found by halves.
  const auto at = std::ranges::partition_point(matches, [&](const Match& m) {
    // For matches at 10, 40 and 90 in one block, a selection from 40 gives index 1; from 95 none
    // is left and the first is taken.
    return vorlan_editor::Position{m.block, m.start} < from;
  });
  return at == matches.end() ? 0 : std::size_t(at - matches.begin());
}

// Needs episode_scripts to be loaded. Notes the query and options it counted for, so
// refresh_matches can skip a repeat.
void count_elsewhere(FindBar& bar) {
  const auto options = options_of(bar);
  bar.elsewhere.clear();
  for (const auto& [position, script] : *bar.episode_scripts)
    if (const auto n = vf::find_all(script, bar.query, options).size(); n > 0)
      bar.elsewhere.emplace_back(position, n);
  bar.counted_query = bar.query;
  bar.counted_options = option_bytes(bar);
}

}  // namespace

bool every_episode_applies(const App& app) {
  return app.find && app.find->every_episode && app.serial && app.serial->count() >= 2;
}

// A bar already there keeps its options, and opening without replace does not hide a replacement
// row already shown.
Task open_find(App& app, bool with_replace) {
  app.close_overlays();
  auto seeded = seed_query(app);
  if (!app.find) app.find = FindBar{};
  auto& bar = *app.find;
  bar.show_replace = bar.show_replace || with_replace;
  bar.has_keyboard = true;
  if (seeded) bar.query = std::move(*seeded);
  Task shown = refresh_matches(app, true);
  return Task::batch(
      {std::move(shown), Task::focus(with_replace ? "replace-input" : "find-input")});
}

// Brings matches, counts and `current` up to date after a change of query, options or script.
// `select` decides whether the page's selection moves to the match as well.
Task refresh_matches(App& app, bool select) {
  if (!app.find) return Task::none();
  const bool every = every_episode_applies(app);
  auto& bar = *app.find;
  if (every && !bar.episode_scripts) {
    bar.episode_scripts = serial::decode_other_episodes(app);
    // Forces a recount, as any counts held were not made from these scripts.
    bar.counted_query.reset();
  }
  if (every && !bar.query.empty()) {
    // Edits to the open script do not trigger a recount: they leave the other episodes as they
    // were.
    if (bar.counted_query != bar.query || bar.counted_options != option_bytes(bar))
      count_elsewhere(bar);
  } else {
    // Empty counts also keep step_match inside the open episode.
    bar.elsewhere.clear();
    bar.counted_query.reset();
  }
  // After one edit in place the matches follow it, searched again around it alone.
  const auto options = option_bytes(bar);
  const auto& edit = app.editor.last_edit;
  const auto& found = bar.found;
  const bool same_search = found && found->document == app.document_count &&
                           found->query == bar.query && found->options == options;
  // A replace refreshes the matches as its edit's aftermath, then once more: they already hold.
  const bool current = same_search && found->revision == app.editor.revision;
  // Exactly one edit behind: found at revision 7, now at 8, with last_edit recorded for 8. At 9 an
  // edit has been missed and the whole script is searched.
  const bool follows = same_search && found->revision + 1 == app.editor.revision && edit &&
                       edit->first == app.editor.revision;
  if (follows) {
    bar.matches =
        vf::find_after(app.editor.script, bar.query, options_of(bar), bar.matches, edit->second);
  } else if (!current) {
    bar.matches = vf::find_all(app.editor.script, bar.query, options_of(bar));
  }
  // `found` above refers to this field, so it is overwritten only after the checks have read it.
  bar.found = FindBar::Found{app.document_count, app.editor.revision, bar.query, options};
  if (bar.matches.empty()) {
    bar.current.reset();
    return Task::none();
  }
  // Follows the selection even when `select` is false, so the shown count fits the caret's place.
  bar.current = match_from_selection(bar.matches, app.editor.selection.start());
  if (!select) return Task::none();
  return show_current_match(app);
}

Task show_current_match(App& app) {
  if (!app.find || !app.find->current || *app.find->current >= app.find->matches.size())
    return Task::none();
  app.editor.select_match(app.find->matches[*app.find->current]);
  return editing::caret_into_view(app);
}

// Crosses into another episode only from the last match going forward or the first going back;
// otherwise it wraps round within the open script.
Task step_match(App& app, std::int32_t direction) {
  if (!app.find) return Task::none();
  const bool forward = direction > 0;
  {
    const auto& bar = *app.find;
    // No matches here counts as an edge, so a step leaves at once.
    const bool at_edge =
        bar.matches.empty() ||
        (bar.current && (forward ? *bar.current + 1 == bar.matches.size() : *bar.current == 0));
    if (!bar.elsewhere.empty() && app.serial && at_edge) {
      const std::size_t open = app.serial->before.size();
      if (auto target = crossing_target(app.serial->count(), open, bar.elsewhere, forward)) {
        Task switched = app.update(Message::go_to_episode(*target));
        // Does not select, since the match nearest the caret is not the one wanted: going forward
        // lands on the first, going back on the last. The bar is tested again because switching
        // episodes ran a full update.
        Task refreshed = refresh_matches(app, false);
        Task shown = Task::none();
        if (app.find && !app.find->matches.empty()) {
          app.find->current = forward ? 0 : app.find->matches.size() - 1;
          shown = show_current_match(app);
        }
        return Task::batch({std::move(switched), std::move(refreshed), std::move(shown)});
      }
    }
  }
  auto& bar = *app.find;
  if (bar.matches.empty()) return Task::none();
  const auto n = static_cast<std::int32_t>(bar.matches.size());
  // Without a current match either direction starts at the first.
  const std::int32_t i = bar.current ? direction + static_cast<std::int32_t>(*bar.current) : 0;
  // The remainder keeps the sign: from 0 of 5 backward, -1 % 5 is -1, and (-1 + 5) % 5 gives 4,
  // the last.
  bar.current = static_cast<std::size_t>(((i % n) + n) % n);
  return show_current_match(app);
}

Task find_input(App& app, std::string text) {
  if (!app.find) return Task::none();
  app.find->query = std::move(text);
  app.find->has_keyboard = true;
  // Searches from the selection's start, so a query being lengthened stays on its match while that
  // still fits.
  return refresh_matches(app, true);
}

Task find_option(App& app, FindOptions options) {
  if (!app.find) return Task::none();
  auto& bar = *app.find;
  bar.whole_words = options.whole_words;
  bar.match_case = options.match_case;
  bar.scope = options.scope;
  bar.has_keyboard = true;
  Task shown = refresh_matches(app, true);
  return Task::batch({std::move(shown), Task::focus("find-input")});
}

Task set_find_scope(App& app, bool every_episode) {
  if (!app.find) return Task::none();
  app.find->every_episode = every_episode;
  app.find->has_keyboard = true;
  // Flipping the switch leaves the page's selection alone.
  Task refreshed = refresh_matches(app, false);
  return Task::batch({std::move(refreshed), Task::focus("find-input")});
}

// The matches do not depend on the replacement, so nothing is searched again.
void replace_input(App& app, std::string text) {
  if (!app.find) return;
  app.find->replacement = std::move(text);
  app.find->has_keyboard = true;
}

Task close_find(App& app) {
  // Drops the query, options and decoded scripts together; the next opening starts from defaults.
  app.find.reset();
  return editing::back_to_caret(app);
}

}  // namespace vorlan::find

namespace vorlan::serial {

// Episodes that have no image, are damaged or fail to decode are left out, but the others keep
// their true positions.
find::EpisodeScripts decode_other_episodes(const App& app) {
  find::EpisodeScripts out;
  if (!app.serial) return out;
  const auto& eps = *app.serial;
  const auto add = [&](const vorlan_store::StoredEpisode& e, std::size_t position) {
    if (!e.image || e.damaged) return;
    auto script = vorlan_store::episode_script(*e.image);
    if (!script) return;
    script->vocabulary = app.editor.script.vocabulary;
    out.emplace_back(position, std::move(*script));
  };
  for (std::size_t i = 0; i < eps.before.size(); ++i) add(eps.before[i], i);
  // Skips the open episode's place: with two before it, it is 2 and after[0] is 3.
  for (std::size_t j = 0; j < eps.after.size(); ++j) add(eps.after[j], eps.before.size() + 1 + j);
  return out;
}

}  // namespace vorlan::serial
