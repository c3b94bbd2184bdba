/*
 * Builds the SQL that creates a document's tables, drawing on the single list kTables so that
 * files and images share their column definitions.
 */
#include "schema.hpp"

#include <algorithm>

namespace vorlan_store::detail {

namespace {
std::string creates(std::string_view head, std::size_t count) {
  std::string sql;
  // A count of kScriptTableCount stops before the last two tables, `snapshots` and `episodes`.
  for (std::size_t i = 0; i < count; ++i) {
    sql.append(head).append(kTables[i].name).append(" ").append(kTables[i].columns).append(";\n");
  }
  return sql;
}
}  // namespace

std::string file_tables() {
  return creates("CREATE TABLE IF NOT EXISTS ", std::size(kTables));
}

std::string file_tables_missing(std::span<const std::string> present) {
  std::string sql;
  for (const Table& table : kTables) {
    if (std::ranges::find(present, table.name) != present.end()) continue;
    sql.append("CREATE TABLE IF NOT EXISTS ")
        .append(table.name)
        .append(" ")
        .append(table.columns)
        .append(";\n");
  }
  return sql;
}

std::string fresh_file_pragmas(std::uint64_t bytes) {
  return "PRAGMA page_size = " + std::to_string(page_size_for(bytes)) + ";\n" +
         std::string(kFreshFilePragmas);
}

std::string image_schema() {
  return creates("CREATE TABLE ", kScriptTableCount);
}

}  // namespace vorlan_store::detail
