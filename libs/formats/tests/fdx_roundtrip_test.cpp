// Writing a script and reading the file back gives the same script, for
// seeded random scripts over everything the file format carries.
#include <vorlan_formats/fdx.hpp>
#include <vorlan_formats/fountain.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace vorlan_formats::fdx {
namespace {

namespace core = vorlan_core;
using core::element::ElementKind;
using core::emphasis::Marks;
using core::script::Block;
using core::script::Script;
using core::script::TitleField;

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  Script script() {
    Script s;
    const int units = pick(0, 14);
    for (int i = 0; i < units; ++i) unit(s.blocks);
    std::uint8_t top = 0;
    for (Block& b : s.blocks) {
      b.page_break_before = chance(0.1);
      if (chance(0.2)) b.revision = static_cast<std::uint8_t>(pick(1, 12));
      top = std::max(top, b.revision.value_or(0));
    }
    // Numbers are locked with a letter, so they never read as plain sequence.
    if (chance(0.4)) {
      for (Block& b : s.blocks) {
        if (b.kind == ElementKind::SceneHeading && chance(0.7)) {
          b.scene_number = std::to_string(pick(1, 40)) + (chance(0.5) ? "A" : "B");
          s.settings.scene_numbers = true;  // numbers in a file are printed
        }
      }
    }
    if (top > 0) {
      s.settings.revision = static_cast<std::uint8_t>(pick(1, 14));
    } else if (chance(0.3)) {
      s.settings.revision = static_cast<std::uint8_t>(pick(1, 255));
    }
    s.settings.mark_revisions = s.settings.revision > 0 && chance(0.5);
    if (chance(0.3)) s.vocabulary.set(false, core::lang::Keyword::More, "(" + word() + ")");
    if (chance(0.3)) s.vocabulary.set(false, core::lang::Keyword::Continued, word() + "&\"<>'");
    title_page(s.title_page);
    return s;
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

  std::string word() {
    static constexpr std::string_view kWords[] = {
        "Kettle", "ANNA", "\u0627\u0628", "caf\u00e9", "x", "\U0001F600", "1A", "Dost"};
    return std::string(kWords[pick(0, std::size(kWords) - 1)]);
  }

  // A text that is never blank, with the awkward characters the format must carry.
  std::string text(bool one_line) {
    static constexpr std::string_view kPieces[] = {
        " ", "  ", "\t", "\n", "<", "&", ">", "\"", "'", "]]>", "&amp;", "\u00a0", "\u200f"};
    std::string out = word();
    const int n = pick(0, 8);
    for (int i = 0; i < n; ++i) {
      if (chance(0.5)) {
        out += word();
        continue;
      }
      const auto piece = kPieces[pick(0, std::size(kPieces) - 1)];
      if (!(one_line && piece == "\n")) out += piece;
    }
    return out;
  }

  // Random marks on character boundaries, in the one-mark-per-styled-run form
  // that a file gives back.
  Marks marks(std::string_view value) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at <= value.size(); at = core::text::ceil_boundary(value, at + 1)) {
      cuts.push_back(at);
      if (at == value.size()) break;
    }
    Marks raw;
    const int n = pick(0, 3);
    for (int i = 0; i < n; ++i) {
      std::size_t a = cuts[pick(0, cuts.size() - 1)], b = cuts[pick(0, cuts.size() - 1)];
      if (a > b) std::swap(a, b);
      raw.push_back({{a, b}, {chance(0.5), chance(0.5), chance(0.5)}});
    }
    Marks out;
    for (const auto& run : core::emphasis::runs(value.size(), raw)) {
      if (!run.emphasis.plain()) out.push_back(run);
    }
    return out;
  }

  Block make(ElementKind kind) {
    std::string value = text(false);
    Marks m = marks(value);
    return Block::make(kind, std::move(value)).with_marks(std::move(m));
  }

  void speech(std::vector<Block>& blocks, int lo, int hi) {
    static constexpr ElementKind kSpeech[] = {ElementKind::Parenthetical, ElementKind::Dialogue,
                                              ElementKind::Lyric};
    for (int i = pick(lo, hi); i > 0; --i) blocks.push_back(make(kSpeech[pick(0, 2)]));
  }

  void unit(std::vector<Block>& blocks) {
    switch (pick(0, 3)) {
      case 0:  // a cue and its speech
        blocks.push_back(make(ElementKind::Character));
        speech(blocks, 0, 2);
        return;
      case 1: {  // two cues side by side
        blocks.push_back(make(ElementKind::Character));
        speech(blocks, 0, 2);
        Block second = make(ElementKind::Character);
        second.dual = true;
        blocks.push_back(std::move(second));
        speech(blocks, 0, 2);
        return;
      }
      default: {  // cues come only with the units above
        const ElementKind kind = core::element::kAllKinds[pick(0, 8)];
        blocks.push_back(make(kind == ElementKind::Character ? ElementKind::Action : kind));
      }
    }
  }

  TitleField field(std::string_view key, std::string value) {
    TitleField f = TitleField::make(key, value);
    // Marks stop at line ends: a file holds one paragraph per line.
    std::size_t start = 0;
    while (start <= value.size()) {
      const std::size_t end = std::min(value.find('\n', start), value.size());
      for (auto m : marks(std::string_view(value).substr(start, end - start))) {
        f.marks.push_back({{m.range.start + start, m.range.end + start}, m.emphasis});
      }
      start = end + 1;
    }
    return f;
  }

  // Fields come back with the alignment they were written with: centred
  // above, the contact block at the left (its start when right to left).
  void title_page(core::script::TitlePage& page) {
    using core::script::TitleAlign;
    if (chance(0.3)) return;
    page.fields.push_back(field("Title", text(true)));
    if (chance(0.5)) {
      page.fields.push_back(field("Credit", chance(0.5) ? "Written by" : "by"));
      page.fields.push_back(field("Author", text(true)));
    }
    for (TitleField& f : page.fields) f.align = TitleAlign::Center;
    if (chance(0.5)) {
      std::string contact = text(true);
      for (int i = pick(0, 3); i > 0; --i) contact += "\n" + text(true);
      TitleField f = field("Contact", contact);
      const bool rtl = core::lang::detect_direction(contact) == core::lang::Direction::RightToLeft;
      f.align = rtl ? TitleAlign::End : TitleAlign::Start;
      page.fields.push_back(std::move(f));
    }
  }

  std::mt19937 rng_;
};

