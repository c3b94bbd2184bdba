#include "app/leave_document.hpp"

#include <utility>

#include "app/app.hpp"

namespace vorlan {
namespace {

// The blocks from which a script left behind is freed on a worker: fewer take well under a
// millisecond to free.
constexpr std::size_t kFreedElsewhereBlocks = 2000;

}  // namespace

void leave_document(App& app) {
  app.sprint.reset();
  app.note_scene.reset();
  app.alternates_line.reset();
  app.tag_tray.reset();
  app.tray_hover = 6;
  app.comments.reset();
  app.comment_area = area::Content();
  app.note_area = area::Content();
  if (app.main_view == 1) app.main_view = 0;
  app.episodes.clear();
  app.read_through.adding.clear();
}

void replace_editor(App& app, vorlan_editor::Editor next) {
  if (app.editor.script.blocks.size() < kFreedElsewhereBlocks) {
    app.editor = std::move(next);
    return;
  }
  if (!app.left_behind) app.left_behind = std::make_shared<LeftBehind>();
  auto& left = *app.left_behind;
  left.editors.push_back(std::exchange(app.editor, std::move(next)));
  left.documents.push_back(std::exchange(app.document, {}));
  left.page_lines.push_back(std::exchange(app.page_lines, {}));
  // The next copy would make it equal to the next script here, freeing its blocks.
  if (app.auto_copy.script) left.copied.push_back(std::exchange(app.auto_copy.script, nullptr));
  app.auto_copy.script_document.reset();
  // What the typesetter kept of that layout would be freed by the next one's pass: its record
  // of every block, and the cache's entry for every paragraph, which the next document, another
  // script, would hardly use.
  if (app.typesetter) {
    auto& typesetter = *app.typesetter;
    left.kept.push_back(std::exchange(typesetter.kept, {}));
    left.caches.push_back(std::exchange(typesetter.cache, {}));
  }
}

}  // namespace vorlan
