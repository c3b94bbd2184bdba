#pragma once
// What the writers of files, images and versions share: the statement budget
// that lets tests fail a write halfway, and the counted writer.
#include <vorlan_store/write.hpp>

namespace vorlan_store::detail {

// Counts statements down to an injected failure; unlimited without one.
class Budget {
 public:
  explicit Budget(std::optional<std::size_t> left) : left_(left) {}
  [[nodiscard]] Result<void> spend();
  [[nodiscard]] Result<void> run(Statement& statement) {
    if (auto ok = spend(); !ok) return ok;
    return statement.run();
  }
  [[nodiscard]] Result<void> exec(const Connection& db, std::string_view sql) {
    if (auto ok = spend(); !ok) return ok;
    return db.exec(sql);
  }
  [[nodiscard]] Result<void> commit(Transaction& transaction);

 private:
  std::optional<std::size_t> left_;
};

// How a write puts the rows of the script tables: `Whole` deletes every row and writes the script
// again (a new file or image, where the tables are empty); `Changes` writes only the rows that
// differ from those the tables hold (a document saved in place), leaving the others as they are,
// so that a save after a small edit changes a few pages. Both end with the same rows.
enum class RowWrites : std::uint8_t { Whole, Changes };

// The bytes of the script's blocks' text: about what writing it puts in a file or an image.
std::uint64_t text_bytes(const vorlan_core::script::Script& script);

// `tables_digest`, where given: set, for a write of `Changes`, to the digest of the script tables
// as the write left them, made from the rows it put (rows_digest goes on from there), so that the
// save need not read the tables back; left as it was for a write of the whole tables.
[[nodiscard]] Result<void> write_script(const Connection& db,
                                        const vorlan_core::script::Script& script,
                                        std::int64_t saved_at, Budget& budget,
                                        RowWrites how = RowWrites::Whole,
                                        std::optional<std::uint64_t>* tables_digest = nullptr);

// What a save of a file records of what it wrote, so that a read can tell a file whose pages come
// from two saves (written over in place by another program that stopped part-way: tables that
// each read, whose rows no save wrote together) from one another program changed through SQLite
// since. In `meta`, last of all and in the same transaction: `rows_digest` of what the save
// left, and the header's change counter as the write's commit leaves it (every write of ours
// renews it, a version kept included). In the header, beside that counter, the tag of the
// digest (the database's user version), so that a header and a `meta` of two saves disagree.
inline constexpr std::string_view kRowsDigestKey = "script_rows";
inline constexpr std::string_view kRowsCommitKey = "script_rows_commit";
// A digest of every row of the script tables and of `meta` but the two keys above and the time of
// the save, each table in the order of its key: two states of the file with the same rows have the
// same digest, whatever pages hold them. Never 0. `tables`: the digest of the script tables as
// write_script made it from the rows it put; then only `meta` is read.
[[nodiscard]] Result<std::int64_t> rows_digest(const Connection& db,
                                               std::optional<std::uint64_t> tables = std::nullopt);
// The header's tag of a digest: never 0, which a file of another writer has.
std::int32_t digest_tag(std::int64_t digest);
// The change counter in the header of the main file of `db` (bytes 24 to 27, big-endian), as the
// file holds it, read without a descriptor of its own: 0 for an empty file, none when it cannot be
// read.
std::optional<std::uint32_t> change_counter(const Connection& db);

}  // namespace vorlan_store::detail
