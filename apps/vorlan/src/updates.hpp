#pragma once
// Releases offered by the update feed, a downloaded update ready to install, and where this copy
// of the program could install one.
#include <filesystem>
#include <optional>
#include <string>

namespace vorlan::updates {

// One release of the feed.
struct Release {
  std::string version;                // "0.15.0"
  std::string url;                    // https address of the download
  std::optional<std::string> sha256;  // 64 lower-case hexadecimal digits
  friend bool operator==(const Release&, const Release&) = default;
};

// A download whose checksum matched, waiting beside the running image.
struct Staged {
  Release release;
  std::filesystem::path file;
  friend bool operator==(const Staged&, const Staged&) = default;
};

// The application image this copy runs from, when it can be replaced.
struct Target {
  std::filesystem::path image;
  friend bool operator==(const Target&, const Target&) = default;

  // The image named by $APPIMAGE when that is a regular file whose folder accepts a new file
  // (a probe file is created and removed); none otherwise.
  static std::optional<Target> here();
};

}  // namespace vorlan::updates
