// Staging and installing an update. The download goes into a file this process creates new
// (never through an existing name or a planted link) beside the running image; the digest is read
// from that same open file, and only that file, still under its name, is renamed onto the image.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/process.hpp"
#include "platform/sha256.hpp"
#include "updates/updates.hpp"

extern char** environ;

namespace vorlan::updates {
namespace {

namespace fs = std::filesystem;

std::string system_text(int code = errno) {
  return std::strerror(code);
}

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool is_name_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// The entry `name` in the open folder is still the file (device, inode) and not a link to it.
bool is_same_file(int dir, const std::string& name, std::uint64_t device, std::uint64_t inode) {
  struct stat now {};
  if (::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return S_ISREG(now.st_mode) && now.st_dev == device && now.st_ino == inode;
}

// Lower-case hex SHA-256 of the whole open file, read from its start.
std::expected<std::string, std::string> sha256_of(int fd) {
  auto running = platform::sha256::begin();
  if (!running) return std::unexpected(running.error());
  std::array<char, 65536> buffer;
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(system_text());
    if (n == 0) break;
    platform::sha256::add(*running, {buffer.data(), static_cast<std::size_t>(n)});
    at += n;
  }
  const auto digest = platform::sha256::finish(*running);
  if (!digest) return std::unexpected(digest.error());
  return lower_hex({reinterpret_cast<const char*>(digest->data()), digest->size()});
}

// This process's environment without the variables that would make the new image believe it
// was started by the old one's runtime.
std::vector<std::string> relaunch_environment() {
  static constexpr std::string_view kDropped[] = {"APPIMAGE", "APPDIR", "ARGV0", "OWD"};
  std::vector<std::string> out;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (std::ranges::find(kDropped, name) == std::end(kDropped)) out.emplace_back(text);
  }
  return out;
}

}  // namespace

std::optional<Target> Target::here() {
  std::error_code error;
  if (fs::read_symlink("/proc/self/exe", error).empty() || error) return std::nullopt;
  const char* image = std::getenv("APPIMAGE");
  if (!image || !*image) return std::nullopt;
  const fs::path path(image);
  if (!fs::is_regular_file(path, error) || !path.has_parent_path()) return std::nullopt;
  const auto probe = path.parent_path() / (".vorlan-update-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  ::unlink(probe.c_str());
  return Target{path};
}

std::optional<std::string> download_name(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const std::size_t slash = url.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
  if (name.empty() || name.front() == '.' || name.find('.') == std::string_view::npos)
    return std::nullopt;
  if (!std::ranges::all_of(name, is_name_byte)) return std::nullopt;
  return std::string(name);
}

fs::path staging_path(const fs::path& folder, std::string_view name) {
  return folder / ("." + std::string(name) + "." + std::to_string(::getpid()) + ".part");
}

std::expected<Staged, std::string> stage(const Endpoint& endpoint, const Release& release) {
  const auto target = Target::here();
  if (!target) return std::unexpected("this copy cannot update itself");
  if (!release.sha256) return std::unexpected("no checksum");
  if (!release.url.starts_with("https://")) return std::unexpected("not an https address");
  const auto name = download_name(release.url);
  if (!name) return std::unexpected("not a download");
  const fs::path folder = target->image.parent_path();
  if (folder.empty()) return std::unexpected("no folder");
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected(error.message());

  const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0) return std::unexpected(system_text());
  const fs::path path = staging_path(folder, *name);
  const std::string part = path.filename().string();
  const Fd file(
      ::openat(dir.fd, part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.fd < 0) return std::unexpected(part + ": " + system_text());
  struct stat made {};
  if (::fstat(file.fd, &made) != 0) {
    const std::string text = system_text();
    ::unlinkat(dir.fd, part.c_str(), 0);
    return std::unexpected(text);
  }
  // Every failure from here removes the file, provided its name still holds it.
  const auto fail = [&](std::string text) -> std::expected<Staged, std::string> {
    if (is_same_file(dir.fd, part, made.st_dev, made.st_ino)) ::unlinkat(dir.fd, part.c_str(), 0);
    return std::unexpected(std::move(text));
  };

  if (auto got = curl(endpoint, release.url, kDownloadSeconds, file.fd); !got)
    return fail(std::move(got.error()));
  const auto digest = sha256_of(file.fd);
  if (!digest) return fail(digest.error());
  if (*digest != *release.sha256) return fail(*name + " does not match its checksum");
  if (::fchmod(file.fd, 0755) != 0) return fail(system_text());
  // On disk before it may replace the program: a power cut after the install must find the whole
  // new image, never a part of one.
  if (::fsync(file.fd) != 0) return fail(system_text());
  if (!is_same_file(dir.fd, part, made.st_dev, made.st_ino))
    return fail(part + " was replaced while it downloaded");
  return Staged{release.version,
                path,
                *target,
                *digest,
                static_cast<std::uint64_t>(made.st_dev),
                static_cast<std::uint64_t>(made.st_ino)};
}

void discard(const Staged& staged) {
  const Fd dir(::open(staged.path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const std::string name = staged.path.filename().string();
  if (dir.fd >= 0 && is_same_file(dir.fd, name, staged.device, staged.inode))
    ::unlinkat(dir.fd, name.c_str(), 0);
}

std::expected<void, std::string> apply(const Staged& staged, pid_t after) {
  std::error_code error;
  const fs::path image = fs::absolute(staged.target.image, error);
  if (error) return std::unexpected(error.message());
  // Staging put the file in the image's own folder, so this is one rename, never a copy.
  if (staged.path.parent_path() != staged.target.image.parent_path())
    return std::unexpected("the update is not beside the program");
  const Fd dir(::open(image.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0) return std::unexpected(system_text());
  const std::string from = staged.path.filename().string();
  const std::string to = image.filename().string();
  // The open file pins its inode, so the name checks below cannot be fooled by a new file that
  // happens to get the same number, and its content is what was checked.
  const Fd file(::openat(dir.fd, from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (file.fd < 0) return std::unexpected(from + ": " + system_text());
  struct stat opened {};
  if (::fstat(file.fd, &opened) != 0) return std::unexpected(system_text());
  const auto digest = sha256_of(file.fd);
  const bool same = S_ISREG(opened.st_mode) && opened.st_dev == staged.device &&
                    opened.st_ino == staged.inode && digest && *digest == staged.sha256;
  if (!same || !is_same_file(dir.fd, from, opened.st_dev, opened.st_ino))
    return std::unexpected(from + " is not the file that was checked");
  if (::fsync(file.fd) != 0) return std::unexpected(system_text());
  if (::renameat(dir.fd, from.c_str(), dir.fd, to.c_str()) != 0)
    return std::unexpected(system_text());
  (void)::fsync(dir.fd);  // the new name on disk too
  if (!is_same_file(dir.fd, to, opened.st_dev, opened.st_ino))
    return std::unexpected(from + " was replaced before it was installed");
  const auto started =
      platform::process::start_detached({{image.string()}, relaunch_environment(), true, after});
  if (!started) return std::unexpected(platform::process::message(started.error()));
  return {};
}

}  // namespace vorlan::updates
