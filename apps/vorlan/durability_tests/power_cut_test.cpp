// Power cuts in the middle of every writer that replaces a document or an export. Each writer
// runs in a child under a recorder of its file-system calls; the records are replayed into a
// model of what a disk keeps after a cut: everything synced, plus any prefix of the writes made
// since (later ones lost), any one of those left out (writes reordered), or the last one torn.
// Names become durable only when their folder is synced. Every state must leave the target
// missing (when it was missing before) or whole, old or new, and once the writer has returned,
// the new one.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <vorlan_store/serial.hpp>
#include <vorlan_store/versions.hpp>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cut_cases.hpp"

// Runs each case in two children, an unrecorded one that lays down the starting state and a
// recorded one that writes, then turns the log into Op values and walks them in check. A Disk
// keeps folder entries apart from file contents, so that either can become durable without the
// other; check holds one durable Disk and a list of pending ops and builds candidate disks from
// the two. judge reads the target, with its journal, out of a candidate. In cut_through the
// starting folder must be read into a Disk before the recorded run changes it.
extern char** environ;

namespace vorlan::cut {
namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path path;
  // `scratch`: only read back here, so memory (where a sync costs nothing) serves when there.
  explicit Folder(bool scratch = false) {
    std::random_device random;
    std::error_code error;
    const fs::path base = scratch && fs::is_directory("/dev/shm", error)
                              ? fs::path("/dev/shm")
                              : fs::temp_directory_path();
    path = base / ("vorlan-cut-" + std::to_string(random()));
    fs::create_directories(path);
    // The recorder compares paths with CUT_DIR as text, so symbolic links are resolved here: a
    // writer that resolves its target still gives the same prefix.
    path = fs::canonical(path);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// A file that cannot be opened reads as empty, so a missing log ends as "the recorder saw
// nothing".
std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

int run(std::vector<std::string> argv, std::vector<std::string> extra_env) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (auto& e : extra_env) env.push_back(std::move(e));
  std::vector<char*> args, envp;
  // The pointers are taken once both string lists are complete, since a growing vector moves its
  // strings and would leave them dangling.
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal, such as the recorder's abort when its log cannot be written, gives
  // -1 and so counts as failed.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- The model ----

struct Op {
  char kind = 0;
  // `at` is the offset of a write or the new length of a truncation.
  std::uint64_t inode = 0, at = 0;
  std::string name, second, data;
  // True for changes to folder entries, which wait for a 'D' record; writes and truncations wait
  // for the 'S' of their inode.
  bool names_only() const { return kind == 'C' || kind == 'R' || kind == 'U'; }
};

struct Disk {
  std::map<std::string, std::uint64_t> names;
  std::map<std::uint64_t, std::string> files;

  void apply(const Op& op, bool torn = false) {
    switch (op.kind) {
      case 'C':
        names[op.name] = op.inode;
        // Keeps contents already there: when a file is synced before its folder, its writes reach
        // the durable disk ahead of its creation, which must not empty it.
        files.try_emplace(op.inode);
        break;
      case 'W': {
        auto& file = files[op.inode];
        const std::size_t n = torn ? op.data.size() / 2 : op.data.size();
        // A write past the end, as when an earlier one was left out, leaves zeros in the gap; the
        // room must exist before the copy.
        if (file.size() < op.at + n) file.resize(op.at + n, '\0');
        std::memcpy(file.data() + op.at, op.data.data(), n);
        break;
      }
      case 'T':
        files[op.inode].resize(op.at, '\0');
        break;
      case 'R':
        // The source may be missing, because a state can leave out the creation before the rename;
        // the target then keeps its old inode.
        if (auto it = names.find(op.name); it != names.end()) {
          const auto inode = it->second;
          names.erase(it);
          names[op.second] = inode;
        }
        break;
      case 'U':
        names.erase(op.name);
        break;
      default:
        break;
    }
  }
  std::optional<std::string> content(const std::string& name) const {
    const auto it = names.find(name);
    if (it == names.end()) return std::nullopt;
    const auto file = files.find(it->second);
    return file == files.end() ? std::string() : file->second;
  }
};

std::vector<Op> parse(const std::string& log) {
  std::vector<Op> ops;
  std::size_t at = 0;
  auto take = [&](void* out, std::size_t n) {
    if (at + n > log.size()) throw std::runtime_error("short record");
    std::memcpy(out, log.data() + at, n);
    at += n;
  };
  auto text = [&](std::uint64_t n) {
    if (at + n > log.size()) throw std::runtime_error("short record");
    std::string s = log.substr(at, n);
    at += n;
    return s;
  };
  while (at < log.size()) {
    Op op;
    std::uint32_t n1 = 0, n2 = 0;
    std::uint64_t length = 0;
    // Fields come in the order the recorder puts them, in the machine's own byte order. The fixed
    // part is 1 + 8 + 8 + 4 + 4 + 8 = 33 bytes, so renaming "a" to "b" takes 35.
    take(&op.kind, 1);
    take(&op.inode, 8);
    take(&op.at, 8);
    take(&n1, 4);
    op.name = text(n1);
    take(&n2, 4);
    op.second = text(n2);
    take(&length, 8);
    op.data = text(length);
    ops.push_back(std::move(op));
  }
  return ops;
}

// ---- Reading a state ----

struct Verdict {
  bool ok = false;
  bool is_new = false;
  std::string why;
};

std::vector<std::string> texts_of(const vorlan_core::script::Script& s) {
  std::vector<std::string> out;
  for (const auto& b : s.blocks) out.push_back(b.text);
  return out;
}

Verdict judge(const Case& c, const std::optional<std::string>& target,
              const std::optional<std::string>& journal) {
  if (!target) {
    if (c.starts_with_file) return {false, false, "the file is gone"};
    return {true, false, ""};
  }
  if (c.store == Store::None) {
    if (*target == new_bytes()) return {true, true, ""};
    if (c.starts_with_file && *target == old_bytes()) return {true, false, ""};
    return {false, false, "a file of " + std::to_string(target->size()) + " bytes, neither"};
  }
  // A script is judged by the store's own reader, on a copy with the journal beside it, since the
  // target's bytes alone do not tell what a reader would get.
  Folder copy(true);
  const fs::path file = copy.path / c.file;
  std::ofstream(file, std::ios::binary) << *target;
  if (journal) std::ofstream(fs::path(file.string() + "-journal"), std::ios::binary) << *journal;
  const auto loaded = vorlan_store::load_serial(file);
  if (!loaded) return {false, false, "unreadable: " + vorlan_store::message(loaded.error())};
  const auto texts = texts_of(loaded->script);
  const bool is_old = c.starts_with_file && texts == texts_of(old_script());
  if (c.store == Store::Versions) {
    const auto versions = vorlan_store::snapshots_of(file, 0);
    // Taking a version must leave the old text in place: no version means the state before the
    // write, one the state after.
    if (!is_old || !versions || versions->size() > 1)
      return {false, false, "not the script with its versions"};
    return {true, versions->size() == 1, ""};
  }
  if (texts == texts_of(new_script())) return {true, true, ""};
  if (is_old) return {true, false, ""};
  return {false, false, "a script that is neither"};
}

struct Tally {
  // `cuts` counts the points between records, both ends included; `states` the distinct pairs of
  // target and journal that were judged.
  std::size_t cuts = 0, states = 0;
};

// Every state a cut after each record may leave, judged; failures as text.
std::vector<std::string> check(const Case& c, const Disk& start, const std::vector<Op>& ops,
                               Tally& tally) {
  const std::string target(c.file), journal = target + "-journal";
  std::map<std::pair<std::optional<std::string>, std::optional<std::string>>, Verdict> seen;
  std::vector<std::string> failures;
  // Many candidate disks differ just in other files, so verdicts are kept by target and journal
  // content. The returned reference stays valid, as a map does not move its entries on insertion.
  auto judged = [&](const Disk& d) -> const Verdict& {
    auto key = std::pair(d.content(target), d.content(journal));
    auto it = seen.find(key);
    if (it == seen.end()) {
      it = seen.emplace(key, judge(c, key.first, key.second)).first;
      ++tally.states;
    }
    return it->second;
  };

  Disk durable = start;
  std::vector<Op> pending;
  for (std::size_t k = 0; k <= ops.size(); ++k) {
    if (k > 0) {
      const Op& op = ops[k - 1];
      // A file sync makes that inode's pending writes and truncations durable, in order. Its name
      // stays pending until the folder is synced, so the contents may survive with no entry
      // leading to them.
      if (op.kind == 'S') {
        std::vector<Op> rest;
        for (auto& p : pending)
          if (!p.names_only() && p.inode == op.inode)
            durable.apply(p);
          else
            rest.push_back(std::move(p));
        pending = std::move(rest);
      } else if (op.kind == 'D') {
        std::vector<Op> rest;
        for (auto& p : pending)
          if (p.names_only())
            durable.apply(p);
          else
            rest.push_back(std::move(p));
        pending = std::move(rest);
      } else {
        pending.push_back(op);
      }
    }
    ++tally.cuts;
    std::vector<Disk> states;
    // With j = 0 nothing pending survived, with j = size all of it did. Three pending writes give
    // 4 prefixes, 3 torn states and, below, 2 with one left out: 9 in all.
    for (std::size_t j = 0; j <= pending.size(); ++j) {
      Disk d = durable;
      for (std::size_t i = 0; i < j; ++i) d.apply(pending[i]);
      states.push_back(d);
      if (j > 0 && pending[j - 1].kind == 'W') {  // the last write reached the disk in part
        Disk torn = durable;
        for (std::size_t i = 0; i + 1 < j; ++i) torn.apply(pending[i]);
        torn.apply(pending[j - 1], true);
        states.push_back(std::move(torn));
      }
    }
    // The last op is not skipped, since that equals the prefix one shorter. Adding 1 to `skip`
    // rather than subtracting from the size keeps an empty list from wrapping round.
    for (std::size_t skip = 0; skip + 1 < pending.size(); ++skip) {
      Disk d = durable;
      for (std::size_t i = 0; i < pending.size(); ++i)
        if (i != skip) d.apply(pending[i]);
      states.push_back(std::move(d));
    }
    for (const auto& d : states)
      if (const auto& v = judged(d); !v.ok)
        failures.push_back("cut after record " + std::to_string(k) + ": " + v.why);
    // Here just the durable disk counts: once the writer has returned, anything still pending
    // could be lost.
    if (k == ops.size() && !judged(durable).is_new)
      failures.push_back("after the finished write the disk does not hold the new content");
    if (failures.size() > 5) break;
  }
  return failures;
}

// The same number the recorder logs, so that records about a file made beforehand find its
// starting contents.
std::uint64_t inode_of(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_ino) : 0;
}

// Runs the case's writer under the recorder and checks every state a cut could leave.
std::vector<std::string> cut_through(const Case& c, Tally& tally) {
  Folder folder;
  if (run({VORLAN_CUT_WRITER, std::string(c.name), "before", folder.path.string()}, {}) != 0)
    return {"the starting state could not be made"};
  Disk start;
  for (const auto& entry : fs::directory_iterator(folder.path)) {
    const auto inode = inode_of(entry.path());
    start.names[entry.path().filename().string()] = inode;
    start.files[inode] = read_all(entry.path());
  }
  // Beside the folder, not in it, so the log is no part of the recorded state; the folder's
  // destructor does not reach it, hence the removal below.
  const fs::path log = folder.path.string() + ".log";
  const int code = run({VORLAN_CUT_WRITER, std::string(c.name), "write", folder.path.string()},
                       {"LD_PRELOAD=" + std::string(VORLAN_CUT_RECORDER),
                        "CUT_DIR=" + folder.path.string(), "CUT_LOG=" + log.string()});
  const auto ops = parse(read_all(log));
  fs::remove(log);
  if (code != 0) return {"the writer failed"};
  if (ops.empty()) return {"the recorder saw nothing"};
  auto failures = check(c, start, ops, tally);
  std::printf("%s: %zu records, %zu cuts, %zu distinct states\n", std::string(c.name).c_str(),
              ops.size(), tally.cuts, tally.states);
  return failures;
}

TEST(PowerCut, EveryWriterLeavesTheFileMissingOrWhole) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name));
    Tally tally;
    for (const auto& f : cut_through(c, tally)) ADD_FAILURE() << f;
    // There is one cut more than there are records, so this asks for at least four records.
    EXPECT_GT(tally.cuts, 4u) << "the recorder saw the writer's steps";
  }
}

// The model is strict enough to matter: a writer that rewrites the file where it stands, with
// no sync, is caught.
TEST(PowerCut, CatchesAWriterThatOverwritesInPlace) {
  // The truncation alone already leaves 0 bytes, neither old nor new; the torn write leaves 10002
  // of 20004; and with no sync the durable disk still holds the old bytes at the end.
  Tally tally;
  const auto failures = cut_through(kCareless, tally);
  EXPECT_FALSE(failures.empty());
}

}  // namespace
}  // namespace vorlan::cut
