#pragma once
// Test helpers for interface code: one QApplication per test process on the
// offscreen platform with the interface fonts loaded, rendering an element tree
// to an image, and the screenshot folder.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include <toolkit/text.hpp>
#include <toolkit/ui.hpp>

#include "interface/theme/chrome_fonts.hpp"

namespace vorlan::test {

inline QApplication& qt_app() {
  static int argc = 1;
  static char name[] = "vorlan_app_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* a = new QApplication(argc, argv);
    const std::filesystem::path fonts = VORLAN_FONTS_DIR;
    // The faces as the application edits them.
    for (const auto f : kToolkitFonts)
      if (auto bytes = interface_font(fonts, f)) toolkit::load_font_data(*bytes);
    return a;
  }();
  return *instance;
}

inline toolkit::TextDefaults text_defaults() {
  return {"Figtree", 16};
}

inline QImage to_qimage(const toolkit::Picture& p) {
  const bool words = p.pixels->format == toolkit::PixelFormat::Argb32Premultiplied;
  return QImage(p.pixels->rgba.data(), int(p.pixels->width), int(p.pixels->height),
                int(p.pixels->width) * 4,
                words ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGBA8888)
      .copy();
}

// Draws the interface and checks what it drew: a text outside its box, cut
// without an ellipsis, over another text or set in a face without its letters
// fails the test that drew it (layout_check_support.cpp).
QImage checked_render(toolkit::UserInterface& ui, const toolkit::Theme& theme);

// Saves under the build folder's screens/ and returns the path.
inline std::string save_screen(const QImage& image, const std::string& name) {
  const std::filesystem::path dir = VORLAN_SCREENS_DIR;
  std::filesystem::create_directories(dir);
  const std::string path = (dir / (name + ".png")).string();
  image.save(QString::fromStdString(path));
  return path;
}

// The node at a path of child indexes from the root, with its absolute bounds.
inline toolkit::Rect rect_at(const toolkit::LayoutNode& root, std::initializer_list<int> path) {
  const toolkit::LayoutNode* n = &root;
  float x = n->bounds.x, y = n->bounds.y;
  for (int i : path) {
    n = &n->children.at(std::size_t(i));
    x += n->bounds.x;
    y += n->bounds.y;
  }
  return {x, y, n->bounds.width, n->bounds.height};
}

inline QColor qcolor(const toolkit::Color& c) {
  return QColor::fromRgbF(c.r, c.g, c.b);
}

// Within a little of each other, summed over the three channels.
inline bool near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
             std::abs(a.blue() - b.blue()) <=
         12;
}

// Pixels in the rectangle that differ from the background by more than a little.
inline int ink(const QImage& img, int x0, int y0, int w, int h, QColor bg) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height(), y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width(), x0 + w); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) +
              std::abs(c.blue() - bg.blue()) >
          60)
        ++n;
    }
  return n;
}

}  // namespace vorlan::test
