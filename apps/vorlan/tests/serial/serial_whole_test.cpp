// A serial stays one document through everything done to it: a seeded run of typing, Enter,
// switching, renaming, replacing across episodes, cutting, restoring, moving, undo, redo, saving
// and reopening, checked after every step against a plain model of the episodes' texts; and the
// single faults such a run once found, each on its own.
#include <gtest/gtest.h>

#include <vorlan_core/script.hpp>
#include <vorlan_store/image.hpp>
#include <vorlan_store/serial.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <set>

#include "../page/page_input_support.hpp"
#include "../support/controls_support.hpp"
#include "board/board_screen.hpp"
#include "commands/command_bar.hpp"
#include "files/files.hpp"
#include "serial/serial_steps.hpp"
#include "serial/serial_switch.hpp"

namespace vorlan {
namespace {

using vorlan_core::script::Block;
using vorlan_core::script::Script;
using K = vorlan_core::element::ElementKind;

// ---- The fixture: five episodes, SAMI speaking in all but the third ----

Script episode(int k) {
  // The texts differ on purpose of k, so a search hits some episodes and passes over others:
  // "roof" is missing from episode 2 alone, "shed" is in 2 and 4, and SAMI is missing from 3.
  const std::string n = std::to_string(k);
  Script s;
  s.title_page.fields = {vorlan_core::script::TitleField::make("Episode", "Episode " + n)};
  s.blocks = {Block::make(K::SceneHeading, "INT. HOUSE " + n + " - NIGHT"),
              Block::make(K::Action, k == 2 ? "Rain on the hut." : "Rain on the roof."),
              Block::make(K::Character, k == 3 ? "NOOR" : "SAMI"),
              Block::make(K::Dialogue, "We wait here."),
              Block::make(K::Action, k % 2 == 0 ? "The shed leaks." : "The yard floods."),
              Block::make(K::Character, "NOOR"),
              Block::make(K::Dialogue, "Look up.")};
  return s;
}

// Writes the serial with episode `open` (1 to 5) open and opens it through update.
std::filesystem::path open_five(App& app, const std::filesystem::path& folder, int open = 1) {
  // Ids run from 0 while episodes are named from 1, so episode k has id k - 1. The open episode's
  // script goes to save_serial on its own; the other four are stored as images on either side of
  // it. With open = 4, `before` holds ids 0, 1 and 2 and `after` holds id 4.
  vorlan_store::Serial serial;
  for (int k = 1; k <= 5; ++k) {
    if (k == open) continue;
    auto image = vorlan_store::episode_bytes(episode(k));
    EXPECT_TRUE(image.has_value());
    (k < open ? serial.before : serial.after)
        .push_back(vorlan_store::StoredEpisode::make(k - 1, std::move(*image)));
  }
  serial.open_id = open - 1;
  // Ids 0 to 4 are taken, so 5 is the first free one.
  serial.next_id = 5;
  const auto file = folder / "Monsoon.vorlan";
  EXPECT_TRUE(vorlan_store::save_serial(file, episode(open), &serial).has_value());
  (void)app.update(Message::opened(file));
  EXPECT_TRUE(app.serial.has_value());
  return file;
}

// The script of the episode at a position, the open one included.
Script script_at(const App& app, std::size_t position) {
  // The open episode is in neither list, so positions beyond it skip one place. With one episode
  // before it, position 3 is after[3 - 1 - 1], the second of `after`. A position past the end
  // makes at() throw.
  const auto& s = *app.serial;
  if (position == s.open_position()) return app.editor.script;
  const auto& e =
      position < s.before.size() ? s.before[position] : s.after.at(position - s.before.size() - 1);
  auto script = vorlan_store::episode_script(*e.image);
  EXPECT_TRUE(script.has_value());
  return script ? std::move(*script) : Script{};
}

// ---- The plain model ----

struct Line {
  K kind;
  std::string text;
  friend bool operator==(const Line&, const Line&) = default;
};
using Lines = std::vector<Line>;

// The id stays with an episode wherever it is moved, cut or restored to, while its position
// changes. Undo states are therefore kept by id.
struct Ep {
  std::int64_t id = 0;
  Lines lines;
};

// Keeps just the kind and text of each block; the title page takes no part in the comparisons.
Lines lines_of(const Script& s) {
  Lines out;
  for (const auto& b : s.blocks) out.push_back({b.kind, b.text});
  return out;
}

// Folding changes no lengths, so an offset found in the folded copy is valid in the original text.
// The cast is needed because tolower is undefined for negative char values.
std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Matches as the find bar counts them without options: ASCII case folded, left to right, apart.
std::size_t count_in(std::string_view text, std::string_view term) {
  // The term must not be empty: the search would then never advance. Each search resumes after the
  // whole of the last match, so matches do not overlap: "aa" is in "aaa" once.
  const std::string hay = folded(text), q = folded(term);
  std::size_t n = 0;
  for (auto at = hay.find(q); at != std::string::npos; at = hay.find(q, at + q.size())) ++n;
  return n;
}

// Counts line by line, so a match never runs over a block boundary.
std::size_t count_in(const Lines& lines, std::string_view term) {
  std::size_t n = 0;
  for (const auto& l : lines) n += count_in(l.text, term);
  return n;
}

// Searches the folded copy but copies from the original, so text outside the matches keeps its
// case: "INT. HOUSE 2 - NIGHT" with house to hut gives "INT. hut 2 - NIGHT". Inserted text is not
// searched again, so a replacement holding the term is not replaced twice. The term must not be
// empty.
std::string replaced(std::string_view text, std::string_view term, std::string_view with) {
  const std::string hay = folded(text), q = folded(term);
  std::string out;
  std::size_t from = 0;
  for (auto at = hay.find(q); at != std::string::npos; at = hay.find(q, from)) {
    out.append(text.substr(from, at - from)).append(with);
    from = at + q.size();
  }
  return out.append(text.substr(from));
}

// The kind starts each block and \x1f ends it, so the same words split over two blocks give
// another key than in one. Enter and its undo are thus told apart.
std::string key_of(const Lines& lines) {
  std::string out;
  for (const auto& l : lines) out += std::to_string(int(l.kind)) + ":" + l.text + "\x1f";
  return out;
}

// Puts scenes, cast and words into one string, so a single comparison covers them all and a
// failure prints both sides.
std::string summary_text(const serial::EpisodeInfo& info) {
  std::string out;
  for (const auto& scene : info.scenes) out += scene + "; ";
  for (const auto& c : info.cast)
    out += c.name + " " + std::to_string(c.words) + "/" + std::to_string(c.speeches) + "; ";
  return out + std::to_string(info.words) + " words";
}

// The expected state, worked out by the walk's own plain string edits. Only undo, redo and sweep
// read anything back from the app into it.
struct Model {
  std::vector<Ep> eps;  // serial order
  std::size_t open = 0;
  // The cut episode and the position it was cut from. One slot is enough: a later cut takes the
  // place of an earlier one.
  std::optional<std::pair<Ep, std::size_t>> cut;
  // Every state each episode has been in, by id.
  std::map<std::int64_t, std::set<std::string>> seen;

