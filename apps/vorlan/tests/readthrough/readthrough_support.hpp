#pragma once
// A booted application whose read-through plays into a recording output and talks to a given
// speech-service endpoint, with a small script of two scenes and three voices; and helpers that
// look into element trees.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <vorlan_core/script.hpp>

#include "../support/app_support.hpp"
#include "platform/audio.hpp"
#include "readthrough/store.hpp"

namespace vorlan::test {

inline const std::string kSpeechKey = "sk_test_0123456789abcdef";

// Blocks 0 to 7: a heading, an action, ALI and his line, SARA and hers, a second heading and
// its action. Spoken from block 0: HOUSE. DAY., Rain falls., Hello there., Hi., ROAD. NIGHT.,
// Cars pass.
inline vorlan_core::script::Script spoken_scenes() {
  using K = vorlan_core::element::ElementKind;
  vorlan_core::script::Script s;
  const std::pair<K, const char*> blocks[] = {
      {K::SceneHeading, "INT. HOUSE - DAY"},  {K::Action, "Rain falls."}, {K::Character, "ALI"},
      {K::Dialogue, "Hello there."},          {K::Character, "SARA"},     {K::Dialogue, "Hi."},
      {K::SceneHeading, "EXT. ROAD - NIGHT"}, {K::Action, "Cars pass."},
  };
  for (const auto& [kind, text] : blocks) {
    vorlan_core::script::Block b;
    b.kind = kind;
    b.text = text;
    s.blocks.push_back(std::move(b));
  }
  return s;
}

inline readthrough::eleven::Voice speech_voice(std::string id, std::string name,
                                               std::optional<std::string> preview = {}) {
  readthrough::eleven::Voice v;
  v.voice_id = std::move(id);
  v.name = std::move(name);
  v.category = "premade";
  v.gender = "female";
  v.description = "warm";
  v.preview_url = std::move(preview);
  return v;
}

struct ReadRig {
  std::unique_ptr<Booted> booted = boot_app();
  App& app = booted->app;
  std::shared_ptr<platform::audio::Recording> recording =
      std::make_shared<platform::audio::Recording>();
  TempDir cache;
  std::size_t scrolls = 0;  // scroll tasks on "pages" seen while polling

  explicit ReadRig(const readthrough::eleven::Endpoint& endpoint) {
    app.set_document(spoken_scenes(), std::nullopt, std::nullopt);
    auto& rt = app.read_through;
    rt.endpoint = endpoint;
    auto services = readthrough::player::Services::system(endpoint);
    services.open_output =
        [r = recording]() -> std::expected<std::unique_ptr<platform::audio::Output>, std::string> {
      return std::make_unique<platform::audio::RecordingOutput>(r);
    };
    services.cache = readthrough::store::Cache{cache.path};
    services.busy_retry = std::chrono::milliseconds(10);
    rt.services = std::move(services);
    rt.key_state = readthrough::Key{true, kSpeechKey};
  }

  // The account voices narr, ali and sara; narr reads for the narrator, ALI and SARA have theirs.
  void voices(std::optional<std::string> preview = {}) {
    app.update(Message::read_voices(std::vector{speech_voice("narr", "Nadia"),
                                                speech_voice("ali", "Asad", preview),
                                                speech_voice("sara", "Sana")}));
    app.update(Message::read_set_narrator(std::string("narr")));
    app.update(Message::read_set_voice(CharacterVoice{"ali", "ALI"}));
    app.update(Message::read_set_voice(CharacterVoice{"sara", "SARA"}));
  }

  // Prepares a run at the block and starts it, to the end of its scene or of the script.
  void start(std::size_t block, bool to_end) {
    app.editor.set_focus(block, 0, false);
    run(app.update(Message::read_aloud()));
    run(app.update(Message::read_start(to_end ? 1 : 0)));
  }

  // Performs a task here: background requests run on this thread and their messages go back
  // through update; scroll tasks are counted.
  void run(Task task) {
    if (auto* batch = std::get_if<Task::Batch>(&task.value)) {
      for (auto& t : batch->tasks) run(std::move(t));
    } else if (auto* thread = std::get_if<Task::Thread>(&task.value)) {
      run(app.update((*thread->work)()));
    } else if (auto* send = std::get_if<Task::Send>(&task.value)) {
      run(app.update(std::move(send->message)));
    } else if (auto* widget = std::get_if<Task::Widget>(&task.value)) {
      if (const auto* to = std::get_if<toolkit::op::ScrollTo>(&widget->op); to && to->id == "pages")
        ++scrolls;
    }
  }

  // Polls every few milliseconds, playing what is queued unless `play` is false, until `done`.
  template <class Done>
  bool poll_until(Done done, bool play = true) {
    for (int i = 0; i < 1500; ++i) {
      run(app.update(Message::read_poll()));
      if (done()) return true;
      if (play) recording->play_all();
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    ADD_FAILURE() << "the run did not get there";
    return false;
  }

  const readthrough::Session& session() const { return *app.read_through.session; }
  std::optional<std::size_t> current() const {
    const auto* p = std::get_if<readthrough::Playing>(&session().state);
    return p ? p->current : std::nullopt;
  }
};

// Every element of a tree, depth first.
template <class F>
void walk(const toolkit::Element& e, const F& f) {
  f(e);
  for (const auto& c : e.children) walk(c, f);
}

// The texts of a tree, each text element's spans joined.
inline std::vector<std::string> texts(const toolkit::Element& root) {
  std::vector<std::string> out;
  walk(root, [&](const toolkit::Element& e) {
    if (const auto* t = std::get_if<toolkit::TextData>(&e.props)) {
      std::string joined;
      for (const auto& s : t->spans) joined += s.text;
      out.push_back(std::move(joined));
    }
  });
  return out;
}

inline bool shows(const toolkit::Element& root, std::string_view text) {
  for (const auto& t : texts(root))
    if (t.find(text) != std::string::npos) return true;
  return false;
}

// The messages of the tree's enabled buttons, in tree order.
inline std::vector<Message> presses(const toolkit::Element& root) {
  std::vector<Message> out;
  walk(root, [&](const toolkit::Element& e) {
    if (const auto* b = std::get_if<toolkit::ButtonProps>(&e.props); b && b->on_press)
      if (const auto* m = std::any_cast<Message>(&*b->on_press)) out.push_back(*m);
  });
  return out;
}

inline std::size_t count_tag(const std::vector<Message>& messages, Message::Tag tag) {
  return std::ranges::count_if(messages, [tag](const Message& m) { return m.tag == tag; });
}

}  // namespace vorlan::test
