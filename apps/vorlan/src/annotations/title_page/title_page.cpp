/*
 * Edits the title page's fields directly in the script, driven by key presses, clicks and the
 * title options. The shared state is App::title_edit, which holds a field index and two byte
 * offsets, anchor and cursor, equal when nothing is selected. start_title_at sets it up; after
 * that title_move changes the caret and title_replace the text. Changes to the text end in a
 * relayout, because clicks and steps between fields read positions from the typeset document. The
 * edited field is known by index, so code that may add or remove fields has to find it again by
 * key.
 */
#include "annotations/title_page/title_page.hpp"

#include <algorithm>
#include <compare>
#include <tuple>

#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include "editing/keyboard.hpp"
#include "editing/keys.hpp"
#include "interface/strings/strings.hpp"
#include "page/aftermath.hpp"
#include "page/page_geometry.hpp"

namespace vorlan::title_page {
namespace {

namespace text = vorlan_core::text;
using toolkit::NamedKey;
using vorlan_core::script::TitleField;

// The pointer leads into the script's own list, so it must not be kept across a call that may add
// or remove fields.
TitleField* edited_field(App& app) {
  if (!app.title_edit) return nullptr;
  auto& fields = app.editor.script.title_page.fields;
  return app.title_edit->field < fields.size() ? &fields[app.title_edit->field] : nullptr;
}

// Gives the first field whose key matches. An index found here holds until the list changes, which
// is why callers ask again after a set.
std::optional<std::size_t> index_of(const App& app, std::string_view key) {
  const auto& fields = app.editor.script.title_page.fields;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (text::equals_ignore_ascii_case(fields[i].key, key)) return i;
  return std::nullopt;
}

// Contact is the one field that takes line breaks: Enter and pasted text both depend on this test.
bool is_contact(const TitleField& field) {
  return text::equals_ignore_ascii_case(field.key, "contact");
}

// Cuts the offset to the value's length first, since it may have been measured on a longer text,
// then moves it down to a character boundary so that slicing cannot split a UTF-8 sequence.
std::size_t clamp_to(std::string_view value, std::size_t at) {
  return text::floor_boundary(value, std::min(at, value.size()));
}

std::size_t next_char(std::string_view value, std::size_t at) {
  if (at >= value.size()) return value.size();
  text::next(value, at);
  return at;
}

std::size_t previous_char(std::string_view value, std::size_t at) {
  if (at == 0) return 0;
  text::previous(value, at);
  return at;
}

// Sets the app's own scroll position and renders for it at once; the returned task moves the
// scroll view itself, so the caller has to pass it on.
Task scroll_to_top(App& app) {
  app.scroll_y = 0;
  app.render_visible();
  return Task::scroll_to("pages", std::nullopt, 0.0f);
}

// Takes the ends in either order. An empty span returns without touching the script, which is what
// makes Backspace at the start and Delete at the end harmless.
void delete_span(App& app, std::size_t a, std::size_t b) {
  if (a != b) title_replace(app, std::min(a, b), std::max(a, b), "");
}

}  // namespace

// Goes back over white space first, then over the word before it. j is a trial position, and i
// follows it just when the character read belongs to the run. In "ab  cd", offset 6 gives 4, while
// offset 4 crosses both spaces and gives 0.
std::size_t word_start(std::string_view value, std::size_t at) {
  at = clamp_to(value, at);
  std::size_t i = at;
  while (i > 0) {
    std::size_t j = i;
    if (!text::is_white_space(text::previous(value, j))) break;
    i = j;
  }
  while (i > 0) {
    std::size_t j = i;
    if (text::is_white_space(text::previous(value, j))) break;
    i = j;
  }
  return i;
}

// The mirror of word_start: white space ahead is crossed first, then the word. In "ab  cd", offset
// 2 gives 6.
std::size_t word_end(std::string_view value, std::size_t at) {
  std::size_t i = clamp_to(value, at);
  while (i < value.size()) {
    std::size_t j = i;
    if (!text::is_white_space(text::next(value, j))) break;
    i = j;
  }
  while (i < value.size()) {
    std::size_t j = i;
    if (text::is_white_space(text::next(value, j))) break;
    i = j;
  }
  return i;
}

std::vector<std::size_t> title_order(const vorlan_layout::typeset::Document& document) {
  if (document.pages.empty()) return {};
  std::vector<std::tuple<float, float, std::size_t>> placed;
  for (const auto& row : document.pages[0].rows)
    if (row.kind == vorlan_layout::typeset::RowKind::TitleField)
      placed.emplace_back(row.y, row.x, static_cast<std::size_t>(row.owner));
  // Sorting by row position makes the steps follow the page as seen, not the script's order.
  // strong_order gives floats a total order, so even a NaN cannot break the sort, and the field
  // index settles equal positions.
  std::ranges::sort(placed, [](const auto& a, const auto& b) {
    if (auto c = std::strong_order(std::get<0>(a), std::get<0>(b)); c != 0) return c < 0;
    if (auto c = std::strong_order(std::get<1>(a), std::get<1>(b)); c != 0) return c < 0;
    return std::get<2>(a) < std::get<2>(b);
  });
  std::vector<std::size_t> order;
  for (const auto& p : placed) order.push_back(std::get<2>(p));
  return order;
}

Task open_title_page(App& app) {
  app.close_overlays();
  const auto order = title_order(app.document);
  // An empty order means no title row is laid out, so the Title field is created or shown instead.
  if (!order.empty()) return start_title_at(app, order.front(), std::nullopt);
  return start_title_edit(app, "Title");
}

// Without a position the caret goes to the value's end. An index outside the list leaves the
// current editing as it was.
Task start_title_at(App& app, std::size_t field, std::optional<std::size_t> position) {
  const auto& fields = app.editor.script.title_page.fields;
  if (field >= fields.size()) return Task::none();
  const std::string_view value = fields[field].value;
  const std::size_t caret = clamp_to(value, position.value_or(value.size()));
  const auto& pages = app.document.pages;
  // Both tests must read the document before the relayout below, which may add a title page in
  // front. An unnumbered first page counts as the title page.
  const bool had_title_page = !pages.empty() && !pages.front().numbered;
  const auto g = editing::page_geometry(app);
  // True once the view has scrolled to within 120 pixels of the title page's bottom edge or
  // beyond. With a page height of 1000 and a scale of 0.8 that is a scroll above kGap + 680.
  const bool scrolled_past =
      app.scroll_y > page_geometry::kGap + app.document.page_height * g.scale - 120;
  app.title_edit = TitleEdit{field, caret, caret};
  app.caret_blink = true;
  editing::relayout(app);
  if (!had_title_page || scrolled_past) return scroll_to_top(app);
  return Task::none();
}

Task start_title_edit(App& app, std::string_view key) {
  const auto existing = index_of(app, key);
  // A copy, because the call below writes to the very field it comes from. Setting an existing
  // field to its own text leaves the words alone, while a missing field is created empty.
  const std::string value =
      existing ? app.editor.script.title_page.fields[*existing].value : std::string();
  app.editor.set_title_value(key, value);
  app.editor.set_title_hidden(key, false);
  // Looked up again, as a field created just above had no index before.
  const auto at = index_of(app, key);
  if (!at) return Task::none();
  if (!existing && app.title_edit && app.title_edit->field >= *at) ++app.title_edit->field;
  return start_title_at(app, *at, std::nullopt);
}

// Without extend the anchor follows the cursor and the selection collapses; with it the anchor
// stays as the fixed end. The text is unchanged, so no relayout is needed.
void title_move(App& app, std::size_t position, bool extend) {
  const auto* field = edited_field(app);
  if (!field) return;
  app.title_edit->cursor = clamp_to(field->value, position);
  if (!extend) app.title_edit->anchor = app.title_edit->cursor;
  app.caret_blink = true;
}

Task title_step(App& app, bool backwards) {
  if (!app.title_edit) return Task::none();
  const auto order = title_order(app.document);
  const auto at = std::ranges::find(order, app.title_edit->field);
  if (at == order.end()) return Task::none();
  // Steps stop at the first and last field and do not wrap. The missing case is ruled out above,
  // since std::next must not be called on the end iterator.
  if (backwards ? at == order.begin() : std::next(at) == order.end()) return Task::none();
  return start_title_at(app, backwards ? *std::prev(at) : *std::next(at), std::nullopt);
}

// Typing, pasting and the deleting keys all end here. The ends may come in either order, and the
// caret lands after the inserted text with nothing selected: replacing 1 to 3 of "abcd" with "X"
// gives "aXd" and caret 2. The new text is built whole before it is set, because value refers to
// the string being replaced.
void title_replace(App& app, std::size_t start, std::size_t end, std::string_view inserted) {
  const auto* field = edited_field(app);
  if (!field) return;
  const std::string& value = field->value;
  const std::size_t a = clamp_to(value, std::min(start, end));
  const std::size_t b = clamp_to(value, std::max(start, end));
  std::string changed = value.substr(0, a);
  changed += inserted;
  changed += value.substr(b);
  app.editor.set_title_value_at(app.title_edit->field, changed);
  app.title_edit->anchor = app.title_edit->cursor = a + inserted.size();
  app.caret_blink = true;
  editing::relayout(app);
}

void title_typed(App& app, std::string_view typed) {
  const auto* field = edited_field(app);
  if (!field) return;
  // Line breaks are handled apart from the other control characters: the text is cut at each one,
  // the pieces are cleaned, and the separator is put between them. "a\nb" becomes "a b" in Author
  // and keeps its break in Contact.
  const char* const separator = is_contact(*field) ? "\n" : " ";
  std::string cleaned;
  std::size_t from = 0;
  while (true) {
    const auto nl = typed.find('\n', from);
    // On the last piece nl is npos, and the huge count is cut by substr to the rest of the text.
    cleaned += editing::without_controls(typed.substr(from, nl - from));
    if (nl == std::string_view::npos) break;
    cleaned += separator;
    from = nl + 1;
  }
  // Text with nothing left after cleaning must not reach title_replace, which would delete the
  // selection.
  if (cleaned.empty()) return;
  title_replace(app, app.title_edit->anchor, app.title_edit->cursor, cleaned);
}

Task title_press(App& app, std::uint64_t page, int clicks, toolkit::Point point) {
  const auto hit = app.document.title_hit(page, point.x, point.y);
  if (!hit) return Task::none();
  const auto field = static_cast<std::size_t>(hit->field);
  const bool same = app.title_edit && app.title_edit->field == field;
  // Shift with a single click extends the selection within the field already edited. In another
  // field the click starts afresh, as a selection cannot span two fields.
  if (same && clicks == 1 && (app.modifiers & editing::kShift)) {
    title_move(app, hit->offset, true);
    return Task::none();
  }
  Task task = Task::none();
  if (!same)
    task = start_title_at(app, field, hit->offset);
  else
    title_move(app, hit->offset, false);
  // Fetched after the move or start above, so a double or triple click selects in the newly edited
  // field too. The task is still returned, because it may hold the scroll to the top.
  const auto* edited = edited_field(app);
  if (!edited) return task;
  const std::string_view value = edited->value;
  if (clicks == 2) {
    app.title_edit->anchor = word_start(value, app.title_edit->cursor);
    app.title_edit->cursor = word_end(value, app.title_edit->cursor);
  } else if (clicks >= 3) {
    app.title_edit->anchor = 0;
    app.title_edit->cursor = value.size();
  }
  return task;
}

// A returned task, even an empty one, means the key is used up; nullopt hands it on to the page
// view.
std::optional<Task> title_key(App& app, const toolkit::event::KeyPressed& press) {
  const auto* field = edited_field(app);
  if (!field) return std::nullopt;
  // A copy, so the offsets below are measured on a text that stays put while title_replace
  // rewrites the field.
  const std::string value = field->value;
  auto& edit = *app.title_edit;
  const auto& m = press.modifiers;
  const auto named = press.key.named;
  // The direction comes from the field's own text, not the interface language, so an Urdu title in
  // an English interface still gets right-to-left arrows.
  const bool rtl =
      vorlan_core::lang::detect_direction(value) == vorlan_core::lang::Direction::RightToLeft;
  const bool lo_hi_empty = edit.anchor == edit.cursor;
  const std::size_t lo = std::min(edit.anchor, edit.cursor);
  const std::size_t hi = std::max(edit.anchor, edit.cursor);

  if (m.control) {
    if (named == NamedKey::ArrowLeft || named == NamedKey::ArrowRight) {
      // Forward means towards the value's end: Right in left-to-right text, Left in right-to-left
      // text. The comparison flips the arrow's sense when rtl is set.
      const bool forward = (named == NamedKey::ArrowRight) != rtl;
      title_move(app, forward ? value.size() : 0, m.shift);
      return Task::none();
    }
    if (named == NamedKey::Backspace) {
      delete_span(app, 0, edit.cursor);
      return Task::none();
    }
    std::string c = named == NamedKey::None ? press.key.character : std::string();
    // Folds a capital that Shift or Caps Lock may give, so "A" matches "a". The cast matters
    // because tolower is undefined for negative char values.
    if (c.size() == 1) c[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(c[0])));
    if (c == "a") {
      edit.anchor = 0;
      title_move(app, value.size(), true);
      return Task::none();
    }
    if (c == "c") return Task::write_clipboard(value.substr(lo, hi - lo));
    if (c == "x") {
      Task clip = Task::write_clipboard(value.substr(lo, hi - lo));
      delete_span(app, lo, hi);
      return clip;
    }
    // The clipboard is read later, so the text arrives through the pasted message; a clipboard
    // without text is sent on as an empty string.
    if (c == "v")
      return Task::read_clipboard([](std::optional<std::string> t) {
        return Message::pasted(t ? std::move(t) : std::optional<std::string>(""));
      });
    // Shortcuts left to the page view while a title field is edited. Other Ctrl combinations are
    // swallowed below, Ctrl+Z among them, so they cannot act on the script behind the title page.
    static constexpr std::string_view kPassed[] = {"s", "o", "n", "k", "p",  "e", "f", "=",
                                                   "+", "-", "0", ",", "\\", "/", "m", "h"};
    if (std::ranges::find(kPassed, c) != std::end(kPassed)) return std::nullopt;
    return Task::none();
  }

