#include "serial/serial_switch.hpp"

#include <vorlan_core/element.hpp>
#include <vorlan_layout/idle_lines.hpp>
#include <vorlan_store/error.hpp>
#include <vorlan_store/image.hpp>

#include "annotations/writing.hpp"
#include "files/file_failure.hpp"
#include "interface/strings/strings.hpp"
#include "page/aftermath.hpp"
#include "page/page_geometry.hpp"
#include "readthrough/run.hpp"
#include "serial/episode_layouts.hpp"
#include "serial/first_pages.hpp"
#include "serial/serial_detail.hpp"
#include "serial/serial_steps.hpp"

namespace vorlan::serial {
namespace {

namespace typeset = vorlan_layout::typeset;

std::optional<std::size_t> first_heading(const vorlan_core::script::Script& script) {
  for (std::size_t i = 0; i < script.blocks.size(); ++i)
    if (script.blocks[i].kind == vorlan_core::element::ElementKind::SceneHeading) return i;
  return std::nullopt;
}

// Keeps the open episode's layout, and the typesetter's record of it, under the episode's id,
// laid aside: Pango's lines of its paragraphs are made again only for those queried after a
// switch back. The page view keeps its slots and rasters, to be drawn over by the next
// episode's pages.
void keep_layout(App& app, std::int64_t id, std::shared_ptr<const vorlan_store::Blob> image) {
  auto& serial = *app.serial;
  // The pages in view keep Pango's lines: coming back shows them again, and their carets and
  // markers are asked for before anything else.
  const auto visible =
      page_geometry::visible_pages(app.scroll_y, app.viewport_height, app.page_pitch());
  KeptEpisodeLayout kept{std::move(app.document), std::move(app.typesetter->kept)};
  app.document = typeset::Document{};
  app.typesetter->kept = typeset::KeptLayout{};
  typeset::idle_lines_apart(kept.document, visible.first > 0 ? visible.first - 1 : 0,
                            visible.last + 1);
  kept.bytes = layout_bytes(kept.document, kept.kept);
  kept.left = ++serial.switches;
  kept.image = std::move(image);
  kept.made_at = KeptEpisodeLayout::Made{app.editor.revision, app.editor.script.settings,
                                         app.editor.script.title_page};
  serial.layouts.insert_or_assign(id, std::move(kept));
  trim_layouts(serial);
}

// The open episode's layout: from its kept one or the one made ahead of the visit when the serial
// has it, laying out only the blocks that changed since, else from nothing.
typeset::Document lay_out_open(App& app) {
  if (app.serial) {
    if (auto kept = app.serial->layouts.extract(app.serial->open_id)) {
      app.typesetter->kept = std::move(kept.mapped().kept);
      return app.typesetter->retypeset(app.editor.script, std::move(kept.mapped().document));
    }
    if (auto ahead = take_ahead(app, app.serial->open_id)) {
      app.typesetter->kept = std::move(ahead->kept);
      return app.typesetter->retypeset(app.editor.script, std::move(ahead->document));
    }
  }
  // Its first pages now, the rest while the window is idle.
  if (lay_out_first_pages(app)) return std::move(app.document);
  return app.typesetter->typeset(app.editor.script);
}

void encode_failed(App& app, const vorlan_store::StoreError& error) {
  const auto& s = i18n::strings_for(app.ui_language);
  app.toast(std::string(s.couldnt_save_prefix) +
                files::failure_text(files::from_store(error, true), app.is_urdu()) +
                std::string(s.check_folder_suffix),
            std::nullopt, false);
}

// The image the open episode was decoded from, when the editor holds it as it was then.
std::optional<vorlan_store::StoredEpisode> unchanged_image(const App& app) {
  const auto& opened = app.serial->opened;
  if (!opened || opened->episode.id != app.serial->open_id || !opened->episode.image)
    return std::nullopt;
  const auto& script = app.editor.script;
  if (opened->document != app.document_count || opened->revision != app.editor.revision ||
      opened->settings != script.settings || opened->title_page != script.title_page)
    return std::nullopt;
  return opened->episode;
}

// The open episode put back in its place among the stored ones and the one at `position` (of
// the whole serial) taken out: `before` is the episodes before the open one, and the two lists
// are split again around `position`.
void put_back_and_take(std::vector<vorlan_store::StoredEpisode> before,
                       vorlan_store::StoredEpisode open, std::size_t position,
                       std::vector<vorlan_store::StoredEpisode>& stored_before,
                       std::vector<vorlan_store::StoredEpisode>& stored_after) {
  before.push_back(std::move(open));
  std::ranges::move(stored_after, std::back_inserter(before));
  before.erase(before.begin() + std::ptrdiff_t(position));
  stored_after.assign(std::make_move_iterator(before.begin() + std::ptrdiff_t(position)),
                      std::make_move_iterator(before.end()));
  before.resize(position);
  stored_before = std::move(before);
}

}  // namespace

SharedInfo open_episode_info(const App& app) {
  if (!app.serial) return std::make_shared<const EpisodeInfo>();
  auto& cache = app.serial->open_info;
  const std::size_t position = app.serial->open_position();
  const std::uint64_t revision = app.editor.revision;
  if (cache && cache->position == position && cache->revision == revision) return cache->info;
  auto info = detail::share(EpisodeInfo::of(app.editor.script));
  cache = Episodes::OpenInfo{position, revision, info};
  return info;
}

std::vector<EpisodeRow> episode_rows(const App& app) {
  std::vector<EpisodeRow> rows;
  if (!app.serial) return rows;
  const auto& serial = *app.serial;
  rows.reserve(serial.count());
  const auto stored = [&](const vorlan_store::StoredEpisode& e, std::size_t position) {
    const auto found = serial.infos.find(e.id);
    SharedInfo info = found != serial.infos.end() && found->second
                          ? found->second
                          : std::make_shared<const EpisodeInfo>();
    rows.push_back({std::move(info), position, e.id, false});
  };
  for (std::size_t i = 0; i < serial.before.size(); ++i) stored(serial.before[i], i);
  rows.push_back({open_episode_info(app), serial.open_position(), serial.open_id, true});
  for (std::size_t j = 0; j < serial.after.size(); ++j)
    stored(serial.after[j], serial.open_position() + 1 + j);
  return rows;
}

Gathered episode_scripts(const App& app) {
  Gathered out;
  const auto& open = app.editor.script;
  if (!app.serial) {
    out.scripts.emplace_back(1, open);
    return out;
  }
  const auto& serial = *app.serial;
  const auto stored = [&](const vorlan_store::StoredEpisode& e, std::size_t number) {
    auto script = vorlan_store::episode_script(image_of(e));
    if (!script) {
      out.unreadable.push_back(number);
      return;
    }
    script->profiles = open.profiles;
    script->vocabulary = open.vocabulary;
    out.scripts.emplace_back(number, std::move(*script));
  };
  std::size_t number = 1;
  for (const auto& e : serial.before) stored(e, number++);
  out.scripts.emplace_back(number++, open);
  for (const auto& e : serial.after) stored(e, number++);
  return out;
}

std::optional<vorlan_core::script::Script> decode(App& app,
                                                  const vorlan_store::StoredEpisode& episode,
                                                  std::size_t number) {
  auto script = vorlan_store::episode_script(image_of(episode));
  if (script) return std::move(*script);
  // The file opened; only this episode's image does not decode, and it stays stored as it is.
  app.toast(i18n::strings_for(app.ui_language).episode_unreadable(app.ui_language, number),
            std::nullopt, false);
  return std::nullopt;
}

std::optional<Stashed> stash_open(App& app) {
  if (!app.serial) return std::nullopt;
  writing::log_writing(app);
  auto episode = unchanged_image(app);
  if (!episode) {
    auto image = vorlan_store::episode_bytes(app.editor.script);
    if (!image) {
      encode_failed(app, image.error());
      return std::nullopt;
    }
    episode = vorlan_store::StoredEpisode::make(app.serial->open_id, std::move(*image));
  }
  auto info = open_episode_info(app);
  Shared shared = Shared::of(app.editor.script);
  const auto focus = app.editor.selection.focus;
  auto history = std::exchange(app.editor.history, {});
  // A serial step cannot be undone once its episode is left: its images are gone with `steps`.
  history.forget_crossings();
  auto& serial = *app.serial;
  const auto id = serial.open_id;
  serial.infos[id] = std::move(info);
  serial.carets[id] = {focus.block, focus.offset};
  serial.histories[id] = std::move(history);
  // An episode shown only by its first pages keeps no layout: the next visit shows them again.
  if (app.typesetter && !rest_under_way(app)) keep_layout(app, id, episode->image);
  drop_rest(app);
  return Stashed{std::move(*episode), std::move(shared)};
}

void open_episode(App& app, std::int64_t id, vorlan_core::script::Script script,
                  const Shared& shared, bool unsaved) {
  shared.give(script);
  std::optional<Caret> caret;
  std::optional<std::int64_t> left;
  if (app.serial) {
    left = app.serial->open_id;
    app.serial->open_id = id;
    app.serial->infos.erase(id);
    if (const auto found = app.serial->carets.find(id); found != app.serial->carets.end())
      caret = found->second;
  }
  show_episode(app, std::move(script), caret, unsaved, left);
  if (!app.serial) return;
  if (auto kept = app.serial->histories.extract(id))
    app.editor.restore_history(std::move(kept.mapped()));
}

void show_episode(App& app, vorlan_core::script::Script script, std::optional<Caret> caret,
                  bool unsaved, std::optional<std::int64_t> left) {
  const bool pages = app.main_view == 2;
  app.close_overlays();
  app.uncover();
  // A reading run belongs to the episode it was started in, as does a library voice being added
  // for one of its characters.
  if (!readthrough::is_voice_test(app)) readthrough::stop(app);
  app.read_through.adding.clear();

  const auto heading = first_heading(script);
  auto left_editor = std::exchange(app.editor, vorlan_editor::Editor(std::move(script)));
  if (left && app.serial)
    keep_script(*app.serial, *left, left_editor.revision, std::move(left_editor.script));
  app.title_edit.reset();
  app.title_options_open = false;
  detail::bump_document(app);
  if (app.serial) {
    app.serial->opened.reset();
    app.serial->steps.clear();
    // The cached summary was of the editor just replaced, whose revisions the new one repeats.
    app.serial->open_info.reset();
  }

  if (caret)
    app.editor.set_focus(caret->first, caret->second, false);
  else if (heading)
    app.editor.set_focus(*heading, 0, false);
  if (unsaved) detail::mark_unsaved(app);

  app.completion.reset();
  app.scroll_y = 0;
  app.view_position.reset();
  app.document = lay_out_open(app);
  (void)app.editor.take_touched();  // the first edit lays out again only what it changes
  // Drawn once the caret is in view (shown_episode), not at the top first.
  app.mark_pages();

  app.board_scroll = 0;
  app.board_picked = false;
  app.main_view = pages ? 2 : 0;
  find_episodes_again(app);
}

Task shown_episode(App& app) {
  const std::uint64_t pass = app.raster_pass;
  Task caret = editing::caret_into_view(app);
  if (app.raster_pass == pass) app.render_visible();
  if (app.main_view == 2) return caret;
  return Task::batch({std::move(caret), Task::scroll_to("board", std::nullopt, 0.0f)});
}

Task go_to_episode(App& app, std::size_t position) {
  if (!app.serial) return Task::none();
  auto& serial = *app.serial;
  const std::size_t open = serial.open_position();
  if (position == open || position >= serial.count()) return Task::none();
  const auto& target =
      position < open ? serial.before[position] : serial.after[position - open - 1];
  const vorlan_store::StoredEpisode target_episode = target;  // shares its image
  auto script = take_kept_script(serial, target);
  if (!script) script = decode(app, target, position + 1);
  if (!script) return Task::none();

  const bool unsaved = app.editor.revision != app.editor.saved_revision;
  const std::uint64_t previous = total_words(app);
  auto stashed = stash_open(app);
  if (!stashed) return Task::none();

  put_back_and_take(std::move(serial.before), std::move(stashed->episode), position, serial.before,
                    serial.after);

  const std::int64_t target_id = target_episode.id;
  const auto known = serial.infos.find(target_id);
  SharedInfo info = known != serial.infos.end() ? known->second : nullptr;
  open_episode(app, target_id, std::move(*script), stashed->shared, unsaved);
  std::erase(serial.visits, target_id);
  serial.visits.push_back(target_id);
  serial.opened = Episodes::Opened{target_episode, app.document_count, app.editor.revision,
                                   app.editor.script.settings, app.editor.script.title_page};
  // Its stored summary is the open one's until the first change.
  if (info)
    serial.open_info = Episodes::OpenInfo{serial.open_position(), app.editor.revision, info};
  rebase_log(app, previous);
  return shown_episode(app);
}

bool open_stored_first(App& app, vorlan_core::script::Script& script, vorlan_store::Serial& serial,
                       std::int64_t id) {
  std::vector<vorlan_store::StoredEpisode> all = serial.before;
  const auto at = std::ranges::find(all, id, &vorlan_store::StoredEpisode::id);
  const auto later = std::ranges::find(serial.after, id, &vorlan_store::StoredEpisode::id);
  if (at == all.end() && later == serial.after.end()) return false;
  const std::size_t position = at != all.end()
                                   ? std::size_t(at - all.begin())
                                   : all.size() + 1 + std::size_t(later - serial.after.begin());
  auto target = decode(app, at != all.end() ? *at : *later, position + 1);
  if (!target) return false;
  auto image = vorlan_store::episode_bytes(script);
  if (!image) {
    encode_failed(app, image.error());
    return false;
  }
  Shared::of(script).give(*target);
  put_back_and_take(std::move(all),
                    vorlan_store::StoredEpisode::make(serial.open_id, std::move(*image)), position,
                    serial.before, serial.after);
  serial.open_id = id;
  script = std::move(*target);
  return true;
}

Task step_episode(App& app, std::ptrdiff_t delta) {
  if (!app.serial) return Task::none();
  const std::size_t target = app.serial->open_position() + std::size_t(delta);
  if (target >= app.serial->count()) return Task::none();
  return go_to_episode(app, target);
}

}  // namespace vorlan::serial
