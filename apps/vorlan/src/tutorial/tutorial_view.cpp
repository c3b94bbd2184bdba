// The tutorial sheet: the chapter list on the reading-start side, the chosen chapter's lesson
// cards on the other, and the progress over the whole tutorial below.
#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "interface/icons.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/forms.hpp"
#include "interface/kit/icons.hpp"
#include "interface/kit/panel.hpp"
#include "interface/kit/shortcuts.hpp"
#include "interface/mirror.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "tutorial/tutorial.hpp"

namespace vorlan {
namespace {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;
using tutorial::Chapter;
using tutorial::Lesson;

using view::pick;
using view::reading_row;

// The index is the chapter this row stands for and shown is the open one; a press sends the row's
// own index.
Element chapter_row(const App& app, std::size_t index, std::size_t shown) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  const Chapter& chapter = tutorial::CHAPTERS[index];
  const bool current = index == shown;
  const std::size_t t = tutorial::tried_count(app, chapter.lessons);
  const std::size_t n = chapter.lessons.size();
  // The count gives way to a check mark once the whole chapter is tried: with 4 of 6 lessons tried
  // the row shows the count, with 6 of 6 the check.
  Element marker =
      t == n ? ui::icon(view::icons::check(), p.success, 14)
             : ui::label(i18n::strings_for(app.ui_language).chapter_tried(app.ui_language, t, n),
                         p.text_tertiary, 11);
  // Set from the row's start, chosen or not: the titles of a list line up.
  const std::string_view title = pick(urdu, chapter.title_en, chapter.title_ur);
  Element label = current ? ui::strong(title, p.text, 13) : ui::label(title, p.text_secondary, 13);
  // The filling space takes up what the title leaves, which sets the marker at the far end of the
  // row.
  Element row = reading_row(urdu, {std::move(label), toolkit::space(Fill), std::move(marker)},
                            {.spacing = 8, .width = Fill, .align_y = Align::Center});
  return toolkit::button(toolkit::container(std::move(row), {.width = Fill,
                                                             .height = Fixed(urdu ? 38 : 34),
                                                             .align_y = Align::Center}),
                         {.on_press = std::any(Message::tutorial_chapter(index)),
                          .padding = {0, 12, 0, 12},
                          .width = Fill,
                          .style = theme::row_item(current)});
}

Element tried_mark(bool urdu) {
  const auto& p = theme::p();
  Element row = reading_row(
      urdu,
      {ui::icon(view::icons::check(), p.success, 14),
       ui::label(i18n::strings_for(urdu ? i18n::UiLang::Urdu : i18n::UiLang::English).tried,
                 p.text_tertiary, 12)},
      {.spacing = 6, .align_y = Align::Center});
  return row;
}

// Lays out the foot of a card: key caps first, then a filling space, then the button and, once the
// lesson is tried, the mark.
Element action_row(const App& app, const Lesson& lesson) {
  const bool urdu = app.is_urdu();
  const bool done = tutorial::tried(app, lesson.id);
  std::vector<Element> children;
  if (!lesson.keys.empty()) {
    std::string caps;
    for (const auto key : lesson.keys) {
      // Two spaces are the mark ui::key_caps splits at. A single one would run the labels into one
      // cap, as "Shift Ctrl U" already has single spaces inside it.
      if (!caps.empty()) caps += "  ";
      caps += shortcuts::keys(key);
    }
    children.push_back(ui::key_caps(caps, urdu));
  }
  // Added even when the lesson has no keys, so that the button stays at the end of the row.
  children.push_back(toolkit::space(Fill));
  // Both labels send the same message. For a lesson without an action, try_lesson just records the
  // id, so "got it" is all the press has to do.
  const auto button = [&](kit::BtnKind kind) -> Element {
    kit::Btn b = kit::btn(urdu, kind,
                          lesson.has_action() ? i18n::strings_for(app.ui_language).try_it
                                              : i18n::strings_for(app.ui_language).got_it);
    b.size = kit::BtnSize::Small;
    return std::move(b).with_press(std::any(Message::try_lesson(lesson.id))).view();
  };
  if (!done) {
    children.push_back(toolkit::space());
    children.push_back(button(kit::BtnKind::Secondary));
  } else {
    // A tried lesson with an action keeps a quieter button, so it can be run again. One without an
    // action has nothing left to do and gets an empty space in the button's place.
    children.push_back(lesson.has_action() ? button(kit::BtnKind::Ghost) : toolkit::space());
    children.push_back(tried_mark(urdu));
  }
  Element row = reading_row(urdu, std::move(children),
                            {.spacing = 8, .width = Fill, .align_y = Align::Center});
  return row;
}

// The sheet is 900 wide with 32 at each side; the chapter list takes 210 and a rule,
// 20 either side of it; the scrollbar keeps 14; a card has 16 inside a border of 1.
constexpr float kSheetWidth = 900, kListWidth = 210;
// Works out to 900 - 64 - 210 - 1 - 40 - 14 - 32 - 2 = 537, the width the body paragraph is given.
// The 32, 20, 14 and 16 are written again as literals in the layouts below, so a change there has
// to be made here too.
constexpr float kCardTextWidth = kSheetWidth - 2 * 32 - kListWidth - 1 - 2 * 20 - 14 - 2 * 16 - 2;

Element lesson_card(const App& app, const Lesson& lesson) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  Element column = toolkit::column(
      {ui::aligned(urdu, ui::strong(pick(urdu, lesson.title_en, lesson.title_ur), p.text, 15)),
       ui::aligned(urdu, ui::paragraph(pick(urdu, lesson.body_en, lesson.body_ur), p.text_secondary,
                                       13, kCardTextWidth)),
       action_row(app, lesson)},
      {.spacing = 10, .width = Fill});
  // The 16 of padding at the sides and the border of 1 are the card's share of kCardTextWidth.
  return toolkit::container(std::move(column),
                            {.padding = {14, 16, 14, 16}, .width = Fill, .style = [](const auto&) {
                               // The colours are read when the style function runs, not kept from
                               // the time the card was built.
                               const auto& c = theme::p();
                               return toolkit::ContainerStyle{
                                   .background = toolkit::Background{c.text.with_alpha(0.03f)},
                                   .border = {c.border, 1, toolkit::Radius(10)}};
                             }});
}

