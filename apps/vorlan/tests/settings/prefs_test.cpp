/*
 * Checks the text form of the preferences record, the saving and loading of its file, and the
 * helpers that keep its recent, opened and place lists in step. A reading case applies the edit
 * its text should cause to a default record and compares whole records, so a change leaking into
 * another field fails too. full_record() is the shared sample for writing, round trips and file
 * tests, and kDefaultText is the exact text of a default record. The file tests work in a folder
 * named after the process and the test. Two of them fork children that save while the parent
 * judges the result through the file.
 */
#include "settings/prefs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <ostream>
#include <sstream>
#include <thread>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlan::prefs {

// A failing comparison shows both records as file text.
void PrintTo(const Prefs& prefs, std::ostream* out) {
  *out << "\n" << write_text(prefs);
}

namespace {

namespace fs = std::filesystem;
using i18n::UiLang;
using namespace std::literals;

// English is also the language of a default Prefs, so a text without a ui line must compare equal
// to Prefs{}.
Prefs read(std::string_view text) {
  return parse_text(text, UiLang::English);
}

// --- Reading ---------------------------------------------------------------------------------

struct ReadCase {
  // Texts with an embedded NUL need the sv suffix, because a plain literal would end at the first
  // NUL.
  std::string_view text;
  std::function<void(Prefs&)> expect;  // applied to the defaults
};

// An empty lambda therefore claims that the text leaves the whole record at its defaults.
void check(const ReadCase& c) {
  SCOPED_TRACE(c.text);
  Prefs expected;
  c.expect(expected);
  EXPECT_EQ(read(c.text), expected);
}

// A number out of range is clamped for zoom and rail_width, but ui_scale and read_speed take
// listed values: 115 is accepted while 120 falls back to 100. Bad text also differs by key. After
// "zoom=2" a bad zoom keeps 2, whereas a bad ui_scale, read_speed, window or daily_goal resets the
// field to its default even when an earlier line had set it.
TEST(PrefsRead, Scalars) {
  const ReadCase cases[] = {
      {"", [](Prefs&) {}},
      {"zoom=9", [](Prefs& p) { p.zoom = 3.0f; }},
      {"zoom=0.1", [](Prefs& p) { p.zoom = 0.5f; }},
      {"zoom=abc", [](Prefs&) {}},
      {"zoom=inf", [](Prefs&) {}},
      {"zoom=1e39", [](Prefs&) {}},                     // overflows to infinity
      {"zoom=1e-50", [](Prefs& p) { p.zoom = 0.5f; }},  // underflows to zero
      {"zoom=2\nzoom=abc", [](Prefs& p) { p.zoom = 2.0f; }},
      {"zoom=+1.5", [](Prefs& p) { p.zoom = 1.5f; }},
      {"zoom=+-1.5", [](Prefs&) {}},
      {"zoom=1,5", [](Prefs&) {}},
      {"rail_width=100", [](Prefs& p) { p.rail_width = 232.0f; }},
      {"rail_width=NaN", [](Prefs&) {}},
      {"rail_width=300.5", [](Prefs& p) { p.rail_width = 300.5f; }},
      {"ui_scale=120", [](Prefs&) {}},
      {"ui_scale=115", [](Prefs& p) { p.ui_scale = 115; }},
      {"ui_scale=130\nui_scale=abc", [](Prefs&) {}},
      {"ui_scale=65651", [](Prefs&) {}},  // 115 past 16 bits
      {"read_speed=1.1", [](Prefs&) {}},
      {"read_speed=2", [](Prefs& p) { p.read_speed = 2.0f; }},
      {"read_speed=0.75", [](Prefs& p) { p.read_speed = 0.75f; }},
      {"read_speed=1.5\nread_speed=x", [](Prefs&) {}},
      {"window=150x900", [](Prefs&) {}},
      {"window=1360", [](Prefs&) {}},
      {"window=20000x900",
       [](Prefs& p) {
         // A side that is too long is cut to 16000 and the other side kept, but a width of 150
         // drops the whole size instead of being raised.
         p.window = WindowSize{16000, 900};
       }},
      {"window=1360x880",
       [](Prefs& p) {
         p.window = WindowSize{1360, 880};
       }},
      {"window=1360x880\nwindow=infx900", [](Prefs&) {}},
      {"window=1360x880x2", [](Prefs&) {}},
      {"rail=", [](Prefs&) {}},
      {"rail=0", [](Prefs& p) { p.rail = false; }},
      {"rail=false", [](Prefs&) {}},
      {"check_updates=0", [](Prefs& p) { p.check_updates = false; }},
      {"contrast=true", [](Prefs&) {}},
      {"contrast=1", [](Prefs& p) { p.contrast = true; }},
      {"typewriter=1\nnight_page=1\nurdu_keys=1\nread_fast=1\ntutorial_seen=1",
       [](Prefs& p) {
         p.typewriter = p.night_page = p.urdu_keys = p.read_fast = p.tutorial_seen = true;
       }},
      {"rail_tab=characters", [](Prefs& p) { p.rail_tab = 1; }},
      {"rail_tab=locations\nrail_tab=places", [](Prefs&) {}},
      {"appearance=sepia", [](Prefs& p) { p.appearance = 3; }},
      {"appearance=Dark", [](Prefs&) {}},
      {"urdu_layout=inpage", [](Prefs& p) { p.urdu_layout = 1; }},
      {"daily_goal=+500", [](Prefs& p) { p.daily_goal = 500; }},
      {"daily_goal=500\ndaily_goal=-1", [](Prefs&) {}},  // a failure gives 0, not the old value
      {"daily_goal=4294967296", [](Prefs&) {}},
      {"last_update_check=1700000000", [](Prefs& p) { p.last_update_check = 1700000000; }},
      {"skipped_update=2.0.1\nskipped_update=", [](Prefs&) {}},
      {"skipped_update= 2.0.1 ", [](Prefs& p) { p.skipped_update = "2.0.1"; }},
      {"read_narrator=Zara\nread_narrator=", [](Prefs& p) { p.read_narrator = "Zara"; }},
      {"ui=ur\nui=en", [](Prefs&) {}},
      {"ui=ur", [](Prefs& p) { p.ui = UiLang::Urdu; }},
  };
  for (const auto& c : cases) check(c);
}

// Blanks and a carriage return around key and value are trimmed, the key is case-sensitive, and a
// line without '=' or with an unknown key is skipped. Without the sv suffix the NUL cases would
// lose their rail=0 line, which proves that reading goes on after a bad one.
TEST(PrefsRead, LinesAndKeys) {
  const ReadCase cases[] = {
      {" zoom \t=\u00a02\u3000", [](Prefs& p) { p.zoom = 2.0f; }},  // Unicode blanks trimmed
      {"zoom=2\r\nrail=0\r\n", [](Prefs& p) { p.zoom = 2.0f, p.rail = false; }},
      {"Zoom=2\nzoom 2\nfoo=1\n=1", [](Prefs&) {}},
      {"zoom=2=3", [](Prefs&) {}},
      // A line that is not UTF-8 costs only itself.
      {"recent=/a\xff\nzoom=2", [](Prefs& p) { p.zoom = 2.0f; }},
      {"recent=/a\0b\nrail=0"sv, [](Prefs& p) { p.rail = false; }},
      {"\0\x01\x02\xfe=\x80\nrail=0"sv, [](Prefs& p) { p.rail = false; }},
  };
  for (const auto& c : cases) check(c);
}

// The fallback is Urdu here because English, being the default of the record, could not show
// whether the argument was used.
TEST(PrefsRead, UnknownLanguageKeepsTheSystemOne) {
  EXPECT_EQ(parse_text("ui=fr", UiLang::Urdu).ui, UiLang::Urdu);
  EXPECT_EQ(parse_text("ui=system", UiLang::Urdu).ui, UiLang::Urdu);
  EXPECT_EQ(parse_text("ui=en", UiLang::Urdu).ui, UiLang::English);
}

// Gives count distinct paths or names, numbered from 0: lines("recent", 2) is
// "recent=/d0\nrecent=/d1\n".
std::string lines(std::string_view key, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(key) + "=/d" + std::to_string(i) + "\n";
  return text;
}

TEST(PrefsRead, Lists) {
  // The recent list holds twelve. Of /d0 to /d12 the last line is the one dropped, since the file
  // lists the most recent first. The tried list is not held to twelve.
  EXPECT_EQ(read(lines("recent", 13)).recent.size(), 12u);
  EXPECT_EQ(read(lines("recent", 13)).recent.back(), "/d11");
  EXPECT_EQ(read(lines("tried", 20)).tried.size(), 20u);
  EXPECT_EQ(read("recent=\ntried=\n"), Prefs{});

  const Prefs prefs = read(
      "recent=/a\nrecent=/b\n"
      "opened=100\t/a\n"
      "opened=\t/b\n"           // no seconds
      "opened=-5\t/b\n"         // not unsigned
      "opened=7\n"              // no path
      "place=-,3,17,1.7\t/a\n"  // the fraction is clamped
      "place=4,1,2,0.5\t/b\n");
  // Of the four opened lines one survives. Each refused line costs only itself, so /b has a place
  // but no time.
  EXPECT_EQ(prefs.opened, (std::vector<Opened>{{"/a", 100}}));
  // In the file the path comes last, after a tab, but it is the second member of Place:
  // "-,3,17,1.7\t/a" becomes {nullopt, "/a", 3, 17, 1.0}.
  EXPECT_EQ(prefs.places,
            (std::vector<Place>{{std::nullopt, "/a", 3, 17, 1.0f}, {4, "/b", 1, 2, 0.5f}}));
}

TEST(PrefsRead, DamagedListsAreMadeConsistent) {
  // A place or time for a document that is not recent is dropped; a repeated path keeps its
  // first, most recent, entry.
  const Prefs prefs = read(
      "place=-,1,1,0\t/gone\n"
      "opened=5\t/gone\n"
      "recent=/a\nrecent=/a/\nrecent=//a\n"
      "place=-,1,1,0\t/a\nplace=-,2,2,0\t/a\n"
      "opened=1\t/a\nopened=2\t/a\n"
      "tried=x\ntried=x\n");
  // "/a/" and "//a" name the same path as "/a", so the three lines collapse into one that keeps
  // the first spelling.
  EXPECT_EQ(prefs.recent, (std::vector<fs::path>{"/a"}));
  EXPECT_EQ(prefs.places, (std::vector<Place>{{std::nullopt, "/a", 1, 1, 0.0f}}));
  EXPECT_EQ(prefs.opened, (std::vector<Opened>{{"/a", 1}}));
  EXPECT_EQ(prefs.tried, (std::vector<std::string>{"x"}));
}

// The value splits at its first tab, so later tabs belong to the path. Before it, at least four
// comma-separated pieces are needed and further ones are ignored. Numbers may carry a plus sign
// but no blanks. The fraction is clamped to 0..1, while nan and inf refuse the line.
TEST(PrefsPlace, Parse) {
  const struct {
    std::string_view value;
    // nullopt means the whole value is refused; there is no partly filled Place.
    std::optional<Place> expected;
  } cases[] = {
      {"-,3,17,1.7\t/p", Place{std::nullopt, "/p", 3, 17, 1.0f}},
      {"12,0,0,0.25\t/p q", Place{12, "/p q", 0, 0, 0.25f}},
      {"+12,+1,+2,-0.5\t/p", Place{12, "/p", 1, 2, 0.0f}},
      {"-12,1,2,0.5,extra,pieces\t/p", Place{-12, "/p", 1, 2, 0.5f}},
      {"-,1,2,0.5\t/p\twith tab", Place{std::nullopt, "/p\twith tab", 1, 2, 0.5f}},
      {",3,17,0.5\t/p", std::nullopt},  // empty first number
      {"-,3,17\t/p", std::nullopt},     // three numbers
      {"-,3,17,0.5 /p", std::nullopt},  // no tab
      {"-,3,17,0.5\t", std::nullopt},   // no path
      {"x,3,17,0.5\t/p", std::nullopt},
      {"-,-3,17,0.5\t/p", std::nullopt},  // a block is unsigned
      {"-,3,17,nan\t/p", std::nullopt},
      {"-,3,17,inf\t/p", std::nullopt},
      {"- ,3,17,0.5\t/p", std::nullopt},
      {"99999999999999999999,3,17,0.5\t/p", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Place::parse(c.value), c.expected);
  }
}

// --- Writing ---------------------------------------------------------------------------------

constexpr std::string_view kDefaultText =
    "ui=en\nzoom=1\nrail=1\nrail_tab=scenes\nappearance=system\ntypewriter=0\ndaily_goal=0\n"
    "night_page=0\nurdu_keys=0\nurdu_layout=crulp\ncheck_updates=1\nlast_update_check=0\n"
    "skipped_update=\nrail_width=288\nui_scale=100\ncontrast=0\nread_fast=0\nread_speed=1\n"
    "tutorial_seen=0\n";

// Every field away from its default.
Prefs full_record() {
  // A field added to Prefs needs a value here that differs from its default. Otherwise the round
  // trip compares default with default and passes even if the key is never written or read.
  Prefs p;
  p.ui = UiLang::Urdu;
  p.zoom = 1.1f;
  p.rail = false;
  p.rail_tab = 2;
  p.appearance = 3;
  p.typewriter = true;
  p.daily_goal = 750;
  p.night_page = true;
  p.urdu_keys = true;
  p.urdu_layout = 1;
  p.check_updates = false;
  p.last_update_check = 1717171717;
  p.skipped_update = "2.3.0";
  p.recent = {"/home/z/\u0688\u0631\u0627\u0645\u06C1.vorlan", "/home/z/b c.fountain"};
  // The paths come from p.recent because reading drops a place or time whose document is not in
  // that list. Any other path would break the round trip.
  p.places = {{7, p.recent[0], 12, 40, 0.25f}, {std::nullopt, p.recent[1], 0, 3, 1.0f}};
  p.opened = {{p.recent[0], 1717170000}, {p.recent[1], 1}};
  p.window = WindowSize{1360, 880};
  p.rail_width = 300;
  p.ui_scale = 130;
  p.contrast = true;
  p.read_narrator = "Zara";
  p.read_fast = true;
  p.read_speed = 1.25f;
  p.tutorial_seen = true;
  p.tried = {"scenes", "dual dialogue"};
  return p;
}

TEST(PrefsWrite, DefaultsAndOrder) {
  // Keys with nothing to say are left out: a default record has no recent, place, opened, window,
  // read_narrator or tried line. skipped_update is written even when empty.
  EXPECT_EQ(write_text(Prefs{}), kDefaultText);
  // Place fractions have three fixed decimals, such as 0.250, while zoom and read_speed drop
  // trailing zeros, as in 1.1 and 1.25. The order of keys is part of the expectation.
  EXPECT_EQ(write_text(full_record()),
            "ui=ur\nzoom=1.1\nrail=0\nrail_tab=locations\nappearance=sepia\ntypewriter=1\n"
            "daily_goal=750\nnight_page=1\nurdu_keys=1\nurdu_layout=inpage\ncheck_updates=0\n"
            "last_update_check=1717171717\nskipped_update=2.3.0\n"
            "recent=/home/z/\u0688\u0631\u0627\u0645\u06C1.vorlan\n"
            "recent=/home/z/b c.fountain\n"
            "place=7,12,40,0.250\t/home/z/\u0688\u0631\u0627\u0645\u06C1.vorlan\n"
            "place=-,0,3,1.000\t/home/z/b c.fountain\n"
            "opened=1717170000\t/home/z/\u0688\u0631\u0627\u0645\u06C1.vorlan\n"
            "opened=1\t/home/z/b c.fountain\n"
            "window=1360x880\nrail_width=300\nui_scale=130\ncontrast=1\nread_narrator=Zara\n"
            "read_fast=1\nread_speed=1.25\ntutorial_seen=1\ntried=scenes\ntried=dual dialogue\n");
}

// Each text is read with the other language as fallback, so the records match only if the ui line
// itself is written and wins.
TEST(PrefsWrite, RoundTrip) {
  EXPECT_EQ(parse_text(write_text(full_record()), UiLang::English), full_record());
  EXPECT_EQ(parse_text(write_text(Prefs{}), UiLang::Urdu), Prefs{});
}

TEST(PrefsWrite, UnsafeTextIsLeftOutOrCleaned) {
  Prefs p;
  // A version is cleaned by removing the newline, which joins the parts to 2.0.1. Paths, the
  // narrator and tried names holding a newline are left out instead, since a shortened path would
  // name another document.
  p.skipped_update = "2.0\n.1";
  // A tab is harmless in a recent line, which is all path. Place and opened lines use a tab as
  // separator, and those for "/a\tb" are not written. The byte \xff is not UTF-8 and comes out as
  // U+FFFD.
  p.recent = {"/a\tb", "/c\nd", "/e\xff"};
  p.places = {{std::nullopt, "/a\tb", 1, 2, 0.5f}, {std::nullopt, "/c\nd", 1, 2, 0.5f}};
  p.opened = {{"/a\tb", 9}, {"/c\nd", 9}};
  p.read_narrator = "x\ny";
  p.tried = {"one\ntwo", "three"};
  const std::string text = write_text(p);
  EXPECT_NE(text.find("skipped_update=2.0.1\n"), std::string::npos);
  EXPECT_NE(text.find("recent=/a\tb\n"), std::string::npos);
  EXPECT_NE(text.find("recent=/e\uFFFD\n"), std::string::npos);
  EXPECT_EQ(text.find("/c"), std::string::npos);
  EXPECT_EQ(text.find("place="), std::string::npos);
  EXPECT_EQ(text.find("opened="), std::string::npos);
  EXPECT_EQ(text.find("read_narrator"), std::string::npos);
  EXPECT_EQ(text.find("one"), std::string::npos);
  EXPECT_NE(text.find("tried=three\n"), std::string::npos);
  // Whatever the record holds, the file is one key per line and reads back as UTF-8.
  for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
    // A newline leaking out of a value would leave a line such as "two" with no '='. The loop ends
    // because the text closes with a newline, so start finally equals its size.
    end = text.find('\n', start);
    EXPECT_NE(text.substr(start, end - start).find('='), std::string::npos);
  }
}

