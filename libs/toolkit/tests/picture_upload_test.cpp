// The rows a texture needs to catch up with a picture.
#include <toolkit/picture_upload.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace toolkit {

// gtest finds this through argument-dependent lookup, so it has to stay in toolkit, outside the
// unnamed namespace; a failed comparison then prints, for example, "ranges 40..50 90..100".
inline void PrintTo(const UploadPlan& p, std::ostream* os) {
  *os << (p.whole ? "whole" : "ranges");
  for (const RowSpan& r : p.rows) *os << " " << r.start << ".." << r.end;
}

namespace {

// A 100-row picture at version 9 whose history covers changes above 4.
Pixels picture() {
  Pixels px;
  px.width = 2;
  px.height = 100;
  px.rgba.resize(2 * 100 * 4);
  px.version = 9;
  px.floor = 4;
  // Each entry is version, start row, end row, the end exclusive. 90..120 overruns the 100 rows
  // and 30..30 is empty, to exercise clipping and dropping.
  px.history = {{5, 0, 10}, {7, 40, 50}, {8, 40, 50}, {9, 90, 120}, {9, 30, 30}};
  return px;
}

const UploadPlan kWhole{true, {{0, 100}}};

struct Case {
  std::string_view name;
  // Outranks `uploaded`: the first case passes 9, the picture's own version, and still expects
  // every row.
  bool fresh;
  std::uint64_t uploaded;
  UploadPlan expected;
};

// With 7 uploaded, entries 8 and 9 are newer: 40..50 stays, 90..120 becomes 90..100, 30..30 goes.
const Case kCases[] = {
    {"a fresh texture takes every row", true, 9, kWhole},
    {"a fresh texture with an empty history still takes every row", true, 0, kWhole},
    {"the same version sends nothing", false, 9, {}},
    {"a later version than the picture's (picture replaced)", false, 12, kWhole},
    {"below the floor the history no longer reaches back", false, 3, kWhole},
    {"at the floor every kept range is sent, repeats in order, cut to the height",
     false,
     4,
     {false, {{0, 10}, {40, 50}, {40, 50}, {90, 100}}}},
    {"only ranges newer than the texture", false, 7, {false, {{40, 50}, {90, 100}}}},
    {"empty ranges are dropped", false, 8, {false, {{90, 100}}}},
};

TEST(PictureUpload, RowsToSend) {
  const Pixels px = picture();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plan_upload(px, c.fresh, c.uploaded), c.expected);
  }
  // The copy keeps floor 4, so 9 against version 10 is neither current nor too old.
  Pixels none = px;
  none.history.clear();
  none.version = 10;
  EXPECT_EQ(plan_upload(none, false, 9), UploadPlan{});  // newer, but no range to send
}

}  // namespace
}  // namespace toolkit