  // To be called after each change that undo could stop at; a state left out here would be
  // reported as one the episode never had. The set makes repeated calls harmless.
  void remember() {
    for (const auto& e : eps) seen[e.id].insert(key_of(e.lines));
  }
  Lines& here() { return eps[open].lines; }
};

// ---- The run ----

constexpr std::string_view kTerms[] = {"roof", "shed", "house", "hut", "rain", "wet"};
// Most pairs go both ways, so words replaced away can come back later in a run. They are not exact
// inverses: after roof to shed, shed to roof also turns "The shed leaks." into "The roof leaks."
constexpr std::pair<std::string_view, std::string_view> kReplacements[] = {
    {"roof", "shed"}, {"shed", "roof"}, {"house", "hut"}, {"hut", "house"}, {"wet", "dry"}};
// No episode starts out with "wet"; typing brings it in, which gives the search and the
// replacement for that word something to find.
constexpr std::string_view kWords[] = {"wet ", "cold ", "mud "};

// Each operation sends its messages to the app and makes the same change to the model; check()
// then compares the two. `b` must be declared before `app`, which refers into it.
struct Walk {
  std::unique_ptr<test::Booted> b = test::boot_app();
  App& app = b->app;
  std::filesystem::path file;
  Model m;
  std::mt19937 rng;