// A zoom is written with just enough digits to read back as the same float, and without an
// exponent. Writing does not clamp: 0.0001 is stored as it is and becomes 0.5 when read.
TEST(PrefsWrite, Numbers) {
  const struct {
    float zoom;
    std::string_view line;
  } cases[] = {
      {1.0f, "zoom=1\n"},         {0.5f, "zoom=0.5\n"},
      {1.1f, "zoom=1.1\n"},       {2.9999998f, "zoom=2.9999998\n"},
      {0.0001f, "zoom=0.0001\n"},
  };
  for (const auto& c : cases) {
    Prefs p;
    p.zoom = c.zoom;
    const std::string text = write_text(p);
    // The newline in c.line makes the match cover the whole number; a bare "zoom=1" would also be
    // found in "zoom=1.1".
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    EXPECT_EQ(parse_text(text, UiLang::English).zoom, std::clamp(c.zoom, 0.5f, 3.0f));
  }
  Prefs p;
  // Window sides and rail width are written as whole numbers, rounded to the nearest: 1359.6 gives
  // 1360, 880.4 gives 880 and 299.5 gives 300.
  p.window = WindowSize{1359.6f, 880.4f};
  p.rail_width = 299.5f;
  EXPECT_NE(write_text(p).find("window=1360x880\nrail_width=300\n"), std::string::npos);
}

