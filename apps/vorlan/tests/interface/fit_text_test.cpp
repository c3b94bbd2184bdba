// Lines of parts fitted to a width, measured as the interface sets them.
#include "interface/fit_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ui_support.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {
namespace {

TEST(FitParts, ClosesUpThenLeavesOutWholePartsAndNeverEndsInASeparator) {
  test::qt_app();
  const std::vector<std::string> parts{"Open now", "12,345 words", "Fountain"};
  const auto steps = separator_steps("   \u00B7   ", 2);
  ASSERT_EQ(steps, (std::vector<std::string>{"  \u00B7  ", " \u00B7 ", "\u2009\u00B7\u2009"}));
  auto width = [](const std::string& text) { return ui::line_width(text, false, 11) + 0.5f; };
  struct Case {
    std::string name;
    float width;
    std::size_t keep;
    std::string expected;
  };
  const Case cases[] = {
      {"all at the widest", std::numeric_limits<float>::infinity(), 1,
       "Open now  \u00B7  12,345 words  \u00B7  Fountain"},
      {"closed up", width("Open now \u00B7 12,345 words \u00B7 Fountain"), 1,
       "Open now \u00B7 12,345 words \u00B7 Fountain"},
      {"thin spaces", width("Open now\u2009\u00B7\u200912,345 words\u2009\u00B7\u2009Fountain"), 1,
       "Open now\u2009\u00B7\u200912,345 words\u2009\u00B7\u2009Fountain"},
      {"the last left out whole", width("Open now  \u00B7  12,345 words"), 1,
       "Open now  \u00B7  12,345 words"},
      {"two left out", width("Open now  \u00B7  12,3"), 1, "Open now"},
      // Kept parts cut where the cut would fall just after the mark: it ends before it.
      {"cut before the mark", width("Open now  \u00B7\u2026"), 2, "Open now\u2026"},
      {"the first cut", width("Open\u2026"), 1, "Open\u2026"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fit_parts(parts, steps, false, 11, c.width, c.keep), c.expected);
  }
  // Urdu takes its own mark through the same steps.
  EXPECT_EQ(separator_steps("  |  ", 1), (std::vector<std::string>{" | ", "\u2009|\u2009"}));
}

}  // namespace
}  // namespace vorlan::view
