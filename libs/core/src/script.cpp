/*
 * Builds and compares script blocks, rotates a block through its alternate versions, and holds
 * small helpers for scene tags, writing days and title fields.
 */
#include <vorlan_core/script.hpp>

#include <algorithm>
#include <limits>

namespace vorlan_core::script {

std::optional<SceneTag> scene_tag_from_code(std::string_view code) {
  struct Entry {
    std::string_view code;
    SceneTag tag;
  };
  // Several codes share one tag, so a tag cannot be turned back into the code it came from.
  // Matching is case-sensitive.
  static constexpr Entry kCodes[] = {
      {"rani", SceneTag::Rose},        {"pink", SceneTag::Rose},     {"rose", SceneTag::Rose},
      {"yellow", SceneTag::Orange},    {"orange", SceneTag::Orange}, {"saffron", SceneTag::Orange},
      {"goldenrod", SceneTag::Orange}, {"green", SceneTag::Green},   {"blue", SceneTag::Blue},
      {"peacock", SceneTag::Blue},     {"violet", SceneTag::Violet},
  };
  for (const auto& entry : kCodes) {
    if (entry.code == code) return entry.tag;
  }
  return std::nullopt;
}

std::uint32_t WritingDay::peak() const {
  std::uint32_t sum = start;
  for (const std::uint32_t words : hours) {
    // On overflow the builtin stores the wrapped sum, so it is replaced by the maximum and the
    // loop stops.
    if (__builtin_add_overflow(sum, words, &sum)) {
      sum = std::numeric_limits<std::uint32_t>::max();
      break;
    }
  }
  return std::max(sum, finish);
}

Block Block::make(ElementKind kind, std::string text) {
  Block block;
  block.kind = kind;
  block.text = std::move(text);
  return block;
}

Block Block::with_marks(Marks new_marks) && {
  marks = std::move(new_marks);
  return std::move(*this);
}

// Blocks that differ only in other fields, such as their alternates, count as alike.
bool Block::prints_like(const Block& other) const {
  return kind == other.kind && text == other.text && marks == other.marks && dual == other.dual &&
         page_break_before == other.page_break_before;
}

// Puts the current text back among the alternates at alternate_at, held within the list, so the
// result has at least one entry.
std::vector<Alternate> Block::versions() const {
  std::vector<Alternate> out = alternates;
  const auto at = std::min<std::uint64_t>(alternate_at, alternates.size());
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), Alternate{text, marks});
  return out;
}

// The index wraps round. With versions A, B, C, index 2 makes C current and leaves A and B as
// alternates; as alternate_at becomes 2, versions() still gives A, B, C.
Block Block::with_version(std::uint64_t i) const {
  std::vector<Alternate> all = versions();
  const std::uint64_t k = i % all.size();
  Block out = *this;
  out.text = std::move(all[k].text);
  out.marks = std::move(all[k].marks);
  all.erase(all.begin() + static_cast<std::ptrdiff_t>(k));
  out.alternates = std::move(all);
  out.alternate_at = k;
  return out;
}

// True means right to left.
bool Block::direction(bool fallback) const {
  return lang::is_rtl(text, fallback);
}

TitleField TitleField::make(std::string_view key, std::string_view value) {
  TitleField field;
  field.key = std::string(key);
  field.value = std::string(value);
  return field;
}

}  // namespace vorlan_core::script
