// Scenes, labels, story days, continued cues, speakers and word counts.
#include <vorlan_core/script.hpp>

#include <vorlan_core/text.hpp>

#include <unordered_set>

namespace vorlan_core::script {

// Numbers run from 1 in script order and take no account of a heading's stored scene_number.
std::vector<Scene> Script::scenes() const {
  std::vector<Scene> out;
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].kind == ElementKind::SceneHeading) out.push_back({blocks[i].text, i, ++number});
  }
  return out;
}

namespace {

// Bijective base 26: 1 = A, 26 = Z, 27 = AA.
std::string letters(std::uint64_t k) {
  std::string out;
  // Taking one off before each division makes up for the missing zero digit: 28 becomes 27, which
  // gives B and leaves 1, which gives A, so the result is "AB".
  while (k > 0) {
    --k;
    out.insert(out.begin(), static_cast<char>('A' + k % 26));
    k /= 26;
  }
  return out;
}

std::string_view after_last_hyphen(std::string_view label) {
  const auto hyphen = label.rfind('-');
  return hyphen == std::string_view::npos ? label : label.substr(hyphen + 1);
}

}  // namespace

// Unlocked scripts are simply numbered. Once numbers are locked, a first pass gathers the labels
// that can be kept and a second names the headings in between: ahead of a first label "5" they
// become "A5", "B5", and after it "5A", "5B".
std::vector<std::string> Script::scene_labels() const {
  std::vector<std::string> out;
  if (!numbers_locked()) {
    for (const Scene& scene : scenes()) out.push_back(std::to_string(scene.number));
    return out;
  }
  std::vector<std::optional<std::string_view>> locked;
  std::unordered_set<std::string_view> seen;
  std::optional<std::string_view> base;
  for (const Block& block : blocks) {
    if (block.kind != ElementKind::SceneHeading) continue;
    std::optional<std::string_view> label;
    // An empty number, or one that an earlier heading already has, is treated as no label, so that
    // heading gets a derived one.
    if (block.scene_number && !block.scene_number->empty() &&
        seen.insert(*block.scene_number).second) {
      label = *block.scene_number;
      if (!base) base = label;
    }
    locked.push_back(label);
  }
  // With no usable label at all the base is "1", and the headings become "A1", "B1" and so on.
  const std::string base_label(base.value_or("1"));
  std::optional<std::string> last;
  std::uint64_t k = 0;
  for (const auto& label : locked) {
    if (label) {
      last = std::string(*label);
      out.push_back(*last);
    } else if (!last) {
      out.push_back(letters(++k) + base_label);
    } else {
      last = next_label(*last);
      out.push_back(*last);
    }
  }
  return out;
}

// "5" gives "5A", "5A" gives "5B" and "5Z" gives "5ZA". For a combined label such as "5-7" the
// last part counts, giving "7A".
std::string next_label(std::string_view label) {
  const std::string_view part = after_last_hyphen(label);
  std::string out(part);
  if (!out.empty() && out.back() >= 'A' && out.back() <= 'Y') {
    ++out.back();
  } else {
    out += 'A';
  }
  return out;
}

// Keeps the outer ends of the two labels: "5-6" and "6-7" give "5-7", and equal ends collapse to a
// single label.
std::string combined_label(std::string_view a, std::string_view b) {
  const auto hyphen = a.find('-');
  const std::string_view first = hyphen == std::string_view::npos ? a : a.substr(0, hyphen);
  const std::string_view last = after_last_hyphen(b);
  if (first == last) return std::string(first);
  return std::string(first) + "-" + std::string(last);
}

// One entry per heading. A day carries forward until a heading sets another, and headings before
// the first set day stay empty.
std::vector<std::optional<std::uint16_t>> Script::story_days() const {
  std::vector<std::optional<std::uint16_t>> out;
  std::optional<std::uint16_t> running;
  for (const Block& block : blocks) {
    if (block.kind != ElementKind::SceneHeading) continue;
    if (block.story_day) running = block.story_day;
    out.push_back(running);
  }
  return out;
}

// "SARA (V.O.)" and "SARA ^" both give "SARA". The result is a view into cue, so it lasts no
// longer than the cue's text.
std::string_view character_name(std::string_view cue) {
  const auto paren = cue.find('(');
  std::string_view name = text::trim(paren == std::string_view::npos ? cue : cue.substr(0, paren));
  while (!name.empty() && name.back() == '^') name.remove_suffix(1);
  return text::trim(name);
}

// The result runs parallel to blocks and marks each cue whose speaker also had the previous cue in
// the scene. Action between the two does not prevent this.
std::vector<bool> Script::continued_cues() const {
  std::vector<bool> out(blocks.size(), false);
  if (!settings.auto_continued) return out;
  std::optional<std::string_view> previous;
  bool open = true;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    switch (block.kind) {
      case ElementKind::SceneHeading:
        previous.reset();
        open = true;
        break;
      case ElementKind::Transition:
      case ElementKind::Shot:
      case ElementKind::Centered:
        // The previous speaker is kept, but the next cue is not marked; that cue then opens the
        // run again.
        open = false;
        break;
      case ElementKind::Character: {
        const std::string_view name = character_name(block.text);
        // A cue with any bracket of its own, or a dual one, is not marked, though it still becomes
        // the previous speaker.
        out[i] = open && block.text.find('(') == std::string::npos && !block.dual && previous &&
                 text::equals_ignore_ascii_case(*previous, name);
        previous = name;
        open = true;
        break;
      }
      case ElementKind::Action:
      case ElementKind::Parenthetical:
      case ElementKind::Dialogue:
      case ElementKind::Lyric:
        break;
    }
  }
  return out;
}

// One heading with a stored number is enough, even if that number is empty.
bool Script::numbers_locked() const {
  for (const Block& block : blocks) {
    if (block.kind == ElementKind::SceneHeading && block.scene_number) return true;
  }
  return false;
}

bool Script::pages_locked() const {
  for (const Block& block : blocks) {
    if (block.page_lock) return true;
  }
  return false;
}

// Turns another name listed in a profile into that profile's main name; the first match in profile
// order wins. The view points into either the cue or the profile, so both must outlive it.
std::string_view Script::who(std::string_view cue) const {
  const std::string_view name = character_name(cue);
  bool any_also = false;
  for (const Profile& profile : profiles) any_also |= !profile.also.empty();
  // With no other names listed, the upper-casing is skipped.
  if (!any_also) return name;
  const std::string upper = text::to_upper(name);
  for (const Profile& profile : profiles) {
    for (const std::string& other : profile.also) {
      if (text::to_upper(other) == upper) return profile.name;
    }
  }
  return name;
}

// Compares main names only, so a cue using another name has to go through who() first. The pointer
// refers into profiles and must not be kept across changes to them.
const Profile* Script::profile(std::string_view cue) const {
  const std::string upper = text::to_upper(character_name(cue));
  for (const Profile& profile : profiles) {
    if (text::to_upper(profile.name) == upper) return &profile;
  }
  return nullptr;
}

std::uint64_t Script::word_count() const {
  std::uint64_t count = 0;
  for (const Block& block : blocks) count += text::word_count(block.text);
  return count;
}

}  // namespace vorlan_core::script