// --- The file --------------------------------------------------------------------------------

class PrefsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test programs running at the same time apart, and the test name does so
    // for tests within one program.
    folder = fs::temp_directory_path() /
             ("vorlan-prefs-" + std::to_string(::getpid()) + "-" + info->name());
    // Process ids are reused, so an earlier run that was killed may have left a folder of the same
    // name with a saved file in it.
    fs::remove_all(folder);
    file = path_in(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Compares raw bytes where load() would already have tidied the record. A file that cannot be
  // opened gives an empty string, which matches no saved text.
  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path folder;
  fs::path file;
};

TEST_F(PrefsFile, Location) {
  EXPECT_EQ(file, folder / "vorlan" / "prefs.txt");
  const struct {
    const char* xdg;
    const char* home;
    // An absolute xdg wins; an empty, relative or unset one gives way to .config under home.
    // Without home there is no folder at all, even when xdg is "/x/conf", and an empty or relative
    // home counts as none.
    std::optional<fs::path> expected;
  } cases[] = {
      {"/x/conf", "/home/z", fs::path("/x/conf")},
      {"conf", "/home/z", fs::path("/home/z/.config")},
      {"", "/home/z", fs::path("/home/z/.config")},
      {nullptr, "/home/z", fs::path("/home/z/.config")},
      {"/x/conf", nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
      {nullptr, "home/z", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(config_folder(c.xdg, c.home), c.expected);
  }
}

TEST_F(PrefsFile, MissingFileGivesDefaults) {
  // Compared with an empty text rather than Prefs{}, because the system's language must still come
  // through as Urdu.
  EXPECT_EQ(load(file, UiLang::Urdu), parse_text("", UiLang::Urdu));
  EXPECT_EQ(load(folder, UiLang::English), Prefs{});  // a folder is no file either
}

// The names in the file's folder.
std::vector<std::string> names_in(const fs::path& folder) {
  // The order of a directory listing is unspecified, which does not matter while callers expect
  // exactly one name.
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder))
    out.push_back(entry.path().filename().string());
  return out;
}

