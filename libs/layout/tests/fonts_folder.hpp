#pragma once
// A fonts folder of the tests' own: links to the page fonts (Courier Prime
// and Noto Nastaliq Urdu) of the build's fonts folder and to its ui/ folder,
// made once per test program. Fonts that a writer adds to the build's folder
// (a Gulzar face, say) change nothing the tests expect.
#include <filesystem>
#include <string>

#include <unistd.h>

namespace vorlan_layout::test_support {

inline const std::filesystem::path& page_fonts_folder() {
  namespace fs = std::filesystem;
  struct Folder {
    fs::path path = fs::temp_directory_path() / ("vorlan_page_fonts_" + std::to_string(::getpid()));
    Folder() {
      const fs::path source = fs::absolute(VORLAN_FONTS_DIR);
      fs::remove_all(path);
      fs::create_directories(path);
      for (const auto& entry : fs::directory_iterator(source)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("CourierPrime") || name.starts_with("NotoNastaliqUrdu") ||
            name == "ui")
          fs::create_symlink(entry.path(), path / name);
      }
    }
    ~Folder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

}  // namespace vorlan_layout::test_support
