/*
 * Opens a saved version beside the current script, closes that screen again, and leads from it to
 * a paragraph. open_compare reads the version and passes it to Compare::make, which aligns both
 * sets of paragraphs and keeps the differing rows grouped by scene. The result lives in
 * app.compare until closing or jumping resets it. The two other jumps clear their own surroundings
 * first and then go through compare_jump.
 */
#include <algorithm>

#include <vorlan_store/error.hpp>
#include <vorlan_store/versions.hpp>

#include "compare/compare_screen.hpp"
#include "files/files.hpp"
#include "files/versions_panel.hpp"
#include "interface/strings/strings.hpp"
#include "page/aftermath.hpp"

namespace vorlan::compare {

namespace diff = vorlan_core::diff;
using vorlan_core::element::ElementKind;

Compare Compare::make(std::int64_t id, std::string label, std::int64_t created,
                      vorlan_core::script::Script old,
                      std::span<const vorlan_core::script::Block> current) {
  Compare c;
  c.label = std::move(label);
  c.created = created;
  c.id = id;
  c.old = std::move(old);
  std::string heading;
  // A heading is written only when its first change turns up, so scenes without changes leave no
  // item. Two changed lines under an unchanged heading give Heading, Change, Change. Changes
  // before any scene heading fall under an empty one.
  bool headed = false;  // the current heading's group has its first row
  for (const diff::Row& row : diff::align(c.old.blocks, current)) {
    // A removed row exists only in the old script, so its paragraph comes from there; every other
    // kind is read from the current one. The old blocks were moved into `c` before the alignment,
    // so the indexes refer to the copy that is kept.
    const vorlan_core::script::Block* subject = std::visit(
        [&](const auto& r) -> const vorlan_core::script::Block* {
          using R = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<R, diff::Removed>)
            return &c.old.blocks[r.old_index];
          else
            return &current[r.new_index];
        },
        row);
    const bool change = !std::holds_alternative<diff::Same>(row);
    if (subject->kind == ElementKind::SceneHeading) {
      heading = subject->text;
      headed = change;  // a changed heading is itself the first row of its group
    }
    if (!change) continue;
    if (!headed) c.items.push_back(Heading{heading});
    headed = true;
    ++c.counts[std::holds_alternative<diff::Changed>(row) ? 0
               : std::holds_alternative<diff::Added>(row) ? 1
                                                          : 2];
    c.items.push_back(Change{row});
  }
  return c;
}

std::optional<std::filesystem::path> versions_file(const App& app) {
  if (!app.path || files::format_of(*app.path) != files::Format::Vorlan) return std::nullopt;
  return app.path;
}

Task open_compare(App& app, std::int64_t id) {
  const auto file = versions_file(app);
  if (!file) return Task::none();
  std::string label;
  std::int64_t created = 0;
  // The name and time are extras: without an open versions list, or when the listing fails or
  // lacks the id, they stay empty and 0 and the comparison still opens.
  if (app.versions) {
    const std::int64_t episode = app.serial ? app.serial->open_id : 0;
    if (auto list = vorlan_store::snapshots_of(*file, episode)) {
      const auto found = std::ranges::find(*list, id, &vorlan_store::SnapshotInfo::id);
      if (found != list->end()) {
        label = found->label;
        created = found->created;
      }
    }
  }
  // Loading comes before any change to the app's state, so a failed read leaves the present screen
  // as it was.
  auto loaded = vorlan_store::load_snapshot(*file, id);
  if (!loaded) {
    versions::version_read_failed(app, *file, loaded.error());
    return Task::none();
  }
  app.close_overlays();
  app.main_view = 2;
  app.board_hover.reset();
  app.report_open = false;
  app.home.reset();
  app.compare =
      Compare::make(id, std::move(label), created, std::move(*loaded), app.editor.script.blocks);
  app.screen_list = {};
  app.slice_scroll.reset();
  return Task::scroll_to("compare", std::nullopt, 0.0f);
}

Task close_compare(App& app) {
  if (!app.compare) return Task::none();
  app.compare.reset();
  app.render_visible();
  return Task::scroll_to("pages", std::nullopt, std::max(app.scroll_y, 0.0f));
}

Task compare_jump(App& app, std::size_t block) {
  app.compare.reset();
  // The screen is already closed by now; an index past the script's end only skips moving the
  // caret.
  if (block >= app.editor.script.blocks.size()) return Task::none();
  app.editor.set_focus(block, 0, false);
  app.completion.reset();
  app.render_visible();
  return Task::batch({Task::scroll_to("pages", std::nullopt, std::max(app.scroll_y, 0.0f)),
                      editing::caret_into_view(app)});
}

Task panel_jump(App& app, std::size_t block) {
  app.close_overlays();
  return compare_jump(app, block);
}

Task jump_to_paragraph(App& app, std::size_t block) {
  app.main_view = 2;
  app.board_hover.reset();
  app.report_open = false;
  app.home.reset();
  return compare_jump(app, block);
}

}  // namespace vorlan::compare
