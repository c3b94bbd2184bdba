// Reading the start screen's cards and the file helpers of a card's menu.
#include "home/home.hpp"

#include <vorlan_core/text.hpp>
#include <vorlan_core/utf8.hpp>
#include <vorlan_formats/fdx.hpp>
#include <vorlan_formats/fountain.hpp>
#include <vorlan_formats/inpage.hpp>
#include <vorlan_store/serial.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "files/files.hpp"
#include "interface/text_cut.hpp"
#include "settings/prefs.hpp"

namespace vorlan::home {
namespace {

namespace fs = std::filesystem;
using vorlan_core::text::trim;

// A missing key and a value holding nothing but blanks and emphasis marks both give none, so the
// caller can fall through to its next choice with one test.
std::optional<std::string> plain_value(const vorlan_core::script::TitlePage& page,
                                       std::string_view key) {
  const auto value = page.get(key);
  return value ? plain(*value) : std::nullopt;
}

std::string replace_name(std::string_view name_template, std::string_view stem) {
  // Only the first "{name}" is replaced, and 6 is the length of that marker. With the stem
  // "Pilot", "{name} copy" becomes "Pilot copy"; a template without the marker comes back
  // unchanged.
  std::string out(name_template);
  if (const auto at = out.find("{name}"); at != std::string::npos) out.replace(at, 6, stem);
  return out;
}

// lstat looks at a link itself, so a link whose target is gone still counts as a taken name. Any
// failure of the call reads as free, which leaves the final word to the exclusive open in
// copy_new.
bool exists_at(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::string errno_text(int code) {
  return std::error_code(code, std::generic_category()).message();
}

// Copies every byte of `from` into the new file `to`; the error text on failure.
std::optional<std::string> copy_new(const fs::path& from, const fs::path& to) {
  // O_EXCL makes the open fail when the name already exists, even if it appeared after exists_at
  // looked. Nothing is overwritten, and the unlink at the end can only concern a file this call
  // created. The early return below therefore must not unlink.
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) return errno_text(errno);
  std::optional<std::string> error;
  // The target already exists by now, so a source that won't open is only recorded: the loop is
  // skipped and the cleanup below still runs.
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) error = errno_text(errno);
  char buffer[1 << 16];
  while (!error) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno_text(errno);
      break;
    }
    // Zero bytes is the end of the source; an empty source leaves an empty copy and no error.
    if (got == 0) break;
    // A write may take fewer bytes than it was given, so the rest is sent again from where it
    // stopped: of 65536 bytes read, a write of 40000 leaves 25536 for the next round.
    for (ssize_t done = 0; done < got && !error;) {
      const ssize_t put = ::write(out, buffer + done, std::size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0)
        error = errno_text(errno);
      else
        done += put;
    }
  }
  if (in >= 0) ::close(in);
  // Closing can be the first moment a failed write is reported, so it counts as a failure of the
  // copy, but an earlier error is kept.
  if (::close(out) != 0 && !error) error = errno_text(errno);
  if (error) ::unlink(to.c_str());  // no half copy stays behind
  return error;
}

}  // namespace

