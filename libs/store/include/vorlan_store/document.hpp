#pragma once
// The document file: opening it for writing (creating and upgrading its
// tables) or for reading (an existing document only), and the clock.
#include <vorlan_store/database.hpp>

#include <vorlan_core/script.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace vorlan_store {

// Opens the file for writing, creating it when missing, and brings its schema
// up to date in one transaction. An existing file must be a document in a
// format this version reads: anything else is refused and left untouched.
// The path is made absolute and never read as a URI.
[[nodiscard]] Result<Connection> open(const std::filesystem::path& path);
// Opens an existing document (read-write, else read-only) without changing
// it; NotAScript when the file is missing or lacks `meta` or `blocks`.
[[nodiscard]] Result<Connection> open_existing(const std::filesystem::path& path);

// Whether `table` has a column named `column`; false for a missing table.
[[nodiscard]] Result<bool> has_column(const Connection& db, std::string_view table,
                                      std::string_view column);
[[nodiscard]] Result<bool> table_exists(const Connection& db, std::string_view table);

// Whole seconds since 1970-01-01 00:00 UTC; 0 for instants before it.
std::int64_t unix_seconds(std::chrono::system_clock::time_point at);
std::int64_t now();

// The open episode's script of a document, without the rest of a serial.
[[nodiscard]] Result<vorlan_core::script::Script> load(const std::filesystem::path& path);

}  // namespace vorlan_store
