/*
 * Checks the scene breakdown written as CSV: the page length in eighths, the quoting of single
 * cells, and the bytes of whole files. The last test writes files to a temporary directory and has
 * Python's csv module read them back, so the format is judged by an independent reader. That test
 * needs python3 on the path, since a reader that fails gives an empty text and the comparison
 * fails with it. Cells travel between the processes as hex, which keeps commas, quotes and line
 * breaks inside them from confusing the result.
 */
#include <vorlan_core/report_csv.hpp>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan_core::report {
namespace {

constexpr std::array<std::string_view, 7> kEnglish = {"#",    "Set",    "Scene", "Time",
                                                      "Page", "Length", "Cast"};
constexpr std::array<std::string_view, 7> kUrdu = {"نمبر", "جگہ",   "منظر", "وقت",
                                                   "صفحہ", "طوالت", "کردار"};

SceneRow row(std::string label, std::string prefix, std::string place, std::string time,
             std::vector<std::string> cast) {
  // The fields not set here keep their defaults.
  SceneRow r;
  r.label = std::move(label);
  r.prefix = std::move(prefix);
  r.location = std::move(place);
  r.time = std::move(time);
  r.cast = std::move(cast);
  return r;
}

std::string hex(std::string_view text) {
  std::string out;
  // Two digits and the terminating null.
  char buf[3];
  // Unsigned, so that bytes from 0x80 up do not turn into negative numbers and print as more than
  // two digits.
  for (unsigned char c : text) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out.empty() ? "-" : out;
}

// Runs Python's csv reader over the file and gives its cells, one line per row, each cell in
// hex ("-" for an empty one), or an empty text when the reader could not run.
std::string read_back(const std::filesystem::path& file) {
  // The codec utf-8-sig takes off the byte order mark, which would otherwise stick to the first
  // header cell. The empty newline argument leaves CR and LF inside cells as they are.
  const std::string program =
      "import csv, sys\n"
      "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
      "    for row in csv.reader(f):\n"
      "        print(' '.join(c.encode('utf-8').hex() or '-' for c in row))\n";
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_fds[1], 1);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    // Has to stay alive until the call below has taken its pointer.
    const std::string path = file.string();
    ::execlp("python3", "python3", "-c", program.c_str(), path.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  std::string out;
  char buf[4096];
  // The pipe is drained before waiting, because a child writing more than the pipe holds would
  // block while the parent waited for it. The loop ends once no write end is open, which is why
  // the parent closed its own first.
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A failed start exits with 127 and so ends up as an empty text too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : std::string();
}

// Builds the same layout as the Python program prints, with a space between cells and a line feed
// after each row.
std::string expected_cells(const std::vector<std::vector<std::string>>& rows) {
  std::string out;
  for (const auto& cells : rows) {
    for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? " " : "") + hex(cells[i]);
    out += '\n';
  }
  return out;
}

TEST(ReportCsv, EighthsOfAPage) {
  struct Case {
    float pages;
    std::string_view text;
  };
  // Lengths are rounded to whole eighths and are at least one: 2.37 pages are 18.96 eighths, so
  // 19, written "2 3/8". The fraction is not reduced, so 1.5 eighths round up to "2/8". NaN gives
  // the minimum.
  const Case cases[] = {
      {2.37f, "2 3/8"},
      {0.05f, "1/8"},
      {3.0f, "3"},
      {0.0f, "1/8"},
      {-4.0f, "1/8"},
      {1.9375f, "2"},  // 15.5 eighths round away from zero
      {0.0625f, "1/8"},
      {0.1875f, "2/8"},
      {std::numeric_limits<float>::quiet_NaN(), "1/8"},
      {std::numeric_limits<float>::infinity(), "536870911 7/8"},  // saturates at 2^32 - 1 eighths
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pages);
    EXPECT_EQ(eighths_text(c.pages), c.text);
  }
}

