// The start screen: the header with its actions, the recent cards with their miniature pages,
// the placeholders while the cards load, and the empty state.
#include <toolkit/text.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "files/files.hpp"
#include "home/home_screen.hpp"
#include "interface/fit_text.hpp"
#include "interface/icons.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/icons.hpp"
#include "interface/kit/panel.hpp"
#include "interface/page_face.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/text_cut.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "settings/prefs.hpp"

namespace vorlan::home {
namespace {

using toolkit::Color;
using toolkit::Fill;
using toolkit::Fixed;
using toolkit::Shrink;
using vorlan_core::element::ElementKind;

// The miniature page is built from these fixed sizes, so a change to one must be carried to the
// others and to the padding in page.
constexpr float kPageWidth = 124;
// The page width less both side paddings in page: 124 - 2 * 16.12 = 91.76. The fitting and height
// sums take this as the line length, so it must follow any change to that padding.
constexpr float kTextWidth = 91.76f;
// Height of the picture area on a card and on its placeholder. It must hold the tallest page, an
// A4 one of about 175.4, and the 5 more that a card with episodes takes for the page behind it.
constexpr float kPicture = 196;

bool is_rtl(std::string_view text) {
  return vorlan_core::lang::detect_direction(text) == vorlan_core::lang::Direction::RightToLeft;
}

// Ink and paper are picked as a pair so that the text keeps its contrast. Mode 2 gets a warm pair;
// any other mode gets dark ink on white, whatever the theme's palette holds.
std::pair<Color, Color> ink_and_paper() {
  if (theme::MODE == 2) return {Color::rgb8(46, 35, 23), Color::rgb8(248, 240, 222)};
  return {Color::rgb8(27, 31, 39), Color::kWhite};
}

// The multiplication comes first, in float, so that 297 / 210 is not cut to 1 by integer division.
// A4 gives 124 * 297 / 210, about 175.4; any other paper is taken as Letter, 124 * 11 / 8.5, about
// 160.5.
float page_height(const Card& card) {
  return card.paper == vorlan_core::script::Paper::A4 ? kPageWidth * 297 / 210
                                                      : kPageWidth * 11 / 8.5f;
}

// Sets content on a sheet of fixed size and clips what passes its edge. The height comes from the
// caller, which has already used it to work out how much text goes on the page.
Element page(Element content, float height) {
  const Color paper = ink_and_paper().second;
  return toolkit::container(std::move(content),
                            {.padding = {11.16f, 16.12f, 11.16f, 16.12f},
                             .width = Fixed(kPageWidth),
                             .height = Fixed(height),
                             .clip = true,
                             .style = [paper](const toolkit::Theme&) {
                               // The paper colour is captured by value, since the style function
                               // may run after this call has returned.
                               return toolkit::ContainerStyle{
                                   .background = paper,
                                   .border = {.radius = 2},
                                   .shadow = {Color{0, 0, 0, 0.18f}, {0, 1}, 4}};
                             }});
}

// How one kind of paragraph is set. The indent and the width are shares of kTextWidth, and in
// look_of they add up to at most 1 (a transition: 0.62 + 0.38), so that a block stays inside the
// text area.
struct KindLook {
  float indent, width;
  bool upper, bold;
};
KindLook look_of(ElementKind kind) {
  switch (kind) {
    case ElementKind::SceneHeading:
      return {0, 1, true, true};
    case ElementKind::Character:
      return {0.38f, 0.6f, true, false};
    case ElementKind::Parenthetical:
      return {0.28f, 0.5f, false, false};
    case ElementKind::Dialogue:
      return {0.17f, 0.62f, false, false};
    case ElementKind::Transition:
      return {0.62f, 0.38f, true, false};
    // Kinds without a look of their own run the full width in plain weight, with their letters as
    // written.
    default:
      return {0, 1, false, false};
  }
}

// Turns two times in seconds into a phrase in the interface language, rounding down: 7100 seconds
// give 1 hour. Months count 30 days and years 365, so 364 days read as 12 months and 365 as 1
// year.
std::string age(const App& app, std::uint64_t then, std::uint64_t now) {
  const auto& s = i18n::strings_for(app.ui_language);
  // A time later than now, as after a clock change, counts as no age and reads as just now; a
  // plain subtraction of unsigned numbers would wrap round to a huge age.
  const std::uint64_t d = now > then ? now - then : 0;
  if (d < 60) return std::string(s.just_now);
  if (d < 3600) return s.ago(app.ui_language, d / 60, s.unit_min, s.unit_min);
  if (d < 86400) return s.ago(app.ui_language, d / 3600, s.unit_hour, s.unit_hours);
  if (d < 86400 * 30) return s.ago(app.ui_language, d / 86400, s.unit_day, s.unit_days);
  if (d < 86400 * 365) return s.ago(app.ui_language, d / (86400 * 30), s.unit_month, s.unit_months);
  return s.ago(app.ui_language, d / (86400 * 365), s.unit_year, s.unit_years);
}

// The card menu's drawings: three dots for the button, a folder and two squares for its rows.
const toolkit::SvgSource& more_icon() {
  // Made on the first call and kept until the program ends, so the reference returned stays good
  // for whoever holds it.
  static const auto svg =
      view::icons::stroked(R"(<path stroke-width="2.4" d="M4.5 10h.01M10 10h.01M15.5 10h.01"/>)");
  return svg;
}
// Declared early because menu needs it. Both unnamed namespaces in one source file are the same
// namespace, so this and the definition further down are one function.
const toolkit::SvgSource& folder_icon();  // with the start screen's buttons below
const toolkit::SvgSource& copy_icon() {
  static const auto svg = view::icons::stroked(
      R"(<rect x="7.5" y="7.5" width="9" height="9" rx="1.5"/>)"
      R"(<path d="M12.5 7.5V5A1.5 1.5 0 0 0 11 3.5H5A1.5 1.5 0 0 0 3.5 5v6A1.5 1.5 0 0 0 5 12.5h2.5"/>)");
  return svg;
}

// The panel under a card's dots button: the folder the script is in, a rule, then one row for each
// action. A row carries its action and the card's path in its message, so the handler needs no
// notion of a current card.
Element menu(const App& app, const Card& card) {
  const bool rtl = app.is_urdu();
  const auto& p = theme::p();
  const auto& s = i18n::strings_for(app.ui_language);
  const auto row = [&](const toolkit::SvgSource& icon, std::string_view label, CardAction action) {
    Element content =
        ui::mirrored(rtl, {ui::icon(icon, p.text_secondary, 15), ui::label(label, p.text, 13)});
    // Relies on ui::mirrored handing back a row: std::get throws if the element holds other props.
    // The spacing and the alignment are set here, after the row is made.
    auto& props = std::get<toolkit::RowProps>(content.props);
    props.spacing = 8;
    props.align_y = toolkit::Align::Center;
    return toolkit::button(
        toolkit::container(std::move(content),
                           {.width = Fill,
                            .height = Fill,
                            .align_x = rtl ? toolkit::Align::End : toolkit::Align::Start,
                            .align_y = toolkit::Align::Center}),
        {.on_press = std::any(Message::home_action({std::uint8_t(action), card.path})),
         .padding = {0, 10},
         .width = Fill,
         .height = Fixed(30),
         .style = theme::row_item(false)});
  };
  std::vector<Element> rows{
      toolkit::container(ui::aligned(rtl, ui::label(folder_label(card.path), p.text_tertiary, 11)),
                         {.padding = {6, 10}, .width = Fill}),
      toolkit::container(ui::rule_h(), {.padding = {4, 8}, .width = Fill}),
      row(folder_icon(), i18n::view_strings_for(rtl).home.show_in_folder, CardAction::ShowInFolder),
      row(copy_icon(), s.duplicate, CardAction::Duplicate),
      row(kit::icons::cross(), s.remove_from_recent, CardAction::RemoveFromRecent),
  };
  return toolkit::container(toolkit::column(std::move(rows), {.padding = 6, .width = Fixed(196)}),
                            {.max_width = 196, .style = theme::raised});
}

// Rows of equal-share items, a short last row padded, each row mirrored under Urdu.
Element grid(bool rtl, std::vector<Element> items, std::size_t columns) {
  std::vector<Element> rows;
  // The step is the column count, so columns must be at least 1 or the loop would never end; the
  // function columns sees to that. Five items in three columns give a row of three, then a row of
  // two and one spacer.
  for (std::size_t at = 0; at < items.size(); at += columns) {
    std::vector<Element> row;
    for (std::size_t i = at; i < std::min(at + columns, items.size()); ++i)
      row.push_back(std::move(items[i]));
    while (row.size() < columns) row.push_back(toolkit::space(Fill, Shrink));
    // Reversed after the padding, so that under Urdu the spacers of a short row end up on the left
    // and its first card stays at the right edge.
    if (rtl) std::ranges::reverse(row);
    rows.push_back(toolkit::row(std::move(row), {.spacing = 16, .width = Fill}));
  }
  return toolkit::column(std::move(rows), {.spacing = 16, .width = Fill});
}

}  // namespace

// How many cards at least 196 wide fit with gaps of 16. A number n of columns needs 212 * n - 16,
// so 16 is added before dividing by 212: a width of 407 gives 1 column and 408 gives 2. The 16 is
// the spacing in grid and must change with it.
std::size_t columns(float width) {
  const float c = std::floor((width + 16) / 212);
  // Written as a negated test so that a width that is not a number also gives one column, as a
  // negative or a tiny width does.
  return !(c >= 1) ? 1 : std::size_t(c);
}

// Cuts text by counting letters, without measuring it. Text within the limit comes back whole;
// longer text loses its last words and gains an ellipsis. The lines asked for must be at least 1,
// since with 0 the limit - 1 below would wrap round.
std::string fit(std::string_view text, std::size_t lines, float width) {
  // Estimated width of a letter at the miniature's 6.5 size. These are the advances entry_height
  // reckons with: 0.6 * 6.5 = 3.9, and 0.42 * 8 = 3.36 for Arabic script, whose size is 1.25 * 6.5
  // rounded to 8. Change them together.
  const float per = is_rtl(text) ? 3.36f : 3.9f;
  // Letters that fit a line, rounded down and at least one, times the lines. Across the full text
  // width that is 23 letters a line left to right and 27 right to left.
  const std::size_t limit = std::max<std::size_t>(std::size_t(std::floor(width / per)), 1) * lines;
  if (text_cut::char_count(text) <= limit) return std::string(text);
  // One letter less than the limit is kept, which leaves room for the ellipsis.
  std::string_view head = text_cut::before_last_space(text_cut::first_chars(text, limit - 1));
  static constexpr std::string_view kTrailing[] = {" ", ",", ".", ":", ";", "،", "۔"};
  // Strips spaces and marks from the end until a pass finds none, so that the ellipsis does not
  // follow a comma or a full stop. A cut can bare another mark, hence the repeat: "the end. ,"
  // loses the comma, then the space and the full stop, and leaves "the end".
  for (bool cut = true; cut && !head.empty();) {
    cut = false;
    for (auto t : kTrailing)
      if (head.ends_with(t)) {
        // Removes the whole mark, not one byte: the Arabic comma and the Urdu full stop take two
        // bytes each in UTF-8, and half of one would leave broken text.
        head.remove_suffix(t.size());
        cut = true;
      }
  }
  return std::string(head) + "…";
}

// The facts under a card's name, the most telling first. The order matters: home_card drops facts
// from the end when the line is too narrow, so the format goes before the count, and the count
// before the age.
std::vector<std::string> fact_parts(const App& app, const Card& card, std::uint64_t now) {
  const auto& s = i18n::strings_for(app.ui_language);
  std::vector<std::string> parts;
  // The script that is open now says so in place of its age. A card that is neither open nor has
  // an edit time starts with its count.
  if (app.path && prefs::same_path(*app.path, card.path))
    parts.emplace_back(s.open_now);
  else if (card.edited)
    parts.push_back(age(app, *card.edited, now));
  parts.push_back(card.episodes ? s.episodes_count(app.ui_language, *card.episodes)
                                : s.words_count(app.ui_language, card.words));
  // A sheet that could not be read gets no format name.
  if (!std::holds_alternative<UnreadableSheet>(card.sheet)) {
    using files::Format;
    // A path whose format is not known is treated as Vorlan's own, which adds no name, so only
    // foreign formats are spelled out.
    switch (files::format_of(card.path).value_or(Format::Vorlan)) {
      case Format::Fountain:
        parts.emplace_back(s.format_fountain);
        break;
      case Format::FinalDraft:
        parts.emplace_back(s.format_final_draft);
        break;
      case Format::Word:
        parts.emplace_back(s.format_word);
        break;
      case Format::PlainText:
        parts.emplace_back(s.format_text);
        break;
      case Format::InPage:
        parts.emplace_back("InPage");
        break;
      case Format::Vorlan:
        break;
    }
  }
  return parts;
}

std::vector<std::string> fact_separators(const App& app) {
  return view::separator_steps(i18n::strings_for(app.ui_language).wide_separator, 1);
}

// About the height a miniature's paragraph takes as page_text sets it: its lines
// (two at most) at 0.6 em a Courier letter or 0.42 em a Nastaliq one.
float entry_height(std::string_view text, bool nastaliq, float width) {
  // One Arabic letter anywhere makes the whole paragraph count as Arabic script, with its larger
  // size and taller lines: 8 * 2.3 = 18.4 a line in Nastaliq, 8 * 1.75 = 14 otherwise, against
  // 8.125 for Latin.
  const bool arabic = ui::has_arabic_script(text);
  const float size = 6.5f, urdu = std::round(1.25f * size);
  const float line = arabic ? urdu * (nastaliq ? 2.3f : 1.75f) : size * 1.25f;
  std::size_t letters = 0;
  // Counts characters, not bytes: the bytes that continue a UTF-8 character have 10 as their top
  // two bits and are passed over.
  for (const char c : text) letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  const float advance = arabic ? 0.42f * urdu : 0.6f * size;
  // Thirty Latin letters at the full width: 30 * 3.9 = 117, over 91.76 is 1.28, so two lines and a
  // height of 16.25. Empty text still counts as one line.
  return std::clamp(std::ceil(float(letters) * advance / width), 1.0f, 2.0f) * line;
}

// The height of one line of the miniature's 8.5 title as page_text sets it.
float title_line(std::string_view text, bool nastaliq) {
  // Must agree with the 8.5 size sheet sets the title in. A Latin line is 10.625 high; Arabic
  // script is set at 11, which makes 25.3 in Nastaliq and 19.25 otherwise.
  if (!ui::has_arabic_script(text)) return 8.5f * 1.25f;
  return std::round(1.25f * 8.5f) * (nastaliq ? 2.3f : 1.75f);
}

// The height a miniature's text is set in at `width`, as the toolkit wraps it.
float set_height(const Element& text, float width) {
  // Shapes the text for real, with the spans, font and wrapping of the element itself, where
  // entry_height only estimates. The element must be a text one. The fallback size of 8.5 is the
  // title's, the one text measured here.
  const toolkit::TextData& d = ui::text_data(text);
  const toolkit::TextSpec spec{.spans = d.spans,
                               .font = d.props.font,
                               .size = d.props.size.value_or(8.5f),
                               .line_height = d.props.line_height,
                               .wrapping = d.props.wrapping,
                               .max_width = width};
  return toolkit::Paragraph::shape(spec, std::string(ui::kFigtree))->size().height;
}

// Draws the card's miniature from whichever sheet it holds: a title page, the first paragraphs of
// the script, or a note that it cannot be read. The text is chosen to fit the page first, since
// page clips what is too much.
Element sheet(bool rtl, bool nastaliq, const Card& card) {
  const auto [ink, paper] = ink_and_paper();
  const float height = page_height(card);
  Element content = toolkit::space(Shrink, Shrink);
  if (const auto* title = std::get_if<TitleSheet>(&card.sheet)) {
    std::vector<Element> lines{toolkit::space(Fill, Fixed(0.3f * height))};
    // The title keeps to the lines the page has left under it once the credit and the author
    // have theirs, so that a long one never pushes them off the foot of the page.
    float room = height - 2 * 11.16f - 0.3f * height - 5;
    // Reserves the height of the line as it will be drawn further down, with the same fit, plus
    // the column's spacing of 5. The two calls must stay alike, or the reserve will not match what
    // is set.
    if (title->credit)
      room -= entry_height(fit(*title->credit, 1, kTextWidth), nastaliq, kTextWidth) + 5;
    if (title->author)
      room -= entry_height(fit(*title->author, 1, kTextWidth), nastaliq, kTextWidth) + 5;
    // On a Letter page the room starts at about 85; a Latin credit and author take 13.125 each and
    // leave 58.8, which over 10.625 gives 5 lines. A negative room is raised to 0 before the
    // conversion to an unsigned count, and the title gets at least one line.
    std::size_t title_lines = std::max<std::size_t>(
        std::size_t(std::max(room, 0.0f) / title_line(title->title, nastaliq)), 1);
    // fit counts letters, which in Nastaliq run wider than it reckons: a title set taller than
    // its room is fitted again to a line fewer, so that the credit and the author keep theirs.
    Element set;
    // Each pass cuts the full title afresh, at one line fewer than the last, rather than cutting a
    // title that already ends in an ellipsis. The count falls to 1 at the latest, so the loop
    // ends.
    while (true) {
      // fit counts letters of the miniature's 6.5 size: a wider width counts the title's 8.5.
      std::string upper =
          fit(vorlan_core::text::to_upper(title->title), title_lines, kTextWidth * 6.5f / 8.5f);
      // A right-to-left title with Latin letters in it gets its line breaks beforehand, at the
      // same width and size page_text is given next.
      if (is_rtl(upper) && ui::has_latin_letter(upper))
        upper = ui::break_rtl_lines(upper, kTextWidth, 8.5f);
      set = ui::page_text(upper, ink, true, nastaliq, toolkit::Wrapping::Word, 8.5f, kTextWidth);
      // A title down to one line is taken as it is, even if it is taller than its room, and is not
      // measured. The extra 0.5 keeps a small difference in rounding from costing a line.
      if (title_lines == 1 || set_height(set, kTextWidth) <= std::max(room, 0.0f) + 0.5f) break;
      --title_lines;
    }
    lines.push_back(std::move(set));
    if (title->credit)
      lines.push_back(ui::page_text(fit(*title->credit, 1, kTextWidth), ink.with_alpha(0.7f), false,
                                    nastaliq, toolkit::Wrapping::Word, 6.5f, kTextWidth));
    if (title->author)
      lines.push_back(ui::page_text(fit(*title->author, 1, kTextWidth), ink.with_alpha(0.85f),
                                    false, nastaliq, toolkit::Wrapping::Word, 6.5f, kTextWidth));
    content = toolkit::column(std::move(lines),
                              {.spacing = 5, .width = Fill, .align_x = toolkit::Align::Center});
  } else if (const auto* paragraphs = std::get_if<ParagraphSheet>(&card.sheet)) {
    std::vector<Element> entries;
    // Only whole paragraphs: the page ends before one that would pass its foot.
    float room = height - 2 * 11.16f;
    for (const auto& [kind, text] : paragraphs->paragraphs) {
      const KindLook k = look_of(kind);
      // Cut to two lines of the block's own width, not of the page's: a character's name is
      // counted against 0.6 of the text width.
      const std::string shown =
          fit(k.upper ? vorlan_core::text::to_upper(text) : text, 2, k.width * kTextWidth);
      // The 4 is the column's spacing, which the first entry does not pay. A Letter page has about
      // 138 of room: after a one-line heading of 8.125, six two-line Latin paragraphs at 16.25 + 4
      // each still fit.
      room -= entry_height(shown, nastaliq, k.width * kTextWidth) + (entries.empty() ? 0 : 4);
      // Stops at the first paragraph that does not fit instead of trying shorter ones after it, so
      // that the miniature shows an unbroken start of the script.
      if (room < 0) break;
      // The side is chosen by each paragraph's own text, not by the interface language, so a
      // script in two languages has blocks on both sides.
      const bool right = is_rtl(shown);
      Element block =
          toolkit::container(ui::page_text(shown, ink.with_alpha(0.85f), k.bold, nastaliq,
                                           toolkit::Wrapping::Word, 6.5f, k.width * kTextWidth),
                             {.width = Fixed(k.width * kTextWidth),
                              .align_x = right ? toolkit::Align::End : toolkit::Align::Start});
      // The indent goes on the side where reading starts: dialogue at 0.17 stands about 15.6 in
      // from the left, or from the right when it is right to left.
      const float indent = k.indent * kTextWidth;
      entries.push_back(toolkit::container(
          std::move(block), {.padding = {0, right ? indent : 0, 0, right ? 0 : indent},
                             .width = Fill,
                             .align_x = right ? toolkit::Align::End : toolkit::Align::Start}));
    }
    content = toolkit::column(std::move(entries), {.spacing = 4, .width = Fill});
  } else {
    // On the narrow page the words wrap: the last two stay together, so no word stands alone.
    std::string note(
        i18n::strings_for(rtl ? i18n::UiLang::Urdu : i18n::UiLang::English).cant_be_read);
    // Turns the last space into a no-break space. A note without a space is left as it is.
    if (const std::size_t gap = note.rfind(' '); gap != std::string::npos)
      note.replace(gap, 1, "\u00A0");
    content = toolkit::column({toolkit::space(Fill, Fixed(0.32f * height)),
                               ui::icon(view::icons::warning(), ink.with_alpha(0.45f), 16),
                               kit::text(kit::TextStyle{}, note, ink.with_alpha(0.6f))},
                              {.spacing = 6, .width = Fill, .align_x = toolkit::Align::Center});
  }
  Element front = page(std::move(content), height);
  // A card with episodes gets a blank page behind its own, to look like a pile.
  if (!card.episodes) return front;
  Element back = page(toolkit::space(Shrink, Shrink), height);
  // Both pages are padded by 5 on opposite sides, so the two boxes have the same size and the
  // pages stand apart by 5 each way. The back page shows above and to the right, or to the left
  // under Urdu.
  return toolkit::stack(
      {toolkit::container(std::move(back), {.padding = {0, rtl ? 5.0f : 0, 5, rtl ? 0 : 5.0f}}),
       toolkit::container(std::move(front), {.padding = {5, rtl ? 0 : 5.0f, 0, rtl ? 5.0f : 0}})});
}

// One card: the miniature with its dots button and menu laid over it, then the name and the facts.
// The hovered card and the open menu are kept in app.home as paths and compared with this card's
// path, so the card holds no state itself.
Element home_card(const App& app, const Card& card, std::uint64_t now) {
  const bool rtl = app.is_urdu();
  const auto& p = theme::p();
  const bool open = app.path && prefs::same_path(*app.path, card.path);
  const bool menu_open = app.home && app.home->menu && prefs::same_path(*app.home->menu, card.path);
  // An open menu keeps its card lit after the pointer has left it, so that the dots button that
  // closes the menu stays in place.
  const bool lit = menu_open || (app.home && app.home->hovered &&
                                 prefs::same_path(*app.home->hovered, card.path));
  const Color surface = p.sunken;
  // The parts of the picture lie on one another in the order they are added: the miniature, the
  // dots button, the menu. Keep that order.
  std::vector<Element> picture{toolkit::container(
      sheet(rtl, view::nastaliq_in_effect(app, card.urdu_face), card),
      {.width = Fill,
       .height = Fixed(kPicture),
       .align_x = toolkit::Align::Center,
       .align_y = toolkit::Align::Center,
       .style = [surface](const toolkit::Theme&) {
         return toolkit::ContainerStyle{.background = surface, .border = {.radius = 8}};
       }})};
  if (lit) {
    // The same button opens and closes the menu: while it is open, the message carries no path.
    Element more =
        kit::tip_at(rtl,
                    toolkit::button(ui::icon(more_icon(), p.text_secondary, 16),
                                    {.on_press = std::any(Message::home_menu(
                                         menu_open ? std::nullopt : std::optional(card.path))),
                                     .padding = 4,
                                     .style = theme::ghost}),
                    i18n::view_strings_for(rtl).home.more, {}, toolkit::TooltipPosition::Bottom);
    picture.push_back(
        toolkit::container(toolkit::container(std::move(more), {.style = theme::raised}),
                           {.padding = 6,
                            .width = Fill,
                            .align_x = rtl ? toolkit::Align::Start : toolkit::Align::End}));
  }
  // The top padding of 40 starts the menu below the dots button, which ends at 30: 6 of padding,
  // then 4 + 16 + 4 for the button itself.
  if (menu_open)
    picture.push_back(toolkit::opaque(toolkit::container(
        menu(app, card), {.padding = {40, 6, 6, 6},
                          .width = Fill,
                          .align_x = rtl ? toolkit::Align::Start : toolkit::Align::End})));
  // The name and the facts are the writer's own and as long as they like: each keeps to one
  // line of the card's width, ended with "…" where it is cut; the facts that do not fit are left
  // out whole, from the last.
  Element text_area = toolkit::responsive([rtl, name = card.name, fact = fact_parts(app, card, now),
                                           separators = fact_separators(app), text = p.text,
                                           tertiary = p.text_tertiary](toolkit::Size size) {
    // Takes off the column's side padding of 4 on each side, so that the text is cut to the space
    // it really has. The width is known only at layout, which is why the strings are captured by
    // value and fitted here.
    const float width = std::max(size.width - 8, 0.0f);
    return toolkit::column(
        {toolkit::container(
             ui::aligned(rtl,
                         ui::any_script(view::fit_line(name, true, 13, width), text, true, 13)),
             {.width = Fill, .height = Fixed(28), .align_y = toolkit::Align::Center, .clip = true}),
         ui::aligned(rtl,
                     ui::label(view::fit_parts(fact, separators, false, 11, width), tertiary, 11))},
        {.spacing = 3, .padding = {0, 4}, .width = Fill});
  });
  // The picture, the gap and the text have fixed heights, 196 + 10 + 54. placeholder_grid repeats
  // them, so that nothing shifts when the cards arrive; change both together.
  Element body = toolkit::column(
      {toolkit::stack(std::move(picture), {.width = Fill, .height = Fixed(kPicture)}),
       toolkit::container(std::move(text_area), {.width = Fill, .height = Fixed(54)})},
      {.spacing = 10, .width = Fill});
  Element button =
      toolkit::button(std::move(body), {.on_press = std::any(Message::home_open(card.path)),
                                        .padding = 8,
                                        .width = Fill,
                                        .style = theme::template_card(open)});
  // The mouse area lies around the button: a plain press opens the script, a right press opens the
  // menu, and leaving the card clears the hovered path.
  return toolkit::mouse_area(std::move(button),
                             {.on_right_press = std::any(Message::home_menu(card.path)),
                              .on_enter = std::any(Message::home_hover(card.path)),
                              .on_exit = std::any(Message::home_hover(std::nullopt))});
}

Element home_grid(const App& app, const std::vector<Card>& cards, float width) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  // A clock set before 1970 gives negative seconds, which would turn into a huge unsigned time;
  // they count as 0. The time is read once, so all cards reckon their ages from the same moment.
  const std::uint64_t now = seconds > 0 ? std::uint64_t(seconds) : 0;
  std::vector<Element> items;
  for (const auto& card : cards) items.push_back(home_card(app, card, now));
  return grid(app.is_urdu(), std::move(items), columns(width));
}

