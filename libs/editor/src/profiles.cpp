// Character profiles: notes, read-aloud voices and the other ways a name is
// written.
#include <vorlan_editor/editor.hpp>

#include <vorlan_core/text.hpp>

#include <algorithm>

namespace vorlan_editor {

namespace text = vorlan_core::text;
using vorlan_core::script::character_name;
using vorlan_core::script::Profile;

namespace {

bool is_blank(std::string_view s) {
  return text::trim(s).empty();
}

bool same_name(std::string_view a, std::string_view b) {
  return text::to_upper(a) == text::to_upper(b);
}

// The first profile named `name` in any letter case.
std::vector<Profile>::iterator find_profile(std::vector<Profile>& profiles, std::string_view name) {
  const std::string upper = text::to_upper(name);
  return std::find_if(profiles.begin(), profiles.end(),
                      [&](const Profile& p) { return text::to_upper(p.name) == upper; });
}

// True when nothing but the name is left, which is when a profile is dropped.
bool otherwise_empty(const Profile& p) {
  return is_blank(p.note) && p.also.empty() && !p.voice;
}

Profile new_profile(std::string_view name) {
  Profile p;
  p.name = std::string(name);
  return p;
}

// A profile's note or voice changed: no block did, so the counts and the layout follow the new
// revision as they are (a full recount of a long script on every letter typed into a profile).
void raise_outside_blocks(Editor& editor) {
  editor.note_splice(0, 0, 0);
  editor.raise_revision_outside_blocks();
}

}  // namespace

void Editor::set_profile(std::string_view cue, std::string_view note) {
  const std::string_view name = text::trim(character_name(cue));
  if (name.empty()) return;
  auto& profiles = script.profiles;
  const auto it = find_profile(profiles, name);
  if (it == profiles.end()) {
    // A blank note for an unknown name creates nothing, so no empty profile is left behind.
    if (is_blank(note)) return;
    Profile p = new_profile(name);
    p.note = std::string(note);
    profiles.push_back(std::move(p));
  } else if (is_blank(note) && it->also.empty() && !it->voice) {
    // The note was the last thing this profile held; with other names or a voice it stays, and the
    // next branch stores the blank note.
    profiles.erase(it);
  } else if (it->note != note) {
    it->note = std::string(note);
  } else {
    // The same note again must not raise the revision.
    return;
  }
  raise_outside_blocks(*this);
}

void Editor::set_voice(std::string_view cue, std::optional<std::string_view> voice) {
  // Copied, since the view may point into a profile and the list can change below.
  const std::string name(text::trim(script.who(cue)));
  if (name.empty()) return;
  auto& profiles = script.profiles;
  const auto it = find_profile(profiles, name);
  if (it == profiles.end()) {
    if (!voice) return;
    Profile p = new_profile(name);
    p.voice = std::string(*voice);
    profiles.push_back(std::move(p));
  } else if (!voice) {
    if (!it->voice) return;
    it->voice.reset();
    // Taking away the voice may leave only the name, and such a profile is removed.
    if (is_blank(it->note) && it->also.empty()) profiles.erase(it);
  } else if (it->voice != *voice) {
    // An unset voice compares unequal to any string, so this branch also gives a first voice to a
    // profile that had none.
    it->voice = std::string(*voice);
  } else {
    return;
  }
  raise_outside_blocks(*this);
}

void Editor::link_name(std::string_view cue, std::string_view alias_text) {
  // Copies: both views may point into the profiles that change below.
  const std::string canonical(text::trim(script.who(cue)));
  const std::string alias(text::trim(character_name(alias_text)));
  // Linking a name to itself, in whatever letter case, would make it its own alias.
  if (canonical.empty() || alias.empty() || same_name(canonical, alias)) return;
  auto& profiles = script.profiles;

  for (Profile& p : profiles) {
    // The alias is taken off every list first, the target's included, so that it belongs to one
    // profile only and the push below adds no duplicate.
    std::erase_if(p.also, [&](const std::string& other) { return same_name(other, alias); });
  }
  std::optional<Profile> absorbed;
  if (const auto it = find_profile(profiles, alias); it != profiles.end()) {
    // If the alias had a profile of its own, its contents are moved out before the erase and
    // merged into the target further down.
    absorbed = std::move(*it);
    profiles.erase(it);
  }
  // Looked up only now, because the erase above invalidates iterators into the list; for the same
  // reason the iterator is taken afresh after push_back.
  auto target = find_profile(profiles, canonical);
  if (target == profiles.end()) {
    profiles.push_back(new_profile(canonical));
    target = profiles.end() - 1;
  }
  target->also.push_back(alias);

  if (absorbed) {
    // The target's own voice wins, and the absorbed one only fills a gap.
    if (!target->voice) target->voice = std::move(absorbed->voice);
    if (!is_blank(absorbed->note)) {
      // Neither note is lost: "tall" and "old" become "tall", a blank line, then "old".
      target->note =
          is_blank(target->note) ? absorbed->note : target->note + "\n\n" + absorbed->note;
    }
    for (std::string& other : absorbed->also) {
      // The absorbed profile's other names follow it. If B was also C, linking B to A leaves A
      // with both B and C; names A already has, or that equal A itself, are dropped.
      const bool known = same_name(other, canonical) ||
                         std::any_of(target->also.begin(), target->also.end(),
                                     [&](const std::string& a) { return same_name(a, other); });
      if (!known) target->also.push_back(std::move(other));
    }
  }
  ++revision;
}

void Editor::unlink_name(std::string_view cue, std::string_view alias_text) {
  const std::string_view name = character_name(cue);
  const std::string alias = text::to_upper(character_name(alias_text));
  auto& profiles = script.profiles;
  const auto it = find_profile(profiles, name);
  if (it == profiles.end()) return;
  const std::size_t removed = std::erase_if(
      it->also, [&](const std::string& other) { return text::to_upper(other) == alias; });
  // The alias was not listed here, so the revision stays as it is.
  if (removed == 0) return;
  // Linking can create a profile just to hold an alias, so once the last alias goes, a profile
  // without note or voice goes too.
  if (otherwise_empty(*it)) profiles.erase(it);
  ++revision;
}

}  // namespace vorlan_editor
