#include <vorlan_core/script_copy.hpp>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace vorlan_core::script {

namespace {

template <class T>
void assign_if_changed(T& into, const T& from) {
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
  while (tail < shorter - head && into[into.size() - 1 - tail] == from[from.size() - 1 - tail])
    ++tail;

  // [head, size - tail) differs on each side: the common part of the two stretches is assigned
  // over, then the rest is inserted or erased.
  const std::size_t old_end = into.size() - tail;
  const std::size_t new_end = from.size() - tail;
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
