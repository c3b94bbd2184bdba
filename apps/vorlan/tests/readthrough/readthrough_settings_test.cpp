// The speech key, the voice lists and the voice settings through App::update.
#include <gtest/gtest.h>

#include <QImage>
#include <sstream>

#include "../interface/ui_support.hpp"
#include "../support/speech_server.hpp"
#include "../support/window_shot.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "readthrough/player.hpp"
#include "readthrough_support.hpp"

namespace vorlan {
namespace {

using readthrough::Key;
using readthrough::Loaded;
using readthrough::LoadFailed;
using readthrough::NotYet;
using readthrough::eleven::Voice;
using test::speech::Route;
using test::speech::Server;
using Voices = std::vector<Voice>;

// Only the request strings of this route and kNoLibrary are used below, paired there with a 401
// answer; kFreeCredits is also served as it stands.
const Route kVoices{"GET /v2/voices?page_size=100&include_total_count=false", 200,
                    R"({"voices":[{"voice_id":"narr","name":"Nadia"}],"has_more":false})"};
const Route kFreeCredits{"GET /v1/user/subscription", 200,
                         R"({"character_count":10,"character_limit":10000,"tier":"free"})"};
const Route kNoLibrary{"GET /v1/shared-voices?page_size=60&language=ur", 200, R"({"voices":[]})"};

// Holds VORLAN_QA at 1 for as long as the object lives, so a test that leaves early through a
// failed assertion still clears it. The destructor unsets the variable and does not put an earlier
// value back. Where in a test the object is declared matters: code above it runs without the
// variable.
struct QaRun {
  QaRun() { ::setenv("VORLAN_QA", "1", 1); }
  ~QaRun() { ::unsetenv("VORLAN_QA"); }
};

// Typing and saving are two steps: read_key_input trims into key_draft, and read_save_key judges
// that draft. The cases cover a key that is too short, one with a dot in it, and a well-formed one
// that the QA run refuses to store. In all of them the error text is set and no key is taken.
TEST(SpeechKey, TheTypedKeyIsTrimmedCheckedAndKeptOnlyInTheKeyring) {
  auto b = test::boot_app();
  App& app = b->app;
  auto& rt = app.read_through;
  rt.key_state = Key{true, std::nullopt};
  app.update(Message::read_key_input("  sk_0123456789abcdef \n"));
  EXPECT_EQ(rt.key_draft, "sk_0123456789abcdef");

  // Declared before the loop because the last case depends on it: its key passes the format check,
  // so the save goes as far as the keyring step and fails there with the QA message.
  const QaRun qa;  // the keyring is never opened in an automation run
  const struct {
    const char* typed;
    bool urdu;
    std::string error;
  } cases[] = {
      {"sk_0123456789ab", false, "That doesn’t look like an ElevenLabs key."},  // 15 characters
      {"sk_0123456789.abcdef", false, "That doesn’t look like an ElevenLabs key."},
      {"sk_0123456789.abcdef", true, "یہ ElevenLabs کی کلید نہیں لگتی۔"},
      {"sk_0123456789abcdef", false,
       "The key couldn’t be kept in the keychain: not kept in a QA run"},
  };
  // The cases share one App, so each pass starts with the error the pass before it left behind.
  // The typed 20-character key with a dot is refused while the 19-character one without it gets
  // past the check, so the dot is what fails there and not the length.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    app.ui_language = c.urdu ? i18n::UiLang::Urdu : i18n::UiLang::English;
    app.update(Message::read_key_input(c.typed));
    // Typing alone must clear the last error, before anything is saved. From the second case on
    // there is an old error to clear.
    EXPECT_FALSE(rt.key_error);
    // No task comes back, not even for the well-formed key, so a save that fails sets off no
    // requests to the service.
    EXPECT_TRUE(app.update(Message::read_save_key()).is_none());
    EXPECT_EQ(rt.key_error, c.error);
    EXPECT_EQ(rt.key_state.text, std::nullopt);
    // A refused key stays in the field as it was typed. The cases have no spaces around them, so
    // the trimmed draft equals the typed text.
    EXPECT_EQ(rt.key_draft, c.typed);
  }
}

// With no keychain the key serves this run from memory, and the popover says so where it would
// say the key stays in the keychain.
TEST(SpeechKey, AKeyNoKeychainTookIsSaidToBeInMemory) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  auto& rt = app.read_through;
  for (const bool urdu : {false, true}) {
    SCOPED_TRACE(urdu);
    app.ui_language = urdu ? i18n::UiLang::Urdu : i18n::UiLang::English;
    // The pass before has left a key in the state; without this reset the Urdu pass could succeed
    // on the English pass's key.
    rt.key_state = Key{true, std::nullopt};
    app.update(Message::read_key_input("sk_0123456789abcdef"));
    (void)app.update(Message::read_save_key());
    ASSERT_EQ(rt.key_state.text, "sk_0123456789abcdef");
    // for_run marks a key that is held in memory and not in the keychain. No QaRun stands in this
    // test, as with it the save would end in an error and set no key.
    EXPECT_TRUE(rt.key_state.for_run);
    app.ai_settings_open = true;
    const auto& words = i18n::view_strings_for(urdu);
    // The popover's words and the texts, without the spaces and marks an Urdu paragraph sets
    // at its line breaks and around its Latin words.
    const auto plain = [](std::string text) {
      // Each mark is erased whole by its length in bytes, since the Unicode ones take three bytes
      // in UTF-8. The search starts again from the front after every erase and ends because the
      // text gets shorter each time.
      for (const char* mark :
           {" ", "\u2009", "\u200E", "\u200F", "\u2066", "\u2067", "\u2068", "\u2069"})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
          text.erase(at, std::string_view(mark).size());
      return text;
    };
    // The popover's texts are joined with nothing between them, so a sentence that the view splits
    // over several texts is still found. The words looked for go through the same plain(),
    // otherwise their spaces would never match.
    std::string shown;
    for (const auto& t : test::texts(app.ai_settings_view())) shown += plain(t);
    const auto said = [&](std::string_view text) { return shown.find(plain(std::string(text))); };
    // Checks the string table before the view: if the wording changes, the test stops here and
    // does not blame the popover for it.
    ASSERT_NE(words.keys.speech_about_for_run.find(urdu ? "یادداشت" : "in memory"),
              std::string::npos);
    EXPECT_NE(said(urdu ? "یادداشت میں" : "kept in memory until Vorlan closes"), std::string::npos);
  }
}

