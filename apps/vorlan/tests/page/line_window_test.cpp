// The open document keeps Pango's lines only for the pages near the view: whatever a query asks of
// the others (the page of a block, a caret, the boxes of a find hit, a click) is answered as a
// layout that keeps them all answers it, wherever the view has been.
#include <gtest/gtest.h>

#include <random>

#include <vorlan_layout/fonts.hpp>
#include <vorlan_layout/typeset.hpp>

#include "../support/app_support.hpp"
#include "../support/real_content.hpp"

namespace vorlan {
namespace {

namespace typeset = vorlan_layout::typeset;

void scroll_to_page(App& app, std::size_t page) {
  toolkit::Viewport vp;
  vp.bounds = {0, 0, app.viewport_width, app.viewport_height};
  vp.content = {app.viewport_width, 32 + app.page_pitch() * float(app.page_slots.size())};
  vp.offset = {0, app.page_pitch() * float(page)};
  (void)app.update(Message::pages_scrolled(vp));
}

TEST(LineWindow, QueriesAnswerAsTheWholeLayoutDoes) {
  auto b = test::boot_app();
  App& app = b->app;
  app.set_document(test::feature_length_script(), std::nullopt, std::nullopt);
  typeset::Typesetter whole_setter(vorlan_layout::fonts::font_context(app.fonts_dir), {});
  const typeset::Document whole = whole_setter.typeset(app.editor.script);
  ASSERT_GT(whole.pages.size(), 60u);
  ASSERT_EQ(app.document.pages, whole.pages);

  (void)app.update(Message::open_find(false));
  (void)app.update(Message::find_input("the"));
  ASSERT_TRUE(app.find);
  const auto matches = app.find->matches;
  ASSERT_GT(matches.size(), 100u);

  const auto& blocks = app.editor.script.blocks;
  std::mt19937 rng(64);
  // The view in the middle, at the end, then back at the start: each time the pages far from it
  // are laid aside again, those queried the last time among them.
  for (const std::size_t page : {std::size_t(40), whole.pages.size() - 1, std::size_t(0)}) {
    SCOPED_TRACE(page);
    scroll_to_page(app, page);
    EXPECT_LE(app.line_window.first, page);
    EXPECT_GT(app.line_window.end, page);
    for (int i = 0; i < 300; ++i) {
      const std::size_t block = rng() % blocks.size();
      const std::size_t offset = rng() % (blocks[block].text.size() + 1);
      EXPECT_EQ(app.document.first_page_of(block), whole.first_page_of(block));
      const auto caret = app.document.caret(block, offset);
      EXPECT_EQ(caret, whole.caret(block, offset));
      if (!caret) continue;
      const float y = (caret->top + caret->bottom) / 2;
      EXPECT_EQ(app.document.hit(caret->page, caret->x + 3, y),
                whole.hit(caret->page, caret->x + 3, y));
      EXPECT_EQ(app.document.word_at(caret->page, caret->x + 3, y),
                whole.word_at(caret->page, caret->x + 3, y));
    }
    for (std::size_t i = 0; i < matches.size(); i += 1 + rng() % 7) {
      const auto& m = matches[i];
      EXPECT_EQ(app.document.selection_rects(m.block, m.start, m.block, m.end),
                whole.selection_rects(m.block, m.start, m.block, m.end));
    }
  }
}

}  // namespace
}  // namespace vorlan
