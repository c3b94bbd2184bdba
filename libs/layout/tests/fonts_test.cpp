/*
 * Checks how a font collection is built from a folder and how the Urdu font settings are derived.
 * The folder tests follow the path from listing files, through the decision whether system fonts
 * join, to the families that the finished context offers. The FontSet tests need no files: they
 * compare the numbers and family stacks that a choice of face and spacing produces. Tests that
 * alter a folder work in a temporary one of their own, while the rest share the linked page fonts.
 */
#include <vorlan_layout/fonts.hpp>

#include "fonts_folder.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace vorlan_layout::fonts {
namespace {

namespace fs = std::filesystem;
using vorlan_core::lang::UrduFace;
using vorlan_core::lang::UrduSpacing;

// The folder is a static inside the function, made on the first call, so it is ready whenever this
// variable is initialised.
const fs::path kFonts = vorlan_layout::test_support::page_fonts_folder();

// A fresh folder under the test temporary directory, removed afterwards.
struct TempFolder {
  fs::path path;
  explicit TempFolder(const std::string& name)
      : path(fs::temp_directory_path() /
             ("vorlan_fonts_" + name + "_" + std::to_string(::getpid()))) {
    // The process number keeps test programs that run at the same time apart. Clearing first
    // removes what an earlier program with the same number may have left.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempFolder() { fs::remove_all(path); }
  void touch(const std::string& name) const { std::ofstream(path / name) << "not a font"; }
  void copy(const std::string& from, const std::string& to) const {
    // kFonts holds links, and copy_file follows them. The copy is a real file, which a test may
    // delete or replace without touching the build's fonts.
    fs::copy_file(kFonts / from, path / to);
  }
};

std::vector<std::string> names(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(p.filename().string());
  return out;
}

TEST(Fonts, FontFilesByExtensionSortedWithoutSubfolders) {
  TempFolder folder("files");
  for (const char* name : {"b.OtF", "a.TTF", "c.woff", "d.otc", "noext", "e.ttc", "Z.ttf", ".ttf"})
    folder.touch(name);
  fs::create_directories(folder.path / "ui");
  folder.touch("ui/inner.ttf");
  // The order is by byte, which puts "Z" before "a". The endings match in either case, but woff
  // and otc are not among them, and ".ttf" is a bare name without an extension to std::filesystem.
  EXPECT_EQ(names(font_files(folder.path)),
            (std::vector<std::string>{"Z.ttf", "a.TTF", "b.OtF", "e.ttc"}));
  EXPECT_TRUE(font_files(folder.path / "missing").empty());
  EXPECT_TRUE(font_files(std::nullopt).empty());
}

TEST(Fonts, SystemFontsJoin) {
  struct Case {
    std::vector<fs::path> files;
    bool env_set;
    bool expected;
  };
  // System fonts stay out only when a file name begins with exactly "CourierPrime" and the
  // environment does not ask for them. An empty list lets them in.
  const Case cases[] = {
      {{"/f/CourierPrime-Regular.ttf"}, false, false},
      {{"/f/CourierPrime-Regular.ttf"}, true, true},
      {{"/f/CourierPrime.ttf"}, false, false},
      {{"/f/courierprime.ttf"}, false, true},  // the test is case-sensitive
      {{"/f/Courier.ttf"}, false, true},       // shorter than the prefix
      {{"/CourierPrime/x.ttf"}, false, true},  // the file name counts, not the folder
      {{}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files.empty() ? "none" : c.files[0].string());
    EXPECT_EQ(system_fonts_join(c.files, c.env_set), c.expected);
  }
}

TEST(Fonts, FolderFontsOnlyWhenCourierPrimeIsThere) {
  const FontContext context = font_context(kFonts, false);
  EXPECT_FALSE(context.system_fonts);
  EXPECT_EQ(families(context), (std::vector<std::string>{"Courier Prime", "Noto Nastaliq Urdu"}));
  EXPECT_EQ(context.files.size(), 10u);  // ui/ is not read
  // The lookup ignores case and spaces, so this finds "Courier Prime".
  EXPECT_TRUE(has_family(context, "courierprime"));
  EXPECT_FALSE(has_family(context, "Gulzar"));
  EXPECT_FALSE(has_family(context, "Figtree"));
}

// A collection made on another thread from a copy of one is the same collection, with nothing of
// it shared; a first file that changed since makes it another one.
TEST(Fonts, ACopyMakesTheSameCollection) {
  const FontContext context = font_context(kFonts, false);
  const FontContext again = font_context_of(copy_fonts(context));
  EXPECT_TRUE(same_collection(again, context));
  EXPECT_NE(again.config.get(), context.config.get());
  EXPECT_EQ(families(again), families(context));
  EXPECT_EQ(again.files, context.files);

  TempFolder folder("copied");
  folder.copy("CourierPrime-Bold.ttf", "CourierPrime-Bold.ttf");
  folder.copy("CourierPrime-Regular.ttf", "CourierPrime-Regular.ttf");
  const FontContext before = font_context(folder.path, false);
  FontCopy copy = copy_fonts(before);
  // The bold file sorts before the regular one, so it is the first file. Its path stays the same
  // while its contents become those of the italic, so comparing paths alone would wrongly report
  // the same collection. The swap has to come after copy_fonts and before the rebuild.
  fs::remove(folder.path / "CourierPrime-Bold.ttf");
  folder.copy("CourierPrime-Italic.ttf", "CourierPrime-Bold.ttf");
  EXPECT_FALSE(same_collection(font_context_of(std::move(copy)), before));
}

TEST(Fonts, SystemFontsJoinThroughTheEnvironment) {
  ::setenv("VORLAN_SYSTEM_FONTS", "", 1);
  // With one argument font_context looks at the environment itself, so the variable has to be set
  // before this call and cleared before the next.
  const FontContext with_env = font_context(kFonts);
  ::unsetenv("VORLAN_SYSTEM_FONTS");
  const FontContext without_env = font_context(kFonts);
  EXPECT_TRUE(with_env.system_fonts);
  EXPECT_FALSE(without_env.system_fonts);
  EXPECT_TRUE(has_family(with_env, "Courier Prime"));
}

TEST(Fonts, FolderWithoutCourierPrimeLetsSystemFontsIn) {
  TempFolder folder("nocourier");
  // The lower-case name fails the case-sensitive test for Courier Prime, so system fonts join. The
  // family is still found as Noto Nastaliq Urdu, since it comes from the font's contents and not
  // from the file's name.
  folder.copy("NotoNastaliqUrdu-Regular.ttf", "courierprime.ttf");
  const FontContext context = font_context(folder.path, false);
  EXPECT_TRUE(context.system_fonts);
  EXPECT_TRUE(has_family(context, "Noto Nastaliq Urdu"));
  const FontContext none = font_context(std::nullopt, false);
  EXPECT_TRUE(none.system_fonts);
  EXPECT_TRUE(none.files.empty());
}

TEST(Fonts, UnreadableFileIsLoggedAndSkipped) {
  TempFolder folder("unreadable");
  folder.copy("CourierPrime-Regular.ttf", "CourierPrime-Regular.ttf");
  fs::create_directories(folder.path / "broken.ttf");  // listed, but cannot be read
  folder.touch("junk.otf");                            // read, holds no face: silent

  std::ostringstream log;
  auto logger = std::make_shared<spdlog::logger>(
      "test", std::make_shared<spdlog::sinks::ostream_sink_mt>(log));
  // The message alone, without time or level, so that the whole log can be compared below.
  logger->set_pattern("%v");
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(logger);
  const FontContext context = font_context(folder.path, false);
  // The default logger is global and this one writes into a local stream. Left in place, it would
  // outlive the stream, and later log lines would go to a destroyed object.
  spdlog::set_default_logger(previous);

  const std::string broken = (folder.path / "broken.ttf").string();
  // Comparing the whole log also shows that junk.otf wrote nothing.
  EXPECT_EQ(log.str(), "skipping font " + broken + ": Is a directory\n");
  // junk.otf was read, so it stays in the list although it adds no family; the unreadable entry is
  // left out.
  EXPECT_EQ(names(context.files),
            (std::vector<std::string>{"CourierPrime-Regular.ttf", "junk.otf"}));
  EXPECT_EQ(families(context), (std::vector<std::string>{"Courier Prime"}));
}

TEST(FontSet, ForUrdu) {
  const FontSet base;
  const FontSet nastaliq = base.for_urdu(UrduFace::NotoNastaliq, UrduSpacing::Looser);
  // Choosing one Urdu face makes the other its fallback.
  EXPECT_EQ(nastaliq.urdu, "Noto Nastaliq Urdu");
  EXPECT_EQ(nastaliq.urdu_fallback, "Gulzar");
  // Looser multiplies the line by 1.2: 2.3 * 1.2 = 2.76. The plain nastaliq_line stays at 2.3.
  EXPECT_FLOAT_EQ(nastaliq.urdu_line, 2.76f);
  EXPECT_FLOAT_EQ(nastaliq.urdu_space, 0.12f);
  EXPECT_EQ(nastaliq.latin, base.latin);
  EXPECT_EQ(nastaliq.nastaliq, base.nastaliq);
  EXPECT_FLOAT_EQ(nastaliq.nastaliq_line, 2.3f);

  // Both values fit a Gulzar line of 1.9: times 0.9 is 1.71 and times 1.2 is 2.28.
  EXPECT_FLOAT_EQ(base.for_urdu(UrduFace::Gulzar, UrduSpacing::Tight).urdu_line, 1.71f);
  EXPECT_FLOAT_EQ(base.for_urdu(UrduFace::Gulzar, UrduSpacing::Looser).urdu_line, 2.28f);
  // The default set already is Gulzar with normal spacing, so this choice has to change nothing.
  EXPECT_EQ(base.for_urdu(UrduFace::Gulzar, UrduSpacing::Normal), base);
  // Applied to the base each time, factors never compound.
  EXPECT_FLOAT_EQ(base.for_urdu(UrduFace::Gulzar, UrduSpacing::Loose)
                      .for_urdu(UrduFace::Gulzar, UrduSpacing::Normal)
                      .urdu_line,
                  2.09f);
}

TEST(FontSet, GulzarMissingTakesTheNastaliqFactors) {
  FontSet base;
  base.urdu_scale = 0.9f;  // so that the scale visibly changes
  // The last argument says whether Gulzar is installed.
  const FontSet present = base.for_urdu_in(UrduFace::Gulzar, UrduSpacing::Loose, true);
  EXPECT_FLOAT_EQ(present.urdu_line, 2.09f);
  EXPECT_FLOAT_EQ(present.urdu_space, 0.18f);
  EXPECT_FLOAT_EQ(present.urdu_scale, 0.9f);

  const FontSet missing = base.for_urdu_in(UrduFace::Gulzar, UrduSpacing::Loose, false);
  EXPECT_EQ(missing.urdu, "Gulzar");  // the stack is unchanged; it falls through
  // Without Gulzar the text falls to Noto Nastaliq Urdu, so the measures are that face's: 2.3 *
  // 1.1 = 2.53 for the line, with its own space and a scale of 1 in place of 0.9.
  EXPECT_FLOAT_EQ(missing.urdu_line, 2.53f);
  EXPECT_FLOAT_EQ(missing.urdu_space, 0.12f);
  EXPECT_FLOAT_EQ(missing.urdu_scale, 1.0f);
  // The flag concerns Gulzar only, so it makes no difference once the other face is chosen.
  EXPECT_EQ(base.for_urdu_in(UrduFace::NotoNastaliq, UrduSpacing::Loose, false),
            base.for_urdu(UrduFace::NotoNastaliq, UrduSpacing::Loose));
}

TEST(FontSet, Stacks) {
  const FontSet set;
  // The order decides which face is tried first. Colons and spaces may exist in Latin and Urdu
  // faces alike, so text that should take them from the Urdu face needs the second stack.
  EXPECT_EQ(set.family(), "Courier Prime,Gulzar,Noto Nastaliq Urdu,monospace");
  EXPECT_EQ(set.urdu_first_family(), "Gulzar,Noto Nastaliq Urdu,Courier Prime");
}

}  // namespace
}  // namespace vorlan_layout::fonts