TEST(ReportCsv, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(csv_cell("KITCHEN"), "KITCHEN");
  EXPECT_EQ(csv_cell("  spaced  "), "  spaced  ");
  EXPECT_EQ(csv_cell(""), "");
  EXPECT_EQ(csv_cell("HOUSE, KITCHEN"), "\"HOUSE, KITCHEN\"");
  EXPECT_EQ(csv_cell("THE \"BIG\" ROOM"), "\"THE \"\"BIG\"\" ROOM\"");
  EXPECT_EQ(csv_cell("two\nlines"), "\"two\nlines\"");
  // A lone CR also calls for quotes, as a reader may take it for the end of a row.
  EXPECT_EQ(csv_cell("cr\ronly"), "\"cr\ronly\"");
}

TEST(ReportCsv, FileShape) {
  const std::vector<SceneRow> none;
  // With no scenes there is still the byte order mark and the header row.
  EXPECT_EQ(csv(kEnglish, none, {}, {}), "\xEF\xBB\xBF#,Set,Scene,Time,Page,Length,Cast\r\n");

  const std::vector rows = {row("1", "INT.", "HOUSE", "DAY", {"ANNA"}),
                            row("2", "", "NOWHERE", "", {"ANNA", "BEN"})};
  const std::vector<float> lengths = {1.25f};  // the second scene has none
  const std::vector<std::string> pages = {"1"};
  EXPECT_EQ(csv(kEnglish, rows, lengths, pages),
            "\xEF\xBB\xBF#,Set,Scene,Time,Page,Length,Cast\r\n"
            "1,INT.,HOUSE,DAY,1,1 2/8,ANNA\r\n"
            "2,,NOWHERE,,1,1/8,\"ANNA, BEN\"\r\n");
}

TEST(ReportCsv, ReadBackByARealReader) {
  const std::vector rows = {
      row("1", "INT.", "HOUSE, KITCHEN", "DAY", {"ANNA"}),
      row("2A", "ext.", "THE \"OLD\" MILL", "NIGHT", {"ANNA", "BEN, JR.", "\"Q\""}),
      row("3", "", "A PLACE\nON TWO LINES", "", {}),
      row("4", "اندرونی۔", "گھر، باورچی خانہ", "رات", {"احمد", "زینب"}),
      row("5", " INT. ", "  SPACES  ", "DAY\r", {"X"}),
  };
  const std::vector<float> lengths = {2.37f, 0.05f, 3.0f, 1.9375f};
  const std::vector<std::string> pages = {"1", "2", "3A", "4"};
  // The process id keeps test runs going on at the same time out of each other's directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("vorlan-csv-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);

  for (const auto& header : {kEnglish, kUrdu}) {
    const std::string text = csv(header, rows, lengths, pages);
    const auto file = dir / "breakdown.csv";
    // Binary mode prevents any newline translation. The stream is a temporary, so the file is
    // flushed and closed at the end of this statement, before the reader opens it.
    std::ofstream(file, std::ios::binary) << text;

    // Every line ends in CR LF, the last one too; the lines inside quoted cells keep their own.
    EXPECT_TRUE(text.ends_with("\r\n"));
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF"));

    std::vector<std::vector<std::string>> expected = {{header.begin(), header.end()}};
    expected.push_back({"1", "INT.", "HOUSE, KITCHEN", "DAY", "1", "2 3/8", "ANNA"});
    // The cast is joined with ", " into one cell, so after reading back a comma in a name looks
    // the same as one between names.
    expected.push_back(
        {"2A", "ext.", "THE \"OLD\" MILL", "NIGHT", "2", "1/8", "ANNA, BEN, JR., \"Q\""});
    expected.push_back({"3", "", "A PLACE\nON TWO LINES", "", "3A", "3", ""});
    expected.push_back({"4", "اندرونی۔", "گھر، باورچی خانہ", "رات", "4", "2", "احمد, زینب"});
    // The fifth scene has neither a page nor a length, so it gets page 1 and the smallest length,
    // not the values of the scene before.
    expected.push_back({"5", " INT. ", "  SPACES  ", "DAY\r", "1", "1/8", "X"});
    EXPECT_EQ(read_back(file), expected_cells(expected));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vorlan_core::report
