#include <vorlan_formats/fdx.hpp>

#include <vorlan_core/text.hpp>
#include <vorlan_core/utf8.hpp>

#include <algorithm>
#include <vector>

namespace vorlan_formats::fdx {

namespace core = vorlan_core;
using core::element::ElementKind;
using core::emphasis::Mark;
using core::emphasis::Marks;
using core::script::Block;
using core::script::Script;

std::string message(const FdxError& error) {
  return "not a Final Draft file: " + error.detail;
}

namespace {

// Names are compared by local name, so a namespace prefix never hides an element.
std::string_view local_name(const char* name) {
  const std::string_view n(name);
  const auto colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

bool is_element(pugi::xml_node node, std::string_view name) {
  return node.type() == pugi::node_element && local_name(node.name()) == name;
}

// The value of the first attribute with that local name, untrimmed.
std::optional<std::string_view> attribute(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    if (local_name(a.name()) == name) return std::string_view(a.value());
  }
  return std::nullopt;
}

// A decimal 0–255 with an optional leading "+"; anything else is no number.
std::optional<std::uint8_t> level(std::string_view value) {
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  unsigned n = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
    if (n > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(n);
}

// Character references are expanded by the XML reader as they are written,
// so a reference to a surrogate or past U+10FFFF comes out as bytes that are
// not UTF-8: three for a surrogate, four from a lead byte of F0 or above.
// Each such sequence becomes one U+FFFD; anything else ill-formed is repaired
// as `utf8::lossy` does. The script holds only valid UTF-8 afterwards.
std::string valid_text(std::string_view bytes) {
  if (core::utf8::is_valid(bytes)) return std::string(bytes);
  const auto continues = [&](std::size_t at) {
    return at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80;
  };
  std::string out;
  out.reserve(bytes.size() + 8);
  std::size_t at = 0;
  while (at < bytes.size()) {
    const core::utf8::Step step = core::utf8::step(bytes, at);
    if (step.valid) {
      out.append(bytes.substr(at, step.length));
      at += step.length;
      continue;
    }
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = step.length;
    if (lead == 0xED && continues(at + 1) && continues(at + 2)) {
      length = 3;
    } else if (lead >= 0xF0 && continues(at + 1) && continues(at + 2) && continues(at + 3)) {
      length = 4;
    }
    out += "\xEF\xBF\xBD";
    at += length;
  }
  return out;
}

template <class F>
void for_each_child(pugi::xml_node node, std::string_view name, F&& f) {
  for (pugi::xml_node kid = node.first_child(); kid; kid = kid.next_sibling()) {
    if (is_element(kid, name)) f(kid);
  }
}

// The emphasis of a Text run, and whether it is shown in capitals.
struct RunStyle {
  core::emphasis::Emphasis emphasis;
  bool all_caps = false;
};

RunStyle style_of(std::string_view style) {
  RunStyle out;
  core::emphasis::Emphasis& e = out.emphasis;
  while (true) {
    const auto plus = style.find('+');
    const std::string_view piece = style.substr(0, plus);
    if (piece == "Bold") e.bold = true;
    if (piece == "Italic") e.italic = true;
    if (piece == "Underline") e.underline = true;
    if (piece == "AllCaps") out.all_caps = true;
    if (plus == std::string_view::npos) return out;
    style.remove_prefix(plus + 1);
  }
}

// CR LF becomes LF and a lone CR becomes LF; mark boundaries follow the bytes.
void normalise_line_breaks(std::string& text, Marks& marks) {
  if (text.find('\r') == std::string::npos) return;
  std::vector<std::size_t> removed;  // old offsets of the dropped CRs, ascending
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\n') {
      removed.push_back(i);
    } else {
      out += '\n';
    }
  }
  auto moved = [&](std::size_t at) {
    return at - static_cast<std::size_t>(std::lower_bound(removed.begin(), removed.end(), at) -
                                         removed.begin());
  };
  Marks kept;
  for (Mark m : marks) {
    m.range = {moved(m.range.start), moved(m.range.end)};
    if (!m.range.empty()) kept.push_back(m);  // a mark over a lone dropped CR styles nothing
  }
  text = std::move(out);
  marks = std::move(kept);
}

std::optional<ElementKind> kind_of_type(std::string_view type, ElementKind candidate) {
  if (type == "Scene Heading") return ElementKind::SceneHeading;
  if (type == "Action") return candidate;
  if (type == "Character") return ElementKind::Character;
  if (type == "Parenthetical") return ElementKind::Parenthetical;
  if (type == "Dialogue") return ElementKind::Dialogue;
  if (type == "Transition") return ElementKind::Transition;
  if (type == "Shot") return ElementKind::Shot;
  if (type == "Lyric" || type == "Lyrics") return ElementKind::Lyric;
  return std::nullopt;
}

// The paragraph types whose element settings show them in capitals.
std::vector<std::string> capital_types(pugi::xml_node root) {
  std::vector<std::string> types;
  for_each_child(root, "ElementSettings", [&](pugi::xml_node settings) {
    const auto type = attribute(settings, "Type");
    const auto style = attribute(child(settings, "FontSpec"), "Style");
    if (type && style && style_of(*style).all_caps) types.emplace_back(*type);
  });
  return types;
}

// `locked` gets, for each block, whether its paragraph marks its number as locked.
void read_body(pugi::xml_node content, const std::vector<std::string>& capitals,
               std::vector<Block>& blocks, std::vector<bool>& locked) {
  const auto read = [&](pugi::xml_node p) {
    const auto type = attribute(p, "Type");
    const bool caps = type && std::find(capitals.begin(), capitals.end(), *type) != capitals.end();
    auto block = paragraph(p, caps);
    if (block) locked.push_back(attribute(p, "NumberLocked") == "Yes");
    return block;
  };
  std::size_t paragraphs = 0;
  for_each_child(content, "Paragraph", [&](pugi::xml_node) { ++paragraphs; });
  blocks.reserve(paragraphs);
  for_each_child(content, "Paragraph", [&](pugi::xml_node p) {
    if (const pugi::xml_node group = child(p, "DualDialogue")) {
      int cues = 0;
      for_each_child(group, "Paragraph", [&](pugi::xml_node inner) {
        auto block = read(inner);
        if (!block) return;
        if (block->kind == ElementKind::Character) block->dual = ++cues >= 2;
        blocks.push_back(std::move(*block));
      });
      return;
    }
    if (auto block = read(p)) blocks.push_back(std::move(*block));
  });
}

// Plain sequential numbers carry nothing the layout would not print anyway. A number marked as
// locked is the writer's own, whatever it is.
void drop_sequential_numbers(std::vector<Block>& blocks, const std::vector<bool>& locked) {
  std::size_t position = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    if (b.kind != ElementKind::SceneHeading) continue;
    ++position;
    if (b.scene_number && !locked[i] && *b.scene_number != std::to_string(position)) return;
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (!locked[i]) blocks[i].scene_number.reset();
  }
}

