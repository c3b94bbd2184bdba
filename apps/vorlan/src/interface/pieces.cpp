/*
 * Builds small elements that take their colours from the current theme, and pairs button labels
 * with the messages they send. Nothing here changes the application: a press only yields a
 * message. The one thing kept between calls is the icon picture.
 */
#include "interface/pieces.hpp"

#include <vorlan_core/lang.hpp>
#include <vorlan_core/revision.hpp>
#include <vorlan_render/icon.hpp>

#include <mutex>

#include "interface/picture_keys.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {
namespace {

// Counts UTF-8 code points by skipping continuation bytes, those of the form 10xxxxxx. Two Urdu
// digits take four bytes but count as 2.
std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (const unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

Element click_away() {
  return toolkit::mouse_area(toolkit::space(toolkit::Fill, toolkit::Fill),
                             {.on_press = std::any(Message::close_overlays())});
}

Element view_switch(const toolkit::SvgSource& icon, bool active, Message message) {
  const auto& p = theme::p();
  toolkit::ButtonProps props{.padding = {4, 7, 4, 7}, .style = theme::segment(active)};
  // Without `on_press` the active segment sends nothing, so the view already shown is not asked
  // for again.
  if (!active) props.on_press = std::any(std::move(message));
  return toolkit::button(ui::icon(icon, active ? p.text : p.text_tertiary, 16), std::move(props));
}

Element revision_swatch(std::uint8_t level) {
  const auto& rgb = vorlan_core::revision::color(level).rgb;
  return toolkit::container(toolkit::space(),
                            {.width = toolkit::Fixed(9),
                             .height = toolkit::Fixed(9),
                             .style = theme::swatch(toolkit::Color::rgb8(rgb[0], rgb[1], rgb[2]))});
}

Element capsule(bool urdu_digits, std::string_view label, bool active) {
  const auto& p = theme::p();
  // The digits are converted first, because both the drawing and the length test below use the
  // text as shown.
  const std::string shown =
      urdu_digits ? vorlan_core::lang::format_label(vorlan_core::lang::NumeralStyle::Urdu, label)
                  : std::string(label);
  Element text = ui::label(shown, active ? theme::on_accent_text(p) : p.text_secondary, 11);
  // Only labels outside Urdu numerals are set in Figtree; the others keep the font `ui::label`
  // gave them.
  if (!urdu_digits) ui::text_data(text).props.font = ui::figtree(toolkit::Weight::Medium);
  // One or two characters share a fixed width of 26, so "7" and "12" make equal badges. "123"
  // takes its own width plus 6 on each side.
  const bool short_label = characters(shown) < 3;
  return toolkit::container(
      std::move(text), {.padding = short_label ? toolkit::Padding{0} : toolkit::Padding{0, 6, 0, 6},
                        .width = short_label ? toolkit::Fixed(26) : toolkit::Shrink,
                        .height = toolkit::Fixed(20),
                        .align_x = toolkit::Align::Center,
                        .align_y = toolkit::Align::Center,
                        .style = theme::capsule(active)});
}

// The pixels are rendered on the first call and the same picture is returned afterwards;
// `call_once` keeps that true when threads make the first call together. The size given to the
// picture must match the size rendered.
toolkit::Picture app_icon_image() {
  static std::once_flag once;
  static toolkit::Picture icon;
  std::call_once(once, [] {
    icon = toolkit::Picture::from_rgba(216, 216, vorlan_render::icon::app_icon_rgba(216),
                                       picture_key::kAppIcon);
  });
  return icon;
}

// Label and message are chosen together, so the button's word always matches what it does. A
// release without a checksum gives a download even when `can_update` is true.
std::pair<std::string, Message> update_action(const i18n::Strings& strings,
                                              const updates::Release& release, bool can_update) {
  if (!release.sha256 || !can_update)
    return {std::string(strings.download), Message::open_download(release.url)};
  return {std::string(strings.update), Message::install_update(release)};
}

}  // namespace vorlan::view
