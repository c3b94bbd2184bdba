// Formats by extension and the readers and writers behind them.
#include <vorlan_core/utf8.hpp>
#include <vorlan_formats/docx.hpp>
#include <vorlan_formats/fdx.hpp>
#include <vorlan_formats/fountain.hpp>
#include <vorlan_formats/inpage.hpp>
#include <vorlan_formats/text.hpp>
#include <vorlan_formats/utf16.hpp>
#include <vorlan_formats/windows_1252.hpp>
#include <vorlan_layout/print.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <span>
#include <system_error>

#include "files/files.hpp"
#include "files/not_a_script.hpp"
#include "interface/strings/view_strings.hpp"

namespace vorlan::files {
namespace {

std::string lower_extension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// The largest file a text format is read from: far beyond any script, well below what would
// hold up the window or run the machine out of memory.
constexpr std::uint64_t kMaxTextBytes = 200ull * 1024 * 1024;

std::unexpected<FileFailure> system_failure(int error) {
  return std::unexpected(from_errno(error, false));
}

// Why a file that is not a regular one is not read.
FileFailure kind_failure(mode_t mode) {
  if (S_ISDIR(mode)) return {FileProblem::Folder};
  if (S_ISFIFO(mode)) return {FileProblem::Pipe};
  if (S_ISCHR(mode) || S_ISBLK(mode)) return {FileProblem::Device};
  return {FileProblem::NotRegular};
}

// The whole content of a regular file of a sane size, or with `start` only its first that many
// bytes. Opened without waiting, so that a pipe gives its error at once instead of waiting for a
// writer; anything but a regular file, and a file that is or grows past the limit, is refused
// without being read to its end.
std::expected<std::string, FileFailure> read_file(const std::filesystem::path& path,
                                                  std::optional<std::size_t> start = std::nullopt) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return system_failure(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return system_failure(errno);
  if (!S_ISREG(st.st_mode)) return std::unexpected(kind_failure(st.st_mode));
  const auto too_large = [] { return std::unexpected(FileFailure{FileProblem::TooLarge}); };
  if (static_cast<std::uint64_t>(st.st_size) > kMaxTextBytes) return too_large();
  // Only what is wanted is made: a 20 MB file's opening is looked at on the window's thread.
  auto size = static_cast<std::size_t>(st.st_size);
  if (start) size = std::min(size, *start);
  std::string out(size, '\0');
  std::size_t filled = 0;
  while (true) {
    if (filled == out.size()) {
      if (start) break;
      // It grew since: read on, to the limit.
      if (out.size() > kMaxTextBytes) return too_large();
      out.resize(std::min<std::size_t>(kMaxTextBytes + 1, out.size() + 65536));
    }
    const ssize_t got = ::read(fd, out.data() + filled, out.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return system_failure(errno);
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled > kMaxTextBytes) return too_large();
  out.resize(filled);
  return out;
}

FileBytes as_bytes(std::string_view text) {
  return FileBytes(text.begin(), text.end());
}

}  // namespace

std::optional<Format> format_of(const std::filesystem::path& path) {
  const std::string ext = lower_extension(path);
  if (ext == "vorlan") return Format::Vorlan;
  if (ext == "fountain" || ext == "txt" || ext == "spmd") return Format::Fountain;
  if (ext == "fdx") return Format::FinalDraft;
  if (ext == "docx") return Format::Word;
  if (ext == "inp") return Format::InPage;
  return std::nullopt;
}

Format format_code(std::uint8_t code) {
  return code <= std::uint8_t(Format::InPage) ? Format(code) : Format::Fountain;
}

std::optional<Format> popover_format(std::uint8_t tab) {
  switch (tab) {
    case 1:
      return Format::Word;
    case 2:
      return Format::FinalDraft;
    case 3:
      return Format::Fountain;
    case 4:
      return Format::PlainText;
    default:
      return std::nullopt;
  }
}

std::string_view filter_name(Format format) {
  switch (format) {
    case Format::Vorlan:
      return "Vorlan";
    case Format::Fountain:
      return "Fountain";
    case Format::FinalDraft:
      return "Final Draft";
    case Format::Word:
      return "Word";
    case Format::PlainText:
      return "Plain text";
    case Format::InPage:
      return "InPage";
  }
  return "";
}

std::string_view extension(Format format) {
  switch (format) {
    case Format::Vorlan:
      return "vorlan";
    case Format::Fountain:
      return "fountain";
    case Format::FinalDraft:
      return "fdx";
    case Format::Word:
      return "docx";
    case Format::PlainText:
      return "txt";
    case Format::InPage:
      return "inp";
  }
  return "";
}

std::filesystem::path with_extension(std::filesystem::path path, std::string_view ext) {
  if (lower_extension(path) != ext) path += "." + std::string(ext);
  return path;
}

AgreedExport agreed_export(std::optional<Format> chosen, std::filesystem::path path) {
  // Only these are written by an export; a .vorlan or .inp name is no export's.
  if (chosen && *chosen != Format::Word && *chosen != Format::FinalDraft &&
      *chosen != Format::PlainText)
    chosen = Format::Fountain;
  const std::string ext = lower_extension(path);
  if (ext == "pdf") return {std::nullopt, std::move(path)};
  if (ext == "docx") return {Format::Word, std::move(path)};
  if (ext == "fdx") return {Format::FinalDraft, std::move(path)};
  if (ext == "fountain" || ext == "spmd") return {Format::Fountain, std::move(path)};
  if (ext == "txt")
    return {chosen == Format::Fountain ? Format::Fountain : Format::PlainText, std::move(path)};
  path += "." + std::string(chosen ? extension(*chosen) : "pdf");
  return {chosen, std::move(path)};
}

std::string_view export_label(Format format) {
  return format == Format::PlainText ? "Text" : filter_name(format);
}

std::expected<FileBytes, std::string> format_bytes(
    Format format, const vorlan_core::script::Script& script,
    const vorlan_layout::typeset::Document* document) {
  switch (format) {
    case Format::FinalDraft:
      return as_bytes(vorlan_formats::fdx::write(script));
    case Format::Word: {
      if (!document) return std::unexpected("Word is written from the laid-out pages");
      const auto pages = vorlan_layout::print::print(*document, script);
      std::vector<vorlan_formats::docx::Font> fonts;
      if (const auto folder = fonts_dir()) fonts = vorlan_formats::docx::read_fonts(*folder);
      return vorlan_formats::docx::write(script, pages, fonts);
    }
    case Format::PlainText:
      return as_bytes(vorlan_formats::text::write(script));
    case Format::Vorlan:
    case Format::Fountain:
    case Format::InPage:
      break;
  }
  return as_bytes(vorlan_formats::fountain::write(script));
}

vorlan_core::script::Script printed(const vorlan_core::script::Script& script) {
  vorlan_core::script::Script copy = script;
  std::erase_if(copy.title_page.fields, [](const auto& f) { return f.hidden; });
  return copy;
}

std::expected<std::string, FileFailure> read_file_start(const std::filesystem::path& path,
                                                        std::size_t bytes) {
  return read_file(path, bytes);
}

ScriptText script_text(std::string_view bytes) {
  if (const auto order = vorlan_formats::utf16::marked_order(bytes))
    return {vorlan_formats::utf16::to_utf8(bytes, *order), false, order};
  if (vorlan_core::utf8::is_valid(bytes)) return {std::string(bytes), false};
  // Text in the code page has few sequences UTF-8 would take for letters, and many it cannot
  // read; a UTF-8 file with a stray byte or two has it the other way round.
  std::size_t letters = 0;
  std::size_t broken = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const auto step = vorlan_core::utf8::step(bytes, at);
    ++(step.valid ? letters : broken);
    at += step.length;
  }
  if (letters > broken) return {vorlan_core::utf8::lossy(bytes), false};
  return {vorlan_formats::windows_1252::to_utf8(bytes), true};
}

namespace {

// Why a Vorlan file cannot be read, as the system says it, before the store tries it.
std::optional<FileFailure> unreadable(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return from_errno(errno, false);
  if (!S_ISREG(st.st_mode)) return kind_failure(st.st_mode);
  if (::access(path.c_str(), R_OK) != 0) return from_errno(errno, false);
  return std::nullopt;
}

// The bytes looked at to tell text from binary data.
constexpr std::size_t kSniffedBytes = 64 * 1024;

// Whether the opening of a file is binary data rather than text in any 8-bit encoding or UTF-8:
// a NUL byte, or more than a few control characters that no text holds. UTF-16 text, which is
// full of NUL bytes, is left to the reader.
bool is_binary(std::string_view start) {
  start = start.substr(0, kSniffedBytes);
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) return false;
  std::size_t controls = 0;
  for (const char c : start) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0) return true;
    // Tab, line ends, vertical tab, form feed, the old end-of-file mark and escape turn up in
    // text now and then.
    const bool texty = (b >= 0x09 && b <= 0x0D) || b == 0x1A || b == 0x1B;
    if (b < 0x20 && !texty) ++controls;
  }
  return controls >= 4 && controls * 50 > start.size();
}

}  // namespace