TEST(FdxRoundTrip, GeneratedScripts) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    const Script original = Generator(seed).script();
    const std::string file = write(original);
    const auto back = parse(file);
    ASSERT_TRUE(back.has_value()) << message(back.error()) << "\n" << file;
    ASSERT_EQ(back->blocks, original.blocks) << file;
    ASSERT_EQ(back->title_page, original.title_page) << file;
    ASSERT_EQ(back->settings, original.settings) << file;
    ASSERT_EQ(back->vocabulary, original.vocabulary) << file;
    // Writing the read script again gives the same bytes.
    ASSERT_EQ(write(*back), file);
  }
}

// The same fields, their emphasis compared as styled runs: a file holds one mark per run.
void expect_same_page(const core::script::TitlePage& got, const core::script::TitlePage& want) {
  ASSERT_EQ(got.fields.size(), want.fields.size());
  for (std::size_t i = 0; i < want.fields.size(); ++i) {
    SCOPED_TRACE(want.fields[i].key);
    const TitleField& g = got.fields[i];
    const TitleField& w = want.fields[i];
    EXPECT_EQ(g.key, w.key);
    EXPECT_EQ(g.value, w.value);
    EXPECT_EQ(core::emphasis::runs(g.value.size(), g.marks),
              core::emphasis::runs(w.value.size(), w.marks));
    EXPECT_EQ(g.size, w.size);
    EXPECT_EQ(g.align, w.align);
    EXPECT_EQ(g.hidden, w.hidden);
  }
}

