// The automation mode headless: the folder it needs, the rhythm of its ticks, and the whole
// tour through App::update without a window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include <vorlan_formats/fountain.hpp>
#include "app_support.hpp"

#include "qa_tour.hpp"
#include "startup.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

// Sets a variable for a scope. The end of the scope unsets it and does not bring back an earlier
// value. Only the pointer to the name is kept, so the name must outlive the object, as the
// literals used here do.
struct Env {
  Env(const char* name, const std::string& value) : name(name) { ::setenv(name, value.c_str(), 1); }
  ~Env() { ::unsetenv(name); }
  const char* name;
};

TEST(QaMode, TheFolderIsMadeOrTheRunIsAnOrdinaryOne) {
  test::TempDir tmp;
  {
    const Env qa("VORLAN_QA", (tmp.path / "a" / "b").string());
    const auto made = qa::Qa::from_env();
    ASSERT_TRUE(made);
    EXPECT_TRUE(fs::is_directory(tmp.path / "a" / "b"));
    EXPECT_EQ(made->step, 0u);
    EXPECT_FALSE(made->pending_shot);
  }
  std::ofstream(tmp.path / "file") << "x";
  {
    // No folder can be made beneath a plain file, so this path has to fail.
    const Env qa("VORLAN_QA", (tmp.path / "file" / "inside").string());
    EXPECT_FALSE(qa::Qa::from_env());
  }
  {
    const Env qa("VORLAN_QA", "");
    EXPECT_FALSE(qa::Qa::from_env());
  }
  // The scopes above have unset the variable by now, so this is the case of no variable, not of an
  // empty one.
  EXPECT_FALSE(qa::Qa::from_env());
}

TEST(QaMode, TheScreenshotNamesAreDistinct) {
  std::vector<std::string> names;
  // Goes five steps past the last one, so a name given there would show up in the count.
  for (std::uint64_t step = 0; step <= qa::kLastStep + 5; ++step)
    if (auto name = qa::step_shot(step)) names.push_back(*name);
  EXPECT_EQ(names.size(), 73u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  // Several shots may share a number, so only the whole name has to be unique.
  const auto numbered = [&](std::string_view prefix) {
    return std::ranges::count_if(names, [&](const auto& n) { return n.starts_with(prefix); });
  };
  EXPECT_EQ(numbered("53-"), 2);
  EXPECT_EQ(numbered("04-"), 3);
}

// Ticks the tour as the window's timer would, answering each screenshot request at once.
TEST(QaMode, TheWholeTourRunsThroughUpdateAndEndsByClosingTheWindow) {
  auto booted = test::boot_app();
  App& app = booted->app;
  test::TempDir shots;
  app.set_document(vorlan_formats::fountain::parse(sample_script()), std::nullopt, std::nullopt);
  app.qa = qa::Qa{};
  app.qa->dir = shots.path;
  app.viewport_width = 1100;
  app.viewport_height = 800;

  std::size_t tick = 0, first_shot_tick = 0, shots_taken = 0;
  bool closed = false;
  const std::string typed_before = app.editor.script.blocks.at(1).text;
  // The limit ends the loop if the tour never closes the window, and closed then fails the test.
  while (tick < 400 && !closed) {
    ++tick;
    Task task = app.update(Message::qa_tick());
    if (const auto* shot = task.get<Task::Screenshot>()) {
      // Ticks count from 1, so zero can stand for no shot yet.
      if (!first_shot_tick) first_shot_tick = tick;
      ++shots_taken;
      // A small stand-in for the window image.
      (void)app.update(
          shot->then(toolkit::Picture::from_rgba(2, 2, std::vector<std::uint8_t>(16, 200))));
    }
    // Looked at on every tick, since the close request is what ends the loop in the normal case.
    if (const auto* window = task.get<Task::Window>())
      closed = window->op == toolkit::WindowOp::Close;
  }
  EXPECT_TRUE(closed);
  EXPECT_EQ(first_shot_tick, 6u) << "four idle ticks, step 4, then the capture";
  EXPECT_EQ(shots_taken, 73u);
  EXPECT_TRUE(fs::exists(shots.path / "01-start.png"));
  EXPECT_TRUE(fs::exists(shots.path / "70-scene-list.png"));
  EXPECT_NE(app.editor.script.blocks.at(1).text, typed_before) << "the tour typed on the page";
}

}  // namespace
}  // namespace vorlan