// Empty frames in the measures of home_card, with the same padding, gap and heights, set out by
// the same grid. The count is that of the recent files, known before their cards are.
Element placeholder_grid(bool rtl, std::size_t count, float width) {
  std::vector<Element> items;
  for (std::size_t i = 0; i < count; ++i)
    items.push_back(toolkit::container(
        toolkit::column({toolkit::container(toolkit::space(Fill, Fixed(kPicture)),
                                            {.width = Fill,
                                             .style =
                                                 [](const toolkit::Theme&) {
                                                   return toolkit::ContainerStyle{
                                                       .background = theme::p().sunken,
                                                       .border = {.radius = 8}};
                                                 }}),
                         toolkit::space(Fill, Fixed(54))},
                        {.spacing = 10, .width = Fill}),
        {.padding = 8, .width = Fill, .style = [](const toolkit::Theme&) {
           return toolkit::ContainerStyle{.border = {theme::p().border_strong, 1, 16}};
         }}));
  return grid(rtl, std::move(items), columns(width));
}

Element empty(bool rtl) {
  const auto& p = theme::p();
  const auto& s = i18n::strings_for(rtl ? i18n::UiLang::Urdu : i18n::UiLang::English);
  return toolkit::container(
      toolkit::column(
          {ui::aligned(rtl, kit::text(kit::TextStyle::Label, s.no_scripts_yet, p.text_secondary)),
           ui::aligned(rtl, ui::label(s.recent_hint, p.text_tertiary, 12))},
          {.spacing = 4, .width = Fill}),
      {.padding = {24, 18}, .width = Fill, .style = [](const toolkit::Theme&) {
         return toolkit::ContainerStyle{.border = {theme::p().border_strong, 1, 16}};
       }});
}

