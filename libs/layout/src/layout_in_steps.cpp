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
  enum class Phase : std::uint8_t { Facts, Laying, Finishing, Done, Taken };

  Typesetter& typesetter;
  const std::shared_ptr<const vorlan_core::script::Script> script;  // never null
  std::optional<detail::WholePass> pass;  // reads `script`, made at the first step
  // The paragraphs shaped so far that the typesetter's cache does not hold, while the blocks are
  // shaped: blocks of one request share one paragraph, as in a whole pass (a long script repeats
  // its cues and headings thousands of times).
  std::optional<ShapeCache> shaped;
  std::size_t next_block = 0;  // the next block to shape
  std::size_t next_unit = 0;   // the next unit to place
  Phase phase = Phase::Facts;
  std::optional<Made> made;

  State(Typesetter& t, std::shared_ptr<const vorlan_core::script::Script> s)
      : typesetter(t), script(std::move(s)) {}
};

LayoutInSteps::LayoutInSteps(Typesetter& typesetter, vorlan_core::script::Script script)
    : LayoutInSteps(typesetter,
                    std::make_shared<const vorlan_core::script::Script>(std::move(script))) {}

LayoutInSteps::LayoutInSteps(Typesetter& typesetter,
                             std::shared_ptr<const vorlan_core::script::Script> script)
    : state_(std::make_unique<State>(typesetter, std::move(script))) {}

LayoutInSteps::~LayoutInSteps() = default;

bool LayoutInSteps::fits(const Typesetter& typesetter) const {
  const auto& settings = state_->script->settings;
  return &typesetter == &state_->typesetter && typesetter.urdu_face == settings.urdu_face &&
         typesetter.urdu_spacing == settings.urdu_spacing;
}

bool LayoutInSteps::done() const {
  return state_->phase == State::Phase::Done || state_->phase == State::Phase::Taken;
}

const vorlan_core::script::Script& LayoutInSteps::script() const {
  return *state_->script;
}

float LayoutInSteps::progress() const {
  const State& s = *state_;
  if (s.phase == State::Phase::Facts) return 0;
  if (s.phase != State::Phase::Laying) return 1;
  const std::size_t work = s.pass->blocks() + s.pass->units();
  return work ? float(s.next_block + s.next_unit) / float(work) : 1.0f;
}

std::size_t LayoutInSteps::settled_pages() const {
  const State& s = *state_;
  if (s.pass && s.phase != State::Phase::Facts) return s.pass->settled_pages();
  if (s.phase == State::Phase::Done && s.made) return s.made->document.pages.size();
  return 0;
}

Document LayoutInSteps::settled() {
  State& s = *state_;
  if (s.pass && s.phase != State::Phase::Facts) return s.pass->settled();
  if (s.phase != State::Phase::Done || !s.made) return {};
  const Document& whole = s.made->document;
  Document out;
  out.shaped = whole.shaped;
  out.pages = whole.pages;
  out.page_width = whole.page_width;
  out.page_height = whole.page_height;
  out.margin_top = whole.margin_top;
  out.margin_bottom = whole.margin_bottom;
  out.header_y = whole.header_y;
  return out;
}

bool LayoutInSteps::step(std::size_t blocks) {
  using Phase = State::Phase;
  State& s = *state_;
  blocks = std::max<std::size_t>(blocks, 1);
  switch (s.phase) {
    case Phase::Facts:
      s.pass.emplace(s.typesetter, *s.script);
      s.shaped.emplace();
      s.pass->make_slots();
      s.pass->open_pages();
      s.phase = Phase::Laying;
      break;
    case Phase::Laying: {
      // Each block shaped or unit placed is one of the `blocks`; a unit is placed once every block
      // it reads is shaped.
      detail::WholePass& pass = *s.pass;
      for (std::size_t work = 0; work < blocks && s.next_unit < pass.units(); ++work) {
        if (s.next_block < pass.blocks_read(s.next_unit)) {
          pass.shape(s.next_block++, *s.shaped);
        } else {
          pass.place(s.next_unit++);
        }
      }
      if (s.next_unit == pass.units()) {
        while (s.next_block < pass.blocks()) pass.shape(s.next_block++, *s.shaped);
        s.shaped.reset();
        s.phase = Phase::Finishing;
      }
      break;
    }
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
