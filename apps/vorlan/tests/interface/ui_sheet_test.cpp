// The screenshot sheet of the interface text and the style functions: every label
// kind and a sample of every style, in English and Urdu, in each theme.
#include <gtest/gtest.h>

#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "ui_support.hpp"

namespace vorlan::ui {
namespace {

using namespace toolkit;
using i18n::UiLang;

constexpr float kWidth = 760;
// The ink check in the test works out each row's y from this height plus the column's spacing of
// 4.
constexpr float kRowHeight = 34;

// Every row is one fixed-height band so the checks know where each sample is.
Element band(Element content, float height = kRowHeight) {
  // A row is adjusted in place before it is moved into the container; other content passes through
  // unchanged.
  if (auto* row = std::get_if<RowProps>(&content.props)) {
    row->spacing = 6;
    row->align_y = Align::Center;
  }
  // Clipping keeps a sample that is too tall or too wide from leaving ink in a neighbour's band,
  // where the checks would count it.
  return container(
      std::move(content),
      {.width = Fill, .height = Fixed(height), .align_y = Align::Center, .clip = true});
}

// A disabled sample is simply one without on_press. The message is a placeholder integer, as the
// sheet is drawn and never clicked.
Element button_sample(std::string_view text, ButtonStyleFn style, bool enabled = true) {
  ButtonProps props{.padding = Padding(0, 12), .height = Fixed(28), .style = std::move(style)};
  if (enabled) props.on_press = std::any(0);
  return button(container(label_plain(text, 13), {.height = Fill, .align_y = Align::Center}),
                std::move(props));
}

// Shows a container style around a short text, whose padding gives the fill and border some room.
Element box_sample(std::string_view text, ContainerStyleFn style) {
  return container(label_plain(text, 12), {.padding = Padding(4, 10), .style = std::move(style)});
}

// Colours are read from theme::p() here, so MODE and CONTRAST must be set before the call. The
// first five rows have to stay single labels of the default height, because the test measures them
// by position.
std::vector<Element> sheet_rows(bool urdu) {
  const theme::Palette& c = theme::p();
  const i18n::Strings& s = i18n::strings_for(urdu ? UiLang::Urdu : UiLang::English);
  const UiLang lang = urdu ? UiLang::Urdu : UiLang::English;
  std::vector<Element> rows;
  // Label kinds, each at the reading start.
  rows.push_back(band(aligned(urdu, label(s.no_scenes_yet, c.text, 13))));
  rows.push_back(band(aligned(urdu, strong(s.keyboard_shortcuts, c.text, 15))));
  // Each language gets a sample that mixes in the other script, so one line has to change face
  // midway.
  rows.push_back(
      band(aligned(urdu, any_script(urdu ? "منظر INT. HOUSE – DAY" : "Scene اندرونی۔ گھر",
                                    c.text_secondary, false, 13))));
  rows.push_back(band(aligned(urdu, label(s.page_of(lang, 3, 120), c.text_tertiary, 12))));
  rows.push_back(band(aligned(urdu, steady_label(s.characters, true, c.accent_text, 12))));
  // The script's Urdu face sets its letters low in a tall line: its band is taller.
  rows.push_back(
      band(aligned(urdu, page_text(urdu ? "علی: یہ Hamid کا گھر ہے" : "ALI: This is home.", c.text,
                                   false, true, Wrapping::Word, 12, 500)),
           urdu ? 42 : kRowHeight));
  rows.push_back(container(
      aligned(urdu,
              paragraph(urdu ? "منظر کے عنوان، جیسے اندرونی۔ گھر – دن یا INT. HOUSE – DAY، یہاں "
                               "نظر آئیں گے اور لمبی سطر ٹوٹ جائے گی۔"
                             : std::string(s.scenes_hint),
                        c.text_secondary, 12, 300)),
      // Room for three lines: the Urdu sample wraps to three at this width.
      {.width = Fill, .height = Fixed(3 * kRowHeight), .clip = true}));
  // Buttons in their styles, mirrored for Urdu.
  rows.push_back(band(mirrored(
      urdu, {button_sample(s.save, theme::primary), button_sample(s.cancel, theme::secondary),
             button_sample(s.edit, theme::ghost), button_sample(s.get_a_key, theme::link),
             button_sample(s.save, theme::primary, false), button_sample(s.filter_all, theme::chip),
             button_sample(s.filter_dialogue, theme::choice(true)),
             button_sample(s.bold, theme::format_toggle(true))})));
  rows.push_back(band(mirrored(
      urdu, {box_sample(s.comments, theme::tile), box_sample(s.in_use, theme::tile_chosen),
             box_sample(s.being_read, theme::pill), box_sample(s.profile, theme::raised),
             box_sample(s.filter_names, theme::badge(true)), box_sample("۱۲", theme::capsule(true)),
             keycap("K"), key_caps("Ctrl  Shift  K", urdu)})));
  // These are appearance numbers, not MODE values: 2, the chosen one, is dark here, while MODE 2
  // is sepia.
  const std::pair<int, std::string_view> options[] = {{0, s.appearance_auto},
                                                      {1, s.appearance_light},
                                                      {2, s.appearance_dark},
                                                      {3, s.appearance_sepia}};
  rows.push_back(band(aligned(urdu, segmented<int>(urdu, options, 2, [](int v) { return v; }))));
  // Both switches have a handler, so they are drawn enabled, one on and one off.
  rows.push_back(
      band(mirrored(urdu, {toggler({.on = true,
                                    .on_toggle = [](bool) { return std::any(0); },
                                    .size = 18,
                                    .style = theme::switch_}),
                           toggler({.on = false,
                                    .on_toggle = [](bool) { return std::any(0); },
                                    .size = 18,
                                    .style = theme::switch_}),
                           space(Fixed(12)), label(s.increase_contrast, c.text_secondary, 13)})));
  // Stands outside band(), so it takes its own thickness plus 4 pixels above and below instead of
  // a full row.
  rows.push_back(container(rule_h(), {.padding = Padding(4, 0), .width = Fill}));
  // The remaining button styles, on two rows since one is narrower than them all, and every
  // parameterised container style.
  rows.push_back(band(mirrored(
      urdu, {button_sample("▶", theme::round_accent), button_sample("✕", theme::icon_ghost),
             button_sample("✕", theme::icon_danger), button_sample(s.website, theme::link_card),
             button_sample(s.search, theme::search_trigger),
             button_sample(s.voice_female, theme::filter_chip(false))})));
  rows.push_back(
      band(mirrored(urdu, {button_sample(s.voice_male, theme::filter_chip(true)),
                           button_sample(s.template_urdu_drama, theme::template_card(true)),
                           button_sample(s.scenes, theme::row_item(true)),
                           button_sample(s.places, theme::row_item(false)),
                           button_sample(s.pages, theme::segment(false))})));
  // Gives a container style an empty box of a known size, so that only its fill, border and shadow
  // show. Callers pass a size where the default 28 by 20 would hide the shape, such as 60 by 6 for
  // a groove.
  const auto swatchbox = [](ContainerStyleFn style, float w = 28, float h = 20) {
    return container(space(Fixed(w), Fixed(h)), {.style = std::move(style)});
  };
  // The three cast_cell shares cover the outline alone at 0, a partial fill at 0.5 and the full
  // accent at 1. row_fade takes the language flag so that its gradient runs the right way in the
  // mirrored row.
  rows.push_back(band(mirrored(
      urdu,
      {swatchbox(theme::card(false, false, false)), swatchbox(theme::card(false, true, false)),
       swatchbox(theme::card(true, true, true)), swatchbox(theme::row_box(true, false, false)),
       swatchbox(theme::row_box(false, true, false)),
       swatchbox(theme::row_fade(false, true, false, urdu), 60),
       swatchbox(theme::radio(false), 18, 18), swatchbox(theme::radio(true), 18, 18),
       swatchbox(theme::swatch(c.tag_blue), 12, 12), swatchbox(theme::groove(6), 60, 6),
       swatchbox(theme::groove_fill(6, theme::Fill::Success), 40, 6),
       swatchbox(theme::track_cell(0), 10), swatchbox(theme::track_cell(1), 10),
       swatchbox(theme::track_cell(2), 10), swatchbox(theme::cast_cell(0), 16, 16),
       swatchbox(theme::cast_cell(0.5f), 16, 16), swatchbox(theme::cast_cell(1), 16, 16),
       swatchbox(theme::chart_bar(c.accent, 4, false), 12, 24)})));
  // The four diff_cell kinds stand side by side, so that two which look alike in some theme are
  // easy to spot.
  rows.push_back(band(mirrored(
      urdu,
      {swatchbox(theme::diff_cell(0)), swatchbox(theme::diff_cell(1)),
       swatchbox(theme::diff_cell(2)), swatchbox(theme::diff_cell(3)),
       swatchbox(theme::drop_slot(true), 60, 4), box_sample(s.bold, theme::composer),
       box_sample(s.new_script, theme::sheet), box_sample(s.filter_all, theme::badge(false)),
       box_sample("3", theme::capsule(false)),
       icon(
           SvgSource::from_memory(
               R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20"><path d="M8 5L13 10L8 15" fill="none" stroke="#000" stroke-width="1.5"/></svg>)"),
           c.accent, 16)})));
  return rows;
}

// Draws the whole sheet for one language. UI_RTL is process-wide and is set before the rows are
// built; it goes back to false once the image is finished, so later tests start left to right.
QImage render_sheet(bool urdu) {
  UI_RTL = urdu;
  toolkit::UserInterface ui(test::text_defaults());
  // The Urdu rows need 32 of padding, 60 of spacing and 594 of content plus the rule's thickness,
  // about 687 of the 700. One more band of 34 + 4 would run over the bottom, so raise this height
  // along with it.
  ui.resize({kWidth, 700});
  ui.rebuild(
      container(column(sheet_rows(urdu), {.spacing = 4, .padding = Padding(16)}),
                {.width = Fill, .height = Fill, .style = [](const Theme&) {
                   // Reads the palette when the style is called, so the mode must not change
                   // between building and rendering.
                   return ContainerStyle{std::nullopt, Background{theme::p().background}, {}, {}};
                 }}));
  const QImage image = test::checked_render(ui, theme::theme());
  UI_RTL = false;
  return image;
}

TEST(UiSheet, EveryThemeInBothLanguages) {
  // Must come before the first render, which needs the application object for its fonts and
  // images.
  test::qt_app();
  const char* modes[] = {"dark", "light", "sepia"};
  // The mode is also the index into modes, so the names must keep the order of the MODE values.
  for (std::uint8_t mode = 0; mode < 3; ++mode) {
    for (bool contrast : {false, true}) {
      theme::MODE = mode;
      theme::CONTRAST = contrast;
      for (bool urdu : {false, true}) {
        // Each of the 12 combinations gets its own name, for example ui-sepia-contrast-ur, so no
        // image overwrites another.
        const std::string name = std::string("ui-") + modes[mode] + (contrast ? "-contrast" : "") +
                                 (urdu ? "-ur" : "-en");
        SCOPED_TRACE(name);
        const QImage img = render_sheet(urdu);
        test::save_screen(img, name);
        const Color bg = theme::p().background;
        const QColor back = QColor::fromRgbF(bg.r, bg.g, bg.b);
        // Both points lie in the 16-pixel padding, so they differ only if something was drawn
        // outside the rows or the background does not reach the far corner.
        EXPECT_EQ(img.pixelColor(2, 2), img.pixelColor(img.width() - 3, img.height() - 3));
        EXPECT_GT(test::ink(img, 0, 0, img.width(), img.height(), back), 3000) << "blank sheet";
        // The first label rows stand at the reading start: ink only on that half.
        for (int row = 0; row < 5; ++row) {
          // 16 of padding, then a pitch of 34 + 4 = 38: row 4 starts at 168. The taller sixth row
          // breaks this pitch, which is why the loop stops at five.
          const int y = 16 + row * int(kRowHeight + 4);
          // The start half is x 0 to 380 in English and 380 to 760 in Urdu.
          const int start =
              test::ink(img, urdu ? int(kWidth) / 2 : 0, y, int(kWidth) / 2, int(kRowHeight), back);
          const int end =
              test::ink(img, urdu ? 0 : int(kWidth) / 2, y, int(kWidth) / 2, int(kRowHeight), back);
          EXPECT_GT(start, 20) << "row " << row;
          // Demands not one stray pixel, so these five labels must stay shorter than half the
          // sheet less its padding, 364 pixels. A longer translation would fail here even when it
          // is aligned correctly.
          EXPECT_EQ(end, 0) << "row " << row;
        }
      }
    }
  }
  // There is no fixture to restore these, and the loop ends on sepia with contrast. The loop uses
  // EXPECT throughout, so a failed check still reaches this point.
  theme::MODE = 0;
  theme::CONTRAST = false;
}

}  // namespace
}  // namespace vorlan::ui
