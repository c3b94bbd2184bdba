// A reading run from the application's side: preparing it at the caret or a scene, starting it,
// pausing, stepping and restarting it, the voice test and voice previews, and the player's
// events, which move the run along and keep the line being read in view.
//
// Every prepare, restart, voice test and preview takes a fresh session id; the player tags its
// events with the id it was given, so events of a stopped or replaced playback are dropped.
#include "readthrough/run.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <vorlan_core/script.hpp>

#include "app/app.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "readthrough/settings.hpp"

namespace vorlan::readthrough {
namespace {

using vorlan_core::element::ElementKind;
using Tag = Message::Tag;

// The result points into `rt.session->state`, so it dies with the session or the next state
// assignment; `ready_from` and `stop` therefore reduce it to a bool before they reset the session.
const Playing* playing(const ReadThrough& rt) {
  return rt.session ? std::get_if<Playing>(&rt.session->state) : nullptr;
}

// The first scene heading after block `b`, or the number of blocks.
std::size_t next_heading(std::span<const vorlan_core::script::Block> blocks, std::size_t b) {
  // The search begins after `b`, so a heading at `b` itself does not end the scene it opens.
  for (std::size_t i = b + 1; i < blocks.size(); ++i)
    if (blocks[i].kind == ElementKind::SceneHeading) return i;
  return blocks.size();
}

// R2: a new run in Ready at block `b`; a playing run it replaces is stopped first.
void ready_from(App& app, std::size_t b) {
  auto& rt = app.read_through;
  const auto& blocks = app.editor.script.blocks;
  auto spoken = lines::lines(app.editor.script, b, blocks.size());
  const std::size_t h = next_heading(blocks, b);
  const auto past =
      std::ranges::find_if(spoken, [h](const lines::Line& l) { return l.block >= h; });
  const auto scene_end = static_cast<std::size_t>(past - spoken.begin());
  ++rt.next_session;
  // Read before the reset below, which destroys the state it looks at.
  const bool was_playing = playing(rt) != nullptr;
  rt.session.reset();
  if (was_playing && rt.playback) rt.playback->send(player::Stop{});
  // `scene_end` was counted while `spoken` still held the lines; here they move into the session.
  // The id set here is the one `start` later hands to the player.
  rt.session = Session{.state = Ready{},
                       .lines = std::move(spoken),
                       .id = rt.next_session,
                       .scene_end = scene_end,
                       .estimates = {}};
}

// R3: the run prepared at the heading of the n-th scene, with the caret put there.
Task ready_at_scene(App& app, std::size_t n) {
  const auto& blocks = app.editor.script.blocks;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].kind != ElementKind::SceneHeading) continue;
    // Headings are counted from 0. For n = 1 with headings at blocks 0 and 5, the first is passed
    // over while `seen` goes to 1 and the second matches. When n is past the last heading the loop
    // runs out and the present run is left as it was.
    if (seen++ != n) continue;
    app.editor.set_focus(i, 0, false);
    app.completion.reset();
    ready_from(app, i);
    return show_block(app, i);
  }
  return Task::none();
}

// R5: plays lines n up to the range's end (or n when it lies past the end) under a new id.
Task restart(App& app, std::size_t n) {
  auto& rt = app.read_through;
  const auto key = rt.key();
  if (!key || !rt.session) return Task::none();
  Session& s = *rt.session;
  n = std::min(n, s.lines.size());
  const std::size_t last = std::min(std::max(s.end, n), s.lines.size());
  auto jobs = rt.jobs(app.editor.script, std::span(s.lines).subspan(n, last - n));
  // Without jobs the function leaves before touching the session, so the old state and id stay in
  // force.
  if (!jobs) return Task::none();
  // The new id makes `poll` drop events still queued from the playback before this one.
  s.id = ++rt.next_session;
  // The player numbers its jobs from 0 within this list; `poll` adds `base` to turn a job number
  // back into a line of the session.
  s.base = n;
  s.interrupted = false;
  s.state = Playing{};
  rt.player().send(player::Play{*key, std::move(*jobs), s.id});
  return Task::none();
}

// The current line of a playing run, or the line its playback began at.
std::size_t resume_line(const Session& s, const Playing& p) {
  // Between sending Play and the first Playing event no line is current yet, so the beginning of
  // the playback stands in for it.
  return p.current.value_or(s.base);
}