TEST_F(PrefsFile, SaveAndLoad) {
  save(file, full_record());  // creates the folder and its missing parents
  EXPECT_EQ(load(file, UiLang::English), full_record());
  EXPECT_EQ(contents(file), write_text(full_record()));

  // A later save replaces the whole file, and leaves nothing beside it.
  save(file, Prefs{});
  // This text is shorter than the one saved before, so writing over the old file without cutting
  // it would leave a tail behind.
  EXPECT_EQ(contents(file), kDefaultText);
  // A temporary file that a save forgot to move or remove would show up here as a second name.
  EXPECT_EQ(names_in(file.parent_path()), std::vector<std::string>{"prefs.txt"});
}

TEST_F(PrefsFile, FailedWriteKeepsTheOldFile) {
  save(file, full_record());
  // A write that fails part way (here at a file-size limit, in a process of its own) leaves the
  // old file whole and nothing beside it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it never reaches TearDown, which would delete the folder
  // the parent still has to inspect.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Sixteen bytes is less than the default text, so the write stops part way. With SIGXFSZ
    // ignored the write reports an error instead of the signal killing the process. A lowered hard
    // limit cannot be raised again without privilege, which is why the child bears it and not the
    // test program.
    const rlimit limit{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    save(file, Prefs{});
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // False when a signal ended the child, so this shows that a failed save returns to its caller.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(load(file, UiLang::English), full_record());
  EXPECT_EQ(names_in(file.parent_path()), std::vector<std::string>{"prefs.txt"});

  // A folder that cannot be created: its parent is a file. Nothing is written, nothing fails.
  std::ofstream(folder / "blocker") << "x";
  // The path runs through a regular file, so its folders cannot be made. exists() treats that as
  // not found and answers false without throwing.
  const fs::path blocked = path_in(folder / "blocker");
  save(blocked, Prefs{});
  EXPECT_FALSE(fs::exists(blocked));
}

// Two instances saving at once: every read in between finds one instance's whole file, never a
// mix of both, a part of one or nothing.
TEST_F(PrefsFile, TwoInstancesSavingAtOnceNeverMix) {
  Prefs first = full_record();
  Prefs second;
  second.zoom = 2.0f;
  second.recent = {"/b/one.vorlan", "/b/two.fountain"};
  const std::string texts[] = {write_text(first), write_text(second)};
  // Were the two texts equal, a mix of them could not be recognised.
  ASSERT_NE(texts[0], texts[1]);
  // The file has to exist before the first read, because a missing one reads as empty and counts
  // as mixed.
  save(file, first);

  pid_t children[2] = {};
  for (int i = 0; i < 2; ++i) {
    children[i] = ::fork();
    ASSERT_GE(children[i], 0);
    // Each child saves its own record 300 times. Its _exit also keeps the first child from going
    // round the loop and forking again.
    if (children[i] == 0) {
      for (int n = 0; n < 300; ++n) save(file, i == 0 ? first : second);
      ::_exit(0);
    }
  }
  int reads = 0, mixed = 0, running = 2;
  // Reading goes on until both children have ended and at least 3000 reads are done, so it covers
  // the whole time of the saves.
  while (running > 0 || reads < 3000) {
    const std::string now = contents(file);
    ++reads;
    // The counter rises only when neither text matches. Every bad read is counted, but just the
    // first three are printed.
    if (now != texts[0] && now != texts[1] && ++mixed <= 3) {
      ADD_FAILURE() << "read:\n" << now;
    }
    for (auto& child : children) {
      int status = 0;
      // WNOHANG returns 0 while the child still runs. A collected child is set to 0 and skipped
      // from then on, because waitpid with 0 would wait for any child of the process group.
      if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        child = 0;
        --running;
      }
    }
  }
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
  EXPECT_EQ(names_in(file.parent_path()), std::vector<std::string>{"prefs.txt"});
}

