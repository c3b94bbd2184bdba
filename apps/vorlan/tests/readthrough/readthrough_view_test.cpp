// The read-through's screens: the panel in each state of a run, the voice chooser, the key card,
// the voice button and the keys popover. Screenshots go to screens/.
#include <gtest/gtest.h>

#include <QImage>

#include <toolkit/layout_check.hpp>

#include "../interface/ui_support.hpp"
#include "../support/window_shot.hpp"
#include "app/window/window.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "readthrough/lines.hpp"
#include "readthrough/views/view.hpp"
#include "readthrough_support.hpp"

namespace vorlan {
namespace {

namespace rt = readthrough;
using rt::eleven::Voice;
using Tag = Message::Tag;
using Voices = std::vector<Voice>;

// Used both for the shots and for app.window_size, which have to agree for the card areas worked
// out below to hold.
constexpr int kWidth = 1360, kHeight = 880;
constexpr int kKeysHeight = 1500;  // the keys popover with a voice list, whole

QImage render(const App& app, int height = kHeight) {
  return test::window_shot(app, kWidth, height);
}

QColor qcolor(const toolkit::Color& c) {
  return QColor::fromRgbF(c.r, c.g, c.b);
}

// An app with the sample script, a key, four account voices, one library voice and a free plan,
// all set by hand so that a screen can be drawn in a given state without a request or a poll. A
// test calls prepare() first if it needs the panel, then alters the session or the read-through
// state and builds the panel again; an element tree taken earlier does not follow later changes.
struct ReadScreens : ::testing::Test {
  void SetUp() override {
    test::qt_app();
    app.new_script_open = false;
    app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
    app.set_document(test::spoken_scenes(), std::nullopt, std::nullopt);
    auto& r = app.read_through;
    r.key_state = rt::Key{true, test::kSpeechKey};
    Voice warm = test::speech_voice("narr", "Nadia", "https://cdn.test/n.mp3");
    Voice deep = test::speech_voice("ali", "Asad", "https://cdn.test/a.mp3");
    deep.gender = "male";
    deep.age = "middle_aged";
    deep.accent = "pakistani";
    deep.description = "deep";
    // The famous category makes this voice one for paid plans only, though it is in the account's
    // own list.
    Voice famous = test::speech_voice("star", "Star");
    famous.category = "famous";
    r.voices = rt::Loaded<Voices>{{warm, deep, test::speech_voice("sara", "Sana"), famous}};
    Voice lib = test::speech_voice("lib", "Lina");
    lib.accent = "urdu";
    lib.public_owner_id = "owner";
    r.library = rt::Loaded<Voices>{{lib}};
    // 1,200 characters used of 10,000 on the free tier, which the popover shows as 8,800 left.
    r.credits = rt::Loaded<rt::eleven::Credits>{{std::nullopt, 1200, 10000, true}};
    r.narrator = "narr";
  }
  // Puts a ready session in place, covering the lines from the block to the end of the script.
  // Character cues give no line of their own, so block 0 yields six lines and block 1 five.
  void prepare(std::size_t block) {
    app.editor.set_focus(block, 0, false);
    auto lines = rt::lines::lines(app.editor.script, block, app.editor.script.blocks.size());
    // Counted before the move below leaves the vector without its lines.
    const std::size_t n = lines.size();
    rt::Session s;
    s.lines = std::move(lines);
    s.id = 1;
    s.scene_end = 3;
    s.end = n;
    app.read_through.session = std::move(s);
  }
  // Valid only between prepare() and a reset of the session, as the optional is not checked.
  rt::Session& session() { return *app.read_through.session; }
  // Builds a new tree at each call. It needs a state that has a panel; where none is expected, the
  // tests call read_player themselves and check for an empty result.
  toolkit::Element panel() const { return *rt::view::read_player(app); }