// R4.
Task start(App& app, bool to_end) {
  auto& rt = app.read_through;
  const auto key = rt.key();
  if (!key || !rt.session) return Task::none();
  Session& s = *rt.session;
  const std::size_t end = to_end ? s.lines.size() : std::min(s.scene_end, s.lines.size());
  auto jobs = rt.jobs(app.editor.script, std::span(s.lines).first(end));
  if (!jobs) return Task::none();
  // `start` and `end` bound the range that stepping, jumping and playing again keep to, while
  // `base` follows the latest playback. They are equal here and part once `restart` begins in
  // mid-range.
  s.start = 0;
  s.end = end;
  s.base = 0;
  s.interrupted = false;
  s.state = Playing{};
  rt.player().send(player::Play{*key, std::move(*jobs), s.id});
  return Task::none();
}

Task read_aloud(App& app);

// M1.
Task pause(App& app) {
  auto& rt = app.read_through;
  if (!rt.session) return Task::none();
  Session& s = *rt.session;
  // On a finished run the pause control plays the same range again, from its first line.
  if (std::holds_alternative<Finished>(s.state)) return restart(app, s.start);
  auto* p = std::get_if<Playing>(&s.state);
  if (!p) return Task::none();
  // A preview has taken the player over, so Resume would not bring the run back; it is played anew
  // from the line it had reached. This test must precede the toggle, because `preview` also sets
  // `paused`.
  if (s.interrupted) return restart(app, resume_line(s, *p));
  const bool was_paused = p->paused;
  // The flag turns here at once, without waiting for the player to answer; `poll` carries it over
  // when a further line begins.
  p->paused = !was_paused;
  if (was_paused)
    rt.player().send(player::Resume{});
  else
    rt.player().send(player::Pause{});
  return Task::none();
}

// R1.
Task read_aloud(App& app) {
  auto& rt = app.read_through;
  // With a run already playing, the same command pauses or resumes it. Callers that want a new
  // run, such as `read_scene`, call `stop` first.
  if (playing(rt)) return app.update(Message::read_pause());
  if (!rt.key()) {
    // The speech key's card, its field ready, and a word on why: a request, not a result.
    app.close_overlays();
    app.ai_settings_open = true;
    app.toast(std::string(i18n::view_strings_for(app.is_urdu()).readthrough.add_key), std::nullopt,
              true);
    // `toast_shown` is dereferenced without a test, so this has to follow the `toast` call
    // directly.
    app.toast_shown->info = true;
    return Task::focus(std::string(kKeyField));
  }
  ready_from(app, app.editor.selection.focus.block);
  // `refresh` asks for the credits along with the voices, so the separate credits request below is
  // needed only when the voices are already there.
  if (!loaded(rt.voices)) return refresh(app);
  // While the credits are loading, `poll` adds no spent characters to them; it does so only to a
  // loaded figure.
  rt.credits = Loading{};
  return ask_credits(app, *rt.key());
}

// M3.
Task step_line(App& app, std::int32_t step) {
  const auto* p = playing(app.read_through);
  if (!p || !p->current) return Task::none();
  const Session& s = *app.read_through.session;
  const auto lo = static_cast<std::int64_t>(s.start);
  const auto hi = std::max(lo, static_cast<std::int64_t>(s.end) - 1);
  const auto n = std::clamp(static_cast<std::int64_t>(*p->current) + step, lo, hi);
  return restart(app, static_cast<std::size_t>(n));
}

// Guards the two ways of going on: it guarantees that `end` is the index of a line not yet covered
// by the range.
bool finished_with_more(const ReadThrough& rt) {
  return rt.session && std::holds_alternative<Finished>(rt.session->state) &&
         rt.session->end < rt.session->lines.size();
}

// M4.
Task on_to_end(App& app) {
  if (!finished_with_more(app.read_through)) return Task::none();
  Session& s = *app.read_through.session;
  // The old end becomes the new start, so it must be taken before `end` is overwritten: with 12
  // lines, a finished range 0 to 5 becomes 5 to 12, the upper bound excluded.
  s.start = s.end;
  s.end = s.lines.size();
  return restart(app, s.start);
}

