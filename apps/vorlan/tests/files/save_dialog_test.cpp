// A save to a path picked in a save dialog replaces whatever file stands there; a plain save
// never writes into a file that is not one of our documents.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <vorlan_store/serial.hpp>

#include "../support/app_support.hpp"
#include "app/message.hpp"
#include "files/files.hpp"

namespace vorlan {
namespace {

void make_foreign_database(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE photos(id INTEGER); INSERT INTO photos VALUES(7);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

TEST(SaveDialog, ReplacesAnotherProgramsDatabaseWhileAPlainSaveRefusesIt) {
  test::TempDir dir;
  const auto file = dir.path / "album.vorlan";
  make_foreign_database(file);
  const auto before = test::read_file(file);
  auto b = test::boot_app();
  App& app = b->app;
  app.editor.script.blocks.back().text = "A line worth keeping.";

  EXPECT_FALSE(files::write_to(app, file));
  EXPECT_EQ(test::read_file(file), before);

  app.update(Message::save_for_pending(SaveForPending{std::nullopt, file}));
  const auto loaded = vorlan_store::load_serial(file);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->script.blocks.back().text, "A line worth keeping.");
  ASSERT_TRUE(app.path.has_value());
  EXPECT_EQ(*app.path, file);
}

}  // namespace
}  // namespace vorlan
