#pragma once
// Small scripts built in memory and a compact text form of the pages they
// give, shared by the page layout tests.
#include <vorlan_core/script.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/typeset.hpp>

#include "fonts_folder.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_layout::typeset::testing {

using vorlan_core::script::Block;
using vorlan_core::script::ElementKind;
using vorlan_core::script::Script;

// One typesetter for a whole test program: building the font collection is
// the slow part, and every test starts a pass of its own anyway.
inline Typesetter& shared_typesetter() {
  static Typesetter typesetter(fonts::font_context(test_support::page_fonts_folder(), false), {});
  return typesetter;
}

// `n` short lines, each its own line of the paragraph.
inline std::string lines(std::size_t n, std::string_view word = "line") {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += '\n';
    out += word;
  }
  return out;
}

inline Block block(ElementKind kind, std::string text) {
  return Block::make(kind, std::move(text));
}
inline Block action(std::size_t n) {
  return block(ElementKind::Action, lines(n));
}
inline Block cue(std::string name) {
  return block(ElementKind::Character, std::move(name));
}
inline Block dialogue(std::size_t n) {
  return block(ElementKind::Dialogue, lines(n));
}
inline Block paren() {
  return block(ElementKind::Parenthetical, "(beat)");
}

inline Script script_of(std::vector<Block> blocks) {
  Script script;
  script.blocks = std::move(blocks);
  return script;
}

// The text rows of each page: "L3:0-2" a Line row of block 3's lines 0..2,
// "M3" the "(MORE)" of cue 3, "C3" its repeated cue; other kinds left out.
inline std::vector<std::string> text_rows(const Document& doc) {
  std::vector<std::string> out;
  for (const Page& page : doc.pages) {
    std::string rows;
    for (const PageRow& row : page.rows) {
      std::string item;
      switch (row.kind) {
        case RowKind::Line:
          item = "L" + std::to_string(row.owner) + ":" + std::to_string(row.line_start) + "-" +
                 std::to_string(row.line_end);
          break;
        case RowKind::More:
          item = "M" + std::to_string(row.owner);
          break;
        case RowKind::Cue:
          item = "C" + std::to_string(row.owner);
          break;
        default:
          continue;
      }
      if (!rows.empty()) rows += ' ';
      rows += item;
    }
    out.push_back(rows);
  }
  return out;
}

inline std::vector<const PageRow*> rows_of(const Page& page, RowKind kind) {
  std::vector<const PageRow*> out;
  for (const PageRow& row : page.rows) {
    if (row.kind == kind) out.push_back(&row);
  }
  return out;
}

// The shown text of a row's paragraph, without the direction mark.
inline std::string text_of(const Document& doc, const PageRow& row) {
  return doc.shaped[row.shaped]->text.substr(kMarkBytes);
}

// Page y of line `line` of a row's paragraph: its top and its baseline.
inline float line_top(const Document& doc, const PageRow& row, std::size_t line) {
  return row.y + doc.shaped[row.shaped]->layout.lines[line].top;
}
inline float line_baseline(const Document& doc, const PageRow& row, std::size_t line) {
  return row.y + doc.shaped[row.shaped]->layout.lines[line].baseline;
}

}  // namespace vorlan_layout::typeset::testing