// Opening the settings with a key present asks for the voices, the credits and the shared library,
// which makes the three requests counted below. All three are refused with 401, and the refusal
// has to reach the state as BadKey and the popover as a sentence.
TEST(SpeechKey, AKeyTheServerRejectsShowsItsError) {
  const std::string rejected = R"({"detail":{"status":"invalid_api_key","message":"Invalid"}})";
  Server server({{kVoices.request, 401, rejected},
                 {kFreeCredits.request, 401, rejected},
                 {kNoLibrary.request, 401, rejected}});
  REQUIRE_SERVER(server);
  test::qt_app();
  test::ReadRig rig(server.endpoint());
  App& app = rig.app;
  rig.run(app.update(Message::toggle_ai_settings()));
  ASSERT_TRUE(app.ai_settings_open);
  const readthrough::eleven::Error bad_key = readthrough::eleven::BadKey{};
  EXPECT_EQ(app.read_through.voices, (readthrough::Fetch<Voices>{LoadFailed{bad_key}}));
  EXPECT_EQ(app.read_through.credits,
            (readthrough::Fetch<readthrough::eleven::Credits>{LoadFailed{bad_key}}));
  EXPECT_EQ(server.log().size(), 3u);
  const auto popover = app.ai_settings_view();
  EXPECT_TRUE(test::shows(popover, "ElevenLabs doesn’t know this key."));
  // A second opening asks nothing: the lists failed, they are not "not yet".
  rig.run(app.update(Message::toggle_ai_settings()));
  // The toggle before this one closes the popover and this one opens it again; the count staying
  // at 3 shows that a failed list is not fetched anew on opening.
  rig.run(app.update(Message::toggle_ai_settings()));
  EXPECT_EQ(server.log().size(), 3u);
}

// Everything that belongs to the key goes back to its first state: the session ends, and voices
// and credits return to NotYet, not LoadFailed. The shared library is not tied to the account and
// stays loaded.
TEST(SpeechKey, RemovingTheKeyStopsTheRunAndForgetsTheAccountButNotTheLibrary) {
  test::ReadRig rig(readthrough::eleven::Endpoint{});
  const QaRun qa;  // removing touches no keyring
  App& app = rig.app;
  auto& rt = app.read_through;
  rig.voices();
  rt.credits = Loaded<readthrough::eleven::Credits>{};
  rt.library = Loaded<Voices>{{test::speech_voice("lib", "Lina")}};
  // The session is put into Playing by hand, without starting the player, so the test needs
  // neither a server nor sound.
  readthrough::Session playing;
  playing.state = readthrough::Playing{};
  rt.session = std::move(playing);
  app.update(Message::read_remove_key());
  EXPECT_FALSE(rt.session);
  EXPECT_EQ(rt.key_state, (Key{true, std::nullopt}));
  EXPECT_EQ(rt.voices, readthrough::Fetch<Voices>{NotYet{}});
  EXPECT_EQ(rt.credits, readthrough::Fetch<readthrough::eleven::Credits>{NotYet{}});
  EXPECT_TRUE(readthrough::loaded(rt.library));
}

