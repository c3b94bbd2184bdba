/*
 * Builds the rows the command bar offers, keeps its highlight in sight and turns a chosen row or a
 * menu item into an app message. The filtered list is not kept: moving and running each make it
 * afresh from the query, so a row number means a place in the list for the present query only.
 * Whether app.command_bar holds a value is the open state, and typing, moving and running do
 * nothing without it. Rows and menu commands both pass through App::command_message and then
 * App::update.
 */
#include "commands/command_bar.hpp"

#include <vorlan_core/text.hpp>

#include "annotations/notes.hpp"
#include "interface/strings/strings.hpp"

namespace vorlan {

// The order holds indices into the entries, not the entries themselves. A closed bar counts as a
// blank query.
commands::Filtered App::filtered_commands() const {
  commands::Filtered f{commands_in(ui_language), scene_entries(), std::nullopt, {}};
  const std::string_view query = command_bar ? std::string_view(command_bar->query) : "";
  if (vorlan_core::text::trim(query).empty()) {
    f.order = commands::filter_with_scenes(f.entries, nullptr, f.scenes->entries, query);
  } else {
    // Typed text is matched with the commands of the other interface language at hand too; a blank
    // query matches nothing, so that second table is not built for it.
    const auto other = is_urdu() ? i18n::UiLang::English : i18n::UiLang::Urdu;
    const std::vector<commands::Entry> others = commands_in(other);
    f.order = commands::filter_with_scenes(f.entries, &others, f.scenes->entries, query);
  }
  // A number gets a row of its own, put first, only when some numbered page bears it. The page
  // entry is set before f.size() is read, so that the last index is its own.
  if (const auto n = commands::page_number(query)) {
    const bool printed = std::ranges::any_of(
        document.pages, [n](const auto& page) { return page.numbered && page.number == *n; });
    if (printed) {
      f.page = commands::Entry{i18n::strings_for(ui_language).go_to_page(ui_language, *n),
                               commands::Code::page(*n), "", std::nullopt};
      f.order.insert(f.order.begin(), f.size() - 1);
    }
  }
  return f;
}

}  // namespace vorlan

