#pragma once
// What a writer really has open, for the screen tests: a feature-length script (190 scenes,
// some 127 pages) with long titles and long character and place names, comments among them one
// that is a single long link; and the window sizes, interface sizes and languages to draw it in.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include <toolkit/geometry.hpp>
#include <vorlan_core/script.hpp>

namespace vorlan {
struct App;
}

namespace vorlan::test {

// The long names the script uses, for tests that look for them on screen.
inline constexpr const char* kLongTitle = "The Very Long Title Of A Monsoon That Would Not End";
inline constexpr const char* kLongCharacter = "MRS. FATIMA BEGUM-SIDDIQUI";
inline constexpr const char* kLongPlace = "BLOOM HOUSE MASTER BEDROOM";
inline constexpr const char* kLongLink =
    "https://archive.example.org/research/monsoon-letters/karachi-general-post-office/1947";
// The second scene's heading, with an extra part after its time.
inline constexpr const char* kExtraPartHeading = "EXT. BLOOM BACK YARD - NIGHT [CONTINUOUS]";
inline constexpr const char* kUrduLongTitle =
    "ایک بہت لمبے نام والا ڈرامہ جس کی بارش کبھی ختم نہ ہوئی";
inline constexpr const char* kUrduLongCharacter = "بیگم فاطمہ صدیقی صاحبہ";

// 190 scenes in English (a screenplay) or in Urdu (the drama form), a comment every few scenes;
// the English second scene's heading is kExtraPartHeading.
vorlan_core::script::Script feature_length_script(bool urdu = false);

// A window the way a writer sees it: its size, the interface size, the language and the screen's
// pixel ratio.
struct RealLook {
  int width = 1366;
  int height = 768;
  std::uint16_t ui_scale = 100;  // 100 Normal, 130 Larger
  bool urdu = false;
  float ratio = 1;
  // The interface size the runtime draws at, in percent, when it steps an enlarged interface
  // down so that the window's least size fits the screen (0: `ui_scale` itself).
  std::uint16_t fitted_scale = 0;
  std::string name() const;  // "1024x700-130-ur", for screenshots and traces
  float scale() const { return float(fitted_scale ? fitted_scale : ui_scale) / 100.0f; }
};

// 1024×700, 1280×720, 1366×768 and 1440×900, Normal and Larger, in both languages; 1440×900 at
// ratio 2, and a 2560×1440 screen (1280×720 at ratio 2) at Normal and Larger in both languages;
// and the least window a Larger interface allows, 1144×728 (880×560 of its pixels). Larger on a
// screen too small for it (1024×700, 1280×720) is drawn at the size the runtime steps it down to.
std::vector<RealLook> real_looks();

// Puts the look's language and interface size and window size on the app, and installs the
// feature-length script in the look's language with its long title.
void use_look(App& app, const RealLook& look);
void open_feature_length(App& app, bool urdu);

// The whole window drawn at the look's size and ratio, its layout checked: the view sees the
// window in the interface's pixels (1144×728 at Larger is 880×560 of them), drawn at the
// ratio times the interface size, as the runtime draws it.
QImage real_shot(const App& app, const RealLook& look, int passes = 2);

// The window as the runtime draws it at the look's interface size: laid out at the window's
// size divided by the interface size (1144 px at Larger leave 880) and painted at that much more
// pixel ratio, its layout checked. The messages the draw sends back (the lists' and the board's
// own sizes) are handled, and the window drawn again, `rounds` times first. A text none of whose
// ink shows (a row scrolled all but out of its list) is not taken for a cut one, nor is a text
// under an opaque layer drawn after it checked. With `only`
// (laid-out pixels), the faults that do not meet it are left to the other screens' tests.
QImage drawn_as_runtime(App& app, const RealLook& look,
                        std::optional<toolkit::Rect> only = std::nullopt, int rounds = 3);
// The window as the runtime gives it to the view under a Larger interface: the look's size
// divided by the interface size (1144×728 at 130 % is 880×560 of the interface's pixels).
toolkit::Size logical_size(const RealLook& look);
// As use_look, with the window size and the page viewport in the interface's pixels.
void use_scaled_look(App& app, const RealLook& look);
// Each look in turn on an app booted afresh, with no new-script sheet, the look put on as
// use_scaled_look does and the three themes taken in turn; `draw` traced with the look's name.
void each_scaled_look(const std::function<void(App&, const RealLook&)>& draw);
// As real_shot, drawn the way the runtime draws the interface size: laid out at the logical
// size and painted at the interface size times the pixel ratio, so the image is the look's size
// in device pixels.
QImage scaled_shot(const App& app, const RealLook& look, int passes = 2);
// The same, failing only the layout faults that stand in `region` (logical pixels: the middle of
// the fault's place lies inside it), the screen a test is about; faults elsewhere are printed,
// for the screen they belong to.
QImage scaled_shot_within(const App& app, const RealLook& look, toolkit::Rect region,
                          int passes = 2);
// The window beside the rail, in logical pixels: the top bar and the canvas with the screens
// over it.
toolkit::Rect beside_rail(const App& app, const RealLook& look);

}  // namespace vorlan::test
