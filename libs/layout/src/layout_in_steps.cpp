// A whole layout in steps: the steps of the whole pass that Typesetter::typeset takes in one go
// (typeset_pass.cpp), the blocks shaped and the units placed a few at a time.
#include <vorlan_layout/layout_in_steps.hpp>

#include <vorlan_layout/typeset.hpp>

#include "typeset_detail.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace vorlan_layout::typeset {

struct LayoutInSteps::State {
  enum class Phase : std::uint8_t { Facts, Shaping, Placing, Finishing, Done, Taken };

  Typesetter& typesetter;
  const vorlan_core::script::Script script;
  std::optional<detail::WholePass> pass;  // reads `script`, made at the first step
  // The paragraphs shaped so far that the typesetter's cache does not hold, while the blocks are
  // shaped: blocks of one request share one paragraph, as in a whole pass (a long script repeats
  // its cues and headings thousands of times).
  std::optional<ShapeCache> shaped;
  std::size_t next = 0;  // the next block to shape, or unit to place
  Phase phase = Phase::Facts;
  std::optional<Made> made;

  State(Typesetter& t, vorlan_core::script::Script s) : typesetter(t), script(std::move(s)) {}
};

LayoutInSteps::LayoutInSteps(Typesetter& typesetter, vorlan_core::script::Script script)
    : state_(std::make_unique<State>(typesetter, std::move(script))) {}

LayoutInSteps::~LayoutInSteps() = default;

bool LayoutInSteps::fits(const Typesetter& typesetter) const {
  const auto& settings = state_->script.settings;
  return &typesetter == &state_->typesetter && typesetter.urdu_face == settings.urdu_face &&
         typesetter.urdu_spacing == settings.urdu_spacing;
}

bool LayoutInSteps::done() const {
  return state_->phase == State::Phase::Done || state_->phase == State::Phase::Taken;
}

const vorlan_core::script::Script& LayoutInSteps::script() const {
  return state_->script;
}

bool LayoutInSteps::step(std::size_t blocks) {
  using Phase = State::Phase;
  State& s = *state_;
  blocks = std::max<std::size_t>(blocks, 1);
  switch (s.phase) {
    case Phase::Facts:
      s.pass.emplace(s.typesetter, s.script);
      s.shaped.emplace();
      s.phase = Phase::Shaping;
      break;
    case Phase::Shaping:
      for (const std::size_t end = std::min(s.pass->blocks(), s.next + blocks); s.next < end;)
        s.pass->shape(s.next++, *s.shaped);
      if (s.next == s.pass->blocks()) {
        s.shaped.reset();
        s.pass->open_pages();
        s.next = 0;
        s.phase = Phase::Placing;
      }
      break;
    case Phase::Placing:
      for (const std::size_t end = std::min(s.pass->units(), s.next + blocks); s.next < end;)
        s.pass->place(s.next++);
      if (s.next == s.pass->units()) s.phase = Phase::Finishing;
      break;
    case Phase::Finishing: {
      s.pass->furnish();
      Made made;
      made.document = s.pass->finish(made.kept);
      s.made = std::move(made);
      s.pass.reset();
      s.phase = Phase::Done;
      break;
    }
    case Phase::Done:
    case Phase::Taken:
      break;
  }
  return done();
}

LayoutInSteps::Made LayoutInSteps::take() {
  State& s = *state_;
  if (s.phase != State::Phase::Done || !s.made) return {};
  s.phase = State::Phase::Taken;
  Made out = std::move(*s.made);
  s.made.reset();
  return out;
}

}  // namespace vorlan_layout::typeset