  switch (named) {
    case NamedKey::Enter:
      if (is_contact(*field) && !m.shift) {
        title_replace(app, lo, hi, "\n");
        return Task::none();
      }
      return title_step(app, m.shift);
    case NamedKey::Tab:
      return title_step(app, m.shift);
    case NamedKey::ArrowDown:
      return title_step(app, false);
    case NamedKey::ArrowUp:
      return title_step(app, true);
    case NamedKey::ArrowLeft:
    case NamedKey::ArrowRight: {
      const bool forward = (named == NamedKey::ArrowRight) != rtl;
      // A plain arrow with a selection goes to the selection's edge instead of moving a character:
      // with 1 to 3 selected, forward gives 3 and backward 1.
      if (!m.shift && !lo_hi_empty) {
        title_move(app, forward ? hi : lo, false);
        return Task::none();
      }
      const std::size_t to =
          m.alt ? (forward ? word_end(value, edit.cursor) : word_start(value, edit.cursor))
                : (forward ? next_char(value, edit.cursor) : previous_char(value, edit.cursor));
      title_move(app, to, m.shift);
      return Task::none();
    }
    case NamedKey::Home:
      title_move(app, 0, m.shift);
      return Task::none();
    case NamedKey::End:
      title_move(app, value.size(), m.shift);
      return Task::none();
    case NamedKey::Backspace:
      // A selection is deleted whole, whatever Alt says; otherwise Alt widens the deletion from a
      // character to a word.
      if (!lo_hi_empty)
        delete_span(app, lo, hi);
      else if (edit.cursor > 0)
        delete_span(app, m.alt ? word_start(value, edit.cursor) : previous_char(value, edit.cursor),
                    edit.cursor);
      return Task::none();
    case NamedKey::Delete:
      if (!lo_hi_empty)
        delete_span(app, lo, hi);
      else
        delete_span(app, edit.cursor,
                    m.alt ? word_end(value, edit.cursor) : next_char(value, edit.cursor));
      return Task::none();
    case NamedKey::Escape:
      return app.update(Message::close_overlays());
    default:
      break;
  }
  // Keys without printable text go back to the page view. The rest pass through the phonetic
  // mapping before they are inserted.
  if (press.text.empty() || editing::has_control(press.text)) return std::nullopt;
  title_typed(app, editing::phonetic(app, press.text));
  return Task::none();
}