std::optional<FileFailure> not_a_script(const std::filesystem::path& path, std::string_view start) {
  // Local file headers, or the end record of an empty archive.
  if (start.starts_with("PK\x03\x04") || start.starts_with("PK\x05\x06")) {
    return FileFailure{lower_extension(path) == "fadein" ? FileProblem::ZipFromElsewhere
                                                         : FileProblem::ZipArchive};
  }
  if (start.starts_with("%PDF-")) return FileFailure{FileProblem::PdfFile};
  if (is_binary(start)) return FileFailure{FileProblem::BinaryData};
  return std::nullopt;
}

std::optional<FileFailure> refused_as_script(const std::filesystem::path& path) {
  const auto format = format_of(path);
  if (format && format != Format::Fountain) return std::nullopt;
  const auto start = read_file(path, kSniffedBytes);
  if (!start) return std::nullopt;
  return not_a_script(path, *start);
}

std::expected<ReadDocument, FileFailure> read_serial(const std::filesystem::path& path) {
  const auto format = format_of(path);
  if (format == Format::Vorlan) {
    if (const auto failure = unreadable(path)) return std::unexpected(*failure);
    auto read = vorlan_store::load_serial(path);
    if (!read) return std::unexpected(from_store(read.error(), false));
    return ReadDocument{std::move(*read)};
  }
  if (format == Format::Word) return std::unexpected(FileFailure{FileProblem::WordFile});
  auto bytes = read_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  if (format == Format::FinalDraft) {
    auto script = vorlan_formats::fdx::parse_file(*bytes);
    if (!script) return std::unexpected(FileFailure{FileProblem::BrokenFinalDraft});
    return ReadDocument{{std::move(*script), std::nullopt}};
  }
  if (format == Format::InPage) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
    auto lines = vorlan_formats::inpage::decode_file(std::span(data, bytes->size()));
    if (!lines) return std::unexpected(FileFailure{FileProblem::NoInPageText});
    return ReadDocument{{vorlan_formats::inpage::script(*lines), std::nullopt}};
  }
  // Every other file is read as Fountain, once it is text at all (the open path tells the writer
  // first, before anything of it is read).
  if (auto refused = not_a_script(path, *bytes)) return std::unexpected(*refused);
  auto text = script_text(*bytes);
  return ReadDocument{
      {vorlan_formats::fountain::parse(text.text), std::nullopt}, text.windows_1252, text.utf16};
}

