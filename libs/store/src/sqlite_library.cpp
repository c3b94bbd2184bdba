// The SQLite library, opened the first time the store calls into it: a program that never reads
// or writes a document of its own format (one started with a Fountain script) never loads it,
// and its start binds none of the library's symbols. Every function of the library the store
// calls is defined here and calls the library's own; the definitions are hidden, so the library's
// calls to its own functions, and a program that links the library too, still reach the library.
// A library that cannot be opened makes every open fail, with the loader's words for why as the
// error's text.
#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdarg>
#include <string>
#include <type_traits>

namespace {

// Finds SQLite's functions at run time and forwards the store's calls to them. One table of
// function pointers is filled by opened(), kept for the rest of the process by library(), and
// consulted by the wrappers below, so whichever wrapper is called first pays for the load. call()
// picks between the table's pointer and a fallback that the wrapper supplies. The table is all or
// nothing: a single missing function sends the wrappers to their fallbacks. Adding a function
// takes three matching places: a member here, a find line in opened() and a wrapper.
struct Library {
  std::string error;  // why it is not there; empty when every function was found
  // decltype does not evaluate its operand, so naming the function here takes its exact signature
  // from sqlite3.h without making the program refer to the symbol.
  decltype(&::sqlite3_bind_blob64) bind_blob64 = nullptr;
  decltype(&::sqlite3_bind_int64) bind_int64 = nullptr;
  decltype(&::sqlite3_bind_null) bind_null = nullptr;
  decltype(&::sqlite3_bind_text64) bind_text64 = nullptr;
  decltype(&::sqlite3_bind_zeroblob) bind_zeroblob = nullptr;
  decltype(&::sqlite3_blob_bytes) blob_bytes = nullptr;
  decltype(&::sqlite3_blob_close) blob_close = nullptr;
  decltype(&::sqlite3_blob_open) blob_open = nullptr;
  decltype(&::sqlite3_blob_read) blob_read = nullptr;
  decltype(&::sqlite3_busy_timeout) busy_timeout = nullptr;
  decltype(&::sqlite3_clear_bindings) clear_bindings = nullptr;
  decltype(&::sqlite3_close_v2) close_v2 = nullptr;
  decltype(&::sqlite3_column_blob) column_blob = nullptr;
  decltype(&::sqlite3_column_bytes) column_bytes = nullptr;
  decltype(&::sqlite3_column_int64) column_int64 = nullptr;
  decltype(&::sqlite3_column_name) column_name = nullptr;
  decltype(&::sqlite3_column_text) column_text = nullptr;
  decltype(&::sqlite3_column_type) column_type = nullptr;
  decltype(&::sqlite3_config) config = nullptr;
  decltype(&::sqlite3_db_config) db_config = nullptr;
  decltype(&::sqlite3_db_handle) db_handle = nullptr;
  decltype(&::sqlite3_deserialize) deserialize = nullptr;
  decltype(&::sqlite3_errmsg) errmsg = nullptr;
  decltype(&::sqlite3_errstr) errstr = nullptr;
  decltype(&::sqlite3_exec) exec = nullptr;
  decltype(&::sqlite3_extended_errcode) extended_errcode = nullptr;
  decltype(&::sqlite3_file_control) file_control = nullptr;
  decltype(&::sqlite3_finalize) finalize = nullptr;
  decltype(&::sqlite3_free) free = nullptr;
  decltype(&::sqlite3_get_autocommit) get_autocommit = nullptr;
  decltype(&::sqlite3_last_insert_rowid) last_insert_rowid = nullptr;
  decltype(&::sqlite3_open_v2) open_v2 = nullptr;
  decltype(&::sqlite3_prepare_v2) prepare_v2 = nullptr;
  decltype(&::sqlite3_reset) reset = nullptr;
  decltype(&::sqlite3_serialize) serialize = nullptr;
  decltype(&::sqlite3_step) step = nullptr;

