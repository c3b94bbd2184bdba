/*
 * Checks the archive writer from two sides. sample() builds a small archive that one test reads
 * back field by field with the strict reader in testing, while another hands it to a system tool
 * where one is installed. Checksums are pinned to known values first, because the entry checks
 * compare against crc32 itself.
 */
#include <vorlan_formats/docx_zip.hpp>

#include "docx_test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vorlan_formats::docx {
namespace {

TEST(DocxZip, Crc32IsZipChecksum) {
  struct Case {
    std::string_view bytes;
    std::uint32_t crc;
  };
  const Case cases[] = {
      {"", 0},
      {"a", 0xE8B7BE43},
      {"123456789", 0xCBF43926},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(crc32(c.bytes), c.crc);
  }
}

// The expectations further down list these entries in the order they are added here.
Bytes sample() {
  Zip zip;
  zip.add("a.txt", std::string_view("hello"));
  zip.add("empty", std::string_view());
  zip.add("folder/\u0645\u0644\u0641.xml", std::string_view("<x/>"));
  return zip.close();
}

TEST(DocxZip, StoredEntriesWithFixedDateAndUtf8Names) {
  const auto all = testing::entries(sample());
  ASSERT_EQ(all.size(), 3u);
  const std::string_view names[] = {"a.txt", "empty", "folder/\u0645\u0644\u0641.xml"};
  const std::string_view data[] = {"hello", "", "<x/>"};
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(all[i].name, names[i]);
    EXPECT_EQ(all[i].data, data[i]);
    // Bit 11 marks the name as UTF-8; it is expected on plain ASCII names too.
    EXPECT_EQ(all[i].flags, 0x0800);
    EXPECT_EQ(all[i].method, 0);
    EXPECT_EQ(all[i].time, 0);
    EXPECT_EQ(all[i].date, 0x0021);  // 1 January 1980
    EXPECT_EQ(all[i].crc, crc32(data[i]));
  }
}

TEST(DocxZip, CloseEmptiesTheWriter) {
  Zip zip;
  zip.add("a", std::string_view("x"));
  (void)zip.close();
  EXPECT_TRUE(zip.bytes.empty());
  EXPECT_TRUE(zip.directory.empty());
  // A count or directory left over would make the next archive list an entry whose data it no
  // longer holds.
  EXPECT_EQ(zip.count, 0);
  // An archive of no entries is its end record alone.
  const Bytes empty = zip.close();
  ASSERT_EQ(empty.size(), 22u);
  EXPECT_TRUE(testing::entries(empty).empty());
}

// Readers other than ours accept the archive and its checksums.
TEST(DocxZip, SystemReaderAccepts) {
  testing::Scratch scratch;
  const auto file = scratch.path / "sample.zip";
  testing::write_bytes(file, sample());
  if (!testing::check_with_system_reader(file, scratch.path / "log")) {
    GTEST_SKIP() << "neither unzip nor python3 is installed";
  }
}

}  // namespace
}  // namespace vorlan_formats::docx
