/*
 * Brings one Script up to date with another while touching as little of it as it can. When both
 * are at hand, copy_into compares them and rewrites the differing parts. Otherwise patch_for packs
 * the changed parts and a middle stretch of blocks into a ScriptPatch, and apply moves that patch
 * into a copy. A patch fits the copy it was computed against, so patches have to be applied in the
 * order they were made.
 */
#include <vorlan_core/script_copy.hpp>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace vorlan_core::script {

namespace {

template <class T>
void assign_if_changed(T& into, const T& from) {
  // Equal values are left alone, so an unchanged part costs a comparison and no assignment.
  if (!(into == from)) into = from;
}

}  // namespace

void copy_into(Script& copy, const Script& source) {
  assign_if_changed(copy.title_page, source.title_page);
  assign_if_changed(copy.profiles, source.profiles);
  assign_if_changed(copy.writing, source.writing);
  assign_if_changed(copy.vocabulary, source.vocabulary);
  copy.settings = source.settings;

  auto& into = copy.blocks;
  const auto& from = source.blocks;
  const std::size_t shorter = std::min(into.size(), from.size());
  std::size_t head = 0;
  while (head < shorter && into[head] == from[head]) ++head;
  std::size_t tail = 0;
  // Stopping at shorter - head keeps the two matches from overlapping. Going from A A to A, head
  // is 1, so tail has to stay 0.
  while (tail < shorter - head && into[into.size() - 1 - tail] == from[from.size() - 1 - tail])
    ++tail;

  // [head, size - tail) differs on each side: the common part of the two stretches is assigned
  // over, then the rest is inserted or erased.
  const std::size_t old_end = into.size() - tail;
  const std::size_t new_end = from.size() - tail;
  // With A B C D becoming A X D, head and tail are 1, old_end is 3 and new_end is 2. So both is 1:
  // X is assigned over B, then C is erased.
  const std::size_t both = std::min(old_end, new_end) - head;
  for (std::size_t i = head; i < head + both; ++i)
    if (!(into[i] == from[i])) into[i] = from[i];
  const auto at = into.begin() + static_cast<std::ptrdiff_t>(head + both);
  if (old_end > new_end) {
    into.erase(at, into.begin() + static_cast<std::ptrdiff_t>(old_end));
  } else if (new_end > old_end) {
    into.insert(at, from.begin() + static_cast<std::ptrdiff_t>(head + both),
                from.begin() + static_cast<std::ptrdiff_t>(new_end));
  }
}

}  // namespace vorlan_core::script

namespace vorlan_core::script {

namespace {

template <class T>
std::optional<T> if_changed(const T& kept, const T& now) {
  if (kept == now) return std::nullopt;
  return now;
}

}  // namespace

ScriptPatch patch_for(const Script& copy, const Script& source, std::size_t before,
                      std::size_t after) {
  ScriptPatch patch;
  const std::size_t shorter = std::min(copy.blocks.size(), source.blocks.size());
  patch.before = std::min(before, shorter);
  // Clamping after to what before leaves keeps the two kept stretches from overlapping in the
  // shorter list. The blocks inside them are not compared here; the caller vouches that they
  // match.
  patch.after = std::min(after, shorter - patch.before);
  const auto& from = source.blocks;
  patch.blocks.assign(from.begin() + static_cast<std::ptrdiff_t>(patch.before),
                      from.end() - static_cast<std::ptrdiff_t>(patch.after));
  patch.title_page = if_changed(copy.title_page, source.title_page);
  patch.profiles = if_changed(copy.profiles, source.profiles);
  patch.writing = if_changed(copy.writing, source.writing);
  patch.vocabulary = if_changed(copy.vocabulary, source.vocabulary);
  patch.settings = source.settings;
  return patch;
}

void apply(Script& copy, ScriptPatch patch) {
  if (patch.title_page) copy.title_page = std::move(*patch.title_page);
  if (patch.profiles) copy.profiles = std::move(*patch.profiles);
  if (patch.writing) copy.writing = std::move(*patch.writing);
  if (patch.vocabulary) copy.vocabulary = std::move(*patch.vocabulary);
  copy.settings = patch.settings;

  auto& into = copy.blocks;
  const std::size_t start = std::min(patch.before, into.size());
  // The max keeps end - start from wrapping below zero. With 5 blocks, before 4 and after 3, start
  // is 4 and end is raised from 2 to 4, so nothing is replaced.
  const std::size_t end = std::max(start, into.size() - std::min(patch.after, into.size()));
  const std::size_t both = std::min(end - start, patch.blocks.size());
  std::move(patch.blocks.begin(), patch.blocks.begin() + static_cast<std::ptrdiff_t>(both),
            into.begin() + static_cast<std::ptrdiff_t>(start));
  const auto at = into.begin() + static_cast<std::ptrdiff_t>(start + both);
  if (end - start > both) {
    into.erase(at, into.begin() + static_cast<std::ptrdiff_t>(end));
  } else {
    into.insert(at,
                std::make_move_iterator(patch.blocks.begin() + static_cast<std::ptrdiff_t>(both)),
                std::make_move_iterator(patch.blocks.end()));
  }
}

}  // namespace vorlan_core::script
