/*
 * Finds the drawing for a command. The op number, and for a few ops the value carried with it,
 * selects an Icon; the Icon's number is the place of its SVG body in a table; and the bodies are
 * made into toolkit sources once, on first use, and handed out by reference after that. The enum
 * and the table are tied by order alone, so a new icon goes into both at the same place.
 */
#include "commands/command_icons.hpp"

#include "interface/icons.hpp"

namespace vorlan::view {
namespace {

// The values run from 0 without gaps because they index kBodies: Folder is 0, Disk is 12, Sliders
// is 41. Count has no drawing; it stands last so that its value, 42, is the number of icons. An
// enumerator put in the middle moves every later one, and the bodies must move with it.
enum class Icon : std::uint8_t {
  Folder,
  Upload,
  Panel,
  ZoomIn,
  ZoomOut,
  Magnifier,
  Translate,
  Lines,
  Sparkles,
  Number,
  Page,
  NewPage,
  Disk,
  Undo,
  Redo,
  Italic,
  Underline,
  Bold,
  Keyboard,
  Clock,
  Focus,
  Pen,
  Cards,
  Chart,
  House,
  Check,
  Speaker,
  Download,
  Info,
  Note,
  Bubble,
  Pages,
  Arrows,
  Clapper,
  Bookmark,
  Centred,
  Sun,
  Moon,
  ChevronDown,
  ChevronUp,
  Cross,
  Sliders,
  Count
};

// Each body is only the inside of an SVG picture, with no svg element and no colour of its own;
// icons::stroked takes it from there. The shapes are laid out around the point 10,10, and a new
// one should keep to that to sit level with the rest. A segment such as h.01 has almost no length
// and is there to show as a dot. The raw strings let the markup keep its double quotes unescaped.
constexpr const char* kBodies[] = {
    R"(<path d="M2.75 6.25c0-.97.78-1.75 1.75-1.75h3.1l1.6 1.75h6.3c.97 0 1.75.78 1.75 1.75v6.75c0 .97-.78 1.75-1.75 1.75h-11c-.97 0-1.75-.78-1.75-1.75Z"/>)",
    R"(<path d="M10 12.25V3.25"/><path d="M6.75 6.5 10 3.25l3.25 3.25"/><path d="M3.75 11.5v3.25c0 .97.78 1.75 1.75 1.75h9c.97 0 1.75-.78 1.75-1.75V11.5"/>)",
    R"(<rect x="2.75" y="3.75" width="14.5" height="12.5" rx="2.25"/><path d="M7.75 3.75v12.5"/>)",
    R"(<circle cx="8.75" cy="8.75" r="5"/><path d="m12.5 12.5 4.25 4.25"/><path d="M6.75 8.75h4"/><path d="M8.75 6.75v4"/>)",
    R"(<circle cx="8.75" cy="8.75" r="5"/><path d="m12.5 12.5 4.25 4.25"/><path d="M6.75 8.75h4"/>)",
    R"(<circle cx="8.75" cy="8.75" r="5"/><path d="m12.5 12.5 4.25 4.25"/>)",
    R"(<path d="M3.25 5h7.5"/><path d="M7 3.25V5"/><path d="M9.25 5c-.6 3.4-2.9 6-5.75 7.25"/><path d="M5.25 8c.9 1.6 2.25 2.85 4 3.75"/><path d="m10.5 16.75 3.25-7.5 3.25 7.5"/><path d="M11.6 14.25h4.3"/>)",
    R"(<path d="M4 5h12"/><path d="M4 10h8"/><path d="M4 15h10"/><path d="m14.5 8.5 2 1.5-2 1.5"/>)",
    R"(<path d="M8.75 3.25c.45 3.3 1.7 4.55 5 5-3.3.45-4.55 1.7-5 5-.45-3.3-1.7-4.55-5-5 3.3-.45 4.55-1.7 5-5Z"/><path d="M14.75 11.75c.2 1.55.8 2.15 2.35 2.35-1.55.2-2.15.8-2.35 2.35-.2-1.55-.8-2.15-2.35-2.35 1.55-.2 2.15-.8 2.35-2.35Z"/>)",
    R"(<path d="M7.5 3.5 6 16.5"/><path d="M14 3.5l-1.5 13"/><path d="M3.5 7.5h13"/><path d="M3 12.5h13"/>)",
    R"(<path d="M5.75 2.75h6l3.5 3.5v9.5c0 .83-.67 1.5-1.5 1.5h-8c-.83 0-1.5-.67-1.5-1.5v-11.5c0-.83.67-1.5 1.5-1.5Z"/><path d="M11.5 2.75v3.75h3.75"/><path d="M7.25 10.25h5.5"/><path d="M7.25 13.25h3.5"/>)",
    R"(<path d="M5.25 2.75h6l3.5 3.5v9.5c0 .83-.67 1.5-1.5 1.5h-8c-.83 0-1.5-.67-1.5-1.5v-11.5c0-.83.67-1.5 1.5-1.5Z"/><path d="M11 2.75v3.75h3.75"/><path d="M10 9.5v4.5"/><path d="M7.75 11.75h4.5"/>)",
    R"(<path d="M4.25 3.25h9l3.5 3.5v8.5c0 .83-.67 1.5-1.5 1.5H4.25c-.83 0-1.5-.67-1.5-1.5V4.75c0-.83.67-1.5 1.5-1.5Z"/><path d="M6.25 3.25v3.5h6v-3.5"/><path d="M6.25 16.75v-5h7.5v5"/>)",
    R"(<path d="M7.5 5.25 4 8.75l3.5 3.5"/><path d="M4 8.75h7.75a4.25 4.25 0 0 1 0 8.5H9"/>)",
    R"(<path d="m12.5 5.25 3.5 3.5-3.5 3.5"/><path d="M16 8.75H8.25a4.25 4.25 0 0 0 0 8.5H11"/>)",
    R"(<path d="M8.75 3.75h6M5.25 16.25h6M11.75 3.75l-3.5 12.5"/>)",
    R"(<path d="M6 3.75v5.5a4 4 0 0 0 8 0v-5.5"/><path d="M4.75 16.25h10.5"/>)",
    R"(<path d="M6.5 3.75h4.25a3 3 0 0 1 0 6H6.5Z"/><path d="M6.5 9.75h5a3.25 3.25 0 0 1 0 6.5h-5Z"/>)",
    R"(<rect x="2.75" y="5.25" width="14.5" height="9.5" rx="2"/><path d="M5.75 8.25h.01"/><path d="M8.75 8.25h.01"/><path d="M11.25 8.25h.01"/><path d="M14.25 8.25h.01"/><path d="M6.75 11.75h6.5"/>)",
    R"(<path d="M3.75 10a6.25 6.25 0 1 0 1.83-4.42"/><path d="M3.25 3.75v3h3"/><path d="M10 6.75V10l2.25 1.5"/>)",
    R"(<path d="M3.75 7.25v-2.5a1 1 0 0 1 1-1h2.5M12.75 3.75h2.5a1 1 0 0 1 1 1v2.5M16.25 12.75v2.5a1 1 0 0 1-1 1h-2.5M7.25 16.25h-2.5a1 1 0 0 1-1-1v-2.5"/>)",
    R"(<path d="M4.25 15.75h11.5"/><path d="M11.75 4.25 14.25 6.75 8 13H5.5v-2.5Z"/><path d="M15.75 11.5l1.5 1.5"/>)",
    R"(<rect x="3" y="3.75" width="6" height="5.5" rx="1.25"/><rect x="11" y="3.75" width="6" height="5.5" rx="1.25"/><rect x="3" y="10.75" width="6" height="5.5" rx="1.25"/><rect x="11" y="10.75" width="6" height="5.5" rx="1.25"/>)",
    R"(<path d="M4 16V9"/><path d="M8 16V4"/><path d="M12 16v-5"/><path d="M16 16V7"/>)",
    R"(<path d="M3.25 9.25 10 3.5l6.75 5.75"/><path d="M5.25 7.75v7.5c0 .55.45 1 1 1h2.5v-4.5h2.5v4.5h2.5c.55 0 1-.45 1-1v-7.5"/>)",
    R"(<path d="m5 10.5 3.25 3.25L15 7"/>)",
    R"(<path d="M3.75 8v4c0 .41.34.75.75.75h2.5l4.1 3.1c.5.37 1.15.02 1.15-.6V4.75c0-.62-.66-.97-1.15-.6L7 7.25H4.5c-.41 0-.75.34-.75.75Z"/><path d="M14.5 7.25a3.9 3.9 0 0 1 0 5.5"/><path d="M16.6 5.1a6.9 6.9 0 0 1 0 9.8"/>)",
    R"(<path d="M10 3.25v9.5"/><path d="m6.25 9 3.75 3.75L13.75 9"/><path d="M3.75 13.5v1.25a1.75 1.75 0 0 0 1.75 1.75h9a1.75 1.75 0 0 0 1.75-1.75V13.5"/>)",
    R"(<circle cx="10" cy="10" r="7.25"/><path d="M10 9.25v4.5"/><path d="M10 6.5h.01"/>)",
    R"(<rect x="4.25" y="3.75" width="11.5" height="12.5" rx="2"/><path d="M7.25 8h5.5M7.25 11h3.5"/>)",
    R"(<path d="M5 4.25h10a1.75 1.75 0 0 1 1.75 1.75v6.25A1.75 1.75 0 0 1 15 14h-5.25l-3.5 2.75V14H5a1.75 1.75 0 0 1-1.75-1.75V6A1.75 1.75 0 0 1 5 4.25Z"/>)",
    R"(<rect x="3.25" y="5.75" width="10.5" height="11" rx="1.75"/><path d="M6.25 3.25h8.75c.97 0 1.75.78 1.75 1.75v9.5"/>)",
    R"(<path d="M3.75 6.25h12.5"/><path d="m13.25 3.25 3 3-3 3"/><path d="M16.25 13.75H3.75"/><path d="m6.75 10.75-3 3 3 3"/>)",
    R"(<rect x="3.25" y="4.25" width="13.5" height="11.5" rx="2"/><path d="M3.25 8h13.5"/><path d="m7 4.25 1.5 3.75"/><path d="m11.25 4.25 1.5 3.75"/>)",
    R"(<path d="M6 3.75h8c.41 0 .75.34.75.75v11.75L10 13l-4.75 3.25V4.5c0-.41.34-.75.75-.75Z"/>)",
    R"(<path d="M3.75 10h12.5"/><path d="M6.25 6.25h7.5M6.25 13.75h7.5" opacity=".45"/>)",
    R"(<circle cx="10" cy="10" r="3.25"/><path d="M10 2.75v1.5M10 15.75v1.5M2.75 10h1.5M15.75 10h1.5M4.87 4.87l1.06 1.06M14.07 14.07l1.06 1.06M4.87 15.13l1.06-1.06M14.07 5.93l1.06-1.06"/>)",
    R"(<path d="M16.25 11.6A6.5 6.5 0 1 1 8.4 3.75a5.25 5.25 0 0 0 7.85 7.85Z"/>)",
    R"(<path d="m5.75 7.75 4.25 4.25 4.25-4.25"/>)",
    R"(<path d="m5.75 12.25 4.25-4.25 4.25 4.25"/>)",
    R"(<path d="m5.75 5.75 8.5 8.5"/><path d="m14.25 5.75-8.5 8.5"/>)",
    R"(<path d="M3.5 6.5h7.25"/><path d="M14.25 6.5h2.25"/><circle cx="12.5" cy="6.5" r="1.75"/><path d="M3.5 13.5h2.25"/><path d="M9.25 13.5h7.25"/><circle cx="7.5" cy="13.5" r="1.75"/>)",
};
// Stops the build when a body or an enumerator is added alone, which could otherwise let an index
// run past the table. It compares the counts only: two bodies in the wrong order still pass and
// show up as swapped icons.
static_assert(std::size(kBodies) == std::size_t(Icon::Count));

// Ops of a kind share an icon, so the mapping cannot be read backwards. An op with no case falls
// to Sliders, as the paper and page lock settings (8 and 34) do; a newly added op therefore shows
// Sliders, with no error, until it gets a case here.
Icon icon_of(const commands::Code& code) {
  switch (code.op) {
    case 0:
    case 69:
      return Icon::Folder;
    case 1:
    case 25:
    case 45:
      return Icon::Upload;
    case 2:
      return Icon::Panel;
    case 3:
    case 6:
      return Icon::ZoomIn;
    case 4:
      return Icon::ZoomOut;
    case 5:
    case 26:
      return Icon::Magnifier;
    case 7:
    case 16:
    case 18:
      return Icon::Translate;
    case 12:
    case 23:
    case 58:
      return Icon::Lines;
    case 13:
    case 14:
      return Icon::Sparkles;
    case 15:
      return Icon::Number;
    case 17:
      return Icon::Page;
    case 19:
      return Icon::NewPage;
    case 20:
    case 29:
      return Icon::Disk;
    case 21:
      return Icon::Undo;
    case 22:
      return Icon::Redo;
    // One icon stands for the whole set of flags, so the order of the tests decides: italic wins
    // over underline, and underline over bold. Bold with underline shows Underline, and a code
    // with no flag set shows Bold.
    case 24: {
      const commands::Flags f = code.flags();
      if (f.italic) return Icon::Italic;
      return f.underline ? Icon::Underline : Icon::Bold;
    }
    case 27:
    case 57:
      return Icon::Keyboard;
    // Versions, the story day and the sprint all have to do with time and share the clock.
    case 28:
    case 41:
    case 46:
      return Icon::Clock;
    case 30:
      return Icon::Focus;
    case 31:
    case 32:
    case 35:
      return Icon::Pen;
    case 36:
      return Icon::Cards;
    case 37:
      return Icon::Chart;
    case 38:
      return Icon::House;
    case 39:
      return Icon::Check;
    case 40:
      return Icon::Speaker;
    case 43:
      return Icon::Download;
    case 44:
    case 71:
      return Icon::Info;
    case 47:
      return Icon::Note;
    case 48:
    case 49:
      return Icon::Bubble;
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
      return Icon::Pages;
    case 55:
    case 56:
      return Icon::Arrows;
    // The bar's rows for op 70 show the scene's label in a capsule and do not ask for this icon.
    case 59:
    case 70:
      return Icon::Clapper;
    case 60:
    case 61:
      return Icon::Bookmark;
    case 63:
      return Icon::Centred;
    // Only the value 1 shows the sun; 0 and anything above 1 show the moon.
    case 64:
      return code.byte_value() == 1 ? Icon::Sun : Icon::Moon;
    // The same byte goes to move_scene, so the arrow and the move read one value: 0 is up,
    // anything else down.
    case 67:
      return code.byte_value() != 0 ? Icon::ChevronDown : Icon::ChevronUp;
    case 68:
      return Icon::Cross;
    default:
      return Icon::Sliders;
  }
}

}  // namespace

// The reference stays good for the rest of the run, because the list is constant once built and
// lives in a static. For op 20, icon_of gives Disk, whose value 12 picks the thirteenth body.
const toolkit::SvgSource& command_icon(const commands::Code& code) {
  static const auto sources = [] {
    std::vector<toolkit::SvgSource> all;
    // Pushed in table order, so a source has the same index as its body and its Icon. Building
    // them once also spares making a source for each row each time the list is drawn.
    for (const char* body : kBodies) all.push_back(icons::stroked(body));
    return all;
  }();
  // In range for every op: icon_of returns only enumerators below Count, and the table is held to
  // that length.
  return sources[std::size_t(icon_of(code))];
}

}  // namespace vorlan::view