// M5.
Task next_scene(App& app) {
  if (!finished_with_more(app.read_through)) return Task::none();
  Session& s = *app.read_through.session;
  // `s.end` is the first line after the range, so this counts the lines of the scene that begins
  // there. With `end` 5 and three such lines the new range is 5 to 8, the upper bound excluded;
  // the `max` below keeps it from being empty.
  const std::size_t k = scene_from(app.editor.script.blocks, s.lines, s.end);
  s.start = s.end;
  s.end = s.start + std::max<std::size_t>(k, 1);
  // Going on to a scene moves the caret to its first line, whereas the reading itself, in `poll`,
  // just scrolls the page.
  app.editor.set_focus(s.lines[s.start].block, 0, false);
  return restart(app, s.start);
}

// M6.
Task from_scene_top(App& app, std::int32_t step) {
  const auto& rt = app.read_through;
  if (!rt.session || !std::holds_alternative<Ready>(rt.session->state)) return Task::none();
  const auto& blocks = app.editor.script.blocks;
  const auto count = std::ranges::count_if(
      blocks, [](const auto& b) { return b.kind == ElementKind::SceneHeading; });
  if (count == 0) return Task::none();
  // A run prepared before the first heading counts as being in scene 0. Step 0 goes to the top of
  // the present scene. With three scenes, step 1 from scene 2 is clamped to 2 and prepares that
  // scene again from its heading.
  const auto i = static_cast<std::int64_t>(scene_index(app).value_or(0));
  const auto n = std::clamp<std::int64_t>(i + step, 0, count - 1);
  return ready_at_scene(app, static_cast<std::size_t>(n));
}

// M7.
Task read_scene(App& app, std::size_t scene) {
  // Without this, `read_aloud` would find a playing run and pause it instead of preparing the
  // asked scene.
  stop(app);
  // Asked for on the board: the board closes to the pages the run is read on.
  Task closed = app.main_view != 2 ? app.update(Message::toggle_board()) : Task::none();
  // This has to come before `read_aloud`, which prepares the run at the editor's focus. The batch
  // below merely joins the tasks these calls returned.
  Task moved = app.update(Message::go_to_scene(scene));
  Task reading = read_aloud(app);
  return Task::batch({std::move(closed), std::move(moved), std::move(reading)});
}

// M9.
Task jump_to_line(App& app, std::size_t n) {
  const auto& rt = app.read_through;
  if (!rt.session) return Task::none();
  const Session& s = *rt.session;
  const bool steerable =
      std::holds_alternative<Playing>(s.state) || std::holds_alternative<Finished>(s.state);
  if (!steerable || n < s.start || n >= s.end) return Task::none();
  return restart(app, n);
}

// T1.
Task voice_test(App& app) {
  auto& rt = app.read_through;
  const auto key = rt.key();
  if (!key) return Task::none();
  auto voice = rt.narrator_voice();
  if (!voice) return Task::none();
  const bool urdu = app.is_urdu();
  // `kNoBlock` ties the line to no block of the script, and `is_voice_test` recognises the test by
  // it.
  lines::Line line{std::string(i18n::view_strings_for(app.is_urdu()).readthrough.sample_line),
                   lines::Narrator{}, lines::kNoBlock, urdu};
  // The fast model is used only when it is switched on and the language is not Urdu. The job takes
  // its text from `line` before the line is moved into the session.
  player::Job job{std::move(*voice), std::string(rt.fast && !urdu ? kModelFast : kModelV4),
                  line.text, std::nullopt, urdu};
  ++rt.next_session;
  // The test is a session of one line that begins in Playing and skips Ready, so `poll` and
  // `pause` treat it like any other run.
  rt.session = Session{.state = Playing{},
                       .lines = {std::move(line)},
                       .id = rt.next_session,
                       .scene_end = 1,
                       .end = 1,
                       .estimates = {}};
  rt.player().send(player::Play{*key, {std::move(job)}, rt.next_session});
  return Task::none();
}

// T2.
Task preview(App& app, const std::string& voice_id) {
  auto& rt = app.read_through;
  std::optional<std::string> url;
  // The account voices are searched before the library, and once an address is found the second
  // list is skipped. If neither list has one for this voice, nothing is sent and a playing run
  // goes on.
  for (const auto* list : {loaded(rt.voices), loaded(rt.library)}) {
    if (!list || url) continue;
    for (const auto& v : *list) {
      if (v.voice_id == voice_id && v.preview_url) {
        url = v.preview_url;
        break;
      }
    }
  }
  if (!url) return Task::none();
  if (rt.session) {
    if (auto* p = std::get_if<Playing>(&rt.session->state)) {
      // The preview takes over the player. Marking the run interrupted makes the next pause
      // command restart it from its current line instead of sending Resume.
      rt.session->interrupted = true;
      p->paused = true;
    }
  }
  ++rt.next_session;
  // The preview's id is kept apart from the session's, so its events cannot move the run along.
  rt.preview = std::pair{rt.next_session, voice_id};
  // The job carries nothing but the address of the ready-made sample, and a missing key does not
  // hold the preview back.
  rt.player().send(player::Play{rt.key().value_or(std::string()),
                                {player::Job{"", "", "", std::move(url), false}},
                                rt.next_session});
  return Task::none();
}

