// The comments popover: the memo card in which a comment is written or rewritten, with the
// actions under it and the list of the script's comments.
#include "annotations/comments_popover.hpp"

#include <algorithm>

#include <toolkit/virtual_list.hpp>
#include <vorlan_core/text.hpp>

#include "annotations/annotation_pieces.hpp"
#include "annotations/memo_panel.hpp"
#include "interface/fit_text.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/mirror.hpp"
#include "interface/row_heights.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {

using toolkit::Align;
using toolkit::Fill;

std::string compose_heading(bool urdu, const comments::Panel& panel) {
  const auto& t = i18n::strings_for(urdu ? i18n::UiLang::Urdu : i18n::UiLang::English);
  if (panel.editing) return std::string(t.edit_comment);
  // A quote of spaces alone quotes nothing: its marks would close on an empty space.
  if (panel.quote && !vorlan_core::text::trim(*panel.quote).empty()) {
    // The quote and its marks are isolated together: an English one would otherwise turn the
    // Urdu heading around, and the marks would stand at the wrong ends of it.
    return t.quotation(urdu ? i18n::UiLang::Urdu : i18n::UiLang::English, t.comment_on_prefix,
                       *panel.quote, t.comment_on_suffix);
  }
  return std::string(t.on_this_paragraph);
}

std::vector<comments::Located> visible_comments(std::vector<comments::Located> all,
                                                const comments::Panel& panel) {
  if (!panel.show_resolved)
    std::erase_if(all, [](const comments::Located& c) { return c.comment->resolved; });
  return all;
}

float comment_list_cap(float viewport_height) {
  return std::max(viewport_height - 420.0f, 160.0f);
}

