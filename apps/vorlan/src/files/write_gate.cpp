#include "files/write_gate.hpp"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vorlan_core/utf8.hpp>

#include "files/document_lock.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"

namespace vorlan::files {
namespace {

// The longest name the folder's file system takes; the usual limit when it cannot say.
std::size_t name_max(const std::filesystem::path& folder) {
  const long max = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return max > 0 ? std::size_t(max) : kNameMax;
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (prefs::same_path(a, b)) return true;
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

std::expected<void, std::string> may_write(const App& app, const std::filesystem::path& target,
                                           Writer writer) {
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..")
    return std::unexpected(std::string(i18n::view_strings_for(app.is_urdu()).files.is_a_folder));
  // The files written beside the target while it is written need room of their own: the name
  // takes what the suggested names take at most.
  const std::size_t room = name_max(target.parent_path());
  const std::size_t limit = room > kBesideRoom ? room - kBesideRoom : 1;
  if (name.size() > limit || target.native().size() >= std::size_t(PATH_MAX)) {
    // Named by its start: the whole of it would not fit the notice.
    std::string shown = vorlan_core::utf8::lossy(name);
    if (shown.size() > 40) {
      std::size_t cut = 40;
      while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
      shown = shown.substr(0, cut) + "…";
    }
    return std::unexpected(
        i18n::fill(i18n::view_strings_for(app.is_urdu()).files.name_too_long, "{name}", shown));
  }

  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      return std::unexpected(std::string(i18n::view_strings_for(app.is_urdu()).files.is_a_folder));
    if (!S_ISREG(st.st_mode))
      return std::unexpected(
          std::string(i18n::view_strings_for(app.is_urdu()).files.not_a_plain_file));
  }
  if (open_in_another_window(app, target)) return std::unexpected(open_elsewhere(app));
  if (writer != Writer::Save && app.path && same_file(*app.path, target))
    return std::unexpected(std::string(i18n::view_strings_for(app.is_urdu()).files.open_here));
  return {};
}

std::string export_refused(const App& app, std::string_view reason) {
  return std::string(i18n::strings_for(app.ui_language).couldnt_export_prefix) +
         std::string(reason);
}

}  // namespace vorlan::files
