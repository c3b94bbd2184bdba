/*
 * Sorts system error numbers, store errors and PDF write errors into one FileProblem, then turns
 * that into a sentence in English or Urdu. The from_errno and from_store functions do the sorting,
 * and failure_text is the one place where a problem becomes words; the other functions choose
 * between the two steps or put a file's name before the reason. Nothing is kept between calls. The
 * `writing` flag matters throughout, because the same cause is told differently for a read and for
 * a save.
 */
#include "files/file_failure.hpp"

#include <sys/statvfs.h>

#include <vorlan_core/utf8.hpp>

#include <cerrno>

#include "interface/strings/view_strings.hpp"

namespace vorlan::files {

// The number must be taken from errno before another call can change it. A missing path means the
// file itself when reading, but the folder to write in when writing. Numbers not listed end as a
// general read or write failure.
FileFailure from_errno(int error, bool writing) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return {writing ? FileProblem::NoFolder : FileProblem::NoSuchFile};
    case EACCES:
    case EPERM:
      return {writing ? FileProblem::NotWritable : FileProblem::NotReadable};
    case EISDIR:
      return {FileProblem::Folder};
    case ENOSPC:
    // A used-up quota is told as a full disk.
    case EDQUOT:
      return {FileProblem::DiskFull};
    case EROFS:
      return {FileProblem::ReadOnlyDisk};
    case ETXTBSY:
    case EBUSY:
      return {FileProblem::InUse};
    case EFBIG:  // written: more than the account or the disk takes in one file
      return {writing ? FileProblem::WriteFailed : FileProblem::TooLarge};
    default:
      return {writing ? FileProblem::WriteFailed : FileProblem::ReadFailed};
  }
}

FileFailure from_store(const vorlan_store::StoreError& error, bool writing) {
  using vorlan_store::Cause;
  // These two kinds are tested by type first, so they are settled before the broader cause is
  // looked at.
  if (error.is<vorlan_store::StoreError::NewerFormat>()) return {FileProblem::Newer};
  if (error.is<vorlan_store::StoreError::NotAScript>()) return {FileProblem::NotVorlan};
  switch (vorlan_store::cause(error)) {
    case Cause::Damaged:
      return {FileProblem::Damaged};
    case Cause::NotDatabase:
      return {FileProblem::NotVorlan};
    // A query the file cannot answer ("no such table") is a database of something else.
    case Cause::Query:
      return {writing ? FileProblem::WriteFailed : FileProblem::NotVorlan};
    case Cause::Mismatch:
      return {FileProblem::Unfinished};
    case Cause::Busy:
      return {FileProblem::InUse};
    case Cause::Full:
      return {FileProblem::DiskFull};
    case Cause::ReadOnly:
      return {FileProblem::ReadOnlyDisk};
    case Cause::Denied:
      return {writing ? FileProblem::NotWritable : FileProblem::NotReadable};
    case Cause::TooBig:
      return {FileProblem::TooLarge};
    // Both leave the switch for the general failure below. With no default here, a compiler that
    // checks enum switches can point out a cause added later.
    case Cause::Io:
    case Cause::Other:
      break;
  }
  return {writing ? FileProblem::WriteFailed : FileProblem::ReadFailed};
}

FileFailure from_store(const vorlan_store::StoreError& error, bool writing,
                       const std::filesystem::path& file) {
  const FileFailure failure = from_store(error, writing);
  // Only a read-only disk needs a second look; every other problem is passed on as it was found.
  if (failure.problem != FileProblem::ReadOnlyDisk) return failure;
  struct statvfs disk {};
  // The folder is asked about, not the file, so the file need not exist. A bare "script.vorlan"
  // has no parent path, and "." stands for the current folder.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  // Only a file system that answers and is not mounted read-only moves the blame to the file. If
  // statvfs fails, the first finding stands.
  if (::statvfs(folder.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) == 0)
    return {FileProblem::ReadOnlyFile};
  return failure;
}

