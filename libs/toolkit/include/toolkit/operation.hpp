#pragma once
// Widget and window operations as data; the runtime carries them out.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <toolkit/geometry.hpp>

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
  std::string title{};
  std::string text{};
  std::vector<std::string> buttons{};
};

enum class ColorScheme : std::uint8_t { NoPreference, Dark, Light };

}  // namespace toolkit