  explicit Walk(unsigned seed) : rng(seed) {
    file = open_five(app, b->dir.path);
    // The model is built from the same source texts, not read back from the app, so the first
    // check also covers saving and opening.
    for (int k = 1; k <= 5; ++k) m.eps.push_back({k - 1, lines_of(episode(k))});
    m.remember();
    (void)app.update(Message::open_find(false));
    (void)app.update(Message::set_find_scope(true));
    // The find bar stays open for the whole run, since check() requires it and compares its counts
    // after every step.
    search("roof");
  }

  // Gives 0 to n - 1. n must be at least 1, as 0 would wrap round to the largest range there is.
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  }

  // A press on the page takes the keyboard back from the find bar.
  void page_takes_keys() {
    if (app.find) app.find->has_keyboard = false;
  }
  void search(std::string_view term) {
    (void)app.update(Message::find_input(std::string(term)));
    page_takes_keys();
  }

  // An action line of the open episode and an offset in it; none when it has none.
  std::optional<std::pair<std::size_t, std::size_t>> spot() {
    std::vector<std::size_t> actions;
    for (std::size_t i = 0; i < m.here().size(); ++i)
      if (m.here()[i].kind == K::Action) actions.push_back(i);
    if (actions.empty()) return std::nullopt;
    const std::size_t block = actions[pick(actions.size())];
    // The + 1 lets the offset fall at the very end of the line too.
    return std::pair{block, pick(m.here()[block].text.size() + 1)};
  }

  void type() {
    const auto at = spot();
    if (!at) return;
    app.editor.set_focus(at->first, at->second, false);
    const std::string_view word = kWords[pick(std::size(kWords))];
    // The text before the first key. Each pass inserts a longer prefix into it rather than adding
    // to the last result: "wet " at offset 0 of "Rain" gives "wRain", "weRain", "wetRain" and "wet
    // Rain".
    const std::string was = m.here()[at->first].text;
    // Each key is a state of its own: undo may stop between them.
    for (std::size_t i = 1; i <= word.size(); ++i) {
      test::type(app, word.substr(i - 1, 1));
      m.here()[at->first].text = std::string(was).insert(at->second, word.substr(0, i));
      m.remember();
    }
  }

  void enter() {
    const auto at = spot();
    if (!at) return;
    app.editor.set_focus(at->first, at->second, false);
    (void)app.update(test::named(toolkit::NamedKey::Enter));
    auto& lines = m.here();
    const std::string text = lines[at->first].text;
    // The block keeps what is before the caret and a new action line takes the rest: "The shed
    // leaks." split at 4 gives "The " and "shed leaks." At either end of the line one half is
    // empty.
    lines[at->first].text = text.substr(0, at->second);
    lines.insert(lines.begin() + std::ptrdiff_t(at->first) + 1,
                 {K::Action, text.substr(at->second)});
  }

