// The title page's fields: set, add at their standard place, hide, prune.
#include <vorlan_editor/title.hpp>

#include <vorlan_editor/editor.hpp>

#include <vorlan_core/text.hpp>

#include <algorithm>
#include <array>

namespace vorlan_editor {

namespace text = vorlan_core::text;
namespace emphasis = vorlan_core::emphasis;
using vorlan_core::script::TitleField;

namespace title {

namespace {

// Compared as whole characters of bytes, so that two different stray bytes
// never count as the same character.
std::size_t common_prefix(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    std::size_t ni = i, nj = j;
    text::next(a, ni);
    text::next(b, nj);
    if (a.substr(i, ni - i) != b.substr(j, nj - j)) break;
    i = ni;
    j = nj;
  }
  return i;
}

// Never reaching back into the first `floor` bytes of either text.
std::size_t common_suffix(std::string_view a, std::string_view b, std::size_t floor) {
  std::size_t i = a.size(), j = b.size();
  while (i > floor && j > floor) {
    std::size_t pi = i, pj = j;
    text::previous(a, pi);
    text::previous(b, pj);
    if (pi < floor || pj < floor || a.substr(pi, i - pi) != b.substr(pj, j - pj)) break;
    i = pi;
    j = pj;
  }
  return a.size() - i;
}

// The position in this array is the rank that key_rank returns, so reordering the entries changes
// where new fields are inserted.
constexpr std::array<std::string_view, 7> kStandardKeys = {
    "Title", "Credit", "Author", "Source", "Episode title", "Draft date", "Contact"};

}  // namespace

// Treats the change as one replacement between the common prefix and the common suffix, so marks
// outside it are carried over. From "The Big Day" to "The Long Day" p is 4 and s is 5, because the
// g matches too: bytes 4 to 6 are deleted and 3 bytes inserted at 4.
emphasis::Marks carry_marks(std::string_view old_text, const emphasis::Marks& marks,
                            std::string_view new_text) {
  const std::size_t p = common_prefix(old_text, new_text);
  // Passing p as the floor keeps the suffix from overlapping the prefix. From "aa" to "aaa" p is 2
  // and s is 0, so one byte is inserted at 2; an unbounded suffix of 2 would make the deletion end
  // at 0, before its start.
  const std::size_t s = common_suffix(old_text, new_text, p);
  const emphasis::Marks kept = emphasis::after_delete(marks, p, old_text.size() - s);
  return emphasis::after_insert(kept, p, new_text.size() - p - s);
}

std::optional<std::size_t> key_rank(std::string_view key) {
  for (std::size_t i = 0; i < kStandardKeys.size(); ++i) {
    if (text::equals_ignore_ascii_case(kStandardKeys[i], key)) return i;
  }
  return std::nullopt;
}

}  // namespace title

namespace {

bool is_blank(std::string_view s) {
  return text::trim(s).empty();
}

std::vector<TitleField>::iterator find_field(std::vector<TitleField>& fields,
                                             std::string_view key) {
  return std::find_if(fields.begin(), fields.end(), [&](const TitleField& f) {
    return text::equals_ignore_ascii_case(f.key, key);
  });
}

// Before the first field of a higher rank; a key without rank goes last.
void insert_at_standard_place(std::vector<TitleField>& fields, TitleField field) {
  auto at = fields.end();
  if (const auto rank = title::key_rank(field.key)) {
    at = std::find_if(fields.begin(), fields.end(), [&](const TitleField& f) {
      const auto other = title::key_rank(f.key);
      // Fields without a rank are passed over, and an equal rank doesn't stop the search. With
      // Title, Author and Contact present, Credit (rank 1) goes in before Author (rank 2).
      return other && *other > *rank;
    });
  }
  fields.insert(at, std::move(field));
}

// True when the value differed.
bool store_value(TitleField& field, std::string_view value) {
  if (field.value == value) return false;
  // The marks are carried first, because carry_marks compares against the old value, which is
  // overwritten right after.
  field.marks = title::carry_marks(field.value, field.marks, value);
  field.value = std::string(value);
  return true;
}

}  // namespace

// A blank value removes the field, or adds nothing when there is none. The revision moves only
// when the page changed.
void Editor::set_title_field(std::string_view key, std::string_view value) {
  auto& fields = script.title_page.fields;
  const auto it = find_field(fields, key);
  if (it == fields.end()) {
    if (is_blank(value)) return;
    insert_at_standard_place(fields, TitleField::make(key, value));
  } else if (is_blank(value)) {
    fields.erase(it);
  } else if (!store_value(*it, value)) {
    return;
  }
  ++revision;
}

// Unlike set_title_field, this stores a blank value as it stands and adds a missing field even
// when blank; prune_title_fields clears such fields away.
void Editor::set_title_value(std::string_view key, std::string_view value) {
  auto& fields = script.title_page.fields;
  const auto it = find_field(fields, key);
  if (it == fields.end()) {
    insert_at_standard_place(fields, TitleField::make(key, value));
  } else if (!store_value(*it, value)) {
    return;
  }
  ++revision;
}

// Goes by position, so it can reach a field whose key repeats an earlier one, where find_field
// stops at the first match. An index past the end is ignored.
void Editor::set_title_value_at(std::size_t field, std::string_view value) {
  auto& fields = script.title_page.fields;
  if (field >= fields.size() || !store_value(fields[field], value)) return;
  ++revision;
}

void Editor::set_title_hidden(std::string_view key, bool hidden) {
  auto& fields = script.title_page.fields;
  const auto it = find_field(fields, key);
  if (it == fields.end() || it->hidden == hidden) return;
  it->hidden = hidden;
  ++revision;
}

// However many blank fields go, the revision moves once; it stays put when none do.
bool Editor::prune_title_fields() {
  const std::size_t removed = std::erase_if(script.title_page.fields,
                                            [](const TitleField& f) { return is_blank(f.value); });
  if (removed == 0) return false;
  ++revision;
  return true;
}

}  // namespace vorlan_editor
