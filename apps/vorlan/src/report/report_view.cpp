// The report screen: its heading, the six figures, the writing card, the two share cards and
// the tables, in one scrolling column over the canvas.
#include <vorlan_core/report.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <toolkit/memo.hpp>

#include "app/window/window.hpp"
#include "interface/fit_text.hpp"
#include "interface/icons.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/panel.hpp"
#include "interface/kit/view_head_fit.hpp"
#include "interface/row_heights.hpp"
#include "interface/screen_scroll.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "report/report.hpp"
#include "serial/serial_switch.hpp"

namespace vorlan::report {

using toolkit::Align;
using toolkit::Fill;
using toolkit::FillPortion;
using toolkit::Fixed;
using toolkit::Shrink;

namespace {

bool urdu(i18n::UiLang lang) {
  return lang == i18n::UiLang::Urdu;
}

Element latin_medium(Element text, std::string_view shown, toolkit::Weight weight) {
  kit::set_latin_font(text, shown, weight);
  return text;
}

toolkit::ContainerStyleFn window_fill() {
  return [](const toolkit::Theme&) {
    return toolkit::ContainerStyle{.background = theme::p().background};
  };
}

// Latin figures and captions are set bolder than the face line_width measures.
constexpr float kBolder = 1.08f;

// The six figure tiles in rows of six, three, two or one: as many to a row as the widest
// number or caption lets each tile hold on one line.
Element figures_row(const App& app, const Breakdown& data, float width) {
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  const Figures f = figures(app, data);
  const std::pair<std::uint64_t, std::string_view> items[] = {
      {f.pages, s.report_pages}, {f.scenes, s.report_scenes},    {f.minutes, s.report_minutes},
      {f.words, s.report_words}, {f.speaking, s.speaking_parts}, {f.places, s.report_places},
  };
  float need = 0;
  std::vector<Element> tiles;
  for (const auto& [value, caption] : items) {
    const std::string shown = i18n::number(lang, value);
    need = std::max({need, ui::line_width(shown, true, 22) * kBolder,
                     ui::line_width(caption, false, 11) * kBolder});
    tiles.push_back(figure(lang, shown, caption));
  }
  need += 2 * 14 + 4;  // the tile's sides, and a little air
  std::size_t per_row = 1;
  for (const std::size_t n : {6u, 3u, 2u})
    if ((width - 10.0f * float(n - 1)) / float(n) >= need) {
      per_row = n;
      break;
    }
  std::vector<Element> rows;
  for (std::size_t at = 0; at < tiles.size(); at += per_row) {
    std::vector<Element> line(
        std::make_move_iterator(tiles.begin() + std::ptrdiff_t(at)),
        std::make_move_iterator(tiles.begin() + std::ptrdiff_t(at + per_row)));
    if (urdu(lang)) std::ranges::reverse(line);
    rows.push_back(toolkit::row(std::move(line), {.spacing = 10, .width = Fill}));
  }
  if (rows.size() == 1) return std::move(rows.front());
  return toolkit::column(std::move(rows), {.spacing = 10, .width = Fill});
}

// The width a share card asks for: its header and its widest legend line on one line each.
float split_need(i18n::UiLang lang, std::string_view title, std::span<const Segment> parts) {
  const auto& s = i18n::strings_for(lang);
  float total = 0, largest = 0;
  for (const auto& part : parts) {
    total += part.share;
    largest = std::max(largest, part.share);
  }
  total = std::max(total, std::numeric_limits<float>::epsilon());
  float header = ui::line_width(title, false, 12) + 12, legend = 0;
  for (const auto& part : parts) {
    if (!(part.share > 0)) continue;
    if (part.share >= largest)
      header = std::max(header, ui::line_width(title, false, 12) + 12 +
                                    ui::line_width(s.share(lang, 100), true, 18) * kBolder + 6 +
                                    ui::line_width(part.label, false, 12));
    legend = std::max(legend, 8 + 8 + ui::line_width(part.label, false, 12) + 16 +
                                  ui::line_width(s.eighths(lang, part.share), false, 12) + 8 + 44);
  }
  return std::max(header, legend) + 2 * 16 + 4;
}

// The two share cards side by side while each holds its lines, else one under the other.
Element split_row(const App& app, const Breakdown& data, float width) {
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  const auto& p = theme::p();
  const auto sets = set_totals(data);
  const auto lights = light_totals(data);
  const std::vector<Segment> set_parts = {
      {std::string(s.split_interior), sets[0], p.accent},
      {std::string(s.split_exterior), sets[1], p.tag_green},
      {std::string(s.split_both), sets[2], p.tag_violet},
      {std::string(s.split_unmarked), sets[3], p.border_strong},
  };
  const std::vector<Segment> light_parts = {
      {std::string(s.split_day), lights[0], p.accent},
      {std::string(s.split_night), lights[1], p.tag_blue},
      {std::string(s.split_other), lights[2], p.border_strong},
  };
  const float need = std::max(split_need(lang, s.interior_and_exterior, set_parts),
                              split_need(lang, s.day_and_night, light_parts));
  std::vector<Element> cards{split_card(lang, s.interior_and_exterior, set_parts),
                             split_card(lang, s.day_and_night, light_parts)};
  if ((width - 10) / 2 < need)
    return toolkit::column(std::move(cards), {.spacing = 10, .width = Fill});
  if (urdu(lang)) std::ranges::reverse(cards);
  return toolkit::row(std::move(cards), {.spacing = 10, .width = Fill});
}

Element head(const App& app, bool show_export, float width) {
  const bool rtl = app.is_urdu();
  const auto& s = i18n::strings_for(app.ui_language);
  std::vector<Element> actions;
  std::vector<float> widths;
  if (show_export) {
    kit::Btn b = kit::btn(rtl, kit::BtnKind::Ghost, s.export_breakdown)
                     .with_press(std::any(Message::export_breakdown()));
    b.size = kit::BtnSize::Small;
    b.icon = view::icons::download();
    widths.push_back(kit::natural_width(b));
    actions.push_back(b.view());
  }
  kit::Btn back = kit::btn(rtl, kit::BtnKind::Secondary, s.back_to_pages).with_key("Esc");
  back.size = kit::BtnSize::Small;
  widths.push_back(kit::natural_width(back));
  actions.push_back(kit::back(rtl, std::any(Message::close_report())));
  // The name is the writer's: beside the actions when they fit there, else across the head,
  // and cut with "…" to what is left.
  float all = 8.0f * float(widths.size() - 1);
  for (const float w : widths) all += w;
  const std::string& name = app.document_name();
  const float natural = ui::line_width(name, false, 12);
  const float beside = width - 16 - all;
  const float room = natural <= beside ? beside : width;
  const std::string shown = view::fit_line(name, false, 12, room);
  return kit::view_head_within(rtl, s.report,
                               ui::any_script(shown, theme::p().text_tertiary, false, 12),
                               ui::line_width(shown, false, 12), std::move(actions), widths, width);
}

// Beyond the part in sight, the rows within this many pixels are built too: more than a turn of
// the wheel, so that rows never come into sight unbuilt while the view follows a scroll.
constexpr float kMargin = 240;

// The room the screen's columns have: the canvas beside the rail, less the screen's sides of 28
// and the scroll bar's gutter, at most 1040. Before the window reports its size, the widest.
float body_width(const App& app) {
  if (!app.window_size) return 1040;
  return std::clamp(app.window_size->width - view::rail_inset(app) - 2 * 28 - 12, 0.0f, 1040.0f);
}

}  // namespace

std::uint16_t bar_portion(float share, float total) {
  const double portion = std::round(double(share) / double(total) * 1000.0);
  return std::uint16_t(std::clamp(std::isnan(portion) ? 12.0 : portion, 12.0, 65535.0));
}

std::uint64_t share_percent(float share, float total) {
  const double percent = std::round(double(share) / double(total) * 100.0);
  return std::isnan(percent) || percent < 0 ? 0 : std::uint64_t(percent);
}

Element figure(i18n::UiLang lang, std::string_view value, std::string_view caption) {
  const bool rtl = urdu(lang);
  const auto& p = theme::p();
  Element number = latin_medium(ui::label(value, p.text, 22), value, toolkit::Weight::Bold);
  Element label =
      latin_medium(ui::label(caption, p.text_tertiary, 11), caption, toolkit::Weight::Medium);
  return toolkit::container(
      toolkit::column({ui::aligned(rtl, std::move(number)), ui::aligned(rtl, std::move(label))},
                      {.spacing = 2, .width = Fill}),
      {.padding = {12, 14},
       .width = Fill,
       // Urdu digits and captions are taller than the Latin ones: the card grows to them.
       .height = rtl ? toolkit::Shrink : Fixed(74),
       .align_y = Align::Center,
       .style = theme::tile});
}

Element section(i18n::UiLang lang, std::string_view title, Element body) {
  const bool rtl = urdu(lang);
  Element t = latin_medium(ui::label(title, theme::p().text, 13), title, toolkit::Weight::Semibold);
  return toolkit::container(
      toolkit::column({toolkit::container(ui::aligned(rtl, std::move(t)),
                                          {.padding = {0, 10, 4, 10}, .width = Fill}),
                       std::move(body)},
                      {.spacing = 2, .width = Fill}),
      {.padding = {kSectionPadding, 6}, .width = Fill, .style = theme::tile});
}

Element split_card(i18n::UiLang lang, std::string_view title, std::span<const Segment> parts) {
  const bool rtl = urdu(lang);
  const auto& p = theme::p();
  float total = 0;
  for (const auto& part : parts) total += part.share;
  total = std::max(total, std::numeric_limits<float>::epsilon());
  const Segment* headline = nullptr;
  for (const auto& part : parts)
    if (part.share > 0 && (!headline || part.share >= headline->share)) headline = &part;

  std::vector<Element> header{ui::label(title, p.text_secondary, 12), toolkit::space(Fill, Shrink)};
  if (headline) {
    std::vector<Element> pair{
        ui::strong(i18n::strings_for(lang).share(lang, share_percent(headline->share, total)),
                   p.text, 18),
        ui::label(headline->label, p.text_tertiary, 12)};
    if (rtl) std::ranges::reverse(pair);
    header.push_back(toolkit::row(std::move(pair), {.spacing = 6, .align_y = Align::Center}));
  }
  if (rtl) std::ranges::reverse(header);

  std::vector<Element> pieces, legend;
  const auto& s = i18n::strings_for(lang);
  for (const auto& part : parts) {
    if (!(part.share > 0)) continue;
    pieces.push_back(
        toolkit::container(toolkit::space(), {.width = FillPortion(bar_portion(part.share, total)),
                                              .height = Fixed(10),
                                              .style = theme::chart_bar(part.colour, 5, true)}));
    std::vector<Element> line{
        toolkit::container(
            toolkit::space(),
            {.width = Fixed(8), .height = Fixed(8), .style = theme::swatch(part.colour)}),
        ui::label(part.label, p.text_secondary, 12),
        toolkit::space(Fill, Shrink),
        ui::label(s.eighths(lang, part.share), p.text_tertiary, 12),
        toolkit::container(
            ui::label(i18n::strings_for(lang).share(lang, share_percent(part.share, total)), p.text,
                      12),
            {.width = Fixed(44), .align_x = rtl ? Align::Start : Align::End}),
    };
    if (rtl) std::ranges::reverse(line);
    legend.push_back(
        toolkit::row(std::move(line), {.spacing = 8, .width = Fill, .align_y = Align::Center}));
  }
  if (rtl) std::ranges::reverse(pieces);
  std::vector<Element> stack{
      toolkit::row(std::move(header), {.width = Fill, .align_y = Align::Center})};
  if (!pieces.empty())
    stack.push_back(
        toolkit::container(toolkit::row(std::move(pieces), {.spacing = 3, .width = Fill}),
                           {.width = Fill, .clip = true}));
  if (!legend.empty())
    stack.push_back(toolkit::column(std::move(legend), {.spacing = 4, .width = Fill}));
  return toolkit::container(toolkit::column(std::move(stack), {.spacing = 12, .width = Fill}),
                            {.padding = {14, 16}, .width = Fill, .style = theme::tile});
}

namespace {

// What the tables' rows show, the width apart: the script, its layout and the language.
std::uint64_t rows_stamp(const App& app) {
  return toolkit::MemoKey()
             .add(app.editor.revision)
             .add(app.document_count)
             .add(app.layout_pass)
             .add(std::uint64_t(app.ui_language))
             .value |
         1;
}

// The screen's column: its pieces one below the other, 14 px apart. With `slice`, the long
// tables measure rows until its end instead of building any, and `shift` gets by how much the
// rows above the part in sight grew.
std::vector<Element> pieces(const App& app,
                            std::optional<std::chrono::steady_clock::time_point> slice,
                            float* shift) {
  const auto& script = app.editor.script;
  const auto kept = kept_breakdown(app);
  const Breakdown& data = *kept;
  const bool tables = has_content(script) && !data.scenes.empty();
  const float width = body_width(app);
  // The part of the column in sight, and a margin on each side. Each piece is placed below the
  // last, 14 px apart: the few short ones by the heights kept for what they show (those of a
  // serial measured as they are), the long tables by their rows' kept heights.
  const auto& seen = app.screen_list;
  const float visible = seen.bounds.height > 0 ? seen.bounds.height
                        : app.window_size      ? app.window_size->height
                                               : app.viewport_height;
  const float from = seen.offset.y - kMargin, to = seen.offset.y + visible + kMargin;
  float top = 0;
  std::vector<Element> body;
  const auto place = [&](Element piece) {
    top += ui::laid_out_height(piece, width) + 14;
    body.push_back(std::move(piece));
  };
  // The same for a piece whose width chooses only how its cards stand (in one row or more,
  // side by side or one under the other): its shape goes with its name, and its height holds
  // across the widths at which it keeps that shape and its texts their lines.
  const auto place_fitted = [&](std::string key, Element piece) {
    ((key += '\x1f') += std::to_string(piece.children.size())) += char(piece.props.index());
    top += ui::fitted_row_height(std::move(key), width, [&] { return piece; }) + 14;
    body.push_back(std::move(piece));
  };
  const auto place_table = [&](Table table) {
    top += table.height + 14;
    body.push_back(std::move(table.element));
  };
  const auto here = [&] { return InView{from - top, to - top, seen.offset.y - top}; };
  const auto lang = app.ui_language;
  // A slice only measures the long tables' rows, which keep their own places: the pieces above
  // them are neither built nor measured for it.
  if (!slice) {
    const Figures shown = figures(app, data);
    std::string figures_key = "report figures";
    for (const std::uint64_t n :
         {shown.pages, shown.scenes, shown.minutes, shown.words, shown.speaking, shown.places})
      (figures_key += '\x1f') += std::to_string(n);
    (figures_key += '\x1f') += char(lang);
    place_fitted(std::move(figures_key), figures_row(app, data, width));
    // Its columns stand one way or another by the width; its height holds across the widths at
    // which they stand so and its texts keep their lines.
    std::string arrangement;
    Element card = writing_card(app, width, &arrangement);
    place_fitted((writing_card_key(app) += '\x1f') += arrangement, std::move(card));
    if (app.serial && app.serial->count() > 1) {
      const auto rows = serial::episode_rows(app);
      place(episodes_table(app.ui_language, rows, width));
      place(serial_cast_table(app.ui_language, script, rows, width));
    }
  }
  // What the tables found is kept with the breakdown for this script and language, their rows'
  // heights by the application across widths; a table not shown keeps none.
  const std::uint64_t stamp = rows_stamp(app);
  auto& [cast_rows, notes_rows, scene_rows] = app.report_rows;
  const auto none = [&](ui::RowPitches& rows) { ui::follow(rows, stamp, 0, width, {}); };
  if (!tables) {
    for (auto& rows : app.report_rows) none(rows);
    return body;
  }
  KeptRows& k = data.kept;
  if (k.stamp != stamp) {
    k = KeptRows();
    k.stamp = stamp;
  }
  k.cast = &cast_rows;
  k.notes = &notes_rows;
  k.scenes = &scene_rows;
  k.slice = slice;
  k.shift = 0;
  if (!slice) {
    std::string split_key = "report split";
    for (const float share : set_totals(data)) split_key += std::to_string(share) + '\x1f';
    for (const float share : light_totals(data)) split_key += std::to_string(share) + '\x1f';
    split_key += char(lang);
    place_fitted(std::move(split_key), split_row(app, data, width));
  }
  if (!data.cast.empty())
    place_table(cast_table(lang, script, data.cast, width, here(), &k));
  else
    none(cast_rows);
  if (auto notes = notes_table(lang, script, width, here(), &k))
    place_table(std::move(*notes));
  else
    none(notes_rows);
  place_table(breakdown_table(lang, script, data, width, here(), &k));
  if (shift) *shift = k.shift;
  k.slice.reset();
  return body;
}

}  // namespace

bool rows_pending(const App& app) {
  if (!app.report_open || app.compare) return false;
  const std::uint64_t stamp = rows_stamp(app);
  const float width = body_width(app);
  return std::ranges::any_of(
      app.report_rows, [&](const ui::RowPitches& rows) { return ui::pending(rows, stamp, width); });
}

float measure_rows(const App& app, std::chrono::steady_clock::time_point until) {
  float shift = 0;
  if (app.report_open && !app.compare) pieces(app, until, &shift);
  return shift;
}

namespace {

// Everything the screen reads: the script, its layout and the language (as the rows' stamp
// names them), the room and the part of the column in sight, what the tables' rows measured so
// far, the writing card's figures, the name in the head and the palette. None for a serial of
// several episodes, whose tables read the other episodes too: that screen is built each frame.
std::optional<std::uint64_t> screen_key(const App& app) {
  if (app.serial && app.serial->count() > 1) return std::nullopt;
  toolkit::MemoKey key;
  key.add(rows_stamp(app)).add(writing_card_key(app)).add(app.document_name());
  key.add(std::uint64_t(reinterpret_cast<std::uintptr_t>(&theme::p())));
  const toolkit::Size window = app.window_size.value_or(toolkit::Size{-1, -1});
  key.add(window.width).add(window.height).add(view::rail_inset(app));
  const toolkit::Viewport& seen = app.screen_list;
  // The pages' height stands in only before the window and the column report theirs.
  if (seen.bounds.height <= 0 && !app.window_size) key.add(app.viewport_height);
  key.add(seen.offset.x).add(seen.offset.y).add(seen.bounds.height);
  key.add(app.slice_scroll.has_value());
  for (const ui::RowPitches& rows : app.report_rows)
    key.add(rows.stamp)
        .add(rows.width)
        .add(std::uint64_t(rows.pitches.size()))
        .add(std::uint64_t(rows.left))
        .add(rows.top)
        .add(ui::extent(rows));
  return key.value;
}

Element built_screen(const App& app) {
  const bool tables = has_content(app.editor.script) && !kept_breakdown(app)->scenes.empty();
  const float width = body_width(app);
  std::vector<Element> body = pieces(app, std::nullopt, nullptr);
  Element column = toolkit::container(
      toolkit::container(toolkit::column(std::move(body), {.spacing = 14, .width = Fill}),
                         {.width = Fill, .max_width = 1040}),
      {.padding = {0, 28, 48, 28}, .width = Fill, .align_x = Align::Center});
  Element scroll = view::screen_scroll("report", std::move(column), app.screen_list,
                                       app.slice_scroll.has_value());
  return toolkit::opaque(toolkit::container(
      toolkit::column({toolkit::container(head(app, tables, width),
                                          {.padding = {18, 28}, .width = Fill, .max_width = 1096}),
                       std::move(scroll)},
                      {.width = Fill, .height = Fill, .align_x = Align::Center}),
      {.width = Fill, .height = Fill, .style = window_fill()}));
}

}  // namespace

// Built again only when something it shows changed: a frame that changes nothing of it (the
// pages' own report of a new width, a tick that measured no row) takes the screen and its layout
// as they were.
Element screen(const App& app) {
  const std::optional<std::uint64_t> key = screen_key(app);
  if (!key) return built_screen(app);
  const auto breakdown = kept_breakdown(app);
  view::Kept& kept = breakdown->screen;
  if (kept.element && kept.key == *key) return toolkit::shared(kept.element);
  // Building measures the rows that came into sight: the screen is kept under what it read once
  // they are, which the next frame finds as it was.
  Element built = built_screen(app);
  const std::uint64_t after = screen_key(app).value_or(*key);
  kept = {after, std::make_shared<const Element>(std::move(built))};
  return toolkit::shared(kept.element);
}

}  // namespace vorlan::report
