// The page furniture set after the text: labels of pages around locked ones,
// page numbers or the episode header, and the revision labels.
#include "typeset_detail.hpp"

#include <vorlan_core/lang.hpp>
#include <vorlan_core/revision.hpp>
#include <vorlan_core/text.hpp>
#include <vorlan_layout/typeset.hpp>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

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

bool has_revision_mark(const Page& page) {
  return std::any_of(page.rows.begin(), page.rows.end(),
                     [](const PageRow& row) { return row.kind == RowKind::RevisionMark; });
}

// The revision label's paragraph, shaped once for the layout.
std::uint64_t revision_label(Pager& pager, std::optional<std::uint64_t>& label) {
  if (!label) {
    label = pager.add(pager.typesetter.shape_sized(
        vorlan_core::revision::page_label(pager.script.settings.revision, is_urdu(pager)), {},
        is_urdu(pager), 216, pager.typesetter.fonts.size, Alignment::Start));
  }
  return *label;
}

// The x of the revision label's paragraph in the top margin.
float revision_label_x(const Pager& pager) {
  return is_urdu(pager) ? pager.page_width - 324 : 108;
}

const PageRow* first_line_row(const Page& page) {
  for (const PageRow& row : page.rows) {
    if (row.kind == RowKind::Line) return &row;
  }
  return nullptr;
}

// The longest start of `value` that, followed by "…", is at most `room` points wide, shaped as
// `shape` shapes it; none when not even "…" fits. The trials stay outside the layout's
// paragraphs: only the one that wins is ever added.
template <class Shape>
std::shared_ptr<const Shaped> shortened(std::string_view value, float room, const Shape& shape) {
  std::vector<std::size_t> ends;  // the end of each character
  for (std::size_t at = 0; at < value.size();) {
    text::next(value, at);
    ends.push_back(at);
  }
  auto cut = [&](std::size_t chars) {
    const std::string_view start =
        text::trim_end(value.substr(0, chars == 0 ? 0 : ends[chars - 1]));
    return shape(std::string(start) + "…");
  };
  // The most characters that fit, found by halving: a shorter start is never wider.
  std::size_t lo = 0, hi = ends.empty() ? 0 : ends.size() - 1;
  std::shared_ptr<const Shaped> best;
  while (lo <= hi) {
    const std::size_t mid = (lo + hi) / 2;
    auto piece = cut(mid);
    if (piece->natural_width() <= room) {
      best = std::move(piece);
      lo = mid + 1;
    } else {
      if (mid == 0) break;
      hi = mid - 1;
    }
  }
  return best;
}

