// Debug texts of the model types. They name every field in declaration order;
// the store hashes them to tell whether a version differs from the last one.
#include <vorlan_core/script.hpp>

#include "debug_detail.hpp"

#include <array>

namespace vorlan_core::script {

namespace {

using detail::Quoted;

// Gives optionals a printed form without defining an operator for `std::optional` itself. It holds
// a reference, so it is meant to be made and printed within one expression.
template <class T>
struct Opt {
  const std::optional<T>& value;
};
template <class T>
std::ostream& operator<<(std::ostream& out, Opt<T> o) {
  if (!o.value) return out << "None";
  // Quoting keeps a stored text apart from an absent one: the string None prints as Some("None"),
  // an empty optional as None.
  if constexpr (std::is_same_v<T, std::string>) {
    return out << "Some(" << Quoted{*o.value} << ")";
  } else if constexpr (std::is_integral_v<T>) {
    // A `std::uint8_t` would be streamed as a character; widening it prints digits. The integers
    // passed in here are unsigned, so the cast keeps their value.
    return out << "Some(" << static_cast<std::uint64_t>(*o.value) << ")";
  } else {
    return out << "Some(" << *o.value << ")";
  }
}

// The same kind of short-lived reference wrapper, for vectors.
template <class T>
struct List {
  const std::vector<T>& values;
};
template <class T>
std::ostream& operator<<(std::ostream& out, List<T> l) {
  out << "[";
  for (std::size_t i = 0; i < l.values.size(); ++i) {
    out << (i ? ", " : "");
    // Strings are quoted so that a comma inside one cannot pass for a separator: ["a, b"] differs
    // from ["a", "b"].
    if constexpr (std::is_same_v<T, std::string>) {
      out << Quoted{l.values[i]};
    } else {
      using emphasis::operator<<;
      out << l.values[i];
    }
  }
  return out << "]";
}

// Looks the name up by position, so each caller must list the names in the order of the enum's
// values, starting at 0. A value outside the list prints as its number, for example "Paper?7",
// which keeps unknown values distinct from each other.
std::ostream& put(std::ostream& out, std::string_view name, int value,
                  std::initializer_list<std::string_view> names) {
  // The sign is tested first because a negative value would turn into a huge index when cast.
  if (value >= 0 && static_cast<std::size_t>(value) < names.size()) {
    return out << names.begin()[value];
  }
  return out << name << "?" << value;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, Paper v) {
  return put(out, "Paper", static_cast<int>(v), {"UsLetter", "A4"});
}
// Inserting an enumerator in the middle without doing the same here would shift the names after
// it.
std::ostream& operator<<(std::ostream& out, SceneTag v) {
  return put(out, "SceneTag", static_cast<int>(v), {"Rose", "Orange", "Green", "Blue", "Violet"});
}
std::ostream& operator<<(std::ostream& out, TitleAlign v) {
  return put(out, "TitleAlign", static_cast<int>(v), {"Start", "Center", "End"});
}

// Flags such as `resolved` print as 0 or 1 under a stream's default settings. A stream set to
// `boolalpha` would give another text, and so another hash, for the same value.
std::ostream& operator<<(std::ostream& out, const Comment& v) {
  return out << "Comment { quote: " << Quoted{v.quote} << ", text: " << Quoted{v.text}
             << ", author: " << Quoted{v.author} << ", day: " << Quoted{v.day}
             << ", resolved: " << v.resolved << " }";
}

std::ostream& operator<<(std::ostream& out, const Alternate& v) {
  return out << "Alternate { text: " << Quoted{v.text} << ", marks: " << List<Mark>{v.marks}
             << " }";
}

std::ostream& operator<<(std::ostream& out, const Profile& v) {
  return out << "Profile { name: " << Quoted{v.name} << ", note: " << Quoted{v.note}
             << ", also: " << List<std::string>{v.also} << ", voice: " << Opt<std::string>{v.voice}
             << " }";
}

std::ostream& operator<<(std::ostream& out, const PageLock& v) {
  return out << "PageLock { label: " << Quoted{v.label} << ", continued: " << v.continued << " }";
}

// The hours are written in the bracketed, comma-separated form that `List` uses.
std::ostream& operator<<(std::ostream& out, const WritingDay& v) {
  out << "WritingDay { day: " << Quoted{v.day} << ", hours: [";
  for (std::size_t i = 0; i < v.hours.size(); ++i) out << (i ? ", " : "") << v.hours[i];
  return out << "], start: " << v.start << ", finish: " << v.finish << " }";
}

// A field left out here could change without changing the text, so the version would look the same
// to the store. Renaming or reordering the labels does the opposite: the text changes while the
// block does not. Comments, alternates and the page lock print through their own operators, so
// this holds for their fields too.
std::ostream& operator<<(std::ostream& out, const Block& v) {
  return out << "Block { kind: " << v.kind << ", text: " << Quoted{v.text}
             << ", marks: " << List<Mark>{v.marks} << ", dual: " << v.dual
             << ", page_break_before: " << v.page_break_before << ", note: " << Quoted{v.note}
             << ", tag: " << Opt<SceneTag>{v.tag} << ", bookmark: " << v.bookmark
             << ", story_day: " << Opt<std::uint16_t>{v.story_day}
             << ", revision: " << Opt<std::uint8_t>{v.revision}
             << ", scene_number: " << Opt<std::string>{v.scene_number}
             << ", page_lock: " << Opt<PageLock>{v.page_lock}
             << ", comments: " << List<Comment>{v.comments}
             << ", alternates: " << List<Alternate>{v.alternates}
             << ", alternate_at: " << v.alternate_at << " }";
}

std::ostream& operator<<(std::ostream& out, const TitleField& v) {
  return out << "TitleField { key: " << Quoted{v.key} << ", value: " << Quoted{v.value}
             << ", marks: " << List<Mark>{v.marks} << ", size: " << Opt<std::uint8_t>{v.size}
             << ", align: " << Opt<TitleAlign>{v.align} << ", hidden: " << v.hidden << " }";
}

std::ostream& operator<<(std::ostream& out, const TitlePage& v) {
  return out << "TitlePage { fields: " << List<TitleField>{v.fields} << " }";
}

// The cast makes `revision` print as digits even when its type is a byte, which a stream would
// otherwise write as a character.
std::ostream& operator<<(std::ostream& out, const ScriptSettings& v) {
  return out << "ScriptSettings { language: " << v.language << ", numerals: " << v.numerals
             << ", paper: " << v.paper << ", scene_numbers: " << v.scene_numbers
             << ", auto_continued: " << v.auto_continued
             << ", revision: " << static_cast<unsigned>(v.revision)
             << ", mark_revisions: " << v.mark_revisions << ", urdu_face: " << v.urdu_face
             << ", urdu_spacing: " << v.urdu_spacing << ", urdu_format: " << v.urdu_format
             << ", episode_header: " << v.episode_header << ", scene_per_page: " << v.scene_per_page
             << " }";
}

}  // namespace vorlan_core::script
