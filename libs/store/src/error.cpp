/*
 * Turns a StoreError into message text and into a coarse Cause, both read from the variant in
 * error.value; only its SQLite alternative gives a Cause other than Other.
 */
#include <vorlan_store/error.hpp>

#include <fmt/format.h>
#include <sqlite3.h>

namespace vorlan_store {

std::string message(const StoreError& error) {
  struct Text {
    std::string operator()(const StoreError::Sqlite& e) const { return e.detail; }
    std::string operator()(const StoreError::NewerFormat& e) const {
      return fmt::format("this file was made by a newer version of Vorlan (format {})", e.format);
    }
    std::string operator()(const StoreError::NotAScript&) const {
      return "this is not a Vorlan script";
    }
  };
  // Text needs a call operator for each alternative, or the visit does not compile.
  return std::visit(Text{}, error.value);
}

Cause cause(const StoreError& error) {
  const auto* sqlite = std::get_if<StoreError::Sqlite>(&error.value);
  if (!sqlite) return Cause::Other;
  // The low byte is the primary result code, so extended codes join their family:
  // SQLITE_IOERR_FSYNC is 1034, and 1034 & 0xff is 10, SQLITE_IOERR, which gives Cause::Io.
  switch (sqlite->code & 0xff) {
    case SQLITE_CORRUPT:
      return Cause::Damaged;
    case SQLITE_NOTADB:
      return Cause::NotDatabase;
    case SQLITE_ERROR:
      return Cause::Query;
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
    case SQLITE_RANGE:
    case SQLITE_DONE:
      return Cause::Mismatch;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Cause::Busy;
    case SQLITE_FULL:
      return Cause::Full;
    case SQLITE_READONLY:
      return Cause::ReadOnly;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return Cause::Denied;
    case SQLITE_TOOBIG:
      return Cause::TooBig;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
      return Cause::Io;
    default:
      return Cause::Other;
  }
}

}  // namespace vorlan_store