bool is_credit(std::string_view text) {
  const std::string lower = core::text::to_lower(core::text::trim(text));
  return lower == "by" || lower == "written by" || lower == "screenplay by" || lower == "از" ||
         lower == "تحریر";
}

// A title paragraph's alignment as a field's: Final Draft names sides, the
// field names the start and end of its own direction.
core::script::TitleAlign title_align(std::string_view word, std::string_view text) {
  using core::script::TitleAlign;
  if (word == "Center") return TitleAlign::Center;
  const bool rtl = core::lang::detect_direction(text) == core::lang::Direction::RightToLeft;
  return (word == "Right") != rtl ? TitleAlign::End : TitleAlign::Start;
}

// The title page field by field, when every paragraph with text names its field's key, as this
// program writes them: the lines of one field follow each other, blank ones among them, and a
// paragraph without a key ends it. Nothing when some paragraph with text names none.
std::optional<core::script::TitlePage> read_keyed_fields(pugi::xml_node content) {
  bool keyed = false, guessed = false;
  for_each_child(content, "Paragraph", [&](pugi::xml_node p) {
    if (attribute(p, "FieldKey")) {
      keyed = true;
    } else if (!core::text::trim(runs(p).first).empty()) {
      guessed = true;
    }
  });
  if (!keyed || guessed) return std::nullopt;
  core::script::TitlePage page;
  bool open = false;               // the paragraph before was a line of the last field
  std::vector<std::string> words;  // each field's alignment word; empty: placed by its key
  for_each_child(content, "Paragraph", [&](pugi::xml_node p) {
    const auto key = attribute(p, "FieldKey");
    if (!key) {
      open = false;
      return;
    }
    auto [text, marks] = runs(p);
    const std::string k = valid_text(*key);
    if (open && page.fields.back().key == k) {
      core::script::TitleField& field = page.fields.back();
      const std::size_t shift = field.value.size() + 1;
      field.value += '\n';
      field.value += text;
      field.marks = core::emphasis::join(field.marks, marks, shift);
      return;
    }
    auto field = core::script::TitleField::make(k, text);
    field.marks = std::move(marks);
    words.emplace_back(
        attribute(p, "FieldPlaced") == "Yes" ? "" : attribute(p, "Alignment").value_or("Left"));
    if (const pugi::xml_node run = child(p, "Text")) {
      const auto size = level(attribute(run, "Size").value_or(""));
      if (size && *size != 0) field.size = size;
    }
    page.fields.push_back(std::move(field));
    open = true;
  });
  // Told from the whole value, as the direction that chose the word was.
  for (std::size_t i = 0; i < page.fields.size(); ++i) {
    if (!words[i].empty()) page.fields[i].align = title_align(words[i], page.fields[i].value);
  }
  return page;
}