std::string export_failure_text(const vorlan_pdf::PdfError& error, bool urdu) {
  const auto* write = std::get_if<vorlan_pdf::PdfError::Write>(&error.value);
  // Only a write error with a system number can be sorted: ENOSPC becomes the full-disk text. A
  // code of 0 means no number was given, so the library's own message is used, as for the other
  // kinds of PDF error.
  if (!write || write->code == 0) return vorlan_pdf::message(error);
  return failure_text(from_errno(write->code, true), urdu);
}

// "/home/a/draft.vorlan" gives "draft.vorlan"; a path ending in a slash has no last part and gives
// an empty name.
std::string display_name(const std::filesystem::path& path) {
  return vorlan_core::utf8::lossy(path.filename().string());
}

std::string quoted_name(const std::filesystem::path& file) {
  return "“" + display_name(file) + "”";
}

std::string named_failure(const std::filesystem::path& file, std::string_view reason) {
  return quoted_name(file) + " — " + std::string(reason);
}

std::string named_export_failure(const std::filesystem::path& file,
                                 const vorlan_pdf::PdfError& error, bool urdu) {
  return named_failure(file, export_failure_text(error, urdu));
}

std::string version_failure_text(const std::filesystem::path& file,
                                 const vorlan_store::StoreError& error, bool urdu) {
  const FileFailure failure = from_store(error, false);
  // Damage gets a text of its own, since here it concerns a saved version and not the whole
  // document.
  if (failure.problem != FileProblem::Damaged) return failure_text(failure, urdu);
  return named_failure(file, i18n::view_strings_for(urdu).files.damaged_version);
}

std::string failure_text(FileFailure failure, bool urdu) {
  const auto& s = i18n::view_strings_for(urdu).files;
  switch (failure.problem) {
    case FileProblem::NoSuchFile:
      return std::string(s.no_such_file);
    case FileProblem::NotReadable:
      return std::string(s.not_readable);
    case FileProblem::NotWritable:
      return std::string(s.not_writable);
    case FileProblem::NoFolder:
      return std::string(s.no_folder);
    case FileProblem::Folder:
      return std::string(s.folder);
    case FileProblem::Pipe:
      return std::string(s.pipe);
    case FileProblem::Device:
      return std::string(s.device);
    case FileProblem::NotRegular:
      return std::string(s.not_regular);
    case FileProblem::TooLarge:
      return std::string(s.too_large);
    case FileProblem::Damaged:
      return std::string(s.damaged);
    case FileProblem::NotVorlan:
      return std::string(s.not_vorlan);
    case FileProblem::Unfinished:
      return std::string(s.unfinished);
    case FileProblem::InUse:
      return std::string(s.in_use);
    case FileProblem::Newer:
      return std::string(s.newer);
    case FileProblem::BrokenFinalDraft:
      return std::string(s.broken_final_draft);
    case FileProblem::NoInPageText:
      return std::string(s.no_inpage_text);
    case FileProblem::WordFile:
      return std::string(s.word_file);
    case FileProblem::ZipFromElsewhere:
      return std::string(s.zip_from_elsewhere);
    case FileProblem::ZipArchive:
      return std::string(s.zip_archive);
    case FileProblem::PdfFile:
      return std::string(s.pdf_file);
    case FileProblem::BinaryData:
      return std::string(s.binary_file);
    case FileProblem::DiskFull:
      return std::string(s.disk_full);
    case FileProblem::ReadOnlyDisk:
      return std::string(s.read_only_disk);
    case FileProblem::ReadOnlyFile:
      return std::string(s.read_only_file);
    case FileProblem::ReadFailed:
      return std::string(s.read_failed);
    case FileProblem::WriteFailed:
      return std::string(s.write_failed);
  }
  // Reached only by a value that is none of the enumerators; without it the function could end
  // with no return value, which is undefined.
  return std::string(s.read_failed);
}

}  // namespace vorlan::files
