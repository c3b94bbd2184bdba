// The title page: the known fields stacked from 216 points down, the others
// (contact, notes) stacked at the foot of the page.
#include "typeset_detail.hpp"

#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>
#include <vorlan_layout/typeset.hpp>

#include <algorithm>
#include <array>
#include <string_view>

namespace vorlan_layout::typeset::detail {

namespace script = vorlan_core::script;
namespace lang = vorlan_core::lang;
using vorlan_core::text::equals_ignore_ascii_case;

namespace {

// The table's order is the order down the page, whatever order the script keeps its fields in. The
// gap counts lines of Pager::line_h, so a title leaves four empty lines below it.
struct KnownKey {
  std::string_view key;
  float gap;  // lines after the field
};
constexpr std::array<KnownKey, 6> kKnown = {{{"title", 4},
                                             {"credit", 1},
                                             {"author", 2},
                                             {"authors", 2},
                                             {"source", 0},
                                             {"episode title", 0}}};

// Keeps the fields of the upper stack out of the foot stack, so the comparison must ignore case
// just as the search in title_page does.
bool is_known(std::string_view key) {
  return std::any_of(kKnown.begin(), kKnown.end(),
                     [&](const KnownKey& k) { return equals_ignore_ascii_case(key, k.key); });
}

Alignment alignment(std::optional<script::TitleAlign> align, Alignment otherwise) {
  if (!align) return otherwise;
  switch (*align) {
    case script::TitleAlign::Start:
      return Alignment::Start;
    case script::TitleAlign::Center:
      return Alignment::Center;
    case script::TitleAlign::End:
      return Alignment::End;
  }
  return otherwise;
}

}  // namespace

// A title page with no fields counts as all hidden and makes no page. The paragraphs are added
// after those in pager.shaped, so the blocks' own must already have their places there.
void title_page(Pager& pager) {
  const auto& fields = pager.script.title_page.fields;
  if (std::all_of(fields.begin(), fields.end(), [](const auto& f) { return f.hidden; })) return;
  pager.pages.push_back(Page{{}, std::nullopt, 0, false});
  const float w = pager.page_width;
  const bool page_rtl = pager.script.settings.language == lang::ScriptLanguage::Urdu;
  // A value with no direction of its own, such as a number, takes the direction of the script's
  // language.
  auto shape = [&](const script::TitleField& field, float width, Alignment align) {
    const lang::Direction d = lang::detect_direction(field.value);
    const bool rtl = d == lang::Direction::None ? page_rtl : d == lang::Direction::RightToLeft;
    const float size = field.size ? static_cast<float>(*field.size) : pager.typesetter.fonts.size;
    return std::pair(
        pager.add(pager.typesetter.shape_sized(field.value, field.marks, rtl, width, size, align)),
        rtl);
  };

  float y = 216;
  for (const KnownKey& known : kKnown) {
    const auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) {
      return !f.hidden && equals_ignore_ascii_case(f.key, known.key);
    });
    if (it == fields.end()) continue;
    const auto [paragraph, rtl] = shape(*it, w - 144, alignment(it->align, Alignment::Center));
    pager.put(paragraph, RowKind::TitleField, it - fields.begin(), 0, pager.line_count(paragraph),
              72, y);
    // With line_h 12, a title 20 high puts the next field at 216 + 20 + 4 * 12 = 284. An absent
    // field takes no room.
    y += pager.height(paragraph) + known.gap * pager.line_h;
  }

  // The foot stack is shaped first and put afterwards, because its top depends on the height of
  // the whole.
  struct Placed {
    std::uint64_t field;
    std::uint64_t paragraph;
    float x;
  };
  std::vector<Placed> others;
  float total = 0;
  for (std::uint64_t i = 0; i < fields.size(); ++i) {
    const auto& field = fields[i];
    if (field.hidden || is_known(field.key)) continue;
    const Alignment align = alignment(field.align, Alignment::Start);
    const float width = align == Alignment::Start ? 252 : w - 144;
    const auto [paragraph, rtl] = shape(field, width, align);
    float x = align == Alignment::Start ? 108 : 72;
    // Mirrors the box across the page: on a 612 wide page a start-aligned one moves from 108 to
    // 612 - 108 - 252 = 252, while a full-width one stays at 72.
    if (rtl) x = w - x - width;
    others.push_back({i, paragraph, x});
    total += pager.height(paragraph);
  }
  if (others.empty()) return;
  // One line between neighbours, none after the last. The return above keeps size() - 1 from
  // wrapping at zero.
  total += static_cast<float>(others.size() - 1) * pager.line_h;
  y = pager.page_height - 72 - total;
  for (const Placed& p : others) {
    pager.put(p.paragraph, RowKind::TitleField, p.field, 0, pager.line_count(p.paragraph), p.x, y);
    y += pager.height(p.paragraph) + pager.line_h;
  }
}

}  // namespace vorlan_layout::typeset::detail
