// The page view in the whole window offscreen: a 120-page feature script and an Urdu drama at
// zoom 0.5, 1 and 2, under the English and the Urdu interface, in the three themes. The software
// path paints the page pictures: the pixel checks find page ink where the page's rows are.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "app/window/window.hpp"
#include "interface/theme/theme.hpp"
#include "page/page_geometry.hpp"
#include "page_fixtures.hpp"
#include "page_input_support.hpp"

namespace vorlan {
namespace {

constexpr int kWidth = 1360, kHeight = 880;

// Feeds the scroll reports of the built view back to the application until they settle.
void settle(App& app, toolkit::UserInterface& ui) {
  for (int round = 0; round < 4; ++round) {
    ui.rebuild(app.view());
    ui.dispatch(toolkit::event::HoverRefresh{});
    bool any = false;
    for (auto& m : ui.take_messages()) {
      auto message = std::any_cast<Message>(std::move(m));
      if (message.tag != Message::Tag::PagesScrolled) continue;
      app.update(std::move(message));
      any = true;
    }
    if (!any) break;
  }
}

struct Shot {
  QImage image;
  toolkit::Rect page;  // the page shown at the top of the viewport, in window pixels
};

Shot shoot(App& app, std::size_t page) {
  toolkit::UserInterface ui(test::text_defaults());
  ui.resize({float(kWidth), float(kHeight)});
  settle(app, ui);
  const float scroll = float(page) * app.page_pitch();
  ui.operate(toolkit::op::ScrollTo{"pages", std::nullopt, scroll});
  settle(app, ui);
  const float s = app.shown_zoom() * page_geometry::kPxPerPt;
  const float pw = app.document.page_width * s, ph = app.document.page_height * s;
  const float canvas_x = app.is_urdu() ? 0 : view::rail_inset(app);
  const float left = canvas_x + std::max((app.viewport_width - (pw + 64)) * 0.5f, 0.0f) + 32;
  const float top = 44 + 32 + float(page) * app.page_pitch() - app.scroll_y;
  return {test::checked_render(ui, app.theme()), {left, top, pw, ph}};
}

TEST(PageScreens, PagesShowTheirInkInEveryLook) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  app.new_script_open = false;
  app.window_size = toolkit::Size{float(kWidth), float(kHeight)};

  const auto feature = test::feature_script(400);
  const auto drama = test::urdu_drama(30);
  const struct {
    const char* name;
    const vorlan_core::script::Script* script;
    bool urdu;
    std::uint8_t appearance;  // 1 light, 2 dark (with the night page), 3 sepia
    float zoom;
    std::size_t page;
  } shots[] = {
      {"feature-en-light-z1", &feature, false, 1, 1.0f, 1},
      {"feature-en-dark-z05", &feature, false, 2, 0.5f, 60},
      {"feature-en-sepia-z2", &feature, false, 3, 2.0f, 119},
      {"feature-ur-light-z05", &feature, true, 1, 0.5f, 2},
      {"drama-ur-sepia-z1", &drama, true, 3, 1.0f, 1},
      {"drama-ur-dark-z2", &drama, true, 2, 2.0f, 1},
      {"drama-en-light-z1", &drama, false, 1, 1.0f, 1},
  };
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.name);
    app.set_document(*shot.script, std::nullopt, std::nullopt);
    if (shot.script == &feature) {
      ASSERT_GE(app.document.pages.size(), 120u);
    } else {
      ASSERT_EQ(app.editor.script.settings.urdu_format, vorlan_core::lang::UrduFormat::Drama)
          << "the pages show the drama form";
    }
    app.update(Message::set_ui_language(shot.urdu ? 1 : 0));
    app.night_page = shot.appearance == 2;
    app.update(Message::set_appearance(shot.appearance));
    app.rail_shown = false;  // the pill shows the page counter
    app.zoom = shot.zoom;
    const std::size_t page = std::min(shot.page, app.document.pages.size() - 1);
    const Shot s = shoot(app, page);
    test::save_screen(s.image, "pages-" + std::string(shot.name));

    EXPECT_NEAR(
        app.shown_zoom(),
        std::min(shot.zoom, page_geometry::fit_zoom(app.viewport_width, app.document.page_width)),
        1e-6);
    ASSERT_TRUE(app.page_slots[page].raster) << "the page in view is rendered";
    // Page ink inside the page: text rows differ from the paper.
    const auto paper =
        app.paper_colours ? app.paper_colours->paper : vorlan_render::Rgb{255, 255, 255};
    const QColor paper_q(paper.r, paper.g, paper.b);
    const QColor inside = s.image.pixelColor(int(s.page.x + 3), int(s.page.y + 3));
    EXPECT_LE(std::abs(inside.red() - paper_q.red()) + std::abs(inside.blue() - paper_q.blue()), 12)
        << "the page's corner shows its paper";
    const int visible_h = std::min(int(s.page.height * 0.9f), kHeight - int(s.page.y) - 60);
    const int ink = test::ink(s.image, int(s.page.x + s.page.width * 0.08f),
                              int(s.page.y + s.page.height * 0.06f), int(s.page.width * 0.84f),
                              visible_h, paper_q);
    EXPECT_GT(ink, 400) << "text is drawn on the page";
  }
}

