/*
 * Exercises write() from the caller's side: a small Print, a Script that picks the Urdu face and a
 * list of fonts go in, and the bytes that come out are unpacked and inspected part by part. The
 * helpers at the top build that input, while Package splits the result into entries and parses
 * single parts as XML. Most tests use tiny made-up fonts, so that an embedded file can be traced
 * to its source by its bytes; the last two read real files from the build's fonts folder. The
 * tests share no mutable state and can run in any order.
 */
#include <vorlan_formats/docx.hpp>

#include <vorlan_formats/docx_body.hpp>

#include "docx_test_support.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace vorlan_formats::docx {
namespace {

using vorlan_core::emphasis::Emphasis;
using vorlan_core::lang::UrduFace;
using vorlan_core::print::Item;
using vorlan_core::print::Line;
using vorlan_core::print::Page;
using vorlan_core::print::Print;
using vorlan_core::script::Script;

// Stand-ins for the six font files: small, distinct, recognisable.
Font fake(std::string family, bool bold, bool italic) {
  // The byte list starts empty and is filled below, once family, bold and italic are in place to
  // derive it from.
  Font font{std::move(family), {}, bold, italic};
  // Family and flags together make the seed unique to a font, for example "Courier PrimeB-" for
  // the bold face. The embedding tests spell their expected names the same way.
  const std::string seed = font.family + (bold ? "B" : "-") + (italic ? "I" : "-");
  // A hundred bytes is longer than the 32 that the font key changes, so part of each file also
  // passes through unchanged.
  for (int i = 0; i < 100; ++i) {
    font.bytes.push_back(
        static_cast<std::uint8_t>(seed[static_cast<std::size_t>(i) % seed.size()]));
  }
  return font;
}

// The order matters: the font-table test takes index 0 as the regular Courier Prime and index 1 as
// the bold one when it compares keys.
std::vector<Font> six_fonts() {
  return {fake("Courier Prime", false, false), fake("Courier Prime", true, false),
          fake("Courier Prime", false, true),  fake("Courier Prime", true, true),
          fake("Gulzar", false, false),        fake("Noto Nastaliq Urdu", false, false)};
}

// One page of English and Urdu text; `emphasis` styles the first letters,
// one letter each.
Print page_with(std::vector<Emphasis> emphasis = {}) {
  // The Latin item comes first on the page; the extended-letter test relies on that when it swaps
  // the text of items[0].
  Item action;
  action.lines = {Line{"FADE IN:", {}}};
  // Letter i gets emphasis[i], so two entries style "F" and "A" and the rest stays plain. "FADE
  // IN:" has eight characters, which is the most entries that make sense here.
  for (std::size_t i = 0; i < emphasis.size(); ++i) {
    action.lines[0].runs.push_back({{i, i + 1}, emphasis[i]});
  }
  action.x = 108;
  action.y = 72;
  action.width = 432;
  action.size = 12;
  action.urdu_size = 14;
  action.height = 12;
  // Copying takes over position, width and sizes. The copied line is then replaced whole, so the
  // emphasis runs of the Latin text do not carry over to the Urdu one.
  Item urdu = action;
  urdu.lines = {Line{"\u0633\u0644\u0627\u0645 \u062f\u0646\u06cc\u0627", {}}};
  urdu.y = 100;
  urdu.rtl = true;
  urdu.align = vorlan_core::print::kAlignRight;
  Print print;
  print.pages = {Page{{action, urdu}}};
  return print;
}

// Only the Urdu face is set; the other settings keep their defaults, so differences between tests
// come from the face alone.
Script with_face(UrduFace face) {
  Script script;
  script.settings.urdu_face = face;
  return script;
}

// Holds the unpacked entries in the order the archive reader gives them, which lets the tests
// compare part order as well as content.
struct Package {
  std::vector<testing::Entry> entries;
  explicit Package(const Bytes& bytes) : entries(testing::entries(bytes)) {}
  // Returns the document by value, and pugixml nodes point into their document. Keep the result in
  // a variable while nodes from it are in use; a chained call is fine only within a single
  // expression.
  pugi::xml_document xml(std::string_view name) const {
    pugi::xml_document doc;
    const testing::Entry* e = testing::find(entries, name);
    if (e == nullptr) {
      // This failure does not stop the test. The caller gets an empty document, whose queries
      // yield null nodes and empty strings, so the checks that follow fail without crashing.
      ADD_FAILURE() << "no part " << name;
      return doc;
    }
    // load_buffer parses a private copy, so the document does not depend on the entry's data
    // afterwards.
    const auto parsed = doc.load_buffer(e->data.data(), e->data.size());
    EXPECT_TRUE(parsed) << name << ": " << parsed.description();
    return doc;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    return out;
  }
};

// Listed in package order. The document part has to stay last, because the test below inserts the
// font files just before the final element.
const std::vector<std::string> kPartsWithoutFonts = {"[Content_Types].xml",
                                                     "_rels/.rels",
                                                     "word/_rels/document.xml.rels",
                                                     "word/styles.xml",
                                                     "word/settings.xml",
                                                     "word/fontTable.xml",
                                                     "word/_rels/fontTable.xml.rels",
                                                     "word/document.xml"};

TEST(DocxPackage, PartsInOrderStoredAndWellFormed) {
  const Package package(write(Script{}, page_with(), six_fonts()));
  std::vector<std::string> expected = kPartsWithoutFonts;
  // Unstyled text needs two files: the regular Courier Prime and one Urdu face.
  expected.insert(expected.end() - 1, {"word/fonts/font1.odttf", "word/fonts/font2.odttf"});
  EXPECT_EQ(package.names(), expected);
  for (const auto& e : package.entries) {
    SCOPED_TRACE(e.name);
    // Method 0 means stored without compression, which is why the CRC below can be computed
    // directly from the entry's data.
    EXPECT_EQ(e.method, 0);
    // Bit 11 of the ZIP flags, 0x0800, marks entry names as UTF-8.
    EXPECT_EQ(e.flags, 0x0800);
    // A DOS date packs years since 1980, month and day as year * 512 + month * 32 + day. 0x0021 is
    // 33 = 0 + 32 + 1, or 1 January 1980, a constant that keeps the clock out of the output.
    EXPECT_EQ(e.date, 0x0021);
    EXPECT_EQ(e.time, 0);
    EXPECT_EQ(e.crc, crc32(e.data));
    // Font parts are binary, so the XML checks below do not apply to them.
    if (e.name.ends_with(".odttf")) continue;
    EXPECT_TRUE(
        e.data.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<"));
    // The declaration takes 55 characters and its newline sits at index 55, so the search from 56
    // covers just the body.
    EXPECT_EQ(e.data.find('\n', 56), std::string::npos) << "one line after the declaration";
    (void)package.xml(e.name);
  }
}

TEST(DocxPackage, SystemReaderAccepts) {
  testing::Scratch scratch;
  const auto file = scratch.path / "script.docx";
  testing::write_bytes(file, write(Script{}, page_with({{true, true, false}}), six_fonts()));
  // A false result means that no reader was found, which skips the test instead of failing it.
  if (!testing::check_with_system_reader(file, scratch.path / "log")) {
    GTEST_SKIP() << "neither unzip nor python3 is installed";
  }
}

TEST(DocxPackage, SameInputSameBytes) {
  // Both sides are built from scratch, so anything that varied between calls, such as a timestamp
  // or a random font key, would show up as a difference.
  EXPECT_EQ(write(Script{}, page_with(), six_fonts()), write(Script{}, page_with(), six_fonts()));
}

TEST(DocxPackage, PageSizeAndMargins) {
  Print a4 = page_with();
  a4.page_width = 595;
  a4.page_height = 842;
  const Package package(write(Script{}, a4, {}));
  const auto doc = package.xml("word/document.xml");
  const auto sect = doc.select_node("/w:document/w:body/w:sectPr").node();
  ASSERT_TRUE(sect);
  // The node just before the section properties is the last block of the body, and it must be a
  // paragraph in the Spacer style.
  EXPECT_EQ(sect.previous_sibling().child("w:pPr").child("w:pStyle").attribute("w:val").value(),
            std::string("Spacer"));
  // Word measures in twentieths of a point: 595 * 20 = 11900 and 842 * 20 = 16840. Likewise the
  // margins of 360 and 720 below are 18 and 36 points.
  EXPECT_EQ(sect.child("w:pgSz").attribute("w:w").as_int(), 11900);
  EXPECT_EQ(sect.child("w:pgSz").attribute("w:h").as_int(), 16840);
  const auto margins = sect.child("w:pgMar");
  EXPECT_EQ(margins.attribute("w:top").as_int(), 360);
  EXPECT_EQ(margins.attribute("w:left").as_int(), 720);
  EXPECT_EQ(margins.attribute("w:right").as_int(), 720);
  EXPECT_EQ(margins.attribute("w:footer").as_int(), 0);
  // An XPath query without a match gives a null node, which equals a default-built one; the page
  // must therefore contain no table width.
  EXPECT_EQ(doc.select_node("//w:tblW").node(), pugi::xml_node());
}

TEST(DocxPackage, StylesNameTheFacesAndEveryKind) {
  for (const auto& [face, family] : {std::pair{UrduFace::Gulzar, "Gulzar"},
                                     std::pair{UrduFace::NotoNastaliq, "Noto Nastaliq Urdu"}}) {
    SCOPED_TRACE(family);
    const Package package(write(with_face(face), page_with(), {}));
    const auto styles = package.xml("word/styles.xml");
    const auto fonts = styles.select_node("//w:rPrDefault/w:rPr/w:rFonts").node();
    // Latin text takes its font from w:ascii and complex scripts such as Urdu from w:cs, so only
    // the latter follows the chosen face.
    EXPECT_STREQ(fonts.attribute("w:ascii").value(), "Courier Prime");
    EXPECT_STREQ(fonts.attribute("w:cs").value(), family);
    EXPECT_STREQ(styles.select_node("//w:rPrDefault//w:lang/@w:bidi").attribute().value(), "ur-PK");
    std::vector<std::string> ids;
    for (const auto& s : styles.select_nodes("//w:style"))
      ids.push_back(s.node().attribute("w:styleId").value());
    // The comparison covers order too, so a style that is added, dropped or moved in the writer
    // needs the same change here.
    EXPECT_EQ(ids,
              (std::vector<std::string>{"Normal", "SceneHeading", "Action", "Character",
                                        "Parenthetical", "Dialogue", "Transition", "Shot",
                                        "Centered", "Lyric", "TitlePage", "PageText", "Spacer"}));
  }
}

// Which font files go into the package, by the faces the text uses and the
// chosen Urdu face.
TEST(DocxPackage, EmbedsOnlyTheFacesInUse) {
  struct Case {
    const char* name;
    UrduFace face;
    std::vector<Emphasis> emphasis;
    std::vector<std::string> embedded;  // family and flags, in font number order
  };
  // Underlining needs no font file of its own. Bold italic text brings in the BI file without the
  // separate bold and italic ones, and the regular file stays because the other letters are plain.
  // In the last case the styles appear as italic, bold italic, bold, yet the files come out in the
  // fixed order regular, bold, italic, bold italic.
  const Case cases[] = {
      {"plain", UrduFace::Gulzar, {}, {"Courier Prime--", "Gulzar--"}},
      {"underline only", UrduFace::Gulzar, {{false, false, true}}, {"Courier Prime--", "Gulzar--"}},
      {"Noto face", UrduFace::NotoNastaliq, {}, {"Courier Prime--", "Noto Nastaliq Urdu--"}},
      {"bold",
       UrduFace::Gulzar,
       {{true, false, false}},
       {"Courier Prime--", "Courier PrimeB-", "Gulzar--"}},
      {"bold italic",
       UrduFace::NotoNastaliq,
       {{true, true, true}},
       {"Courier Prime--", "Courier PrimeBI", "Noto Nastaliq Urdu--"}},
      {"every face",
       UrduFace::Gulzar,
       {{false, true, false}, {true, true, false}, {true, false, false}},
       {"Courier Prime--", "Courier PrimeB-", "Courier Prime-I", "Courier PrimeBI", "Gulzar--"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fonts = six_fonts();
    const Package package(write(with_face(c.face), page_with(c.emphasis), fonts));
    std::vector<std::string> embedded;
    // Font parts are numbered from 1 without gaps, so the first missing number ends the loop.
    for (std::size_t n = 1;; ++n) {
      const auto* part =
          testing::find(package.entries, "word/fonts/font" + std::to_string(n) + ".odttf");
      if (part == nullptr) break;
      // Applying a font's key a second time restores its file, so each candidate's key is tried
      // and the one that gives back its own bytes identifies the part. A part that matches no font
      // adds nothing, and the comparison after the loop then fails.
      for (const Font& font : fonts) {
        const std::string key = font_key(font);
        const auto plain = obfuscate(
            std::span(reinterpret_cast<const std::uint8_t*>(part->data.data()), part->data.size()),
            key);
        if (plain == font.bytes) {
          embedded.push_back(font.family + (font.bold ? "B" : "-") + (font.italic ? "I" : "-"));
        }
      }
    }
    EXPECT_EQ(embedded, c.embedded);
  }
}

// Without Gulzar among the fonts the page text is set in the Nastaliq face;
// the file names and embeds that face, not the one that is missing.
TEST(DocxPackage, NamesTheUrduFaceReallyUsed) {
  std::vector<Font> without_gulzar = six_fonts();
  std::erase_if(without_gulzar, [](const Font& f) { return f.family == "Gulzar"; });
  const Package package(write(with_face(UrduFace::Gulzar), page_with(), without_gulzar));
  EXPECT_STREQ(package.xml("word/styles.xml")
                   .select_node("//w:rPrDefault/w:rPr/w:rFonts/@w:cs")
                   .attribute()
                   .value(),
               "Noto Nastaliq Urdu");
  const auto table = package.xml("word/fontTable.xml");
  EXPECT_TRUE(table.select_node("/w:fonts/w:font[@w:name='Noto Nastaliq Urdu']/w:embedRegular"));
  EXPECT_FALSE(table.select_node("/w:fonts/w:font[@w:name='Gulzar']"));

  // The chosen face is kept when its font is present, and also when there are no fonts at all,
  // since the name is then all the file can offer. The fallback applies when only the other Urdu
  // face is available.
  EXPECT_EQ(urdu_family_in_use(with_face(UrduFace::Gulzar), six_fonts()), "Gulzar");
  EXPECT_EQ(urdu_family_in_use(with_face(UrduFace::Gulzar), {}), "Gulzar");
  EXPECT_EQ(urdu_family_in_use(with_face(UrduFace::NotoNastaliq), without_gulzar),
            "Noto Nastaliq Urdu");
}

TEST(DocxPackage, FontTableAndItsRelationships) {
  const auto fonts = six_fonts();
  const Package package(
      write(with_face(UrduFace::NotoNastaliq), page_with({{true, false, false}}), fonts));
  const auto table = package.xml("word/fontTable.xml");
  const auto entries = table.select_nodes("/w:fonts/w:font");
  // There is one entry per family, not per file: the regular and bold Courier Prime files share
  // the first entry.
  ASSERT_EQ(entries.size(), 2u);
  const auto courier = entries[0].node();
  const auto urdu = entries[1].node();
  EXPECT_STREQ(courier.attribute("w:name").value(), "Courier Prime");
  EXPECT_STREQ(courier.child("w:charset").attribute("w:val").value(), "00");
  EXPECT_STREQ(courier.child("w:family").attribute("w:val").value(), "modern");
  EXPECT_STREQ(courier.child("w:pitch").attribute("w:val").value(), "fixed");
  EXPECT_STREQ(urdu.attribute("w:name").value(), "Noto Nastaliq Urdu");
  EXPECT_STREQ(urdu.child("w:charset").attribute("w:val").value(), "B2");
  EXPECT_STREQ(urdu.child("w:pitch").attribute("w:val").value(), "variable");

  // Relationship numbers run on across families: regular is 1, bold is 2, and the Urdu face
  // continues with 3.
  EXPECT_STREQ(courier.child("w:embedRegular").attribute("r:id").value(), "rIdFont1");
  EXPECT_EQ(courier.child("w:embedRegular").attribute("w:fontKey").value(), font_key(fonts[0]));
  EXPECT_STREQ(courier.child("w:embedBold").attribute("r:id").value(), "rIdFont2");
  EXPECT_EQ(courier.child("w:embedBold").attribute("w:fontKey").value(), font_key(fonts[1]));
  EXPECT_FALSE(courier.child("w:embedItalic"));
  EXPECT_STREQ(urdu.child("w:embedRegular").attribute("r:id").value(), "rIdFont3");

  const auto rels = package.xml("word/_rels/fontTable.xml.rels");
  std::vector<std::string> targets;
  for (const auto& r : rels.select_nodes("/Relationships/Relationship")) {
    // Joining Id and Target into one string lets a single comparison check the pairing, the order
    // and the number of relationships.
    targets.push_back(std::string(r.node().attribute("Id").value()) + " " +
                      r.node().attribute("Target").value());
    EXPECT_STREQ(r.node().attribute("Type").value(),
                 "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font");
  }
  EXPECT_EQ(targets,
            (std::vector<std::string>{"rIdFont1 fonts/font1.odttf", "rIdFont2 fonts/font2.odttf",
                                      "rIdFont3 fonts/font3.odttf"}));
  EXPECT_TRUE(package.xml("word/settings.xml").select_node("/w:settings/w:embedTrueTypeFonts"));
}

TEST(DocxPackage, WithoutFontsFamiliesByNameOnly) {
  const Package package(write(Script{}, page_with(), {}));
  EXPECT_EQ(package.names(), kPartsWithoutFonts);
  const auto settings = package.xml("word/settings.xml");
  // The compatibility element is both first and last here, which proves that the switch for
  // embedded fonts is left out when there is nothing to embed.
  const auto first = settings.child("w:settings").first_child();
  EXPECT_STREQ(first.name(), "w:compat");
  EXPECT_FALSE(first.next_sibling());
  EXPECT_STREQ(first.child("w:compatSetting").attribute("w:val").value(), "15");
  const auto table = package.xml("word/fontTable.xml");
  // The table still names both families, so a word processor can look for installed copies, but no
  // entry refers to a file.
  EXPECT_EQ(table.select_nodes("/w:fonts/w:font").size(), 2u);
  EXPECT_EQ(table.select_nodes("//w:embedRegular").size(), 0u);
  // The relationships part is still written, only empty, which matches the unchanged list of part
  // names above.
  EXPECT_EQ(package.xml("word/_rels/fontTable.xml.rels").select_nodes("//Relationship").size(), 0u);
}

TEST(DocxPackage, FixedParts) {
  const Package package(write(Script{}, page_with(), {}));
  const auto types = package.xml("[Content_Types].xml");
  EXPECT_STREQ(types.child("Types").attribute("xmlns").value(),
               "http://schemas.openxmlformats.org/package/2006/content-types");
  EXPECT_STREQ(
      types.select_node("/Types/Default[@Extension='odttf']/@ContentType").attribute().value(),
      "application/vnd.openxmlformats-officedocument.obfuscatedFont");
  // These counts are exact, so a new part with its own content type or document relationship has
  // to be reflected here.
  EXPECT_EQ(types.select_nodes("/Types/Override").size(), 4u);
  const auto rels = package.xml("_rels/.rels");
  EXPECT_STREQ(
      rels.select_node("/Relationships/Relationship[@Id='rId1']/@Target").attribute().value(),
      "word/document.xml");
  const auto doc_rels = package.xml("word/_rels/document.xml.rels");
  EXPECT_EQ(doc_rels.select_nodes("/Relationships/Relationship").size(), 3u);
  EXPECT_STREQ(doc_rels.select_node("//Relationship[@Id='rIdFonts']/@Target").attribute().value(),
               "fontTable.xml");
}

// The fonts folder of the build: the Courier Prime faces and the Nastaliq
// face are found, and the real files are embedded whole.
TEST(DocxPackage, ReadsTheFontsFolder) {
  const auto fonts = read_fonts(VORLAN_FONTS_DIR);
  std::vector<std::string> found;
  for (const Font& font : fonts) {
    found.push_back(font.family + (font.bold ? "B" : "-") + (font.italic ? "I" : "-"));
    // A size floor catches empty or truncated reads without tying the test to the exact files.
    EXPECT_GT(font.bytes.size(), 1000u);
  }
  // Gulzar is not in the build's folder; it is simply absent.
  EXPECT_EQ(found, (std::vector<std::string>{
                       "Courier Prime--", "Courier PrimeB-", "Courier Prime-I", "Courier PrimeBI",
                       "Courier Prime Ext--", "Courier Prime ExtB-", "Courier Prime Ext-I",
                       "Courier Prime ExtBI", "Noto Nastaliq Urdu--"}));
  // A folder that does not exist gives an empty list and no exception.
  EXPECT_TRUE(read_fonts("/nonexistent/fonts").empty());
}

// The folder keeps Courier Prime's extended Latin letters in files of their
// own: those the text uses are embedded, and the runs of such letters name
// them, so that the word processor does not substitute another face.
TEST(DocxPackage, EmbedsTheExtendedLatinFilesInUse) {
  const auto fonts = read_fonts(VORLAN_FONTS_DIR);
  struct Case {
    const char* name;
    std::string text;
    vorlan_core::emphasis::Marks runs;
    std::vector<std::string> embedded;  // in font-table order
    std::vector<std::string> named;     // the texts of runs that name the extended file
  };
  const Case cases[] = {
      {"basic letters only",
       "FADE IN: Caf\u00e9",
       {},
       {"Courier Prime--", "Noto Nastaliq Urdu--"},
       {}},
      {"an extended letter",
       "\u0218tefan spoke",
       {},
       {"Courier Prime--", "Noto Nastaliq Urdu--", "Courier Prime Ext--"},
       {"\u0218"}},
      {"a bold extended letter",
       "\u0103a \u0103",
       {{{0, 2}, {true, false, false}}},
       {"Courier Prime--", "Courier PrimeB-", "Noto Nastaliq Urdu--", "Courier Prime Ext--",
        "Courier Prime ExtB-"},
       {"\u0103", "\u0103"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Print print = page_with();
    // Only the Latin line is replaced. The Urdu item stays on the page, which is why the Nastaliq
    // file is expected in every case.
    print.pages[0].items[0].lines[0] = Line{c.text, c.runs};
    const Package package(write(with_face(UrduFace::NotoNastaliq), print, fonts));
    std::vector<std::string> embedded;
    const auto table = package.xml("word/fontTable.xml");
    for (const auto& f : table.select_nodes("/w:fonts/w:font")) {
      // Pairs each embedding element with the suffix used in the expected names. Their fixed order
      // decides the order of names within a family.
      for (const auto& kind :
           {std::pair{"w:embedRegular", "--"}, std::pair{"w:embedBold", "B-"},
            std::pair{"w:embedItalic", "-I"}, std::pair{"w:embedBoldItalic", "BI"}}) {
        if (f.node().child(kind.first)) {
          embedded.push_back(std::string(f.node().attribute("w:name").value()) + kind.second);
        }
      }
    }
    EXPECT_EQ(embedded, c.embedded);
    std::vector<std::string> named;
    // The document outlives the loop: its node set points into it.
    const auto document = package.xml("word/document.xml");
    // Picks runs by the font they name. In "ăa ă" the plain "a" and the blank must stay out of
    // them, so the two letters arrive as two separate runs.
    for (const auto& r :
         document.select_nodes("//w:r[w:rPr/w:rFonts/@w:ascii='Courier Prime Ext']")) {
      named.push_back(r.node().child("w:t").text().get());
    }
    EXPECT_EQ(named, c.named);
  }
}

}  // namespace
}  // namespace vorlan_formats::docx
