// The automation mode headless: the folder it needs, the rhythm of its ticks, and the whole
// tour through App::update without a window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ranges>
#include <set>

#include <vorlan_formats/fountain.hpp>
#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"

#include "app/automation/qa_tour.hpp"
#include "app/startup.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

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
    const Env qa("VORLAN_QA", (tmp.path / "file" / "inside").string());
    EXPECT_FALSE(qa::Qa::from_env());
  }
  {
    const Env qa("VORLAN_QA", "");
    EXPECT_FALSE(qa::Qa::from_env());
  }
  EXPECT_FALSE(qa::Qa::from_env());
}

TEST(QaMode, TheScreenshotNamesAreDistinct) {
  std::vector<std::string> names;
  for (std::uint64_t step = 0; step <= qa::kLastStep + 5; ++step)
    if (auto name = qa::step_shot(step)) names.push_back(*name);
  EXPECT_EQ(names.size(), 73u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  const auto numbered = [&](std::string_view prefix) {
    return std::ranges::count_if(names, [&](const auto& n) { return n.starts_with(prefix); });
  };
  EXPECT_EQ(numbered("53-"), 2);
  EXPECT_EQ(numbered("04-"), 3);
}

struct Tour {
  std::size_t first_shot_tick = 0, shots = 0;
  bool closed = false;
};

// Ticks the tour as the window's timer would, answering each screenshot request at once.
Tour run_tour(App& app, const fs::path& dir) {
  test::qt_app();  // each screenshot's window is drawn again for the layout check
  app.qa = qa::Qa{};
  app.qa->dir = dir;
  app.viewport_width = 1100;
  app.viewport_height = 800;
  // The check boot started never answers here; the tour's own check stands in for it.
  app.update_status = {};
  Tour tour;
  for (std::size_t tick = 1; tick <= 400 && !tour.closed; ++tick) {
    Task task = app.update(Message::qa_tick());
    if (const auto* shot = task.get<Task::Screenshot>()) {
      if (!tour.first_shot_tick) tour.first_shot_tick = tick;
      ++tour.shots;
      // A small stand-in for the window image.
      (void)app.update(
          shot->then(toolkit::Picture::from_rgba(2, 2, std::vector<std::uint8_t>(16, 200))));
    }
    if (const auto* window = task.get<Task::Window>())
      tour.closed = window->op == toolkit::WindowOp::Close;
  }
  return tour;
}

// Each line of states.txt split at its tabs.
std::vector<std::vector<std::string>> states(const fs::path& dir) {
  std::vector<std::vector<std::string>> lines;
  std::ifstream in(dir / qa::kStatesFile);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    for (auto part : std::views::split(line, '\t')) fields.emplace_back(part.begin(), part.end());
    lines.push_back(std::move(fields));
  }
  return lines;
}

TEST(QaMode, TheWholeTourRunsThroughUpdateAndEndsByClosingTheWindow) {
  auto booted = test::boot_app();
  App& app = booted->app;
  test::TempDir shots;
  app.set_document(vorlan_formats::fountain::parse(sample_script()), std::nullopt, std::nullopt);
  const std::string typed_before = app.editor.script.blocks.at(1).text;
  const Tour tour = run_tour(app, shots.path);
  EXPECT_TRUE(tour.closed);
  EXPECT_EQ(tour.first_shot_tick, 6u) << "four idle ticks, step 4, then the capture";
  EXPECT_EQ(tour.shots, 73u);
  EXPECT_TRUE(fs::exists(shots.path / "01-start.png"));
  EXPECT_TRUE(fs::exists(shots.path / "70-scene-list.png"));
  EXPECT_NE(app.editor.script.blocks.at(1).text, typed_before) << "the tour typed on the page";

  // Every screenshot showed the state it names, one line each, in the tour's order.
  const auto lines = states(shots.path);
  ASSERT_EQ(lines.size(), 73u);
  std::size_t n = 0;
  for (std::uint64_t step = 0; step <= qa::kLastStep; ++step) {
    const auto name = qa::step_shot(step);
    if (!name) continue;
    const auto& line = lines.at(n++);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0], *name);
    EXPECT_FALSE(line[1].empty());
    EXPECT_EQ(line[2], "held") << line[0] << ": " << line[1];
  }
  // Each screenshot's window went through the layout check.
  std::ifstream layout(shots.path / qa::kLayoutFile);
  std::size_t checked = 0;
  for (std::string line; std::getline(layout, line);) checked += line.ends_with("\tchecked");
  EXPECT_EQ(checked, 73u);

  // The update check at About never left the machine.
  EXPECT_EQ(app.update_status.kind, UpdateStatus::Kind::Failed);
}

// A script without what the steps need: the tour still ends, and says which screenshots are wrong.
TEST(QaMode, AScriptWithoutTheTourCastFailsItsStates) {
  auto booted = test::boot_app();
  App& app = booted->app;
  test::TempDir shots;
  std::string text(sample_script());
  for (const auto& [from, to] : {std::pair{"AHMED", "BILAL"}, {"ZARA", "SAIRA"}})
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from))
      text.replace(at, std::string_view(from).size(), to);
  app.set_document(vorlan_formats::fountain::parse(text), std::nullopt, std::nullopt);
  EXPECT_TRUE(run_tour(app, shots.path).closed);
  std::set<std::string> failed;
  for (const auto& line : states(shots.path))
    if (line.size() == 3 && line[2] == "failed") failed.insert(line[0]);
  for (const char* name : {"12-autocomplete-character", "13-accepted-character", "41-rename"})
    EXPECT_TRUE(failed.contains(name)) << name;
  EXPECT_FALSE(failed.contains("01-start"));
}

}  // namespace
}  // namespace vorlan
