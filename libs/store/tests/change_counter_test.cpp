// The header's change counter, read while a transaction holds the file's locks. Closing any
// descriptor of a file drops every POSIX lock the process holds on it: the counter must be read
// through SQLite's own handle, and the locks must still be there for another process to see.
#include "../src/write_detail.hpp"

#include <vorlan_store/serial.hpp>

#include "fixtures.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace vorlan_store {
namespace {

using testing::TempDir;

// SQLite's lock bytes on a unix file: the pending byte, the reserved byte after it, and the
// range of shared locks after that.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

// Whether another process sees a lock of `held` kind by this one on the range at `start`.
bool another_process_sees(const std::filesystem::path& path, off_t start, off_t length,
                          short held) {
  const pid_t self = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ::_exit(2);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    if (::fcntl(fd, F_GETLK, &probe) != 0) ::_exit(2);
    ::_exit(probe.l_type == held && probe.l_pid == self ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::uint32_t header_counter(const std::string& bytes) {
  const auto at = [&](std::size_t k) { return std::uint32_t(std::uint8_t(bytes.at(k))); };
  return at(24) << 24 | at(25) << 16 | at(26) << 8 | at(27);
}

TEST(ChangeCounter, IsReadWithoutDroppingTheLocksOfTheTransaction) {
  TempDir dir;
  const auto path = dir.file("doc.vorlan");
  ASSERT_TRUE(save_serial(path, testing::rich_script("One"), nullptr).has_value());
  ASSERT_TRUE(save_serial(path, testing::rich_script("Two"), nullptr).has_value());
  // Read before any connection holds a lock: this descriptor's close drops nothing.
  const std::uint32_t saved = header_counter(testing::read_file(path));
  ASSERT_GT(saved, 0u);

  struct Case {
    const char* begin;
    off_t start;
    off_t length;
    short held;
  };
  // A read takes a shared lock; a write, its reserved lock beside it.
  for (const Case& c : {Case{"BEGIN", kSharedFirst, kSharedSize, F_RDLCK},
                        Case{"BEGIN IMMEDIATE", kReservedByte, 1, F_WRLCK}}) {
    SCOPED_TRACE(c.begin);
    auto db = Connection::open(path.string(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(db.has_value()) << message(db.error());
    ASSERT_TRUE(db->exec(c.begin).has_value());
    ASSERT_TRUE(db->exec("SELECT count(*) FROM sqlite_schema").has_value());
    ASSERT_TRUE(another_process_sees(path, c.start, c.length, c.held));
    EXPECT_EQ(detail::change_counter(*db), saved);
    EXPECT_TRUE(another_process_sees(path, c.start, c.length, c.held))
        << "reading the counter dropped the transaction's lock";
    ASSERT_TRUE(db->exec("COMMIT").has_value());
  }
}

TEST(ChangeCounter, AnEmptyFileHoldsNoneYetAndAShortOneNoCounter) {
  TempDir dir;
  const auto empty = dir.file("empty.vorlan");
  testing::write_file(empty, "");
  auto db = Connection::open(empty.string(), SQLITE_OPEN_READWRITE);
  ASSERT_TRUE(db.has_value()) << message(db.error());
  EXPECT_EQ(detail::change_counter(*db), 0u);

  const auto cut = dir.file("cut.vorlan");
  testing::write_file(cut, std::string("SQLite format 3\0\x10\0", 18));
  auto short_db = Connection::open(cut.string(), SQLITE_OPEN_READWRITE);
  ASSERT_TRUE(short_db.has_value()) << message(short_db.error());
  EXPECT_EQ(detail::change_counter(*short_db), std::nullopt);
}

}  // namespace
}  // namespace vorlan_store
