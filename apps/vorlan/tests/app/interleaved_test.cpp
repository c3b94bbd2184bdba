// A seeded random run through App::update: documents opened and new scripts started, episodes
// switched, scenes moved by command, key, rail arrow and drag, the panels that name a block open
// and written in, and work that answers later (the assistant's model list and answers, a library
// voice, spoken lines, start-screen cards, automatic copies, file dialogs) answered at random
// moments, often after the document it was started for has gone. After every step:
// - nothing started for another document or episode changed the one open;
// - every note and comment written from a panel sits on the block the panel showed, and every
//   open panel still names the block it was opened on;
// - every request the assistant sent holds words the writer asked about, in the document open;
// - a spoken line never moves the writer's caret;
// - composed text reaches the page only where typed keys do;
// - an assistant answer lands only on the words its own request asked about, whatever request
//   is pending when it arrives (the key is removed and put back meanwhile).
// Every generated paragraph carries a number of its own: a block's identity is its first number.
// Some scenes read alike: their headings ("INT. KITCHEN - DAY") and their speech ("Yes.") carry
// none, and take their identity from the scene's first numbered line (a heading) or the nearest
// numbered line above (a speech); lines typed in later (numbered from 90000) never lend theirs.
#include <gtest/gtest.h>

#include <vorlan_store/image.hpp>
#include <vorlan_store/serial.hpp>

#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "platform/audio.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using K = vorlan_core::element::ElementKind;
using toolkit::NamedKey;
using vorlan_core::script::Block;
using vorlan_core::script::Script;

// The first number in a text; -1 for none.
long identity(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) continue;
    long n = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
      n = n * 10 + (text[i++] - '0');
    return n;
  }
  return -1;
}

// Where the first number of a text ends: the assistant is asked about what follows it.
std::size_t after_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

constexpr long kTyped = 90000;          // the first number of a line typed in
constexpr long kTwinHeading = 2000000;  // the identity of a twin heading, over its line's
constexpr long kTwinSpeech = 1000000;   // the identity of a twin speech, over the line above

// Scenes whose ordinal leaves 1 or 2 over 3 are kitchens, alike but for their action line.
Script numbered_script(long first, int scenes) {
  Script s;
  long n = first;
  for (int k = 0; k < scenes; ++k) {
    const bool kitchen = k % 3 != 0;
    s.blocks.push_back(
        Block::make(K::SceneHeading, kitchen ? std::string("INT. KITCHEN - DAY")
                                             : "INT. ROOM " + std::to_string(n++) + " - DAY"));
    s.blocks.push_back(Block::make(K::Action, "Line " + std::to_string(n++) + " goes on."));
    s.blocks.push_back(Block::make(K::Character, "ALI"));
    s.blocks.push_back(Block::make(
        K::Dialogue, kitchen ? std::string("Yes.") : "Say " + std::to_string(n++) + " words."));
  }
  return s;
}

// The identity of block k: its own number, or for a twin the number it takes (above).
long identity_at(const std::vector<Block>& blocks, std::size_t k) {
  const long own = identity(blocks[k].text);
  if (own >= 0) return own;
  const auto lent = [&](std::size_t at) {
    const long n = identity(blocks[at].text);
    return n >= 0 && n < kTyped ? n : -1L;
  };
  if (blocks[k].kind == K::SceneHeading) {
    for (std::size_t at = k + 1; at < blocks.size() && blocks[at].kind != K::SceneHeading; ++at)
      if (const long n = lent(at); n >= 0) return kTwinHeading + n;
    return -1;
  }
  if (blocks[k].kind != K::Dialogue) return -1;
  for (std::size_t at = k; at-- > 0 && blocks[at].kind != K::SceneHeading;)
    if (const long n = lent(at); n >= 0) return kTwinSpeech + n;
  return -1;
}