  void switch_episode() {
    if (pick(3) == 0) {
      const std::ptrdiff_t step = pick(2) == 0 ? -1 : 1;
      (void)app.update(Message::step_episode(step));
      // Signed, so that a step back from the first episode gives -1 and is seen as out of range. A
      // step past either end leaves the open episode as it is.
      const auto t = std::ptrdiff_t(m.open) + step;
      if (t >= 0 && t < std::ptrdiff_t(m.eps.size())) m.open = std::size_t(t);
      return;
    }
    const std::size_t t = pick(m.eps.size() + 1);  // one past the end does nothing
    (void)app.update(Message::go_to_episode(t));
    if (t < m.eps.size()) m.open = t;
  }

  void rename() {
    // Going both ways keeps a name to rename as the run goes on. The model compares whole cues, so
    // renaming SAMI leaves SAMIR alone; when no cue has the old name, nothing changes.
    const bool forth = pick(2) == 0;
    const std::string from = forth ? "SAMI" : "SAMIR", to = forth ? "SAMIR" : "SAMI";
    (void)app.update(Message::start_rename(from));
    (void)app.update(Message::rename_input(to));
    (void)app.update(Message::rename_character());
    for (auto& e : m.eps)
      for (auto& l : e.lines)
        if (l.kind == K::Character && l.text == from) l.text = to;
  }

  void replace_all() {
    const auto [term, with] = kReplacements[pick(std::size(kReplacements))];
    // Searching first sets the term the replacement works on, and leaves it as the query that
    // check() counts afterwards.
    search(term);
    (void)app.update(Message::replace_input(std::string(with)));
    (void)app.update(Message::replace_all());
    page_takes_keys();
    for (auto& e : m.eps)
      for (auto& l : e.lines) l.text = replaced(l.text, term, with);
  }

  void cut() {
    (void)app.update(Message::cut_episode());
    // The last remaining episode cannot be cut, and an earlier cut stays restorable after such a
    // try.
    if (m.eps.size() == 1) return;
    m.cut = std::pair{m.eps[m.open], m.open};
    m.eps.erase(m.eps.begin() + std::ptrdiff_t(m.open));
    // The following episode moves into the open position. When the last one was cut there is none,
    // so the new last opens: cutting position 4 of five leaves four episodes with position 3 open.
    if (m.open == m.eps.size()) --m.open;
  }

  void restore() {
    (void)app.update(Message::restore_episode());
    if (!m.cut) return;
    // Cut from position 4 of five, the episode goes back at position 4, after the four that
    // remain. It becomes the open one, and the slot is emptied so that a second restore does
    // nothing.
    const std::size_t q = std::min(m.cut->second, m.eps.size());
    m.eps.insert(m.eps.begin() + std::ptrdiff_t(q), m.cut->first);
    m.open = q;
    m.cut.reset();
  }

  void move() {
    const std::ptrdiff_t step = pick(2) == 0 ? -1 : 1;
    (void)app.update(Message::move_episode(step));
    const auto t = std::ptrdiff_t(m.open) + step;
    if (t < 0 || t >= std::ptrdiff_t(m.eps.size())) return;
    std::swap(m.eps[m.open], m.eps[std::size_t(t)]);
    // The moved episode stays open, so the open position goes with it.
    m.open = std::size_t(t);
  }

  // Undo and redo may only give states each episode has been in; the model then follows.
  void undo_or_redo(bool redo) {
    for (std::size_t n = pick(3) + 1; n > 0; --n) {
      (void)app.update(redo ? Message::redo() : Message::undo());
      // Looks at every episode, not just the open one, because undoing a rename can change the
      // others as well. Order and open position are left alone here: check() fails if undo moved
      // either.
      for (std::size_t p = 0; p < m.eps.size(); ++p) {
        const auto lines = lines_of(script_at(app, p));
        EXPECT_TRUE(m.seen[m.eps[p].id].contains(key_of(lines)))
            << (redo ? "redo" : "undo") << " gave episode " << p + 1
            << " a state it never had: " << key_of(lines);
        m.eps[p].lines = lines;
      }
    }
  }

