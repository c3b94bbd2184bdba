// A save over a document in place writes only the rows that differ from those the file holds;
// what it leaves must be exactly what a new file of the same script would hold.
#include <vorlan_store/serial.hpp>

#include "fixtures.hpp"

#include <vorlan_store/document.hpp>
#include <vorlan_store/image.hpp>

#include <functional>

namespace vorlan_store {
namespace {

using testing::Raw;
using testing::TempDir;
using vorlan_core::script::Block;
using vorlan_core::script::ElementKind;
using vorlan_core::script::Script;

constexpr std::int64_t kAt = 1700000000;

StoredEpisode episode(std::int64_t id, std::string_view title) {
  auto image = episode_bytes(testing::rich_script(title), {.at = kAt});
  EXPECT_TRUE(image.has_value());
  return StoredEpisode::make(id, std::move(*image));
}

// Every row of every table but the versions, each value with its storage class, in key order.
std::string dump(const std::filesystem::path& path) {
  const std::pair<const char*, const char*> tables[] = {
      {"meta", "key"},          {"title", "pos"},
      {"blocks", "pos"},        {"notes", "pos"},
      {"tags", "pos"},          {"bookmarks", "pos"},
      {"story_days", "pos"},    {"revisions", "pos"},
      {"scene_numbers", "pos"}, {"page_locks", "pos"},
      {"comments", "pos, ord"}, {"alternates", "pos, ord"},
      {"profiles", "pos"},      {"vocabulary", "rtl, keyword"},
      {"writing", "day"},       {"writing_hours", "day, hour"},
      {"episodes", "pos"},
  };
  Raw raw(path);
  std::string out;
  for (const auto& [table, key] : tables) {
    // Each column quoted, which tells text from a blob and an integer from either.
    const std::string columns =
        raw.rows(std::string("SELECT group_concat('quote(' || name || ')', ' || ''|'' || ') "
                             "FROM pragma_table_info('") +
                 table + "')");
    // The header's change counter that a save notes differs with the file's history.
    const std::string which =
        std::string_view(table) == "meta" ? " WHERE key <> 'script_rows_commit'" : "";
    out += std::string(table) + ": " +
           raw.rows("SELECT " + columns + " FROM " + table + which + " ORDER BY " + key) + "\n";
  }
  return out;
}

Script long_script(std::size_t blocks) {
  Script s = testing::rich_script("Long");
  while (s.blocks.size() < blocks)
    s.blocks.push_back(Block::make(ElementKind::Action,
                                   "Line " + std::to_string(s.blocks.size()) + " of the action."));
  return s;
}

// Each step changes the open script or the serial; after each, the file saved in place reads
// back as saved and holds row for row what a new file would.
TEST(Resave, ReadsBackAsSavedAndHoldsTheRowsOfANewFile) {
  TempDir dir;
  const auto path = dir.file("season.vorlan");
  Script script = long_script(60);
  Serial serial;
  serial.before = {episode(1, "One"), episode(2, "Two")};
  serial.after = {episode(4, "Four"), episode(5, "Five")};
  serial.open_id = 3;
  serial.next_id = 6;

  struct Step {
    const char* name;
    std::function<void()> change;
    // What the file then holds where it is not the script as given.
    std::function<void()> as_stored = [] {};
  };
  const Step steps[] = {
      {"saved again unchanged", [] {}},
      {"edits in several places",
       [&] {
         script.blocks[1].text += " And thunder.";
         script.blocks[1].comments.pop_back();
         script.blocks[1].comments[0].resolved = true;
         script.blocks[0].note.clear();
         script.blocks[0].tag.reset();
         script.blocks[4].alternates.pop_back();
         script.blocks[30].note = "A new note";
         script.blocks[59].bookmark = true;
         script.title_page.fields[0].size.reset();
         script.profiles[1].voice = "voice-2";
         script.writing[1].hours[3] = 40;
         script.vocabulary.set(false, vorlan_core::lang::Keyword::Interior, "IN");
       }},
      {"episodes edited, added, removed and moved",
       [&] {
         serial.before[0] = episode(1, "One, rewritten");
         serial.after[1] = episode(5, "Five, rewritten");
         serial.after.push_back(episode(6, "Six"));
         serial.before.erase(serial.before.begin() + 1);                    // episode 2 is cut
         std::swap(serial.after[0], serial.after[1]);                       // 5 before 4
         serial.before.insert(serial.before.begin(), serial.after.back());  // 6 first
         serial.after.pop_back();
         serial.next_id = 7;
       }},
      {"blocks added at the start and cut from the middle, which moves the rest",
       [&] {
         script.blocks.insert(script.blocks.begin(), Block::make(ElementKind::Shot, "WIDE"));
         script.blocks.erase(script.blocks.begin() + 20, script.blocks.begin() + 25);
       }},
      {"a writing day twice, the later entry kept",
       [&] {
         auto again = script.writing[0];
         again.finish = 999;
         again.hours[0] = 7;
         script.writing.push_back(again);
       },
       [&] {
         script.writing.front() = script.writing.back();
         script.writing.pop_back();
       }},
      {"lists emptied and a title field dropped",
       [&] {
         script.profiles.clear();
         script.vocabulary = {};
         script.writing.clear();
         script.title_page.fields.pop_back();
       }},
      {"nothing left but one episode",
       [&] {
         script.blocks.clear();
         serial.before.clear();
         serial.after.clear();
       }},
      {"a long script again", [&] { script = long_script(90); }},
  };

  ASSERT_TRUE(save_serial(path, script, &serial, {.at = kAt}).has_value());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    ASSERT_TRUE(save_serial(path, script, &serial, {.at = kAt}).has_value());
    step.as_stored();
    auto back = load_serial(path, {Images::Now});
    ASSERT_TRUE(back.has_value()) << message(back.error());
    testing::expect_same(back->script, script);
    ASSERT_TRUE(back->serial.has_value());
    EXPECT_EQ(*back->serial, serial);

    const auto fresh = dir.file("fresh.vorlan");
    std::filesystem::remove(fresh);
    ASSERT_TRUE(save_serial(fresh, script, &serial, {.at = kAt}).has_value());
    EXPECT_EQ(dump(path), dump(fresh));
  }
}

// A row that holds the same bytes as the script but as a value of another kind (written by
// another program) is not the row a save would write, and is written again.
TEST(Resave, ARowIsKeptOnlyWhenItsValuesAreOfTheSameKind) {
  TempDir dir;
  const auto path = dir.file("doc.vorlan");
  const Script script = testing::rich_script();
  ASSERT_TRUE(save_serial(path, script, nullptr, {.at = kAt}).has_value());
  const std::string saved = dump(path);
  {
    Raw raw(path);
    raw.exec("UPDATE blocks SET text = CAST(text AS BLOB) WHERE pos = 2");
    raw.exec("UPDATE notes SET note = CAST(note AS BLOB)");
    EXPECT_EQ(raw.text("SELECT typeof(text) FROM blocks WHERE pos = 2"), "blob");
  }
  ASSERT_TRUE(save_serial(path, script, nullptr, {.at = kAt}).has_value());
  EXPECT_EQ(dump(path), saved);
}

// The pages of the file that differ after a save in place.
std::size_t pages_changed(const std::string& before, const std::string& after) {
  const auto page_of = [](const std::string& file) {
    const auto high = static_cast<unsigned char>(file[16]);
    const auto low = static_cast<unsigned char>(file[17]);
    const std::size_t size = std::size_t(high) << 8 | low;
    return size == 1 ? std::size_t{65536} : size;
  };
  const std::size_t page = page_of(after);
  EXPECT_EQ(page, page_of(before));
  std::size_t changed = 0;
  for (std::size_t at = 0; at < std::max(before.size(), after.size()); at += page) {
    const auto a = at < before.size() ? before.substr(at, page) : std::string();
    const auto b = at < after.size() ? after.substr(at, page) : std::string();
    if (a != b) ++changed;
  }
  return changed;
}

// Saving in place after an edit of one line changes the pages of that line's rows and of `meta`,
// whatever the length of the script; a save with no edit changes `meta` alone.
TEST(Resave, AnEditChangesOnlyThePagesOfItsRows) {
  TempDir dir;
  const auto path = dir.file("doc.vorlan");
  Script script = long_script(3000);
  ASSERT_TRUE(save_serial(path, script, nullptr, {.at = kAt}).has_value());
  const std::string first = testing::read_file(path);
  ASSERT_GT(first.size(), std::size_t{100} << 10);

  ASSERT_TRUE(save_serial(path, script, nullptr, {.at = kAt + 1}).has_value());
  const std::string again = testing::read_file(path);
  // The header (its change counter) and the pages of `meta` and its index.
  EXPECT_LE(pages_changed(first, again), 3u);

  script.blocks[1500].text += " Changed.";
  script.blocks[1500].note = "Looked at again";
  ASSERT_TRUE(save_serial(path, script, nullptr, {.at = kAt + 2}).has_value());
  EXPECT_LE(pages_changed(again, testing::read_file(path)), 10u);
  auto back = load(path);
  ASSERT_TRUE(back.has_value());
  testing::expect_same(*back, script);
}

}  // namespace
}  // namespace vorlan_store