// A script that shows every piece of furniture: the episode header, scene numbers, revised
// blocks with their page label, a dual pair and a speech split over a page with "(MORE)" and
// the continued cue.
vorlan_core::script::Script furnished(vorlan_core::script::Script s) {
  using vorlan_core::script::Block;
  using vorlan_core::script::ElementKind;
  const bool urdu = s.settings.language == vorlan_core::lang::ScriptLanguage::Urdu;
  s.title_page.fields.push_back(
      vorlan_core::script::TitleField::make("Source", urdu ? "قسط ۳" : "Episode 3"));
  s.title_page.fields.push_back(
      vorlan_core::script::TitleField::make("Episode Title", urdu ? "طوفان" : "Storm"));
  s.settings.episode_header = true;
  s.settings.scene_numbers = true;
  s.settings.revision = 2;
  // A dual pair and a long speech in the fourth scene, revised.
  std::size_t at = 0;
  for (std::size_t headings = 0; at < s.blocks.size(); ++at)
    if (s.blocks[at].kind == ElementKind::SceneHeading && ++headings == 4) break;
  std::string words;
  for (int i = 0; i < 40; ++i)
    words += urdu ? "یہ خط کسی نے دل سے لکھا ہے اور ہم اسے پہنچائیں گے۔ "
                  : "Every one of these letters was written by someone who meant it. ";
  std::vector<Block> added;
  added.push_back(Block::make(ElementKind::Character, urdu ? "سارہ" : "SARA"));
  added.push_back(Block::make(ElementKind::Dialogue, urdu ? "ٹھیک ہے۔" : "Fine."));
  added.push_back(Block::make(ElementKind::Character, urdu ? "آصف" : "ASIF"));
  added.back().dual = true;
  added.push_back(Block::make(ElementKind::Dialogue, urdu ? "نہیں۔" : "No."));
  added.push_back(Block::make(ElementKind::Character, urdu ? "سارہ" : "SARA"));
  added.push_back(Block::make(ElementKind::Dialogue, words));
  for (auto& b : added) b.revision = 2;
  s.blocks.insert(s.blocks.begin() + std::ptrdiff_t(at + 2), added.begin(), added.end());
  return s;
}

TEST(PageScreens, FurnitureShowsInEveryForm) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  app.new_script_open = false;
  app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
  using vorlan_layout::typeset::RowKind;

  auto urdu_screenplay = test::urdu_drama(12);
  urdu_screenplay.settings.urdu_format = vorlan_core::lang::UrduFormat::Screenplay;
  const struct {
    const char* name;
    vorlan_core::script::Script script;
    bool drama;
  } scripts[] = {
      {"en", furnished(test::feature_script(12)), false},
      {"ur", furnished(urdu_screenplay), false},
      {"ur-drama", furnished(test::urdu_drama(12)), true},
  };
  for (const auto& script : scripts) {
    test::install(app, script.script);  // with its own settings, as a saved document opens
    const auto& doc = app.document;
    // The page that splits the long speech, and the one after it; in the drama form, whose
    // speeches split without a word, the page the speech begins on.
    std::size_t split = 0;
    for (std::size_t p = 1; p < doc.pages.size() && !split; ++p) {
      for (const auto& row : doc.pages[p].rows) {
        const bool found =
            script.drama ? row.kind == RowKind::RevisionLabel : row.kind == RowKind::More;
        if (found) split = p;
      }
    }
    ASSERT_GT(split, 0u) << script.name;
    // The scene the speech is in shows its numbers on the split page or the one before it.
    if (!script.drama) {
      const bool numbered = std::any_of(
          doc.pages.begin() + std::ptrdiff_t(split - 1),
          doc.pages.begin() + std::ptrdiff_t(split + 1), [](const auto& page) {
            return std::any_of(page.rows.begin(), page.rows.end(),
                               [](const auto& r) { return r.kind == RowKind::SceneNumber; });
          });
      EXPECT_TRUE(numbered) << script.name;
    }
    for (const std::size_t page : {split, split + 1}) {
      auto has = [&](RowKind kind) {
        return std::any_of(doc.pages[page].rows.begin(), doc.pages[page].rows.end(),
                           [&](const auto& row) { return row.kind == kind; });
      };
      EXPECT_TRUE(has(RowKind::Header)) << script.name << " page " << page;
      EXPECT_TRUE(has(RowKind::RevisionLabel)) << script.name << " page " << page;
      EXPECT_TRUE(has(RowKind::RevisionMark)) << script.name << " page " << page;
      if (!script.drama && page == split + 1) {
        EXPECT_TRUE(has(RowKind::Cue)) << script.name << ": the continued cue";
      }
      for (const std::uint8_t appearance : {1, 2}) {
        const std::string name = std::string("furniture-") + script.name + "-" +
                                 (appearance == 1 ? "light" : "dark") + "-p" +
                                 std::to_string(page + 1);
        SCOPED_TRACE(name);
        app.update(Message::set_ui_language(
            script.script.settings.language == vorlan_core::lang::ScriptLanguage::Urdu ? 1 : 0));
        app.night_page = appearance == 2;
        app.update(Message::set_appearance(appearance));
        app.rail_shown = false;
        app.zoom = 0.6f;  // the whole page, its foot with "(MORE)" too
        const Shot s = shoot(app, page);
        test::save_screen(s.image, name);
        ASSERT_TRUE(app.page_slots[page].raster) << "the page in view is rendered";
      }
    }
  }
}

}  // namespace
}  // namespace vorlan
