#pragma once
// Upper-case keys of names, computed once per distinct text: a script
// repeats the same few cues hundreds of times, and the full case mapping is
// the costly part of comparing speakers.
#include <vorlan_core/text.hpp>

#include <string>
#include <string_view>
#include <unordered_map>

namespace vorlan_core::stats::detail {

// The viewed texts must outlive the cache (they are the script's own texts).
class UpperCache {
 public:
  const std::string& operator()(std::string_view text) {
    const auto it = keys_.find(text);
    if (it != keys_.end()) return it->second;
    return keys_.emplace(text, text::to_upper(text)).first->second;
  }

 private:
  std::unordered_map<std::string_view, std::string> keys_;
};

}  // namespace vorlan_core::stats::detail
