#pragma once
// Final Draft files: the XML reader into a script and the byte-exact writer
// of one.
#include <vorlan_core/script.hpp>

#include <pugixml.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vorlan_formats::fdx {

// The file is not XML, holds a document type declaration, or is not rooted
// at FinalDraft. Anything else in a readable file is skipped, never an error.
struct FdxError {
  std::string detail;  // the XML reader's text, or what the root is
  friend bool operator==(const FdxError&, const FdxError&) = default;
};

// "not a Final Draft file: " and the detail; shown to the writer.
std::string message(const FdxError& error);

// Reading. `text` is the whole file, UTF-8. Pure.
[[nodiscard]] std::expected<vorlan_core::script::Script, FdxError> parse(std::string_view text);
// The same for the file's bytes as they are: ill-formed UTF-8 reads as U+FFFD, and an error's
// position counts bytes of the file.
[[nodiscard]] std::expected<vorlan_core::script::Script, FdxError> parse_file(
    std::string_view bytes);

// The first child element of `node` whose local name is `name`; a null node
// when there is none.
pugi::xml_node child(pugi::xml_node node, std::string_view name);
// The joined text of a paragraph's Text children and one mark per styled run,
// carriage returns turned into line feeds. Runs styled AllCaps, or every run
// with `all_caps` (the paragraph's element settings), come in capitals.
std::pair<std::string, vorlan_core::emphasis::Marks> runs(pugi::xml_node paragraph,
                                                          bool all_caps = false);
// A body paragraph as a block; nothing when its text is blank.
std::optional<vorlan_core::script::Block> paragraph(pugi::xml_node paragraph,
                                                    bool all_caps = false);

// The alignment word ("Center", "Left") of a title field of this key that has no alignment of its
// own: where the title page places it.
std::string_view placed_alignment(std::string_view key);

// Writing. The whole file as UTF-8.
std::string write(const vorlan_core::script::Script& script);

// One body paragraph on one line after `indent`.
void write_paragraph(std::string& out, const vorlan_core::script::Block& block,
                     std::string_view indent);
// The Text elements of a text, each carrying RevisionID when `revision` is given.
void write_runs_revised(std::string& out, std::string_view text,
                        const vorlan_core::emphasis::Marks& marks,
                        std::optional<std::uint8_t> revision);
// `text` escaped for XML text and attribute values; control characters other
// than tab and line feed are left out, and bytes that are not UTF-8 become
// U+FFFD.
void escape(std::string& out, std::string_view text);

}  // namespace vorlan_formats::fdx
