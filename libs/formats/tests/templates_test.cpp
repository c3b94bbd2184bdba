/*
 * Pins what script() builds for the templates and the names, descriptions and sketches that go
 * with them. Settings are compared whole against a table, then titles, blocks and page breaks are
 * checked on single templates. Over kAllTemplates it also checks that caret_block() lands on a
 * scene heading and that a script written as Fountain and parsed again has blocks that print
 * alike. Many expected texts and counts are literals, so changing a template can mean changing
 * them here.
 */
#include <vorlan_formats/templates.hpp>

#include <vorlan_formats/fountain.hpp>

#include <gtest/gtest.h>

namespace vorlan_formats::templates {
namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::lang::NumeralStyle;
using vorlan_core::lang::ScriptLanguage;
using vorlan_core::lang::UrduFormat;
using vorlan_core::script::Paper;
using vorlan_core::script::ScriptSettings;
using K = ElementKind;

TEST(Templates, Settings) {
  struct Row {
    Template which;
    ScriptLanguage language;
    NumeralStyle numerals;
    Paper paper;
    UrduFormat format;
    bool episode_header;
  };
  const Row rows[] = {
      {Template::Screenplay, ScriptLanguage::English, NumeralStyle::Western, Paper::UsLetter,
       UrduFormat::Screenplay, false},
      {Template::ShortFilm, ScriptLanguage::English, NumeralStyle::Western, Paper::UsLetter,
       UrduFormat::Screenplay, false},
      {Template::TvSeries, ScriptLanguage::English, NumeralStyle::Western, Paper::UsLetter,
       UrduFormat::Screenplay, true},
      {Template::UrduScript, ScriptLanguage::Urdu, NumeralStyle::Urdu, Paper::A4,
       UrduFormat::Screenplay, false},
      {Template::UrduDramaSerial, ScriptLanguage::Urdu, NumeralStyle::Urdu, Paper::A4,
       UrduFormat::Drama, true},
      {Template::Bilingual, ScriptLanguage::Bilingual, NumeralStyle::Western, Paper::A4,
       UrduFormat::Screenplay, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(name(row.which, false));
    // The qualification is needed: inside its own initialiser the plain name would mean the
    // variable being declared.
    const auto script = templates::script(row.which);
    // Starts from the defaults, so a setting outside the five in the row is expected at its
    // default value.
    ScriptSettings expected;
    expected.language = row.language;
    expected.numerals = row.numerals;
    expected.paper = row.paper;
    expected.urdu_format = row.format;
    expected.episode_header = row.episode_header;
    EXPECT_EQ(script.settings, expected);
    EXPECT_TRUE(script.profiles.empty());
    EXPECT_TRUE(script.writing.empty());
    // True for the same two templates that turn episode_header on in the table.
    EXPECT_EQ(starts_serial(row.which),
              row.which == Template::TvSeries || row.which == Template::UrduDramaSerial);
  }
}

TEST(Templates, TitlesAndBlocks) {
  const auto tv = script(Template::TvSeries);
  ASSERT_EQ(tv.title_page.fields.size(), 1u);
  EXPECT_EQ(tv.title_page.fields[0], vorlan_core::script::TitleField::make("Source", "Episode 1"));
  ASSERT_EQ(tv.blocks.size(), 9u);
  for (std::size_t i = 0; i < tv.blocks.size(); ++i) {
    // Nine blocks in three groups of three: the breaks fall on the act headings at 3 and 6, with
    // none on block 0.
    EXPECT_EQ(tv.blocks[i].page_break_before, i == 3 || i == 6) << i;
  }
  EXPECT_EQ(tv.blocks[3].text, "ACT ONE");
  EXPECT_EQ(tv.blocks[6].text, "ACT TWO");
  EXPECT_EQ(tv.blocks[8].kind, K::Centered);

  const auto drama = script(Template::UrduDramaSerial);
  ASSERT_EQ(drama.title_page.fields.size(), 2u);
  EXPECT_EQ(drama.title_page.get("credit"), "تحریر");
  EXPECT_EQ(drama.title_page.get("source"), "قسط ۱");
  EXPECT_EQ(script(Template::UrduScript).title_page.get("Credit"), "تحریر");
  EXPECT_TRUE(script(Template::Bilingual).title_page.fields.empty());

  const auto film = script(Template::ShortFilm);
  ASSERT_EQ(film.blocks.size(), 3u);
  EXPECT_EQ(film.blocks[0].text, "FADE IN:");
  EXPECT_EQ(film.blocks[1].kind, K::SceneHeading);
  EXPECT_EQ(film.blocks[2].text, "FADE OUT.");
  EXPECT_EQ(caret_block(film), 1u);  // the empty heading between the transitions

  for (Template which : kAllTemplates) {
    const auto s = script(which);
    // at() throws on an index past the end, so a wrong caret index fails the test instead of
    // reading outside the blocks.
    const auto& caret = s.blocks.at(caret_block(s));
    EXPECT_EQ(caret.kind, K::SceneHeading);
    // Written as Fountain and read back, a template keeps its blocks.
    const auto read = fountain::parse(fountain::write(s));
    ASSERT_EQ(read.blocks.size(), s.blocks.size());
    for (std::size_t i = 0; i < s.blocks.size(); ++i) {
      EXPECT_TRUE(read.blocks[i].prints_like(s.blocks[i])) << name(which, false) << " " << i;
    }
  }

  // With block 0 filled and an empty action added, the caret must go to index 1: the answer
  // follows the script as it stands, not the template it came from.
  auto filled = script(Template::Screenplay);
  filled.blocks[0].text = "INT. HOUSE";
  filled.blocks.push_back(vorlan_core::script::Block::make(K::Action, ""));
  EXPECT_EQ(caret_block(filled), 1u);
}

TEST(Templates, Cards) {
  for (Template which : kAllTemplates) {
    EXPECT_FALSE(name(which, false).empty());
    EXPECT_FALSE(name(which, true).empty());
  }
  EXPECT_EQ(name(Template::UrduDramaSerial, false), "Urdu drama serial");
  EXPECT_EQ(description(Template::ShortFilm, false), "English, from FADE IN: to FADE OUT.");
  // These are the three templates on A4 paper in the Settings test. Their Urdu description has to
  // name that size with a no-break space, which keeps its two words on one line.
  for (Template which : {Template::UrduScript, Template::UrduDramaSerial, Template::Bilingual}) {
    EXPECT_NE(description(which, true).find("اے\u00A0فور"), std::string_view::npos);
  }
}

TEST(Templates, Sketches) {
  const auto count_rtl = [](Template which) {
    std::size_t n = 0;
    for (const SketchLine& line : sketch(which)) n += line.rtl;
    return n;
  };
  EXPECT_EQ(sketch(Template::Screenplay).size(), 10u);
  EXPECT_EQ(count_rtl(Template::Screenplay), 0u);
  EXPECT_EQ(count_rtl(Template::UrduScript), 10u);
  EXPECT_EQ(sketch(Template::ShortFilm).back(), (SketchLine{.78f, .22f, 7, 0, false}));
  EXPECT_EQ(sketch(Template::TvSeries).size(), 7u);
  EXPECT_EQ(count_rtl(Template::UrduDramaSerial), 4u);
  EXPECT_EQ(sketch(Template::UrduDramaSerial).back().style, 2);
  const auto bilingual = sketch(Template::Bilingual);
  ASSERT_EQ(bilingual.size(), 9u);
  EXPECT_FALSE(bilingual[3].rtl);
  EXPECT_TRUE(bilingual[4].rtl);
}

}  // namespace
}  // namespace vorlan_formats::templates
