// Typesetter::typeset: the steps of one layout pass, from the per-block
// facts and the shaping of every block to the assembled Document.
#include <vorlan_layout/typeset.hpp>

#include "typeset_detail.hpp"

#include <vorlan_core/drama.hpp>
#include <vorlan_layout/display.hpp>
#include <vorlan_layout/drama.hpp>

namespace vorlan_layout::typeset {

using vorlan_core::element::ElementKind;
using vorlan_core::lang::Keyword;
namespace script = vorlan_core::script;
namespace emphasis = vorlan_core::emphasis;

namespace {

// Shapes block i into entry i of the pager's paragraphs and returns its map.
display::DisplayMap shape_block(Pager& pager, std::size_t i,
                                const std::optional<vorlan_core::drama::Heading>& heading) {
  const script::Block& block = pager.script.blocks[i];
  const BlockStyle style = pager.style(i);
  const float size = pager.typesetter.fonts.size;
  if (pager.drama[i]) {
    auto shown = display::display_pieces(block.text, block.marks,
                                         vorlan_core::drama::pieces(pager.script, i, heading));
    const auto extra = drama::form_emphasis(block.kind, shown.text);
    shown.marks.insert(shown.marks.end(), extra.begin(), extra.end());
    pager.shaped.push_back(pager.typesetter.shape_sized(shown.text, shown.marks, true, style.width,
                                                        size, style.align));
    return std::move(shown.map);
  }
  const bool rtl = pager.rtl[i];
  std::optional<std::string_view> suffix;
  if (pager.continued[i]) suffix = pager.script.vocabulary.word(rtl, Keyword::Continued);
  auto shown = display::display_text(block.text, block.marks, is_upper_kind(block.kind), suffix);
  if (rtl && (block.kind == ElementKind::SceneHeading || block.kind == ElementKind::Character))
    shown.marks.push_back({{0, shown.text.size()}, emphasis::kBold});
  pager.shaped.push_back(
      pager.typesetter.shape_sized(shown.text, shown.marks, rtl, style.width, size, style.align));
  return std::move(shown.map);
}

}  // namespace

Document Typesetter::typeset(const script::Script& script) {
  const auto& settings = script.settings;
  begin_pass(settings.urdu_face, settings.urdu_spacing);

  const bool a4 = settings.paper == script::Paper::A4;
  Pager pager{.typesetter = *this, .script = script};
  pager.page_width = a4 ? 595 : 612;
  pager.page_height = a4 ? 842 : 792;

  const std::size_t n = script.blocks.size();
  const auto units = detail::units(script);
  pager.sides = detail::sides(n, units);
  pager.continued = script.continued_cues();
  pager.rtl = vorlan_core::drama::directions(script);
  std::vector<bool> dual(n);
  for (std::size_t i = 0; i < n; ++i) dual[i] = pager.sides[i] != Side::Full;
  pager.drama = vorlan_core::drama::blocks(script, pager.rtl, dual);
  pager.continued.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (pager.drama[i]) pager.continued[i] = false;
  }
  const auto headings = vorlan_core::drama::headings(script, pager.drama);

  std::vector<display::DisplayMap> display_maps;
  display_maps.reserve(n);
  pager.shaped.reserve(n + 64);
  for (std::size_t i = 0; i < n; ++i) display_maps.push_back(shape_block(pager, i, headings[i]));

  pager.line_h = fonts.size * fonts.latin_line;

  pager.scene_labels.resize(n);
  {
    const auto labels = script.scene_labels();
    std::size_t k = 0;
    for (std::size_t i = 0; i < n && k < labels.size(); ++i) {
      if (script.blocks[i].kind == ElementKind::SceneHeading) pager.scene_labels[i] = labels[k++];
    }
  }

  detail::title_page(pager);
  pager.open_page();
  detail::place_units(pager, units);
  detail::end_mark(pager);
  if (script.pages_locked()) detail::page_labels(pager);
  if (settings.episode_header) {
    detail::episode_header(pager);
  } else {
    detail::page_numbers(pager);
  }
  if (settings.revision != 0) detail::revision_labels(pager);

  end_pass();

  Document out;
  out.first_pages.assign(n, kNoPage);
  for (std::uint64_t p = 0; p < pager.pages.size(); ++p) {
    for (const PageRow& row : pager.pages[p].rows) {
      if (row.kind == RowKind::Line && row.owner < n && out.first_pages[row.owner] == kNoPage)
        out.first_pages[row.owner] = p;
    }
  }
  out.title_maps.reserve(script.title_page.fields.size());
  for (const auto& field : script.title_page.fields)
    out.title_maps.push_back(display::display_text(field.value, {}, false, std::nullopt).map);
  out.shaped = std::move(pager.shaped);
  out.pages = std::move(pager.pages);
  out.display_maps = std::move(display_maps);
  out.page_width = pager.page_width;
  out.page_height = pager.page_height;
  out.margin_top = pager.margin_top;
  out.margin_bottom = pager.margin_bottom;
  out.header_y = pager.header_y;
  return out;
}

}  // namespace vorlan_layout::typeset
