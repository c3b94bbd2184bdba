// The title page edited in place, at the window sizes, interface sizes and languages writers
// use: each field of the Urdu drama serial's template and of a feature with a long title in turn,
// with the hint that names the field. Screenshots go to screens/.
#include <gtest/gtest.h>

#include <QImage>

#include <vorlan_formats/templates.hpp>

#include "../app/look_shot.hpp"
#include "../support/app_support.hpp"
#include "annotations/title_page/title_page.hpp"
#include "editing/pointer.hpp"
#include "interface/strings/strings.hpp"

namespace vorlan {
namespace {

using vorlan_formats::templates::Template;

vorlan_core::script::Script drama_serial() {
  return vorlan_formats::templates::script(Template::UrduDramaSerial);
}

// The other fields' lines on screen, in the window's pixels: from the document's carets at the
// start and the end of each, placed as the caret of the edited field is.
std::vector<toolkit::Rect> other_fields(const App& app) {
  std::vector<toolkit::Rect> out;
  const auto caret = editing::ime_caret_rect(app);
  const auto& edit = *app.title_edit;
  const auto at = app.document.title_caret(edit.field, edit.cursor);
  if (!caret || !at) return out;
  const float scale = caret->height / (at->bottom - at->top);
  const auto& fields = app.editor.script.title_page.fields;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const auto a = app.document.title_caret(f, 0);
    const auto z = app.document.title_caret(f, fields[f].value.size());
    if (f == edit.field || !a || !z) continue;
    const float x0 = std::min(a->x, z->x), x1 = std::max(a->x, z->x);
    // The canvas stands under the top bar, beside the rail.
    const float left = !app.is_urdu() && app.rail_shown ? app.rail_width + 1 : 0;
    out.push_back({left + caret->x + (x0 - at->x) * scale,
                   44 + caret->y + (a->top - at->top) * scale, (x1 - x0) * scale,
                   (z->bottom - a->top) * scale});
  }
  return out;
}

TEST(TitlePageRealScreens, TheFieldHintCoversNoLine) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  const auto looks = test::real_looks();
  for (const bool drama : {true, false}) {
    for (std::size_t i = 0; i < looks.size(); ++i) {
      const auto& look = looks[i];
      test::use_scaled_look(app, look);
      test::use_canvas_viewport(app, look);  // where the hint must stay
      if (drama) app.set_document(drama_serial(), std::nullopt, std::nullopt);
      app.new_script_open = false;
      app.appearance = test::theme_of(i);
      app.toast_shown.reset();
      const std::size_t fields = app.editor.script.title_page.fields.size();
      for (std::size_t f = 0; f < fields; ++f) {
        const std::string name = std::string("title-page-") + (drama ? "drama-" : "feature-") +
                                 std::to_string(f) + "-" + look.name();
        SCOPED_TRACE(name);
        (void)title_page::start_title_at(app, f, std::nullopt);
        ASSERT_TRUE(app.title_edit);
        toolkit::Rect canvas = test::beside_rail(app, look);
        canvas.y = 44;
        canvas.height -= 44;
        toolkit::DrawReport report;
        test::save_screen(test::look_shot(app, look, {.region = canvas, .report = &report}),
                          name + "-" + test::theme_name(app.appearance));
        const std::string_view words = i18n::strings_for(app.ui_language).right_click_for_options;
        std::optional<toolkit::Rect> hint;
        for (const auto& t : report.texts)
          if (t.text.find(words) != std::string::npos) hint = t.box;
        ASSERT_TRUE(hint) << "the hint is shown";
        // The pill around it: 8 px at the sides, 1 above and below.
        const toolkit::Rect pill{hint->x - 8, hint->y - 1, hint->width + 16, hint->height + 2};
        for (const auto& line : other_fields(app))
          EXPECT_TRUE(test::apart(pill, line)) << "the hint covers another field's line";
      }
      app.title_edit.reset();
    }
  }
}

}  // namespace
}  // namespace vorlan
