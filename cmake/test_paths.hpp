#pragma once
// Where a test or benchmark program finds its data, its fonts and its output folders. The paths
// are compiled into one small generated source of each program, never into the command line of
// every test source: a checkout at another path then shares the compiled tests through ccache.
namespace vorlan_test_paths {
extern const char kData[];     // the program's tests/data folder
extern const char kFonts[];    // the fonts folder made by scripts/make-fonts
extern const char kScreens[];  // where screen tests leave their screenshots
extern const char kOutput[];   // the program's own build folder
}  // namespace vorlan_test_paths

#define VORLAN_TEST_DATA ::vorlan_test_paths::kData
#define VORLAN_FONTS_DIR ::vorlan_test_paths::kFonts
#define VORLAN_SCREENS_DIR ::vorlan_test_paths::kScreens
#define TOOLKIT_OUTPUT_DIR ::vorlan_test_paths::kOutput
