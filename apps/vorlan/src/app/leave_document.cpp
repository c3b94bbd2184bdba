#include "app/leave_document.hpp"

#include "app/app.hpp"

namespace vorlan {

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

}  // namespace vorlan