std::string tone() {
  std::ifstream in(std::string(VORLAN_TEST_DATA) + "/readthrough/tone.mp3", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Work started for a document, answered later.
struct Late {
  std::string what;
  std::uint64_t document = 0;  // App::document_count when started
  std::function<std::optional<Message>()> answer;
  std::optional<fs::path> writes;  // the file the answer would write
};

// What a delivery must leave alone in a document it was not started for.
struct Kept {
  std::vector<Block> blocks;
  std::vector<vorlan_core::script::Profile> profiles;
  std::optional<fs::path> path;
  std::uint64_t revision = 0;
  std::uint64_t saved = 0;
  std::optional<std::size_t> episode;
  static Kept of(const App& app) {
    return {app.editor.script.blocks,
            app.editor.script.profiles,
            app.path,
            app.editor.revision,
            app.editor.saved_revision,
            app.serial ? std::optional(app.serial->open_position()) : std::nullopt};
  }
  friend bool operator==(const Kept&, const Kept&) = default;
};

class Interleaving {
 public:
  Interleaving(test::Booted& b, unsigned seed) : b_(b), app_(b.app), rng_(seed) {
    const fs::path docs = b.dir.path / "docs";
    fs::create_directories(docs);
    fs::create_directories(app_.recovery_path->parent_path());
    for (int d = 0; d < 2; ++d) {
      files_.push_back(docs / ("script" + std::to_string(d) + ".vorlan"));
      EXPECT_TRUE(
          vorlan_store::save_serial(files_.back(), numbered_script(100 * (d + 1), 4), nullptr));
    }
    // A serial of three episodes.
    vorlan_store::Serial serial;
    for (int k = 1; k < 3; ++k) {
      auto image = vorlan_store::episode_bytes(numbered_script(1000 * k, 2));
      EXPECT_TRUE(image.has_value());
      serial.after.push_back(vorlan_store::StoredEpisode::make(k, std::move(*image)));
    }
    serial.open_id = 0;
    serial.next_id = 3;
    files_.push_back(docs / "serial.vorlan");
    EXPECT_TRUE(vorlan_store::save_serial(files_.back(), numbered_script(500, 2), &serial));

    // The assistant and the read-through are set up; nothing reaches a network, and keyring
    // calls (the assistant's key removed) fail at once instead of reaching the desktop's keyring.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    app_.ai.stored = std::optional<std::string>("AIzaTest-0123456789.abc_def");
    auto& rt = app_.read_through;
    rt.key_state = readthrough::Key{true, "sk_test_0123456789abcdef"};
    readthrough::player::Services services;
    services.open_output =
        [r = recording_]() -> std::expected<std::unique_ptr<platform::audio::Output>, std::string> {
      return std::make_unique<platform::audio::RecordingOutput>(r);
    };
    services.speak = [t = tone()](std::string_view, const readthrough::player::Job&,
                                  const readthrough::eleven::Cancel&)
        -> readthrough::eleven::Result<std::string> { return t; };
    services.download = [t = tone()](std::string_view, const readthrough::eleven::Cancel&)
        -> readthrough::eleven::Result<std::string> { return t; };
    rt.services = std::move(services);
    readthrough::eleven::Voice narr;
    narr.voice_id = "narr";
    narr.name = "Nadia";
    narr.category = "premade";
    (void)send(Message::read_voices(std::vector{narr}));
    (void)send(Message::read_set_narrator(std::string("narr")));
    (void)send(Message::close_overlays());
    open(files_[0]);
  }

  void step(int i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const auto pick = std::uniform_int_distribution<int>(0, 21)(rng_);
    const Kept kept = Kept::of(app_);
    const auto caret = app_.editor.selection;
    bool polled = false;
    switch (pick) {
      case 0:
        open(files_[std::size_t(roll(int(files_.size())))]);
        break;
      case 1:
        start_late("the unsaved-changes question", send(Message::new_script()));
        break;
      case 2:
        if (app_.serial) (void)send(Message::go_to_episode(std::size_t(roll(3))));
        break;
      case 3:
      case 4:
        move_scene();
        break;
      case 5:
      case 6:
        open_panel();
        break;
      case 7:
      case 8:
        write_in_panel();
        break;
      case 9:
        keep_alternate();
        break;
      case 10:
        type_new_line();
        break;
      case 11:
        ask_assistant();
        break;
      case 12:
        add_voice();
        break;
      case 13:
        start_other_work();
        break;
      case 14:
        read_aloud();
        break;
      case 15:
        polled = true;
        recording_->play_all();
        (void)send(Message::read_poll());
        break;
      case 16:
        compose();
        break;
      case 17:
        change_key();
        break;
      case 18:
        cut_scene();
        break;
      default:
        deliver();
        break;
    }
    if (polled) {
      EXPECT_EQ(app_.editor.selection, caret) << "a spoken line moved the caret";
      EXPECT_EQ(app_.editor.script.blocks, kept.blocks);
    }
    check();
  }

 private:
  int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  const std::vector<Block>& blocks() const { return app_.editor.script.blocks; }
  std::vector<std::size_t> where(bool headings_only) const {
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < blocks().size(); ++k)
      if (identity_at(blocks(), k) >= 0 && (!headings_only || blocks()[k].kind == K::SceneHeading))
        out.push_back(k);
    return out;
  }
  std::string token() { return "t" + std::to_string(next_token_++); }

  void open(const fs::path& file) { (void)send(Message::opened(file)); }

  // A message through update, and the messages its task sends at once, as the runtime would
  // deliver them; what its task starts that answers later is the caller's to keep.
  Task send(Message message) {
    Task task = app_.update(std::move(message));
    sends(task);
    return task;
  }
  void sends(const Task& task) {
    if (const auto* batch = task.get<Task::Batch>())
      for (const auto& inner : batch->tasks) sends(inner);
    if (const auto* sent = task.get<Task::Send>()) (void)send(sent->message);
  }

  // Keeps the task's later answer, if it has one, tied to the document open now.
  void start_late(std::string what, const Task& task, std::optional<fs::path> writes = {}) {
    Late late{std::move(what), app_.document_count, {}, writes};
    if (const auto* perform = test::find_task<Task::Perform>(task)) {
      late.answer = [work = perform->work] { return work(); };
    } else if (const auto* pick = test::find_task<Task::PickFile>(task)) {
      late.answer = [then = pick->then, writes] { return std::optional(then(writes)); };
    } else if (const auto* ask = test::find_task<Task::Ask>(task)) {
      late.answer = [then = ask->then] { return std::optional(then(std::size_t(1))); };
    } else {
      return;
    }
    late_.push_back(std::move(late));
  }
  void start_late_message(std::string what, Message message) {
    late_.push_back({std::move(what), app_.document_count,
                     [m = std::move(message)] { return std::optional(m); }, std::nullopt});
  }

  void move_scene() {
    const auto scenes = app_.editor.scene_ranges().size();
    if (scenes < 2) return;
    const bool down = roll(2) == 1;
    switch (roll(4)) {
      case 0: {  // Ctrl+K, the command, Enter
        (void)send(test::ctrl("k"));
        (void)send(Message::command_input(down ? "move scene down" : "move scene up"));
        (void)send(Message::command_run(std::nullopt));
        break;
      }
      case 1:
        (void)send(test::named(down ? NamedKey::ArrowDown : NamedKey::ArrowUp,
                               test::mods(true, false, true)));
        break;
      case 2:
        (void)send(Message::move_scene_at(
            SceneMove{std::uint8_t(down ? 1 : 0), std::size_t(roll(int(scenes)))}));
        break;
      default: {
        SceneDrag drag;
        drag.kind = SceneDrag::Kind::Dragging;
        drag.scene = std::size_t(roll(int(scenes)));
        drag.slot = std::size_t(roll(int(scenes) + 1));
        drag.card = roll(2) == 1;
        drag.moved = true;
        app_.scene_drag = drag;
        (void)send(Message::drag_release());
      }
    }
  }

  void open_panel() {
    const auto headings = where(true), lines = where(false);
    if (lines.empty()) return;
    switch (roll(4)) {
      case 0:
        if (headings.empty()) return;
        (void)send(Message::open_scene_note(headings[std::size_t(roll(int(headings.size())))]));
        break;
      case 1: {
        const auto at = lines[std::size_t(roll(int(lines.size())))];
        app_.editor.set_focus(at, 0, false);
        (void)send(Message::add_comment());
        break;
      }
      case 2: {
        std::vector<std::size_t> with;
        for (const auto k : lines)
          if (!blocks()[k].alternates.empty()) with.push_back(k);
        if (with.empty()) return;
        (void)send(Message::open_alternates(with[std::size_t(roll(int(with.size())))]));
        break;
      }
      default:
        if (headings.empty()) return;
        (void)send(Message::open_tag_tray(headings[std::size_t(roll(int(headings.size())))]));
    }
    // What each open panel shows, as it opened.
    shown_ = named();
  }

  std::array<long, 4> named() const {
    const auto id = [&](std::optional<std::size_t> b) {
      return b && *b < blocks().size() ? identity_at(blocks(), *b) : -1L;
    };
    return {id(app_.note_scene),
            id(app_.comments ? std::optional(app_.comments->line) : std::nullopt),
            id(app_.alternates_line), id(app_.tag_tray)};
  }

  void write_in_panel() {
    const auto shown = named();
    if (app_.note_scene) {
      const std::string t = token();
      written_[t] = shown[0];
      (void)send(
          Message::note_edit(toolkit::text_action::Edit{toolkit::text_edit::Paste{" " + t}}));
    } else if (app_.comments) {
      const std::string t = token();
      written_[t] = shown[1];
      (void)send(Message::comment_edit(toolkit::text_action::Edit{toolkit::text_edit::Paste{t}}));
      (void)send(Message::post_comment());
    } else if (app_.alternates_line) {
      const auto line = *app_.alternates_line;
      const auto versions = blocks()[line].versions().size();
      (void)send(Message::use_alternate({line, std::size_t(roll(int(versions)))}));
      EXPECT_EQ(identity_at(blocks(), line), shown[2]) << "another line's version";
    }
  }

  void keep_alternate() {
    const auto lines = where(false);
    if (lines.empty() || app_.note_scene || app_.comments) return;
    const auto at = lines[std::size_t(roll(int(lines.size())))];
    if (blocks()[at].kind == K::SceneHeading) return;
    app_.close_overlays();
    app_.editor.set_focus(at, 0, false);
    const long id = identity_at(blocks(), at);
    (void)send(Message::add_alternate());
    test::type(app_, "Line " + std::to_string(id) + " " + token() + ".");
  }

  // A scene cut out from between twins: by the rail's delete, or (with no panel open to take the
  // keys) by selecting from the end of a numbered line to the end of a later scene and pressing
  // Backspace. The line before passes through the edit; whatever followed a block cut out (an
  // answer asked about it, a panel) lets it go, and never lands on a twin that survived.
  void cut_scene() {
    const auto scenes = app_.editor.scene_ranges();
    if (scenes.size() < 3) return;
    const auto on = app_.comments          ? std::optional(app_.comments->line)
                    : app_.note_scene      ? app_.note_scene
                    : app_.alternates_line ? app_.alternates_line
                                           : app_.tag_tray;
    if (!on && roll(3) == 0) {
      // The comments panel on a scene's last line whose twin ends the scene before: that twin
      // passes through the cut.
      for (std::size_t k = 1; k < scenes.size(); ++k) {
        const std::size_t last = scenes[k].end - 1, before = scenes[k].start - 1;
        if (blocks()[last] != blocks()[before] || identity_at(blocks(), last) < 0) continue;
        app_.editor.set_focus(last, 0, false);
        (void)send(Message::add_comment());
        shown_ = named();
        (void)send(Message::omit_scene(k));
        return;
      }
    }
    if (on || roll(2) == 0) {
      // Often the scene of the block the open panel shows.
      std::size_t scene = std::size_t(1 + roll(int(scenes.size()) - 1));
      for (std::size_t k = 1; on && roll(3) != 0 && k < scenes.size(); ++k)
        if (scenes[k].start <= *on && *on < scenes[k].end) scene = k;
      (void)send(Message::omit_scene(scene));
      return;
    }
    const auto& cut = scenes[std::size_t(1 + roll(int(scenes.size()) - 1))];
    std::vector<std::size_t> from;
    for (std::size_t k = 0; k < cut.start; ++k)
      if (identity(blocks()[k].text) >= 0 && blocks()[k].kind != K::SceneHeading) from.push_back(k);
    if (from.empty()) return;
    const std::size_t at = from[std::size_t(roll(int(from.size())))];
    const std::size_t last = cut.end - 1;
    app_.editor.set_selection(at, blocks()[at].text.size(), last, blocks()[last].text.size());
    (void)send(test::named(NamedKey::Backspace));
  }

  void type_new_line() {
    (void)send(test::named(NamedKey::ArrowDown, test::mods(true)));
    (void)send(test::named(NamedKey::Enter));
    test::type(app_, "Line " + std::to_string(next_line_++) + " new.");
  }

  void ask_assistant() {
    const auto lines = where(false);
    if (lines.empty() || app_.ai.pending) return;
    const auto at = lines[std::size_t(roll(int(lines.size())))];
    const auto& text = blocks()[at].text;
    const auto from = after_number(text);
    if (from >= text.size()) return;
    const bool wait_for_models = roll(2) == 0;
    if (wait_for_models)
      app_.ai.models = ai::NotYet{};
    else
      app_.ai.models = ai::Loaded{{{"gemini-2.5-flash", "Gemini 2.5 Flash"}}};
    app_.editor.set_selection(at, from, at, text.size());
    asked_.insert({app_.document_count, text.substr(from)});
    const std::string t = token();
    written_[t] = identity_at(blocks(), at);
    (void)send(Message::ai_run(std::uint8_t(ai::Task::Improve)));
    if (wait_for_models)
      start_late_message("the model list",
                         Message::ai_models(AiModelList{std::vector<ai::gemini::Model>{
                             {"gemini-2.5-flash", "Gemini 2.5 Flash"}}}));
    else
      start_late_message("an assistant answer",
                         Message::ai_done({app_.ai.pending ? app_.ai.pending->request : 0,
                                           AiAnswer(" answered " + t + ".")}));
  }

  // The assistant's key removed and put back: a request under way is given up, and its answer may
  // still come, while another request is pending.
  void change_key() {
    (void)send(Message::ai_remove_key());
    app_.ai.stored = std::optional<std::string>("AIzaTest-0123456789.abc_def");
  }

  void add_voice() {
    readthrough::eleven::Voice lib;
    lib.voice_id = "lib" + std::to_string(next_token_);
    lib.name = "Layla";
    lib.public_owner_id = "owner";
    app_.read_through.library = readthrough::Loaded<std::vector<readthrough::eleven::Voice>>{{lib}};
    (void)send(Message::read_add_voice(AddVoice{"ALI", lib.voice_id}));
    start_late_message("a library voice", Message::read_voice_added(VoiceAdded{
                                              "ALI", lib.voice_id, std::string("v" + token())}));
  }

  void start_other_work() {
    switch (roll(4)) {
      case 0: {
        const Task cards = send(Message::toggle_home());
        start_late("start-screen cards", cards);
        if (app_.home) (void)send(Message::toggle_home());
        break;
      }
      case 1:
        test::type(app_, "");
        start_late("an automatic copy", send(Message::autosave_tick()));
        break;
      case 2: {
        const fs::path pdf = b_.dir.path / ("asked" + token() + ".pdf");
        start_late("the PDF export dialog", send(Message::export_now()), pdf);
        (void)send(Message::close_overlays());
        break;
      }
      default: {
        const fs::path file = b_.dir.path / ("asked" + token() + ".vorlan");
        start_late("the save dialog", send(Message::save_as()), file);
      }
    }
  }

  // Composed text goes where a typed key goes: where the key changes nothing, neither does it.
  void compose() {
    const auto before = blocks();
    const auto revision = app_.editor.revision;
    (void)send(test::character("q"));
    // A key that typed over a selection of the same letter reached the page too.
    if (blocks() != before || app_.editor.revision != revision) return;
    (void)send(Message::ime_commit("ک"));
    EXPECT_EQ(blocks(), before) << "composed text reached the page the keys did not";
  }

  // A run from the caret, and its first lines heard: the caret stays where the writer put it.
  void read_aloud() {
    (void)send(Message::close_overlays());
    if (!blocks().empty()) app_.editor.set_focus(std::size_t(roll(int(blocks().size()))), 1, false);
    (void)send(Message::read_aloud());
    (void)send(Message::read_start(1));
    const auto caret = app_.editor.selection;
    for (int i = 0; i < 12 && app_.read_through.session; ++i) {
      recording_->play_all();
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      (void)send(Message::read_poll());
      ASSERT_EQ(app_.editor.selection, caret) << "a spoken line moved the caret";
    }
  }

  void deliver() {
    if (late_.empty()) return;
    const std::size_t k = std::size_t(roll(int(late_.size())));
    Late late = std::move(late_[k]);
    late_.erase(late_.begin() + std::ptrdiff_t(k));
    SCOPED_TRACE(late.what);
    const bool elsewhere = late.document != app_.document_count;
    const Kept kept = Kept::of(app_);
    if (auto message = late.answer()) (void)send(std::move(*message));
    if (!elsewhere) return;
    EXPECT_EQ(Kept::of(app_), kept) << "changed by work started for another document";
    if (late.writes) {
      EXPECT_FALSE(fs::exists(*late.writes)) << *late.writes;
    }
  }

  void check() {
    // Every open panel names the block it was opened on.
    const auto now = named();
    for (std::size_t s = 0; s < now.size(); ++s) {
      if (now[s] < 0) continue;
      EXPECT_EQ(now[s], shown_[s]) << "panel " << s << " follows another block";
    }
    shown_ = now;
    // Every note and comment written from a panel sits on the block that panel showed, and every
    // answer on the block its request asked about.
    for (std::size_t k = 0; k < blocks().size(); ++k) {
      const auto& b = blocks()[k];
      const long id = identity_at(blocks(), k);
      std::vector<std::string_view> texts{b.note, b.text};
      for (const auto& c : b.comments) texts.push_back(c.text);
      for (const auto text : texts) {
        for (std::size_t at = text.find('t'); at != std::string_view::npos;
             at = text.find('t', at + 1)) {
          std::size_t end = at + 1;
          while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
          if (end == at + 1) continue;
          const std::string t(text.substr(at, end - at));
          if (const auto w = written_.find(t); w != written_.end()) {
            EXPECT_EQ(w->second, id) << t << " written to block " << id;
          }
        }
      }
    }
    // The assistant's request holds words asked about, in the document they were asked in.
    if (app_.ai.pending && app_.ai.pending != last_request_) {
      const auto& p = *app_.ai.pending;
      EXPECT_EQ(p.document, app_.document_count);
      EXPECT_TRUE(asked_.contains({p.document, p.text})) << "sent: " << p.text;
    }
    last_request_ = app_.ai.pending;
  }

  test::Booted& b_;
  App& app_;
  std::mt19937 rng_;
  std::vector<fs::path> files_;
  std::vector<Late> late_;
  std::shared_ptr<platform::audio::Recording> recording_ =
      std::make_shared<platform::audio::Recording>();
  std::map<std::string, long> written_;  // token → identity of the block its panel showed
  std::set<std::pair<std::uint64_t, std::string>> asked_;
  std::optional<ai::Pending> last_request_;
  std::array<long, 4> shown_{-1, -1, -1, -1};
  int next_token_ = 1;
  long next_line_ = 90000;
};

TEST(Interleaved, WorkStartedForOneDocumentNeverLandsInAnother) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto b = test::boot_app();
    Interleaving run(*b, seed);
    for (int i = 0; i < 300 && !::testing::Test::HasFailure(); ++i) run.step(i);
  }
}

}  // namespace
}  // namespace vorlan
