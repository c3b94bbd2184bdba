#pragma once
// Shared test helpers: temporary folders, a rich script that fills every
// field the store keeps, raw SQL on a file, and whole-script comparison.
#include <vorlan_core/script.hpp>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace vorlan_store::testing {

namespace script = vorlan_core::script;
namespace lang = vorlan_core::lang;

// A fresh folder, removed with everything in it when the test ends.
class TempDir {
 public:
  // In memory where the system offers it: every save syncs to disk, which
  // would make the tests slow on a real disk.
  TempDir() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vorlan-store-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path file(std::string_view name) const { return path_ / name; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline script::Block block(script::ElementKind kind, std::string text) {
  return script::Block::make(kind, std::move(text));
}

// Every field the store writes, with non-default values, English and Urdu.
inline script::Script rich_script(std::string_view title = "The Long Night") {
  using script::ElementKind;
  using vorlan_core::emphasis::Emphasis;
  script::Script s;
  s.title_page.fields = {
      script::TitleField::make("Title", title),
      script::TitleField::make("Credit", "written by"),
      script::TitleField::make("Author", "Sara Khan"),
      script::TitleField::make("Contact", "line one\nline two"),
  };
  s.title_page.fields[0].marks = {{{0, 3}, {true, false, true}}};
  s.title_page.fields[0].size = 24;
  s.title_page.fields[0].align = script::TitleAlign::Center;
  s.title_page.fields[1].align = script::TitleAlign::End;
  s.title_page.fields[2].size = 0;
  s.title_page.fields[3].hidden = true;
  s.title_page.fields[3].align = script::TitleAlign::Start;

  auto heading = block(ElementKind::SceneHeading, "INT. HOUSE - NIGHT");
  heading.tag = script::SceneTag::Violet;
  heading.story_day = 0;
  heading.scene_number = "12A";
  heading.bookmark = true;
  heading.note = "Move this later";
  heading.page_break_before = true;
  heading.page_lock = script::PageLock{"7A", true};
  auto action = block(ElementKind::Action, "Rain against the glass. \"Quiet\".");
  action.marks = {{{0, 4}, {true, false, false}}, {{5, 12}, {false, true, true}}};
  action.revision = 3;
  action.comments = {{"Rain", "More rain?", "Ali", "2024-03-01", false},
                     {"glass", "", "", "2024-03-02", true}};
  auto cue = block(ElementKind::Character, "ZARA");
  cue.dual = true;
  auto speech = block(ElementKind::Dialogue, "Who is there?");
  speech.alternates = {{"Who's there?", {{{0, 5}, {false, true, false}}}}, {"Hello?", {}}};
  speech.alternate_at = 1;
  speech.revision = 255;
  speech.story_day = 65535;
  auto urdu = block(ElementKind::Dialogue, "کون ہے؟");
  urdu.alternates = {{"کون؟", {}}};
  urdu.alternate_at = 0;
  urdu.tag = script::SceneTag::Rose;
  auto last = block(ElementKind::Lyric, "");
  last.alternates = {{"la la", {}}, {"", {}}};
  last.alternate_at = 2;
  last.scene_number = "";
  s.blocks = {heading,
              action,
              cue,
              block(ElementKind::Parenthetical, "(softly)"),
              speech,
              urdu,
              block(ElementKind::Transition, "CUT TO:"),
              block(ElementKind::Shot, "CLOSE ON THE DOOR"),
              block(ElementKind::Centered, "THE END"),
              last};

  s.profiles = {{"ZARA", "Eldest daughter.", {"Z", " ZEE "}, "voice-1"},
                {"علی", "", {}, std::nullopt},
                {"OMAR", "note\nwith lines", {}, ""}};
  script::WritingDay day1{"2024-03-01", {}, 100, 850};
  day1.hours[0] = 5;
  day1.hours[9] = 300;
  day1.hours[23] = 4294967295u;
  script::WritingDay day2{"2024-03-02", {}, 850, 850};
  s.writing = {day1, day2};
  s.vocabulary.set(false, lang::Keyword::Interior, "INSIDE");
  s.vocabulary.set(true, lang::Keyword::Night, "شب");
  s.vocabulary.set(false, lang::Keyword::CutTo, "SMASH CUT:");

  auto& st = s.settings;
  st.language = lang::ScriptLanguage::Bilingual;
  st.numerals = lang::NumeralStyle::Urdu;
  st.paper = script::Paper::A4;
  st.scene_numbers = true;
  st.auto_continued = false;
  st.revision = 4;
  st.mark_revisions = true;
  st.urdu_face = lang::UrduFace::NotoNastaliq;
  st.urdu_spacing = lang::UrduSpacing::Looser;
  st.urdu_format = lang::UrduFormat::Drama;
  st.episode_header = true;
  st.scene_per_page = true;
  return s;
}

// rich_script with 600 action lines of 121 letters, the same for the same `salt` and of the same
// lengths for every salt: its image takes many pages of a file, laid out alike for each salt.
inline script::Script random_lines(std::string_view title, std::uint32_t salt) {
  script::Script script = rich_script(title);
  std::uint32_t state = salt;
  for (int b = 0; b < 600; ++b) {
    std::string text = salt == 0 ? "A" : "B";
    for (int c = 0; c < 120; ++c) {
      state = state * 1664525u + 1013904223u;
      text += static_cast<char>('a' + (state >> 24) % 26);
    }
    script.blocks.push_back(block(script::ElementKind::Action, std::move(text)));
  }
  return script;
}

inline void expect_same(const script::Script& a, const script::Script& b) {
  EXPECT_EQ(a.title_page, b.title_page);
  EXPECT_EQ(a.blocks, b.blocks);
  EXPECT_EQ(a.profiles, b.profiles);
  EXPECT_EQ(a.writing, b.writing);
  EXPECT_EQ(a.vocabulary, b.vocabulary);
  EXPECT_EQ(a.settings, b.settings);
}

// Raw SQL on a file, outside the store, for fixtures and inspection.
class Raw {
 public:
  explicit Raw(const std::filesystem::path& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // As another program would: a document just opened is still read for a moment (its images).
    sqlite3_busy_timeout(db_, 5000);
  }
  ~Raw() { sqlite3_close_v2(db_); }
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;

  void exec(const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    ASSERT_EQ(rc, SQLITE_OK) << (error ? error : "") << "\n" << sql;
  }
  // The first column of the first row as text, or none without a row.
  std::optional<std::string> text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::optional<std::string> out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* t = sqlite3_column_text(stmt, 0);
      out = t ? std::string(reinterpret_cast<const char*>(t)) : std::string("NULL");
    }
    sqlite3_finalize(stmt);
    return out;
  }
  std::int64_t count(const std::string& table) {
    return std::stoll(text("SELECT count(*) FROM " + table).value_or("-1"));
  }
  // The rows of a query, columns joined by "|", rows by ";".
  std::string rows(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return "error";
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      if (!out.empty()) out += ';';
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        if (i) out += '|';
        const auto* t = sqlite3_column_text(stmt, i);
        out += t ? reinterpret_cast<const char*>(t) : "NULL";
      }
    }
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vorlan_store::testing