  void save_and_reopen() {
    (void)app.update(Message::save());
    ASSERT_EQ(app.editor.revision, app.editor.saved_revision) << "saved in place";
    // Taken before reopening, which replaces the serial these are read from.
    const auto id = app.serial->open_id;
    const auto caret = app.editor.selection.focus;
    (void)app.update(Message::opened(file));
    ASSERT_TRUE(app.serial);
    EXPECT_EQ(app.serial->open_id, id) << "reopened in the remembered episode";
    EXPECT_EQ(app.editor.selection.focus, caret) << "at its caret";
    // A cut episode does not outlive reopening, so a later restore must change nothing.
    m.cut.reset();
  }

  // Steps through every match of the query and checks each is reached once, round the serial.
  void sweep() {
    const std::string term = app.find->query;
    std::set<std::pair<std::int64_t, std::size_t>> all, reached;
    // A match is named by its episode's id and its index within that episode. At the start "roof"
    // gives four: index 0 in ids 0, 2, 3 and 4.
    for (const auto& e : m.eps)
      for (std::size_t i = 0; i < count_in(e.lines, term); ++i) all.insert({e.id, i});
    // Takes exactly as many steps as there are matches, from wherever the current one is. A repeat
    // fails at the insert, and a match passed over shows in the comparison below. With no matches,
    // no step is taken.
    for (std::size_t n = 0; n < all.size(); ++n) {
      (void)app.update(Message::step_match(1));
      ASSERT_TRUE(app.find && app.find->current);
      EXPECT_TRUE(reached.insert({app.serial->open_id, *app.find->current}).second)
          << "match " << *app.find->current << " of id " << app.serial->open_id << " twice";
    }
    EXPECT_EQ(reached, all) << "stepping for \"" << term << "\" misses matches";
    // Which episode the last step ends in depends on where the sweep began, so the model takes it
    // from the app.
    m.open = app.serial->open_position();
    page_takes_keys();
  }

  void step() {
    // One draw out of 100 chooses the operation, and the gap between bounds is its share in
    // percent: typing 20, Enter 6, switching 16, and so on down to 4 for saving.
    const std::size_t r = pick(100);
    if (r < 20)
      type();
    else if (r < 26)
      enter();
    else if (r < 42) {
      switch_episode();
      // Often the first thing done in an episode just opened is to undo there.
      if (pick(5) < 2) undo_or_redo(false);
    } else if (r < 47)
      rename();
    else if (r < 56)
      replace_all();
    else if (r < 60)
      search(kTerms[pick(std::size(kTerms))]);
    else if (r < 64)
      sweep();
    else if (r < 67)
      cut();
    else if (r < 70)
      restore();
    else if (r < 75)
      move();
    else if (r < 90)
      undo_or_redo(false);
    else if (r < 96)
      undo_or_redo(true);
    else
      save_and_reopen();
    // Records the state each operation leaves. type() also records the ones between its keys.
    m.remember();
  }

  void probe(const vorlan_editor::Editor& editor, std::int64_t id) {
    for (const bool redo : {false, true}) {
      // Works on a copy, so going through the whole history leaves the given editor as it was.
      // Undo and redo each start from the same present state and run until the editor has nothing
      // more to give.
      auto copy = editor;
      while (redo ? copy.redo() : copy.undo())
        EXPECT_TRUE(m.seen[id].contains(key_of(lines_of(copy.script))))
            << (redo ? "redo" : "undo") << " would give episode id " << id
            << " a state it never had: " << key_of(lines_of(copy.script));
    }
  }