namespace vorlan::commands {

std::optional<std::size_t> current_heading(const App& app) {
  return notes::current_heading(app);
}

std::optional<std::size_t> current_scene(const App& app) {
  const auto heading = current_heading(app);
  if (!heading) return std::nullopt;
  std::size_t ordinal = 0;
  // The heading itself is left out of the count, which makes the ordinal start at 0: with headings
  // at blocks 0, 4 and 9, heading 9 gives 2.
  for (std::size_t i = 0; i < *heading; ++i)
    if (app.editor.script.blocks[i].kind == vorlan_core::element::ElementKind::SceneHeading)
      ++ordinal;
  return ordinal;
}

Task open(App& app) {
  if (app.command_bar) {
    app.command_bar.reset();
    return Task::widget(toolkit::op::Unfocus{});
  }
  app.settings_open = false;
  app.command_bar = CommandBar{};
  // A scroll position left from before must not steer the new list; move has a branch of its own
  // for a height not yet reported.
  app.popover_list = {};
  return Task::focus("command-input");
}

Task input(App& app, std::string query) {
  if (!app.command_bar) return Task::none();
  // A new query changes what each row number stands for, so the highlight and the first drawn row
  // go back to 0.
  app.command_bar = CommandBar{std::move(query), 0, 0};
  // The first row, highlighted, is in sight.
  if (app.popover_list.offset.y <= 0) return Task::none();
  return Task::scroll_to("command-rows", std::nullopt, 0.0f);
}

// The two flags start anew for each drawn slice, so a slice that begins midway repeats its heading
// at the top. With a blank query and three scenes before the actions, first = 0 gives Scenes,
// None, None, Actions; first = 2 gives Scenes, Actions. A typed query gives None throughout.
std::vector<Heading> headings(const Filtered& f, std::string_view query, std::size_t first) {
  const bool blank = vorlan_core::text::trim(query).empty();
  const std::size_t end = std::min(f.order.size(), first + kShownRows);
  std::vector<Heading> out;
  // When first lies past the end, the unsigned difference would wrap to a huge size.
  out.reserve(end > first ? end - first : 0);
  bool scenes = false, actions = false;
  for (std::size_t p = first; p < end; ++p) {
    const bool scene = f.entry(f.order[p]).code.op == 70;
    Heading h = Heading::None;
    if (blank && scene && !scenes) {
      h = Heading::Scenes;
      scenes = true;
    } else if (blank && !scene && !actions) {
      h = Heading::Actions;
      actions = true;
    }
    out.push_back(h);
  }
  return out;
}

Task move(App& app, std::int32_t step) {
  if (!app.command_bar) return Task::none();
  const commands::Filtered f = app.filtered_commands();
  const auto n = std::int64_t(f.order.size());
  if (n == 0) return Task::none();
  // The remainder keeps the sign of the sum: from row 0 of 5, a step of -1 gives -1, which the
  // next lines turn into 4. An empty list has returned by now, as it would divide by zero.
  const std::int64_t at = (std::int64_t(app.command_bar->row) + step) % n;
  auto& bar = *app.command_bar;
  bar.row = std::size_t(at < 0 ? at + n : at);

  // The rows drawn move with the highlight; the list scrolls to it.
  const std::size_t was = bar.first;
  if (bar.row < bar.first) bar.first = bar.row;
  // Going down from row 59 to 60 with first at 0 makes first 1, so rows 1 to 60 are drawn.
  if (bar.row >= bar.first + kShownRows) bar.first = bar.row + 1 - kShownRows;
  const auto above = headings(f, bar.query, bar.first);
  constexpr float pitch = kRowHeight + kRowGap;
  // These sums must follow the view's layout. With a heading over row 0 only, row 2 has its top at
  // 8 + 42 + 2 * 42 = 134 and its bottom, padding included, at 182.
  float top = kListPadding;
  for (std::size_t p = bar.first; p <= bar.row; ++p)
    top += (above[p - bar.first] != Heading::None ? pitch : 0) + (p < bar.row ? pitch : 0);
  const float bottom = top + kRowHeight + kListPadding;
  const auto& seen = app.popover_list;
  const float height = seen.bounds.height;
  float to = seen.offset.y;
  if (bar.row == bar.first)
    to = 0;  // the list begins with it
  else if (height <= 0)
    to = top - kListPadding;
  else if (bar.first > was)
    to = bottom - height;  // the last row drawn
  else if (top - kListPadding < to)
    to = top - kListPadding;
  else if (bottom > to + height)
    to = bottom - height;
  else
    return Task::none();
  return Task::scroll_to("command-rows", std::nullopt, std::max(to, 0.0f));
}

Task run(App& app, std::optional<std::size_t> row) {
  if (!app.command_bar) return Task::none();
  const std::size_t chosen = row.value_or(app.command_bar->row);
  commands::Filtered f = app.filtered_commands();
  if (chosen >= f.order.size()) {
    if (row) return Task::none();  // a press on a row no longer there
    // Enter on "Nothing matches" closes the bar as Escape does, running nothing.
    app.command_bar.reset();
    return Task::widget(toolkit::op::Unfocus{});
  }
  // The code is copied out and the bar closed before the message is made and handled.
  const Code code = f.entry(f.order[chosen]).code;
  app.command_bar.reset();
  Task back = Task::widget(toolkit::op::Unfocus{});
  const std::optional<Message> message = app.command_message(code);
  if (!message) return back;
  return Task::batch({std::move(back), app.update(*message)});
}

Task close_overlays(App& app) {
  // Read before the overlays close, since afterwards it could no longer be told.
  const bool bar = app.command_bar.has_value();
  app.close_overlays();
  return bar ? Task::widget(toolkit::op::Unfocus{}) : Task::none();
}

}  // namespace vorlan::commands

namespace vorlan::menu {
namespace {

// The maker's web site, a setting of the build; none configured leaves the item inert.
#ifdef VORLAN_WEBSITE
constexpr std::string_view kWebsite = VORLAN_WEBSITE;
#else
constexpr std::string_view kWebsite = "";
#endif

}  // namespace

Task menu_action(App& app, Action action) {
  struct Visit {
    App& app;
    Task operator()(const Command& c) const {
      const std::optional<Message> m = app.command_message(c.code);
      return m ? app.update(*m) : Task::none();
    }
    Task operator()(const SaveAs&) const { return app.update(Message::save_as()); }
    // The item becomes a press with Control held, so it takes the same path as the shortcut typed
    // by hand.
    Task operator()(const Key& k) const {
      toolkit::event::KeyPressed press{toolkit::Key::of(std::string(k.key)),
                                       {.shift = k.shift, .control = true},
                                       "",
                                       std::nullopt};
      return app.update(Message::key_pressed(std::move(press)));
    }
    Task operator()(const CommandBar&) const { return app.update(Message::open_command_bar()); }
    Task operator()(const Website&) const {
      if (kWebsite.empty()) return Task::none();
      return app.update(Message::open_url(std::string(kWebsite)));
    }
    // The toolkit runs one window, so the most recent window is that one.
    Task operator()(const CloseWindow&) const {
      return app.update(Message::close_requested(WindowId{}));
    }
  };
  return std::visit(Visit{app}, action);
}

}  // namespace vorlan::menu