// Writes handed to workers land in the order they were asked for, whichever thread runs first:
// a caret place asked for before a change of language never replaces the language.
TEST_F(PrefsFile, WritesLandInTheOrderAsked) {
  WriteOrder order;
  Prefs place = full_record();
  Prefs english = place;
  english.ui = UiLang::English;
  const std::uint64_t first = next_ticket(order), second = next_ticket(order);
  ASSERT_LT(first, second);
  // The later ticket is written first, so the write with the earlier ticket arrives late and must
  // be dropped, leaving the English record in the file.
  save_in_order(order, second, file, english);
  std::thread late([&] { save_in_order(order, first, file, place); });
  // Joining before the load makes the order certain: the late write has had its turn when the file
  // is read.
  late.join();
  EXPECT_EQ(load(file, UiLang::English), english);
  // A fresh ticket is written again, so dropping a late write does not block the ones that follow.
  const std::uint64_t third = next_ticket(order);
  save_in_order(order, third, file, place);
  EXPECT_EQ(load(file, UiLang::English), place);
}

TEST_F(PrefsFile, HugeFileKeepsItsWholeLines) {
  fs::create_directories(file.parent_path());
  {
    std::ofstream out(file, std::ios::binary);
    out << "zoom=2\nrecent=/a\n";
    out << "tried=" << std::string(3 << 20, 'x') << "\n";  // one line past the size bound
    out << "rail=0\n";
  }
  // The long line is cut by the bound and dropped whole, and rail=0 behind it is never reached, so
  // rail stays at its default. The two lines before the cut survive.
  Prefs expected;
  expected.zoom = 2.0f;
  expected.recent = {"/a"};
  EXPECT_EQ(load(file, UiLang::English), expected);

  {
    std::ofstream out(file, std::ios::binary);
    // The names are all different, so removing duplicates cannot shorten the list; the bound on
    // its length has to.
    for (int i = 0; i < 400000; ++i) out << "tried=lesson " << i << "\n";
  }
  const Prefs many = load(file, UiLang::English);
  EXPECT_GT(many.tried.size(), 0u);
  EXPECT_LE(many.tried.size(), 256u);  // bounded, since the record is copied after every message
}