  void check() {
    const auto& serial = *app.serial;
    // These two must hold before the loop below, which indexes the rows by the model's positions.
    ASSERT_EQ(serial.count(), m.eps.size());
    ASSERT_EQ(serial.open_position(), m.open);
    const auto rows = serial::episode_rows(app);
    std::uint64_t words = 0;
    std::vector<std::pair<std::size_t, std::size_t>> elsewhere;
    const std::string term = app.find ? app.find->query : "";
    for (std::size_t p = 0; p < m.eps.size(); ++p) {
      SCOPED_TRACE("episode " + std::to_string(p + 1));
      const Script script = script_at(app, p);
      EXPECT_EQ(rows[p].id, m.eps[p].id);
      EXPECT_EQ(lines_of(script), m.eps[p].lines);
      // Worked out anew from the text, so a summary left stale by a rename, a replacement or an
      // undo differs from it.
      const auto fresh = serial::EpisodeInfo::of(script);
      EXPECT_EQ(summary_text(*rows[p].info), summary_text(fresh))
          << "the summary is not of the episode's text";
      words += fresh.words;
      // The list has position and count in serial order, without the open episode and without
      // episodes that hold no match.
      if (const auto n = count_in(m.eps[p].lines, term); p != m.open && n > 0)
        elsewhere.emplace_back(p, n);
    }
    EXPECT_EQ(serial.infos.size(), m.eps.size() - 1) << "a summary of each stored episode";
    EXPECT_EQ(serial::total_words(app), words);
    // Whatever undo and redo would give in any episode, all the way down and up, has existed.
    probe(app.editor, m.eps[m.open].id);
    for (std::size_t p = 0; p < m.eps.size(); ++p) {
      const auto kept = serial.histories.find(m.eps[p].id);
      // The open episode's live history was probed above through the app's editor. An episode
      // without a kept history has nothing to undo.
      if (p == m.open || kept == serial.histories.end()) continue;
      vorlan_editor::Editor editor(script_at(app, p));
      editor.restore_history(kept->second);
      probe(editor, m.eps[p].id);
    }
    ASSERT_TRUE(app.find);
    EXPECT_EQ(app.find->elsewhere, elsewhere) << "other episodes holding \"" << term << "\"";
    EXPECT_EQ(app.find->matches.size(), count_in(m.here(), term));
  }
};

TEST(SerialWhole, ASeededRunOfEveryOperationKeepsTheSerialWhole) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Walk walk(seed);
    // An ASSERT in a helper ends only that helper, so the loop itself looks for a failure and
    // stops at the first bad step. The traces name the seed and step to repeat.
    for (int i = 0; i < 100 && !::testing::Test::HasFailure(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      walk.step();
      walk.check();
    }
    if (::testing::Test::HasFailure()) return;
  }
}

// ---- The faults one at a time ----

struct SerialWholeFixture : ::testing::Test {
  std::unique_ptr<test::Booted> b = test::boot_app();
  App& app = b->app;
  std::filesystem::path file = open_five(app, b->dir.path);

  void find_everywhere(std::string term, bool whole_words = false) {
    (void)app.update(Message::open_find(true));
    (void)app.update(Message::set_find_scope(true));
    if (whole_words) (void)app.update(Message::find_option({false, true, 0}));
    (void)app.update(Message::find_input(std::move(term)));
  }
  std::vector<std::size_t> listed() const {
    std::vector<std::size_t> out;
    for (const auto& [position, n] : app.find->elsewhere) out.push_back(position);
    return out;
  }
};

TEST_F(SerialWholeFixture, FindAcrossEpisodesFollowsRenamesSwitchesAndUndo) {
  using Positions = std::vector<std::size_t>;
  // Whole words matter here: otherwise SAMI would still be found inside SAMIR after the rename.
  // Position 2 is not listed because NOOR speaks there, and position 0 because it is open.
  find_everywhere("SAMI", true);
  EXPECT_EQ(listed(), (Positions{1, 3, 4}));

  (void)app.update(Message::start_rename("SAMI"));
  (void)app.update(Message::rename_input("SAMIR"));
  (void)app.update(Message::rename_character());
  EXPECT_TRUE(listed().empty()) << "no episode holds the old name";
  EXPECT_TRUE(app.find->matches.empty());

  (void)app.update(Message::undo());
  EXPECT_EQ(listed(), (Positions{1, 3, 4})) << "undo brought the name back everywhere";

  // Stepping past the last match of each episode reaches every other and comes back round.
  std::vector<std::size_t> visited;
  for (int i = 0; i < 4; ++i) {
    (void)app.update(Message::step_match(1));
    visited.push_back(app.serial->open_position());
    EXPECT_EQ(listed().size(), 3u) << "never the open episode";
  }
  // Each of the four episodes has one match, so every step leaves the episode, and the fourth
  // wraps round to the first.
  EXPECT_EQ(visited, (Positions{1, 3, 4, 0}));
}