// Goes line by line until one has visible text: "\n**THE _WELL_**\r\n" skips the empty first line
// and gives "THE WELL". A line made only of marks, such as "***", is skipped like an empty one.
std::optional<std::string> plain(std::string_view text) {
  std::size_t start = 0;
  // The last line sets `start` to one past the size, which ends the loop. Equality must still
  // enter, because substr accepts it and yields an empty line.
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string kept;
    for (char c : line)
      if (c != '*' && c != '_') kept.push_back(c);
    const auto trimmed = trim(kept);
    if (!trimmed.empty()) return std::string(trimmed);
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> modified(const fs::path& path) {
  struct stat info {};
  // A time before 1970 is negative and would wrap to a huge number in the unsigned result, so it
  // counts as unknown.
  if (::stat(path.c_str(), &info) != 0 || info.st_mtime < 0) return std::nullopt;
  return std::uint64_t(info.st_mtime);
}

// Only the last extension is dropped: "draft.v2.fountain" gives "draft.v2".
std::string stem_text(const fs::path& path) {
  const auto stem = path.stem();
  return vorlan_core::utf8::lossy(stem.empty() ? path.string() : stem.string());
}

// A title with visible text decides the sheet: with one the card shows title, credit and author,
// without one the opening paragraphs under the file's stem.
Card card(const fs::path& path, const vorlan_core::script::Script& script, bool is_serial,
          std::uint64_t episode_count, std::optional<std::uint64_t> edited) {
  Card c;
  c.path = path;
  c.edited = edited;
  const auto& page = script.title_page;
  if (auto title = plain_value(page, "title")) {
    auto author = plain_value(page, "author");
    if (!author) author = plain_value(page, "authors");
    // The name has to be copied before the next line moves the title away.
    c.name = *title;
    c.sheet = TitleSheet{std::move(*title), plain_value(page, "credit"), std::move(author)};
  } else {
    ParagraphSheet sheet;
    for (const auto& block : script.blocks) {
      // Blank blocks are not counted, so the limit is on paragraphs with text, and the rest of a
      // long script is not walked.
      if (sheet.paragraphs.size() == kSheetParagraphs) break;
      const auto text = trim(block.text);
      if (!text.empty()) sheet.paragraphs.emplace_back(block.kind, std::string(text));
    }
    c.name = stem_text(path);
    c.sheet = std::move(sheet);
  }
  c.words = script.word_count();
  // A serial with a single episode gets no count and so looks like a plain script.
  if (is_serial && episode_count > 1) c.episodes = episode_count;
  c.paper = script.settings.paper;
  c.urdu_face = script.settings.urdu_face;
  return c;
}

// The sheet keeps its default, UnreadableSheet, which is what tells this card from one with a
// script; the word count stays 0.
Card unreadable(const fs::path& path, std::optional<std::uint64_t> edited) {
  Card c;
  c.path = path;
  c.name = stem_text(path);
  c.edited = edited;
  return c;
}

std::expected<Read, std::string> read_document(const fs::path& path) {
  // A path with no known format is read as Fountain instead of being refused.
  const auto format = files::format_of(path).value_or(files::Format::Fountain);
  if (format == files::Format::Vorlan) {
    // A card shows the open episode and the count: the episodes' images are never read.
    auto loaded = vorlan_store::load_serial(path, {vorlan_store::Images::WhenLooked});
    if (!loaded) return std::unexpected(vorlan_store::message(loaded.error()));
    Read read{std::move(loaded->script)};
    if (loaded->serial) {
      read.serial = true;
      // The open episode is in neither list, hence the 1: three before and two after make six.
      read.episodes = loaded->serial->before.size() + loaded->serial->after.size() + 1;
    }
    return read;
  }
  // These two formats are refused before the file is opened.
  if (format == files::Format::Word || format == files::Format::PlainText)
    return std::unexpected(std::string("this kind of file cannot be opened"));
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(errno_text(errno));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // An empty file sets the fail state on `bytes`, not on `in`, so it passes here and goes on as
  // empty content.
  if (in.bad()) return std::unexpected(std::string("read failed"));
  const std::string content = std::move(bytes).str();
  if (format == files::Format::InPage) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(content.data());
    auto lines = vorlan_formats::inpage::decode_file({data, content.size()});
    if (!lines)
      return std::unexpected(
          std::string(vorlan_formats::inpage::message(vorlan_formats::inpage::Error::NoText)));
    return Read{vorlan_formats::inpage::script(*lines)};
  }
  if (format == files::Format::FinalDraft) {
    auto script = vorlan_formats::fdx::parse_file(content);
    if (!script) return std::unexpected(vorlan_formats::fdx::message(script.error()));
    return Read{std::move(*script)};
  }
  return Read{vorlan_formats::fountain::parse(files::script_text(content).text)};
}