namespace {

// The start screen's own drawings of a new page and of a folder.
const toolkit::SvgSource& new_page_icon() {
  static const auto svg = view::icons::stroked(
      R"(<path d="M5.25 2.75h6l3.5 3.5v9.5c0 .83-.67 1.5-1.5 1.5h-8c-.83 0-1.5-.67-1.5-1.5v-11.5)"
      R"(c0-.83.67-1.5 1.5-1.5Z"/><path d="M11 2.75v3.75h3.75"/><path d="M10 9.5v4.5"/>)"
      R"(<path d="M7.75 11.75h4.5"/>)");
  return svg;
}

const toolkit::SvgSource& folder_icon() {
  static const auto svg = view::icons::stroked(
      R"(<path d="M2.75 6.25c0-.97.78-1.75 1.75-1.75h3.1l1.6 1.75h6.3c.97 0 1.75.78 1.75 1.75v6.75)"
      R"(c0 .97-.78 1.75-1.75 1.75h-11c-.97 0-1.75-.78-1.75-1.75Z"/>)");
  return svg;
}

}  // namespace

Element search_trigger(bool rtl) {
  const auto& p = theme::p();
  const std::string_view label =
      i18n::strings_for(rtl ? i18n::UiLang::Urdu : i18n::UiLang::English).search;
  // The spacer takes the spare width and pushes the key cap to the far end; reversing the items
  // under Urdu mirrors the whole row.
  std::vector<Element> items{ui::icon(view::icons::magnifier(), p.text_tertiary, 15),
                             ui::centred_in_control(label, ui::label(label, p.text_tertiary, 12)),
                             toolkit::space(Fill, Shrink), ui::keycap("Ctrl K")};
  if (rtl) std::ranges::reverse(items);
  // The row fills the button's height so that its items stand on the middle line.
  return toolkit::button(
      toolkit::row(
          std::move(items),
          {.spacing = 8, .width = Fill, .height = Fill, .align_y = toolkit::Align::Center}),
      {.on_press = std::any(Message::open_command_bar()),
       .padding = {0, 10},
       .width = Fixed(200),
       .height = Fixed(32),
       .style = theme::search_trigger});
}