  // Both languages in both looks; each shot must show a card over the canvas in `area`. A card
  // longer than the usual window is drawn in a window `height` tall.
  void shoot(const std::string& name, QRect area, int height = kHeight) {
    app.window_size = toolkit::Size{float(kWidth), float(height)};
    for (const bool urdu : {false, true}) {
      for (const auto& [appearance, look] : {std::pair{2, "dark"}, {1, "light"}}) {
        app.ui_language = urdu ? i18n::UiLang::Urdu : i18n::UiLang::English;
        app.appearance = std::uint8_t(appearance);
        const QImage image = render(app, height);
        const std::string file = name + (urdu ? "-ur-" : "-en-") + look;
        test::save_screen(image, file);
        // Urdu mirrors the window, so the area is measured from the other edge. QRect::right() is
        // the last column inside, hence the extra 1: a card at x 928, 420 wide, has its right at
        // 1347 and is looked for at 1360 - 1347 - 1 = 12.
        const QRect shown =
            urdu ? QRect(kWidth - area.right() - 1, area.y(), area.width(), area.height()) : area;
        EXPECT_GT(test::ink(image, shown.x(), shown.y(), shown.width(), shown.height(),
                            qcolor(theme::p().background)),
                  400)
            << file;
      }
    }
    // Put back for the steps that follow in the same test, which look for English texts and the
    // usual window.
    app.ui_language = i18n::UiLang::English;
    app.window_size = toolkit::Size{float(kWidth), float(kHeight)};
  }

