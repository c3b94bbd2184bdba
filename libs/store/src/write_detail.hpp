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

[[nodiscard]] Result<void> write_script(const Connection& db,
                                        const vorlan_core::script::Script& script,
                                        std::int64_t saved_at, Budget& budget,
                                        RowWrites how = RowWrites::Whole);

}  // namespace vorlan_store::detail