// Stacks the cards of the shown chapter and, unless it is the last, a button that leads on to the
// next one.
Element lessons_column(const App& app, std::size_t shown) {
  const bool urdu = app.is_urdu();
  std::vector<Element> cards;
  for (const Lesson& lesson : tutorial::CHAPTERS[shown].lessons)
    cards.push_back(lesson_card(app, lesson));
  // Tests the stored index, while shown is that index held to the last chapter. Below the last the
  // two are equal, so shown + 1 is in range: 3 leads on to chapter 4, and 4 or more gets no
  // button.
  if (*app.tutorial < tutorial::CHAPTERS.size() - 1) {
    const Chapter& next = tutorial::CHAPTERS[shown + 1];
    kit::Btn b = kit::btn(urdu, kit::BtnKind::Ghost, pick(urdu, next.title_en, next.title_ur));
    b.icon = kit::icons::chevron_to_end(urdu);
    cards.push_back(ui::aligned(
        urdu, std::move(b).with_press(std::any(Message::tutorial_chapter(shown + 1))).view()));
  }
  // The inner padding of 14 is the strip kept for the scrollbar, already taken off in
  // kCardTextWidth.
  return toolkit::scrollable(
      toolkit::container(toolkit::column(std::move(cards), {.spacing = 12, .width = Fill}),
                         {.padding = {0, 14, 0, 0}, .width = Fill}),
      {.width = Fill, .height = Fill, .style = theme::scrollbar});
}

Element progress(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  const std::size_t total = tutorial::tried_count(app, tutorial::LESSONS);
  // Stays between 0 and 1, because tried_count counts a lesson once at most: 13 of 26 gives 0.5.
  // The cast comes before the division, which in whole numbers would give 0 until the last lesson.
  const float fraction = float(total) / float(tutorial::kLessonCount);
  Element label = ui::label(i18n::strings_for(app.ui_language)
                                .lessons_tried(app.ui_language, total, tutorial::kLessonCount),
                            p.text_tertiary, 12);
  Element meter =
      toolkit::container(kit::meter(urdu, theme::Fill::Accent, fraction, 4), {.width = Fixed(200)});
  Element row = reading_row(urdu, {std::move(label), std::move(meter)},
                            {.spacing = 12, .align_y = Align::Center});
  return ui::aligned(urdu, std::move(row));
}

}  // namespace

// Must be called with a chapter index in tutorial, which is read without a check here and in
// lessons_column. Closing the sheet resets that value.
Element App::tutorial_view() const {
  const bool urdu = is_urdu();
  // An index past the table shows the last chapter: 9 becomes 4. The rows and the lesson column
  // all take this value, so the marked row and the cards agree.
  const std::size_t shown = std::min<std::size_t>(*tutorial, tutorial::CHAPTERS.size() - 1);
  std::vector<Element> chapters;
  for (std::size_t i = 0; i < tutorial::CHAPTERS.size(); ++i)
    chapters.push_back(chapter_row(*this, i, shown));
  Element list = toolkit::column(std::move(chapters), {.spacing = 2, .width = Fixed(kListWidth)});
  // The spacing falls on both sides of the rule, the 2 * 20 in kCardTextWidth. The lesson column
  // fills what the list and the rule leave.
  Element main = reading_row(urdu, {std::move(list), ui::rule_v(), lessons_column(*this, shown)},
                             {.spacing = 20, .height = Fill});
  Element content =
      toolkit::column({kit::sheet_head(urdu, i18n::strings_for(ui_language).learn_vorlan,
                                       i18n::view_strings_for(urdu).tutorial.intro,
                                       std::any(Message::open_tutorial())),
                       std::move(main), ui::rule_h(), progress(*this)},
                      {.spacing = 18, .padding = {24, 32, 24, 32}, .width = Fixed(kSheetWidth)});
  // The last value follows the window's height less 72 but does not go below 320: a height of 800
  // gives 728, one of 360 gives 320.
  return kit::sheet(std::move(content), 64, std::max(320.0f, viewport_height - 72.0f));
}

}  // namespace vorlan
