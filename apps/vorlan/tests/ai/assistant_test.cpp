// The writing assistant's handlers on a booted application: refusals, the prompt each task
// sends (against the local HTTPS server), the answer as one undoable edit, "continue", the
// answer that finds its text changed, the key and the model list.
#include "ai/assistant.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "../support/app_support.hpp"
#include "../support/https_server.hpp"
#include "ai/key_group.hpp"
#include "ai/texts.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"

namespace vorlan::ai {
namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;
using Tag = Message::Tag;

// Both the form check behind ai_save_key and the 27-byte count expected by
// PrintedStateNeverShowsTheKey depend on this exact string, so a key of another length means
// changing that expectation too.
const std::string kKey = "AIzaTest-0123456789.abc_def";
// The request line the local server matches. Its model id has to stay the one ready() puts in the
// list, or the generate requests find no route.
const std::string kFlash = "POST /v1beta/models/gemini-2.5-flash:generateContent";

Block block(ElementKind kind, std::string text) {
  Block b;
  b.kind = kind;
  b.text = std::move(text);
  return b;
}

// A scene: heading, action, cue, parenthetical, dialogue, action, an empty action, an Urdu line.
std::unique_ptr<test::Booted> boot() {
  // Each call boots a fresh application, so a toast, a pending request or an undo step from one
  // case cannot leak into the next.
  auto booted = test::boot_app();
  // Keyring calls fail at once instead of reaching the desktop's keyring.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  vorlan_core::script::Script script;
  // The tests address these paragraphs by index and byte offset: 1 is "Ali waits.", 4 is "kya haal
  // hai" with "haal" at bytes 4 to 8, 6 is the empty one and 7 the Urdu one. Adding, removing or
  // reordering a block shifts the expectations throughout the file.
  script.blocks = {
      block(ElementKind::SceneHeading, "INT. KITCHEN - NIGHT"),
      block(ElementKind::Action, "Ali waits."),
      block(ElementKind::Character, "ALI (V.O.)"),
      block(ElementKind::Parenthetical, "(softly)"),
      block(ElementKind::Dialogue, "kya haal hai"),
      block(ElementKind::Action, "She shrugs."),
      block(ElementKind::Action, ""),
      block(ElementKind::Dialogue, "آپ کیسے ہیں؟"),
  };
  booted->app.set_document(std::move(script), std::nullopt, std::nullopt);
  return booted;
}

// Fills in the key and a one-model list directly, so a run neither asks the keyring nor fetches
// the list first. Without a server the endpoint is left as it was, so such tests look at the
// returned task or feed in an answer by hand instead of running the work.
void ready(App& app, const test::HttpsServer* server = nullptr) {
  app.ai.stored = kKey;
  app.ai.models = Loaded{{{"gemini-2.5-flash", "Gemini 2.5 Flash"}}};
  if (server) app.ai.endpoint = {server->base() + "/v1beta", server->ca_file(), 5};
}

// Selects within one paragraph, in byte offsets. With from equal to to it is a bare caret, and the
// tasks below then take the whole paragraph: (4, 4, 8) sends "haal", while (4, 0, 0) sends the
// full line.
void caret(App& app, std::size_t block, std::size_t from, std::size_t to) {
  app.editor.set_selection(block, from, block, to);
}

// Searches depth first and returns the first Thread found, or null when the task starts no
// request. The pointer looks into the task passed in, so that task must outlive any use of it
// beyond a null check.
const vorlan::Task::Thread* thread_of(const vorlan::Task& task) {
  if (const auto* t = task.get<vorlan::Task::Thread>()) return t;
  // A batch may hold further batches, hence the recursion.
  if (const auto* batch = task.get<vorlan::Task::Batch>())
    for (const auto& inner : batch->tasks)
      if (const auto* t = thread_of(inner)) return t;
  return nullptr;
}

// Runs the request the task starts, on this thread; the message it delivers.
Message deliver(const vorlan::Task& task) {
  // The task must hold a Thread. Its work runs synchronously here and the message is only
  // returned, so the test decides when, and in which order, an answer reaches update().
  const auto* thread = thread_of(task);
  EXPECT_NE(thread, nullptr);
  return (*thread->work)();
}

// An empty string stands for no toast at all, which is how a case can expect silence.
std::string toast_of(const App& app) {
  return app.toast_shown ? app.toast_shown->message : "";
}

// The English wording, which matches what the handlers show as long as a test leaves the interface
// language at English.
std::string said_en(const Said& said) {
  return std::string(said.in(false));
}

// This is a macro because GTEST_SKIP returns from the function it is written in: it has to expand
// in the test body itself, since inside a helper it would leave only the helper and the test would
// carry on.
#define REQUIRE_SERVER(server) \
  if (!(server).ready()) GTEST_SKIP() << "no local HTTPS server (python3 and openssl needed)"

// Each refusal has to show in three places: no task comes back, the toast gives the reason, and
// nothing is left pending that would block the next run.
TEST(AssistantRun, RefusalsSendNothing) {
  struct Case {
    const char* what;
    // The two ends of the selection, each as a paragraph index and a byte offset. They are
    // separate so that a case can span paragraphs, which caret() cannot do.
    std::size_t block_a, offset_a, block_b, offset_b;
    std::uint8_t task;
    std::string toast;
  };
  // The last case selects bytes 3 to 4 of "Ali waits.", which is just the space between the words:
  // a selection that is not empty but still holds nothing to send.
  const Case cases[] = {
      {"across two paragraphs", 1, 0, 2, 2, 1, said_en(said::kOneParagraph)},
      {"empty paragraph", 6, 0, 6, 0, 1, said_en(said::kNoWords)},
      {"only spaces selected", 1, 3, 1, 4, 3, said_en(said::kNoWords)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto booted = boot();
    App& app = booted->app;
    ready(app);
    app.editor.set_selection(c.block_a, c.offset_a, c.block_b, c.offset_b);
    EXPECT_TRUE(app.update(Message::ai_run(c.task)).is_none());
    EXPECT_EQ(toast_of(app), c.toast);
    EXPECT_FALSE(app.ai.pending);
  }
}

// The key is present here, so the state of the model list alone decides. A list still loading
// gives the same words as a request under way, a failed list gives the message of its own error,
// and a loaded but empty list says there is no model.
TEST(AssistantRun, RefusedByTheModelListState) {
  struct Case {
    const char* what;
    Models models;
    std::string toast;
  };
  const Case cases[] = {
      {"loading", Loading{}, said_en(said::kStillWriting)},
      {"failed", Failed{gemini::Quota{}}, std::string(i18n::EN.ai_quota)},
      {"no model", Loaded{}, std::string(i18n::EN.ai_no_model)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto booted = boot();
    App& app = booted->app;
    ready(app);
    app.ai.models = c.models;
    caret(app, 1, 0, 0);
    EXPECT_TRUE(app.update(Message::ai_run(1)).is_none());
    EXPECT_EQ(toast_of(app), c.toast);
    // Only the list still loading is work going on; the others are failures.
    EXPECT_EQ(app.toast_shown->info, std::holds_alternative<Loading>(c.models));
    EXPECT_FALSE(app.ai.pending);
  }
}

// Whether the task, or one in its batch, focuses the element with the id.
bool focuses(const vorlan::Task& task, std::string_view id) {
  if (const auto* widget = task.get<vorlan::Task::Widget>()) {
    const auto* focus = std::get_if<toolkit::op::Focus>(&widget->op);
    // The id counts as well as the kind of operation, so focus going to another field does not
    // pass.
    return focus && focus->id == id;
  }
  if (const auto* batch = task.get<vorlan::Task::Batch>())
    return std::ranges::any_of(batch->tasks, [&](const vorlan::Task& t) { return focuses(t, id); });
  return false;
}

// boot() leaves the key unasked for. The run asks the keyring, which fails at once, and then turns
// to the assistant's settings instead of sending anything.
TEST(AssistantRun, WithoutAKeyTheSettingsOpen) {
  auto booted = boot();
  App& app = booted->app;
  // Opened beforehand so that the check below can see the run close it in favour of the
  // assistant's own settings.
  app.settings_open = true;
  caret(app, 1, 0, 0);
  // No key: nothing to fetch, and the key's field takes the keyboard.
  const vorlan::Task task = app.update(Message::ai_run(1));
  EXPECT_TRUE(focuses(task, "ai-key"));
  EXPECT_TRUE(app.ai_settings_open);
  EXPECT_FALSE(app.settings_open);
  EXPECT_EQ(toast_of(app), said_en(said::kAddKey));
  EXPECT_TRUE(app.toast_shown->info) << "a request carries no success mark";
  // The stored key is an optional inside an optional: the outer one says whether the keyring was
  // asked, the inner one whether it had a key. Here the outer is set although there is no key.
  EXPECT_TRUE(app.ai.stored.has_value());  // the keyring was asked once
}

// Paragraph 6 is the one refused with kNoWords in RefusalsSendNothing; task 6 accepts it, because
// it works from the scene and not from the paragraph's own words.
TEST(AssistantRun, ContinueIsAllowedInAnEmptyParagraph) {
  auto booted = boot();
  App& app = booted->app;
  ready(app);
  caret(app, 6, 0, 0);
  EXPECT_NE(thread_of(app.update(Message::ai_run(6))), nullptr);
  ASSERT_TRUE(app.ai.pending);
  EXPECT_EQ(app.ai.pending->block, 6u);
  EXPECT_EQ(toast_of(app), i18n::EN.gemini_is_writing);
  // Still at work: the notice carries the information mark, not the success one.
  EXPECT_TRUE(app.toast_shown->info);
  // The first run's work is never executed, so its request is still pending and blocks this second
  // one.
  EXPECT_TRUE(app.update(Message::ai_run(1)).is_none());
  EXPECT_EQ(toast_of(app), said_en(said::kStillWriting));
  EXPECT_TRUE(app.toast_shown->info);
}

// The prompt sentence's start, the text after it, and the temperature each task sends.
TEST(AssistantServer, EveryTaskSendsItsPrompt) {
  struct Case {
    Task task;
    std::size_t block, from, to;
    std::string sentence;  // the prompt's first words
    std::string text;      // after the two line feeds
    std::string temperature;
    std::string answer;
    std::string result;  // the paragraph afterwards
  };
  // The cases share one application and run in order, so later ones build on earlier results:
  // paragraph 4 goes from "kya haal hai" to "kya hal hai", then "Kya hal hai?", then Urdu script.
  // The first answer comes in curly quotes, which must not reach the script. The two Translate
  // cases show the direction following the text: Urdu goes to English, English to Urdu.
  const Case cases[] = {
      {Task::Improve, 4, 4, 8, "Improve this line of dialogue spoken by ALI in a screenplay",
       "haal", "0.7", "“hal”", "kya hal hai"},
      {Task::Correct, 4, 0, 0,
       "Correct the spelling, grammar and punctuation of this line of dialogue. Change",
       "kya hal hai", "0.1", "Kya hal hai?", "Kya hal hai?"},
      {Task::RomanToUrdu, 4, 0, 0, "Convert this Roman Urdu", "Kya hal hai?", "0.2", "کیا حال ہے؟",
       "کیا حال ہے؟"},
      {Task::Shorten, 1, 0, 0, "Make this action paragraph shorter", "Ali waits.", "0.5", "Ali...",
       "Ali..."},
      {Task::Speech, 2, 0, 0, "Rewrite this character cue spoken by ALI so it", "ALI (V.O.)", "0.8",
       "ALI", "ALI"},
      {Task::Translate, 7, 0, 0, "Translate this line of dialogue into English.", "آپ کیسے ہیں؟",
       "0.3", "How are you?", "How are you?"},
      {Task::Translate, 5, 0, 0,
       "Translate this action paragraph into Urdu, in Urdu script, as natural Pakistani Urdu",
       "She shrugs.", "0.3", "وہ کندھے اچکاتی ہے۔", "وہ کندھے اچکاتی ہے۔"},
  };
  // One route per case, all for the same request line, so the server has to hand out the answers
  // in the order of the cases.
  std::vector<test::Route> routes;
  for (const auto& c : cases)
    routes.push_back(
        {kFlash, 200,
         R"({"candidates":[{"content":{"parts":[{"text":)" + json::quote(c.answer) + "}]}}]}"});
  test::HttpsServer server(routes);
  REQUIRE_SERVER(server);
  auto booted = boot();
  App& app = booted->app;
  ready(app, &server);
  // The number of requests the server should have seen so far. Comparing the log's size with it
  // shows that the refused second run of each round sent nothing.
  std::size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentence);
    caret(app, c.block, c.from, c.to);
    const auto task = app.update(Message::ai_run(std::uint8_t(c.task)));
    ASSERT_NE(thread_of(task), nullptr);
    // Refused while this one is under way, without a request.
    EXPECT_TRUE(app.update(Message::ai_run(1)).is_none());
    EXPECT_EQ(toast_of(app), said_en(said::kStillWriting));
    // Runs the request against the local server and hands the answer to the handler in one go; the
    // edit and the toast checked next come from this call.
    app.update(deliver(task));
    EXPECT_EQ(toast_of(app), i18n::EN.ai_done);
    EXPECT_EQ(app.editor.script.blocks[c.block].text, c.result);

    const auto log = server.log();
    ASSERT_EQ(log.size(), ++sent);
    const auto body = json::parse(test::text_of(log.back(), "body"));
    ASSERT_TRUE(body);
    const auto& contents = *body->get("contents")->as_array();
    const std::string prompt =
        *contents[0].get("parts")->as_array()->at(0).get("text")->as_string();
    EXPECT_TRUE(prompt.starts_with(c.sentence)) << prompt;
    // The blank line is part of the check: it separates the instruction from the writer's words,
    // and nothing may follow those words.
    EXPECT_TRUE(prompt.ends_with("\n\n" + c.text)) << prompt;
    const auto* instruction =
        body->get("systemInstruction")->get("parts")->as_array()->at(0).get("text")->as_string();
    EXPECT_EQ(*instruction, kSystemInstruction);
    // The closing brace belongs to the search: without it "0.1" would also match a longer number
    // such as 0.15.
    EXPECT_NE(test::text_of(log.back(), "body").find("\"temperature\":" + c.temperature + "}"),
              std::string::npos);
  }
  // Urdu answers make their paragraphs right to left on the page; the English one does not.
  EXPECT_TRUE(app.document.shaped[4]->rtl);
  EXPECT_FALSE(app.document.shaped[7]->rtl);
  EXPECT_TRUE(app.document.shaped[5]->rtl);
}

TEST(AssistantServer, ContinueSendsTheSceneAndInsertsItsBeats) {
  // The first answer holds four usable beats and then a new scene heading, which must be dropped
  // together with anything it would start. The second answer is nothing but a heading.
  test::HttpsServer server(
      {{kFlash, 200,
        R"({"candidates":[{"content":{"parts":[{"text":)" +
            json::quote("ALI\n(smiling)\nTheek hoon.\n\nHe sits.\n\nINT. "
                        "ROOF - DAY") +
            "}]}}]}"},
       {kFlash, 200, R"({"candidates":[{"content":{"parts":[{"text":"EXT. ROOF - DAY"}]}}]})"}});
  REQUIRE_SERVER(server);
  auto booted = boot();
  App& app = booted->app;
  ready(app, &server);
  const auto before = app.editor.script.blocks;
  caret(app, 4, 0, 3);  // a selection still sends the whole scene
  app.update(deliver(app.update(Message::ai_run(6))));
  const auto& blocks = app.editor.script.blocks;
  // Eight paragraphs become twelve. The answer has five pieces, but the heading is not inserted.
  ASSERT_EQ(blocks.size(), before.size() + 4);
  const std::vector<std::pair<ElementKind, std::string>> inserted = {
      {ElementKind::Character, "ALI"},
      {ElementKind::Parenthetical, "(smiling)"},
      {ElementKind::Dialogue, "Theek hoon."},
      {ElementKind::Action, "He sits."},
  };
  // The new beats start at index 5, right after the paragraph asked about, and each gets its kind
  // from the layout of the answer: the cue, the parenthetical and the speech stand on consecutive
  // lines.
  for (std::size_t i = 0; i < inserted.size(); ++i) {
    EXPECT_EQ(blocks[5 + i].kind, inserted[i].first);
    EXPECT_EQ(blocks[5 + i].text, inserted[i].second);
  }
  // This paragraph was at index 5 and has moved down by the four inserted ones.
  EXPECT_EQ(blocks[9].text, "She shrugs.");
  const auto log = server.log();
  ASSERT_EQ(log.size(), 1u);
  const std::string body = test::text_of(log[0], "body");
  EXPECT_NE(body.find("Here is a scene so far."), std::string::npos);
  // The search runs on the raw JSON text, where a line feed is the two characters backslash and n,
  // hence the doubled backslashes.
  EXPECT_NE(body.find("INT. KITCHEN - NIGHT\\n\\nAli waits."), std::string::npos);
  EXPECT_NE(body.find("kya haal hai"), std::string::npos);
  EXPECT_EQ(body.find("She shrugs."), std::string::npos);  // after the paragraph

  // One undo takes the whole insertion back.
  ASSERT_TRUE(app.editor.undo());
  EXPECT_EQ(app.editor.script.blocks, before);

  // A scene heading alone inserts nothing.
  caret(app, 4, 0, 0);
  app.update(deliver(app.update(Message::ai_run(6))));
  EXPECT_EQ(toast_of(app), i18n::EN.ai_no_answer);
  EXPECT_EQ(app.editor.script.blocks, before);
}

TEST(AssistantDone, AnAnswerIsOneUndoStep) {
  auto booted = boot();
  App& app = booted->app;
  ready(app);
  caret(app, 4, 4, 8);
  app.update(Message::ai_run(std::uint8_t(Task::Improve)));
  // The answer is handed in directly, without running the request. It must carry the pending
  // request's number to be accepted, and its surrounding spaces are trimmed, or the line would
  // read "kya   hal  hai".
  app.update(Message::ai_done({app.ai.pending->request, std::string("  hal ")}));
  EXPECT_EQ(app.editor.script.blocks[4].text, "kya hal hai");
  ASSERT_TRUE(app.editor.undo());
  // A single undo brings back the old words, so removing "haal" and inserting "hal" were recorded
  // together.
  EXPECT_EQ(app.editor.script.blocks[4].text, "kya haal hai");
  EXPECT_EQ(app.editor.script.blocks[1].text, "Ali waits.");
}

TEST(AssistantDone, AnswersThatChangeNothing) {
  struct Case {
    const char* what;
    // Runs between the request and its answer, standing for whatever the writer does while
    // waiting.
    std::function<void(App&)> meanwhile;
    AiAnswer answer;
    std::string toast;
  };
  // Typing "Ali, " at the start shows why the words are compared and not just the offsets: bytes 4
  // to 8 then hold " kya" instead of "haal", and replacing them would damage the line. With the
  // key removed the request is already given up, so its answer is dropped without a toast.
  const Case cases[] = {
      {"the paragraph was edited", [](App& app) { app.editor.replace_text(4, 4, 8, "hal"); },
       std::string("x"), said_en(said::kTextChanged)},
      {"text typed before the range", [](App& app) { app.editor.replace_text(4, 0, 0, "Ali, "); },
       std::string("x"), said_en(said::kTextChanged)},
      {"the paragraph is gone",
       [](App& app) {
         // The selection runs from the start of paragraph 3 to the start of 7, so deleting it
         // takes paragraph 4 along.
         app.editor.set_selection(3, 0, 7, 0);
         app.editor.delete_selection();
       },
       std::string("x"), said_en(said::kTextChanged)},
      {"a blank answer", [](App&) {}, std::string(" \n"), std::string(i18n::EN.ai_no_answer)},
      {"a failure", [](App&) {}, std::unexpected(gemini::Error{gemini::Busy{}}),
       std::string(i18n::EN.ai_busy)},
      {"the key was removed", [](App& app) { app.update(Message::ai_remove_key()); },
       std::string("x"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto booted = boot();
    App& app = booted->app;
    ready(app);
    caret(app, 4, 4, 8);
    app.update(Message::ai_run(std::uint8_t(Task::Improve)));
    ASSERT_TRUE(app.ai.pending);
    // Read before the change in between, because removing the key clears the pending request and
    // its number with it.
    const std::uint64_t request = app.ai.pending->request;
    c.meanwhile(app);
    // Taken after the change in between, so the comparison shows only what the answer itself did.
    const auto script = app.editor.script.blocks;
    // Clears the "writing" notice, so a toast seen afterwards can only come from the answer.
    app.toast_shown.reset();
    app.update(Message::ai_done({request, c.answer}));
    EXPECT_EQ(app.editor.script.blocks, script);
    EXPECT_EQ(toast_of(app), c.toast);
    EXPECT_FALSE(app.ai.pending);
  }
}

TEST(AssistantDone, ABadKeyFailsTheModelList) {
  auto booted = boot();
  App& app = booted->app;
  ready(app);
  caret(app, 1, 0, 0);
  const auto task = app.update(Message::ai_run(1));
  // A request thread that ends without a result answers with the connection error.
  app.update(thread_of(task)->fallback);
  EXPECT_EQ(toast_of(app), i18n::EN.ai_network);
  EXPECT_FALSE(app.ai.pending);
  // Shows that a connection error leaves the model list usable: the run starts a request at once
  // instead of being refused.
  EXPECT_NE(thread_of(app.update(Message::ai_run(1))), nullptr);  // the next run goes ahead
  ASSERT_TRUE(app.ai.pending);
  app.update(Message::ai_done(
      {app.ai.pending->request, std::unexpected(gemini::Error{gemini::BadKey{}})}));
  // A refused key is recorded on the model list itself, not only in the toast, so later runs are
  // refused by that state until something changes it.
  EXPECT_EQ(app.ai.models, (Models{Failed{gemini::BadKey{}}}));
  EXPECT_EQ(toast_of(app), i18n::EN.ai_bad_key);
}

// A request given up (its key removed) may still answer: only the answer to the request pending
// is taken, never one to an older request for other words.
TEST(AssistantDone, AnOldAnswerNeverTakesTheNextRequestsPlace) {
  const auto answer = [](const std::string& text) {
    return R"({"candidates":[{"content":{"parts":[{"text":)" + json::quote(text) + "}]}}]}";
  };
  test::HttpsServer server(
      {{kFlash, 200, answer("Rain. Letters. A fan.")}, {kFlash, 200, answer("ALI")}});
  REQUIRE_SERVER(server);
  auto booted = boot();
  App& app = booted->app;
  ready(app, &server);
  caret(app, 1, 0, 0);
  const auto first = app.update(Message::ai_run(std::uint8_t(Task::Shorten)));
  ASSERT_NE(thread_of(first), nullptr);
  // Gives up the first request while its task is still held here, so that its work can be run
  // later as a late answer.
  app.update(Message::ai_remove_key());
  ready(app, &server);  // the key put back
  caret(app, 2, 0, 0);
  const auto second = app.update(Message::ai_run(std::uint8_t(Task::Speech)));
  ASSERT_NE(thread_of(second), nullptr);
  const auto blocks = app.editor.script.blocks;

  // The first request is sent only now and receives the first route's answer. It arrives while the
  // second is pending, and its older request number must keep it out of paragraph 2.
  app.update(deliver(first));
  EXPECT_EQ(app.editor.script.blocks, blocks) << "the first answer changed the script";
  ASSERT_TRUE(app.ai.pending) << "the second request is still under way";
  app.update(deliver(second));
  EXPECT_EQ(app.editor.script.blocks[2].text, "ALI");
  // The paragraph the first request was about is untouched as well: a late answer is dropped, not
  // applied to its old place.
  EXPECT_EQ(app.editor.script.blocks[1].text, "Ali waits.");
  EXPECT_FALSE(app.ai.pending);
}

// The answer goes to the paragraph asked about, wherever an edit meanwhile moved it.
TEST(AssistantDone, AnAnswerFollowsItsParagraph) {
  test::HttpsServer server(
      {{kFlash, 200, R"({"candidates":[{"content":{"parts":[{"text":"Ali..."}]}}]})"}});
  REQUIRE_SERVER(server);
  auto booted = boot();
  App& app = booted->app;
  ready(app, &server);
  caret(app, 1, 0, 0);
  const auto asked = app.update(Message::ai_run(std::uint8_t(Task::Shorten)));
  ASSERT_NE(thread_of(asked), nullptr);
  // Enter at the start of paragraph 0 puts a new paragraph above, so "Ali waits." moves from index
  // 1 to 2 after the request has noted index 1.
  caret(app, 0, 0, 0);
  app.update(Message::key_pressed(
      {toolkit::Key::named_key(toolkit::NamedKey::Enter), {}, "", std::nullopt}));
  // Makes sure the paragraph really moved; otherwise the check after the answer would prove
  // nothing about following it.
  ASSERT_EQ(app.editor.script.blocks[2].text, "Ali waits.");
  app.update(deliver(asked));
  EXPECT_EQ(app.editor.script.blocks[2].text, "Ali...");
  EXPECT_EQ(toast_of(app), i18n::EN.ai_done);
}

TEST(AssistantModels, ARunWaitsForTheListThenGoesAgain) {
  test::HttpsServer server({{"GET /v1beta/models?pageSize=1000", 200,
                             R"({"models":[{"name":"models/gemini-2.5-flash",)"
                             R"("supportedGenerationMethods":["generateContent"]}]})"}});
  REQUIRE_SERVER(server);
  auto booted = boot();
  App& app = booted->app;
  ready(app, &server);
  // Undoes the list ready() filled in, so the run has to fetch it before it can choose a model.
  app.ai.models = NotYet{};
  caret(app, 1, 0, 0);
  const auto fetch = app.update(Message::ai_run(2));
  EXPECT_EQ(app.ai.models, Models{Loading{}});
  ASSERT_TRUE(app.ai.pending) << "the words wait for the list";
  EXPECT_EQ(app.ai.pending->text, "Ali waits.");
  // Two steps in one line: the work fetches the list, and update() on that message returns the
  // task that sends the waiting request. The server has no route for that one, so it is not run.
  const auto again = app.update(deliver(fetch));
  EXPECT_TRUE(std::holds_alternative<Loaded>(app.ai.models));
  EXPECT_NE(thread_of(again), nullptr);
  ASSERT_TRUE(app.ai.pending);
  EXPECT_EQ(app.ai.pending->task, Task::Shorten);
  EXPECT_EQ(app.ai.pending->text, "Ali waits.");
}

// What waits for the model list is the request for the words asked about: once the list is in,
// it goes out only while those words stand where they stood, in the same script, with a key.
TEST(AssistantModels, AWaitingRunSendsOnlyTheWordsAskedAbout) {
  test::HttpsServer server({{"GET /v1beta/models?pageSize=1000", 200,
                             R"({"models":[{"name":"models/gemini-2.5-flash",)"
                             R"("supportedGenerationMethods":["generateContent"]}]})"}});
  REQUIRE_SERVER(server);
  struct Case {
    const char* what;
    // Takes the whole booted fixture, not just the application, because one case writes a script
    // into its temporary directory.
    std::function<void(test::Booted&)> meanwhile;
    bool sent;
    bool told = false;  // a run dropped says so
  };
  // The other script also has "Ali waits." as its second paragraph, so equal words at an equal
  // place are not enough: the waiting run must also notice that the document is a different one.
  const Case cases[] = {
      {"nothing changed", [](test::Booted&) {}, true},
      {"the caret moved on", [](test::Booted& b) { caret(b.app, 5, 0, 0); }, true},
      {"another script opened",
       [](test::Booted& b) {
         const auto other = b.dir.path / "other.fountain";
         test::write_file(other, "INT. OFFICE - NIGHT\n\nAli waits.\n");
         b.app.update(Message::opened(other));
       },
       false, true},
      {"the key was removed", [](test::Booted& b) { b.app.update(Message::ai_remove_key()); },
       false},
      {"the words were rewritten",
       [](test::Booted& b) { b.app.editor.replace_text(1, 0, 3, "Sara"); }, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto booted = boot();
    App& app = booted->app;
    ready(app, &server);
    app.ai.models = NotYet{};
    caret(app, 1, 0, 0);
    const auto fetch = app.update(Message::ai_run(std::uint8_t(Task::Improve)));
    c.meanwhile(*booted);
    app.toast_shown.reset();
    const auto again = app.update(deliver(fetch));
    EXPECT_EQ(thread_of(again) != nullptr, c.sent);
    if (c.told) {
      EXPECT_EQ(toast_of(app), said_en(said::kTextChanged));
    }
    // A dropped run must not stay pending, or every later run would be refused as still writing.
    EXPECT_EQ(app.ai.pending.has_value(), c.sent);
    if (c.sent) {
      EXPECT_EQ(app.ai.pending->text, "Ali waits.");
    }
  }
}

TEST(AssistantModels, WakingFetchesOnlyWhenMissingOrOffline) {
  struct Case {
    Models models;
    bool fetches;
  };
  // A missing list and a failed connection are worth another try. A refused key would fail again,
  // a fetch under way must not be doubled, and a loaded list is kept.
  const Case cases[] = {
      {NotYet{}, true},
      {Failed{gemini::Network{}}, true},
      {Failed{gemini::BadKey{}}, false},
      {Loading{}, false},
      {Loaded{{{"gemini-2.5-flash", "F"}}}, false},
  };
  for (const auto& c : cases) {
    auto booted = boot();
    App& app = booted->app;
    app.ai.stored = kKey;
    app.ai.models = c.models;
    EXPECT_EQ(thread_of(app.update(Message::toggle_ai_settings())) != nullptr, c.fetches);
    EXPECT_TRUE(app.ai_settings_open);
  }
  // A failed list request still answers as a list, so the state never stays Loading.
  auto booted = boot();
  App& app = booted->app;
  app.ai.stored = kKey;
  // The fallback is the message used when the thread ends without a result. Here it must be a list
  // answer carrying the connection error, not an answer to a writing request.
  app.update(thread_of(ai_wake(app))->fallback);
  EXPECT_EQ(app.ai.models, (Models{Failed{gemini::Network{}}}));
}

TEST(AssistantKey, SavingAndRemoving) {
  auto booted = boot();
  App& app = booted->app;
  app.update(Message::ai_key_input("not a key"));
  app.update(Message::ai_save_key());
  // The draft is turned down by its form before the keyring is tried.
  EXPECT_EQ(app.ai.key_error, said_en(said::kNotAKey));
  app.update(Message::ai_key_input("  " + kKey + " "));
  EXPECT_EQ(app.ai.key_error, std::nullopt);
  // The trimmed key passes the form check and reaches the keyring, which is not there: the key
  // serves this run from memory, and that is said in the interface's language, not in the
  // keyring's words.
  for (const bool urdu : {false, true}) {
    app.ui_language = urdu ? i18n::UiLang::Urdu : i18n::UiLang::English;
    // Forgets the key kept by the previous round, so that each language goes through the whole
    // save again.
    app.ai.stored.reset();
    app.update(Message::ai_key_input(kKey));
    app.update(Message::ai_save_key());
    EXPECT_EQ(app.ai.key_error, std::nullopt);
    EXPECT_EQ(app.ai.key(), kKey);
    EXPECT_EQ(store::load_key(), std::nullopt) << "never on disk";
    ASSERT_TRUE(app.toast_shown);
    EXPECT_EQ(app.toast_shown->message, i18n::key_kept_for_run(urdu, true));
    EXPECT_FALSE(app.toast_shown->ok);
    // The keys popover says where the key is: in memory, not in a keychain.
    EXPECT_EQ(ai::view::about_text(app, urdu), i18n::view_strings_for(urdu).keys.ai_about_for_run);
  }
  app.ui_language = i18n::UiLang::English;
  EXPECT_EQ(i18n::key_kept_for_run(false, true),
            "This computer has no keychain to keep the key in. The key is kept for this run only, "
            "in memory, and is asked for again next time.");

  app.ai.stored.reset();
  app.update(Message::ai_key_input(kKey));
  ::setenv("VORLAN_QA", "", 1);
  app.update(Message::ai_save_key());
  // Unlike a missing keychain, where the key still serves from memory, a QA run refuses it
  // altogether: the error stands at the field and no key is held.
  EXPECT_EQ(app.ai.key_error, said_en(said::kNotKept) + ": not kept in a QA run");
  EXPECT_EQ(app.ai.key(), std::nullopt);
  EXPECT_EQ(store::load_key(), std::nullopt);
  ::unsetenv("VORLAN_QA");

  ready(app);
  // Set by hand in the order text, paragraph, from, to and task, so that removing the key has a
  // request to give up.
  app.ai.pending = Pending{"x", 1, 0, 1, Task::Improve};
  app.update(Message::ai_remove_key());
  EXPECT_EQ(app.ai.key(), std::nullopt);
  EXPECT_EQ(ai::view::about_text(app, false), said_en(said::kAbout)) << "no key: the usual words";
  EXPECT_EQ(app.ai.models, Models{NotYet{}});
  EXPECT_FALSE(app.ai.pending);

  app.update(Message::ai_set_model(1));
  EXPECT_EQ(app.ai.model, gemini::ModelChoice::Best);
  // The handler returns a message naming the page instead of opening it, so the test can check the
  // address without starting a browser.
  const auto page = app.update(Message::ai_open_key_page());
  ASSERT_NE(page.get<vorlan::Task::Send>(), nullptr);
  EXPECT_EQ(page.get<vorlan::Task::Send>()->message.get<Tag::OpenUrl>(), kKeyPage);
}

// The printed form may end up in logs or failure output, so it replaces the key with fixed words,
// gives only the length of the typed draft, and names a pending request by task and range without
// its text.
TEST(AssistantKey, PrintedStateNeverShowsTheKey) {
  Ai ai;
  ai.stored = kKey;
  ai.key_draft = kKey;
  ai.models = Failed{gemini::Other{"m"}};
  // "secret text" is 11 bytes long, which gives the range 0..11 in the expected line; the words
  // themselves must not appear there.
  ai.pending = Pending{"secret text", 4, 0, 11, Task::Shorten};
  std::ostringstream printed;
  printed << ai;
  EXPECT_EQ(printed.str(),
            "key: a key, typed: 27 bytes, models: Failed(Other(\"m\")), pending: task 2 on "
            "paragraph 4 bytes 0..11");
}

}  // namespace
}  // namespace vorlan::ai
