/*
 * Builds and recognises dot-prefixed names derived from a target, with both directions reading the
 * same marker and digit count so that they stay in step.
 */
#include <vorlan_core/beside_name.hpp>

#include <algorithm>
#include <random>

namespace vorlan_core::beside {
namespace {

constexpr std::string_view kMarker = ".~vorlan-";
constexpr std::string_view kJournal = "-journal";
constexpr std::size_t kDigits = 16;

}  // namespace

std::string name_for(std::string_view target, std::uint64_t random) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name;
  name.reserve(1 + target.size() + kMarker.size() + kDigits);
  name += '.';
  name += target;
  name += kMarker;
  // Takes the highest four bits first and keeps leading zeros, so 0x1F gives fourteen zeros and
  // then 1f.
  for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(random >> shift) & 0xF];
  return name;
}

std::uint64_t random_number() {
  std::random_device device;
  return (std::uint64_t(device()) << 32) ^ std::uint64_t(device());
}

bool is_beside_name(std::string_view name) {
  if (name.ends_with(kJournal)) name.remove_suffix(kJournal.size());
  // The 2 is the dot plus at least one byte of target, so 27 bytes is the shortest name accepted.
  if (name.size() < 2 + kMarker.size() + kDigits || name.front() != '.') return false;
  const std::string_view digits = name.substr(name.size() - kDigits);
  name.remove_suffix(kDigits);
  return name.ends_with(kMarker) && std::ranges::all_of(digits, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace vorlan_core::beside
