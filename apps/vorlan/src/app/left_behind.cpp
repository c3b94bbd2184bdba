#include "app/left_behind.hpp"

#include <chrono>
#include <cstddef>
#include <thread>

namespace vorlan {

namespace {

// Some tens of microseconds of freeing, then a rest some times as long.
constexpr std::size_t kShare = 256;
constexpr auto kRest = std::chrono::microseconds(300);

class Shares {
 public:
  // Counts one element freed, resting once a share is done.
  void freed() {
    if (++count_ % kShare == 0) std::this_thread::sleep_for(kRest);
  }

 private:
  std::size_t count_ = 0;
};

// Frees a sequence's elements from its back, then its storage.
template <class Sequence>
void free_from_back(Sequence& items, Shares& shares) {
  while (!items.empty()) {
    items.pop_back();
    shares.freed();
  }
  Sequence().swap(items);
}

template <class Map>
void free_entries(Map& map, Shares& shares) {
  while (!map.empty()) {
    map.erase(map.begin());
    shares.freed();
  }
}

void free_script(vorlan_core::script::Script& script, Shares& shares) {
  free_from_back(script.blocks, shares);
  free_from_back(script.profiles, shares);
}

}  // namespace

void free_left_behind(LeftBehind& left) {
  Shares shares;
  for (auto& editor : left.editors) {
    free_from_back(editor.history.undo, shares);
    free_from_back(editor.history.redo, shares);
    free_script(editor.script, shares);
  }
  free_from_back(left.editors, shares);
  for (auto& document : left.documents) {
    free_from_back(document.shaped, shares);
    free_from_back(document.display_maps, shares);
    free_from_back(document.title_maps, shares);
    free_from_back(document.pages, shares);
  }
  free_from_back(left.documents, shares);
  for (auto& lines : left.page_lines) free_from_back(lines.pages, shares);
  free_from_back(left.page_lines, shares);
  for (auto& kept : left.kept) free_from_back(kept.blocks, shares);
  free_from_back(left.kept, shares);
  for (auto& cache : left.caches) free_entries(cache.entries, shares);
  free_from_back(left.caches, shares);
  // A copy the automatic save still holds is its to free.
  for (auto& copy : left.copied)
    if (copy.use_count() == 1) free_script(*copy, shares);
  free_from_back(left.copied, shares);
}

}  // namespace vorlan