core::script::TitlePage read_title_page(pugi::xml_node root) {
  core::script::TitlePage page;
  const pugi::xml_node content = child(child(root, "TitlePage"), "Content");
  if (!content) return page;
  if (auto keyed = read_keyed_fields(content)) return std::move(*keyed);
  // Otherwise each paragraph's key is guessed from its place and alignment.
  // The alignment word each field was read with. The page shows one field of
  // each of Title, Credit and Author, so their later lines join it whatever
  // their alignment; every other field is shown, and a paragraph joins a
  // Notes field only when aligned alike, so that each keeps its place.
  std::vector<std::string> words;
  bool first = true, after_credit = false;
  for_each_child(content, "Paragraph", [&](pugi::xml_node p) {
    auto [text, marks] = runs(p);
    if (core::text::trim(text).empty()) return;
    const std::string word(attribute(p, "Alignment").value_or("Left"));
    const bool left = word != "Right" && word != "Center";
    std::string_view key;
    if (first) {
      key = "Title";
    } else if (is_credit(text)) {
      key = "Credit";
      after_credit = true;
    } else if (after_credit) {
      key = "Author";
      after_credit = false;
    } else {
      key = left ? "Contact" : "Notes";
    }
    first = false;
    std::size_t found = 0;
    const bool shown_once = key == "Title" || key == "Credit" || key == "Author";
    while (found < page.fields.size() &&
           !(page.fields[found].key == key &&
             (shown_once || words[found] == (left ? "Left" : word)))) {
      ++found;
    }
    if (found == page.fields.size()) {
      auto field = core::script::TitleField::make(key, text);
      field.marks = std::move(marks);
      field.align = title_align(word, text);
      page.fields.push_back(std::move(field));
      words.push_back(left ? "Left" : word);
      return;
    }
    core::script::TitleField& field = page.fields[found];
    const std::size_t shift = field.value.size() + 1;
    field.value += '\n';
    field.value += text;
    field.marks = core::emphasis::join(field.marks, marks, shift);
  });
  return page;
}

void read_revisions(pugi::xml_node root, core::script::ScriptSettings& settings) {
  const pugi::xml_node revisions = child(root, "Revisions");
  const auto active = attribute(revisions, "ActiveSet");
  const std::uint8_t set = active ? level(*active).value_or(0) : 0;
  if (set == 0) return;
  settings.revision = set;
  settings.mark_revisions = attribute(revisions, "RevisionMode") == "Yes";
}

void read_dialogue_breaks(pugi::xml_node root, core::lang::Vocabulary& words) {
  const pugi::xml_node breaks = child(child(root, "MoresAndContinueds"), "DialogueBreaks");
  if (const auto more = attribute(breaks, "DialogueBottom")) {
    words.set(false, core::lang::Keyword::More, valid_text(*more));
  }
  if (const auto cont = attribute(breaks, "DialogueTop")) {
    words.set(false, core::lang::Keyword::Continued, valid_text(*cont));
  }
}

}  // namespace

pugi::xml_node child(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_node kid = node.first_child(); kid; kid = kid.next_sibling()) {
    if (is_element(kid, name)) return kid;
  }
  return {};
}

std::pair<std::string, Marks> runs(pugi::xml_node p, bool all_caps) {
  std::string text;
  Marks marks;
  std::string run_text;
  for_each_child(p, "Text", [&](pugi::xml_node run) {
    const std::size_t start = text.size();
    run_text.clear();
    for (pugi::xml_node piece = run.first_child(); piece; piece = piece.next_sibling()) {
      if (piece.type() == pugi::node_pcdata || piece.type() == pugi::node_cdata) {
        run_text += piece.value();
      }
    }
    const RunStyle style = style_of(attribute(run, "Style").value_or(""));
    // Final Draft keeps such text as typed and shows it in capitals; so does
    // the page here once the capitals are in the text.
    text += all_caps || style.all_caps ? core::text::to_upper(valid_text(run_text))
                                       : valid_text(run_text);
    if (!style.emphasis.plain() && text.size() > start) {
      marks.push_back({{start, text.size()}, style.emphasis});
    }
  });
  normalise_line_breaks(text, marks);
  return {std::move(text), std::move(marks)};
}