// The title or the episode of the header, shaped whole once and shortened once for each room
// (points) a page leaves it: every headed page of a layout shares the same few paragraphs.
struct HeaderPiece {
  std::string text;
  std::shared_ptr<const Shaped> whole;  // shaped, but not added until shown whole
  std::optional<std::uint64_t> added;   // the whole piece among the layout's paragraphs
  std::map<float, std::optional<std::uint64_t>> by_room;  // shortened ones; none when none fits
};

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
    return pager.typesetter.shape_sized(value, {}, urdu, std::numeric_limits<float>::infinity(),
                                        pager.typesetter.fonts.size, Alignment::Start);
  };
  auto width_of = [](const HeaderPiece& piece) {
    return piece.whole ? piece.whole->natural_width() : 0.0f;
  };
  HeaderPiece left, centre;
  if (const auto title = title_page.get("title")) left.text = collapse_white_space(*title);
  const auto line = title_page.episode_line();
  const auto episode = title_page.episode_title();
  if (line && episode) {
    centre.text = std::string(*line) + ": " + std::string(*episode);
  } else if (line || episode) {
    centre.text = line ? *line : *episode;
  }
  for (HeaderPiece* piece : {&left, &centre})
    if (!piece->text.empty()) piece->whole = shape(piece->text);
  // A piece as wide as `room` allows, among the layout's paragraphs: itself, or its start and
  // "…"; none when it has no text or not even "…" fits.
  auto fitted = [&](HeaderPiece& piece, float room) -> std::optional<std::uint64_t> {
    if (!piece.whole) return std::nullopt;
    if (piece.whole->natural_width() <= room) {
      if (!piece.added) piece.added = pager.add(piece.whole);
      return piece.added;
    }
    if (const auto it = piece.by_room.find(room); it != piece.by_room.end()) return it->second;
    std::optional<std::uint64_t> index;
    if (auto cut = shortened(piece.text, room, shape)) index = pager.add(std::move(cut));
    piece.by_room.emplace(room, index);
    return index;
  };
  auto width = [&](std::optional<std::uint64_t> piece) {
    return piece ? pager.shaped[*piece]->natural_width() : 0.0f;
  };
  const std::string_view scene_word = urdu ? "سین" : "Scene";

  std::optional<std::uint64_t> label;         // the revision label, once a page needs it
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
    const bool headed = page.numbered && page.printed() != "1";
    const bool labelled = pager.script.settings.revision != 0 && has_revision_mark(page);
    if (!headed && !labelled) continue;

    std::optional<std::uint64_t> right;
    if (headed) {
      std::string right_text = pager.page_number_text(i);
      if (in_force && pager.scene_labels[*in_force]) {
        std::string scene = *pager.scene_labels[*in_force];
        if (pager.script.settings.numerals == lang::NumeralStyle::Urdu)
          scene = lang::format_label(lang::NumeralStyle::Urdu, scene);
        right_text = std::string(scene_word) + " " + scene + "  ·  " + right_text;
      }
      auto whole = shape(right_text);
      if (whole->natural_width() > w - 144) whole = shortened(right_text, w - 144, shape);
      if (whole) right = pager.add(std::move(whole));
    }
    const bool with_left = headed && left.whole, with_centre = headed && centre.whole;
    float wl = with_left ? width_of(left) : 0, wc = with_centre ? width_of(centre) : 0;
    const float wr = width(right);
    // The header's line: the right piece's top at the header line, or the label's without it.
    const std::optional<std::uint64_t> level_with =
        right      ? right
        : labelled ? std::optional(revision_label(pager, label))
                   : std::nullopt;
    const float baseline = pager.header_y + first_baseline(*pager.shaped[*level_with]);
    auto place = [&](std::uint64_t piece, float x, float piece_width, float y, RowKind kind) {
      if (urdu) x = w - x - piece_width;
      pager.put_on(i, piece, kind, kNoOwner, 0, 1, x, y);
    };
    auto level_y_of = [&](const Shaped& piece) { return baseline - first_baseline(piece); };
    auto level_y = [&](std::uint64_t piece) { return level_y_of(*pager.shaped[piece]); };
    auto first_line = [&](std::uint64_t piece) -> const Line& {
      return pager.shaped[piece]->layout.lines.front();
    };

    // The revision label goes under the header's line, as far below it as a line of the
    // script's size is tall, when it still ends inside the top margin; a face with taller lines
    // leaves no room there, and the label takes its place on the header's line instead, after
    // the title, the episode moving over to stay clear of it.
    std::optional<float> label_ink;  // the label's width on the header's line
    if (labelled) {
      const std::uint64_t piece = revision_label(pager, label);
      const Line& line = first_line(piece);
      float bottom = pager.header_y + pager.line_h;
      for (const Shaped* p :
           {with_left ? left.whole.get() : nullptr, with_centre ? centre.whole.get() : nullptr,
            right ? pager.shaped[*right].get() : nullptr})
        if (p) bottom = std::max(bottom, level_y_of(*p) + p->layout.lines.front().bottom);
      const float below = bottom + pager.line_h / 2;
      if (below + (line.bottom - line.top) <= pager.margin_top + 0.01f) {
        pager.put_on(i, piece, RowKind::RevisionLabel, kNoOwner, 0, 1, revision_label_x(pager),
                     below);
      } else {
        label_ink = line.advance;
      }
    }

    // The title, the label and the episode share the line up to the right piece, two lines'
    // height apart: where they do not fit, the longer of the title and the episode is shortened
    // first, each keeping at least half the room when both must be.
    const float end = right ? w - 72 - wr - gap : w - 72;
    const int parts = (with_left ? 1 : 0) + (label_ink ? 1 : 0) + (with_centre ? 1 : 0);
    const float room =
        end - 72 - label_ink.value_or(0) - gap * static_cast<float>(std::max(parts - 1, 0));
    float room_left = std::numeric_limits<float>::infinity(), room_centre = room_left;
    if (wl + wc > room) {
      room_left = room_centre = std::max(room, 0.0f);
      if (with_left && with_centre) {
        const float half = room_left / 2;
        room_left = wc <= half ? room_left - wc : wl <= half ? wl : half;
        room_centre = room - room_left;
      }
    }
    const std::optional<std::uint64_t> page_left =
        with_left ? fitted(left, room_left) : std::nullopt;
    const std::optional<std::uint64_t> page_centre =
        with_centre ? fitted(centre, room_centre) : std::nullopt;
    wl = width(page_left);
    wc = width(page_centre);
    float lo = page_left ? 72 + wl + gap : 72;
    if (label_ink) {
      const std::uint64_t piece = revision_label(pager, label);
      const Line& line = first_line(piece);
      // Placed by its ink, which a right-to-left label sets at the end of its box.
      const float x = urdu ? w - lo - *label_ink - line.offset : lo - line.offset;
      pager.put_on(i, piece, RowKind::RevisionLabel, kNoOwner, 0, 1, x, level_y(piece));
      lo += *label_ink + gap;
    }
    if (!headed) continue;
    const float hi = std::max(lo, end - wc);
    if (page_left) place(*page_left, 72, wl, level_y(*page_left), RowKind::Header);
    if (page_centre)
      place(*page_centre, std::min(std::max((w - wc) / 2, lo), hi), wc, level_y(*page_centre),
            RowKind::Header);
    if (right) place(*right, w - 72 - wr, wr, pager.header_y, RowKind::Header);
  }
}

void revision_labels(Pager& pager) {
  // With the episode header on, its own step sets the labels beside or under it.
  std::optional<std::uint64_t> label;
  for (std::uint64_t i = 0; i < pager.pages.size(); ++i) {
    if (!has_revision_mark(pager.pages[i])) continue;
    pager.put_on(i, revision_label(pager, label), RowKind::RevisionLabel, kNoOwner, 0, 1,
                 revision_label_x(pager), pager.header_y);
  }
}

}  // namespace vorlan_layout::typeset::detail
