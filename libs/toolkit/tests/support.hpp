#pragma once
// Test helpers: one QApplication per test process on the offscreen platform,
// and the interface fonts loaded once.
#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include <toolkit/text.hpp>

#include <ostream>

#include <toolkit/geometry.hpp>

namespace toolkit {
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
inline void PrintTo(const Size& s, std::ostream* os) {
  *os << "{" << s.width << ", " << s.height << "}";
}
}  // namespace toolkit

namespace toolkit::testing {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "toolkit_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* a = new QApplication(argc, argv);
    const std::filesystem::path fonts = VORLAN_FONTS_DIR;
    for (const char* f :
         {"ui/Figtree-Regular.ttf", "ui/Figtree-SemiBold.ttf", "ui/NotoSansArabic-Regular.ttf"})
      load_font((fonts / f).string());
    return a;
  }();
  return *instance;
}

}  // namespace toolkit::testing
