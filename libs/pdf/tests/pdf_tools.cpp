/*
 * Gives the tests their inputs and their view of a finished PDF. Bytes are written to a numbered
 * folder under one temporary root, a poppler tool is run on the file, and its output is returned
 * as text or, for pixel(), read from an image it wrote. Failures of a tool come back as an empty
 * optional, which leaves the test to decide. The typesetter and the temporary root are function
 * statics, made on first use and kept until the program exits.
 */
#include "pdf_tools.hpp"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. It has to stand outside the namespace, or it would
// name a different variable.
extern char** environ;

namespace vorlan_pdf::testing {

namespace fs = std::filesystem;
using vorlan_core::script::Block;
using vorlan_core::script::ElementKind;
using vorlan_core::script::Script;

vorlan_layout::typeset::Typesetter& typesetter() {
  // Built once, so the fonts folder is set up a single time. The Urdu family must be in the set
  // before the constructor receives it.
  static vorlan_layout::typeset::Typesetter instance = [] {
    vorlan_layout::fonts::FontSet set;
    set.urdu = "Noto Nastaliq Urdu";
    return vorlan_layout::typeset::Typesetter(
        vorlan_layout::fonts::font_context(fs::path(VORLAN_FONTS_DIR), false), set);
  }();
  return instance;
}

Script script_of(std::vector<std::pair<ElementKind, std::string>> blocks) {
  Script script;
  for (auto& [kind, text] : blocks) script.blocks.push_back(Block::make(kind, std::move(text)));
  return script;
}

namespace {
struct Scratch {
  fs::path path;
  Scratch() {
    // mkdtemp replaces the six X's in place, so it needs a writable string. If it fails, path
    // stays empty and the destructor removes nothing.
    std::string name = (fs::temp_directory_path() / "vorlan-pdf-XXXXXX").string();
    if (::mkdtemp(name.data())) path = name;
  }
  ~Scratch() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};
}  // namespace

fs::path scratch_folder() {
  static Scratch root;
  static int next = 0;
  // A new number for each call keeps files of the same name apart.
  fs::path folder = root.path / std::to_string(next++);
  fs::create_directories(folder);
  return folder;
}

fs::path write_temp(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  const fs::path path = scratch_folder() / name;
  // The stream closes when the function returns, so the file is complete before a tool opens it.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::optional<std::string> run_tool(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These actions run in the child, in this order: the pipe must become standard output before its
  // original descriptors are closed.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The list must end in a null pointer. The other pointers lead into argv's strings, which
  // outlive the spawn.
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  std::string out;
  if (spawned == 0) {
    char buffer[4096];
    // read returns 0 once every write end is closed, so the parent had to close its own first or
    // this would wait forever. Reading before waitpid keeps a tool with long output from blocking
    // on a full pipe.
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  }
  ::close(pipe_fds[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A signal or a nonzero exit code discards whatever was printed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

std::optional<std::string> info_field(const std::string& info, const std::string& field) {
  std::istringstream lines(info);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(field + ":", 0) != 0) continue;
    // For "Pages:    9" the search starts at 6, just after the colon, and gives "9". A field with
    // nothing after it gives an empty string, not none.
    const auto value = line.find_first_not_of(' ', field.size() + 1);
    return value == std::string::npos ? "" : line.substr(value);
  }
  return std::nullopt;
}

std::vector<std::string> streams(const std::vector<std::uint8_t>& pdf) {
  const std::string file(pdf.begin(), pdf.end());
  std::vector<std::string> out;
  for (std::size_t at = 0; (at = file.find("stream", at)) != std::string::npos;) {
    // "endstream" contains "stream" too, so a hit right after "end" is passed over.
    if (at >= 3 && file.compare(at - 3, 3, "end") == 0) {
      at += 6;
      continue;
    }
    std::size_t begin = at + 6;
    if (file.compare(begin, 2, "\r\n") == 0)
      begin += 2;
    else if (begin < file.size() && file[begin] == '\n')
      ++begin;
    const std::size_t end = file.find("endstream", begin);
    if (end == std::string::npos) break;
    // The data may include the line end before "endstream"; inflate stops at its own end mark and
    // ignores it.
    const std::string raw = file.substr(begin, end - begin);
    std::string inflated;
    z_stream z{};
    if (inflateInit(&z) == Z_OK) {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
      z.avail_in = static_cast<uInt>(raw.size());
      char buffer[16384];
      int result = Z_OK;
      while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        inflated.append(buffer, sizeof buffer - z.avail_out);
      }
      inflateEnd(&z);
      // Data that doesn't inflate to its end is kept as it stands in the file.
      if (result != Z_STREAM_END) inflated = raw;
    } else {
      inflated = raw;
    }
    out.push_back(std::move(inflated));
    at = end + 9;
  }
  return out;
}

std::size_t count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  // Matches don't overlap: "aa" occurs twice in "aaaa". The needle must not be empty, since the
  // search moves on by its length.
  for (std::size_t at = 0; (at = haystack.find(needle, at)) != std::string::npos;
       at += needle.size())
    ++n;
  return n;
}

std::optional<Pixel> pixel(const fs::path& pdf, int page, double x_pt, double y_pt, int dpi) {
  const fs::path stem = scratch_folder() / "page";
  const std::string number = std::to_string(page);
  if (!run_tool({"pdftoppm", "-r", std::to_string(dpi), "-f", number, "-l", number, "-singlefile",
                 pdf.string(), stem.string()}))
    return std::nullopt;
  std::ifstream in(stem.string() + ".ppm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, max = 0;
  in >> magic >> width >> height >> max;
  // One whitespace byte separates the header from the binary pixels.
  in.get();
  if (magic != "P6" || max != 255) return std::nullopt;
  // At 36 dpi the point (200, 425) becomes pixel (100, 212), counted from the top left. On a
  // Letter page 306 pixels wide, its colour starts (212 * 306 + 100) * 3 = 194916 bytes into the
  // pixels.
  const int x = static_cast<int>(x_pt * dpi / 72.0), y = static_cast<int>(y_pt * dpi / 72.0);
  if (x < 0 || y < 0 || x >= width || y >= height) return std::nullopt;
  in.seekg(static_cast<std::streamoff>((static_cast<long>(y) * width + x) * 3), std::ios::cur);
  unsigned char rgb[3];
  in.read(reinterpret_cast<char*>(rgb), 3);
  return Pixel{rgb[0], rgb[1], rgb[2]};
}

}  // namespace vorlan_pdf::testing
