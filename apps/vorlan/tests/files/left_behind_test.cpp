// A long plain script replaced by another document: nothing of it is freed by the frame that
// replaces it. Its blocks and paragraphs are freed on a worker, and the Pango layouts that only
// this thread may free come back to it, freed a share a shaping and a share an idle tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <vorlan_formats/fountain.hpp>
#include <vorlan_layout/released.hpp>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "files/released_layouts.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;
namespace typeset = vorlan_layout::typeset;

// Long enough to be freed elsewhere: 2,400 blocks, each text its own.
vorlan_core::script::Script long_script() {
  vorlan_core::script::Script script;
  for (int scene = 0; scene < 600; ++scene) {
    const std::string n = std::to_string(scene);
    script.blocks.push_back(vorlan_core::script::Block::make(K::SceneHeading, "INT. HALL " + n));
    script.blocks.push_back(
        vorlan_core::script::Block::make(K::Action, "The lamps go out one by one in hall " + n));
    script.blocks.push_back(vorlan_core::script::Block::make(K::Character, "NOOR"));
    script.blocks.push_back(
        vorlan_core::script::Block::make(K::Dialogue, "Count them again, " + n + " times."));
  }
  return script;
}

// The work a task hands to the thread pool, each on a thread of its own as a worker runs it; its
// answers.
void run_workers(const Task& task, std::vector<Message>& answers) {
  if (const auto* batch = task.get<Task::Batch>()) {
    for (const auto& t : batch->tasks) run_workers(t, answers);
  } else if (const auto* perform = task.get<Task::Perform>()) {
    std::optional<Message> answer;
    std::thread([&] { answer = perform->work(); }).join();
    if (answer) answers.push_back(std::move(*answer));
  }
}

TEST(LeftBehind, ALongScriptReplacedIsFreedElsewhereItsLayoutsAShareAtATime) {
  const std::vector<std::pair<const char*, std::function<Message(const std::filesystem::path&)>>>
      replacements{
          {"a short file opened", [](const auto& file) { return Message::opened(file); }},
          {"a new script", [](const auto&) { return Message::new_script(); }},
          {"a new script from a template",
           [](const auto&) { return Message::new_from_template(1); }},
      };
  for (const auto& [name, replacement] : replacements) {
    SCOPED_TRACE(name);
    auto b = test::boot_app();
    App& app = b->app;
    const auto short_file = b->dir.path / "short.fountain";
    test::write_file(short_file, "INT. KITCHEN - DAY\n\nShe waits.\n");
    app.close_overlays();
    app.new_script_open = false;
    app.set_document(long_script(), std::nullopt, std::nullopt);
    ASSERT_GE(app.document.shaped.size(), 2400u);
    std::vector<std::weak_ptr<const typeset::Shaped>> paragraphs(app.document.shaped.begin(),
                                                                 app.document.shaped.end());
    // The Pango layouts of its paragraphs, each paragraph once (the cues are one paragraph).
    std::set<const typeset::Shaped*> distinct;
    std::size_t layouts = 0;
    for (const auto& shaped : app.document.shaped)
      if (shaped && distinct.insert(shaped.get()).second) layouts += shaped->layout.pieces.size();
    const auto freed = [&] {
      return std::ranges::count_if(paragraphs, &std::weak_ptr<const typeset::Shaped>::expired);
    };
    auto& typesetter = *app.typesetter;
    // The script an automatic copy was written from, as the copy keeps it.
    app.auto_copy.script = std::make_shared<vorlan_core::script::Script>(app.editor.script);
    const std::weak_ptr<const vorlan_core::script::Script> copied = app.auto_copy.script;

    const std::uint64_t before = app.document_count;
    const Task swap = app.update(replacement(short_file));
    ASSERT_NE(app.document_count, before);
    EXPECT_EQ(freed(), 0) << "nothing of it freed by the frame that replaced it";
    EXPECT_FALSE(copied.expired());
    EXPECT_EQ(typeset::released_waiting(typesetter), 0u);

    std::vector<Message> answers;
    run_workers(swap, answers);
    EXPECT_EQ(std::size_t(freed()), paragraphs.size()) << "all freed on the worker";
    EXPECT_TRUE(copied.expired());
    const std::size_t waiting = typeset::released_waiting(typesetter);
    EXPECT_EQ(waiting, layouts) << "every layout handed back to this thread";

    // A key: each of its shapings and passes frees no more than a share.
    const std::uint64_t shaped = typesetter.shaped_count;
    (void)app.update(test::character("x"));
    const std::uint64_t shapings = typesetter.shaped_count - shaped;
    EXPECT_GE(shapings, 1u);
    const std::size_t after_key = typeset::released_waiting(typesetter);
    EXPECT_LE(waiting - after_key, (shapings + 2) * typeset::kFreedAtWork);

    // The worker's answer is the idle tick, which comes again while any wait.
    ASSERT_TRUE(std::ranges::any_of(
        answers, [](const Message& m) { return m.tag == Message::Tag::LayOutAhead; }));
    std::size_t ticks = 0;
    while (files::frees_released(app) && ticks < 10000) {
      const std::size_t was = typeset::released_waiting(typesetter);
      (void)app.update(Message::lay_out_ahead(app.document_count));
      ASSERT_LE(was - typeset::released_waiting(typesetter), files::kFreedPerTick);
      ++ticks;
    }
    EXPECT_EQ(typeset::released_waiting(typesetter), 0u);
    EXPECT_GE(ticks, after_key / files::kFreedPerTick);
  }
}

}  // namespace
}  // namespace vorlan
