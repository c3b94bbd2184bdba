// The Versions popover: the open episode's saved versions under day headers, each with its time,
// age and length against now, and the tools to compare, restore, rename and delete.
#include <vorlan_core/lang.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "app/app.hpp"
#include "app/window/window.hpp"
#include "files/versions_panel.hpp"
#include "interface/field/field.hpp"
#include "interface/field_align.hpp"
#include "interface/icons.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/panel.hpp"
#include "interface/mirror.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {
namespace {

using toolkit::Align;
using toolkit::Fill;

// Drawn on the first call and kept for the life of the program, so the reference stays good. The
// list uses it twice: as the mark of rows that are neither named, daily nor export, and as the
// restore tool.
const toolkit::SvgSource& return_arrow() {
  static const auto svg = icons::stroked(R"(<path d="M8 5.5 4.5 9 8 12.5"/>)"
                                         R"(<path d="M4.5 9h7a4 4 0 0 1 0 8H10"/>)");
  return svg;
}
const toolkit::SvgSource& pencil() {
  static const auto svg = icons::stroked(
      R"(<path d="M13.5 3.5a1.77 1.77 0 0 1 2.5 2.5L7 15l-3.5 1 1-3.5z"/><path d="m12 5 3 3"/>)");
  return svg;
}
const toolkit::SvgSource& bin() {
  static const auto svg = icons::stroked(
      R"(<path d="M3.5 5.5h13"/><path d="M8 5.5V4a1 1 0 0 1 1-1h2a1 1 0 0 1 1 1v1.5"/>)"
      R"(<path d="M5 5.5 6 16a1 1 0 0 0 1 1h6a1 1 0 0 0 1-1l1-10.5"/>)");
  return svg;
}

// Reads the language table directly from the flag, so the card's title and the meta lines join
// their parts the same way.
std::string_view separator(bool urdu) {
  return (urdu ? i18n::UR : i18n::EN).separator;
}

// The local offset the C library gives for that moment.
std::int64_t local_offset(std::int64_t at) {
  const std::time_t t = at;
  std::tm local{};
  // A moment the C library cannot convert counts as offset 0, so its row shows UTC rather than
  // failing.
  if (!::localtime_r(&t, &local)) return 0;
  // Seconds east of UTC, with any daylight saving in force at that moment already included.
  return local.tm_gmtoff;
}

// A moment split for display: the day string that rows are grouped by, and the minutes since local
// midnight, 0 to 1439.
struct LocalStamp {
  std::string day;
  std::int64_t minute = 0;
};

// Uses the offset in force when the version was made, not today's, so a version saved before a
// clock change keeps the wall time it was saved at.
LocalStamp stamp_of(std::int64_t created) {
  const std::int64_t seconds = created + local_offset(created);
  // Integer division rounds toward zero, so negative seconds are shifted first to round down. For
  // -1 the day is (-1 - 86399) / 86400 = -1 and the minute (-1 + 86400) / 60 = 1439, the last
  // minute of the day before.
  const std::int64_t day = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  return {vorlan_core::script::day_string(day), (seconds - day * 86400) / 60};
}

// The time of day as h:mm in the interface's digits.
std::string time_of_day(bool urdu, std::int64_t minute) {
  // Only the minutes are padded: 545 gives 545 / 60 = 9 and 545 % 60 = 5, shown as 9:05.
  const std::string mm = (minute % 60 < 10 ? "0" : "") + std::to_string(minute % 60);
  const std::string text = std::to_string(minute / 60) + ":" + mm;
  return i18n::label(urdu ? i18n::UiLang::Urdu : i18n::UiLang::English, text);
}

// A named version shows its label alone, larger and in the main text colour; the other kinds get a
// small icon before a quieter label, so the user's own names stand out.
Element title_line(const App& app, const vorlan_store::SnapshotInfo& row) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  if (row.kind == vorlan_store::SnapshotKind::Named)
    return ui::aligned(urdu, ui::any_script(row.label, p.text, true, 13));
  const auto& icon = row.kind == vorlan_store::SnapshotKind::Daily    ? icons::history()
                     : row.kind == vorlan_store::SnapshotKind::Export ? icons::upload()
                                                                      : return_arrow();
  return ui::aligned(urdu, reading_row(urdu,
                                       {ui::icon(icon, p.text_tertiary, 13),
                                        ui::any_script(row.label, p.text_secondary, false, 12)},
                                       {.spacing = 6, .align_y = Align::Center}));
}

