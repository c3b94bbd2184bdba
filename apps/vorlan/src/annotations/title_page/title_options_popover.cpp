// The title options popover: the edited title field's text size and alignment, and which of the
// standard fields print on the title page.
#include "annotations/title_page/title_options_popover.hpp"

#include <vorlan_core/text.hpp>

#include <array>

#include "app/window/window.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/forms.hpp"
#include "interface/kit/panel.hpp"
#include "interface/mirror.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {
namespace {

using vorlan_core::script::TitleAlign;

// The position in this list is what the switches send in show_title_field, and the handler looks
// it up in title_page::kKeys. Both lists must therefore keep the same order, or a switch would
// show or hide another field.
constexpr std::array<std::string_view, 7> kKeys = {
    "Title", "Credit", "Author", "Source", "Episode title", "Draft date", "Contact"};
// Runs parallel to kKeys: the label at an index belongs to the key at that index. Members are
// named by pointer, so the same table serves whichever language's Strings is picked when the view
// is built.
constexpr std::array<std::string_view i18n::Strings::*, 7> kLabels = {
    &i18n::Strings::field_title,  &i18n::Strings::field_credit,        &i18n::Strings::field_author,
    &i18n::Strings::field_source, &i18n::Strings::field_episode_title, &i18n::Strings::field_draft,
    &i18n::Strings::field_contact};
constexpr std::array<std::uint8_t, 6> kSizes = {10, 12, 14, 18, 24, 32};

// Null when no title field is being edited or its index lies past the end of the list. Callers
// then fall back to the general heading and to Auto for both style controls.
const vorlan_core::script::TitleField* edited(const App& app) {
  const auto& fields = app.editor.script.title_page.fields;
  if (!app.title_edit || app.title_edit->field >= fields.size()) return nullptr;
  return &fields[app.title_edit->field];
}

// Code 3 stands for a field with no alignment of its own. The other codes are the enum's own
// values, and set_title_style casts 0 to 2 back to TitleAlign and reads anything higher as none,
// so the two must change together.
std::uint8_t align_code(std::optional<TitleAlign> align) {
  return align ? std::uint8_t(*align) : std::uint8_t(3);
}

}  // namespace

std::vector<std::pair<std::optional<std::uint8_t>, std::string>> numbered_labels(
    std::string_view automatic, std::span<const std::uint8_t> sizes, i18n::UiLang lang) {
  std::vector<std::pair<std::optional<std::uint8_t>, std::string>> out{
      {std::nullopt, std::string(automatic)}};
  for (const auto s : sizes) out.emplace_back(s, i18n::number(lang, s));
  return out;
}

// Goes by the field's key, not its place in the script. A field whose key is not in kKeys gets the
// same general heading as no field at all.
std::string title_options_heading(const App& app) {
  const auto& t = i18n::strings_for(app.ui_language);
  if (const auto* field = edited(app))
    for (std::size_t i = 0; i < kKeys.size(); ++i)
      if (vorlan_core::text::equals_ignore_ascii_case(field->key, kKeys[i]))
        return std::string(t.*kLabels[i]);
  return std::string(t.title_page);
}

}  // namespace vorlan::view

namespace vorlan {

// GCC 12 sees the optional size of the segmented control as maybe uninitialised when it compares
// the choices inline; it is always set.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
Element App::title_options_view() const {
  const bool urdu = is_urdu();
  const auto& t = i18n::strings_for(ui_language);
  const auto* field = view::edited(*this);
  // With no field edited both controls stand at Auto, and a choice made then changes no field,
  // since set_title_style finds none to style.
  const std::optional<std::uint8_t> size = field ? field->size : std::nullopt;
  const std::uint8_t align = view::align_code(field ? field->align : std::nullopt);
  const std::string_view automatic = t.auto_size;

  // Owns the texts that size_options views, so it has to stay alive until the control is built.
  const auto labels = view::numbered_labels(automatic, view::kSizes, ui_language);
  std::vector<std::pair<std::optional<std::uint8_t>, std::string_view>> size_options;
  // Bound by reference on purpose: a copied pair would die at the end of each turn and leave its
  // string_view dangling.
  for (const auto& [value, text] : labels) size_options.emplace_back(value, text);
  // The message replaces size and alignment together, so the choice of a size carries the current
  // alignment along. For a centred field, picking 18 sends {18, 1}; without the capture the
  // alignment would be lost.
  Element size_control = ui::segmented(
      urdu, std::span<const std::pair<std::optional<std::uint8_t>, std::string_view>>(size_options),
      size, [align](std::optional<std::uint8_t> s) {
        return Message::set_title_style({s, align});
      });
  const std::array<std::pair<std::uint8_t, std::string_view>, 4> align_options{{
      {3, automatic},
      {0, t.align_start},
      {1, t.align_centre},
      {2, t.align_end},
  }};
  // The counterpart for alignment: the current size travels with the new code. A field on Auto has
  // has_size false, so nullopt is sent and the 0 from value_or goes unused.
  Element align_control =
      ui::segmented(urdu, std::span<const std::pair<std::uint8_t, std::string_view>>(align_options),
                    align, [has_size = size.has_value(), value = size.value_or(0)](std::uint8_t a) {
                      return Message::set_title_style(
                          {has_size ? std::optional<std::uint8_t>(value) : std::nullopt, a});
                    });

  Element style = kit::group(urdu, view::title_options_heading(*this),
                             {kit::setting(urdu, t.text_size, std::move(size_control)),
                              kit::setting(urdu, t.alignment, std::move(align_control))});

  std::vector<Element> switches;
  const auto& page = editor.script.title_page;
  for (std::size_t i = 0; i < view::kKeys.size(); ++i) {
    // A field missing from the script reads as off, just like a hidden one. Switching it on goes
    // through start_title_edit, which creates it if needed and puts the caret in it.
    const auto* f = page.field(view::kKeys[i]);
    const bool on = f && !f->hidden;
    switches.push_back(kit::setting(urdu, t.*view::kLabels[i], kit::switch_(on, [i](bool show) {
                                      return std::any(Message::show_title_field({i, show}));
                                    })));
  }
  Element shown = kit::group(urdu, t.on_the_page, std::move(switches));

  auto panel = kit::Panel::make(urdu);
  panel.title = std::string(t.title_page);
  panel.width = 420;
  panel.items.push_back(toolkit::column({std::move(style), std::move(shown)},
                                        {.spacing = 18, .width = toolkit::Fill}));
  return view::popover(*this, std::move(panel));
}

#pragma GCC diagnostic pop

}  // namespace vorlan