// Covers two ways a key could leak: through the stream operators of Key and of a player command
// that carries it, and through the window, both as text in the view and as drawn letters.
TEST(SpeechKey, TheKeyNeverShows) {
  std::ostringstream debug;
  debug << Key{true, test::kSpeechKey} << ' '
        << readthrough::player::Command{readthrough::player::Play{test::kSpeechKey, {}, 1}};
  EXPECT_EQ(debug.str().find("sk_test"), std::string::npos) << debug.str();

  // The key field draws bullets: two different keys of one length look the same.
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  app.new_script_open = false;
  app.read_through.key_state = Key{true, std::nullopt};
  app.ai_settings_open = true;
  app.window_size = toolkit::Size{1360, 880};
  // Types the key, checks that no text in the view holds it, and returns the drawn window for
  // comparison.
  const auto shot = [&](std::string typed) {
    app.update(Message::read_key_input(typed));
    EXPECT_FALSE(test::shows(app.view(), typed));
    return test::window_shot(app, 1360, 880);
  };
  // Both keys must have the same length, as the number of bullets would otherwise change the
  // picture. Nothing else may differ between the two shots.
  const QImage a = shot("sk_aaaaaaaaaaaaaaaaaaaa");
  const QImage c = shot("sk_zzzzzzzzzzzzzzzzzzzz");
  EXPECT_TRUE(a == c);
}

// The lists can arrive in either order, so what one list does depends on what is already loaded.
// Account voices decide whether the narrator is kept and which library voices are left out as
// duplicates; credits decide whether paid_only is kept.
TEST(VoiceSettings, ListsAsTheyArrive) {
  auto b = test::boot_app();
  App& app = b->app;
  auto& rt = app.read_through;
  const Voice narr = test::speech_voice("narr", "Nadia");
  const Voice ali = test::speech_voice("ali", "Asad");

  // A library list that comes before the account's keeps voices that are in both.
  app.update(Message::read_library(Voices{ali, test::speech_voice("lib", "Lina")}));
  EXPECT_EQ(readthrough::loaded(rt.library)->size(), 2u);

  rt.narrator = "gone";
  app.update(Message::read_voices(Voices{narr, ali}));
  EXPECT_EQ(rt.narrator, std::nullopt);  // no account voice has it
  rt.narrator = "narr";
  app.update(Message::read_voices(Voices{narr, ali}));
  EXPECT_EQ(rt.narrator, "narr");
  // The same library list as at the start, but now the account's voices are known: ali is dropped
  // as a duplicate and one of the two voices is left.
  app.update(Message::read_library(Voices{ali, test::speech_voice("lib", "Lina")}));
  EXPECT_EQ(*readthrough::loaded(rt.library), Voices{test::speech_voice("lib", "Lina")});

  rt.paid_only = {"ali"};
  app.update(Message::read_credits(readthrough::eleven::Credits{std::nullopt, 0, 100, true}));
  EXPECT_EQ(rt.paid_only, std::vector<std::string>{"ali"});  // still the free tier
  app.update(Message::read_credits(readthrough::eleven::Credits{std::nullopt, 0, 100, false}));
  EXPECT_TRUE(rt.paid_only.empty());

  // A failed fetch replaces the list loaded before it; the old voices are not kept beside the
  // error.
  app.update(Message::read_voices(
      std::unexpected(readthrough::eleven::Error{readthrough::eleven::Network{}})));
  EXPECT_TRUE(std::holds_alternative<LoadFailed>(rt.voices));
}

// One message does all the work of the chooser: a different target switches it, the same target
// again closes it, and a default VoiceChoice closes it whatever is open. Setting a voice closes it
// too.
TEST(VoiceSettings, TheChooserOpensSwitchesAndCloses) {
  auto b = test::boot_app();
  App& app = b->app;
  // A reference into the app's state, so every check below sees the value after the latest update.
  const auto& open = app.read_through.choosing;
  const VoiceChoice narrator{VoiceChoice::For::Narrator, {}};
  const VoiceChoice ali{VoiceChoice::For::Character, "ALI"};
  app.update(Message::read_choose_voice(narrator));
  EXPECT_EQ(open, readthrough::Choosing{readthrough::lines::Narrator{}});
  app.update(Message::read_choose_voice(ali));
  EXPECT_EQ(open, readthrough::Choosing{readthrough::lines::Character{"ALI"}});
  app.update(Message::read_choose_voice(ali));
  EXPECT_EQ(open, std::nullopt);
  app.update(Message::read_choose_voice(narrator));
  app.update(Message::read_choose_voice(VoiceChoice{}));
  EXPECT_EQ(open, std::nullopt);
  app.update(Message::read_choose_voice(ali));
  app.update(Message::read_set_voice(CharacterVoice{"v1", "ALI"}));
  EXPECT_EQ(open, std::nullopt);
  EXPECT_EQ(app.editor.script.profile("ALI")->voice, "v1");
  app.update(Message::read_set_voice(CharacterVoice{std::nullopt, "ALI"}));
  // Clearing the voice may leave the profile without one or remove the profile altogether; both
  // count as cleared.
  EXPECT_TRUE(!app.editor.script.profile("ALI") || !app.editor.script.profile("ALI")->voice);

  app.update(Message::read_voice_search(std::string("female")));
  app.update(Message::read_voice_filter(std::string("warm")));
  EXPECT_EQ(app.read_through.search, "female");
  EXPECT_EQ(app.read_through.filter, "warm");
}