// Holds no text itself: each keystroke goes out as a message and comes back as `edited` when the
// view is next built. The old label is only the placeholder, seen once the field is emptied.
Element rename_field(const App& app, const vorlan_store::SnapshotInfo& row,
                     const std::string& edited) {
  std::string placeholder = row.label;
  // The label's own direction decides here, not the interface language; the three thin spaces are
  // the same that placeholder_text puts before the find bar's placeholders.
  if (vorlan_core::lang::detect_direction(placeholder) == vorlan_core::lang::Direction::RightToLeft)
    placeholder = "\u2009\u2009\u2009" + placeholder;
  field::Field f(placeholder, edited);
  f.id("version-name")
      .on_input([](std::string s) { return Message::version_name_input(std::move(s)); })
      .on_submit(Message::commit_version_rename())
      .text_size(13)
      .line_height({field::LineHeight::Kind::Relative, 2.2f})
      .padding({0, 8, 0, 8})
      .style(&theme::form_input)
      .align_x(text_alignment(edited, app.is_urdu()));
  return f.into_element();
}

// `now` and `words_now` come from the caller, so the rows of one list are measured against the
// same moment and the same length.
Element meta_line(const App& app, const vorlan_store::SnapshotInfo& row, const LocalStamp& at,
                  std::int64_t now, std::uint64_t words_now) {
  const bool urdu = app.is_urdu();
  const auto& s = i18n::strings_for(app.ui_language);
  std::string text = time_of_day(urdu, at.minute);
  text += separator(urdu);
  text += versions::ago(app.ui_language, row.created, now);
  // A negative count means there is no length to compare, and the line ends after the age.
  if (row.words >= 0) {
    text += separator(urdu);
    // Made signed before subtracting, since the script may have shrunk: 900 words now against 1000
    // then must give -100, not wrap to a huge number.
    text += s.words_since(app.ui_language, std::int64_t(words_now) - row.words);
  }
  return ui::aligned(urdu, ui::label(text, theme::p().text_tertiary, 11));
}

