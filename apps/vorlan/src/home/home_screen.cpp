// The start screen's handlers.
#include "home/home_screen.hpp"

#include "app/document_bound.hpp"
#include "editing/guard.hpp"
#include "files/print.hpp"
#include "interface/strings/strings.hpp"

namespace vorlan::home {
namespace {

namespace fs = std::filesystem;

// Compares with prefs::same_path, as the other lookups in these handlers do, so the lists and the
// cards agree on which file is meant.
bool in_recents(const App& app, const fs::path& path) {
  return std::ranges::any_of(app.recents,
                             [&](const fs::path& p) { return prefs::same_path(p, path); });
}

// Replaces the first occurrence only; a text without the key comes back as it was.
std::string replaced(std::string_view text, std::string_view key, std::string_view value) {
  std::string out(text);
  if (const auto at = out.find(key); at != std::string::npos) out.replace(at, key.size(), value);
  return out;
}

}  // namespace

std::string_view copy_template(bool urdu) {
  return i18n::strings_for(urdu ? i18n::UiLang::Urdu : i18n::UiLang::English).name_copy;
}

Task load_task(const App& app) {
  // The lists are copied into the task because it runs in the background, where `app` may change
  // under it. The document count is likewise the one from when the task was made, not from when it
  // ends.
  return Task::perform([recent = app.recents, opened = app.opened,
                        document = app.document_count]() -> std::optional<Message> {
    return bound_to(document, Message::home_read(load_cards(recent, opened)));
  });
}

Task toggle_home(App& app) {
  return app.home ? close_home(app) : open_home(app);
}

Task open_home(App& app) {
  app.close_overlays();
  app.main_view = 2;
  app.board_hover.reset();
  app.compare.reset();
  app.report_open = false;
  // A fresh Home has no cards, which means they are loading, and it also drops any earlier hover
  // or open menu.
  app.home = Home{};
  return Task::batch({load_task(app), Task::scroll_to("home", std::nullopt, 0.0f)});
}

Task close_home(App& app) {
  if (!app.home) return Task::none();
  app.home.reset();
  app.render_visible();
  // The pages return to the stored scroll position, with a negative one raised to 0.
  return Task::scroll_to("pages", std::nullopt, std::max(app.scroll_y, 0.0f));
}

// Files that are gone leave the recent list even if the start screen was closed while the cards
// loaded; only the cards themselves are dropped then.
Task home_read(App& app, std::vector<Card> cards) {
  std::erase_if(app.recents, [](const fs::path& p) {
    std::error_code error;
    return !fs::is_regular_file(p, error);
  });
  // Has to follow the pruning of the recent list, since it keeps just the entries still found
  // there.
  std::erase_if(app.opened, [&](const prefs::Opened& o) { return !in_recents(app, o.path); });
  if (!app.home) return Task::none();
  // The cards were read from a copy of the list, so one removed from the recents meanwhile would
  // otherwise reappear.
  std::erase_if(cards, [&](const Card& c) { return !in_recents(app, c.path); });
  app.home->cards = std::move(cards);
  return Task::none();
}

Task home_open(App& app, const fs::path& path) {
  if (!app.home) return Task::none();
  // While a menu is open, a click on a card only closes the menu and opens nothing.
  if (app.home->menu) {
    app.home->menu.reset();
    return Task::none();
  }
  // The document already open is not loaded again; leaving the start screen is enough.
  if (app.path && prefs::same_path(*app.path, path)) return close_home(app);
  return app.update(Message::open_recent(path));
}

Task home_action(App& app, CardAction action, const fs::path& path) {
  if (app.home) app.home->menu.reset();
  const bool urdu = app.is_urdu();
  switch (action) {
    case CardAction::ShowInFolder:
      reveal(path);
      return Task::none();
    case CardAction::Duplicate:
      // The task owns copies of the path and the template, as it can outlive this call's
      // arguments.
      return Task::perform(
          [path, name = std::string(copy_template(urdu))]() -> std::optional<Message> {
            return Message::home_duplicated(duplicate(path, name));
          });
    // Takes the path out of the recents, the opening times, the remembered places and the cards on
    // show, so no reload is needed. The file stays on disk.
    case CardAction::RemoveFromRecent:
      std::erase_if(app.recents, [&](const fs::path& p) { return prefs::same_path(p, path); });
      std::erase_if(app.opened,
                    [&](const prefs::Opened& o) { return prefs::same_path(o.path, path); });
      prefs::forget_place(app.places, path);
      if (app.home && app.home->cards)
        std::erase_if(*app.home->cards,
                      [&](const Card& c) { return prefs::same_path(c.path, path); });
      app.toast(std::string(i18n::strings_for(app.ui_language).removed_from_recent), std::nullopt,
                true);
      return Task::none();
  }
  return Task::none();
}

Task home_duplicated(App& app, PathOrError result) {
  const auto& s = i18n::strings_for(app.ui_language);
  if (!result) {
    app.toast(replaced(s.couldnt_duplicate, "{error}", result.error()), std::nullopt, false);
    return Task::none();
  }
  const fs::path& made = *result;
  // Must come before load_task, which copies the recent list; otherwise the new file would get no
  // card. The present cards stay up until the reload arrives.
  prefs::remember(app.recents, made);
  app.toast(replaced(s.duplicated_as, "{name}", stem_text(made)),
            ToastAction{ToastAction::Reveal{made}}, true);
  return app.home ? load_task(app) : Task::none();
}

}  // namespace vorlan::home