// P1.
Task poll(App& app) {
  auto& rt = app.read_through;
  if (!rt.playback) return Task::none();
  const auto& script = app.editor.script;
  // Both findings are acted on after the loop. If several lines began since the last poll, the
  // page scrolls once, to the latest; a restart inside the loop would change the id the remaining
  // events are compared with.
  std::optional<std::size_t> show;
  std::optional<lines::Speaker> refused;
  for (auto& event : rt.playback->drain()) {
    const std::uint64_t id = player::session_of(event);
    const bool ends = std::holds_alternative<player::Finished>(event) ||
                      std::holds_alternative<player::Failed>(event);
    // Only the end of the latest preview clears it. Its other events fall through and are dropped
    // at the session id test.
    if (rt.preview && ends && id == rt.preview->first) {
      rt.preview.reset();
      continue;
    }
    // A line the service made after its run was stopped is cached and charged all the same.
    if (const auto* e = std::get_if<player::Spent>(&event)) {
      if (auto* credits = std::get_if<Loaded<eleven::Credits>>(&rt.credits))
        credits->value.used += e->characters;
    }
    if (!rt.session || id != rt.session->id) continue;
    Session& s = *rt.session;
    if (const auto* e = std::get_if<player::Playing>(&event)) {
      const std::size_t line = s.base + e->job;
      // `was` points into the state being replaced; its flag is read while the new value is built,
      // so a paused run stays paused when a line begins.
      const auto* was = std::get_if<Playing>(&s.state);
      s.state = Playing{line, was && was->paused};
      if (line < s.lines.size()) show = s.lines[line].block;
    } else if (const auto* e = std::get_if<player::Spent>(&event)) {
      // This is the run's own total; the account's figure was already raised above, before the id
      // test.
      s.spent += e->characters;
    } else if (std::holds_alternative<player::Finished>(event)) {
      s.state = Finished{};
    } else if (auto* e = std::get_if<player::Failed>(&event)) {
      const std::size_t line = s.base + e->job;
      // The speaker is noted before the error is moved into the state, because the change of voice
      // below needs to know whose voice was refused.
      if (std::holds_alternative<eleven::PaidPlan>(e->error) && line < s.lines.size())
        refused = s.lines[line].speaker;
      s.state = Failed{std::move(e->error), line};
    }
  }

  if (refused && rt.session) {
    const auto* failed = std::get_if<Failed>(&rt.session->state);
    const auto old = rt.voice_of(script, *refused);
    // A voice already on the list is not tried again, so a repeated refusal leaves the run in
    // Failed instead of restarting it over and over.
    if (failed && old && std::ranges::find(rt.paid_only, *old) == rt.paid_only.end()) {
      rt.paid_only.push_back(*old);
      // Asked a second time because `paid_only` has just grown. Only a different voice leads to
      // the message and a restart at the failed line; otherwise the failure stays for the user to
      // see.
      const auto now = rt.voice_of(script, *refused);
      if (now && *now != *old) {
        const auto& strings = i18n::strings_for(app.ui_language);
        app.toast(strings.read_swapped(rt.voice_name(*old).value_or(*old),
                                       rt.voice_name(*now).value_or(*now)),
                  std::nullopt, true);
        return restart(app, failed->line);
      }
    }
  }

  if (!show || *show >= script.blocks.size()) return Task::none();
  // The page shows where the reading is; the writer's caret stays where the writer put it.
  return show_block(app, *show);
}

}  // namespace

void stop(App& app) {
  auto& rt = app.read_through;
  // A paused run is still in Playing, so it too sends Stop. Ready, Finished and Failed runs are
  // dropped without a word to the player. Events still queued find no session in `poll` and are
  // ignored.
  const bool was_playing = playing(rt) != nullptr;
  rt.session.reset();
  if (was_playing && rt.playback) rt.playback->send(player::Stop{});
}