// Keeps the order of panel.rows and starts a header wherever the day differs from the row before,
// so the rows must arrive grouped by day; a day split in two would get its header twice.
Element version_list(const App& app, const versions::VersionsPanel& panel) {
  const bool urdu = app.is_urdu();
  // A clock before 1970 counts as 0.
  const std::int64_t now = std::max<std::int64_t>(0, app.clock.unix_seconds());
  const std::uint64_t words_now = app.editor.word_count();
  std::vector<Element> column;
  std::string last_day;
  for (std::size_t i = 0; i < panel.rows.size(); ++i) {
    const auto& row = panel.rows[i];
    const LocalStamp at = stamp_of(row.created);
    // The index test gives the first row its header whatever its day string is, as last_day starts
    // out empty.
    if (i == 0 || at.day != last_day)
      column.push_back(toolkit::container(kit::section(urdu, kit::day(urdu, at.day)),
                                          {.padding = {8, 0, 4, 0}, .width = Fill}));
    last_day = at.day;
    // Matched by id rather than by position, so the field stays with its version when the list
    // changes around it.
    const bool renaming = panel.rename && panel.rename->id == row.id;
    Element title = renaming ? rename_field(app, row, panel.rename->name) : title_line(app, row);
    Element block = toolkit::container(
        toolkit::column({std::move(title), meta_line(app, row, at, now, words_now)},
                        {.spacing = 2, .width = Fill}),
        {.padding = {8, 10, 8, 10}, .width = Fill, .style = theme::row_box(false, false, false)});
    // The row being renamed carries no tools; submitting the field commits the name.
    if (renaming) {
      column.push_back(std::move(block));
      continue;
    }
    const auto& strings = i18n::strings_for(app.ui_language);
    std::vector<Element> tools{kit::tool(urdu, icons::cards(), strings.compare, false,
                                         std::any(Message::open_compare(row.id)))};
    // Comparing changes nothing and is offered on read-only panels too; restoring, renaming and
    // deleting are not.
    if (!panel.read_only) {
      tools.push_back(kit::tool(urdu, return_arrow(), strings.restore, false,
                                std::any(Message::restore_version(row.id))));
      tools.push_back(kit::tool(urdu, pencil(), strings.rename_version, false,
                                std::any(Message::start_rename_version(row.id))));
      tools.push_back(kit::tool(urdu, bin(), strings.delete_action, true,
                                std::any(Message::delete_version(row.id))));
    }
    column.push_back(kit::with_tools(urdu, std::move(block), std::move(tools), false));
  }
  return toolkit::scrollable(
      toolkit::container(toolkit::column(std::move(column), {.spacing = 2, .width = Fill}),
                         {.padding = {0, 8, 0, 0}, .width = Fill}),
      {.scrollbar = {6, 3, 6, true}, .width = Fill, .height = Fill, .style = &theme::scrollbar});
}

}  // namespace
}  // namespace vorlan::view

namespace vorlan {

// Builds the card afresh from the state and changes nothing itself: its buttons only carry
// messages. With no versioned file it offers saving as .vorlan; otherwise it shows the list or the
// empty notice, with a line of small print below.
Element App::versions_view() const {
  const bool urdu = is_urdu();
  const auto& p = theme::p();
  const auto& s = i18n::strings_for(ui_language);
  std::string title(s.versions);
  // A serial of one episode is titled like a single script.
  if (serial && serial->count() >= 2)
    title += std::string(view::separator(urdu)) + s.episode(ui_language, serial->open_number());
  kit::Panel panel = kit::Panel::make(urdu).with_title(title);
  panel.width = 400;
  panel.spacing = 12;

  // Without a file the card holds three lines and is as tall as they are.
  if (!versions::versions_file(*this)) {
    panel.items.push_back(kit::empty(view::icons::history(), ""));
    panel.items.push_back(
        ui::aligned(urdu, ui::paragraph(s.versions_need_vorlan, p.text_secondary, 13, 360)));
    kit::Btn save = kit::btn(urdu, kit::BtnKind::Primary, s.save_as_vorlan);
    save.wide = true;
    panel.items.push_back(std::move(save).with_press(std::any(Message::save_as_vorlan())).view());
    return view::popover(*this, std::move(panel));
  }
  // Set only past the early return: the scrolling list needs the full height, the short card does
  // not.
  panel.fill = true;
  // Here the name is App's member, dereferenced unchecked: the panel state must exist before this
  // view is built for a versioned file. Before a `::` the lookup passes over members, so
  // versions::versions_file above still finds the namespace.
  const auto& state = *versions;
  if (!state.read_only) {
    kit::Btn save = kit::btn(urdu, kit::BtnKind::Primary, s.save_version);
    save.size = kit::BtnSize::Small;
    panel.meta =
        std::move(save).with_key("Ctrl Alt S").with_press(std::any(Message::save_version())).view();
  }
  if (state.rows.empty())
    panel.items.push_back(kit::empty(view::icons::history(), s.no_versions_yet));
  else
    panel.items.push_back(view::version_list(*this, state));
  panel.items.push_back(
      ui::aligned(urdu, ui::label(state.read_only ? s.versions_read_only : s.versions_kept_note,
                                  p.text_tertiary, 11)));
  return view::popover(*this, std::move(panel));
}

}  // namespace vorlan