TEST_F(SerialWholeFixture, ReplaceAllForgetsTheOldHistoriesAndSummariesOfWhatItRewrote) {
  // Episode 2 has an undo history of its own, then the serial's houses become sheds.
  (void)app.update(Message::go_to_episode(1));
  // Typing here gives the episode something to undo, which is kept when the serial switches away.
  app.editor.set_focus(1, 0, false);
  test::type(app, "Cold ");
  (void)app.update(Message::go_to_episode(0));
  find_everywhere("house");
  (void)app.update(Message::replace_input("big shed"));
  (void)app.update(Message::replace_all());
  // Summaries and histories are looked up by id, and id 1 is episode 2. Its summary must be new
  // before the episode is opened again.
  EXPECT_EQ(app.serial->infos.at(1)->scenes.front(), "INT. big shed 2 - NIGHT");
  EXPECT_FALSE(app.serial->histories.contains(1));
  EXPECT_TRUE(app.editor.revision != app.editor.saved_revision);

  (void)app.update(Message::go_to_episode(1));
  EXPECT_EQ(app.editor.script.blocks[0].text, "INT. big shed 2 - NIGHT");
  (void)app.update(Message::undo());
  EXPECT_EQ(app.editor.script.blocks[0].text, "INT. big shed 2 - NIGHT")
      << "the rewritten episode has nothing older to undo";
  // The typing could be undone before the replacement; with its history dropped, it stays.
  EXPECT_EQ(app.editor.script.blocks[1].text, "Cold Rain on the hut.");
}

TEST_F(SerialWholeFixture, ReopeningLandsInTheRememberedEpisodeAtItsCaret) {
  (void)app.update(Message::save());
  // The file still opens episode 1; the writer was last in episode 4, in its second line.
  (void)app.update(Message::go_to_episode(3));
  app.editor.set_focus(1, 5, false);
  (void)app.update(Message::opened(file));
  EXPECT_EQ(app.serial->open_id, 3);
  EXPECT_EQ(app.editor.selection.focus, (vorlan_editor::Position{1, 5}));

  // A remembered episode that is gone: the caret still goes to its place in the open one.
  app.places.front().episode = 99;
  // A second app with the same remembered places opens the file afresh. No episode has id 99, so
  // the one the file was saved with, id 0, stays open.
  auto other = test::boot_app();
  other->app.places = app.places;
  (void)other->app.update(Message::opened(file));
  EXPECT_EQ(other->app.serial->open_id, 0);
  EXPECT_EQ(other->app.editor.selection.focus, (vorlan_editor::Position{1, 5}));
}

