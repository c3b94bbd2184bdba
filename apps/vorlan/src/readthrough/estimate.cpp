#include "readthrough/estimate.hpp"

#include <chrono>
#include <functional>
#include <string_view>
#include <system_error>
#include <variant>

#include <vorlan_core/script.hpp>

#include "readthrough/player.hpp"
#include "readthrough/store.hpp"

namespace vorlan::readthrough {
namespace {

using std::filesystem::file_time_type;

// Estimates a run keeps: the panel shows at most three stretches at once.
constexpr std::size_t kKept = 8;

// The cache folder as last looked at.
struct Look {
  bool folder = false;   // it is there
  bool settled = false;  // and its time is old enough to trust
};

// One look at the folder; `heard` forgets what it held when the folder or its time changed, or
// when the time is too recent to trust.
Look look(const std::optional<store::Cache>& cache, Heard& heard) {
  if (!cache) return {};
  std::error_code error;
  const auto stamp = std::filesystem::last_write_time(cache->folder, error);
  const bool folder = !error;
  // A change within the same clock tick as the last look leaves the time as it was: a time
  // this recent is not trusted.
  const bool settled = folder && file_time_type::clock::now() - stamp > std::chrono::seconds(2);
  if (!settled || heard.folder != cache->folder || heard.stamp != stamp)
    heard = {cache->folder, settled ? stamp : file_time_type{}, {}};
  return {folder, settled};
}

std::uint64_t priced(const std::vector<player::Job>& jobs, const std::optional<store::Cache>& cache,
                     bool folder, Heard& heard) {
  std::uint64_t total = 0;
  for (const auto& job : jobs) {
    if (folder) {
      std::string line = job.model;
      line += '\0';
      line += job.voice;
      line += job.urdu ? '\1' : '\2';
      line += job.text;
      if (heard.lines.size() > 65536) heard.lines.clear();
      auto [at, fresh] = heard.lines.try_emplace(std::move(line), false);
      if (fresh) {
        std::error_code error;
        at->second =
            std::filesystem::exists(cache->path(job.model, job.voice, job.urdu, job.text), error);
      }
      if (at->second) continue;
    }
    const std::uint64_t n = player::characters(job.text);
    total += job.model == kModelFast ? n - n / 2 : n;
  }
  return total;
}

std::optional<std::uint64_t> cost_with(const ReadThrough& rt,
                                       const vorlan_core::script::Script& script,
                                       std::span<const lines::Line> lines,
                                       const std::optional<store::Cache>& cache, Look looked,
                                       Heard& heard) {
  const auto jobs = rt.jobs(script, lines);
  if (!jobs) return std::nullopt;
  return priced(*jobs, cache, looked.folder, heard);
}

// A hash of what an estimate reads, a word at a time.
struct Digest {
  std::uint64_t h = 1469598103934665603ull;
  void add(std::uint64_t v) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  void add(std::string_view text) {
    add(std::uint64_t(text.size()));
    add(std::uint64_t(std::hash<std::string_view>{}(text)));
  }
  void add(const std::optional<std::string>& text) {
    add(std::uint64_t(text.has_value()));
    if (text) add(std::string_view(*text));
  }
};

void add_lines(Digest& d, std::span<const lines::Line> lines) {
  d.add(std::uint64_t(lines.size()));
  for (const auto& line : lines) {
    d.add(std::string_view(line.text));
    const auto* character = std::get_if<lines::Character>(&line.speaker);
    d.add(std::uint64_t(character ? 1 : 0) | std::uint64_t(line.rtl) << 1);
    if (character) d.add(std::string_view(character->name));
  }
}

// Everything that decides the voice of a speaker and the model of a line (ReadThrough::voice_of,
// ReadThrough::jobs).
void add_voices(Digest& d, const ReadThrough& rt, const vorlan_core::script::Script& script) {
  d.add(std::uint64_t(rt.voices.index()));
  if (const auto* list = loaded(rt.voices)) {
    d.add(std::uint64_t(list->size()));
    for (const auto& v : *list) {
      d.add(std::string_view(v.voice_id));
      d.add(std::string_view(v.category));
      d.add(v.public_owner_id);
      d.add(std::uint64_t(v.library));
    }
  }
  const auto* credits = loaded(rt.credits);
  d.add(std::uint64_t(credits ? 1 + int(credits->free) : 0));
  d.add(rt.narrator);
  d.add(std::uint64_t(rt.paid_only.size()));
  for (const auto& id : rt.paid_only) d.add(std::string_view(id));
  d.add(std::uint64_t(rt.fast));
  d.add(std::uint64_t(script.profiles.size()));
  for (const auto& profile : script.profiles) {
    d.add(std::string_view(profile.name));
    d.add(profile.voice);
  }
}

std::uint64_t characters_of(std::span<const lines::Line> lines) {
  std::uint64_t n = 0;
  for (const auto& line : lines) n += player::characters(line.text);
  return n;
}

}  // namespace

std::optional<std::uint64_t> cost(const ReadThrough& rt, const vorlan_core::script::Script& script,
                                  std::span<const lines::Line> lines, Heard& heard) {
  const auto cache = store::user_cache();
  return cost_with(rt, script, lines, cache, look(cache, heard), heard);
}

Estimate estimate(const ReadThrough& rt, const vorlan_core::script::Script& script,
                  const Session& session, std::span<const lines::Line> lines) {
  if (!session.estimates) session.estimates = std::make_shared<Estimates>();
  Estimates& kept = *session.estimates;
  const auto cache = store::user_cache();
  // One look at the folder an estimate; the lines' files only when it changed.
  const Look looked = look(cache, kept.heard);
  Digest d;
  add_lines(d, lines);
  add_voices(d, rt, script);
  d.add(cache ? std::string_view(cache->folder.native()) : std::string_view());
  d.add(std::uint64_t(looked.folder));
  d.add(std::uint64_t(kept.heard.stamp.time_since_epoch().count()));
  // A folder changed a moment ago may change again within the same tick: looked at each time.
  const bool keep = !looked.folder || looked.settled;
  if (keep) {
    for (const auto& k : kept.kept)
      if (k.key == d.h) return k.estimate;
  }
  ++kept.worked_out;
  const Estimate fresh{cost_with(rt, script, lines, cache, looked, kept.heard),
                       characters_of(lines)};
  if (keep) {
    if (kept.kept.size() >= kKept) kept.kept.erase(kept.kept.begin());
    kept.kept.push_back({d.h, fresh});
  }
  return fresh;
}

}  // namespace vorlan::readthrough