std::vector<Card> load_cards(const std::vector<fs::path>& recent,
                             const std::vector<prefs::Opened>& opened) {
  std::vector<Card> cards;
  for (const auto& path : recent) {
    std::error_code error;
    // The overload with an error code returns false instead of throwing, so one unreachable path
    // is left out and the others still get their cards.
    if (!fs::is_regular_file(path, error)) continue;
    std::optional<std::uint64_t> edited;
    const auto entry = std::ranges::find_if(
        opened, [&](const prefs::Opened& o) { return prefs::same_path(o.path, path); });
    // The recorded time of opening wins over the file's modification time, which is only asked for
    // when there is no entry.
    edited = entry != opened.end() ? std::optional(entry->seconds) : modified(path);
    if (auto read = read_document(path))
      cards.push_back(card(path, read->script, read->serial, read->episodes, edited));
    else
      cards.push_back(unreadable(path, edited));
  }
  return cards;
}

std::expected<fs::path, std::string> duplicate(const fs::path& path,
                                               std::string_view name_template) {
  // A bare file name has no parent, and "." keeps the copy in the current folder.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string stem = stem_text(path);
  std::string extension = vorlan_core::utf8::lossy(path.extension().string());
  // The dot goes here because `named` puts it back; a file without an extension gets none.
  if (!extension.empty()) extension.erase(0, 1);
  const std::string base = replace_name(name_template, stem);
  const auto named = [&](const std::string& name) {
    return folder / (extension.empty() ? name : name + "." + extension);
  };
  std::optional<fs::path> chosen;
  if (!exists_at(named(base))) chosen = named(base);
  // For the base "Pilot copy" and extension "fdx" the tries are "Pilot copy.fdx", "Pilot copy
  // 2.fdx" and so on up to 999.
  for (int n = 2; !chosen && n <= 999; ++n)
    if (const auto candidate = named(base + " " + std::to_string(n)); !exists_at(candidate))
      chosen = candidate;
  if (!chosen) return std::unexpected(std::string("no free name"));
  // If the name is taken between the check and the copy, the error is returned and no further
  // number is tried.
  if (auto error = copy_new(path, *chosen)) return std::unexpected(std::move(*error));
  return *chosen;
}

std::string folder_label(const fs::path& path, const char* home_env) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : path;
  std::string label;
  bool done = false;
  // With no home folder given, null or empty, the full path is used.
  if (home_env && *home_env) {
    const fs::path home(home_env);
    auto f = folder.begin();
    auto h = home.begin();
    while (f != folder.end() && h != home.end() && *f == *h) ++f, ++h;
    // Whole components are compared, so "/home/sam2" does not count as inside "/home/sam". The
    // second test accepts a home written with a trailing slash, whose last component is empty.
    if (h == home.end() || (std::next(h) == home.end() && h->empty())) {
      fs::path rest;
      for (; f != folder.end(); ++f)
        if (!f->empty()) rest /= *f;
      label = rest.empty() ? "~" : "~/" + rest.string();
      done = true;
    }
  }
  if (!done) label = folder.string();
  // Characters are counted, not bytes. "/srv/projects/drama/season-one/scripts" has more than 26
  // and becomes "…/season-one/scripts"; the parts come from the folder, so a "~" is not carried
  // over.
  if (text_cut::char_count(label) >= 27) {
    std::vector<std::string> parts;
    for (const auto& part : folder)
      if (!part.empty()) parts.push_back(part == folder.root_directory() ? "/" : part.string());
    std::string tail;
    // With fewer than two parts the subtraction would wrap below zero, so all of them are taken.
    const std::size_t from = parts.size() >= 2 ? parts.size() - 2 : 0;
    for (std::size_t i = from; i < parts.size(); ++i) {
      if (!tail.empty() && tail != "/") tail += "/";
      tail += parts[i];
    }
    label = "…/" + tail;
  }
  return label;
}

std::string folder_label(const fs::path& path) {
  return folder_label(path, std::getenv("HOME"));
}

}  // namespace vorlan::home