bool is_voice_test(const App& app) {
  const auto& s = app.read_through.session;
  return s && !s->lines.empty() && s->lines.front().block == lines::kNoBlock;
}

Task voice_changed(App& app) {
  const auto& rt = app.read_through;
  if (!rt.session || rt.session->lines.empty() || is_voice_test(app)) return Task::none();
  const Session& s = *rt.session;
  // Jobs are built anew by each `start` and `restart`, so Ready and Finished runs need nothing
  // here. A playing run has already handed its jobs over and must send them again.
  if (const auto* p = std::get_if<Playing>(&s.state)) return restart(app, resume_line(s, *p));
  if (const auto* f = std::get_if<Failed>(&s.state)) return restart(app, f->line);
  return Task::none();
}

std::size_t scene_from(std::span<const vorlan_core::script::Block> blocks,
                       std::span<const lines::Line> lines, std::size_t i) {
  if (i >= lines.size()) return 0;
  // The count begins at line `i`, not at the top of its scene. With lines in blocks 3, 4, 6 and 7,
  // a heading at block 6 and i = 1, only the line in block 4 counts and the result is 1.
  const std::size_t h = next_heading(blocks, lines[i].block);
  std::size_t n = 0;
  while (i + n < lines.size() && lines[i + n].block < h) ++n;
  return n;
}

std::optional<std::size_t> scene_index(const App& app) {
  const auto& s = app.read_through.session;
  if (!s || s->lines.empty()) return std::nullopt;
  const std::size_t b = s->lines.front().block;
  std::optional<std::size_t> found;
  const auto scenes = app.editor.script.scenes();
  // Takes the last scene whose heading is at or before the run's first line, which relies on the
  // scenes being in script order. With headings at blocks 0, 10 and 20, a run from block 12 is in
  // scene 1.
  for (std::size_t i = 0; i < scenes.size() && scenes[i].index <= b; ++i) found = i;
  return found;
}

Task show_block(App& app, std::size_t block) {
  const auto& doc = app.document;
  const auto top = doc.caret(block, 0);
  if (!top) return Task::none();
  const std::size_t length =
      block < app.editor.script.blocks.size() ? app.editor.script.blocks[block].text.size() : 0;
  const auto bottom = doc.caret(block, length).value_or(*top);

  const float page_px = doc.page_width * 4.0f / 3.0f;
  const float room = app.viewport_width - 96.0f;
  // Rounding down to whole hundredths keeps the page within the room. A page width of 612 gives
  // 816 pixels; with a viewport of 696 the room is 600, the ratio about 0.735 and the fit 0.73.
  // Without a usable width the fit is infinite, so it does not limit a set zoom.
  const float fit = page_px > 0 && room > 0 ? std::floor(room / page_px * 100.0f) / 100.0f
                                            : std::numeric_limits<float>::infinity();
  // A zoom of NaN means fitting the page to the window. It is tested for because `std::min` gives
  // no useful answer with NaN.
  const float zoom = std::isnan(app.zoom) ? fit : std::min(app.zoom, fit);
  const float scale = std::max(zoom, 0.5f) * 4.0f / 3.0f;
  // Turns a place on a page into a scroll position: every earlier page adds its scaled height and
  // a gap of 32, and 32 more lie above the first. At scale 1 and page height 800, place 100 on
  // page 2 is at 100 + 2 × 832 + 32 = 1796.
  const auto y = [&](std::uint64_t page, float at) {
    return at * scale + (doc.page_height * scale + 32.0f) * float(page) + 32.0f;
  };
  const float top_y = y(top->page, top->top);
  const float bottom_y = y(bottom.page, bottom.bottom);
  // The block must lie wholly inside a band of the window. With `scroll_y` 1000 and a viewport
  // height of 900, that is 1024 to 1700. A block taller than the band fails the test and is
  // scrolled to each time.
  if (top_y >= app.scroll_y + 24.0f && bottom_y <= app.scroll_y + app.viewport_height - 200.0f)
    return Task::none();
  // Puts the top of the block a third of the way down the window, or scrolls to the very top near
  // the start: 1796 with a height of 900 gives 1496. The scroll task below takes its position from
  // this value, so it has to be set first.
  app.scroll_y = std::max(0.0f, top_y - app.viewport_height / 3.0f);
  app.render_visible();
  return Task::scroll_to("pages", std::nullopt, app.scroll_y);
}

