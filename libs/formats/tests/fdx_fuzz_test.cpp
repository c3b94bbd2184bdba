// Random and mutated files: the reader must answer every one, either way.
#include <vorlan_formats/fdx.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace vorlan_formats::fdx {
namespace {

// A file that cannot be opened gives an empty string, not a failure here.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VORLAN_TEST_DATA) + "/fdx/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Breaking edits (bytes, truncation, stray markup) and edits that keep the
// file well-formed (values swapped, elements moved in) so the deep paths run too.
std::string mutate(std::string s, std::mt19937& rng) {
  // The NUL is given with its length, because a view made from the literal alone would end before
  // it and be empty.
  static constexpr std::string_view kBreaking[] = {
      "<", ">", "</Paragraph>", "&", "<!DOCTYPE x>", "\"", "<![CDATA[", std::string_view("\0", 1)};
  static constexpr std::string_view kElements[] = {
      "<Paragraph Type=\"Character\"><Text>B</Text></Paragraph>",
      "<Paragraph><DualDialogue><Paragraph Type=\"Character\"><Text>X</Text></Paragraph>"
      "</DualDialogue></Paragraph>",
      "<Text Style=\"Bold+Italic+\" RevisionID=\"+9\">&#13;x&#13;&#10;</Text>",
      "<Text><![CDATA[\r\n]]></Text>",
      "<Revisions ActiveSet=\"7\" RevisionMode=\"Yes\"/>",
      "<TitlePage><Content><Paragraph><Text>by</Text></Paragraph></Content></TitlePage>",
      "<Content/>",
      "<Text/>",
      "<x:Text xmlns:x=\"u\">ns</x:Text>"};
  // None of these holds a quote or a bare "<", so putting one between an attribute's quotes keeps
  // the tag whole. 255 and 256 sit on either side of the 8-bit limit.
  static constexpr std::string_view kValues[] = {
      "",  " ", "Scene Heading",  "Character", "Center", "Yes", "255", "256", "+",
      "1", "2", "Bold+Underline", "&amp;",     "\t"};
  // Both ends are included: pick(7) has eight outcomes, and an index into an array needs its size
  // less one.
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
  for (std::size_t edits = 1 + pick(3); edits > 0; --edits) {
    // May equal the size, one past the last byte. Inserting, resizing and searching accept that
    // position, but the byte overwrite has to check for it.
    const std::size_t at = pick(s.size());
    switch (pick(7)) {
      case 0:
        if (at < s.size()) s[at] = static_cast<char>(pick(255));
        break;
      case 1:
        s.insert(at, kBreaking[pick(std::size(kBreaking) - 1)]);
        break;
      case 2:
        // Cuts in one of four draws only, so that most inputs keep enough of the file to get past
        // its first tags.
        if (pick(3) == 0) s.resize(at);  // truncated
        break;
      case 3: {
        const std::size_t from = pick(s.size());
        // substr makes a copy first, so the string can be inserted into itself. The piece is cut
        // short at the end of the text and may split a tag.
        s.insert(at, s.substr(from, pick(200)));
        break;
      }
      case 4:
      case 5: {  // an element after some tag's end
        const std::size_t gt = s.find('>', at);
        if (gt != std::string::npos) s.insert(gt + 1, kElements[pick(std::size(kElements) - 1)]);
        break;
      }
      default: {  // an attribute's value replaced
        // For Type="Action" the match is at 4, the value starts at 6 and the closing quote is at
        // 12, so 12 - 4 - 2 = 6 characters are replaced.
        const std::size_t open = s.find("=\"", at);
        if (open == std::string::npos) break;
        const std::size_t close = s.find('"', open + 2);
        if (close == std::string::npos) break;
        s.replace(open + 2, close - open - 2, kValues[pick(std::size(kValues) - 1)]);
      }
    }
  }
  return s;
}

TEST(FdxFuzz, EveryInputGetsAnAnswer) {
  const std::vector<std::string> seeds = {fixture("body.fdx"), fixture("title.fdx"),
                                          fixture("written.fdx")};
  // A fixed seed repeats the same inputs on each run with the same standard library.
  std::mt19937 rng(20240501);
  int read = 0, refused = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string input;
    if (i % 10 == 0) {
      input.resize(std::uniform_int_distribution<std::size_t>(0, 512)(rng));
      for (char& c : input) c = static_cast<char>(rng());
    } else {
      input = mutate(seeds[static_cast<std::size_t>(i) % seeds.size()], rng);
    }
    const auto result = parse(input);
    (result ? read : refused)++;
    // Whatever the reader accepts must also go through the writer. The output is not compared;
    // finishing is the test.
    if (result) (void)write(*result);
  }
  // Both counts must move, or the mutations have drifted to one side and the other path goes
  // untested.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

TEST(FdxFuzz, HostileShapes) {
  const std::string deep = "<FinalDraft>" + [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += "<Content>";
    return s;
  }() + "</FinalDraft>";
  EXPECT_FALSE(parse(deep).has_value());
  // 100,000 nested levels, all closed properly, so this one has to be accepted. Code that recursed
  // once per level could run out of stack here.
  std::string nested = "<FinalDraft><Content><Paragraph>";
  for (int i = 0; i < 50000; ++i) nested += "<DualDialogue><Paragraph>";
  for (int i = 0; i < 50000; ++i) nested += "</Paragraph></DualDialogue>";
  nested += "</Paragraph></Content></FinalDraft>";
  EXPECT_TRUE(parse(nested).has_value());
  // An entity declared in a document type is never expanded: the file is refused.
  EXPECT_FALSE(parse("<?xml version=\"1.0\"?><!DOCTYPE FinalDraft [<!ENTITY a "
                     "\"aaaaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                     "<FinalDraft><Content><Paragraph><Text>&b;</Text></Paragraph></Content>"
                     "</FinalDraft>")
                   .has_value());
}

}  // namespace
}  // namespace vorlan_formats::fdx