// --- Lists -----------------------------------------------------------------------------------

TEST(PrefsLists, SamePath) {
  // Doubled and trailing slashes do not count, nor does a "." after the first component.
  EXPECT_TRUE(same_path("/a/b", "/a/b/"));
  EXPECT_TRUE(same_path("/a//b", "/a/b"));
  EXPECT_TRUE(same_path("/a/./b", "/a/b"));
  EXPECT_TRUE(same_path("a", "a/."));
  // A leading "." stays a component of its own, so the two differ.
  EXPECT_FALSE(same_path("./a", "a"));
  EXPECT_FALSE(same_path("/a/b", "/a/B"));
  // ".." is not resolved: if /a is a symbolic link, /a/../b may be a different file from /b.
  EXPECT_FALSE(same_path("/a/../b", "/b"));
  EXPECT_FALSE(same_path("/a", "a"));
  EXPECT_FALSE(same_path("/a/b", "/a"));
}

// The end is exclusive: documents(0, 12) gives /d0 to /d11, a list that is exactly full.
std::vector<fs::path> documents(int from, int to) {
  std::vector<fs::path> out;
  for (int i = from; i < to; ++i) out.push_back("/d" + std::to_string(i));
  return out;
}

TEST(PrefsLists, Remember) {
  std::vector<fs::path> recent = {"/a", "/b", "/c", "/d"};
  // The match moves to the front and takes the new spelling, while the others keep their order.
  remember(recent, "/c/");
  EXPECT_EQ(recent, (std::vector<fs::path>{"/c/", "/a", "/b", "/d"}));

  recent = documents(0, 12);
  remember(recent, "/new");
  EXPECT_EQ(recent.size(), 12u);
  EXPECT_EQ(recent.front(), "/new");
  EXPECT_EQ(recent.back(), "/d10");
}

