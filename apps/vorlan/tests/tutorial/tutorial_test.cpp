// The tutorial's lessons: their texts in both languages, the tried list kept across a restart,
// and each lesson's "Try it" action.
#include <gtest/gtest.h>

#include <vorlan_core/script.hpp>

#include <set>

#include "../support/app_support.hpp"
#include "../support/pool_work.hpp"
#include "tutorial/tutorial.hpp"

namespace vorlan {
namespace {

using Tag = Message::Tag;
using vorlan_core::script::Block;
using vorlan_core::script::Script;
using K = vorlan_core::element::ElementKind;

// One lesson's expected row. The rows of kTexts are filled by position and all five fields have
// the same type, so a title and a body swapped in a row still compile and show up only as a failed
// comparison.
struct Texts {
  std::string_view id, title_en, body_en, title_ur, body_ur;
};

// Every lesson in table order, as the writer reads it.
const Texts kTexts[] = {
    {"flow", "Enter and Tab do the formatting",
     "Start a scene with INT. or EXT. and Vorlan knows it is a heading. Enter moves on to the next "
     "element, Tab changes the one you are in: action, character, dialogue. The page lays itself "
     "out as you type.",
     "اینٹر اور ٹیب ترتیب خود کرتے ہیں",
     "منظر کو «اندرونی» یا «بیرونی» سے شروع کریں تو ورلن اسے عنوان سمجھ لیتا ہے۔ اینٹر اگلی سطر "
     "پر لے جاتا ہے، ٹیب موجودہ سطر کی قسم بدلتا ہے: ایکشن، کردار، مکالمہ۔ صفحہ لکھتے لکھتے خود "
     "ترتیب "
     "پاتا ہے۔"},
    {"urdu", "Urdu and English, line by line",
     "Each line takes its own direction, so Urdu and English sit side by side, even in one line. "
     "No Urdu keyboard? Turn on the phonetic keyboard and type Urdu with English letters.",
     "اردو اور انگریزی، سطر بہ سطر",
     "ہر سطر اپنی سمت خود لیتی ہے، اس لیے اردو اور انگریزی ساتھ ساتھ چلتی ہیں، ایک ہی سطر میں بھی۔ "
     "اردو کی بورڈ نہیں؟ صوتی کی بورڈ چلائیں اور انگریزی حروف سے اردو لکھیں۔"},
    {"drama_form", "Write in the TV drama form",
     "Set an Urdu script's pages the way Pakistani TV dramas are written: Settings, This script, "
     "Urdu, Format: TV drama. Each scene opens with its number (bold and underlined), cast, place "
     "and time; action is set in brackets; each name stands bold with a colon beside its lines; "
     "«کٹ» is centred. In the screenplay form, Urdu names and scene headings are bold, since "
     "Nastaliq has no capitals. A centred «وقفہ» marks a commercial break (Ctrl K, Insert a "
     "commercial "
     "break): the next part starts a new page, and «ختم شد» closes the episode. Each scene on a "
     "new page lets you pull pages for the shooting days. You type as before: Vorlan sets it out, "
     "on the pages, in the PDF and in Word files for the channel.",
     "ٹی وی ڈرامے کی طرز پر لکھیں",
     "اردو اسکرپٹ کے صفحات اسی طرح ترتیب دیں جیسے پاکستانی ٹی وی ڈرامے لکھے جاتے ہیں: ترتیبات، یہ "
     "اسکرپٹ، اردو، طرز: ٹی وی ڈرامہ۔ ہر منظر سین نمبر (جلی اور خط کشیدہ)، کردار، مقام اور وقت سے "
     "شروع ہوتا ہے؛ ایکشن قوسین میں؛ ہر نام جلی، دو نقطوں کے ساتھ اپنی سطروں کے برابر؛ «کٹ» درمیان "
     "میں۔ اسکرین پلے کی طرز میں اردو نام اور منظر کے عنوان جلی ہوتے ہیں، کیونکہ نستعلیق میں بڑے "
     "حروف نہیں ہوتے۔ درمیان میں «وقفہ» اشتہاری وقفہ ہے (\u2066Ctrl K\u2069، وقفہ شامل کریں): اگلا "
     "حصہ نئے صفحے سے "
     "شروع ہوتا ہے، اور «ختم شد» قسط کو ختم کرتا ہے۔ ہر منظر نئے صفحے پر رکھیں تو عکس بندی کے دنوں "
     "کے لیے صفحے الگ کیے جا سکتے ہیں۔ آپ پہلے کی طرح لکھیں: ورلن خود ترتیب دیتا ہے، صفحات پر، پی "
     "ڈی ایف میں اور چینل کے لیے ورڈ فائل میں۔"},
    {"complete", "Let Vorlan finish the words",
     "Names, places and times you have used come up as you type a cue or a heading. Tab takes the "
     "suggestion.",
     "لفظ ورلن کو مکمل کرنے دیں",
     "کردار کا نام یا منظر کا عنوان لکھتے ہی پہلے سے استعمال ہوئے نام، جگہیں اور وقت سامنے آ جاتے "
     "ہیں۔ ٹیب تجویز قبول کرتا ہے۔"},
    {"context", "Right-click for what you need",
     "Right-click a line for what fits it: cut, copy, paste and the selection's styles; a comment "
     "or an alternate line; on a heading, the scene's note, bookmark, colour, story day and place; "
     "on a cue or a speech, the character's profile; and what a mistyped line should be (a cue "
     "typed as action, a heading typed as anything).",
     "دایاں کلک، جو چاہیے وہی",
     "کسی سطر پر دایاں کلک کریں تو وہی ملتا ہے جو اس کے کام کا ہو: کاٹنا، نقل، چسپاں اور منتخب متن "
     "کے انداز؛ سطر پر تبصرہ یا اس کا متبادل؛ منظر کے عنوان پر اس کا نوٹ، نشانی، رنگ، کہانی کا دن "
     "اور ترتیب؛ کردار کے نام یا مکالمے پر اس کا خاکہ؛ اور غلط قسم میں لکھی سطر کی درست قسم۔"},
    {"style", "Bold, italic, underline and dual dialogue",
     "Style a word or the whole line, and put two speakers side by side with dual dialogue.",
     "جلی، ترچھا، خط کشیدہ اور دوہرا مکالمہ",
     "کسی لفظ یا پوری سطر کو نمایاں کریں، اور دوہرے مکالمے سے دو کرداروں کو آمنے سامنے رکھیں۔"},
    {"scenes", "Every scene, one step away",
     "The scene list shows every scene with its place, time and length. Search any scene or page "
     "from the command bar, move scenes up and down, colour and bookmark them. Drag the sidebar's "
     "edge to make it wider; hide it with Ctrl \\ and the scenes stay as marks at the edge of the "
     "pages: point at them to see the list.",
     "ہر منظر بس ایک قدم دور",
     "مناظر کی فہرست میں ہر منظر اپنی جگہ، وقت اور طوالت کے ساتھ ہے۔ کمانڈ بار سے کوئی بھی منظر یا "
     "صفحہ ڈھونڈیں، مناظر اوپر نیچے کریں، انہیں رنگ اور نشان دیں۔ سائیڈبار کا کنارہ کھینچ کر اسے "
     "چوڑا کریں؛ \u2066Ctrl \\\u2069 سے اسے چھپائیں تو مناظر صفحوں کے کنارے پر نشانوں کی صورت میں "
     "رہتے ہیں: ان پر "
     "ماؤس لائیں تو فہرست کھل جاتی ہے۔"},
    {"cards", "See the story as index cards",
     "Every scene as a card with its note and cast. Drag cards to reorder the scenes.",
     "کہانی انڈیکس کارڈز پر",
     "ہر منظر ایک کارڈ، اپنے نوٹ اور کرداروں کے ساتھ۔ مناظر کی ترتیب بدلنے کے لیے کارڈ کھینچیں۔"},
    {"read_aloud", "Hear it read aloud",
     "Add your ElevenLabs key in the AI panel (the sparkle beside Settings), then press Ctrl Alt "
     "R, or "
     "the speaker on a scene in the sidebar: a narrator reads the action and each character their "
     "own lines, in a voice you can choose in their profile. Before reading, the arrows beside the "
     "scene's name pick another scene, and Vorlan says what it will cost; lines heard once play "
     "again for free. When a scene ends, Read the next scene goes on, one scene at a time. The 1× "
     "button changes the speed, at the voice's own pitch; a click on the track under the line "
     "jumps to any line, and when it ends, Play again hears it once more. To change a voice, click "
     "the name of whoever is reading: filter by gender and style, hear a sample, and pick; "
     "Pakistani and Urdu voices come first.",
     "پڑھ کر سنیں",
     "اے آئی کے پینل (ترتیبات کے ساتھ ستارے کا بٹن) میں اپنی ElevenLabs کلید شامل کریں، پھر "
     "\u2066Ctrl Alt R\u2069 "
     "دبائیں، یا سائیڈبار میں کسی منظر کا اسپیکر: راوی ایکشن پڑھتا ہے اور ہر کردار اپنی سطریں، اس "
     "آواز میں جو آپ اس کے خاکے میں چن سکتے ہیں۔ پڑھنے سے پہلے منظر کے نام کے ساتھ تیر کوئی اور "
     "منظر چنتے ہیں، اور ورلن بتاتا ہے کہ کتنے کریڈٹ لگیں گے؛ ایک بار سنی ہوئی سطریں دوبارہ مفت "
     "چلتی ہیں۔ منظر ختم ہونے پر «اگلا منظر سنائیں» ایک ایک منظر کر کے آگے بڑھتا ہے۔ ۱× کا بٹن "
     "رفتار بدلتا ہے، آواز کی اپنی پِچ پر؛ سطر کے نیچے کی پٹی پر کلک کسی بھی سطر پر لے جاتا ہے، اور "
     "ختم ہونے پر «دوبارہ سنیں» اسے پھر سناتا ہے۔ آواز بدلنے کے لیے پڑھنے والے کے نام پر کلک کریں: "
     "جنس اور انداز سے چھانٹیں، نمونہ سنیں اور چن لیں؛ پاکستانی اور اردو آوازیں سب سے پہلے آتی "
     "ہیں۔"},
    {"days", "Keep track of story days",
     "Mark the scene where a new day of the story starts; the scenes after it carry that day, and "
     "the checks warn when time runs backwards.",
     "کہانی کے دنوں کا حساب",
     "جس منظر سے کہانی کا نیا دن شروع ہو، اس پر نشان لگائیں؛ بعد کے مناظر اسی دن کے رہتے ہیں، اور "
     "جانچ بتاتی ہے جب وقت الٹا چلے۔"},
    {"characters", "Characters and their names",
     "Each character has a profile and every line they speak. Link a name written two ways (AHMED "
     "and احمد) so they count as one, and rename a character everywhere at once.",
     "کردار اور ان کے نام",
     "ہر کردار کا ایک خاکہ اور اس کے سارے مکالمے۔ دو طرح لکھے نام (AHMED اور احمد) جوڑ دیں تاکہ "
     "ایک ہی گنے جائیں، اور کسی کردار کا نام ہر جگہ ایک ساتھ بدلیں۔"},
    {"notes", "Notes, comments and other versions",
     "Keep a note on a scene, comment on a line, and keep another version of a line to choose "
     "later. None of it prints.",
     "نوٹ، تبصرے اور متبادل",
     "منظر پر نوٹ رکھیں، کسی سطر پر تبصرہ کریں، اور کسی سطر کا دوسرا روپ بعد میں چننے کے لیے "
     "رکھیں۔ ان میں سے کچھ بھی نہیں چھپتا۔"},
    {"find", "Find and replace",
     "Search in either language, only in dialogue or only in headings if you like, and replace "
     "everywhere in one step.",
     "تلاش اور تبدیلی",
     "کسی بھی زبان میں ڈھونڈیں، چاہیں تو صرف مکالموں یا عنوانوں میں، اور ایک ہی قدم میں ہر جگہ بدل "
     "دیں۔"},
    {"versions", "Never lose a draft",
     "Vorlan saves as you write. Keep a version with one key, compare it with today, and go back "
     "whenever you like.",
     "کوئی مسودہ کبھی ضائع نہیں",
     "ورلن لکھتے ہی محفوظ کرتا ہے۔ ایک بٹن سے نسخہ رکھیں، آج کے مسودے سے موازنہ کریں، اور جب چاہیں "
     "واپس جائیں۔"},
    {"checks", "Check the script",
     "Gentle warnings about what producers send scripts back for: names spelled two ways, headings "
     "without a time, cues without lines, very long speeches.",
     "اسکرپٹ کی جانچ",
     "ان باتوں کے نرم اشارے جن پر پروڈیوسر اسکرپٹ واپس بھیجتے ہیں: دو طرح لکھے نام، بغیر وقت کے "
     "عنوان، بغیر مکالمے کے کردار، بہت لمبے مکالمے۔"},
    {"revisions", "Revisions and locked pages",
     "Mark changes in the industry's revision colours, lock scene numbers and pages, and omit a "
     "scene without renumbering the rest.",
     "ترامیم اور مقفل صفحات",
     "تبدیلیوں کو صنعت کے ترمیمی رنگوں میں نشان زد کریں، منظر نمبر اور صفحات مقفل کریں، اور باقی "
     "نمبر بدلے بغیر کوئی منظر خارج کریں۔"},
    {"export", "PDF, Word and Final Draft",
     "Export a PDF that looks exactly like the screen, with a watermark or an actor's lines "
     "highlighted, or a Word, Final Draft or Fountain file.",
     "پی ڈی ایف، ورڈ اور فائنل ڈرافٹ",
     "ہو بہو اسکرین جیسی پی ڈی ایف بنائیں، واٹرمارک کے ساتھ یا کسی اداکار کی سطریں نمایاں کر کے، "
     "یا ورڈ، فائنل ڈرافٹ یا فاؤنٹین فائل۔"},
    {"title", "Title page and your own words",
     "Type the title page on the page itself: click a line and write, Tab or Return for the next "
     "field (Return makes a new line in Contact), Escape when done. Right-click a line for its "
     "text size and alignment, and to choose which fields are on the page. And choose the words "
     "the script prints for INT., NIGHT, CONT'D and CUT TO.",
     "سرورق اور اپنے الفاظ",
     "سرورق صفحے پر ہی لکھیں: کسی سطر پر کلک کریں اور لکھیں، اگلے خانے کے لیے Tab یا Return (رابطہ "
     "میں Return نئی سطر)، ختم ہو تو Escape۔ کسی سطر پر دایاں کلک کریں تو اس کا سائز اور سیدھ "
     "بدلیں، اور چنیں کہ صفحے پر کون سے خانے ہوں۔ اور وہ الفاظ چنیں جو اسکرپٹ INT.، رات، (جاری) "
     "اور کٹ کی جگہ چھاپے۔"},
    {"report", "The report",
     "Pages, running time, who speaks how much, day and night, and a scene breakdown to export for "
     "the production.",
     "رپورٹ",
     "صفحات، دورانیہ، کون کتنا بولتا ہے، دن اور رات، اور پروڈکشن کے لیے مناظر کی تفصیل جو برآمد ہو "
     "سکے۔"},
    {"ai_writing", "Write with AI",
     "Add your Google AI key in the AI panel (the sparkle beside Settings; a key is free from "
     "Google AI Studio). Then select words, or put the caret in a line, and choose from Ctrl K or "
     "a "
     "right-click: Roman Urdu to Urdu turns «chai peeni hai» into Urdu script; Improve, Make it "
     "shorter, Fix spelling and grammar, Make the dialogue natural and Translate rewrite it in "
     "place; Continue the scene writes its next beats. Each is one step Ctrl Z takes back, and "
     "only "
     "the words you ask about go to Google.",
     "اے آئی کے ساتھ لکھیں",
     "اے آئی کے پینل (ترتیبات کے ساتھ ستارے کا بٹن) میں اپنی گوگل اے آئی کلید شامل کریں (گوگل اے آئی "
     "اسٹوڈیو سے مفت ملتی ہے)۔ پھر الفاظ منتخب کریں، یا کرسر کسی سطر میں رکھیں، اور \u2066Ctrl "
     "K\u2069 یا دائیں "
     "کلک سے چنیں: رومن اردو سے اردو «chai peeni hai» کو اردو میں لکھ دیتا ہے؛ بہتر، مختصر، املا "
     "اور قواعد درست، مکالمہ فطری اور ترجمہ اسی جگہ دوبارہ لکھ دیتے ہیں؛ منظر آگے بڑھائیں اگلا حصہ "
     "لکھ دیتا ہے۔ ہر ایک \u2066Ctrl Z\u2069 سے واپس ہوتا ہے، اور صرف وہی الفاظ گوگل کو جاتے ہیں "
     "جن کا آپ کہیں۔"},
    {"serials", "A whole serial in one file",
     "Add episodes to a script and it becomes a serial: switch between episodes, see every "
     "episode's cards, and export them all as one PDF. Each page after the first carries the "
     "episode header: the serial's title, the episode and its own title (Episode title on the "
     "title page), the scene and the page number. Settings, This script, Episode header turns it "
     "on or off.",
     "پورا ڈرامہ ایک فائل میں",
     "اسکرپٹ میں اقساط شامل کریں تو وہ سلسلہ وار ڈرامہ بن جاتا ہے: اقساط کے درمیان آئیں جائیں، ہر "
     "قسط کے کارڈ دیکھیں، اور سب کو ایک پی ڈی ایف میں برآمد کریں۔ پہلے کے بعد ہر صفحے پر قسط کا "
     "سرنامہ ہوتا ہے: ڈرامے کا نام، قسط اور اس کا اپنا عنوان (سرورق پر قسط کا عنوان)، سین اور صفحہ "
     "نمبر۔ ترتیبات، یہ اسکرپٹ، قسط کا سرنامہ سے اسے دکھائیں یا چھپائیں۔"},
    {"habits", "Goals and sprints",
     "Set a daily word goal, run a timed writing sprint, and see your streak and your best hours "
     "in the report.",
     "ہدف اور سپرنٹ",
     "روزانہ الفاظ کا ہدف رکھیں، وقت بند تحریری سپرنٹ چلائیں، اور رپورٹ میں اپنا تسلسل اور بہترین "
     "اوقات دیکھیں۔"},
    {"home", "Home: all your scripts",
     "Home, at the top of the sidebar under New script and Search, starts a new script, opens one "
     "from your computer, and shows the scripts you opened lately as pages. Click one to carry on "
     "where you left off; its ⋯ (or a right-click) shows the file in its folder, makes a copy, or "
     "takes it off the list.",
     "ہوم: آپ کے سارے اسکرپٹ",
     "سائیڈبار کے اوپر، نیا اسکرپٹ اور تلاش کے نیچے، ہوم سے نیا اسکرپٹ شروع کریں، کمپیوٹر سے کوئی "
     "اسکرپٹ کھولیں، اور حال میں کھولے گئے اسکرپٹ صفحوں کی صورت میں دیکھیں۔ کسی پر کلک کریں اور "
     "وہیں سے لکھیں جہاں چھوڑا تھا؛ اس کے ⋯ (یا دائیں کلک) سے فائل اس کے فولڈر میں دیکھیں، اس کی "
     "نقل بنائیں، یا اسے فہرست سے ہٹائیں۔"},
    {"focus", "Just the page",
     "Focus mode hides everything but the page; typewriter scrolling keeps the line you write in "
     "the middle.",
     "صرف صفحہ",
     "توجہ موڈ صفحے کے سوا سب چھپا دیتا ہے؛ ٹائپ رائٹر اسکرولنگ لکھی جا رہی سطر کو بیچ میں رکھتی "
     "ہے۔"},
    {"look", "Light, dark, size and contrast",
     "Choose light, dark or sepia, a larger interface, or stronger contrast, all in Preferences.",
     "روشن، تاریک، سائز اور واضح رنگ",
     "روشن، تاریک یا کاغذی انداز، بڑا انٹرفیس، یا زیادہ واضح رنگ، سب ترجیحات میں۔"},
    {"shortcuts", "Every shortcut",
     "Vorlan is made to be written without the mouse. The shortcut sheet lists every key.",
     "تمام شارٹ کٹ",
     "ورلن ماؤس کے بغیر لکھنے کے لیے بنا ہے۔ شارٹ کٹ کی فہرست میں ہر کلید موجود ہے۔"},
};

// Holds the lesson table to a second copy of its texts kept in this test. Rows are paired by index
// and not by id, so moving a lesson fails here as well as rewording one: a change to the table has
// to be made in kTexts too, at the same place.
TEST(TutorialTexts, EveryLessonReadsExactlyAsWrittenInBothLanguages) {
  // An ASSERT, since the loop below uses one index for both tables: with a lesson added or removed
  // the test stops here, before an index could run past the shorter table.
  ASSERT_EQ(std::size(kTexts), tutorial::LESSONS.size());
  for (std::size_t i = 0; i < std::size(kTexts); ++i) {
    const auto& want = kTexts[i];
    const auto& got = tutorial::LESSONS[i];
    // Names the lesson in each failure of this round; without it a failed comparison would show
    // two long texts and not say which row they belong to.
    SCOPED_TRACE(want.id);
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.title_en, want.title_en);
    EXPECT_EQ(got.body_en, want.body_en);
    EXPECT_EQ(got.title_ur, want.title_ur);
    // The comparison is byte by byte, so the invisible direction marks U+2066 and U+2069 around
    // key names such as Ctrl K count as part of the text. An Urdu body that looks the same on
    // screen still fails when one of them is lost.
    EXPECT_EQ(got.body_ur, want.body_ur);
    // Compares addresses: the lookup has to return the entry inside LESSONS itself, not a copy. It
    // also ties the id to this row, since another row with the same id ahead of it would give a
    // different address in a search from the front.
    EXPECT_EQ(tutorial::find_lesson(want.id), &got);
  }
}

// Checks that the chapters cut the lesson table into adjacent slices, with no gap, overlap or
// change of order, by walking both with one running index. Moving a lesson from one chapter to the
// next therefore means changing two counts here, even though the total stays the same.
TEST(TutorialTexts, ChaptersTakeTheLessonsInOrderAndIdsAreUnique) {
  const std::pair<std::string_view, std::size_t> chapters[] = {
      {"Write", 6}, {"Shape the story", 6}, {"Revise", 4}, {"Share", 6}, {"Make it yours", 4}};
  // Index in LESSONS where the coming chapter has to start. With the counts above it takes the
  // values 0, 6, 12, 16 and 22, and ends at 26.
  std::size_t next = 0;
  for (std::size_t c = 0; c < tutorial::CHAPTERS.size(); ++c) {
    const auto& chapter = tutorial::CHAPTERS[c];
    EXPECT_EQ(chapter.title_en, chapters[c].first);
    // An ASSERT because the size is added to `next` below: after one wrong count the start of each
    // later chapter would be reported as wrong too, hiding the chapter that is really at fault.
    ASSERT_EQ(chapter.lessons.size(), chapters[c].second);
    // Pointer equality shows that a chapter is a view into LESSONS and holds no lessons of its
    // own. For the third chapter `next` is 12, so its data has to begin at the address of
    // LESSONS[12], the "find" lesson.
    EXPECT_EQ(chapter.lessons.data(), tutorial::LESSONS.data() + next);
    next += chapter.lessons.size();
  }
  // The last chapter has to end exactly where the table does. Without this a lesson appended to
  // the table but given to no chapter would pass the checks in the loop.
  EXPECT_EQ(next, tutorial::LESSONS.size());
  std::set<std::string_view> ids;
  for (const auto& lesson : tutorial::LESSONS) {
    // insert() reports in `second` whether the id was new, so the second use of an id fails here
    // and is printed.
    EXPECT_TRUE(ids.insert(lesson.id).second) << lesson.id;
    // Ids keep to lower-case ASCII letters and the underscore. They are also written to the
    // preferences file as "tried=" lines, as the restart test below shows, so a line break in an
    // id would split its entry.
    EXPECT_TRUE(std::ranges::all_of(lesson.id, [](char c) {
      return c == '_' || (c >= 'a' && c <= 'z');
    })) << lesson.id;
  }
  EXPECT_EQ(tutorial::find_lesson("Flow"), nullptr);  // exact, case-sensitive
}

// Asks code_message for the command of each lesson without carrying it out, so the cases share one
// app and none of them alters it for the next. What the commands do to the window is left to the
// tests further down.
TEST(TutorialTry, EachLessonCodeStandsForItsCommand) {
  auto b = test::boot_app();
  App& app = b->app;
  // A small script of known shape replaces whatever the app booted with, because the answer may
  // depend on the script and the caret: "days" yields a message only when a scene heading stands
  // at or above the caret.
  app.editor.script = Script{};
  app.editor.script.blocks = {Block::make(K::SceneHeading, "INT. ROOM - DAY"),
                              Block::make(K::Action, "Rain.")};
  // A caret without a selection, at the start of the action line. The heading in block 0 is above
  // it, which is what lets "days" give SetStoryDay in the table below.
  app.editor.set_selection(1, 0, 1, 0);
  // An empty tag means that code_message returns nothing for the lesson, not that trying it has no
  // effect: "drama_form" is empty here, yet the later test sees it open the settings on their
  // first tab.
  const std::pair<std::string_view, std::optional<Tag>> cases[] = {
      {"flow", std::nullopt},         {"urdu", Tag::ToggleUrduKeyboard},
      {"drama_form", std::nullopt},   {"complete", std::nullopt},
      {"context", std::nullopt},      {"style", std::nullopt},
      {"scenes", Tag::ToggleRail},    {"cards", Tag::ToggleBoard},
      {"read_aloud", Tag::ReadAloud}, {"days", Tag::SetStoryDay},
      {"characters", std::nullopt},   {"notes", Tag::OpenComments},
      {"find", Tag::OpenFind},        {"versions", Tag::ToggleVersions},
      {"checks", Tag::ToggleChecks},  {"revisions", std::nullopt},
      {"export", Tag::ToggleExport},  {"title", Tag::EditTitlePage},
      {"report", Tag::ToggleReport},  {"ai_writing", Tag::ToggleAiSettings},
      {"serials", std::nullopt},      {"habits", std::nullopt},
      {"home", Tag::ToggleHome},      {"focus", Tag::ToggleFocus},
      {"look", Tag::OpenPreferences}, {"shortcuts", Tag::ToggleShortcuts},
  };
  for (const auto& [id, tag] : cases) {
    SCOPED_TRACE(id);
    const auto* lesson = tutorial::find_lesson(id);
    // Stops the test on an id the table does not know, since the next statement reads the lesson's
    // code through this pointer.
    ASSERT_NE(lesson, nullptr);
    const auto message = tutorial::code_message(app, lesson->code);
    // Compares only presence first, so that a lesson which gains or loses its command fails in
    // either direction. The tags are compared below only when both sides have one, as reading an
    // empty optional would be undefined.
    EXPECT_EQ(message.has_value(), tag.has_value());
    if (message && tag) {
      EXPECT_EQ(message->tag, *tag);
    }
  }
  // Find opens without the replace row; the comments open on the caret's line.
  EXPECT_FALSE(
      tutorial::code_message(app, tutorial::find_lesson("find")->code)->get<Tag::OpenFind>());
  EXPECT_FALSE(
      tutorial::code_message(app, tutorial::find_lesson("notes")->code)->get<Tag::OpenComments>());
}

// Pins how the "days" lesson picks its scene and its number. The scene is the nearest heading at
// or above the caret; the number is one more than the day in force before that scene, or 1 when no
// scene comes before it. A day already set on the chosen scene itself plays no part.
TEST(TutorialTry, StoryDaysFollowTheSceneBeforeTheCaret) {
  auto b = test::boot_app();
  App& app = b->app;
  Script s;
  s.blocks = {Block::make(K::Action, "Before."),        // 0
              Block::make(K::SceneHeading, "INT. A"),   // 1
              Block::make(K::Action, "One."),           // 2
              Block::make(K::SceneHeading, "INT. B"),   // 3
              Block::make(K::SceneHeading, "INT. C")};  // 4
  // Scene A starts on day 3 and scene B is left without a day of its own, so B can show that a day
  // carries over to the scenes after it.
  s.blocks[1].story_day = 3;
  s.blocks[4].story_day = 9;  // replaced by the new day
  app.editor.script = s;
  const auto code = tutorial::find_lesson("days")->code;
  // Puts the caret at the start of a block and returns the message the lesson would send from
  // there. It only asks and sends nothing, so the story days set above stay the same from call to
  // call; the caret, though, stays where the last call left it.
  const auto day_at = [&](std::size_t block) {
    app.editor.set_selection(block, 0, block, 0);
    return tutorial::code_message(app, code);
  };
  EXPECT_FALSE(day_at(0)) << "no scene above the caret";
  // Block 2 is the action under scene A, so the search goes up to the heading in block 1. That
  // scene's own day 3 is not counted: nothing comes before it, and the result is day 1. The
  // message is copied out because the optional it came in is gone after this statement.
  const auto first = day_at(2)->get<Tag::SetStoryDay>();
  EXPECT_EQ(first.scene, 1u);
  EXPECT_EQ(first.day, 1);  // the first scene
  // The caret is on the heading of scene B itself, which counts as the scene to mark. The day
  // before it is scene A's 3, so the new one is 3 + 1 = 4.
  EXPECT_EQ(day_at(3)->get<Tag::SetStoryDay>().day, 4);
  // Scene C holds day 9, but the count starts from the scene before it. B has no day and stands at
  // A's 3, which gives 4; counting from C's own day would give 10.
  EXPECT_EQ(day_at(4)->get<Tag::SetStoryDay>().day, 4);  // scene B carries day 3 forward

  // Trying it with the caret above every scene closes the sheet and changes nothing else.
  app.editor.set_selection(0, 0, 0, 0);
  // Opens the sheet by setting the field directly, on a value other than the 0 that open_tutorial
  // gives, so that the check below sees it really being closed.
  app.tutorial = 1;
  // Taken after the caret is placed and just before the update, so that only what try_lesson does
  // can make the two revisions differ.
  const auto revision = app.editor.revision;
  app.update(Message::try_lesson("days"));
  EXPECT_FALSE(app.tutorial);
  EXPECT_EQ(app.editor.revision, revision);
}

// Follows try_lesson through update() and checks three things: whether the sheet stays open, what
// is added to `tried`, and what the lesson's command changes. The steps share one app, so the
// expected `tried` list grows from step to step and the order of the steps matters.
TEST(TutorialTry, GotItKeepsTheSheetOpenAndTryItClosesItAndActs) {
  auto b = test::boot_app();
  App& app = b->app;
  app.update(Message::open_tutorial());
  // An open sheet can hold the value 0, so it is compared with 0u here and below; a closed one is
  // empty, which is what EXPECT_FALSE looks for. The two checks are not interchangeable.
  ASSERT_EQ(app.tutorial, 0u);

  app.update(Message::try_lesson("flow"));
  // "flow" has no command to carry out, so the sheet stays on the same place and the lesson is
  // only noted as tried.
  EXPECT_EQ(app.tutorial, 0u);
  EXPECT_EQ(app.tried, std::vector<std::string>{"flow"});

  // The command is a toggle, so the test compares with the state before it and does not depend on
  // whether the phonetic keyboard is on after booting.
  const bool keys = app.urdu_keys;
  app.update(Message::try_lesson("urdu"));
  EXPECT_FALSE(app.tutorial);
  EXPECT_NE(app.urdu_keys, keys);

  // Tried twice, recorded once; an unknown id changes nothing.
  app.update(Message::try_lesson("flow"));
  // Opened again because "urdu" closed the sheet. Only with an open sheet can the last check of
  // this step show that an unknown id leaves it as it was.
  app.update(Message::open_tutorial());
  app.update(Message::try_lesson("no_such_lesson"));
  // The order is that of the first try: "flow" keeps its place ahead of "urdu" although it was
  // tried again later.
  EXPECT_EQ(app.tried, (std::vector<std::string>{"flow", "urdu"}));
  EXPECT_EQ(app.tutorial, 0u);

  // Lessons whose commands change what the window shows.
  struct Case {
    std::string_view id;
    // A plain function pointer is enough, since the lambdas below capture nothing and get the app
    // as an argument. One that captured a local would not convert to it.
    bool (*shows)(const App&);
  };
  // "scenes" is expected to hide the rail, as its command is a toggle and the rail is shown when
  // its turn comes. The two settings lessons differ only in the tab they have to land on, 0 for
  // the script's settings and 1 for the preferences.
  const Case cases[] = {
      {"drama_form", [](const App& a) { return a.settings_open && a.settings_tab == 0; }},
      {"look", [](const App& a) { return a.settings_open && a.settings_tab == 1; }},
      {"checks", [](const App& a) { return a.checks_open; }},
      {"shortcuts", [](const App& a) { return a.shortcuts_open; }},
      {"ai_writing", [](const App& a) { return a.ai_settings_open; }},
      {"scenes", [](const App& a) { return !a.rail_shown; }},
      {"focus", [](const App& a) { return a.focus_mode; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    app.update(Message::open_tutorial());
    // Starts from the tab the lesson does not want: 0 before "look", which has to end on 1, and 1
    // before "drama_form", which has to end on 0. A lesson that opened the settings without
    // choosing its tab would otherwise pass by luck.
    app.settings_tab = c.id == "look" ? 0 : 1;  // the lesson picks the tab
    app.update(Message::try_lesson(c.id));
    EXPECT_FALSE(app.tutorial);
    EXPECT_TRUE(c.shows(app));
    // Focus mode and the rail are put back by toggling them a second time, so that a case added or
    // moved after these two starts from the usual window.
    if (c.id == "focus") app.update(Message::toggle_focus());
    if (c.id == "scenes") app.update(Message::toggle_rail());
  }
}

// Covers a lesson that has nothing to act on. With no character in the script there is no profile
// to open, but the lesson still closes the sheet and still counts as tried.
TEST(TutorialTry, CharactersOnAScriptWithoutCharactersOnlyClosesTheSheet) {
  auto b = test::boot_app();
  App& app = b->app;
  app.editor.script = Script{};
  // A single action line and no cue, so the script names nobody. It replaces the script the app
  // booted with, which might have characters.
  app.editor.script.blocks = {Block::make(K::Action, "Rain.")};
  app.update(Message::open_tutorial());
  app.update(Message::try_lesson("characters"));
  EXPECT_FALSE(app.tutorial);
  EXPECT_FALSE(app.profile);
  EXPECT_EQ(app.tried, std::vector<std::string>{"characters"});
}

// Runs one app, keeps the text of its preferences file and boots a second app from that text, so
// the tried list can reach the second one only by way of the file.
TEST(TutorialTry, TriedLessonsSurviveARestartThroughThePreferencesFile) {
  // Declared outside the block so that the text outlives the first app, which is destroyed at the
  // closing brace before the second one starts.
  std::string kept;
  {
    auto b = test::boot_app();
    // "cards" comes twice to show that a repeat is not stored again. What each update returns is
    // handed to run_pool_work before the next lesson is tried, so the saving it asks for is not
    // left pending when the file is read.
    for (const char* id : {"cards", "flow", "cards", "look"})
      test::run_pool_work(b->app.update(Message::try_lesson(id)));
    kept = test::read_file(b->prefs_file());
  }
  // The line break in the searched text pins the end of the entry: "cards" has to stand alone on
  // its line, so a file that listed the ids on one line, separated by commas, would not match. The
  // whole file is printed on failure.
  EXPECT_NE(kept.find("tried=cards\n"), std::string::npos) << kept;
  auto again = test::boot_app({}, kept);
  // Three entries from four tries, in the order of the first try, which the file therefore has to
  // preserve as well.
  EXPECT_EQ(again->app.tried, (std::vector<std::string>{"cards", "flow", "look"}));
  EXPECT_EQ(tutorial::tried_count(again->app, tutorial::LESSONS), 3u);
  // The same count over a single chapter takes in only that chapter's lessons. Of the three tried,
  // "flow" alone is in the first chapter; "cards" belongs to the second and "look" to the last.
  EXPECT_EQ(tutorial::tried_count(again->app, tutorial::CHAPTERS[0].lessons), 1u);
}

}  // namespace
}  // namespace vorlan
