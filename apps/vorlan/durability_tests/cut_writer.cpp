// Runs one writer of the power-cut test: "vorlan_cut_writer CASE before FOLDER" makes the state
// the case starts from; "vorlan_cut_writer CASE write FOLDER" performs the write, under the
// recorder. Exits 0 when the writer reported success.
#include <vorlan_formats/docx.hpp>
#include <vorlan_pdf/save.hpp>
#include <vorlan_store/serial.hpp>
#include <vorlan_store/versions.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <span>
#include <string>

#include "cut_cases.hpp"

namespace {

namespace cut = vorlan::cut;

// The view owns nothing: a caller may pass a temporary string, as write does, because it lives
// until the end of the full expression that holds the call.
std::span<const std::uint8_t> span_of(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

bool before(const cut::Case& c, const std::filesystem::path& target) {
  if (!c.starts_with_file) return true;
  // Script and Versions cases both start from a saved script, so it goes through the store; the
  // other files are plain bytes.
  if (c.store != cut::Store::None)
    return vorlan_store::save_serial(target, cut::old_script(), nullptr).has_value();
  std::ofstream(target, std::ios::binary) << cut::old_bytes();
  return true;
}

bool write(const cut::Case& c, const std::filesystem::path& target) {
  const std::string_view name = c.name;
  if (name == "first-save" || name == "in-place")
    return vorlan_store::save_serial(target, cut::new_script(), nullptr).has_value();
  if (name == "save-as") {
    vorlan_store::WriteOptions options;
    options.save_as = true;
    return vorlan_store::save_serial(target, cut::new_script(), nullptr, options).has_value();
  }
  // The version is taken of the new script, yet the test's judge wants the old text still in the
  // document, with at most one version beside it.
  if (name == "version")
    return vorlan_store::snapshot_as(target, cut::new_script(), "Draft", 0,
                                     vorlan_store::SnapshotKind::Named)
        .has_value();
  if (name == "pdf") return vorlan_pdf::write_file(target, span_of(cut::new_bytes())).has_value();
  if (name == cut::kCareless.name) {
    // No O_CREAT: the open fails unless the before phase has already made the file.
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const std::string bytes = cut::new_bytes();
    const bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    if (fd >= 0) ::close(fd);
    return ok;
  }
  // The bytes and bytes-new cases end here, whatever the extension of their target.
  return vorlan_formats::docx::save(target, span_of(cut::new_bytes())).has_value();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string_view name = argv[1], phase = argv[2];
  for (const auto& c : cut::kCases) {
    // The careless case is not in kCases, so its name lets the first entry through and the next
    // line swaps in kCareless.
    if (c.name != name && name != cut::kCareless.name) continue;
    const auto& chosen = name == cut::kCareless.name ? cut::kCareless : c;
    const auto target = std::filesystem::path(argv[3]) / chosen.file;
    const bool ok = phase == "before" ? before(chosen, target) : write(chosen, target);
    return ok ? 0 : 1;
  }
  std::fprintf(stderr, "no such case\n");
  return 2;
}