// Every field of a title page comes back as it was written: its key, one line or several (blank
// ones among them), its own size and alignment or none; two fields of one key stay two.
TEST(FdxRoundTrip, TitlePageFieldByField) {
  using core::script::TitleAlign;
  const auto field = [](std::string_view key, std::string_view value,
                        std::optional<TitleAlign> align = std::nullopt) {
    TitleField f = TitleField::make(key, value);
    f.align = align;
    return f;
  };
  TitleField title = field("Title", "THE LONG\nNIGHT");
  title.marks = {{{4, 8}, core::emphasis::kBold}, {{9, 14}, core::emphasis::kUnderline}};
  TitleField copyright = field("Copyright", "\u00a9 2026");
  copyright.size = 10;
  Script script;
  script.title_page.fields = {
      title,
      field("Credit", "Written by", TitleAlign::Center),
      field("Author", "Ada Quill\nand Sam Reed"),
      field("Source", "Based on the novel"),
      field("Episode title", "The Keeper"),
      field("Draft date", "1 May 2026"),
      field("Contact", "1 Main St\n\nCity\n"),
      field("Notes", ""),
      field("Notes", "Second draft", TitleAlign::End),
      copyright,
      field("Revision", "Blue pages", TitleAlign::Start),
      field("Contact", "\u06f1\u06f2\n\u06af\u0644\u06cc", TitleAlign::Start),
  };
  const std::string file = write(script);
  const auto back = parse(file);
  ASSERT_TRUE(back.has_value()) << file;
  SCOPED_TRACE(file);
  expect_same_page(back->title_page, script.title_page);
  // Placed by its key, the draft date stands at the left, as the title page sets it.
  EXPECT_NE(file.find(R"(<Paragraph Type="Action" FieldKey="Draft date" FieldPlaced="Yes">)"),
            std::string::npos);

  // A Fountain title page through the file, as saving it as Final Draft and opening it does.
  const Script fountain = fountain::parse(
      "Title:\n    _**THE LAMP**_\n    A NIGHT PIECE\nCredit: Written by\nAuthor: Ada Quill\n"
      "Source: Story by Sam Reed\nDraft date: 27 January 2026\nContact:\n    Quill Pictures\n"
      "    12 Harbour Road\nNotes: Second draft\n\nINT. LIGHTHOUSE - NIGHT\n\nThe lamp turns.\n");
  ASSERT_EQ(fountain.title_page.fields.size(), 7u);
  const auto reopened = parse(write(fountain));
  ASSERT_TRUE(reopened.has_value());
  expect_same_page(reopened->title_page, fountain.title_page);
}

// A number the writer locked stays locked through the file, plain sequence or not; the same
// numbers in a file of another program, where every heading is numbered, are its printed numbers.
TEST(FdxRoundTrip, LockedNumbersInSequenceStayLocked) {
  Script script;
  for (const char* number : {"1", "2", "3"}) {
    Block heading = Block::make(ElementKind::SceneHeading, "INT. HALL - DAY");
    heading.scene_number = number;
    script.blocks.push_back(heading);
    script.blocks.push_back(Block::make(ElementKind::Action, "She waits."));
  }
  script.settings.scene_numbers = true;
  const std::string file = write(script);
  const auto back = parse(file);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->blocks, script.blocks);
  EXPECT_EQ(write(*back), file);

  std::string foreign = file;
  for (std::size_t at; (at = foreign.find(" NumberLocked=\"Yes\"")) != std::string::npos;)
    foreign.erase(at, std::string_view(" NumberLocked=\"Yes\"").size());
  const auto other = parse(foreign);
  ASSERT_TRUE(other.has_value());
  for (const Block& b : other->blocks) EXPECT_FALSE(b.scene_number);
}

}  // namespace
}  // namespace vorlan_formats::fdx
