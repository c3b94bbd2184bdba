#include "serial/first_pages.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include <vorlan_core/element.hpp>
#include <vorlan_layout/idle_lines.hpp>
#include <vorlan_layout/layout_in_steps.hpp>
#include <vorlan_layout/placed_again.hpp>
#include <vorlan_layout/typeset.hpp>

#include "app/left_behind.hpp"
#include "editing/keyboard.hpp"
#include "editing/keys.hpp"
#include "page/first_blocks.hpp"
#include "page/page_geometry.hpp"
#include "serial/episode_layouts.hpp"
#include "settings/prefs.hpp"

namespace vorlan::serial {
namespace {

namespace typeset = vorlan_layout::typeset;
using vorlan_core::element::ElementKind;

// A slice of the rest: steps of a few dozen blocks, and never past 8 ms.
constexpr std::size_t kBlocksPerStep = 24;
constexpr auto kSliceTime = std::chrono::milliseconds(8);
// Blocks laid out past the caret's, so that the pages around it are whole.
constexpr std::size_t kPastCaret = 60;

// The block of the place remembered for the open document, if any.
std::size_t remembered_block(const App& app) {
  if (!app.path) return 0;
  const auto place = std::ranges::find_if(
      app.places, [&](const prefs::Place& p) { return prefs::same_path(p.path, *app.path); });
  return place != app.places.end() ? place->block : 0;
}

// Whether the rest is still for the document the window shows.
bool current(const App& app) {
  const auto& rest = app.layout_rest;
  return rest && rest->document == app.document_count;
}

// The whole layout in the first pages' place. Edits made since the steps began (keys typed
// within the first pages) are laid out again from the whole layout of the script the steps were
// given: the pass compares every block and shapes and places anew only what the edits changed.
void install(App& app, typeset::LayoutInSteps& steps, std::uint64_t revision) {
  auto& typesetter = *app.typesetter;
  // The first pages' paragraphs that the whole layout does not share go with the idle ticks.
  auto first = std::exchange(app.document, typeset::Document{});
  if (app.serial) drop_paragraphs(*app.serial, first);
  auto made = steps.take();
  typesetter.kept = std::move(made.kept);
  app.document = typesetter.retypeset(
      app.editor.script, std::move(made.document),
      revision == app.editor.revision ? typeset::Touched::none() : typeset::Touched{});
  // As a whole layout of a long script is: Pango's lines kept only near the pages in view.
  const auto visible =
      page_geometry::visible_pages(app.scroll_y, app.viewport_height, app.page_pitch());
  typeset::idle_lines_apart(app.document, visible.first > 0 ? visible.first - 1 : 0,
                            visible.last + 2);
  (void)app.editor.take_touched();
  app.invalidate_pages();
}

// Blocks between the selection and the end of the first pages for a key to be answered from
// them: a key edits or moves within a block or two of the selection.
constexpr std::size_t kKeyReach = 4;

// What a message on the pages acts on.
enum class Input : std::uint8_t { Key, Text, Pointer };

// Whether a key typed on the pages, composed text or a press on them acts within the first pages
// alone: nothing above the pages takes it, no shortcut, and for a key or text the selection well
// inside them (a press lands on the first pages, the only ones shown). Keys that move far (Page
// Down, Ctrl+End) and everything with Ctrl or Alt read the rest.
bool within_first_pages(const App& app, Input input, const toolkit::event::KeyPressed* key) {
  const auto& rest = *app.layout_rest;
  if (!current(app) || rest.first_end == 0 || rest.blocks != app.editor.script.blocks.size())
    return false;
  if (key) {
    if (key->modifiers.control || key->modifiers.alt || key->modifiers.logo) return false;
    using toolkit::NamedKey;
    switch (key->key.named) {
      case NamedKey::None:
      case NamedKey::Space:
      case NamedKey::Enter:
      case NamedKey::Tab:
      case NamedKey::Backspace:
      case NamedKey::Delete:
      case NamedKey::ArrowLeft:
      case NamedKey::ArrowRight:
      case NamedKey::ArrowUp:
      case NamedKey::ArrowDown:
      case NamedKey::Home:
      case NamedKey::End:
      case NamedKey::Shift:
        break;
      default:
        return false;
    }
  }
  if (editing::text_taken_elsewhere(app) || app.find || app.context_menu || app.title_edit ||
      app.read_through.session)
    return false;
  if (input == Input::Pointer)
    return (app.modifiers & (editing::kControl | editing::kAlt | editing::kLogo)) == 0;
  const auto& sel = app.editor.selection;
  return std::max(sel.anchor.block, sel.focus.block) + kKeyReach < rest.first_end;
}

}  // namespace

bool lay_out_first_pages(App& app) {
  if (!app.typesetter) return false;
  // A lone script only as the program starts, for the window's first frame; opened later, it is
  // laid out whole.
  if (!app.serial && app.document_count != kStartingDocument) return false;
  // The document a serial opens in the place of is freed on a worker once the open is handled,
  // but its paragraphs would only be queued for this thread, to be freed all at its next shaping:
  // the idle ticks free them instead, a share at a time.
  if (app.serial && app.left_behind)
    for (auto& document : app.left_behind->documents) drop_paragraphs(*app.serial, document);
  const auto& script = app.editor.script;
  const std::size_t blocks = script.blocks.size();
  std::size_t end = std::max({kFirstBlocks, app.editor.selection.focus.block + kPastCaret,
                              remembered_block(app) + kPastCaret});
  // Cut before a scene heading: what a block's layout reads of the blocks after it (a dual cue
  // pairing with the speech before it, a speech continued) stays within its scene.
  while (end < blocks && script.blocks[end].kind != ElementKind::SceneHeading) ++end;
  if (end * 2 > blocks) return false;
  app.layout_rest.reset();
  app.document = app.typesetter->typeset(pages::first_blocks(script, end));
  app.layout_rest = LayoutRest{app.document_count, app.editor.revision, nullptr, end, blocks};
  return true;
}

bool rest_under_way(const App& app) {
  return app.layout_rest.has_value();
}

std::size_t lay_out_rest(App& app, std::size_t blocks) {
  if (!rest_under_way(app) || !app.typesetter) return 0;
  auto& rest = *app.layout_rest;
  if (!current(app)) {
    // Laid out since by what changed the script, or of a document no longer shown.
    app.layout_rest.reset();
    return 0;
  }
  if (!rest.steps) {
    // Begun in a slice of its own: the script is copied for the steps, and the page below those
    // in view, which the first frame went without, is drawn.
    rest.steps = std::make_shared<typeset::LayoutInSteps>(*app.typesetter, app.editor.script);
    rest.revision = app.editor.revision;
    app.render_visible();
    return std::min(blocks, kFirstBlocks);
  }
  if (!rest.steps->fits(*app.typesetter)) {
    rest.steps.reset();
    return 0;
  }
  if (rest.steps->done()) {
    auto steps = std::move(rest.steps);
    const std::uint64_t revision = rest.revision;
    app.layout_rest.reset();
    install(app, *steps, revision);
    return blocks;  // a slice of its own
  }
  // Steps of a few dozen blocks, until the budget is spent or the clock says the slice is over.
  const auto until = std::chrono::steady_clock::now() + kSliceTime;
  std::size_t done = 0;
  while (done < blocks && std::chrono::steady_clock::now() < until) {
    const std::size_t step = std::min(kBlocksPerStep, blocks - done);
    done += step;
    if (rest.steps->step(step)) break;
  }
  return done;
}

void finish_rest(App& app) {
  if (!rest_under_way(app) || !app.typesetter) return;
  if (!current(app)) {
    app.layout_rest.reset();
    return;
  }
  auto steps = std::move(app.layout_rest->steps);
  std::uint64_t revision = app.layout_rest->revision;
  app.layout_rest.reset();
  if (!steps || !steps->fits(*app.typesetter)) {
    steps = std::make_shared<typeset::LayoutInSteps>(*app.typesetter, app.editor.script);
    revision = app.editor.revision;
  }
  while (!steps->step(std::size_t(1) << 20)) {
  }
  install(app, *steps, revision);
}

void drop_rest(App& app) {
  app.layout_rest.reset();
}

void finish_rest_before(App& app, const Message& message) {
  if (!rest_under_way(app)) return;
  using Tag = Message::Tag;
  switch (message.tag) {
    case Tag::LayOutAhead:
    case Tag::EpisodeLaidOut:
    // What shows another episode or document drops the rest instead.
    case Tag::GoToEpisode:
    case Tag::StepEpisode:
    case Tag::Open:
    case Tag::Opened:
    case Tag::OpenRecent:
    case Tag::NewScript:
    case Tag::NewFromTemplate:
    case Tag::CaretBlink:
    case Tag::MeasureRows:
    case Tag::ToastTick:
    case Tag::UpdateTick:
    case Tag::QaTick:
    case Tag::SprintTick:
    case Tag::AutosaveTick:
    case Tag::PendingTextFrame:
    case Tag::WindowFocus:
    case Tag::WindowResized:
    case Tag::SystemTheme:
    case Tag::PagesScrolled:
    case Tag::ContentsScrolled:
    case Tag::ImportProgress:
    case Tag::HomeHover:
    case Tag::TagTrayHover:
    case Tag::RailHover:
    case Tag::BoardHover:
    case Tag::CharacterHover:
    case Tag::RailEdgeHover:
    case Tag::ContentsHover:
      return;
    // The update check's answer says only whether there is a newer version; Shift or Ctrl held
    // down is only noted.
    case Tag::CheckForUpdates:
    case Tag::UpdateChecked:
    case Tag::ModifiersChanged:
      return;
    // A button let go ends a press on the pages; only a scene dragged in the rail or on the
    // board moves anything.
    case Tag::DragRelease:
      if (!app.scene_drag) return;
      break;
    case Tag::KeyPressed:
      if (within_first_pages(app, Input::Key, &message.get<Tag::KeyPressed>())) return;
      break;
    // Text being composed is shown in a bubble at the caret, and then committed.
    case Tag::ImePreedit:
    case Tag::ImeCommit:
      if (within_first_pages(app, Input::Text, nullptr)) return;
      break;
    case Tag::PagePress:
    case Tag::PageDrag:
    case Tag::PageDoubleClick:
    case Tag::PageTripleClick:
      if (within_first_pages(app, Input::Pointer, nullptr)) return;
      break;
    default:
      break;
  }
  finish_rest(app);
}

bool relayout_first_pages(App& app, typeset::Touched touched,
                          std::optional<typeset::PlacedAgain>& placed) {
  if (!rest_under_way(app) || !app.typesetter) return false;
  if (!current(app)) {
    app.layout_rest.reset();
    return false;
  }
  auto& rest = *app.layout_rest;
  const auto& script = app.editor.script;
  const std::size_t blocks = script.blocks.size();
  // The blocks the edit added or took, all before the cut.
  const auto cut =
      std::ptrdiff_t(rest.first_end) + std::ptrdiff_t(blocks) - std::ptrdiff_t(rest.blocks);
  const auto past_cut = std::ptrdiff_t(blocks) - cut;
  const bool within =
      cut > 0 && past_cut >= 0 && touched.after >= std::size_t(past_cut) &&
      (past_cut == 0 || script.blocks[std::size_t(cut)].kind == ElementKind::SceneHeading);
  if (!within) {
    // Whatever changed past the first pages is laid out with the rest, whole, now.
    finish_rest(app);
    return false;
  }
  rest.first_end = std::size_t(cut);
  rest.blocks = blocks;
  // The same blocks, counted from the end of the first pages instead of the script's.
  touched.after -= std::size_t(past_cut);
  app.document = typeset::retypeset(*app.typesetter, pages::first_blocks(script, rest.first_end),
                                    std::move(app.document), touched, placed);
  return true;
}

}  // namespace vorlan::serial