  // Depends on error alone, not on the pointers: after a partly failed lookup many pointers are
  // set, yet none of them may be used.
  bool usable() const { return error.empty(); }
};

constexpr const char* kName = "libsqlite3.so.0";

// Returns a table in either case and reports failure only through its error text, which the
// wrappers later hand out as SQLite's message.
Library opened() {
  Library lib;
  // RTLD_NOW resolves the library's own references here, so a broken one fails at this line and
  // not in the middle of a later call. RTLD_LOCAL keeps its symbols out of the lookups of other
  // loaded objects. The handle is never closed, because the pointers taken from it must stay valid
  // until the process ends.
  void* handle = ::dlopen(kName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its message when read and may return null, so it is called once, kept, and
    // tested before being appended to a string.
    const char* why = ::dlerror();
    lib.error = std::string(kName) + " could not be loaded" + (why ? std::string(": ") + why : "");
    return lib;
  }
  // The member's own type drives the cast: decltype(function) is a reference to a pointer, and the
  // reference has to be stripped before dlsym's void* can be cast to it.
  const auto find = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
    // Only the first missing name is kept, while the later lookups still run. If both
    // sqlite3_deserialize and sqlite3_serialize were absent, the text would be "libsqlite3.so.0
    // has no sqlite3_deserialize", as that one is looked up first.
    if (!function && lib.error.empty()) lib.error = std::string(kName) + " has no " + name;
  };
  // The compiler cannot check that a name belongs to its member. A mismatched pair would load
  // without an error and then call a function through the wrong signature.
  find(lib.bind_blob64, "sqlite3_bind_blob64");
  find(lib.bind_int64, "sqlite3_bind_int64");
  find(lib.bind_null, "sqlite3_bind_null");
  find(lib.bind_text64, "sqlite3_bind_text64");
  find(lib.bind_zeroblob, "sqlite3_bind_zeroblob");
  find(lib.blob_bytes, "sqlite3_blob_bytes");
  find(lib.blob_close, "sqlite3_blob_close");
  find(lib.blob_open, "sqlite3_blob_open");
  find(lib.blob_read, "sqlite3_blob_read");
  find(lib.busy_timeout, "sqlite3_busy_timeout");
  find(lib.clear_bindings, "sqlite3_clear_bindings");
  find(lib.close_v2, "sqlite3_close_v2");
  find(lib.column_blob, "sqlite3_column_blob");
  find(lib.column_bytes, "sqlite3_column_bytes");
  find(lib.column_int64, "sqlite3_column_int64");
  find(lib.column_name, "sqlite3_column_name");
  find(lib.column_text, "sqlite3_column_text");
  find(lib.column_type, "sqlite3_column_type");
  find(lib.config, "sqlite3_config");
  find(lib.db_config, "sqlite3_db_config");
  find(lib.db_handle, "sqlite3_db_handle");
  find(lib.deserialize, "sqlite3_deserialize");
  find(lib.errmsg, "sqlite3_errmsg");
  find(lib.errstr, "sqlite3_errstr");
  find(lib.exec, "sqlite3_exec");
  find(lib.extended_errcode, "sqlite3_extended_errcode");
  find(lib.file_control, "sqlite3_file_control");
  find(lib.finalize, "sqlite3_finalize");
  find(lib.free, "sqlite3_free");
  find(lib.get_autocommit, "sqlite3_get_autocommit");
  find(lib.last_insert_rowid, "sqlite3_last_insert_rowid");
  find(lib.open_v2, "sqlite3_open_v2");
  find(lib.prepare_v2, "sqlite3_prepare_v2");
  find(lib.reset, "sqlite3_reset");
  find(lib.serialize, "sqlite3_serialize");
  find(lib.step, "sqlite3_step");
  return lib;
}

// Opened once for the process, by the first caller; a caller meanwhile waits for it.
const Library& library() {
  // A function-local static is initialised once even when threads race for it. A failed load is
  // kept just the same: there is no second attempt until the process restarts.
  static const Library lib = opened();
  return lib;
}