Task set_title_field(App& app, const TitleText& change) {
  if (change.field >= std::size(kKeys)) return Task::none();
  const std::string_view key = kKeys[change.field];
  const auto& title = app.editor.script.title_page;
  // Must be decided before the author is set, since afterwards the Author field would exist. The
  // credit line is filled in just for a first, non-blank author with no Credit field, in the
  // language suggested by the direction of the author's name.
  const bool default_credit = text::equals_ignore_ascii_case(key, "Author") &&
                              !title.field("Author") && !title.field("Credit") &&
                              !text::trim(change.text).empty();
  // The key is copied because setting fields may shift the indexes. Afterwards the edited field is
  // found again by it, or editing ends if the field is gone.
  std::optional<std::string> edited_key;
  if (const auto* f = edited_field(app)) edited_key = f->key;
  app.editor.set_title_field(key, change.text);
  if (default_credit)
    app.editor.set_title_field("Credit", vorlan_core::lang::detect_direction(change.text) ==
                                                 vorlan_core::lang::Direction::RightToLeft
                                             ? i18n::UR.written_by
                                             : i18n::EN.written_by);
  if (edited_key) {
    if (const auto at = index_of(app, *edited_key))
      app.title_edit->field = *at;
    else
      app.title_edit.reset();
  }
  editing::relayout(app);
  return Task::none();
}

