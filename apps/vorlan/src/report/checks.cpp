// The Checks popover: the script checks run afresh on every build, their findings grouped under
// the scene they fall in; a finding jumps to its paragraph, and two spellings of one name can be
// linked from it.
#include "report/checks.hpp"

#include <vorlan_core/text.hpp>

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/window/window.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/panel.hpp"
#include "interface/mirror.hpp"
#include "interface/pieces.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {

// Position i of the result is scene number i: place_findings hands out these positions and
// scene_header looks them up again, both in this list and in the scene labels.
std::vector<std::uint64_t> scene_heading_indices(const vorlan_core::script::Script& script) {
  std::vector<std::uint64_t> out;
  for (const auto& scene : script.scenes()) out.push_back(scene.index);
  return out;
}

// Takes the findings by value so that each can be moved into its placed entry. The headings must
// be in ascending order, because the scene is found by binary search.
std::vector<PlacedFinding> place_findings(std::vector<vorlan_core::checks::Finding> findings,
                                          const std::vector<std::uint64_t>& headings) {
  std::vector<PlacedFinding> placed;
  placed.reserve(findings.size());
  for (auto& finding : findings) {
    const auto block = vorlan_core::checks::block_of(finding);
    // The first heading beyond the block ends the finding's scene, so the heading before it opens
    // that scene. With headings 4, 10 and 25, block 10 stops at 25 and gets scene 1, so a finding
    // on a heading belongs to that heading's scene; block 30 runs to the end and gets scene 2, and
    // block 2 stops at the first heading and gets none.
    const auto after = std::ranges::upper_bound(headings, block);
    std::optional<std::size_t> scene;
    if (after != headings.begin()) scene = std::size_t(after - headings.begin()) - 1;
    placed.push_back({scene, std::move(finding)});
  }
  // None sorts before any scene.
  std::ranges::stable_sort(placed, [](const PlacedFinding& a, const PlacedFinding& b) {
    // The scene number is made signed so that -1 can stand below scene 0. Pairs compare by scene
    // first and by block only within one scene.
    const auto key = [](const PlacedFinding& f) {
      return std::pair{f.scene ? std::int64_t(*f.scene) : -1,
                       vorlan_core::checks::block_of(f.finding)};
    };
    return key(a) < key(b);
  });
  return placed;
}

namespace {

using toolkit::Align;
using toolkit::Fill;

// The scene indexes into the headings unchecked, so it must come from place_findings run on the
// same headings, and these from the script now in the editor.
Element scene_header(const App& app, const std::vector<std::uint64_t>& headings,
                     const std::vector<std::string>& labels, std::optional<std::size_t> scene,
                     bool first) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  const auto& strings = i18n::strings_for(app.ui_language);
  Element content = [&] {
    if (!scene) return ui::label(strings.scene_without_heading, p.text_secondary, 12);
    std::string title = vorlan_core::text::to_upper(
        vorlan_core::text::trim(app.editor.script.blocks[headings[*scene]].text));
    // A heading of nothing but white space borrows the words used for findings ahead of the first
    // heading, but keeps its label capsule.
    if (title.empty()) title = strings.scene_without_heading;
    const std::string label = *scene < labels.size() ? labels[*scene] : std::string();
    return reading_row(
        urdu, {capsule(urdu, label, false), ui::any_script(title, p.text_secondary, true, 12)},
        {.spacing = 8, .align_y = Align::Center});
  }();
  return toolkit::container(ui::aligned(urdu, std::move(content)),
                            {.padding = {first ? 0.0f : 12.0f, 8, 4, 8}, .width = Fill});
}

// The whole row is a button that jumps to the finding's block. A name-variants finding gets a
// second button inside it, and its text is held to 214 px instead of 344 to leave room for that.
Element finding_row(const App& app, const vorlan_core::checks::Finding& finding) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  const auto& strings = i18n::strings_for(app.ui_language);
  // Null for the other kinds of finding, which is what decides both the text width and the extra
  // button.
  const auto* variants = std::get_if<vorlan_core::checks::NameVariants>(&finding);
  Element text = ui::aligned(urdu, ui::paragraph(strings.check_text(app.ui_language, finding),
                                                 p.text, 13, variants ? 214.0f : 344.0f));
  std::vector<Element> children{std::move(text)};
  if (variants) {
    kit::Btn same = kit::btn(urdu, kit::BtnKind::Secondary, strings.same_character);
    same.size = kit::BtnSize::Small;
    children.push_back(
        std::move(same)
            .with_press(std::any(Message::link_name(NameLink{variants->other, variants->name})))
            .view());
  }
  Element row =
      toolkit::container(reading_row(urdu, std::move(children),
                                     {.spacing = 10, .width = Fill, .align_y = Align::Center}),
                         {.padding = {6, 0, 6, 0}, .width = Fill});
  return toolkit::button(std::move(row), {.on_press = std::any(Message::jump_to_paragraph(
                                              std::size_t(vorlan_core::checks::block_of(finding)))),
                                          .padding = {0, 8, 0, 8},
                                          .width = Fill,
                                          .style = theme::row_item(false)});
}

}  // namespace
}  // namespace vorlan::view

namespace vorlan {

// One list of headings serves the layout's lengths, the placement and the scene headers, so a
// scene number means the same scene in all three.
Element App::checks_view() const {
  const bool urdu = is_urdu();
  const auto& p = theme::p();
  const auto& strings = i18n::strings_for(ui_language);
  const auto& script = editor.script;
  const auto headings = view::scene_heading_indices(script);
  const auto labels = script.scene_labels();
  const auto lengths = document.scene_lengths(headings);
  const auto placed = view::place_findings(vorlan_core::checks::check(script, lengths), headings);

  kit::Panel panel = kit::Panel::make(urdu).with_title(strings.checks);
  panel.width = 420;
  Element count = ui::label(i18n::number(ui_language, placed.size()), p.text_tertiary, 12);
  kit::set_latin_font(count, ui::text_data(count).spans.at(0).text, toolkit::Weight::Normal);
  panel.meta = std::move(count);

  if (placed.empty()) {
    panel.items.push_back(
        ui::aligned(urdu, ui::label(strings.nothing_to_flag, p.text_secondary, 13)));
  } else {
    std::vector<Element> list;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      // The findings are sorted by scene, so a change from the row before is enough to open a
      // group. Scenes none, none, 0, 2 get headers ahead of rows 0, 2 and 3, and scene 1, having
      // no findings, gets no header.
      if (i == 0 || placed[i].scene != placed[i - 1].scene)
        list.push_back(view::scene_header(*this, headings, labels, placed[i].scene, i == 0));
      list.push_back(view::finding_row(*this, placed[i].finding));
    }
    panel.items.push_back(toolkit::column(std::move(list), {.spacing = 2, .width = toolkit::Fill}));
  }
  panel.items.push_back(ui::aligned(urdu, ui::label(strings.checks_note, p.text_tertiary, 11)));
  return view::popover(*this, std::move(panel));
}

}  // namespace vorlan