TEST(PrefsLists, PushedOutDocumentsLoseTheirEntries) {
  std::vector<fs::path> recent = documents(0, 12);
  std::vector<Opened> opened = {{"/d11", 5}, {"/d0", 4}};
  std::vector<Place> places = {{std::nullopt, "/d11", 1, 1, 0.5f}, {2, "/d0", 3, 4, 0.0f}};

  remember(recent, "/new");  // pushes /d11 out
  // Uses the recent list as it stands, so remember() has to come first; before it /new is not
  // listed and /d11 still is.
  note_opened(opened, recent, "/new", 99);
  EXPECT_EQ(opened, (std::vector<Opened>{{"/new", 99}, {"/d0", 4}}));

  // A document has one place, matched by path alone: the new entry replaces {2, "/d0"} although
  // its first member differs. The same call drops the place of /d11.
  note_place(places, recent, Place{std::nullopt, "/d0", 8, 9, 0.75f});
  EXPECT_EQ(places, (std::vector<Place>{{std::nullopt, "/d0", 8, 9, 0.75f}}));
}

TEST(PrefsLists, NotingReplacesTheOlderEntry) {
  const std::vector<fs::path> recent = {"/a", "/b"};
  std::vector<Opened> opened = {{"/a", 1}, {"/b", 2}};
  // The path matches despite its trailing slash; the new entry goes to the front and brings its
  // own spelling.
  note_opened(opened, recent, "/b/", 3);
  EXPECT_EQ(opened, (std::vector<Opened>{{"/b/", 3}, {"/a", 1}}));

  std::vector<Place> places = {{std::nullopt, "/a", 1, 1, 0}, {1, "/b", 2, 2, 0}};
  note_place(places, recent, Place{1, "/b", 5, 5, 0.5f});
  EXPECT_EQ(places, (std::vector<Place>{{1, "/b", 5, 5, 0.5f}, {std::nullopt, "/a", 1, 1, 0}}));

  forget_place(places, "//a");
  EXPECT_EQ(places, (std::vector<Place>{{1, "/b", 5, 5, 0.5f}}));
}