// Reopened at its remembered episode, a serial lays out that episode alone: a fresh window shapes
// the paragraphs it shapes for the same serial saved with that episode open, not those of the
// episode the file opens as well.
TEST_F(SerialWholeFixture, ReopeningAtTheRememberedEpisodeTypesetsOnlyThatOne) {
  (void)app.update(Message::save());  // the file opens episode 1
  (void)app.update(Message::go_to_episode(3));
  // The other apps get a copy of the places, so this one's present place has to be noted first.
  files::note_place(app);
  const auto shaped_opening = [&](const std::filesystem::path& folder, int open) {
    auto other = test::boot_app();
    other->app.places = app.places;
    // Read after booting, so that only the shaping done by opening is counted.
    const std::uint64_t before = other->app.typesetter->shaped_count;
    if (open == 0)
      (void)other->app.update(Message::opened(file));
    else
      (void)open_five(other->app, folder, open);
    EXPECT_EQ(other->app.serial->open_id, 3);
    EXPECT_EQ(other->app.editor.script.blocks[1].text, "Rain on the roof.");
    return other->app.typesetter->shaped_count - before;
  };
  // Both serials are called Monsoon.vorlan, so the second needs its own folder or it would
  // overwrite the first. Its episode 4 has id 3, the remembered one.
  const auto direct = b->dir.path / "direct";
  std::filesystem::create_directories(direct);
  EXPECT_EQ(shaped_opening(b->dir.path, 0), shaped_opening(direct, 4));
}

// Where a task scrolls the board to; none when it does not.
std::optional<float> board_scroll_in(const Task& task) {
  if (const auto* w = task.get<Task::Widget>())
    if (const auto* to = std::get_if<toolkit::op::ScrollTo>(&w->op); to && to->id == "board")
      return to->y;
  // Batches may hold batches, so this searches depth first and gives the first scroll it finds.
  if (const auto* batch = task.get<Task::Batch>())
    for (const auto& inner : batch->tasks)
      if (auto y = board_scroll_in(inner)) return y;
  return std::nullopt;
}

TEST_F(SerialWholeFixture, SwitchingPutsTheBoardBackAtItsTopWithNoCardPicked) {
  (void)app.update(Message::toggle_board());
  (void)app.update(Message::card_press(0));
  (void)app.update(Message::drag_release());
  // A made-up viewport stands for a scrolled board: 300 of 2000 visible at offset 400.
  toolkit::Viewport vp;
  vp.bounds.height = 300;
  vp.content.height = 2000;
  vp.offset.y = 400;
  (void)app.update(Message::board_scrolled(vp));
  // Without a picked card here, finding none after the switch would prove nothing.
  ASSERT_TRUE(app.board_picked);
  const Task task = app.update(Message::step_episode(1));
  EXPECT_FALSE(app.board_picked);
  EXPECT_EQ(app.board_scroll, 0);
  // The app's own record and the widget are reset separately, so the returned task must carry the
  // scroll too; a task with none gives an empty optional and fails.
  EXPECT_EQ(board_scroll_in(task), 0.0f);
}

TEST_F(SerialWholeFixture, EpisodeTitlesNameTheFirstHeadingAndUseTheLanguagesSeparator) {
  std::vector<std::string> rows;
  for (const auto& e : app.command_entries_in(i18n::UiLang::English))
    if (e.title.starts_with("Episode ") && e.code.op == 51) rows.push_back(e.title);
  // Episode 1 is open and so is not offered.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Episode 2 · INT. HOUSE 2 - NIGHT", "Episode 3 · INT. HOUSE 3 - NIGHT",
                      "Episode 4 · INT. HOUSE 4 - NIGHT", "Episode 5 · INT. HOUSE 5 - NIGHT"}));

  (void)app.update(Message::toggle_board());
  (void)app.update(Message::set_board_scope(true));
  const std::string english = test::text_in(board::serial_board(app, 1200));
  EXPECT_NE(english.find("Episode 1  ·  1 scene"), std::string::npos) << english;
  // The same board is drawn again in Urdu: the digits change as well as the words, and the Urdu
  // comma replaces the middle dot, which may not be left anywhere in the text.
  app.ui_language = i18n::UiLang::Urdu;
  const std::string urdu = test::text_in(board::serial_board(app, 1200));
  EXPECT_NE(urdu.find("قسط ۲، ۱ منظر"), std::string::npos) << urdu;
  EXPECT_EQ(urdu.find("·"), std::string::npos) << urdu;
}

}  // namespace
}  // namespace vorlan
