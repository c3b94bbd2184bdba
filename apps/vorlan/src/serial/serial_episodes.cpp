/*
 * Adds, cuts, restores and moves episodes around the one live in the editor, which is never in
 * `serial.before` or `serial.after`; its position is therefore the size of `before`. Adding,
 * cutting and restoring build or decode the incoming script, stash the open episode, rearrange the
 * lists, and then show or open the incoming one. Moving only passes a neighbour across the open
 * episode. Cutting, restoring and moving end by rewriting title-page numbers from the new
 * positions, so the lists must be settled by then.
 */
#include "serial/serial_episodes.hpp"

#include <vorlan_core/element.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>
#include <vorlan_store/image.hpp>

#include <algorithm>

#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "serial/serial_detail.hpp"
#include "serial/serial_steps.hpp"
#include "serial/serial_switch.hpp"

namespace vorlan::serial {
namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;
using vorlan_core::script::Script;

// Holds for an empty string too, since no character fails the range test.
bool urdu_digits(std::string_view digits) {
  for (std::size_t at = 0; at < digits.size();) {
    const char32_t c = vorlan_core::text::next(digits, at);
    if (c < U'\u06F0' || c > U'\u06F9') return false;
  }
  return true;
}

bool same_key(std::string_view a, std::string_view b) {
  return vorlan_core::text::ascii_lower(a) == vorlan_core::text::ascii_lower(b);
}

// `first` is the zero-based position of the list's first episode: with `first` 4, entry 0 is
// numbered 5. An episode whose image cannot be decoded or encoded again keeps its old image.
void renumber_stored(std::vector<vorlan_store::StoredEpisode>& list, std::size_t first) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto script = vorlan_store::episode_script(image_of(list[i]));
    if (!script) continue;
    auto fields = numbered(*script, std::uint32_t(first + i + 1));
    // An unchanged episode must keep its very image: a kept layout's script is reused only while
    // the stored episode still holds the image it was made from.
    if (fields == script->title_page.fields) continue;
    script->title_page.fields = std::move(fields);
    auto image = vorlan_store::episode_bytes(*script);
    if (!image) continue;
    // The summary stays: it reads no title page.
    list[i] = vorlan_store::StoredEpisode::make(list[i].id, std::move(*image));
  }
}

}  // namespace

// Copies the centred lines and puts an empty scene heading after those directly followed by one in
// the source. Centred "ACT ONE", a heading, action, then centred "END" gives "ACT ONE", an empty
// heading, "END". At least one heading results, which gives `new_episode` a place for the caret.
std::vector<Block> skeleton(const Script& script) {
  std::vector<Block> out;
  const auto& blocks = script.blocks;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].kind != ElementKind::Centered) continue;
    Block line = Block::make(ElementKind::Centered, blocks[i].text);
    line.marks = blocks[i].marks;
    line.page_break_before = blocks[i].page_break_before;
    out.push_back(std::move(line));
    if (i + 1 < blocks.size() && blocks[i + 1].kind == ElementKind::SceneHeading)
      out.push_back(Block::make(ElementKind::SceneHeading, ""));
  }
  if (std::ranges::none_of(out, [](const Block& b) { return b.kind == ElementKind::SceneHeading; }))
    out.push_back(Block::make(ElementKind::SceneHeading, ""));
  return out;
}

// Works on a copy and replaces what follows the last space of an episode line, keeping the label
// and the digit style: "Episode 3" with `number` 4 becomes "Episode 4".
std::vector<vorlan_core::script::TitleField> numbered(const Script& script, std::uint32_t number) {
  auto fields = script.title_page.fields;
  for (auto& field : fields) {
    if (!vorlan_core::script::is_episode_line(field.value)) continue;
    const std::string_view line = vorlan_core::text::trim(field.value);
    const auto space = line.rfind(' ');
    const std::string_view label = vorlan_core::text::trim(line.substr(0, space));
    const auto style = urdu_digits(line.substr(space + 1))
                           ? vorlan_core::lang::NumeralStyle::Urdu
                           : vorlan_core::lang::NumeralStyle::Western;
    field.value = std::string(label) + " " + vorlan_core::lang::format(style, number);
    field.marks.clear();
  }
  return fields;
}

Task new_episode(App& app) {
  if (!app.serial) app.serial = Episodes::from(vorlan_store::Serial{{}, {}, 0, 1});
  auto& serial = *app.serial;
  const auto& open = app.editor.script;
  // The open episode counts as `before.size() + 1` and the new one follows it: with two before,
  // the open one is 3 and the new one 4.
  const auto n = std::uint32_t(serial.before.size() + 2);

  Script script;
  script.blocks = skeleton(open);
  const auto caret = std::ranges::find_if(
      script.blocks, [](const Block& b) { return b.kind == ElementKind::SceneHeading; });
  const std::size_t caret_block =
      caret == script.blocks.end() ? 0 : std::size_t(caret - script.blocks.begin());
  // `open` refers to the editor's live script, so whatever the new episode inherits is read before
  // `show_episode` replaces it.
  script.title_page.fields = numbered(open, n);
  std::erase_if(script.title_page.fields,
                [](const auto& f) { return same_key(f.key, "episode title"); });
  script.settings = open.settings;
  script.settings.mark_revisions = false;
  script.settings.revision = 0;

  const std::uint64_t previous = total_words(app);
  auto stashed = stash_open(app);
  if (!stashed) return Task::none();
  serial.before.push_back(std::move(stashed->episode));
  serial.open_id = serial.next_id++;
  // The new script was built without the serial-wide profiles, writing log and vocabulary, so they
  // are handed over from the stashed episode.
  stashed->shared.give(script);
  show_episode(app, std::move(script), Caret{caret_block, 0}, true);
  rebase_log(app, previous);

  const auto& s = i18n::strings_for(app.ui_language);
  app.toast(s.episode_added(app.ui_language, serial.before.size() + 1), std::nullopt, true);
  return shown_episode(app);
}