namespace {

Element comment_card(const App& app, const comments::Located& at) {
  const bool urdu = app.is_urdu();
  const auto& t = i18n::strings_for(app.ui_language);
  const auto& p = theme::p();
  const auto& c = *at.comment;
  std::vector<Element> lines;
  lines.push_back(ui::aligned(
      urdu,
      ui::any_script(fit_line(annotation::place_of(app.editor.script, at.block), true, 11, 300),
                     p.text_tertiary, true, 11)));
  // The marks close on the words: spaces the selection took at its ends stay outside them.
  if (const std::string_view said = vorlan_core::text::trim(c.quote); !said.empty()) {
    const std::string quoted = "“" + std::string(said) + "”";
    lines.push_back(annotation::by_direction(
        urdu, said, ui::any_script(fit_line(quoted, false, 12, 300), p.text_tertiary, false, 12)));
  }
  // The comment wraps within the card, about 300 px wide; the quote above stays one line. A word
  // longer than the card (a link, say) is broken where the line ends rather than cut off.
  Element text = ui::paragraph(c.text, c.resolved ? p.text_tertiary : p.text, 13, 300);
  ui::text_data(text).props.wrapping = toolkit::Wrapping::WordOrGlyph;
  lines.push_back(annotation::by_direction(urdu, c.text, std::move(text)));

  const auto ref = CommentRef{at.block, at.index};
  std::vector<Element> meta{
      annotation::figure(kit::day(urdu, c.day), 11, p.text_tertiary), toolkit::space(Fill),
      c.resolved ? kit::tool(urdu, annotation::reopen(), t.reopen, false,
                             Message::toggle_resolved({at.block, at.index, false}))
                 : kit::tool(urdu, annotation::tick(), t.resolve, false,
                             Message::toggle_resolved({at.block, at.index, true})),
      kit::tool(urdu, annotation::pencil(), t.edit, false, Message::edit_comment(ref)),
      kit::tool(urdu, annotation::bin(), t.delete_action, true, Message::delete_comment(ref))};
  lines.push_back(
      reading_row(urdu, std::move(meta), {.spacing = 2, .width = Fill, .align_y = Align::Center}));

  return toolkit::mouse_area(
      toolkit::container(toolkit::column(std::move(lines), {.spacing = 4, .width = Fill}),
                         {.padding = {10, 12}, .width = Fill, .style = theme::tile}),
      {.on_press = std::any(Message::go_to_comment(at.block)),
       .interaction = toolkit::Interaction::Pointer});
}

// The width the list gives a card: the popover card's, within its padding, less the scroll
// bar's strip (6 wide with 3 either side).
constexpr float kCardWidth = 380 - 2 * 18 - 12;
constexpr float kCardGap = 8;

// A card's height, measured once for what it shows.
float card_height(const App& app, const comments::Located& at) {
  const auto& c = *at.comment;
  std::string key = annotation::place_of(app.editor.script, at.block);
  for (const std::string* part : {&c.quote, &c.text, &c.day}) (key += '\x1f') += *part;
  key += char(c.resolved);
  key += char(app.ui_language);
  return ui::row_height(std::move(key), kCardWidth, [&] { return comment_card(app, at); });
}

// Only the cards in sight (and a margin) are built; the others stand as spaces of their height.
Element card_list(const App& app, const std::vector<comments::Located>& shown) {
  std::vector<float> pitches;
  pitches.reserve(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i)
    pitches.push_back(card_height(app, shown[i]) + (i + 1 < shown.size() ? kCardGap : 0));
  float total = 0;
  for (const float pitch : pitches) total += pitch;
  const float cap = comment_list_cap(app.viewport_height);
  const auto& seen = app.popover_list;
  const float visible = seen.bounds.height > 0 ? seen.bounds.height : cap;
  const float offset = std::clamp(seen.offset.y, 0.0f, std::max(total - visible, 0.0f));
  std::vector<Element> rows = toolkit::virtual_rows(
      pitches, offset, visible, 400, [&](std::size_t i, std::vector<Element>& out) {
        Element card = comment_card(app, shown[i]);
        if (i + 1 < shown.size())
          card = toolkit::column({std::move(card), toolkit::space(Fill, toolkit::Fixed(kCardGap))},
                                 {.width = Fill});
        out.push_back(std::move(card));
      });
  return toolkit::scrollable(
      toolkit::column(std::move(rows), {.width = Fill}),
      {.scrollbar = {6, 3, 6, true},
       .on_scroll =
           [](const toolkit::Viewport& v) { return std::any(Message::popover_list_scrolled(v)); },
       .width = Fill,
       .style = theme::scrollbar});
}

Element compose_actions(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& t = i18n::strings_for(app.ui_language);
  std::vector<Element> row{toolkit::space(Fill)};
  if (app.comments->editing) {
    auto cancel = kit::btn(urdu, kit::BtnKind::Ghost, t.cancel);
    cancel.size = kit::BtnSize::Small;
    row.push_back(std::move(cancel).with_press(Message::open_comments(std::nullopt)));
  }
  auto post = kit::btn(urdu, kit::BtnKind::Primary, t.comment);
  post.size = kit::BtnSize::Small;
  row.push_back(std::move(post).with_press(Message::post_comment()).with_key("Ctrl ↩"));
  return reading_row(urdu, std::move(row), {.spacing = 8, .width = Fill, .align_y = Align::Center});
}

Element comment_list(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  const auto& s = i18n::strings_for(app.ui_language);
  auto all = comments::collect_comments(app.editor.script.blocks);
  const auto open = std::ranges::count_if(all, [](const auto& c) { return !c.comment->resolved; });
  const auto shown = visible_comments(std::move(all), *app.comments);

  Element body = toolkit::space();
  if (shown.empty()) {
    body = kit::empty(annotation::bubble(), s.no_comments_yet);
  } else {
    body = card_list(app, shown);
  }

  const std::string head = std::string(s.comments) + std::string(s.separator) +
                           s.open_comments(app.ui_language, std::uint64_t(open));
  Element toggle =
      reading_row(urdu,
                  {kit::text(kit::TextStyle::Caption, s.show_resolved, p.text_tertiary),
                   kit::switch_(app.comments->show_resolved,
                                [](bool on) { return std::any(Message::show_resolved(on)); })},
                  {.spacing = 8, .align_y = Align::Center});
  return toolkit::column(
      {kit::section(urdu, head, std::move(toggle)),
       toolkit::container(std::move(body),
                          {.width = Fill, .max_height = comment_list_cap(app.viewport_height)})},
      {.spacing = 12, .width = Fill});
}

}  // namespace
}  // namespace vorlan::view

namespace vorlan {

Element App::comments_view() const {
  const bool urdu = is_urdu();
  const auto& t = i18n::strings_for(ui_language);
  Element extra =
      toolkit::column({view::compose_actions(*this), ui::rule_h(), view::comment_list(*this)},
                      {.spacing = 12, .width = toolkit::Fill});
  return view::memo_panel(*this, {.title = view::compose_heading(urdu, *comments),
                                  .icon = view::annotation::bubble(),
                                  .content = &comment_area,
                                  .id = "comment",
                                  .placeholder = t.write_a_comment,
                                  .on_edit = &Message::comment_edit,
                                  .hint = t.comments_note,
                                  .extra = std::move(extra),
                                  .beside_rail = false});
}

}  // namespace vorlan
