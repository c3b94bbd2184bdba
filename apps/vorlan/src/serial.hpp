#pragma once
// The open serial: the stored episodes around the open one.
#include <cstdint>
#include <vector>

#include <vorlan_store/serial.hpp>

namespace vorlan::serial {

struct Episodes {
  std::vector<vorlan_store::StoredEpisode> before;  // in serial order
  std::vector<vorlan_store::StoredEpisode> after;
  std::int64_t open_id = 0;
  std::int64_t next_id = 1;

  static Episodes from(vorlan_store::Serial serial) {
    return {std::move(serial.before), std::move(serial.after), serial.open_id, serial.next_id};
  }
  // The open episode's number as the writer counts: 1 for the first.
  std::size_t open_number() const { return before.size() + 1; }
  std::size_t count() const { return before.size() + after.size() + 1; }
};

}  // namespace vorlan::serial
