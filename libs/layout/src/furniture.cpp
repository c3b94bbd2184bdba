// The page furniture set after the text: labels of pages around locked ones,
// page numbers or the episode header, and the revision labels.
#include "typeset_detail.hpp"

#include <vorlan_core/lang.hpp>
#include <vorlan_core/revision.hpp>
#include <vorlan_core/text.hpp>
#include <vorlan_layout/typeset.hpp>

#include <algorithm>
#include <limits>

namespace vorlan_layout::typeset::detail {

using vorlan_core::element::ElementKind;
namespace lang = vorlan_core::lang;
namespace text = vorlan_core::text;

namespace {

bool is_urdu(const Pager& pager) {
  return pager.script.settings.language == lang::ScriptLanguage::Urdu;
}

// The words of a text joined by single spaces.
std::string collapse_white_space(std::string_view value) {
  std::string out;
  std::size_t at = 0;
  bool gap = false;
  while (at < value.size()) {
    const std::size_t start = at;
    const char32_t c = text::next(value, at);
    if (text::is_white_space(c)) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += ' ';
    gap = false;
    out.append(value.substr(start, at - start));
  }
  return out;
}

const PageRow* first_line_row(const Page& page) {
  for (const PageRow& row : page.rows) {
    if (row.kind == RowKind::Line) return &row;
  }
  return nullptr;
}

}  // namespace

void page_labels(Pager& pager) {
  const auto& blocks = pager.script.blocks;
  std::string running = "0";
  for (Page& page : pager.pages) {
    if (!page.numbered) continue;
    std::optional<std::string> label;
    for (const PageRow& row : page.rows) {
      if (row.kind != RowKind::Line || row.owner >= blocks.size()) continue;
      const auto& lock = blocks[row.owner].page_lock;
      if (lock && lock->continued == (row.line_start > 0)) {
        label = lock->label;
        break;
      }
    }
    page.label = label ? std::move(*label) : vorlan_core::script::next_label(running);
    running = *page.label;
  }
}

void page_numbers(Pager& pager) {
  const bool urdu = is_urdu(pager);
  const float x = urdu ? 72 : pager.page_width - 144;
  for (std::uint64_t i = 0; i < pager.pages.size(); ++i) {
    const Page& page = pager.pages[i];
    if (!page.numbered || (page.label ? *page.label == "1" : page.number == 1)) continue;
    const std::string text = pager.page_number_text(i);
    std::shared_ptr<const Shaped> before =
        i < pager.page_numbers_before.size() ? pager.page_numbers_before[i] : nullptr;
    const bool same =
        before && before->rtl == urdu && std::string_view(before->text).substr(kMarkBytes) == text;
    const std::uint64_t number =
        pager.add(same ? std::move(before)
                       : pager.typesetter.shape_sized(text, {}, urdu, 72,
                                                      pager.typesetter.fonts.size, Alignment::End));
    pager.put_on(i, number, RowKind::PageNumber, kNoOwner, 0, 1, x, pager.header_y);
  }
}

void episode_header(Pager& pager) {
  const auto& title_page = pager.script.title_page;
  const bool urdu = is_urdu(pager);
  const float w = pager.page_width;
  const float gap = 2 * pager.line_h;
  auto shape = [&](std::string_view value) {
    return pager.add(pager.typesetter.shape_sized(value, {}, urdu,
                                                  std::numeric_limits<float>::infinity(),
                                                  pager.typesetter.fonts.size, Alignment::Start));
  };
  std::optional<std::uint64_t> left, centre;
  if (const auto title = title_page.get("title")) {
    const std::string collapsed = collapse_white_space(*title);
    if (!collapsed.empty()) left = shape(collapsed);
  }
  const auto line = title_page.episode_line();
  const auto episode = title_page.episode_title();
  if (line && episode) {
    centre = shape(std::string(*line) + ": " + std::string(*episode));
  } else if (line || episode) {
    centre = shape(line ? *line : *episode);
  }
  auto width = [&](std::optional<std::uint64_t> piece) {
    return piece ? pager.shaped[*piece]->natural_width() : 0.0f;
  };
  const std::string_view scene_word = urdu ? "سین" : "Scene";

  std::optional<std::uint64_t> last_heading;  // the last heading set on an earlier page
  for (std::uint64_t i = 0; i < pager.pages.size(); ++i) {
    const Page& page = pager.pages[i];
    std::optional<std::uint64_t> in_force = last_heading;
    if (const PageRow* row = first_line_row(page);
        row && row->line_start == 0 && row->owner < pager.script.blocks.size() &&
        pager.script.blocks[row->owner].kind == ElementKind::SceneHeading)
      in_force = row->owner;
    for (const PageRow& row : page.rows) {
      if (row.kind == RowKind::Line && row.owner < pager.script.blocks.size() &&
          pager.script.blocks[row.owner].kind == ElementKind::SceneHeading)
        last_heading = row.owner;
    }
    if (!page.numbered || page.printed() == "1") continue;

    std::string right_text = pager.page_number_text(i);
    if (in_force && pager.scene_labels[*in_force]) {
      std::string label = *pager.scene_labels[*in_force];
      if (pager.script.settings.numerals == lang::NumeralStyle::Urdu)
        label = lang::format_label(lang::NumeralStyle::Urdu, label);
      right_text = std::string(scene_word) + " " + label + "  ·  " + right_text;
    }
    const std::uint64_t right = shape(right_text);
    const float wl = width(left), wc = width(centre), wr = width(right);
    const float baseline = pager.header_y + first_baseline(*pager.shaped[right]);
    const float lo = left ? 72 + wl + gap : 72;
    const float hi = std::max(lo, w - 72 - (wr + gap) - wc);
    auto place = [&](std::uint64_t piece, float x, float piece_width, float y) {
      if (urdu) x = w - x - piece_width;
      pager.put_on(i, piece, RowKind::Header, kNoOwner, 0, 1, x, y);
    };
    auto level_y = [&](std::uint64_t piece) {
      return baseline - first_baseline(*pager.shaped[piece]);
    };
    if (left) place(*left, 72, wl, level_y(*left));
    if (centre) place(*centre, std::min(std::max((w - wc) / 2, lo), hi), wc, level_y(*centre));
    place(right, w - 72 - wr, wr, pager.header_y);
  }
}

void revision_labels(Pager& pager) {
  const auto& settings = pager.script.settings;
  const bool urdu = is_urdu(pager);
  const float x = urdu ? pager.page_width - 324 : 108;
  const float y = pager.header_y + (settings.episode_header ? 1.5f * pager.line_h : 0);
  std::optional<std::uint64_t> label;
  for (std::uint64_t i = 0; i < pager.pages.size(); ++i) {
    const Page& page = pager.pages[i];
    const bool marked = std::any_of(page.rows.begin(), page.rows.end(), [](const PageRow& row) {
      return row.kind == RowKind::RevisionMark;
    });
    if (!marked) continue;
    if (!label) {
      label = pager.add(pager.typesetter.shape_sized(
          vorlan_core::revision::page_label(settings.revision, urdu), {}, urdu, 216,
          pager.typesetter.fonts.size, Alignment::Start));
    }
    pager.put_on(i, *label, RowKind::RevisionLabel, kNoOwner, 0, 1, x, y);
  }
}

}  // namespace vorlan_layout::typeset::detail
