/*
 * Builds a whole .docx package in memory from a laid-out Print and the fonts on offer. write()
 * settles the Urdu family, finds which faces and extended letters the text needs, and embeds only
 * the matching fonts. font_table() numbers those fonts, and that numbering ties together the font
 * table, its relationships and the package entries. The Latin extension is built from every font
 * offered, then cut down to what is embedded before the document text is produced, so the order of
 * steps in write() matters.
 */
#include <vorlan_formats/docx.hpp>

#include <vorlan_formats/docx_body.hpp>

#include <vorlan_core/emphasis.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

namespace vorlan_formats::docx {
namespace {

using vorlan_core::print::Print;

constexpr std::string_view kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Namespace names are compared as plain text by XML readers, so one changed character would make
// the elements unknown to a word processor.
constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kR =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Compared for equality with Font::family, so it must stay spelled as in the table read_fonts()
// uses.
constexpr std::string_view kCourier = "Courier Prime";

// Each part in the package needs a content type, by extension or by name. The odttf default covers
// however many fonts are embedded; a new XML part with its own type needs an Override here.
constexpr std::string_view kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"odttf\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.obfuscatedFont\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "<Override PartName=\"/word/settings.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
    "<Override PartName=\"/word/fontTable.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml\"/>"
    "</Types>";

// Readers start from this relationship to find the main document, so its target must match the
// entry name write() uses.
constexpr std::string_view kPackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

// Targets are relative to the word folder, where document.xml lies: styles.xml here is the entry
// word/styles.xml.
constexpr std::string_view kDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rIdStyles\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "<Relationship Id=\"rIdSettings\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
    "Target=\"settings.xml\"/>"
    "<Relationship Id=\"rIdFonts\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable\" "
    "Target=\"fontTable.xml\"/>"
    "</Relationships>";

// Left open on purpose: font_table() appends one relationship per font and then the closing tag.
constexpr std::string_view kFontRelsOpen =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
constexpr std::string_view kFontRelType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font";

// Indexed by bold × 2 + italic.
using Faces = std::array<bool, 4>;
// Regular is 0, italic 1, bold 2 and bold italic 3. The coverage arrays of LatinExtension are
// filled and cleared by the same index, so both must change together.
constexpr std::size_t face(bool bold, bool italic) {
  return (bold ? 2 : 0) + (italic ? 1 : 0);
}

// The (bold, italic) pairs of every run of every line, and those whose runs
// hold letters that only the extended-Latin file of the face has; underline
// is drawn by the word processor and needs no face.
struct InUse {
  Faces faces{};
  Faces extended{};
};

// Walks the text run by run. The extension must already hold the coverage of the offered fonts,
// since supplies() is asked about each letter until one needs the extended file.
InUse faces_in_use(const Print& print, const LatinExtension& extension) {
  InUse in_use;
  // Regular counts as used even when the print has no text, so its font is embedded whenever it is
  // offered.
  in_use.faces[face(false, false)] = true;
  for (const auto& page : print.pages) {
    for (const auto& item : page.items) {
      for (const auto& line : item.lines) {
        for (const auto& run : vorlan_core::emphasis::runs(line.text.size(), line.runs)) {
          const std::size_t f = face(run.emphasis.bold, run.emphasis.italic);
          in_use.faces[f] = true;
          // One letter is enough to need the file, so later runs of this face skip the scan.
          if (in_use.extended[f]) continue;
          // substr() throws when the start lies past the end, hence the clamp; a length that
          // reaches too far is simply cut.
          const std::string_view text = std::string_view(line.text).substr(
              std::min(run.range.start, line.text.size()), run.range.size());
          // The loop has no step of its own: next() moves `at` past the character it returns.
          for (std::size_t at = 0; at < text.size() && !in_use.extended[f];) {
            in_use.extended[f] =
                extension.supplies(run.emphasis, vorlan_core::text::next(text, at));
          }
        }
      }
    }
  }
  return in_use;
}

// What each Courier Prime face and its extended-Latin file cover.
LatinExtension latin_extension(const std::vector<Font>& offered) {
  // A face with no font on offer keeps the coverage it starts with here, and the family is set
  // only when an extended file is present. If two fonts share family and face, the later one wins.
  LatinExtension out;
  for (const Font& font : offered) {
    const std::size_t f = face(font.bold, font.italic);
    if (font.family == kCourier) out.base[f] = fonts::coverage(font.bytes);
    if (font.family == kLatinExtension) {
      out.extended[f] = fonts::coverage(font.bytes);
      out.family = kLatinExtension;
    }
  }
  return out;
}

// The Urdu family is used only as the complex-script font; Latin text falls to Courier Prime by
// default.
std::string styles(std::string_view urdu) {
  static constexpr std::string_view kNames[] = {
      "SceneHeading", "Action",   "Character", "Parenthetical", "Dialogue", "Transition",
      "Shot",         "Centered", "Lyric",     "TitlePage",     "PageText", "Spacer",
  };
  std::string out(kDeclaration);
  out += "<w:styles xmlns:w=\"";
  out += kW;
  out +=
      "\"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Courier Prime\" "
      "w:hAnsi=\"Courier Prime\" w:eastAsia=\"Courier Prime\" w:cs=\"";
  escape(out, urdu);
  // Sizes are in half-points and exact line heights in twentieths of a point, so 24 and 240 both
  // mean 12 points: six lines to the inch.
  out +=
      "\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:lang w:val=\"en-US\" w:bidi=\"ur-PK\"/>"
      "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:widowControl w:val=\"0\"/>"
      "<w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"exact\"/></w:pPr></w:pPrDefault>"
      "</w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
      "<w:name w:val=\"Normal\"/></w:style>";
  // Each name serves as both id and visible name and is written unescaped, so it must hold no XML
  // special characters. Basing the styles on Normal leaves them with the document defaults.
  for (std::string_view name : kNames) {
    out += "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"";
    out += name;
    out += "\"><w:name w:val=\"";
    out += name;
    out += "\"/><w:basedOn w:val=\"Normal\"/><w:qFormat/></w:style>";
  }
  out += "</w:styles>";
  return out;
}

// The embedding flag is written only when at least one font goes into the package. The schema
// fixes the order of these elements, so the flag has to come before the compat block.
std::string settings(bool embedded) {
  std::string out(kDeclaration);
  out += "<w:settings xmlns:w=\"";
  out += kW;
  out += "\">";
  if (embedded) out += "<w:embedTrueTypeFonts/>";
  out +=
      "<w:compat><w:compatSetting w:name=\"compatibilityMode\" "
      "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"
      "</w:settings>";
  return out;
}

// One embedded font with its number in the font table.
struct Embedded {
  // Borrowed from the font list given to write(), which must outlive this entry.
  const Font* font;
  // Written to the font table and used again to XOR the font's bytes; a reader can restore the
  // font only if both are the same.
  std::string key;
};

// Table, relationships and list are built in one pass so that their numbers agree.
struct FontTable {
  std::string table;
  std::string rels;
  std::vector<Embedded> numbered;  // font n is numbered[n - 1]
};

// Writes one entry per family, with its embedded faces inside it. The numbers follow the order of
// families and kinds, not the order of `embedded`, so callers must take them from `numbered`.
FontTable font_table(std::string_view urdu, const std::vector<const Font*>& embedded) {
  struct Kind {
    std::string_view element;
    bool bold;
    bool italic;
  };
  // The schema expects the embed elements in this order within a font entry.
  static constexpr Kind kKinds[] = {{"embedRegular", false, false},
                                    {"embedBold", true, false},
                                    {"embedItalic", false, true},
                                    {"embedBoldItalic", true, true}};
  // These two families are listed even when no file of theirs is embedded, because the styles name
  // them. Others, such as the extended-Latin one, follow once each.
  std::vector<std::string_view> families{kCourier, urdu};
  for (const Font* font : embedded) {
    if (std::find(families.begin(), families.end(), font->family) == families.end()) {
      families.push_back(font->family);
    }
  }

  FontTable out;
  out.table = kDeclaration;
  out.table += "<w:fonts xmlns:w=\"";
  out.table += kW;
  out.table += "\" xmlns:r=\"";
  out.table += kR;
  out.table += "\">";
  out.rels = kFontRelsOpen;
  for (std::string_view family : families) {
    // A prefix test, so a family whose name only begins with Courier Prime is also described as
    // fixed-pitch.
    const bool courier = family.starts_with(kCourier);
    out.table += "<w:font w:name=\"";
    escape(out.table, family);
    out.table += courier ? "\"><w:charset w:val=\"00\"/><w:family w:val=\"modern\"/>"
                           "<w:pitch w:val=\"fixed\"/>"
                         : "\"><w:charset w:val=\"B2\"/><w:family w:val=\"auto\"/>"
                           "<w:pitch w:val=\"variable\"/>";
    for (const Kind& kind : kKinds) {
      for (const Font* font : embedded) {
        if (font->family != family || font->bold != kind.bold || font->italic != kind.italic) {
          continue;
        }
        // Added before the number is read, so numbers start at 1: the first font becomes rIdFont1
        // with the target fonts/font1.odttf.
        out.numbered.push_back({font, font_key(*font)});
        const std::string n = std::to_string(out.numbered.size());
        out.rels += "<Relationship Id=\"rIdFont" + n + "\" Type=\"";
        out.rels += kFontRelType;
        out.rels += "\" Target=\"fonts/font" + n + ".odttf\"/>";
        out.table += "<w:";
        out.table += kind.element;
        out.table += " r:id=\"rIdFont" + n + "\" w:fontKey=\"" + out.numbered.back().key + "\"/>";
      }
    }
    out.table += "</w:font>";
  }
  out.table += "</w:fonts>";
  out.rels += "</Relationships>";
  return out;
}

// The section properties must be the last child of the body element, so they are written after
// body() has added the content.
std::string document(const Print& print, const LatinExtension& extension) {
  std::string out(kDeclaration);
  out += "<w:document xmlns:w=\"";
  out += kW;
  out += "\" xmlns:r=\"";
  out += kR;
  out += "\"><w:body>";
  body(out, print, extension);
  out += "<w:sectPr><w:pgSz w:w=\"";
  out += std::to_string(twips(print.page_width));
  out += "\" w:h=\"";
  out += std::to_string(twips(print.page_height));
  // Margins are in twentieths of a point, 1440 to the inch: 360 is a quarter inch at top and
  // bottom, 720 half an inch at the sides.
  out +=
      "\"/><w:pgMar w:top=\"360\" w:right=\"720\" w:bottom=\"360\" w:left=\"720\" "
      "w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
  return out;
}

}  // namespace

// Every setting other than NotoNastaliq gives Gulzar. The view refers to a literal, so it outlives
// the script.
std::string_view urdu_family(const vorlan_core::script::Script& script) {
  return script.settings.urdu_face == vorlan_core::lang::UrduFace::NotoNastaliq
             ? "Noto Nastaliq Urdu"
             : "Gulzar";
}

// Replaces the script's choice only when that font is not offered and Noto Nastaliq Urdu is. With
// Gulzar chosen and only the Noto font at hand, the result is Noto; with neither at hand it stays
// Gulzar, and the document names a font it does not carry.
std::string_view urdu_family_in_use(const vorlan_core::script::Script& script,
                                    const std::vector<Font>& fonts) {
  constexpr std::string_view kNastaliq = "Noto Nastaliq Urdu";
  const std::string_view chosen = urdu_family(script);
  const auto offered = [&](std::string_view family) {
    return std::any_of(fonts.begin(), fonts.end(), [&](const Font& font) {
      // Only the upright regular face counts, as it is the only Urdu face write() embeds.
      return font.family == family && !font.bold && !font.italic;
    });
  };
  if (chosen == kNastaliq || offered(chosen) || !offered(kNastaliq)) return chosen;
  return kNastaliq;
}

Bytes write(const vorlan_core::script::Script& script, const Print& print,
            const std::vector<Font>& fonts) {
  const std::string_view urdu = urdu_family_in_use(script, fonts);
  LatinExtension extension = latin_extension(fonts);
  const InUse in_use = faces_in_use(print, extension);
  // Pointers into `fonts`, which stays unchanged during the call, so no font data is copied here.
  std::vector<const Font*> embedded;
  for (const Font& font : fonts) {
    const std::size_t f = face(font.bold, font.italic);
    // A Courier face is embedded when some run uses it, an extended file only when some letter
    // needs it, and the Urdu font whenever it is offered, even if the text has no Urdu.
    const bool courier = font.family == kCourier && in_use.faces[f];
    const bool extended = font.family == kLatinExtension && in_use.extended[f];
    const bool nastaliq = font.family == urdu && !font.bold && !font.italic;
    if (courier || extended || nastaliq) embedded.push_back(&font);
  }
  // Runs name the extended file only where it is embedded.
  for (std::size_t f = 0; f < 4; ++f) {
    // Must come after faces_in_use(), which needs the full coverage to find the letters.
    if (!in_use.extended[f]) extension.extended[f] = {};
  }
  // With no extended file embedded, the family name goes too, so that the body has none to name.
  if (std::none_of(in_use.extended.begin(), in_use.extended.end(), [](bool b) { return b; })) {
    extension.family.clear();
  }
  const FontTable table = font_table(urdu, embedded);

  Zip zip;
  zip.add("[Content_Types].xml", kContentTypes);
  zip.add("_rels/.rels", kPackageRels);
  zip.add("word/_rels/document.xml.rels", kDocumentRels);
  zip.add("word/styles.xml", styles(urdu));
  zip.add("word/settings.xml", settings(!embedded.empty()));
  zip.add("word/fontTable.xml", table.table);
  zip.add("word/_rels/fontTable.xml.rels", table.rels);
  // The entry name must equal the target written by font_table(): numbered[0] is stored as
  // word/fonts/font1.odttf.
  for (std::size_t n = 0; n < table.numbered.size(); ++n) {
    const Embedded& font = table.numbered[n];
    zip.add("word/fonts/font" + std::to_string(n + 1) + ".odttf",
            obfuscate(font.font->bytes, font.key));
  }
  // Uses the trimmed extension, so it cannot move above the loop that clears it.
  zip.add("word/document.xml", document(print, extension));
  return zip.close();
}

}  // namespace vorlan_formats::docx