// Builds the whole screen from the app's state: the header stays on top, while the actions and the
// recent cards scroll below it. It may be called only while app.home is set, since that is read
// without a check.
Element screen(const App& app) {
  const bool rtl = app.is_urdu();
  const auto& p = theme::p();
  const auto& s = i18n::strings_for(app.ui_language);
  Element subtitle = ui::aligned(rtl, ui::label(s.home_subtitle, p.text_tertiary, 12));
  std::vector<Element> trailing{search_trigger(rtl),
                                kit::back(rtl, std::any(Message::close_home()))};
  // Where the canvas is too narrow for the subtitle beside the search and back buttons, they go
  // under the heading, so that it does not stand one word a line beside them.
  kit::Btn back = kit::btn(rtl, kit::BtnKind::Secondary, s.back_to_pages).with_key("Esc");
  // This button is made only to be measured by width_of below; the one on the screen comes from
  // kit::back in trailing.
  back.size = kit::BtnSize::Small;
  const float rail = app.rail_shown && !app.focus_mode ? app.rail_width + 1 : 0;
  // Until the window's size is known the canvas counts as endless, and the header's greatest width
  // of 1096 decides.
  const float canvas = app.window_size ? app.window_size->width - rail : toolkit::kInfinity;
  // What the header leaves beside the search button: less its side padding of 28 twice, the search
  // button's 200, the gap of 8 and 16 more. At the full 1096 that is 816. It must follow the sizes
  // in search_trigger and in the header's container.
  const float beside = std::min(canvas, 1096.0f) - 2 * 28 - (200 + 8 + 16);
  // A generous width for the back button, reckoned without measuring: its paddings, a gap, and 14
  // for each character of the label and of "Esc". A label of 13 letters gives 26 + 16 * 14 = 250.
  const float back_most = 2 * 10 + 6 + float(text_cut::char_count(s.back_to_pages) + 3) * 14;
  // The cheap estimate is tried first; the subtitle and the back button are measured only when it
  // cannot promise that they fit.
  const bool stacked = !kit::surely_fits(s.home_subtitle, 12, beside - back_most) &&
                       ui::line_width(s.home_subtitle, false, 12) > beside - kit::width_of(back);
  Element head = toolkit::space();
  if (!stacked) {
    head = kit::view_head(rtl, s.home, std::move(subtitle), std::move(trailing));
  } else {
    // view_head is told the direction and takes the items unreversed; here the row is made by
    // hand, so it is mirrored by hand.
    if (rtl) std::ranges::reverse(trailing);
    head = toolkit::column(
        {kit::view_head(rtl, s.home, std::move(subtitle), {}),
         ui::aligned(rtl, toolkit::row(std::move(trailing),
                                       {.spacing = 8, .align_y = toolkit::Align::Center}))},
        {.spacing = 12, .width = Fill});
  }
  kit::Btn create = kit::btn(rtl, kit::BtnKind::Primary, s.new_script)
                        .with_press(std::any(Message::show_new_script()))
                        .with_key("Ctrl N");
  create.icon = new_page_icon();
  kit::Btn open = kit::btn(rtl, kit::BtnKind::Secondary, s.open_script)
                      .with_press(std::any(Message::open()))
                      .with_key("Ctrl O");
  open.icon = folder_icon();
  std::vector<Element> buttons{create.view(), open.view()};
  if (rtl) std::ranges::reverse(buttons);
  Element actions = ui::aligned(rtl, toolkit::row(std::move(buttons), {.spacing = 8}));
  const auto& home = *app.home;
  Element cards = toolkit::space(Shrink, Shrink);
  // No cards yet means they are still loading, which differs from a loaded list that is empty.
  // While loading, the recent files tell whether to show placeholders or, with none to wait for,
  // the empty state at once.
  if (!home.cards) {
    if (app.recents.empty())
      cards = empty(rtl);
    else
      cards = toolkit::responsive([rtl, n = app.recents.size()](toolkit::Size size) {
        return placeholder_grid(rtl, n, size.width);
      });
  } else if (home.cards->empty()) {
    cards = empty(rtl);
  } else {
    // The app is captured by reference and its cards are read again at each layout, so the app,
    // its home state and the cards must outlive this element.
    cards = toolkit::responsive(
        [&app](toolkit::Size size) { return home_grid(app, *app.home->cards, size.width); });
  }
  std::vector<Element> recent{kit::text(kit::TextStyle{}, s.recent, p.text_tertiary)};
  // The number stands beside the heading only once there are cards to count, so neither the
  // placeholders nor the empty state show one.
  if (home.cards && !home.cards->empty()) {
    const std::string count = i18n::number(app.ui_language, home.cards->size());
    Element shown = ui::label_plain(count, 11);
    ui::text_data(shown).props.color = p.text_tertiary.with_alpha(0.6f);
    kit::set_latin_font(shown, count, toolkit::Weight::Medium);
    recent.push_back(std::move(shown));
  }
  if (rtl) std::ranges::reverse(recent);
  Element recent_row = toolkit::container(
      toolkit::row(std::move(recent), {.spacing = 6, .align_y = toolkit::Align::Center}),
      {.width = Fill, .align_x = rtl ? toolkit::Align::End : toolkit::Align::Start});
  Element body = toolkit::column(
      {std::move(actions),
       toolkit::column({std::move(recent_row), std::move(cards)}, {.spacing = 12, .width = Fill})},
      {.spacing = 24, .width = Fill});
  // While a menu is open, a press on the body closes it. The wrapper is there only for that time,
  // and it goes around the body before the scroll area is made, so the header is not part of it.
  if (home.menu)
    body = toolkit::mouse_area(std::move(body),
                               {.on_press = std::any(Message::home_menu(std::nullopt))});
  // The greatest width of 1040 is the header's 1096 less its side padding of 28 twice, so the
  // cards line up with the heading on a wide canvas.
  Element scroll = toolkit::scrollable(
      toolkit::container(
          toolkit::container(std::move(body), {.width = Fill, .max_width = 1040}),
          {.padding = {6, 28, 48, 28}, .width = Fill, .align_x = toolkit::Align::Center}),
      {.id = "home",
       .scrollbar = {6, 3, 6},
       .width = Fill,
       .height = Fill,
       .style = theme::scrollbar});
  return toolkit::opaque(toolkit::container(
      toolkit::column({toolkit::container(std::move(head),
                                          {.padding = {18, 28}, .width = Fill, .max_width = 1096}),
                       std::move(scroll)},
                      {.width = Fill, .height = Fill, .align_x = toolkit::Align::Center}),
      {.width = Fill, .height = Fill, .style = [](const toolkit::Theme&) {
         return toolkit::ContainerStyle{.background = theme::p().background};
       }}));
}

}  // namespace vorlan::home
