#pragma once
// What a stretch of reading costs in service characters and how long it reads, as the panel
// shows it before and after a run. Worked out once and kept with the run (`Session::estimates`)
// under the key of everything it read: the lines' texts, speakers and directions, what decides
// each speaker's voice (the account voices, the narrator, the profiles' voices, the plan), the
// model, and the cache folder with its modification time. A frame where none of that changed
// takes it from there. Interface thread only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "readthrough/lines.hpp"
#include "readthrough/readthrough.hpp"

namespace vorlan_core::script {
struct Script;
}

namespace vorlan::readthrough {

// Which lines' speech the cache folder held when last looked at, by model, voice, language and
// text: kept while the folder's modification time stays (and is more than a moment old), looked
// up again once a line is kept or removed there.
struct Heard {
  std::filesystem::path folder;
  std::filesystem::file_time_type stamp{};  // the epoch while the time is too recent to trust
  std::unordered_map<std::string, bool> lines;
};

// Service characters the lines would cost; cached lines cost nothing. None when some line has
// no voice. `heard` keeps what the cache folder held between calls.
std::optional<std::uint64_t> cost(const ReadThrough& rt, const vorlan_core::script::Script& script,
                                  std::span<const lines::Line> lines, Heard& heard);

struct Estimate {
  std::optional<std::uint64_t> cost;  // service characters; none while some line has no voice
  std::uint64_t characters = 0;       // Unicode scalar values of the texts, for the reading time
  friend bool operator==(const Estimate&, const Estimate&) = default;
};

// A run's estimates, the few stretches its panel shows, each under the key of what it read.
struct Estimates {
  struct Kept {
    std::uint64_t key = 0;
    Estimate estimate;
  };
  std::vector<Kept> kept;  // the latest last
  Heard heard;
  std::uint64_t worked_out = 0;  // estimates worked out afresh rather than taken from `kept`
};

// The estimate of `lines`, a stretch of the run `session`: the one the run keeps when nothing it
// read has changed since, else worked out and kept.
Estimate estimate(const ReadThrough& rt, const vorlan_core::script::Script& script,
                  const Session& session, std::span<const lines::Line> lines);

}  // namespace vorlan::readthrough