std::expected<void, FileFailure> write_bytes(const std::filesystem::path& path,
                                             const FileBytes& bytes, std::optional<unsigned> mode) {
  if (auto saved = vorlan_formats::docx::save(path, bytes, mode); !saved)
    return std::unexpected(from_errno(saved.error().code, true));
  return {};
}

namespace {

// Whether the file is missing or begins as an SQLite database does.
bool is_database(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;
  std::ifstream in(path, std::ios::binary);
  char head[16] = {};
  in.read(head, sizeof head);
  return in.gcount() == 16 &&
         std::string_view(head, 16) == std::string_view("SQLite format 3\0", 16);
}

}  // namespace

std::expected<void, FileFailure> write_serial(const std::filesystem::path& path,
                                              const vorlan_core::script::Script& script,
                                              const vorlan_store::Serial* serial, bool save_as,
                                              std::optional<vorlan_formats::utf16::Order> utf16) {
  // In the format the name says, as it was read; through a symbolic link, into the file the link
  // names, and the link stays.
  const auto format = format_of(path);
  const std::filesystem::path target = vorlan_formats::docx::named_file(path);
  if (format == Format::Fountain || format == Format::FinalDraft || format == Format::Word) {
    auto bytes = format_bytes(*format, script, nullptr);
    if (!bytes) return std::unexpected(FileFailure{FileProblem::WriteFailed});
    if (utf16 && format == Format::Fountain) {
      const std::string text = vorlan_formats::utf16::from_utf8(
          std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), *utf16);
      return write_bytes(target, FileBytes(text.begin(), text.end()));
    }
    return write_bytes(target, *bytes);
  }
  vorlan_store::WriteOptions options;
  // A text file at a path of no known kind (a Fountain script without an extension, say) becomes
  // a database: the store cannot update it in place, so it is replaced whole. A damaged .vorlan
  // is never replaced without the dialog's say-so.
  options.save_as = save_as || (format != Format::Vorlan && !is_database(target));
  if (auto saved = vorlan_store::save_serial(target, script, serial, options); !saved)
    return std::unexpected(from_store(saved.error(), true, target));
  return {};
}

std::optional<vorlan_store::Serial> store_serial(const App& app) {
  if (!app.serial) return std::nullopt;
  return vorlan_store::Serial{app.serial->before, app.serial->after, app.serial->open_id,
                              app.serial->next_id};
}

}  // namespace vorlan::files