// --- The system's language -------------------------------------------------------------------

TEST(PrefsLists, OnlyThePlaceDiffers) {
  const Prefs base = full_record();
  const struct {
    const char* what;
    std::function<void(Prefs&)> change;
    // True also when nothing changed, and a new window size counts like a place.
    bool only_place;
  } cases[] = {
      {"nothing", [](Prefs&) {}, true},
      {"a place", [](Prefs& p) { p.places.front().offset += 1; }, true},
      {"the window",
       [](Prefs& p) {
         p.window = WindowSize{800, 600};
       },
       true},
      {"the zoom", [](Prefs& p) { p.zoom = 1.5f; }, false},
      {"a place and the recent list",
       [](Prefs& p) {
         // Clearing the places alone would still count as a change of place; the recent list makes
         // the answer false.
         p.places.clear();
         p.recent.clear();
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Prefs changed = base;
    c.change(changed);
    EXPECT_EQ(differ_only_in_place(base, changed), c.only_place);
  }
}

// Case is ignored and both "-" and "_" may follow the language. A tag too short to hold "ur", or
// empty, gives English.
TEST(PrefsUiLang, FromLocaleTag) {
  EXPECT_EQ(i18n::from_locale_tag("UR-pk"), UiLang::Urdu);
  EXPECT_EQ(i18n::from_locale_tag("ur_PK.UTF-8"), UiLang::Urdu);
  EXPECT_EQ(i18n::from_locale_tag("u"), UiLang::English);
  EXPECT_EQ(i18n::from_locale_tag("en_US"), UiLang::English);
  EXPECT_EQ(i18n::from_locale_tag(""), UiLang::English);
}

}  // namespace
}  // namespace vorlan::prefs