Task set_title_style(App& app, const TitleStyle& style) {
  if (!app.title_edit) return Task::none();
  if (auto* field = edited_field(app)) {
    // Codes 0 to 2 are TitleAlign values; the popover's 3 for Auto becomes no alignment.
    const auto align =
        style.align <= 2 ? std::optional(static_cast<vorlan_core::script::TitleAlign>(style.align))
                         : std::nullopt;
    if (field->size != style.size || field->align != align) {
      field->size = style.size;
      field->align = align;
      // The field is written directly, not through an editor method, so the revision is raised
      // here, and just when the style really differs.
      ++app.editor.revision;
    }
  }
  editing::relayout(app);
  return Task::none();
}

Task show_title_field(App& app, const TitleShown& shown) {
  if (shown.field >= std::size(kKeys)) return Task::none();
  const std::string_view key = kKeys[shown.field];
  // Showing a field also starts editing it, with the caret at its end, and leaves the options open
  // so that its style can be set next.
  if (shown.shown) {
    Task task = start_title_edit(app, key);
    app.title_options_open = true;
    return task;
  }
  // Hiding the field being edited ends its editing; the popover stays open, no field edited, for
  // the next field to hide.
  if (const auto* f = edited_field(app); f && text::equals_ignore_ascii_case(f->key, key))
    app.title_edit.reset();
  app.editor.set_title_hidden(key, true);
  editing::relayout(app);
  return Task::none();
}

}  // namespace vorlan::title_page