// The library's function, or `fallback` when there is no library. Only an open can make what the
// other functions take (a connection, a statement, a blob), so without the library they are
// reached only with none.
template <auto Library::*function, class Result, class... Args>
Result call(Result fallback, Args... args) {
  // Result is deduced from the fallback alone, so the fallback must have the function's exact
  // return type. With a plain 0 in place of sqlite3_int64{0}, Result would be int and a row id of
  // 4294967297 would come back as 1.
  const Library& lib = library();
  return lib.usable() ? (lib.*function)(args...) : fallback;
}

}  // namespace

extern "C" {

[[gnu::visibility("hidden")]] int sqlite3_open_v2(const char* filename, sqlite3** db, int flags,
                                                  const char* vfs) {
  // A caller may look at the connection after a failed open, to ask for the message or to close
  // it, so it must not be left holding whatever was there before.
  if (!library().usable() && db) *db = nullptr;
  return call<&Library::open_v2>(SQLITE_CANTOPEN, filename, db, flags, vfs);
}

[[gnu::visibility("hidden")]] const char* sqlite3_errstr(int rc) {
  // Without the library the code is ignored and the load error is returned for any rc. The pointer
  // stays valid because the string lives in the static table.
  const Library& lib = library();
  return lib.usable() ? lib.errstr(rc) : lib.error.c_str();
}

[[gnu::visibility("hidden")]] const char* sqlite3_errmsg(sqlite3* db) {
  // This cannot go through call() with a fixed fallback, since the fallback is the load error
  // itself. It works with a null connection, which is what a failed sqlite3_open_v2 leaves.
  const Library& lib = library();
  return lib.usable() ? lib.errmsg(db) : lib.error.c_str();
}

// The options the store sets take one int.
[[gnu::visibility("hidden")]] int sqlite3_config(int option, ...) {
  // A variadic argument list cannot be passed on to another variadic function, so the value is
  // read out here and given again as an ordinary int.
  va_list args;
  va_start(args, option);
  const int value = va_arg(args, int);
  va_end(args);
  // Other options take pointers or several arguments, which the single int read above would not
  // carry. Letting another option through needs its argument types handled here first.
  if (option != SQLITE_CONFIG_MEMSTATUS) return SQLITE_MISUSE;
  return call<&Library::config>(SQLITE_MISUSE, option, value);
}

// The connection's switches: an int to set (or -1 to leave) and where to write the setting.
[[gnu::visibility("hidden")]] int sqlite3_db_config(sqlite3* db, int option, ...) {
  // These two take other arguments than an int and an int*: a name for the first, a buffer with
  // two sizes for the second. They are turned away before anything is read from the list.
  if (option == SQLITE_DBCONFIG_MAINDBNAME || option == SQLITE_DBCONFIG_LOOKASIDE)
    return SQLITE_MISUSE;
  va_list args;
  va_start(args, option);
  const int value = va_arg(args, int);
  // The order of the two va_arg reads must match the order in which callers pass them: the value
  // first, then the place for the resulting setting.
  int* const setting = va_arg(args, int*);
  va_end(args);
  return call<&Library::db_config>(SQLITE_MISUSE, db, option, value, setting);
}

[[gnu::visibility("hidden")]] void sqlite3_free(void* p) {
  // Written out because call() needs a fallback value and void has none. Without the library
  // nothing can have been allocated by it, so there is nothing to release.
  if (library().usable()) library().free(p);
}

[[gnu::visibility("hidden")]] int sqlite3_close_v2(sqlite3* db) {
  // Cleanup calls fall back to SQLITE_OK, here as in finalize, reset, clear_bindings and
  // blob_close, so that tidying up after a failed open does not raise a second error.
  return call<&Library::close_v2>(SQLITE_OK, db);
}

[[gnu::visibility("hidden")]] int sqlite3_busy_timeout(sqlite3* db, int ms) {
  return call<&Library::busy_timeout>(SQLITE_MISUSE, db, ms);
}

[[gnu::visibility("hidden")]] int sqlite3_exec(sqlite3* db, const char* sql,
                                               int (*callback)(void*, int, char**, char**),
                                               void* context, char** error) {
  // The fallback leaves *error unwritten, so a caller that reads it should set it to null
  // beforehand.
  return call<&Library::exec>(SQLITE_MISUSE, db, sql, callback, context, error);
}

[[gnu::visibility("hidden")]] int sqlite3_extended_errcode(sqlite3* db) {
  return call<&Library::extended_errcode>(SQLITE_MISUSE, db);
}

[[gnu::visibility("hidden")]] int sqlite3_file_control(sqlite3* db, const char* schema, int op,
                                                       void* argument) {
  return call<&Library::file_control>(SQLITE_MISUSE, db, schema, op, argument);
}

[[gnu::visibility("hidden")]] int sqlite3_get_autocommit(sqlite3* db) {
  // 1 means autocommit is on, that is, no transaction is open, so a caller that rolls back only
  // when this is 0 finds nothing to undo.
  return call<&Library::get_autocommit>(1, db);
}

[[gnu::visibility("hidden")]] sqlite3_int64 sqlite3_last_insert_rowid(sqlite3* db) {
  return call<&Library::last_insert_rowid>(sqlite3_int64{0}, db);
}

[[gnu::visibility("hidden")]] unsigned char* sqlite3_serialize(sqlite3* db, const char* schema,
                                                               sqlite3_int64* size,
                                                               unsigned int flags) {
  // The fallback does not write *size; the null result has to be checked before the size is used.
  return call<&Library::serialize>(static_cast<unsigned char*>(nullptr), db, schema, size, flags);
}

[[gnu::visibility("hidden")]] int sqlite3_deserialize(sqlite3* db, const char* schema,
                                                      unsigned char* data, sqlite3_int64 size,
                                                      sqlite3_int64 buffer, unsigned flags) {
  // The fallback neither reads nor frees data, whatever flags says about who owns it.
  return call<&Library::deserialize>(SQLITE_MISUSE, db, schema, data, size, buffer, flags);
}

[[gnu::visibility("hidden")]] int sqlite3_prepare_v2(sqlite3* db, const char* sql, int bytes,
                                                     sqlite3_stmt** statement, const char** tail) {
  // Unlike the two open functions, this does not clear *statement on the fallback path, so the
  // caller's pointer should start as null, as ImageInsert's does.
  return call<&Library::prepare_v2>(SQLITE_MISUSE, db, sql, bytes, statement, tail);
}

[[gnu::visibility("hidden")]] sqlite3* sqlite3_db_handle(sqlite3_stmt* statement) {
  return call<&Library::db_handle>(static_cast<sqlite3*>(nullptr), statement);
}

[[gnu::visibility("hidden")]] int sqlite3_step(sqlite3_stmt* statement) {
  // SQLITE_MISUSE is neither SQLITE_ROW nor SQLITE_DONE, so a loop over rows ends in an error and
  // does not mistake a missing library for an empty result.
  return call<&Library::step>(SQLITE_MISUSE, statement);
}

[[gnu::visibility("hidden")]] int sqlite3_reset(sqlite3_stmt* statement) {
  return call<&Library::reset>(SQLITE_OK, statement);
}

[[gnu::visibility("hidden")]] int sqlite3_finalize(sqlite3_stmt* statement) {
  return call<&Library::finalize>(SQLITE_OK, statement);
}

[[gnu::visibility("hidden")]] int sqlite3_clear_bindings(sqlite3_stmt* statement) {
  return call<&Library::clear_bindings>(SQLITE_OK, statement);
}

[[gnu::visibility("hidden")]] int sqlite3_bind_blob64(sqlite3_stmt* statement, int at,
                                                      const void* data, sqlite3_uint64 bytes,
                                                      void (*release)(void*)) {
  // The fallback does not run release. Binds made with SQLITE_STATIC, like those of the episode
  // images, have nothing to release.
  return call<&Library::bind_blob64>(SQLITE_MISUSE, statement, at, data, bytes, release);
}

[[gnu::visibility("hidden")]] int sqlite3_bind_int64(sqlite3_stmt* statement, int at,
                                                     sqlite3_int64 value) {
  return call<&Library::bind_int64>(SQLITE_MISUSE, statement, at, value);
}

[[gnu::visibility("hidden")]] int sqlite3_bind_null(sqlite3_stmt* statement, int at) {
  return call<&Library::bind_null>(SQLITE_MISUSE, statement, at);
}

[[gnu::visibility("hidden")]] int sqlite3_bind_text64(sqlite3_stmt* statement, int at,
                                                      const char* text, sqlite3_uint64 bytes,
                                                      void (*release)(void*),
                                                      unsigned char encoding) {
  return call<&Library::bind_text64>(SQLITE_MISUSE, statement, at, text, bytes, release, encoding);
}

[[gnu::visibility("hidden")]] int sqlite3_bind_zeroblob(sqlite3_stmt* statement, int at,
                                                        int bytes) {
  return call<&Library::bind_zeroblob>(SQLITE_MISUSE, statement, at, bytes);
}

[[gnu::visibility("hidden")]] const void* sqlite3_column_blob(sqlite3_stmt* statement, int column) {
  return call<&Library::column_blob>(static_cast<const void*>(nullptr), statement, column);
}

[[gnu::visibility("hidden")]] int sqlite3_column_bytes(sqlite3_stmt* statement, int column) {
  return call<&Library::column_bytes>(0, statement, column);
}

[[gnu::visibility("hidden")]] sqlite3_int64 sqlite3_column_int64(sqlite3_stmt* statement,
                                                                 int column) {
  return call<&Library::column_int64>(sqlite3_int64{0}, statement, column);
}

[[gnu::visibility("hidden")]] const char* sqlite3_column_name(sqlite3_stmt* statement, int column) {
  return call<&Library::column_name>(static_cast<const char*>(nullptr), statement, column);
}

[[gnu::visibility("hidden")]] const unsigned char* sqlite3_column_text(sqlite3_stmt* statement,
                                                                       int column) {
  return call<&Library::column_text>(static_cast<const unsigned char*>(nullptr), statement, column);
}

[[gnu::visibility("hidden")]] int sqlite3_column_type(sqlite3_stmt* statement, int column) {
  // SQLITE_NULL agrees with the other column fallbacks: a null pointer from column_blob and
  // column_text, and a length of 0 from column_bytes.
  return call<&Library::column_type>(SQLITE_NULL, statement, column);
}

[[gnu::visibility("hidden")]] int sqlite3_blob_open(sqlite3* db, const char* schema,
                                                    const char* table, const char* column,
                                                    sqlite3_int64 row, int flags,
                                                    sqlite3_blob** blob) {
  // Cleared for the same reason as the connection in sqlite3_open_v2: a later sqlite3_blob_close
  // then gets null and not a stale handle.
  if (!library().usable() && blob) *blob = nullptr;
  return call<&Library::blob_open>(SQLITE_MISUSE, db, schema, table, column, row, flags, blob);
}

[[gnu::visibility("hidden")]] int sqlite3_blob_bytes(sqlite3_blob* blob) {
  return call<&Library::blob_bytes>(0, blob);
}

[[gnu::visibility("hidden")]] int sqlite3_blob_read(sqlite3_blob* blob, void* into, int bytes,
                                                    int offset) {
  // On the fallback path the buffer is left as it was, so its contents mean something only after
  // SQLITE_OK.
  return call<&Library::blob_read>(SQLITE_MISUSE, blob, into, bytes, offset);
}

[[gnu::visibility("hidden")]] int sqlite3_blob_close(sqlite3_blob* blob) {
  return call<&Library::blob_close>(SQLITE_OK, blob);
}

}  // extern "C"
