#pragma once
// What the benchmark's process holds in memory, for the counters benchmarks report.
#include <cstdlib>
#include <fstream>
#include <string>

namespace vorlan_bench {

// A field of /proc/self/status in MB ("VmRSS" resident now, "VmHWM" the process's peak).
inline double status_mb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field + ":"))
      return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024;
  return 0;
}

}  // namespace vorlan_bench
