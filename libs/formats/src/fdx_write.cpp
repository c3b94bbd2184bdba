/*
 * Turns a script into the text of a Final Draft XML file by appending to one string that the
 * helpers pass along by reference. `write` sets the order: body, revisions, dialogue breaks, title
 * page; the last three leave out their element when the script holds nothing for it. Body
 * paragraphs and title page lines both end in `text_elements`, which cuts the text into runs by
 * its marks and escapes it. Several attributes, such as FieldKey, FieldPlaced and NumberLocked,
 * exist so that the reader in `fdx_read.cpp` can restore what the plain layout would lose, so the
 * two sides must change together.
 */
#include <vorlan_formats/fdx.hpp>

#include "xml_escape.hpp"

#include <vorlan_core/revision.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>

// The output is written by hand, line by line, so that the same script always
// gives the same bytes: attribute order, indents and line ends are fixed.
namespace vorlan_formats::fdx {

namespace core = vorlan_core;
using core::element::ElementKind;
using core::emphasis::Mark;
using core::emphasis::Marks;
using core::script::Block;
using core::script::Script;

namespace {

// The value goes out as it is, so pass only fixed words, digits and the like; text taken from the
// script needs `escaped_attr`.
void attr(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

void escaped_attr(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  escape(out, value);
  out += '"';
}

// `content` is finished markup and is not escaped.
void line(std::string& out, std::string_view indent, std::string_view content) {
  out += indent;
  out += content;
  out += '\n';
}

// Type and Alignment of a paragraph of this kind.
void kind_attributes(std::string& out, ElementKind kind) {
  // There is no default: a kind without a case would get no Type, and the reader would take it for
  // Action.
  switch (kind) {
    case ElementKind::SceneHeading:
      return attr(out, "Type", "Scene Heading");
    case ElementKind::Action:
      return attr(out, "Type", "Action");
    case ElementKind::Character:
      return attr(out, "Type", "Character");
    case ElementKind::Parenthetical:
      return attr(out, "Type", "Parenthetical");
    case ElementKind::Dialogue:
      return attr(out, "Type", "Dialogue");
    case ElementKind::Transition:
      return attr(out, "Type", "Transition");
    case ElementKind::Shot:
      return attr(out, "Type", "Shot");
    case ElementKind::Centered:
      // Centered has no type name of its own; the reader gets it back from Action together with
      // the Center alignment.
      attr(out, "Type", "Action");
      return attr(out, "Alignment", "Center");
    case ElementKind::Lyric:
      return attr(out, "Type", "Lyrics");
  }
}

// Text runs whose boundaries fall inside a character would split its bytes
// over two elements; marks are moved back to the character's start first.
Marks on_boundaries(std::string_view text, const Marks& marks) {
  Marks out = marks;
  for (Mark& m : out) {
    // Both ends move back, so with a two-byte character at 0, a mark over 1..3 becomes 0..3 and
    // one over 0..1 becomes the empty 0..0.
    m.range.start = core::text::floor_boundary(text, m.range.start);
    m.range.end = core::text::floor_boundary(text, m.range.end);
  }
  return out;
}

// The Text elements, with an optional size first (title page) or an optional
// revision first (body); the two never meet.
void text_elements(std::string& out, std::string_view text, const Marks& marks,
                   std::optional<std::uint8_t> revision, std::optional<std::uint8_t> size) {
  auto open = [&](const core::emphasis::Emphasis* emphasis) {
    out += "<Text";
    if (size) attr(out, "Size", std::to_string(*size));
    if (revision) attr(out, "RevisionID", std::to_string(*revision));
    if (emphasis && !emphasis->plain()) {
      std::string style;
      // Joins the names with "+", as in "Bold+Underline", which is the form the reader's
      // `style_of` splits again.
      auto add = [&](bool on, std::string_view name) {
        if (!on) return;
        if (!style.empty()) style += '+';
        style += name;
      };
      add(emphasis->bold, "Bold");
      add(emphasis->italic, "Italic");
      add(emphasis->underline, "Underline");
      attr(out, "Style", style);
    }
    out += '>';
  };
  // Empty text still gets one element, so a blank line keeps its size or revision.
  if (text.empty()) {
    open(nullptr);
    out += "</Text>";
    return;
  }
  // Only bytes inside a run are written, so the runs have to cover the whole text, plain stretches
  // included; `open` leaves out Style for those.
  for (const Mark& run : core::emphasis::runs(text.size(), on_boundaries(text, marks))) {
    open(&run.emphasis);
    escape(out, text.substr(run.range.start, run.range.size()));
    out += "</Text>";
  }
}

// A cue is not speech itself, which is what makes `past_speech` stop at the next one.
bool is_speech(ElementKind kind) {
  return kind == ElementKind::Parenthetical || kind == ElementKind::Dialogue ||
         kind == ElementKind::Lyric;
}

// The result may be `blocks.size()`, so check it before using it as an index.
std::size_t past_speech(const std::vector<Block>& blocks, std::size_t at) {
  while (at < blocks.size() && is_speech(blocks[at].kind)) ++at;
  return at;
}

// The end of the dual group opened by the cue at `i`, or `i` when none.
std::size_t dual_group_end(const std::vector<Block>& blocks, std::size_t i) {
  if (blocks[i].kind != ElementKind::Character) return i;
  // For Character, Dialogue, Character (dual), Dialogue, Action from index 0, `second` is 2 and
  // the group ends at 4, one past its last block.
  const std::size_t second = past_speech(blocks, i + 1);
  if (second >= blocks.size() || blocks[second].kind != ElementKind::Character ||
      !blocks[second].dual) {
    return i;
  }
  // Always greater than `i`, so returning `i` can stand for "no group". A third cue in a row is
  // left for the next group or paragraph.
  return past_speech(blocks, second + 1);
}

void write_body(std::string& out, const std::vector<Block>& blocks) {
  // No step here: a single paragraph advances `i` by one, a dual group by its whole length.
  for (std::size_t i = 0; i < blocks.size();) {
    const std::size_t end = dual_group_end(blocks, i);
    if (end == i) {
      write_paragraph(out, blocks[i], "    ");
      ++i;
      continue;
    }
    line(out, "    ", "<Paragraph>");
    line(out, "      ", "<DualDialogue>");
    for (; i < end; ++i) write_paragraph(out, blocks[i], "        ");
    line(out, "      ", "</DualDialogue>");
    line(out, "    ", "</Paragraph>");
  }
}

std::string hex_color(const std::array<std::uint8_t, 3>& rgb) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "#";
  for (const std::uint8_t byte : rgb) {
    // High half of the byte first, so {255, 10, 0} gives "#FF0A00".
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
  }
  return out;
}

void write_revisions(std::string& out, const Script& script) {
  unsigned top = script.settings.revision;
  // Blocks may carry a higher revision than the current one; with setting 2 and a block at 4, the
  // list below runs from 1 to 4.
  for (const Block& b : script.blocks) top = std::max<unsigned>(top, b.revision.value_or(0));
  if (top == 0) return;
  const std::uint8_t current = script.settings.revision;
  out += "  <Revisions";
  // The setting can be 0 here when only blocks have revisions; 0 and 1 both give "1".
  attr(out, "ActiveSet", current >= 2 ? std::to_string(current) : "1");
  attr(out, "RevisionMode", script.settings.mark_revisions ? "Yes" : "No");
  attr(out, "Location", "7.75");
  out += ">\n";
  // The counter is wider than a byte on purpose: an eight-bit one would wrap at 255 and never pass
  // a `top` of 255.
  for (unsigned level = 1; level <= top; ++level) {
    const auto& color = core::revision::color(static_cast<std::uint8_t>(level));
    out += "    <Revision";
    attr(out, "ID", std::to_string(level));
    attr(out, "Name", std::string(color.english) + " Rev.");
    attr(out, "Mark", "*");
    attr(out, "Color", hex_color(color.rgb));
    out += "/>\n";
  }
  line(out, "  ", "</Revisions>");
}

void write_dialogue_breaks(std::string& out, const Script& script) {
  using core::lang::Keyword;
  const bool rtl = script.settings.language == core::lang::ScriptLanguage::Urdu;
  const auto& words = script.vocabulary;
  // One word of the script's own is enough to write the element, and then both words go into it.
  if (!words.own(rtl, Keyword::More) && !words.own(rtl, Keyword::Continued)) return;
  line(out, "  ", "<MoresAndContinueds>");
  out += "    <DialogueBreaks";
  attr(out, "AutomaticCharacterContinueds", script.settings.auto_continued ? "Yes" : "No");
  attr(out, "BottomOfPage", "Yes");
  escaped_attr(out, "DialogueBottom", words.word(rtl, Keyword::More));
  escaped_attr(out, "DialogueTop", words.word(rtl, Keyword::Continued));
  attr(out, "TopOfNext", "Yes");
  out += "/>\n";
  line(out, "  ", "</MoresAndContinueds>");
}

std::string_view alignment_word(const core::script::TitleField& field) {
  using core::script::TitleAlign;
  // Judged from the whole value, as the reader's `title_align` does; start and end turn back into
  // the same sides only if both agree on the direction.
  const bool rtl = core::lang::detect_direction(field.value) == core::lang::Direction::RightToLeft;
  if (!field.align) return placed_alignment(field.key);
  switch (*field.align) {
    case TitleAlign::Start:
      return rtl ? "Right" : "Left";
    case TitleAlign::Center:
      return "Center";
    case TitleAlign::End:
      return rtl ? "Left" : "Right";
  }
  return "Left";
}

// The field's marks over the bytes start..end, re-based to start.
Marks line_marks(const Marks& marks, std::size_t start, std::size_t end) {
  Marks out;
  for (const Mark& m : marks) {
    // Clips the mark to the line: 3..9 on a line at 5..12 becomes 5..9, stored as 0..4. A mark
    // outside the line fails `s < e` and is dropped.
    const std::size_t s = std::max(m.range.start, start), e = std::min(m.range.end, end);
    if (s < e) out.push_back({{s - start, e - start}, m.emphasis});
  }
  return out;
}

void write_title_field(std::string& out, const core::script::TitleField& field) {
  const std::string_view align = alignment_word(field);
  const std::string_view value = field.value;
  std::size_t start = 0;
  while (true) {
    // With no further line break, `find` gives npos and `min` turns it into the end of the value.
    const std::size_t nl = std::min(value.find('\n', start), value.size());
    out += "      <Paragraph";
    attr(out, "Type", "Action");
    // Left is left out because the reader assumes it when Alignment is missing.
    if (align != "Left") attr(out, "Alignment", align);
    // The key, and whether the page places the field where its key goes, so that the page reads
    // back field by field; other programs pass them by.
    escaped_attr(out, "FieldKey", field.key);
    // Tells the reader to leave the field's alignment unset instead of fixing it to the side
    // written above.
    if (!field.align) attr(out, "FieldPlaced", "Yes");
    out += '>';
    text_elements(out, value.substr(start, nl - start), line_marks(field.marks, start, nl),
                  std::nullopt, field.size);
    out += "</Paragraph>\n";
    // Tested after writing, so an empty value still gives one paragraph, and "A\n" gives two, the
    // second blank.
    if (nl == value.size()) break;
    start = nl + 1;
  }
  // This paragraph has no FieldKey, which closes the field for the reader; without it, two
  // neighbouring fields with the same key would be joined into one.
  line(out, "      ", R"(<Paragraph Type="Action"><Text></Text></Paragraph>)");
}

void write_title_page(std::string& out, const core::script::TitlePage& page) {
  if (page.fields.empty()) return;
  line(out, "  ", "<TitlePage>");
  line(out, "    ", "<Content>");
  for (const auto& field : page.fields) write_title_field(out, field);
  line(out, "    ", "</Content>");
  line(out, "  ", "</TitlePage>");
}

}  // namespace

std::string_view placed_alignment(std::string_view key) {
  // The fields the title page stacks in the middle; every other one stands at the foot, from the
  // start of its line.
  for (const std::string_view known :
       {"title", "credit", "author", "authors", "source", "episode title"}) {
    if (core::text::equals_ignore_ascii_case(key, known)) return "Center";
  }
  return "Left";
}

// Serves both element text and attribute values in double quotes.
void escape(std::string& out, std::string_view text) {
  detail::escape_xml(out, text, true);
}

void write_runs_revised(std::string& out, std::string_view text, const Marks& marks,
                        std::optional<std::uint8_t> revision) {
  text_elements(out, text, marks, revision, std::nullopt);
}

void write_paragraph(std::string& out, const Block& block, std::string_view indent) {
  out += indent;
  out += "<Paragraph";
  kind_attributes(out, block.kind);
  // A number on any other kind of block is not written; the reader takes numbers from scene
  // headings only.
  if (block.kind == ElementKind::SceneHeading && block.scene_number) {
    escaped_attr(out, "Number", *block.scene_number);
    // Every number written is one the writer locked, 1, 2, 3 as much as 4A.
    attr(out, "NumberLocked", "Yes");
  }
  if (block.page_break_before) attr(out, "StartsNewPage", "Yes");
  out += '>';
  write_runs_revised(out, block.text, block.marks, block.revision);
  out += "</Paragraph>\n";
}

std::string write(const Script& script) {
  std::string out;
  // Only a guess at the final size to save reallocations; the string still grows when it falls
  // short.
  out.reserve(256 + script.blocks.size() * 96);
  line(out, "", R"(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>)");
  line(out, "", R"(<FinalDraft DocumentType="Script" Template="No" Version="5">)");
  line(out, "  ", "<Content>");
  write_body(out, script.blocks);
  line(out, "  ", "</Content>");
  write_revisions(out, script);
  write_dialogue_breaks(out, script);
  write_title_page(out, script.title_page);
  line(out, "", "</FinalDraft>");
  return out;
}

}  // namespace vorlan_formats::fdx
