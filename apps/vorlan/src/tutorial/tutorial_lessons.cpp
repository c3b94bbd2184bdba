// The lesson and chapter tables of the tutorial, with every lesson's English and Urdu text.
#include "tutorial/tutorial.hpp"

namespace vorlan::tutorial {
namespace {

constexpr std::string_view flow_keys[] = {"↩", "⇥", "⇧⇥", "⌘1–9"};
constexpr std::string_view flow_related[] = {"element"};
constexpr std::string_view urdu_keys[] = {"⇧⌘U"};
constexpr std::string_view urdu_related[] = {"urdu_keyboard", "script_language", "numerals",
                                             "urdu_face", "interface"};
constexpr std::string_view drama_form_related[] = {"urdu_format", "ad_break", "scene_per_page"};
constexpr std::string_view complete_keys[] = {"⇥"};
constexpr std::string_view style_keys[] = {"⌘B", "⌘I", "⌘U", "⌘D"};
constexpr std::string_view style_related[] = {"emphasis", "dual"};
constexpr std::string_view scenes_keys[] = {"⌘K", "⌘\\", "⌥⌘↑", "⌥⌘↓", "⌥⌘B"};
constexpr std::string_view scenes_related[] = {"toggle_rail", "scene",     "move_scene",
                                               "tag",         "bookmark",  "step_bookmark",
                                               "omit_scene",  "go_to_page"};
constexpr std::string_view cards_keys[] = {"⇧⌘B"};
constexpr std::string_view cards_related[] = {"board"};
constexpr std::string_view read_aloud_keys[] = {"⌥⌘R"};
constexpr std::string_view read_aloud_related[] = {"read_aloud", "ai_settings"};
constexpr std::string_view days_related[] = {"story_day"};
constexpr std::string_view notes_keys[] = {"⌥⌘N", "⌥⌘M", "⌥⌘L"};
constexpr std::string_view notes_related[] = {"scene_note", "add_comment", "comments",
                                              "add_alternate", "alternates"};
constexpr std::string_view find_keys[] = {"⌘F", "⌥⌘F", "⌘G"};
constexpr std::string_view find_related[] = {"find"};
constexpr std::string_view versions_keys[] = {"⌥⌘S", "⌥⇧⌘S"};
constexpr std::string_view versions_related[] = {"versions", "save_version"};
constexpr std::string_view checks_related[] = {"checks"};
constexpr std::string_view revisions_related[] = {"mark_revisions",  "next_revision",
                                                  "clear_revisions", "lock_scene_numbers",
                                                  "lock_pages",      "scene_numbers"};
constexpr std::string_view export_keys[] = {"⌘E", "⌘P"};
constexpr std::string_view export_related[] = {"export_pdf", "export", "print"};
constexpr std::string_view title_related[] = {"title_page", "keywords"};
constexpr std::string_view report_keys[] = {"⇧⌘R"};
constexpr std::string_view report_related[] = {"report"};
constexpr std::string_view ai_writing_related[] = {"ai_writing"};
constexpr std::string_view serials_related[] = {"new_episode",  "episode_header", "episode",
                                                "step_episode", "cut_episode",    "move_episode"};
constexpr std::string_view habits_related[] = {"sprint"};
constexpr std::string_view home_keys[] = {"⇧⌘H"};
constexpr std::string_view home_related[] = {"home"};
constexpr std::string_view focus_keys[] = {"⇧⌘F"};
constexpr std::string_view focus_related[] = {"focus_mode", "typewriter"};
constexpr std::string_view look_keys[] = {"⌘,"};
constexpr std::string_view look_related[] = {"appearance", "preferences"};
constexpr std::string_view shortcuts_keys[] = {"⌘/"};
constexpr std::string_view shortcuts_related[] = {"shortcuts"};

}  // namespace

constexpr std::array<Lesson, kLessonCount> LESSONS{
    Lesson{{74, 0},
           "flow",
           "Enter and Tab do the formatting",
           "Start a scene with INT. or EXT. and Vorlan knows it is a heading. Enter moves on to "
           "the next element, Tab changes the one you are in: action, character, dialogue. The "
           "page lays itself out as you type.",
           "اینٹر اور ٹیب ترتیب خود کرتے ہیں",
           "منظر کو «اندرونی» یا «بیرونی» سے شروع کریں تو ورلن اسے عنوان سمجھ لیتا ہے۔ اینٹر اگلے "
           "عنصر پر لے جاتا ہے، ٹیب موجودہ عنصر بدلتا ہے: ایکشن، کردار، مکالمہ۔ صفحہ لکھتے لکھتے "
           "خود ترتیب پاتا ہے۔",
           flow_keys,
           flow_related},
    Lesson{
        {27, 0},
        "urdu",
        "Urdu and English, line by line",
        "Each line takes its own direction, so Urdu and English sit side by side, even in one "
        "line. No Urdu keyboard? Turn on the phonetic keyboard and type Urdu with English letters.",
        "اردو اور انگریزی، سطر بہ سطر",
        "ہر سطر اپنی سمت خود لیتی ہے، اس لیے اردو اور انگریزی ساتھ ساتھ چلتی ہیں، ایک ہی سطر میں "
        "بھی۔ اردو کی بورڈ نہیں؟ صوتی کی بورڈ چلائیں اور انگریزی حروف سے اردو لکھیں۔",
        urdu_keys,
        urdu_related},
    Lesson{
        {73, 0},
        "drama_form",
        "Write in the TV drama form",
        "Set an Urdu script's pages the way Pakistani TV dramas are written: Settings, This "
        "script, Urdu, Format: TV drama. Each scene opens with its number (bold and underlined), "
        "cast, place and time; action is set in brackets; each name stands bold with a colon "
        "beside its lines; «کٹ» is centred. In the screenplay form, Urdu names and scene headings "
        "are bold, since Nastaliq has no capitals. A centred «وقفہ» marks a commercial break (Ctrl "
        "K, "
        "Insert a commercial break): the next part starts a new page, and «ختم شد» closes the "
        "episode. Each scene on a new page lets you pull pages for the shooting days. You type as "
        "before: Vorlan sets it out, on the pages, in the PDF and in Word files for the channel.",
        "ٹی وی ڈرامے کی طرز پر لکھیں",
        "اردو اسکرپٹ کے صفحات اسی طرح ترتیب دیں جیسے پاکستانی ٹی وی ڈرامے لکھے جاتے ہیں: ترتیبات، "
        "یہ اسکرپٹ، اردو، طرز: ٹی وی ڈرامہ۔ ہر منظر سین نمبر (جلی اور خط کشیدہ)، کردار، مقام اور "
        "وقت سے شروع ہوتا ہے؛ ایکشن قوسین میں؛ ہر نام جلی، دو نقطوں کے ساتھ اپنی سطروں کے برابر؛ "
        "«کٹ» درمیان میں۔ اسکرین پلے کی طرز میں اردو نام اور منظر کے عنوان جلی ہوتے ہیں، کیونکہ "
        "نستعلیق میں بڑے حروف نہیں ہوتے۔ درمیان میں «وقفہ» اشتہاری وقفہ ہے (\u2066Ctrl K\u2069، "
        "وقفہ شامل کریں): "
        "اگلا حصہ نئے صفحے سے شروع ہوتا ہے، اور «ختم شد» قسط کو ختم کرتا ہے۔ ہر منظر نئے صفحے پر "
        "رکھیں تو عکس بندی کے دنوں کے لیے صفحے الگ کیے جا سکتے ہیں۔ آپ پہلے کی طرح لکھیں: ورلن خود "
        "ترتیب دیتا ہے، صفحات پر، پی ڈی ایف میں اور چینل کے لیے ورڈ فائل میں۔",
        {},
        drama_form_related},
    Lesson{{74, 0},
           "complete",
           "Let Vorlan finish the words",
           "Names, places and times you have used come up as you type a cue or a heading. Tab "
           "takes the suggestion.",
           "لفظ ورلن کو مکمل کرنے دیں",
           "کردار کا نام یا منظر کا عنوان لکھتے ہی پہلے سے استعمال ہوئے نام، جگہیں اور وقت سامنے آ "
           "جاتے ہیں۔ ٹیب تجویز قبول کرتا ہے۔",
           complete_keys,
           {}},
    Lesson{{74, 0},
           "context",
           "Right-click for what you need",
           "Right-click a line for what fits it: cut, copy, paste and the selection's styles; a "
           "comment or an alternate line; on a heading, the scene's note, bookmark, colour, story "
           "day and place; on a cue or a speech, the character's profile; and what a mistyped line "
           "should be (a cue typed as action, a heading typed as anything).",
           "دایاں کلک، جو چاہیے وہی",
           "کسی سطر پر دایاں کلک کریں تو وہی ملتا ہے جو اس کے کام کا ہو: کاٹنا، نقل، چسپاں اور "
           "منتخب متن کے انداز؛ سطر پر تبصرہ یا اس کا متبادل؛ منظر کے عنوان پر اس کا نوٹ، نشانی، "
           "رنگ، کہانی کا دن اور ترتیب؛ کردار کے نام یا مکالمے پر اس کا خاکہ؛ اور غلط عنصر میں "
           "لکھی سطر کا درست عنصر۔",
           {},
           {}},
    Lesson{
        {74, 0},
        "style",
        "Bold, italic, underline and dual dialogue",
        "Style a word or the whole line, and put two speakers side by side with dual dialogue.",
        "جلی، ترچھا، خط کشیدہ اور دوہرا مکالمہ",
        "کسی لفظ یا پوری سطر کو نمایاں کریں، اور دوہرے مکالمے سے دو کرداروں کو آمنے سامنے رکھیں۔",
        style_keys,
        style_related},
    Lesson{
        {2, 0},
        "scenes",
        "Every scene, one step away",
        "The scene list shows every scene with its place, time and length. Search any scene or "
        "page from the command bar, move scenes up and down, colour and bookmark them. Drag the "
        "sidebar's edge to make it wider; hide it with Ctrl \\ and the scenes stay as marks at the "
        "edge of the pages: point at them to see the list.",
        "ہر منظر بس ایک قدم دور",
        "مناظر کی فہرست میں ہر منظر اپنی جگہ، وقت اور طوالت کے ساتھ ہے۔ کمانڈ بار سے کوئی بھی "
        "منظر یا صفحہ ڈھونڈیں، مناظر اوپر نیچے کریں، انہیں رنگ اور نشان دیں۔ سائیڈبار کا کنارہ "
        "کھینچ کر اسے چوڑا کریں؛ \u2066Ctrl \\\u2069 سے اسے چھپائیں تو مناظر صفحوں کے کنارے پر "
        "نشانوں کی صورت "
        "میں رہتے ہیں: ان پر ماؤس لائیں تو فہرست کھل جاتی ہے۔",
        scenes_keys,
        scenes_related},
    Lesson{
        {36, 0},
        "cards",
        "See the story as index cards",
        "Every scene as a card with its note and cast. Drag cards to reorder the scenes.",
        "کہانی انڈیکس کارڈز پر",
        "ہر منظر ایک کارڈ، اپنے نوٹ اور کرداروں کے ساتھ۔ مناظر کی ترتیب بدلنے کے لیے کارڈ کھینچیں۔",
        cards_keys,
        cards_related},
    Lesson{
        {40, 0},
        "read_aloud",
        "Hear it read aloud",
        "Add your ElevenLabs key in the AI panel (the sparkle beside Settings), then press Ctrl "
        "Alt R, or "
        "the speaker on a scene in the sidebar: a narrator reads the action and each character "
        "their own lines, in a voice you can choose in their profile. Before reading, the arrows "
        "beside the scene's name pick another scene, and Vorlan says what it will cost; lines "
        "heard once play again for free. When a scene ends, Read the next scene goes on, one scene "
        "at a time. The 1× button changes the speed, at the voice's own pitch; a click on the "
        "track under the line jumps to any line, and when it ends, Play again hears it once more. "
        "To change a voice, click the name of whoever is reading: filter by gender and style, hear "
        "a sample, and pick; Pakistani and Urdu voices come first.",
        "پڑھ کر سنیں",
        "اے آئی کے پینل (ترتیبات کے ساتھ ستارے کا بٹن) میں اپنی ElevenLabs کلید شامل کریں، پھر "
        "\u2066Ctrl Alt R\u2069 "
        "دبائیں، یا سائیڈبار میں کسی منظر کا اسپیکر: راوی ایکشن پڑھتا ہے اور ہر کردار اپنی سطریں، "
        "اس آواز میں جو آپ اس کے خاکے میں چن سکتے ہیں۔ پڑھنے سے پہلے منظر کے نام کے ساتھ تیر کوئی "
        "اور منظر چنتے ہیں، اور ورلن بتاتا ہے کہ کتنے کریڈٹ لگیں گے؛ ایک بار سنی ہوئی سطریں دوبارہ "
        "مفت چلتی ہیں۔ منظر ختم ہونے پر «اگلا منظر سنائیں» ایک ایک منظر کر کے آگے بڑھتا ہے۔ ۱× کا "
        "بٹن رفتار بدلتا ہے، آواز کی اپنی پِچ پر؛ سطر کے نیچے کی پٹی پر کلک کسی بھی سطر پر لے جاتا "
        "ہے، اور ختم ہونے پر «دوبارہ سنیں» اسے پھر سناتا ہے۔ آواز بدلنے کے لیے پڑھنے والے کے نام "
        "پر کلک کریں: جنس اور انداز سے چھانٹیں، نمونہ سنیں اور چن لیں؛ پاکستانی اور اردو آوازیں سب "
        "سے پہلے آتی ہیں۔",
        read_aloud_keys,
        read_aloud_related},
    Lesson{{41, 1},
           "days",
           "Keep track of story days",
           "Mark the scene where a new day of the story starts; the scenes after it carry that "
           "day, and the checks warn when time runs backwards.",
           "کہانی کے دنوں کا حساب",
           "جس منظر سے کہانی کا نیا دن شروع ہو، اس پر نشان لگائیں؛ بعد کے مناظر اسی دن کے رہتے "
           "ہیں، اور جانچ بتاتی ہے جب وقت الٹا چلے۔",
           {},
           days_related},
    Lesson{{72, 0},
           "characters",
           "Characters and their names",
           "Each character has a profile and every line they speak. Link a name written two ways "
           "(AHMED and احمد) so they count as one, and rename a character everywhere at once.",
           "کردار اور ان کے نام",
           "ہر کردار کا ایک خاکہ اور اس کے سارے مکالمے۔ دو طرح لکھے نام (AHMED اور احمد) جوڑ دیں "
           "تاکہ ایک ہی گنے جائیں، اور کسی کردار کا نام ہر جگہ ایک ساتھ بدلیں۔",
           {},
           {}},
    Lesson{{49, 0},
           "notes",
           "Notes, comments and other versions",
           "Keep a note on a scene, comment on a line, and keep another version of a line to "
           "choose later. None of it prints.",
           "نوٹ، تبصرے اور متبادل",
           "منظر پر نوٹ رکھیں، کسی سطر پر تبصرہ کریں، اور کسی سطر کا دوسرا روپ بعد میں چننے کے لیے "
           "رکھیں۔ ان میں سے کچھ بھی نہیں چھپتا۔",
           notes_keys,
           notes_related},
    Lesson{{26, 0},
           "find",
           "Find and replace",
           "Search in either language, only in dialogue or only in headings if you like, and "
           "replace everywhere in one step.",
           "تلاش اور تبدیلی",
           "کسی بھی زبان میں ڈھونڈیں، چاہیں تو صرف مکالموں یا عنوانوں میں، اور ایک ہی قدم میں ہر "
           "جگہ بدل دیں۔",
           find_keys,
           find_related},
    Lesson{{28, 0},
           "versions",
           "Never lose a draft",
           "Vorlan saves as you write. Keep a version with one key, compare it with today, and go "
           "back whenever you like.",
           "کوئی مسودہ کبھی ضائع نہیں",
           "ورلن لکھتے ہی محفوظ کرتا ہے۔ ایک بٹن سے نسخہ رکھیں، آج کے مسودے سے موازنہ کریں، اور جب "
           "چاہیں واپس جائیں۔",
           versions_keys,
           versions_related},
    Lesson{{39, 0},
           "checks",
           "Check the script",
           "Gentle warnings about what producers send scripts back for: names spelled two ways, "
           "headings without a time, cues without lines, very long speeches.",
           "اسکرپٹ کی جانچ",
           "ان باتوں کے نرم اشارے جن پر پروڈیوسر اسکرپٹ واپس بھیجتے ہیں: دو طرح لکھے نام، بغیر وقت "
           "کے عنوان، بغیر مکالمے کے کردار، بہت لمبے مکالمے۔",
           {},
           checks_related},
    Lesson{{73, 0},
           "revisions",
           "Revisions and locked pages",
           "Mark changes in the industry's revision colours, lock scene numbers and pages, and "
           "omit a scene without renumbering the rest.",
           "ترامیم اور مقفل صفحات",
           "تبدیلیوں کو صنعت کے ترمیمی رنگوں میں نشان زد کریں، منظر نمبر اور صفحات مقفل کریں، اور "
           "باقی نمبر بدلے بغیر کوئی منظر حذف کریں۔",
           {},
           revisions_related},
    Lesson{{1, 0},
           "export",
           "PDF, Word and Final Draft",
           "Export a PDF that looks exactly like the screen, with a watermark or an actor's lines "
           "highlighted, or a Word, Final Draft or Fountain file.",
           "پی ڈی ایف، ورڈ اور فائنل ڈرافٹ",
           "ہو بہو اسکرین جیسی پی ڈی ایف بنائیں، واٹرمارک کے ساتھ یا کسی اداکار کی سطریں نمایاں کر "
           "کے، یا ورڈ، فائنل ڈرافٹ یا فاؤنٹین فائل۔",
           export_keys,
           export_related},
    Lesson{{65, 0},
           "title",
           "Title page and your own words",
           "Type the title page on the page itself: click a line and write, Tab or Return for the "
           "next field (Return makes a new line in Contact), Escape when done. Right-click a line "
           "for its text size and alignment, and to choose which fields are on the page. And "
           "choose the words the script prints for INT., NIGHT, CONT'D and CUT TO.",
           "سرورق اور اپنے الفاظ",
           "سرورق صفحے پر ہی لکھیں: کسی سطر پر کلک کریں اور لکھیں، اگلے خانے کے لیے Tab یا Return "
           "(رابطہ میں Return نئی سطر)، ختم ہو تو Escape۔ کسی سطر پر دایاں کلک کریں تو اس کا سائز "
           "اور سیدھ بدلیں، اور چنیں کہ صفحے پر کون سے خانے ہوں۔ اور وہ الفاظ چنیں جو اسکرپٹ INT.، "
           "رات، (جاری) اور کٹ کی جگہ چھاپے۔",
           {},
           title_related},
    Lesson{{37, 0},
           "report",
           "The report",
           "Pages, running time, who speaks how much, day and night, and a scene breakdown to "
           "export for the production.",
           "رپورٹ",
           "صفحات، دورانیہ، کون کتنا بولتا ہے، دن اور رات، اور پروڈکشن کے لیے مناظر کی تفصیل جو "
           "برآمد ہو سکے۔",
           report_keys,
           report_related},
    Lesson{{13, 0},
           "ai_writing",
           "Write with AI",
           "Add your Google AI key in the AI panel (the sparkle beside Settings; a key is free "
           "from Google AI Studio). Then select words, or put the caret in a line, and choose from "
           "Ctrl K or a right-click: Roman Urdu to Urdu turns «chai peeni hai» into Urdu script; "
           "Improve, Make it shorter, Fix spelling and grammar, Make the dialogue natural and "
           "Translate rewrite it in place; Continue the scene writes its next beats. Each is one "
           "step Ctrl Z takes back, and only the words you ask about go to Google.",
           "اے آئی کے ساتھ لکھیں",
           "اے آئی کے پینل (ترتیبات کے ساتھ ستارے کا بٹن) میں اپنی گوگل اے آئی کلید شامل کریں "
           "(گوگل AI اسٹوڈیو سے مفت ملتی ہے)۔ پھر الفاظ منتخب کریں، یا کرسر کسی سطر میں رکھیں، اور "
           "\u2066Ctrl K\u2069 یا دائیں کلک سے چنیں: رومن اردو سے اردو «chai peeni hai» کو اردو "
           "میں لکھ دیتا ہے؛ "
           "بہتر، مختصر، املا اور قواعد درست، مکالمہ فطری اور ترجمہ اسی جگہ دوبارہ لکھ دیتے ہیں؛ "
           "منظر آگے بڑھائیں اگلا حصہ لکھ دیتا ہے۔ ہر ایک \u2066Ctrl Z\u2069 سے واپس ہوتا ہے، اور "
           "صرف وہی الفاظ "
           "گوگل کو جاتے ہیں جن کا آپ کہیں۔",
           {},
           ai_writing_related},
    Lesson{
        {74, 0},
        "serials",
        "A whole serial in one file",
        "Add episodes to a script and it becomes a serial: switch between episodes, see every "
        "episode's cards, and export them all as one PDF. Each page after the first carries the "
        "episode header: the serial's title, the episode and its own title (Episode title on the "
        "title page), the scene and the page number. Settings, This script, Episode header turns "
        "it on or off.",
        "پورا ڈرامہ ایک فائل میں",
        "اسکرپٹ میں اقساط شامل کریں تو وہ سلسلہ وار ڈرامہ بن جاتا ہے: اقساط کے درمیان آئیں جائیں، "
        "ہر قسط کے کارڈ دیکھیں، اور سب کو ایک پی ڈی ایف میں برآمد کریں۔ پہلے کے بعد ہر صفحے پر قسط "
        "کا سرنامہ ہوتا ہے: ڈرامے کا نام، قسط اور اس کا اپنا عنوان (سرورق پر قسط کا عنوان)، سین "
        "اور صفحہ نمبر۔ ترتیبات، یہ اسکرپٹ، قسط کا سرنامہ سے اسے دکھائیں یا چھپائیں۔",
        {},
        serials_related},
    Lesson{{74, 0},
           "habits",
           "Goals and sprints",
           "Set a daily word goal, run a timed writing sprint, and see your streak and your best "
           "hours in the report.",
           "ہدف اور اسپرنٹ",
           "روزانہ الفاظ کا ہدف رکھیں، وقت بند تحریری اسپرنٹ چلائیں، اور رپورٹ میں اپنا تسلسل اور "
           "بہترین اوقات دیکھیں۔",
           {},
           habits_related},
    Lesson{{38, 0},
           "home",
           "Home: all your scripts",
           "Home, at the top of the sidebar under New script and Search, starts a new script, "
           "opens one from your computer, and shows the scripts you opened lately as pages. Click "
           "one to carry on where you left off; its ⋯ (or a right-click) shows the file in its "
           "folder, makes a copy, or takes it off the list.",
           "ہوم: آپ کے سارے اسکرپٹ",
           "سائیڈبار کے اوپر، نیا اسکرپٹ اور تلاش کے نیچے، ہوم سے نیا اسکرپٹ شروع کریں، کمپیوٹر سے "
           "کوئی اسکرپٹ کھولیں، اور حال میں کھولے گئے اسکرپٹ صفحوں کی صورت میں دیکھیں۔ کسی پر کلک "
           "کریں اور وہیں سے لکھیں جہاں چھوڑا تھا؛ اس کے ⋯ (یا دائیں کلک) سے فائل اس کے فولڈر میں "
           "دیکھیں، اس کی نقل بنائیں، یا اسے فہرست سے ہٹائیں۔",
           home_keys,
           home_related},
    Lesson{{30, 0},
           "focus",
           "Just the page",
           "Focus mode hides everything but the page; typewriter scrolling keeps the line you "
           "write in the middle.",
           "صرف صفحہ",
           "توجہ موڈ صفحے کے سوا سب چھپا دیتا ہے؛ ٹائپ رائٹر اسکرولنگ لکھی جا رہی سطر کو بیچ میں "
           "رکھتی ہے۔",
           focus_keys,
           focus_related},
    Lesson{{42, 0},
           "look",
           "Light, dark, size and contrast",
           "Choose light, dark or sepia, a larger interface, or stronger contrast, all in "
           "Preferences.",
           "روشن، گہرا، سائز اور واضح رنگ",
           "روشن، گہرا یا کاغذی انداز، بڑا انٹرفیس، یا زیادہ واضح رنگ، سب ترجیحات میں۔",
           look_keys,
           look_related},
    Lesson{{57, 0},
           "shortcuts",
           "Every shortcut",
           "Vorlan is made to be written without the mouse. The shortcut sheet lists every key.",
           "تمام شارٹ کٹ",
           "ورلن ماؤس کے بغیر لکھنے کے لیے بنا ہے۔ شارٹ کٹ کی فہرست میں ہر کلید موجود ہے۔",
           shortcuts_keys,
           shortcuts_related},
};

constexpr std::array<Chapter, 5> CHAPTERS{
    Chapter{"Write", "لکھیں", std::span(LESSONS).subspan(0, 6)},
    Chapter{"Shape the story", "کہانی کی ترتیب", std::span(LESSONS).subspan(6, 6)},
    Chapter{"Revise", "نظرِ ثانی", std::span(LESSONS).subspan(12, 4)},
    Chapter{"Share", "شیئر اور پروڈکشن", std::span(LESSONS).subspan(16, 6)},
    Chapter{"Make it yours", "اپنی مرضی", std::span(LESSONS).subspan(22, 4)},
};

}  // namespace vorlan::tutorial
