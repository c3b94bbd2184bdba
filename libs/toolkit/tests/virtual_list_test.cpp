// A list that builds only the rows in sight keeps the height of all its rows.
#include <toolkit/element.hpp>
#include <toolkit/virtual_list.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace toolkit {
namespace {

TEST(VirtualList, RowsMeetingTheWindow) {
  const std::vector<float> pitches{10, 20, 30, 40};  // tops 0, 10, 30, 60; end 100
  struct Case {
    float from, to;
    RowWindow expected;
  };
  const Case cases[] = {
      {0, 100, {0, 4, 0, 0}},      // everything
      {15, 35, {1, 3, 10, 40}},    // rows 1 and 2 only
      {10, 10, {0, 2, 0, 70}},     // an edge touches both rows beside it
      {-50, -1, {0, 0, 0, 100}},   // above the list
      {101, 300, {4, 4, 100, 0}},  // past its end
  };
  const std::vector<double> tops{0, 10, 30, 60, 100};  // the same rows, by their tops
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
    EXPECT_EQ(rows_within(pitches, c.from, c.to), c.expected);
    EXPECT_EQ(rows_within_tops(tops, c.from, c.to), c.expected);
  }
  EXPECT_EQ(rows_within({}, 0, 10), (RowWindow{}));
  EXPECT_EQ(rows_within_tops({}, 0, 10), (RowWindow{}));
  EXPECT_EQ(rows_within_tops(std::vector<double>{0}, 0, 10), (RowWindow{}));
}

TEST(VirtualList, BuildsOnlyTheRowsInSightBetweenSpacesOfTheRest) {
  const std::vector<float> pitches(1000, 50);  // 50,000 high
  std::vector<std::size_t> built;
  const auto children =
      virtual_rows(pitches, 10000, 400, 100, [&](std::size_t i, std::vector<Element>& out) {
        built.push_back(i);
        out.push_back(space(Fill, Fixed(50)));
      });
  // 9,900..10,500 in sight: rows 197 (ending at 9,900) to 210 (starting at 10,500).
  ASSERT_EQ(built.size(), 14u);
  EXPECT_EQ(built.front(), 197u);
  EXPECT_EQ(built.back(), 210u);
  ASSERT_EQ(children.size(), built.size() + 2);
  float total = 0;
  for (const auto& child : children) total += height_of(child).value;
  EXPECT_EQ(total, 50000);
}

}  // namespace
}  // namespace toolkit
