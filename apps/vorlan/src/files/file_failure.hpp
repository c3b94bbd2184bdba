#pragma once
// Why a file was not read or written, said in the writer's words in either language. What a
// library or the system said stays out of the notice: it names neither the file nor what was
// left as it was, and it is English only.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <vorlan_formats/utf16.hpp>
#include <vorlan_pdf/error.hpp>
#include <vorlan_store/error.hpp>
#include <vorlan_store/serial.hpp>

namespace vorlan::files {

enum class FileProblem : std::uint8_t {
  NoSuchFile,
  NotReadable,  // this account may not read it
  NotWritable,  // this account may not write there
  NoFolder,     // the folder to write in is not there
  Folder,
  Pipe,
  Device,
  NotRegular,
  TooLarge,
  Damaged,     // a Vorlan file whose content is broken
  NotVorlan,   // a file with the Vorlan extension that holds no Vorlan script
  Unfinished,  // a Vorlan file cut short, or still being written
  InUse,       // another program holds the file
  Newer,       // made by a later version
  BrokenFinalDraft,
  NoInPageText,
  WordFile,
  ZipFromElsewhere,  // a .fadein file: a zip whose Final Draft export opens
  ZipArchive,
  PdfFile,
  BinaryData,  // neither text nor a document
  DiskFull,
  ReadOnlyDisk,
  ReadOnlyFile,  // the file may only be read, on a disk that may be written
  ReadFailed,    // the disk gave an error while reading
  WriteFailed,   // the disk gave an error while writing
};

struct FileFailure {
  FileProblem problem = FileProblem::ReadFailed;
  friend bool operator==(const FileFailure&, const FileFailure&) = default;
};

// A document as it was read, and whether its text was read as Windows-1252 or as UTF-16.
struct ReadDocument : vorlan_store::Document {
  bool windows_1252 = false;
  std::optional<vorlan_formats::utf16::Order> utf16 = std::nullopt;
};

// The problem behind a system error number met while reading (`writing` false) or writing.
FileFailure from_errno(int error, bool writing);
// The problem behind a store error, met while reading or writing a Vorlan file.
FileFailure from_store(const vorlan_store::StoreError& error, bool writing);
// The same, for the file at `file`: the store says only that the file could not be written,
// which is a read-only disk only when its file system is mounted so.
FileFailure from_store(const vorlan_store::StoreError& error, bool writing,
                       const std::filesystem::path& file);

// Why a finished export's bytes were not written, in the writer's words: the system's reason
// when it gave one, else the writer's own text.
std::string export_failure_text(const vorlan_pdf::PdfError& error, bool urdu);
// A file's name as the writer is shown it: its last part, any bytes not UTF-8 replaced.
std::string display_name(const std::filesystem::path& path);
// "“NAME”": a file's name as a notice quotes it, in either language.
std::string quoted_name(const std::filesystem::path& file);
// "“NAME” — " and the reason, for a notice that names the file it could not write.
std::string named_failure(const std::filesystem::path& file, std::string_view reason);
// The same with the reason a finished export's bytes were not written.
std::string named_export_failure(const std::filesystem::path& file,
                                 const vorlan_pdf::PdfError& error, bool urdu);

// Why a saved version of the document at `file` could not be read for a comparison or a
// restore, as it follows "Couldn’t open that file: ": one damaged in the file is named with the
// file; any other reason as failure_text says it.
std::string version_failure_text(const std::filesystem::path& file,
                                 const vorlan_store::StoreError& error, bool urdu);

// The reason, as it follows "Couldn’t open “name”: " or "Couldn’t save: " in the interface
// language. A reason about the file's content says that the file was left as it was.
std::string failure_text(FileFailure failure, bool urdu);

}  // namespace vorlan::files