// The following episode takes the open one's place, or the preceding one when the last is cut. The
// neighbour is decoded before anything is stashed, so a failure there leaves the serial as it was.
Task cut_episode(App& app) {
  if (!app.serial) return Task::none();
  auto& serial = *app.serial;
  const auto& s = i18n::strings_for(app.ui_language);
  if (serial.count() == 1) {
    app.toast(std::string(s.serial_keeps_one), std::nullopt, false);
    return Task::none();
  }
  const std::size_t p = serial.open_position();
  const bool from_after = !serial.after.empty();
  const auto& neighbour = from_after ? serial.after.front() : serial.before.back();
  // Copied because `neighbour` refers into a list that is about to lose that element.
  const std::int64_t neighbour_id = neighbour.id;
  // The neighbour's number as the writer counts: with `p` 2 the third episode is open, so the next
  // is 4 and the previous 2.
  const std::size_t other = from_after ? p + 2 : p;
  auto script = decode(app, neighbour, other);
  if (!script) {
    // Nothing cut: the writer is told so, and why.
    const bool urdu = app.is_urdu();
    const auto number = [&](std::size_t n) { return i18n::number(app.ui_language, n); };
    app.toast(
        i18n::fill(i18n::fill(i18n::view_strings_for(urdu).serial.not_cut, "{open}", number(p + 1)),
                   "{other}", number(other)),
        std::nullopt, false);
    return Task::none();
  }
  auto stashed = stash_open(app);
  if (!stashed) return Task::none();

  // `infos` describes stored episodes only, and the cut one joins neither list.
  serial.infos.erase(stashed->episode.id);
  if (from_after)
    serial.after.erase(serial.after.begin());
  else
    serial.before.pop_back();
  // `p` is kept as the index at which `restore_episode` splits the lists again.
  app.cut_episode = std::pair{std::move(stashed->episode), p};
  open_episode(app, neighbour_id, std::move(*script), stashed->shared, true);
  renumber_title_pages(app);

  app.toast(s.episode_cut(app.ui_language, p + 1), ToastAction{ToastAction::RestoreEpisode{}},
            true);
  // It stays until replaced or closed: the restore is offered for as long as it shows.
  app.toast_shown->expires.reset();
  return shown_episode(app);
}

Task restore_episode(App& app) {
  if (!app.cut_episode || !app.serial) return Task::none();
  auto cut = std::move(*app.cut_episode);
  app.cut_episode.reset();
  auto script = decode(app, cut.first, cut.second + 1);
  if (!script) {
    // Put back on failure so that the restore can be tried again.
    app.cut_episode = std::move(cut);
    return Task::none();
  }
  auto stashed = stash_open(app);
  if (!stashed) {
    app.cut_episode = std::move(cut);
    return Task::none();
  }
  auto& serial = *app.serial;
  // The open episode rejoins the others in one list, which is then split where the cut one stood.
  // With B cut from A B C D and C open, `all` is A C D and `q` is 1: `before` becomes A, `after`
  // becomes C D, and B opens between them.
  std::vector<vorlan_store::StoredEpisode> all = std::move(serial.before);
  all.push_back(std::move(stashed->episode));
  std::ranges::move(serial.after, std::back_inserter(all));
  // Clamped because the list may now be shorter than the remembered position.
  const std::size_t q = std::min(cut.second, all.size());
  serial.after.assign(std::make_move_iterator(all.begin() + std::ptrdiff_t(q)),
                      std::make_move_iterator(all.end()));
  // Drops the tail entries, already moved into `after`.
  all.resize(q);
  serial.before = std::move(all);

  app.toast_shown.reset();
  open_episode(app, cut.first.id, std::move(*script), stashed->shared, true);
  renumber_title_pages(app);
  return shown_episode(app);
}

// Only steps of -1 and 1 act, and a step past either end does nothing. With A B before, C open and
// D after, -1 leaves A before and B D after, making C the second episode without reloading it.
Task move_episode(App& app, std::ptrdiff_t delta) {
  if (!app.serial) return Task::none();
  auto& serial = *app.serial;
  if (delta == -1) {
    if (serial.before.empty()) return Task::none();
    serial.after.insert(serial.after.begin(), std::move(serial.before.back()));
    serial.before.pop_back();
  } else if (delta == 1) {
    if (serial.after.empty()) return Task::none();
    serial.before.push_back(std::move(serial.after.front()));
    serial.after.erase(serial.after.begin());
  } else {
    return Task::none();
  }
  renumber_title_pages(app);
  detail::bump_document(app);
  detail::mark_unsaved(app);
  find_episodes_again(app);
  const auto& s = i18n::strings_for(app.ui_language);
  app.toast(s.episode_moved(app.ui_language, serial.before.size() + 1), std::nullopt, true);
  return Task::none();
}

void renumber_title_pages(App& app) {
  if (!app.serial) return;
  auto& serial = *app.serial;
  renumber_stored(serial.before, 0);
  // One is added because the open episode stands between the two lists.
  renumber_stored(serial.after, serial.before.size() + 1);
  const auto fields = numbered(app.editor.script, std::uint32_t(serial.open_number()));
  bool changed = false;
  for (const auto& field : fields) {
    const auto value = app.editor.script.title_page.get(field.key);
    // Equal values are skipped so that a title page already numbered right causes neither an edit
    // nor a new layout.
    if (value && *value == field.value) continue;
    app.editor.set_title_field(field.key, field.value);
    changed = true;
  }
  if (changed) app.retypeset();
}

}  // namespace vorlan::serial
