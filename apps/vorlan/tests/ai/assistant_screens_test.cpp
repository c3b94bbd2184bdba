// Screenshots of the assistant's card (the key entry face with its error, and the face of a
// stored key with the chosen model) and of a task under way, in English and Urdu.
#include <gtest/gtest.h>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "ai/assistant.hpp"
#include "ai/key_group.hpp"
#include "interface/kit/panel.hpp"
#include "interface/theme/theme.hpp"
#include "interface/ui.hpp"

namespace vorlan::ai {
namespace {

using namespace toolkit;

constexpr float kCardWidth = 420;

Element card(const App& app) {
  kit::Panel panel = kit::Panel::make(app.is_urdu()).with_title(app.is_urdu() ? "اے آئی" : "AI");
  panel.width = kCardWidth;
  return std::move(panel).push(view::key_group(app)).card();
}

QImage render(Element content, float width, float height) {
  toolkit::UserInterface ui(test::text_defaults());
  ui.resize({width, height});
  ui.rebuild(
      container(std::move(content),
                {.width = Fill, .height = Fill, .style = [](const Theme&) {
                   return ContainerStyle{std::nullopt, Background{theme::p().background}, {}, {}};
                 }}));
  return test::checked_render(ui, theme::theme());
}

QColor qcolor(Color c) {
  return QColor::fromRgbF(c.r, c.g, c.b);
}

// Pixels close to a colour.
int near(const QImage& img, QColor colour) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
              std::abs(c.blue() - colour.blue()) <
          60)
        ++n;
    }
  return n;
}

TEST(AssistantScreens, CardFacesAndATaskUnderWay) {
  test::qt_app();
  for (bool urdu : {false, true}) {
    SCOPED_TRACE(urdu ? "Urdu" : "English");
    auto booted = test::boot_app();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    App& app = booted->app;
    app.ui_language = urdu ? i18n::UiLang::Urdu : i18n::UiLang::English;
    ui::UI_RTL = urdu;
    const std::string lang = urdu ? "-ur" : "-en";
    const QColor back = qcolor(theme::p().background);
    const float w = kCardWidth + 40;

    // No key yet: the key row, a refused key's message and the link to get one.
    app.ai.stored = std::optional<std::string>();
    app.update(Message::ai_key_input("short"));
    app.update(Message::ai_save_key());
    const QImage entry = render(container(card(app), {.padding = Padding(20)}), w, 520);
    test::save_screen(entry, "assistant-card-key" + lang);
    EXPECT_GT(near(entry, qcolor(theme::p().danger)), 40) << "the key error is drawn";
    // The card's title at the reading start.
    const int start = test::ink(entry, urdu ? int(w) / 2 : 0, 20, int(w) / 2, 60, back);
    const int end = test::ink(entry, urdu ? 0 : int(w) / 2, 20, int(w) / 2, 60, back);
    EXPECT_GT(start, 30);
    EXPECT_GT(start, end);

    // A stored key with its models: the status names the chosen model.
    app.ai.stored = "AIzaTest-0123456789.abc_def";
    app.update(Message::ai_models(AiModelList{std::vector<gemini::Model>{
        {"gemini-2.5-flash", "Gemini 2.5 Flash"}, {"gemini-2.5-pro", "Gemini 2.5 Pro"}}}));
    app.update(Message::ai_set_model(1));
    const QImage stored = render(container(card(app), {.padding = Padding(20)}), w, 520);
    test::save_screen(stored, "assistant-card-model" + lang);
    EXPECT_GT(test::ink(stored, 0, 0, int(w), 520, back), 3000);
    EXPECT_EQ(near(stored, qcolor(theme::p().danger)), 0);

    // A task under way: the writing notice over the page.
    vorlan_core::script::Script script;
    vorlan_core::script::Block line;
    line.kind = vorlan_core::element::ElementKind::Dialogue;
    line.text = urdu ? "aap kaise hain" : "How are you doing today?";
    script.blocks = {line};
    app.set_document(std::move(script), std::nullopt, std::nullopt);
    app.editor.set_selection(0, 0, 0, 0);
    app.update(Message::ai_run(std::uint8_t(urdu ? Task::RomanToUrdu : Task::Improve)));
    ASSERT_TRUE(app.ai.pending);
    const QImage writing = render(app.toast_view(), 640, 200);
    test::save_screen(writing, "assistant-writing" + lang);
    EXPECT_GT(test::ink(writing, 0, 0, 640, 200, back), 300) << "the notice is drawn";
    // No check mark while it works: the same notice marked done shows more of the success colour.
    const int working = near(writing, qcolor(theme::p().success));
    app.toast_shown->info = false;
    const int done = near(render(app.toast_view(), 640, 200), qcolor(theme::p().success));
    EXPECT_GT(done, working + 3) << working << " against " << done;
    ui::UI_RTL = false;
  }
}

}  // namespace
}  // namespace vorlan::ai