std::optional<Block> paragraph(pugi::xml_node p, bool all_caps) {
  auto [text, marks] = runs(p, all_caps);
  if (core::text::trim(text).empty()) return std::nullopt;
  const ElementKind candidate =
      attribute(p, "Alignment") == "Center" ? ElementKind::Centered : ElementKind::Action;
  const auto type = attribute(p, "Type");
  Block block = Block::make(type ? kind_of_type(*type, candidate).value_or(candidate) : candidate,
                            std::move(text));
  block.marks = std::move(marks);
  block.page_break_before = attribute(p, "StartsNewPage") == "Yes";
  if (block.kind == ElementKind::SceneHeading) {
    if (const auto number = attribute(p, "Number")) {
      const std::string valid = valid_text(*number);
      const std::string_view trimmed = core::text::trim(valid);
      if (!trimmed.empty()) block.scene_number = std::string(trimmed);
    }
  }
  std::uint8_t top = 0;
  for_each_child(p, "Text", [&](pugi::xml_node run) {
    if (const auto id = attribute(run, "RevisionID")) top = std::max(top, level(*id).value_or(0));
  });
  if (top != 0) block.revision = top;
  return block;
}

namespace {

// The file offset of an offset into `utf8::lossy(bytes)`: each ill-formed sequence of the file is
// three bytes (U+FFFD) there.
std::size_t file_offset(std::string_view bytes, std::size_t decoded) {
  std::size_t at = 0, out = 0;
  while (at < bytes.size()) {
    const core::utf8::Step step = core::utf8::step(bytes, at);
    out += step.valid ? step.length : 3;
    if (out > decoded) return at;
    at += step.length;
  }
  return at;
}

std::expected<Script, FdxError> parse_from(std::string_view text, std::string_view file);

}  // namespace

std::expected<Script, FdxError> parse(std::string_view text) {
  return parse_from(text, text);
}

std::expected<Script, FdxError> parse_file(std::string_view bytes) {
  if (core::utf8::is_valid(bytes)) return parse_from(bytes, bytes);
  const std::string text = core::utf8::lossy(bytes);
  return parse_from(text, bytes);
}

namespace {

// `text` is `file` as UTF-8; an error's position counts bytes of `file`.
std::expected<Script, FdxError> parse_from(std::string_view text, std::string_view file) {
  // No parse_eol: line breaks are normalised per paragraph so marks can follow
  // them. No entity expansion beyond XML's own five exists in the reader.
  constexpr unsigned kFlags =
      pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata | pugi::parse_doctype;
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer(text.data(), text.size(), kFlags, pugi::encoding_utf8);
  if (!parsed) {
    return std::unexpected(
        FdxError{std::string(parsed.description()) + " at byte " +
                 std::to_string(text.data() == file.data()
                                    ? static_cast<std::size_t>(parsed.offset)
                                    : file_offset(file, static_cast<std::size_t>(parsed.offset)))});
  }
  pugi::xml_node root;
  for (pugi::xml_node top = doc.first_child(); top; top = top.next_sibling()) {
    if (top.type() == pugi::node_doctype) {
      return std::unexpected(FdxError{"a document type declaration is not allowed"});
    }
    if (top.type() != pugi::node_element) continue;
    if (root) return std::unexpected(FdxError{"more than one root element"});
    root = top;
  }
  const std::string_view name = local_name(root.name());
  if (name != "FinalDraft") {
    return std::unexpected(FdxError{"root element is <" + std::string(name) + ">"});
  }

  Script script;
  std::vector<bool> locked;
  read_body(child(root, "Content"), capital_types(root), script.blocks, locked);
  // Numbers in the file mean the writer prints them, sequential or not.
  script.settings.scene_numbers =
      std::any_of(script.blocks.begin(), script.blocks.end(), [](const Block& b) {
        return b.kind == ElementKind::SceneHeading && b.scene_number.has_value();
      });
  drop_sequential_numbers(script.blocks, locked);
  script.title_page = read_title_page(root);
  read_revisions(root, script.settings);
  read_dialogue_breaks(root, script.vocabulary);
  return script;
}

}  // namespace

}  // namespace vorlan_formats::fdx
