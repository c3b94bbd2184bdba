/*
 * Checks that faux_bold is true for a font flagged as synthetic bold or set to a wght of 600 or
 * more, and false otherwise.
 */
#include <vorlan_layout/faux_bold.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace vorlan_layout::typeset {
namespace {

TEST(FauxBold, SynthesisOrABoldWeightAxis) {
  struct Case {
    bool synthetic;
    const char* variations;
    bool expected;
  };
  // 599.5 and 600 pin the limit, and 700 on the wdth axis does not count.
  const Case cases[] = {
      {false, "", false},           {true, "", true},
      {false, "wght=700", true},    {false, "wdth=100,wght=600", true},
      {false, "wght=599.5", false}, {false, "wdth=700", false},
      {false, "wght=", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variations);
    auto font = std::make_shared<RunFont>();
    font->synthetic_bold = c.synthetic;
    font->variations = c.variations;
    typeset::Run run;
    run.font = font;
    EXPECT_EQ(faux_bold(run), c.expected);
  }
  // A default run has no font, which must read as not bold.
  EXPECT_FALSE(faux_bold(typeset::Run{}));
}

}  // namespace
}  // namespace vorlan_layout::typeset