  // Owns the app that the reference below points into, so it has to be declared first: members are
  // initialised in the order of their declaration.
  std::unique_ptr<test::Booted> booted = test::boot_app();
  App& app = booted->app;
};

// The panel sits centred over the canvas, its foot 72 px above the window's bottom.
QRect panel_area(const App& app, int height) {
  // The canvas is what the rail leaves free, so the centre moves by half the inset: with an inset
  // of 60 it would be 60 + 650 = 710 and the panel would start at 480. The foot is reckoned from
  // kHeight, so the area fits shots of the usual height only.
  const int inset = int(view::rail_inset(app));
  const int centre = inset + (kWidth - inset) / 2;
  return QRect(centre - 230, kHeight - 72 - height, 460, height);
}

// The focus notice, chosen while the player stands at the foot of the pages, stands clear of it:
// "Read to the end" shows.
TEST_F(ReadScreens, ANoticeStandsClearOfThePlayer) {
  prepare(1);
  for (const bool urdu : {false, true}) {
    SCOPED_TRACE(urdu ? "Urdu" : "English");
    app.ui_language = urdu ? i18n::UiLang::Urdu : i18n::UiLang::English;
    // Turned off first so that the toggle turns it on and raises the notice in both passes; the
    // toggle at the end of the loop leaves it again.
    app.focus_mode = false;
    app.update(Message::toggle_focus());
    ASSERT_TRUE(app.read_through.session);
    ASSERT_TRUE(app.toast_shown);
    toolkit::UserInterface ui(test::text_defaults());
    ui.resize({float(kWidth), float(kHeight)});
    ui.rebuild(app.view());
    // Asked for before the render, since the report read below is of the texts that render draws.
    ui.report_draws(true);
    test::save_screen(test::to_qimage(ui.render(app.theme())),
                      std::string("read-with-notice-") + (urdu ? "ur" : "en"));
    const auto& s = i18n::strings_for(app.ui_language);
    // Twelve bytes, not characters. Should the cut fall inside an Urdu letter the search still
    // works, because find compares bytes as well.
    const std::string notice = app.toast_shown->message.substr(0, 12);
    std::optional<toolkit::Rect> read_to_end, shown;
    for (const auto& t : ui.draw_report().texts) {
      if (t.text.find(s.read_to_end) != std::string::npos) read_to_end = t.box;
      if (t.text.find(notice) != std::string::npos) shown = t.box;
    }
    ASSERT_TRUE(read_to_end && shown);
    // Boxes that do not meet give an intersection without width or height, so one of the two being
    // zero or less is enough.
    const toolkit::Rect both = shown->intersection(*read_to_end);
    EXPECT_TRUE(both.width <= 0 || both.height <= 0) << "the notice covers the player";
    EXPECT_LT(shown->bottom(), float(kHeight) / 2) << "the notice stands at the head of the pages";
    app.update(Message::toggle_focus());
  }
}

TEST_F(ReadScreens, ThePanelInEachState) {
  prepare(1);  // partway into the first scene
  EXPECT_TRUE(test::shows(panel(), "Starts at the caret, partway into the scene."));
  EXPECT_TRUE(test::shows(panel(), "Read from the caret"));
  // One button reads to the end of the scene, the other to the end of the script.
  EXPECT_EQ(test::count_tag(test::presses(panel()), Tag::ReadStart), 2u);
  shoot("read-panel-ready", panel_area(app, 160));

  session().state = rt::Playing{2, false};
  session().start = 0;
  shoot("read-panel-playing", panel_area(app, 120));

  session().state = rt::Finished{};
  session().end = 2;
  EXPECT_TRUE(test::shows(panel(), i18n::EN.finished_scene));
  shoot("read-panel-finished", panel_area(app, 110));

  session().state = rt::Failed{rt::eleven::Quota{}, 1};
  EXPECT_TRUE(test::shows(panel(), i18n::EN.speech_quota));
  shoot("read-panel-failed", panel_area(app, 100));

  app.read_through.session.reset();
  EXPECT_FALSE(rt::view::read_player(app));
}

TEST_F(ReadScreens, TheVoiceChooserUnderTheReadyPanel) {
  prepare(0);
  // ALI has no profile in this script, so no voice was picked for him and the chooser says it was
  // chosen for them.
  app.read_through.choosing = rt::Choosing{rt::lines::Character{"ALI"}};
  const auto tree = panel();
  EXPECT_TRUE(test::shows(tree, i18n::EN.chosen_for_them));
  EXPECT_TRUE(test::shows(tree, "Male  ·  middle-aged  ·  Pakistani  ·  deep"));
  EXPECT_TRUE(test::shows(tree, "Paid plans only  ·  Female  ·  warm"));  // the famous voice
  EXPECT_TRUE(test::shows(tree, "Voice Library voices need a paid ElevenLabs plan"));
  // On the free tier the library voice comes with the note about paid plans but with no button to
  // add it.
  EXPECT_EQ(test::count_tag(test::presses(tree), Tag::ReadAddVoice), 0u);
  shoot("read-chooser", panel_area(app, 300));

  // On a paid plan the library's voices are offered, added when chosen.
  app.read_through.credits = rt::Loaded<rt::eleven::Credits>{{std::nullopt, 0, 100000, false}};
  EXPECT_EQ(test::count_tag(test::presses(panel()), Tag::ReadAddVoice), 1u);
  // The filter matches no voice in either list, so the chooser has to say so rather than show
  // nothing.
  app.read_through.filter = "nothing-has-this";
  EXPECT_TRUE(test::shows(panel(), i18n::EN.no_voices_match));
}

TEST_F(ReadScreens, TheKeysPopoverWithAndWithoutAKey) {
  app.ai_settings_open = true;
  // The popover's card stands 12 px in from the right edge and is 420 wide, so it starts at x 928.
  const int right = kWidth - 12;
  const QRect card(right - 420, 60, 420, 300);
  // Marked as loaded but without text: the app takes it that there is no key and does not go to
  // read one.
  app.read_through.key_state = rt::Key{true, std::nullopt};
  app.read_through.key_error = "That doesn’t look like an ElevenLabs key.";
  EXPECT_EQ(test::count_tag(test::presses(app.ai_settings_view()), Tag::ReadOpenKeyPage), 1u);
  shoot("keys-popover-no-key", card, kKeysHeight);

  app.read_through.key_state = rt::Key{true, test::kSpeechKey};
  app.read_through.key_error.reset();
  // Opens the narrator's voice list inside the popover, which is why the shot needs the tall
  // window.
  app.read_through.choosing = rt::Choosing{rt::lines::Narrator{}};
  const auto tree = app.ai_settings_view();
  EXPECT_TRUE(test::shows(tree, "8,800 of 10,000 characters left"));
  EXPECT_TRUE(test::shows(tree, "Nadia"));
  EXPECT_EQ(test::count_tag(test::presses(tree), Tag::ReadTest), 1u);
  EXPECT_EQ(test::count_tag(test::presses(tree), Tag::ReadOpenKeyPage), 0u);
  shoot("keys-popover", card, kKeysHeight);

  // "Hear a sample" waits for the voices.
  app.read_through.voices = rt::Loading{};
  // A disabled button carries no message and presses() passes it over, so a count of 0 means it
  // cannot be pressed, not that it is gone.
  EXPECT_EQ(test::count_tag(test::presses(app.ai_settings_view()), Tag::ReadTest), 0u);
}

TEST_F(ReadScreens, TheKeyCardAndTheVoiceButton) {
  // Without the link the card is the paragraph alone.
  const auto bare = rt::view::about(false, false);
  // The first child holds the card's content, and its single child is the paragraph; a link would
  // be a second one.
  EXPECT_EQ(bare.children.at(0).children.size(), 1u);
  EXPECT_EQ(test::count_tag(test::presses(rt::view::about(true, true)), Tag::ReadOpenKeyPage), 1u);

  const rt::Choosing ali{rt::lines::Character{"ALI"}};
  // No voice id is given to the button in these cases, so its label comes from how far the voice
  // list has got. An empty but loaded list reads the same as one not yet asked for.
  const struct {
    rt::Fetch<Voices> voices;
    std::string label;
  } cases[] = {
      {rt::Loaded<Voices>{}, "Chosen for them"},
      {rt::NotYet{}, "Chosen for them"},
      {rt::Loading{}, "Getting your voices…"},
      {rt::LoadFailed{rt::eleven::Network{}}, "No connection to ElevenLabs."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    app.read_through.voices = c.voices;
    const auto button = rt::view::voice_button(app, std::nullopt, ali);
    EXPECT_TRUE(test::shows(button, c.label));
    const auto pressed = test::presses(button);
    // The button stays usable while the voices load and after they failed, and still names the
    // character it is for.
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].get<Tag::ReadChooseVoice>().character, "ALI");
  }

