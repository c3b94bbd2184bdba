// A whole layout in steps: the facts, then the blocks shaped a few at a time, then the units
// placed a few at a time, then the furniture and the Document, as Typesetter::typeset makes
// them in one go (typeset_pass.cpp).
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
  Pager pager;  // reads `script`, declared before it
  detail::Facts facts;
  std::vector<display::DisplayMap> maps;
  KeptLayout fresh;
  std::size_t next = 0;  // the next block to shape, or unit to place
  Phase phase = Phase::Facts;
  std::optional<Made> made;

  State(Typesetter& t, vorlan_core::script::Script s)
      : typesetter(t), script(std::move(s)), pager(detail::new_pager(t, script)) {}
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
  Pager& pager = s.pager;
  const std::size_t n = s.script.blocks.size();
  blocks = std::max<std::size_t>(blocks, 1);
  switch (s.phase) {
    case Phase::Facts:
      s.facts = detail::set_facts(pager);
      s.maps.reserve(n);
      pager.shaped.reserve(n + 64);
      s.phase = Phase::Shaping;
      break;
    case Phase::Shaping: {
      const std::size_t end = std::min(n, s.next + blocks);
      for (; s.next < end; ++s.next) {
        auto [shaped, map] = detail::shape_block(pager, s.next, s.facts.heading(s.next), false);
        pager.shaped.push_back(std::move(shaped));
        s.maps.push_back(std::move(map));
      }
      if (s.next == n) {
        detail::title_page(pager);
        pager.open_page();
        s.fresh.checkpoints.reserve(s.facts.units.size());
        s.next = 0;
        s.phase = Phase::Placing;
      }
      break;
    }
    case Phase::Placing: {
      const std::size_t units = s.facts.units.size();
      const std::size_t end = std::min(units, s.next + blocks);
      for (; s.next < end; ++s.next) {
        s.fresh.checkpoints.push_back(detail::checkpoint(pager, s.facts.units, s.next));
        detail::place_unit(pager, s.facts.units, s.next);
      }
      if (s.next == units) s.phase = Phase::Finishing;
      break;
    }
    case Phase::Finishing: {
      detail::keep_placing(pager, s.fresh);
      detail::furnish(pager, s.script.pages_locked());
      s.fresh.blocks.reserve(n);
      for (std::size_t i = 0; i < n; ++i)
        s.fresh.blocks.push_back(detail::kept_block(pager, i, s.facts.heading(i)));
      s.fresh.units = s.facts.units;
      Made made;
      made.kept = std::move(s.fresh);
      made.document = detail::assemble(pager, std::move(s.maps), made.kept);
      s.made = std::move(made);
      s.phase = Phase::Done;
      break;
    }
    case Phase::Done:
    case Phase::Taken:
      break;
  }
  return s.phase == Phase::Done;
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
