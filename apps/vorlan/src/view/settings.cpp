// The settings popover: the open script's settings on its first tab, the application's
// preferences on the second. Every control shows the current value and sends its message.
#include <vorlan_core/lang.hpp>
#include <vorlan_core/revision.hpp>

#include <algorithm>
#include <string>

#include "app.hpp"
#include "i18n.hpp"
#include "kit/btn.hpp"
#include "kit/controls.hpp"
#include "kit/forms.hpp"
#include "kit/panel.hpp"
#include "theme.hpp"
#include "ui.hpp"
#include "view/mirror.hpp"
#include "view/pieces.hpp"
#include "view/window.hpp"

namespace vorlan {
namespace {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;
using view::pick;
using Options = std::vector<std::pair<std::uint8_t, std::string_view>>;

// Fixes the value type to a byte, so the rows below can pass an Options list and a message maker
// directly. The byte paired with the chosen text is what the maker receives.
Element segmented(bool urdu, const Options& options, std::uint8_t shown,
                  Message (*make)(std::uint8_t)) {
  return ui::segmented(urdu, std::span(options), shown, make);
}

// The caller turns the script's format into 0 or 1, matching the order of the options here. The
// note stays visible whichever format is chosen.
Element format_row(bool urdu, std::uint8_t shown) {
  const Options formats{{0, pick(urdu, "Screenplay", "اسکرین پلے")},
                        {1, pick(urdu, "TV drama", "ٹی وی ڈرامہ")}};
  const std::string_view note = pick(
      urdu,
      "TV drama sets Urdu scenes as Pakistani TV scripts are: the scene number, its cast, place "
      "and time, and each name beside its lines.",
      "ٹی وی ڈرامہ اردو مناظر کو پاکستانی ٹی وی اسکرپٹ کی طرح لکھتا ہے: سین نمبر، کردار، مقام اور "
      "وقت، اور ہر نام اس کے مکالمے کے ساتھ۔");
  return toolkit::column({kit::setting(urdu, pick(urdu, "Format", "طرز"),
                                       segmented(urdu, formats, shown, &Message::set_urdu_format)),
                          toolkit::container(ui::paragraph(note, theme::p().text_tertiary, 11, 340),
                                             {.padding = {0, 0, 12, 0}, .width = Fill})},
                         {.width = Fill});
}

// Describes the script's present revision and offers the next one. The present level supplies the
// swatch and the name, while the next level supplies the caption of the start button, so the user
// sees which colour follows.
Element revision_row(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& script = app.editor.script;
  const std::uint8_t level = script.settings.revision;
  // Stops at the top of the byte's range. Level 254 leads to 255, but 255 + 1 would wrap to 0, the
  // level at which script_column hides this row; at 255 the button names the present revision
  // again.
  const std::uint8_t next = level == 255 ? level : std::uint8_t(level + 1);
  const auto& now = vorlan_core::revision::color(level);
  const auto& then = vorlan_core::revision::color(next);
  const std::string name =
      urdu ? std::string(now.urdu) + " ترمیم" : std::string(now.english) + " revision";
  Element label = ui::label(name, theme::p().text_secondary, 13);
  kit::set_latin_font(label, name, toolkit::Weight::Normal);
  const std::string start = urdu ? std::string(then.urdu) + " ترمیم شروع کریں"
                                 : "Start " + std::string(then.english) + " revision";
  // One block with a revision mark is enough to make "Clear marks" usable; the level itself plays
  // no part, as a script can be at a revision without any marked block.
  const bool marked =
      std::ranges::any_of(script.blocks, [](const auto& b) { return b.revision.has_value(); });
  // The press is optional so that "Clear marks" keeps its place in the row, without a message to
  // send, when nothing is marked.
  const auto small = [&](std::string_view text, std::optional<std::any> press) {
    kit::Btn b = kit::btn(urdu, kit::BtnKind::Secondary, text);
    b.size = kit::BtnSize::Small;
    return std::move(b).with_press_maybe(std::move(press)).view();
  };
  // The filling space between the name and the buttons takes up the spare width, pushing the two
  // buttons to the far end of the row.
  Element row = view::reading_row(
      urdu,
      {view::revision_swatch(level), std::move(label), toolkit::space(Fill),
       small(start, std::any(Message::start_revision())),
       small(pick(urdu, "Clear marks", "نشان ہٹائیں"),
             marked ? std::optional<std::any>(Message::clear_revision_marks()) : std::nullopt)},
      {.spacing = 8, .width = Fill, .align_y = Align::Center});
  return toolkit::container(
      std::move(row), {.width = Fill, .height = Fixed(urdu ? 44 : 40), .align_y = Align::Center});
}

// Reads the open script and changes nothing: each control is given the present value and the
// message to send. Lists whose rows depend on the settings are prepared first, then the groups are
// added in the order they appear on screen.
Element script_column(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& script = app.editor.script;
  const auto& s = script.settings;
  using vorlan_core::lang::NumeralStyle;
  using vorlan_core::lang::UrduFace;
  using vorlan_core::lang::UrduFormat;
  using vorlan_core::script::Paper;

  // The number in each option is both what marks it as chosen and what its message carries. For
  // paper, numerals, font and format the present value is turned into 0 or 1 by an explicit
  // comparison further down, so any value other than the one tested shows the first option.
  const Options papers{{0, pick(urdu, "US Letter", "یو ایس لیٹر")},
                       {1, pick(urdu, "A4", "اے\u00A0فور")}};
  // Here the setting is cast straight to a byte, so these numbers must equal the enumerators' own
  // values. Reordering either side would highlight the wrong language. The line spacings below
  // depend on the same match.
  const Options languages{{0, pick(urdu, "English", "انگریزی")},
                          {1, pick(urdu, "Urdu", "اردو")},
                          {2, pick(urdu, "Both", "دونوں")}};
  const Options numerals{{0, "123"}, {1, "۱۲۳"}};
  const Options faces{{0, pick(urdu, "Gulzar", "گلزار")},
                      {1, pick(urdu, "Noto Nastaliq", "نوٹو نستعلیق")}};
  const Options spacings{{0, pick(urdu, "Tight", "تنگ")},
                         {1, pick(urdu, "Normal", "معمول")},
                         {2, pick(urdu, "Loose", "کھلا")},
                         {3, pick(urdu, "Looser", "زیادہ کھلا")}};

  std::vector<Element> scenes;
  scenes.push_back(kit::setting(urdu, pick(urdu, "Scene numbers", "منظر نمبر"),
                                kit::switch_(s.scene_numbers, &Message::set_scene_numbers)));
  // Locking the numbers is offered only while scene numbers are switched on. Hiding the row does
  // not touch the lock itself.
  if (s.scene_numbers)
    scenes.push_back(
        kit::setting(urdu, pick(urdu, "Lock numbers", "نمبر مقفل"),
                     kit::switch_(script.numbers_locked(), &Message::lock_scene_numbers)));
  // The two lock switches ask the script whether it is locked, where the other switches in this
  // group read a field of its settings.
  scenes.push_back(kit::setting(urdu, pick(urdu, "Lock pages", "صفحات مقفل"),
                                kit::switch_(script.pages_locked(), &Message::lock_pages)));
  scenes.push_back(kit::setting(urdu, pick(urdu, "Each scene on a new page", "ہر منظر نئے صفحے پر"),
                                kit::switch_(s.scene_per_page, &Message::set_scene_per_page)));
  scenes.push_back(kit::setting(urdu, pick(urdu, "Episode header", "قسط کا سرنامہ"),
                                kit::switch_(s.episode_header, &Message::set_episode_header)));

  std::vector<Element> revisions;
  revisions.push_back(kit::setting(urdu, pick(urdu, "Mark changes", "تبدیلیوں پر نشان"),
                                   kit::switch_(s.mark_revisions, &Message::set_mark_changes)));
  // Level 0 means that no revision has been started, so there is no present revision to describe.
  // The row depends on the level alone and stays when marking is switched off.
  if (s.revision != 0) revisions.push_back(revision_row(app));

  // Stays empty for a script that uses the usual words. Otherwise the Keywords link carries this
  // short remark, which tells the user of replacements without opening the popover.
  std::optional<std::string_view> own;
  if (!script.vocabulary.words.empty()) own = pick(urdu, "Own words", "اپنے الفاظ");

  std::vector<Element> groups;
  groups.push_back(kit::group(
      urdu, pick(urdu, "Page", "صفحہ"),
      {kit::setting(urdu, pick(urdu, "Paper", "کاغذ"),
                    segmented(urdu, papers, s.paper == Paper::A4 ? 1 : 0, &Message::set_paper)),
       kit::link_setting(urdu, pick(urdu, "Title page", "سرورق"), std::nullopt,
                         std::any(Message::edit_title_page()))}));
  groups.push_back(kit::group(
      urdu, pick(urdu, "Language", "زبان"),
      {kit::setting(
           urdu, pick(urdu, "Script language", "اسکرپٹ کی زبان"),
           segmented(urdu, languages, std::uint8_t(s.language), &Message::set_script_language)),
       kit::setting(urdu, pick(urdu, "Numerals", "ہندسے"),
                    segmented(urdu, numerals, s.numerals == NumeralStyle::Urdu ? 1 : 0,
                              &Message::set_numerals)),
       kit::link_setting(urdu, pick(urdu, "Keywords", "کلیدی الفاظ"), own,
                         std::any(Message::open_keywords()))}));
  groups.push_back(kit::group(
      urdu, pick(urdu, "Urdu", "اردو"),
      {format_row(urdu, s.urdu_format == UrduFormat::Drama ? 1 : 0),
       kit::setting(urdu, pick(urdu, "Font", "فونٹ"),
                    segmented(urdu, faces, s.urdu_face == UrduFace::NotoNastaliq ? 1 : 0,
                              &Message::set_urdu_face)),
       kit::setting(
           urdu, pick(urdu, "Line spacing", "سطروں کا فاصلہ"),
           segmented(urdu, spacings, std::uint8_t(s.urdu_spacing), &Message::set_urdu_spacing))}));
  // The prepared rows are moved into their groups, so scenes and revisions must not be used after
  // this point.
  groups.push_back(kit::group(urdu, pick(urdu, "Scenes", "مناظر"), std::move(scenes)));
  groups.push_back(kit::group(urdu, pick(urdu, "Revisions", "ترامیم"), std::move(revisions)));
  return toolkit::column(std::move(groups), {.spacing = 18, .width = Fill});
}

// A control over values other than bytes: the daily goal and the interface size.
template <class V>
Element choices(bool urdu, const std::vector<std::pair<V, std::string>>& options, V shown,
                Message (*make)(V)) {
  // ui::segmented takes texts as views, so this list borrows from options, which must stay alive
  // for the call. V is deduced from the options, the shown value and the message maker together,
  // so all three must agree on exactly the same type.
  std::vector<std::pair<V, std::string_view>> views;
  for (const auto& [value, text] : options) views.emplace_back(value, text);
  return ui::segmented(urdu, std::span<const std::pair<V, std::string_view>>(views), shown, make);
}

// Takes its values from the application and not from the open script, so this tab reads the same
// whichever script is open.
Element preferences_column(const App& app) {
  const bool urdu = app.is_urdu();
  const auto lang = app.ui_language;
  const Options looks{{0, pick(urdu, "Auto", "خودکار")},
                      {1, pick(urdu, "Light", "روشن")},
                      {2, pick(urdu, "Dark", "گہرا")},
                      {3, pick(urdu, "Sepia", "کاغذی")}};
  // Each language is named in its own script whatever the interface language is, so a user who
  // cannot read the present one can still find the other.
  const Options languages{{0, "English"}, {1, "اردو"}};
  // The size is the value itself, not an index into the list: choosing "Large" sends 115. A new
  // size therefore needs only a new pair, as long as it fits in 16 bits.
  const std::vector<std::pair<std::uint16_t, std::string>> sizes{
      {100, std::string(pick(urdu, "Default", "عام"))},
      {115, std::string(pick(urdu, "Large", "بڑا"))},
      {130, std::string(pick(urdu, "Larger", "زیادہ بڑا"))}};
  const auto digits =
      urdu ? vorlan_core::lang::NumeralStyle::Urdu : vorlan_core::lang::NumeralStyle::Western;
  // The labels for the numbers are made at run time, so the list owns its strings; the views in
  // Options would be left pointing at destroyed temporaries. A goal of 0 stands for none.
  const std::vector<std::pair<std::uint32_t, std::string>> goals{
      {0, std::string(pick(urdu, "None", "کوئی نہیں"))},
      {250, vorlan_core::lang::format(digits, 250)},
      {500, vorlan_core::lang::format(digits, 500)},
      {1000, i18n::round_count(lang, 1000)},
      {2000, i18n::round_count(lang, 2000)}};
  const Options layouts{{0, "CRULP"}, {1, "InPage"}};

  std::vector<Element> groups;
  groups.push_back(kit::group(
      urdu, pick(urdu, "Look", "ظاہری شکل"),
      {kit::setting(urdu, pick(urdu, "Appearance", "انداز"),
                    segmented(urdu, looks, app.appearance, &Message::set_appearance)),
       kit::setting(urdu, pick(urdu, "Interface", "انٹرفیس"),
                    segmented(urdu, languages, urdu ? 1 : 0, &Message::set_ui_language)),
       kit::setting(urdu, pick(urdu, "Dark page in the dark theme", "گہرے انداز میں گہرا صفحہ"),
                    kit::switch_(app.night_page, &Message::set_night_page)),
       kit::setting(urdu, pick(urdu, "Interface size", "انٹرفیس کا سائز"),
                    choices(urdu, sizes, app.ui_scale, &Message::set_ui_scale)),
       kit::setting(urdu, pick(urdu, "Increase contrast", "زیادہ واضح رنگ"),
                    kit::switch_(app.contrast, &Message::set_contrast))}));
  // The typewriter switch is given a finished toggle message, where the switches above are given a
  // function that makes one. The toggle carries no target state, so its effect depends on the
  // state at the time it is handled. The Urdu keyboard switch below works in the same way.
  groups.push_back(
      kit::group(urdu, pick(urdu, "Writing", "لکھائی"),
                 {kit::setting(urdu, pick(urdu, "Daily goal", "روزانہ ہدف"),
                               choices(urdu, goals, app.daily_goal, &Message::set_daily_goal)),
                  kit::setting(urdu, pick(urdu, "Typewriter scrolling", "ٹائپ رائٹر اسکرولنگ"),
                               kit::switch_(app.typewriter, Message::toggle_typewriter()))}));
  groups.push_back(kit::group(
      urdu, pick(urdu, "Keyboard", "کی بورڈ"),
      {kit::setting(urdu, pick(urdu, "Urdu phonetic keyboard", "اردو صوتی کی بورڈ"),
                    kit::switch_(app.urdu_keys, Message::toggle_urdu_keyboard())),
       kit::setting(urdu, pick(urdu, "Urdu keyboard layout", "اردو کی بورڈ کی ترتیب"),
                    segmented(urdu, layouts, app.urdu_layout, &Message::set_urdu_layout)),
       kit::link_setting(urdu, pick(urdu, "Keyboard shortcuts", "کی بورڈ شارٹ کٹ"), "Ctrl /",
                         std::any(Message::toggle_shortcuts()))}));
  return toolkit::column(std::move(groups), {.spacing = 18, .width = Fill});
}

}  // namespace

// Builds only the column of the tab that is showing, anew from the present state on each call, so
// the column always matches the values it was built from.
Element App::settings_view() const {
  const bool urdu = is_urdu();
  const Options tabs{{0, pick(urdu, "This script", "یہ اسکرپٹ")},
                     {1, pick(urdu, "Preferences", "ترجیحات")}};
  kit::Panel panel = kit::Panel::make(urdu).with_title(pick(urdu, "Settings", "ترتیبات"));
  panel.width = 420;
  // The tabs go into the panel's fixed part, apart from the items that hold the column. Both this
  // line and the choice of column test settings_tab against 1, so any other value falls back to
  // the script's tab and the highlighted tab agrees with the contents.
  panel.fixed.push_back(
      kit::tabs(urdu, std::span(tabs), settings_tab == 1 ? 1 : 0, &Message::set_settings_tab));
  panel.items.push_back(settings_tab == 1 ? preferences_column(*this) : script_column(*this));
  return view::popover(*this, std::move(panel));
}

}  // namespace vorlan
