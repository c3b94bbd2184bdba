// The default styles of widgets given none.
#include <toolkit/style.hpp>
#include <toolkit/theme.hpp>

#include <gtest/gtest.h>

namespace toolkit {
namespace {

// Runs the default style through both themes and compares statuses with one another: focused and
// hovered against active by border colour, disabled against active by text colour. Just two
// colours are pinned to the palette, the focused border and the active text; the rest need only
// differ, so a theme can change its shades freely.
TEST(DefaultTextInput, StatusesAreToldApartAndTextStaysReadable) {
  using K = TextInputStatus::Kind;
  for (const Theme& t : {Theme::light(), Theme::dark()}) {
    // Names the theme in a failure, since both themes pass through the same checks.
    SCOPED_TRACE(t.name);
    const TextInputStyle active = default_text_input(t, {K::Active});
    const TextInputStyle focused = default_text_input(t, {K::Focused, true});
    const TextInputStyle disabled = default_text_input(t, {K::Disabled});
    EXPECT_EQ(focused.border.color, t.palette.primary);
    EXPECT_NE(active.border.color, focused.border.color);
    EXPECT_NE(default_text_input(t, {K::Hovered}).border.color, active.border.color);
    EXPECT_NE(disabled.value, active.value);
    EXPECT_GT(active.border.width, 0);
    // Value, placeholder and selection all differ from the background.
    const Color bg = std::get<Color>(active.background);
    EXPECT_EQ(active.value, t.palette.text);
    EXPECT_NE(active.placeholder, bg);
    EXPECT_NE(active.selection, bg);
    EXPECT_NE(active.placeholder, active.value);
  }
}

}  // namespace
}  // namespace toolkit