// Adding a library voice gives it a new id in the account: libv is asked for under its owner, and
// the service answers with "added". The narrator, the restarted run and the speech requests must
// all use that new id. A second voice, libw, has its adding refused with a 500.
TEST(VoiceSettings, ALibraryVoiceAddedForTheNarratorReadsAtOnce) {
  const std::string tone =
      test::speech::hex_of_file(std::string(VORLAN_TEST_DATA) + "/readthrough/tone.mp3");
  const auto speak = [&](std::string voice) {
    return Route{"POST /v1/text-to-speech/" + voice + "?output_format=mp3_44100_128",
                 200,
                 tone,
                 0,
                 false,
                 true};
  };
  Server server({speak("narr"),
                 speak("added"),
                 speak("ali"),
                 speak("sara"),
                 kFreeCredits,
                 {"POST /v1/voices/add/owner/libv", 200, R"({"voice_id":"added"})"},
                 {"POST /v1/voices/add/owner/libw", 500, ""}});
  REQUIRE_SERVER(server);
  test::ReadRig rig(server.endpoint());
  App& app = rig.app;
  auto& rt = app.read_through;
  rig.voices();
  auto libv = test::speech_voice("libv", "Layla");
  libv.public_owner_id = "owner";
  auto libw = test::speech_voice("libw", "Warda");
  libw.public_owner_id = "owner";
  rt.library = Loaded<Voices>{{libv, libw}};
  rig.start(0, false);
  rig.poll_until([&] { return rig.current() == 0u; }, false);
  const std::uint64_t before = rig.session().id;

  // The task is held back before it is run, so that the moment in between can be checked: libv is
  // listed in adding while its request is still to come, and gone from it afterwards.
  Task adding = app.update(Message::read_add_voice(AddVoice{std::nullopt, "libv"}));
  EXPECT_EQ(rt.adding, std::vector<std::string>{"libv"});
  rig.run(std::move(adding));
  EXPECT_TRUE(rt.adding.empty());
  EXPECT_EQ(rt.narrator, "added");
  EXPECT_TRUE(rt.voice_name("added"));
  EXPECT_EQ(readthrough::loaded(rt.library)->size(), 1u);
  EXPECT_NE(rig.session().id, before);  // restarted with the new voice
  rig.poll_until([&] { return rig.current() == 0u; });
  rig.poll_until(
      [&] { return std::holds_alternative<readthrough::Finished>(rig.session().state); });
  const auto log = server.log();
  EXPECT_TRUE(std::ranges::any_of(log, [](const json::Json& request) {
    return request.get("path")->as_string()->starts_with("/v1/text-to-speech/added");
  }));

  // The library held two voices and libv has left it, so the one still there is libw. The failed
  // request must show an error toast and leave that count at 1.
  rig.run(app.update(Message::read_add_voice(AddVoice{"ALI", "libw"})));
  ASSERT_TRUE(app.toast_shown);
  EXPECT_FALSE(app.toast_shown->ok);
  EXPECT_EQ(readthrough::loaded(rt.library)->size(), 1u);  // the voice stays in the library
}

TEST(VoiceSettings, TheServicesPagesOpenInTheBrowser) {
  auto b = test::boot_app();
  App& app = b->app;
  for (const auto& [message, url] :
       {std::pair{Message::read_open_key_page(), "https://elevenlabs.io/app/settings/api-keys"},
        std::pair{Message::read_open_plans(), "https://elevenlabs.io/pricing"}}) {
    // The task is looked into and never run, so the test opens no browser.
    const Task task = app.update(message);
    const auto* send = task.get<Task::Send>();
    ASSERT_TRUE(send);
    EXPECT_EQ(send->message.tag, Message::Tag::OpenUrl);
    EXPECT_EQ(send->message.get<Message::Tag::OpenUrl>(), url);
  }
}

}  // namespace
}  // namespace vorlan
