// The automation tour, run for real: the built application under the platform this test runs
// on, with a fresh configuration folder, ending by itself after its last step.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/automation/qa.hpp"
#include "app/automation/qa_tour.hpp"
#include "platform/process.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> tour_names() {
  std::vector<std::string> names;
  for (std::uint64_t step = 0; step <= qa::kLastStep; ++step)
    if (auto name = qa::step_shot(step)) names.push_back(*name);
  return names;
}

// Distinct colours in a sparse grid over the columns [x0, x1) of the image.
std::size_t colours(const QImage& image, int x0, int x1) {
  std::set<QRgb> seen;
  for (int y = 0; y < image.height(); y += 7)
    for (int x = x0; x < x1; x += 7) seen.insert(image.pixel(x, y));
  return seen.size();
}

TEST(QaTour, RunsToItsEndAndLeavesEveryScreenshot) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const fs::path dir = fs::path(VORLAN_QA_OUTPUT) /
                       (platform && std::string(platform) == "offscreen" ? "qa" : "qa-gl");
  const fs::path config = fs::path(VORLAN_QA_OUTPUT) / "qa-config" / (platform ? platform : "x");
  std::error_code error;
  fs::remove_all(dir, error);
  fs::remove_all(config, error);
  fs::create_directories(config);
  ::setenv("VORLAN_QA", dir.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

  const auto run =
      platform::process::run({{VORLAN_BINARY}, std::nullopt, std::chrono::minutes(3), {}});
  ASSERT_TRUE(run) << platform::process::message(run.error());
  EXPECT_EQ(run->exit_code, 0) << run->err;
  EXPECT_NE(run->out.find("QA screenshots in " + dir.string()), std::string::npos) << run->out;
  EXPECT_FALSE(fs::exists(config / "vorlan" / "prefs.txt"))
      << "an automation run keeps no preferences";

  const auto names = tour_names();
  ASSERT_EQ(names.size(), 73u);
  ASSERT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  // What each screenshot had to show, checked by the tour when it was taken.
  std::ifstream states(dir / qa::kStatesFile);
  std::vector<std::string> lines;
  for (std::string line; std::getline(states, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(lines[i].starts_with(names[i] + "\t")) << lines[i];
    EXPECT_TRUE(lines[i].ends_with("\theld")) << lines[i];
  }

  // Each screenshot's window passed the layout check the screen tests run.
  std::ifstream layout(dir / qa::kLayoutFile);
  std::size_t checked = 0;
  for (std::string line; std::getline(layout, line);) {
    if (line.ends_with("\tchecked"))
      ++checked;
    else
      ADD_FAILURE() << "layout: " << line;
  }
  EXPECT_EQ(checked, names.size());

  // The tour sets its window's sizes itself: the offscreen and the OpenGL runs photograph each
  // state at the same size.
  const auto sized = [](toolkit::Size s) { return QSize(int(s.width), int(s.height)); };
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const QImage image(QString::fromStdString((dir / (name + ".png")).string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), sized(name == "31-focus-mode" ? qa::kFocusWindow : qa::kTourWindow))
        << "the window size";
    EXPECT_GE(image.width(), 800);
    const int w = image.width();
    EXPECT_GT(colours(image, 0, w), 8u) << "a drawn window, not a blank one";
    // The rail stands at one edge and the pages beside it (the rail at the right in Urdu): ink
    // on either side of the rail's edge, and across the middle where the pages are.
    EXPECT_GT(colours(image, 0, w / 5), 3u) << "the left edge";
    EXPECT_GT(colours(image, w - w / 5, w), 3u) << "the right edge";
    EXPECT_GT(colours(image, w / 3, 2 * w / 3), 3u) << "the middle";
  }
}

}  // namespace
}  // namespace vorlan
