// The screenshot sheet of the text inputs: fields (with a selection, with a
// composition, with a placeholder, secret) and a text area with wrapped mixed
// lines and a selection, in English and Urdu, in each theme, with checks that
// each is drawn where its layout puts it.
#include <gtest/gtest.h>

#include "interface/field/field.hpp"
#include "interface/text_area/text_area.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "ui_support.hpp"

namespace vorlan {
namespace {

using namespace toolkit;

constexpr float kWidth = 420;

struct Sheet {
  bool urdu;
  area::Content note;
  UserInterface ui{{"Figtree", 13}};

  explicit Sheet(bool u)
      : urdu(u),
        note(u ? "یہ منظر رات کا ہے اور Hamid دروازے پر کھڑا ہے۔ بارش ہو رہی ہے اور گلی خاموش ہے۔\n"
                 "دوسری سطر"
               : "The scene is at night and حامد waits at the door. Rain falls on the "
                 "quiet street.\nSecond line") {
    test::qt_app();
    ui.resize({kWidth, 330});
  }

  field::Field field(std::string id, std::string value, bool secret = false) const {
    field::Field f(urdu ? "تلاش" : "Search", value);
    f.id(std::move(id))
        .secure(secret)
        .text_size(13)
        .line_height({field::LineHeight::Kind::Relative, 2.2f})
        .style(&theme::form_input)
        .align_x(urdu ? field::Align::Right : field::Align::Left)
        .on_input([](std::string s) { return s; });
    return f;
  }

  Element view() const {
    area::TextArea a(note);
    a.id("note")
        .right_to_left(urdu)
        .highlight_scripts()
        .text_size(13)
        .style(&theme::form_editor)
        .on_action([](TextAction x) { return x; });
    std::vector<Element> rows{
        field("selected", urdu ? "اندرونی۔ گھر – دن" : "INT. HOUSE - DAY").into_element(),
        field("composing", urdu ? "علی" : "Ali").into_element(),
        field("empty", "").into_element(),
        field("secret", "sk-12345", true).into_element(),
        a.into_element(),
    };
    return container(column(std::move(rows), {.spacing = 10, .width = Fill}),
                     {.padding = Padding(12), .width = Fill});
  }

  // Focuses one input (only a focused input shows its selection or composition).
  QImage focused(const std::string& id) {
    ui.rebuild(view());
    ui.operate(op::Focus{id});
    ui.dispatch(event::RedrawRequested{Clock::now()});
    return test::checked_render(ui, theme::theme());
  }

  Rect rect(std::size_t row) const {
    const LayoutNode& root = ui.layout();
    const LayoutNode& column = root.children[0];
    return column.children[row].bounds.translated(
        {root.bounds.x + column.bounds.x, root.bounds.y + column.bounds.y});
  }
};

QColor qcolor(Color c) {
  return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

// A translucent colour as it shows over an opaque one.
QColor over(Color top, Color below) {
  return qcolor(toolkit::mix(below, top.with_alpha(1), top.a).with_alpha(1));
}

int near_colour(const QImage& img, Rect r, QColor want) {
  int n = 0;
  for (int y = int(r.y); y < int(r.bottom()); ++y)
    for (int x = int(r.x); x < int(r.right()); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
              std::abs(c.blue() - want.blue()) <
          12)
        ++n;
    }
  return n;
}

TEST(FieldAreaSheet, EveryInputDrawnWhereItsLayoutSays) {
  for (bool urdu : {false, true}) {
    for (std::uint8_t mode : {0, 1, 2}) {
      const char* mode_name = mode == 1 ? "light" : mode == 2 ? "sepia" : "dark";
      SCOPED_TRACE(std::string(urdu ? "ur " : "en ") + mode_name);
      theme::MODE = mode;
      Sheet sheet(urdu);
      const theme::Palette& c = theme::p();
      const std::string name = std::string("inputs-") + (urdu ? "ur-" : "en-") + mode_name;
      // A field with a selection, then the note with one: the selection colour in each.
      sheet.ui.rebuild(sheet.view());
      sheet.ui.operate(op::Focus{"selected"});
      sheet.ui.operate(op::SelectRange{"selected", 0, urdu ? 15u : 3u});
      sheet.ui.dispatch(event::RedrawRequested{Clock::now()});
      const QImage selected = test::checked_render(sheet.ui, theme::theme());
      test::save_screen(selected, name + "-field-selection");
      EXPECT_GT(near_colour(selected, sheet.rect(0), over(c.accent_selection, c.sunken)), 40);
      sheet.note.buffer().select({0, 4}, {0, urdu ? 30u : 24u});
      const QImage noted = sheet.focused("note");
      test::save_screen(noted, name + "-area-selection");
      EXPECT_GT(near_colour(noted, sheet.rect(4), over(c.accent_selection, c.sunken)), 40);
      EXPECT_EQ(near_colour(noted, sheet.rect(0), over(c.accent_selection, c.sunken)), 0);
      // A composition in the second field.
      sheet.focused("composing");
      sheet.ui.dispatch(event::ImeOpened{});
      sheet.ui.dispatch(event::ImePreedit{urdu ? "کتاب" : "ni", std::nullopt});
      sheet.ui.dispatch(event::RedrawRequested{Clock::now()});
      const QImage img = test::checked_render(sheet.ui, theme::theme());
      test::save_screen(img, name);

      for (std::size_t row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const Rect r = sheet.rect(row);
        ASSERT_GT(r.width, 100);
        // The input's own fill inside its bounds, the page background just outside.
        EXPECT_GT(near_colour(img, {r.x + 3, r.y + 3, r.width - 6, r.height - 6}, qcolor(c.sunken)),
                  int(r.width * r.height / 4));
        EXPECT_EQ(near_colour(img, {r.x, r.bottom() + 3, r.width, 2}, qcolor(c.sunken)), 0);
      }
      // The composing field shows its composition and caret, the empty one its placeholder.
      const auto half = [](Rect r, bool right) {
        return Rect{right ? r.center().x : r.x + 4, r.y + 4, r.width / 2 - 4, r.height - 8};
      };
      for (std::size_t row : {1, 2, 3}) {
        SCOPED_TRACE(row);
        const Rect r = sheet.rect(row);
        EXPECT_GT(test::ink(img, int(half(r, urdu).x), int(r.y + 4), int(r.width / 2 - 4),
                            int(r.height - 8), qcolor(c.sunken)),
                  20)
            << "text at the start side";
        EXPECT_EQ(test::ink(img, int(half(r, !urdu).x), int(r.y + 4), int(r.width / 2 - 8),
                            int(r.height - 8), qcolor(c.sunken)),
                  0)
            << "nothing at the far side";
      }
      // The text area wraps its mixed lines: ink on more than two lines of its height.
      const Rect note = sheet.rect(4);
      EXPECT_GT(note.height, 3 * 13 * 1.3f);
      EXPECT_GT(test::ink(img, int(note.x + 6), int(note.y + 6 + 2 * 17), int(note.width - 12), 12,
                          qcolor(c.sunken)),
                20);
    }
  }
  theme::MODE = 0;
}

}  // namespace
}  // namespace vorlan