  // The card with its link and the voice button under a frame of their own, large enough to
  // show both whole: the paragraph, the link and the button end inside the frame.
  constexpr int kCardWidth = 420, kCardHeight = 260;
  for (const bool urdu : {false, true}) {
    SCOPED_TRACE(urdu ? "Urdu" : "English");
    app.ui_language = urdu ? i18n::UiLang::Urdu : i18n::UiLang::English;
    // The direction is a global that the widgets read, set by hand here because the card is laid
    // out by itself and not through app.view().
    ui::UI_RTL = urdu;
    toolkit::UserInterface ui(test::text_defaults());
    ui.resize({kCardWidth, kCardHeight});
    const Element card = toolkit::column(
        {rt::view::about(urdu, true), rt::view::voice_button(app, std::string("Nadia"), ali)},
        {.spacing = 8});
    EXPECT_TRUE(test::shows(card, urdu ? "کلید حاصل کریں" : "Get a key"));
    ui.rebuild(toolkit::container(
        card, {.width = toolkit::Fill, .height = toolkit::Fill, .style = theme::raised}));
    const QImage image = test::checked_render(ui, app.theme());
    test::save_screen(image, std::string("read-key-card-") + (urdu ? "ur" : "en"));
    // The card lies on the raised surface, so ink is measured against that colour and not the
    // canvas's background.
    const QColor raised = qcolor(theme::p().raised);
    // Paths go down from the container: child 0 is the column, whose child 0 is the card and child
    // 1 the voice button.
    const auto about = test::rect_at(ui.layout(), {0, 0});
    const auto button = test::rect_at(ui.layout(), {0, 1});
    EXPECT_LE(about.right(), kCardWidth);
    EXPECT_LE(button.bottom() + 8, kCardHeight) << "the voice button inside the frame";
    EXPECT_GT(test::ink(image, 0, int(about.y), kCardWidth, int(about.height), raised), 300)
        << "the paragraph and the link";
    EXPECT_GT(test::ink(image, 0, int(button.y), kCardWidth, int(button.height), raised), 40)
        << "the voice button";
    // A band above the frame's border, clear of everything.
    EXPECT_EQ(test::ink(image, 8, kCardHeight - 16, kCardWidth - 16, 8, raised), 0)
        << "nothing cut at the frame's foot";
  }
}

TEST_F(ReadScreens, PanelControlsFollowTheRun) {
  prepare(0);
  // Sets a speed and returns the one the panel's button would ask for next. Without such a button
  // it returns -1, which matches no expected value.
  const auto speed_step = [&](float speed) {
    app.read_through.speed = speed;
    for (const auto& m : test::presses(panel()))
      if (m.tag == Tag::ReadSetSpeed) return m.get<Tag::ReadSetSpeed>();
    return -1.0f;
  };
  // A speed just under a step counts as that step: 0.74 is taken as 0.75 and goes on to 1.0. The
  // top speed wraps round to 0.75, not to the lowest 0.5, and 1.99 already counts as the top.
  for (const auto& [from, to] :
       {std::pair{0.5f, 0.75f}, {0.74f, 1.0f}, {1.0f, 1.25f}, {1.99f, 0.75f}, {2.0f, 0.75f}}) {
    EXPECT_EQ(speed_step(from), to) << from;
  }

  // The failed state offers what helps with its error.
  const struct {
    rt::eleven::Error error;
    // How many buttons each error should bring for choosing another voice, opening the settings
    // and seeing the plans. Trying again is offered for all four.
    std::size_t change, settings, plans;
  } failures[] = {
      {rt::eleven::Network{}, 0, 0, 0},
      {rt::eleven::BadKey{}, 0, 1, 0},
      {rt::eleven::Quota{}, 1, 0, 1},
      {rt::eleven::NoPermission{}, 1, 1, 0},
  };
  for (const auto& f : failures) {
    session().state = rt::Failed{f.error, 1};
    const auto pressed = test::presses(panel());
    EXPECT_EQ(test::count_tag(pressed, Tag::ReadRetry), 1u);
    EXPECT_EQ(test::count_tag(pressed, Tag::ReadChooseVoice), f.change);
    EXPECT_EQ(test::count_tag(pressed, Tag::ToggleAiSettings), f.settings);
    EXPECT_EQ(test::count_tag(pressed, Tag::ReadOpenPlans), f.plans);
  }

  // A hundred lines make sixty segments; while the first line is fetched nothing steps.
  auto& s = session();
  s.lines.resize(100, s.lines.front());
  s.start = 0;
  s.end = 100;
  // No current line is set, which is how a run stands while its first line is still being fetched.
  s.state = rt::Playing{};
  std::vector<std::size_t> segments;
  for (const auto& m : test::presses(panel()))
    if (m.tag == Tag::ReadJumpToLine) segments.push_back(m.get<Tag::ReadJumpToLine>());
  ASSERT_EQ(segments.size(), 60u);
  // Each segment jumps to the first line it covers. With 100 lines over 60 segments, segment i
  // starts at i * 100 / 60 rounded down: 0, then 1.67 gives 1, then 3.33 gives 3.
  EXPECT_EQ((std::vector<std::size_t>(segments.begin(), segments.begin() + 3)),
            (std::vector<std::size_t>{0, 1, 3}));
  EXPECT_EQ(test::count_tag(test::presses(panel()), Tag::ReadStepLine), 0u);

  // The voice test has no panel.
  s.lines = {rt::lines::Line{"test", rt::lines::Narrator{}, rt::lines::kNoBlock, false}};
  EXPECT_FALSE(rt::view::read_player(app));
}

// The strip shows what was read, where the reading is and what is to come, left of the current
// line in the played colour and right of it in the colour of the track.
TEST_F(ReadScreens, TheProgressStripColoursPlayedCurrentAndToCome) {
  // Gives six lines, cut to five below. That is under the limit of sixty segments, so each line
  // has a cell of its own.
  prepare(0);
  auto& s = session();
  s.start = 0;
  s.end = 5;
  s.state = rt::Playing{2, false};
  std::vector<toolkit::Color> cells;
  // Finds the strip's cells by the jump message on their buttons and gets each colour by calling
  // the bar's own style with the theme. An ASSERT in here leaves only this call of the lambda; the
  // cell is then missing and the comparison at the end fails too.
  test::walk(panel(), [&](const toolkit::Element& e) {
    const auto* b = std::get_if<toolkit::ButtonProps>(&e.props);
    const auto* m = b && b->on_press ? std::any_cast<Message>(&*b->on_press) : nullptr;
    if (!m || m->tag != Tag::ReadJumpToLine || e.children.empty()) return;
    const auto* bar = std::get_if<toolkit::ContainerProps>(&e.children[0].props);
    ASSERT_TRUE(bar && bar->style);
    const auto look = bar->style(app.theme());
    ASSERT_TRUE(look.background);
    cells.push_back(std::get<toolkit::Color>(*look.background));
  });
  const auto& c = theme::p();
  const auto played = c.accent.with_alpha(0.55f);
  EXPECT_EQ(cells, (std::vector<toolkit::Color>{played, played, c.accent, c.border_strong,
                                                c.border_strong}));
}

// Without a connection the voices never come: the panel says so instead of waiting, and its
// button asks for them again.
TEST_F(ReadScreens, AFailedVoiceListEndsTheWaitAndOffersToTryAgain) {
  prepare(1);
  app.read_through.voices = rt::LoadFailed{rt::eleven::Network{}};
  // With no list to check against, a narrator already chosen would still count as a voice.
  // Clearing it leaves the run with none, so the panel depends on the list that failed.
  app.read_through.narrator.reset();
  const auto shown = panel();
  EXPECT_FALSE(test::shows(shown, "Getting your voices…"));
  EXPECT_TRUE(test::shows(shown, "No connection to ElevenLabs."));
  EXPECT_TRUE(test::shows(shown, "Try again"));
  const auto pressed = test::presses(shown);
  // Nothing can be started without a voice; the one way on is the button that prepares the run
  // again.
  EXPECT_EQ(test::count_tag(pressed, Tag::ReadStart), 0u);
  ASSERT_EQ(test::count_tag(pressed, Tag::ReadFromHere), 1u);

  // Pressing it prepares the run again and asks for the voices, which are awaited once more.
  (void)app.update(Message::read_from_here());
  // The task returned by the update was dropped, so no request is made and the state stays at
  // Loading for the checks here.
  EXPECT_TRUE(std::holds_alternative<rt::Loading>(app.read_through.voices));
  ASSERT_TRUE(app.read_through.session);
  EXPECT_TRUE(test::shows(panel(), "Getting your voices…"));
}

// Covers how a voice's labels become words: the order of gender, age, accent and description, the
// separators of each language, and what happens to empty and unknown labels.
TEST(VoiceWords, DescriptionsAndLabelWords) {
  using i18n::UiLang;
  Voice v;
  v.gender = "female";
  v.age = "young";
  v.accent = "british";
  v.description = "warm";
  EXPECT_EQ(rt::view::describe(UiLang::English, v), "Female  ·  young  ·  British  ·  warm");
  // The line opens with a right-to-left mark, so that it keeps its direction even when its first
  // word is a Latin one.
  EXPECT_EQ(rt::view::describe(UiLang::Urdu, v), "\u200Fخاتون، جوان، برطانوی، گرمجوش");
  // Words without an Urdu form stay in English, each wrapped in a left-to-right isolate so that it
  // does not upset the order of the words around it. Underscores become spaces, and the empty age
  // is left out together with its separator.
  v.accent = "klingon";
  v.description = "Deep_Voice";
  v.age = "";
  EXPECT_EQ(rt::view::describe(UiLang::English, v), "Female  ·  Klingon  ·  deep voice");
  EXPECT_EQ(rt::view::describe(UiLang::Urdu, v),
            "\u200Fخاتون، \u2066Klingon\u2069، \u2066Deep Voice\u2069");
  // Lookup ignores case and outer spaces, so " Warm " finds the entry for warm. A word with no
  // Urdu form, such as robotic, comes back in English with a capital, and an empty one stays
  // empty.
  const struct {
    UiLang lang;
    const char* word;
    const char* shown;
  } words[] = {
      {UiLang::English, "middle_aged", "Middle aged"},
      {UiLang::Urdu, " Warm ", "گرمجوش"},
      // Each English word its own Urdu one: calm and relaxed, upbeat and energetic apart.
      {UiLang::Urdu, "calm", "پرسکون"},
      {UiLang::Urdu, "RELAXED", "آرام دہ"},
      {UiLang::Urdu, "upbeat", "خوش مزاج"},
      {UiLang::Urdu, "energetic", "پرجوش"},
      {UiLang::Urdu, "robotic", "Robotic"},
      {UiLang::English, "", ""},
  };
  for (const auto& w : words) EXPECT_EQ(rt::view::label_word(w.lang, w.word), w.shown) << w.word;
}

}  // namespace
}  // namespace vorlan
