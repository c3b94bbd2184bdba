#pragma once
// Widget and window operations as data; the runtime carries them out.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <toolkit/geometry.hpp>
#include <toolkit/style.hpp>

namespace toolkit {

namespace op {
struct Focus {
  std::string id{};  // focuses that widget and unfocuses every other
};
struct FocusNext {};
struct FocusPrevious {};
struct Unfocus {};
struct SelectAll {
  std::string id{};
};
struct SelectRange {
  std::string id{};
  std::size_t start = 0;  // byte offsets
  std::size_t end = 0;
};
struct MoveCursor {
  enum class To : std::uint8_t { Position, Front, End };
  std::string id{};
  To to = To::Position;
  std::size_t position = 0;
};
struct ScrollTo {
  std::string id{};
  std::optional<float> x{};  // offsets from the start of the content; unset axes stay
  std::optional<float> y{};
};
struct ScrollBy {
  std::string id{};
  Vector delta{};
};
}  // namespace op

using WidgetOp =
    std::variant<op::Focus, op::FocusNext, op::FocusPrevious, op::Unfocus, op::SelectAll,
                 op::SelectRange, op::MoveCursor, op::ScrollTo, op::ScrollBy>;

enum class WindowOp : std::uint8_t {
  Close,  // closes the window, which ends the run
  FullScreen,
  Windowed,
  StartMove,  // a system move driven by the pointer, as on a title bar
  ToggleMaximize,
  Minimize,
};

struct FileFilter {
  std::string name{};                     // "Screenplays"
  std::vector<std::string> extensions{};  // without dots: {"vorlan", "fountain"}
};

struct FileDialog {
  enum class Kind : std::uint8_t { Open, Save, Folder } kind = Kind::Open;
  std::string title{};
  std::vector<FileFilter> filters{};
  std::string suggested_name{};                   // save only
  std::optional<std::filesystem::path> folder{};  // where the dialog starts
};

// A question with up to three buttons; the answer is the index of the button
// pressed, or none when the dialog was dismissed.
struct Question {
  std::string title{};  // the question itself, in the box as well as its title bar
  std::string text{};   // under it
  std::vector<std::string> buttons{};
};

// How the system dialogs (questions and file dialogs) look and speak: the interface's faces and
// direction, and the words of a file dialog's own labels and buttons. What is left empty stays
// the platform's own. A file dialog given any of it is the toolkit's own dialog: a desktop's
// native one takes neither a face, nor a direction, nor words.
// The colours of a dialog the toolkit draws itself: flat buttons and fields on the window's
// ground, as the interface draws its own.
struct DialogColours {
  Color window{};  // the dialog's ground
  Color text{};
  Color muted{};  // headings of the file list's columns
  Color field{};  // fields, lists and buttons
  Color border{};
  Color hover{};   // a button under the pointer
  Color accent{};  // the button that answers yes and the selection
  Color on_accent{};
  float radius = 6;  // logical pixels
  friend bool operator==(const DialogColours&, const DialogColours&) = default;
};

struct DialogLook {
  std::vector<std::string> families{};  // in order: each letter is set in the first that has it
  float text_size = 0;                  // logical pixels; 0: the platform's
  bool right_to_left = false;
  std::string open{};    // the button that opens the chosen file
  std::string save{};    // the button that saves to the chosen name
  std::string choose{};  // the button that takes the chosen folder
  std::string cancel{};
  std::string look_in{};    // the label of the folder shown
  std::string file_name{};  // the label of the name field
  std::string file_type{};  // the label of the filters
  // The label of the name field when a folder is chosen (the filters are not shown then).
  std::string folder_name{};
  // The headings of the file list's columns: name, size, type, date modified.
  std::vector<std::string> columns{};
  // The file dialogs' other words (the kind of a file, the buttons' tips, the side list's
  // places), each by the toolkit's English text: "Folder", "Computer", "Back", …
  std::vector<std::pair<std::string, std::string>> words{};
  // The language the file list gives dates and sizes in ("ur_PK"), and the ten digits, 0 to 9,
  // it writes their numbers with; empty: the platform's.
  std::string locale{};
  std::string digits{};
  std::optional<DialogColours> colours{};  // none: the platform's style

  bool is_plain() const { return *this == DialogLook{}; }
  friend bool operator==(const DialogLook&, const DialogLook&) = default;
};

enum class ColorScheme : std::uint8_t { NoPreference, Dark, Light };

}  // namespace toolkit
