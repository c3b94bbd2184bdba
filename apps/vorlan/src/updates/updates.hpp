#pragma once
// The self-updater's pure and blocking pieces: the release feed and its verdict, version
// ordering, the https requests through curl, staging a download beside the running image and
// starting the new image. The blocking calls (curl, check, stage) belong on worker threads;
// apply runs on the interface thread just before the program exits.
#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan::updates {

// One release of the feed.
struct Release {
  std::string version;                // the feed's text without leading "v"/"V": "0.15.0"
  std::string url;                    // https address of the download, on the feed's site
  std::optional<std::string> sha256;  // 64 lower-case hexadecimal digits
  friend bool operator==(const Release&, const Release&) = default;
};

// A parsed version: numbers and pre-release identifiers; build metadata is dropped.
struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;  // empty for a stable version

  static std::optional<Version> parse(std::string_view text);
  // Numbers first; then a stable version above its pre-releases; then identifier by identifier
  // (numeric ones by value and below words, words byte by byte), a longer list above its prefix.
  friend std::strong_ordering operator<=>(const Version& a, const Version& b);
  friend bool operator==(const Version& a, const Version& b) {
    return (a <=> b) == std::strong_ordering::equal;
  }
};

// Where requests go. Tests point it at a server of their own.
struct Endpoint {
  std::string feed;                    // https address of the release feed
  std::optional<std::string> ca_file;  // tests only: a PEM bundle trusted besides the system's
  friend bool operator==(const Endpoint&, const Endpoint&) = default;
};
// The feed this build reads (set when the program is configured).
Endpoint build_endpoint();

inline constexpr std::string_view kPlatform = "linux";
inline constexpr unsigned kFeedSeconds = 20;
inline constexpr unsigned kDownloadSeconds = 900;

// Both addresses are https with the same host and port (compared without case); an address
// with user information or an empty host has no site.
bool same_site(std::string_view a, std::string_view b);

// The feed's verdict for a build at `current`: a newer release for `platform`, none when there is
// nothing to offer, or the reason the feed could not be read.
[[nodiscard]] std::expected<std::optional<Release>, std::string> newest(std::string_view body,
                                                                        std::string_view current,
                                                                        std::string_view feed,
                                                                        std::string_view platform);

// Two lower-case hexadecimal digits per byte, in order.
std::string lower_hex(std::string_view bytes);

// One https request through curl: the body, or curl's trimmed error text. With `output` curl's
// standard output goes to that open file instead and the body is empty. Blocks up to
// `max_seconds` (and a short grace).
[[nodiscard]] std::expected<std::string, std::string> curl(const Endpoint& endpoint,
                                                           std::string_view url,
                                                           unsigned max_seconds,
                                                           std::optional<int> output = {});
// The body of an https address as UTF-8 text.
[[nodiscard]] std::expected<std::string, std::string> fetch(const Endpoint& endpoint,
                                                            std::string_view url);
// Reads the feed and gives its verdict for this build. Blocks up to kFeedSeconds.
[[nodiscard]] std::expected<std::optional<Release>, std::string> check(const Endpoint& endpoint);

// Whether the desktop may be asked to open the address: https with a host, and no spaces or
// control characters that could end the argument early.
[[nodiscard]] bool openable(std::string_view url);
// Opens an openable address in the desktop's browser; anything else is ignored.
void open(std::string_view url);

// The application image this copy runs from, when it can be replaced.
struct Target {
  std::filesystem::path image;  // exactly as $APPIMAGE gives it
  friend bool operator==(const Target&, const Target&) = default;

  // The image named by $APPIMAGE when that is a regular file whose folder accepts a new file
  // (a probe file is created and removed). Touches the disk: ask once per offer, never while
  // drawing.
  static std::optional<Target> here();
};

// A download whose checksum matched, waiting beside the image it replaces. `device` and `inode`
// name the file staging created, and installing checks its content against `sha256` again, so
// that no file put in its place later is ever installed.
struct Staged {
  std::string version;
  std::filesystem::path path;
  Target target;
  std::string sha256;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const Staged&, const Staged&) = default;
};

// The file name a download address ends in, when it is a plain one ("Vorlan-0.15.0.AppImage").
std::optional<std::string> download_name(std::string_view url);
// Where a download of `name` is staged by this process: ".{name}.{pid}.part" in `folder`.
std::filesystem::path staging_path(const std::filesystem::path& folder, std::string_view name);

// Downloads the release next to this copy's image into a file created for it (never through an
// existing name or link), checks its SHA-256 from that same file and makes it executable. Any
// failure removes the file and gives its reason. Blocks up to kDownloadSeconds.
[[nodiscard]] std::expected<Staged, std::string> stage(const Endpoint& endpoint,
                                                       const Release& release);
// Removes a staged file that will not be installed, unless another file has taken its name.
void discard(const Staged& staged);

// Renames the staged file onto the image and starts the image, with APPIMAGE, APPDIR, ARGV0 and
// OWD removed from its environment, once process `after` has ended (this one, normally). A
// failed rename starts nothing.
[[nodiscard]] std::expected<void, std::string> apply(const Staged& staged, pid_t after);

}  // namespace vorlan::updates
