// The counter demo as a program: `toolkit_counter` (QT_QPA_PLATFORM=offscreen
// runs it without a display).
#include <toolkit/run.hpp>

#include "counter.hpp"

int main(int argc, char** argv) {
  toolkit::Settings settings;
  settings.id = "toolkit-counter";
  settings.size = {480, 640};
  settings.default_font = "Figtree";
  const std::string fonts = VORLAN_FONTS_DIR;
  settings.font_files = {fonts + "/ui/Figtree-Regular.ttf", fonts + "/ui/Figtree-SemiBold.ttf",
                         fonts + "/ui/NotoSansArabic-Regular.ttf"};
  return toolkit::run(argc, argv, std::move(settings), &counter::App::boot);
}