Task wake(App& app) {
  auto& rt = app.read_through;
  // Only `NotYet` leads to a request, so lists that are loading, loaded or failed are not asked
  // for again here.
  if (rt.key() && std::holds_alternative<NotYet>(rt.voices)) return refresh(app);
  return Task::none();
}

// The message is taken by value, which lets the cases move its payload out. Actions that do not
// fit the run's state come back as an empty task.
Task handle(App& app, Message m) {
  auto& rt = app.read_through;
  switch (m.tag) {
    case Tag::ReadAloud:
      return read_aloud(app);
    case Tag::ReadStart:
      return start(app, m.get<Tag::ReadStart>() != 0);
    case Tag::ReadPause:
      return pause(app);
    case Tag::ReadStop:
      stop(app);
      return Task::none();
    case Tag::ReadPoll:
      return poll(app);
    case Tag::ReadTest:
      return voice_test(app);
    case Tag::ReadPreviewVoice:
      return preview(app, m.get<Tag::ReadPreviewVoice>());
    case Tag::ReadFromHere:
      // Drops the present run first, so that `read_aloud` prepares a new one at the caret instead
      // of pausing the old.
      stop(app);
      return read_aloud(app);
    case Tag::ReadStepLine:
      return step_line(app, m.get<Tag::ReadStepLine>());
    case Tag::ReadOnToEnd:
      return on_to_end(app);
    case Tag::ReadNextScene:
      return next_scene(app);
    case Tag::ReadFromSceneTop:
      return from_scene_top(app, m.get<Tag::ReadFromSceneTop>());
    case Tag::ReadScene:
      return read_scene(app, m.get<Tag::ReadScene>());
    case Tag::ReadPlayAgain:
      // Plays the last range again, which after going on to another scene is that scene and not
      // the whole run.
      if (!rt.session || !std::holds_alternative<Finished>(rt.session->state)) return Task::none();
      return restart(app, rt.session->start);
    case Tag::ReadJumpToLine:
      return jump_to_line(app, m.get<Tag::ReadJumpToLine>());
    case Tag::ReadRetry:
      if (!rt.session) return Task::none();
      // Starts again at the line that failed; lines before it are not sent a second time.
      if (const auto* f = std::get_if<Failed>(&rt.session->state)) return restart(app, f->line);
      return Task::none();

    case Tag::ReadKeyInput:
      return key_input(app, std::move(m.get<Tag::ReadKeyInput>()));
    case Tag::ReadSaveKey:
      return save_key(app);
    case Tag::ReadRemoveKey:
      return remove_key(app);
    case Tag::ReadVoices:
      return voices_arrived(app, std::move(m.get<Tag::ReadVoices>()));
    case Tag::ReadCredits:
      return credits_arrived(app, std::move(m.get<Tag::ReadCredits>()));
    case Tag::ReadLibrary:
      return library_arrived(app, std::move(m.get<Tag::ReadLibrary>()));
    case Tag::ReadChooseVoice:
      return choose_voice(app, m.get<Tag::ReadChooseVoice>());
    case Tag::ReadSetNarrator:
      return set_narrator(app, std::move(m.get<Tag::ReadSetNarrator>()));
    case Tag::ReadSetVoice:
      return set_voice(app, m.get<Tag::ReadSetVoice>());
    case Tag::ReadSetFast:
      rt.fast = m.get<Tag::ReadSetFast>();
      return Task::none();
    case Tag::ReadSetSpeed:
      return set_speed(app, m.get<Tag::ReadSetSpeed>());
    case Tag::ReadVoiceSearch:
      rt.search = std::move(m.get<Tag::ReadVoiceSearch>());
      return Task::none();
    case Tag::ReadVoiceFilter:
      rt.filter = std::move(m.get<Tag::ReadVoiceFilter>());
      return Task::none();
    case Tag::ReadAddVoice:
      return add_voice(app, m.get<Tag::ReadAddVoice>());
    case Tag::ReadVoiceAdded:
      return voice_added(app, std::move(m.get<Tag::ReadVoiceAdded>()));
    case Tag::ReadOpenKeyPage:
      return open_page(0);
    case Tag::ReadOpenPlans:
      return open_page(1);
    default:
      return Task::none();
  }
}

}  // namespace vorlan::readthrough
