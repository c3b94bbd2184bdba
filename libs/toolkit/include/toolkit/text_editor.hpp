#pragma once
// A multi-line text-editing buffer: lines of UTF-8 with their own line endings,
// a cursor and selection by (line, byte), cursor motions and edit actions,
// per-line highlighting spans, wrapped layout and vertical scrolling. A widget
// draws its caret and selection from the laid-out clusters it gives.
//
// Lines are shaped one paragraph each; an edit marks only the lines it touches,
// and layout shapes those again, or every line when an input of the layout (font,
// size, line height, wrapping, width, the registered fonts, the highlighter)
// changed.
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <toolkit/geometry.hpp>
#include <toolkit/text.hpp>

namespace toolkit {

class Painter;

struct TextPosition {
  std::size_t line = 0;
  std::size_t byte = 0;  // in the line's text
  friend auto operator<=>(const TextPosition&, const TextPosition&) = default;
};

enum class Motion : std::uint8_t {
  Left,  // on the screen: across direction changes, as the text is shown
  Right,
  Up,  // by laid-out lines, keeping the caret's x
  Down,
  WordLeft,   // the start of the previous word, in logical order
  WordRight,  // the start of the next word
  Home,       // the start of the laid-out line
  End,
  PageUp,  // by the lines that fit the height
  PageDown,
  DocumentStart,
  DocumentEnd,
};

namespace text_edit {
struct Insert {
  std::string character;  // one character, UTF-8
};
struct Paste {
  std::string text;  // any text; its line breaks start new lines
};
struct Enter {};
struct Backspace {};  // the selection, else the grapheme before the caret
struct Delete {};     // the selection, else the grapheme after the caret
}  // namespace text_edit
using TextEdit = std::variant<text_edit::Insert, text_edit::Paste, text_edit::Enter,
                              text_edit::Backspace, text_edit::Delete>;

namespace text_action {
struct Move {
  Motion motion;
};
struct Select {  // extends the selection by the motion
  Motion motion;
};
struct SelectWord {};  // the word at the cursor
struct SelectLine {};  // the text line at the cursor
struct SelectAll {};
struct Edit {
  TextEdit edit;
};
struct Click {  // places the cursor; points are in buffer coordinates
  Point point;
};
struct Drag {  // extends the selection to the point
  Point point;
};
struct Scroll {
  int lines = 0;  // positive scrolls towards the end
};
}  // namespace text_action
using TextAction = std::variant<text_action::Move, text_action::Select, text_action::SelectWord,
                                text_action::SelectLine, text_action::SelectAll, text_action::Edit,
                                text_action::Click, text_action::Drag, text_action::Scroll>;

// A highlighter's format for the bytes [start, end) of one line; unset parts keep
// the buffer's font and colour.
struct HighlightSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  std::optional<Font> font{};
  std::optional<Color> color{};
  friend bool operator==(const HighlightSpan&, const HighlightSpan&) = default;
};
using Highlighter = std::function<std::vector<HighlightSpan>(std::string_view line)>;

struct TextEditorLayout {
  Font font{};  // an empty family: the default family given to layout
  float size = 16;
  float line_height = 20.8f;  // pixels
  Wrapping wrapping = Wrapping::Word;
  Size bounds{kInfinity, kInfinity};  // the text's room; an infinite height never scrolls
  friend bool operator==(const TextEditorLayout&, const TextEditorLayout&) = default;
};

// One laid-out line, in buffer coordinates (the text origin, scrolling applied):
// what a widget needs to draw a caret and a selection by itself.
struct VisualLine {
  std::size_t line = 0;  // the text line it belongs to
  float top = 0;
  float height = 0;
  bool rtl = false;                 // the base direction of its text line
  std::vector<Cluster> clusters{};  // visual order, x in buffer coordinates
};

class TextEditor {
 public:
  explicit TextEditor(std::string_view text = {});

  // The lines, each followed by its own line ending except the last.
  std::string text() const;
  std::size_t line_count() const { return lines_.size(); }
  const std::string& line_text(std::size_t line) const { return lines_[line].text; }
  bool is_empty() const { return lines_.size() == 1 && lines_[0].text.empty(); }

  // The moving end of the selection, or the caret.
  TextPosition cursor() const { return cursor_; }
  // The fixed end while a selection is being made (it may equal the cursor).
  std::optional<TextPosition> anchor() const { return anchor_; }
  // The selection in order, when it is not empty.
  std::optional<std::pair<TextPosition, TextPosition>> selection() const;
  std::string selected_text() const;
  // Places the cursor, or a selection from the anchor to the cursor; clamped.
  void move_to(TextPosition cursor);
  void select(TextPosition anchor, TextPosition cursor);

  void perform(const TextAction& action);

  // Brings the layout up to date; true when any line was shaped.
  bool layout(const TextEditorLayout& layout, const std::string& default_family);
  // Changing the key re-highlights every line at the next layout; the key names
  // the highlighter (its settings), since functions cannot be compared.
  void set_highlighter(Highlighter highlighter, std::uint64_t key);
  const TextEditorLayout& layout_inputs() const { return inputs_; }

  // Valid after layout.
  float content_height() const;
  float scroll() const { return scroll_; }  // pixels from the top
  // The laid-out lines of the text lines [first, last] (clamped).
  std::vector<VisualLine> visual_lines(std::size_t first, std::size_t last) const;
  // The text lines that show in the bounds, first and last.
  std::pair<std::size_t, std::size_t> visible_lines() const;
  const Paragraph* paragraph(std::size_t line) const { return lines_[line].paragraph.get(); }
  // The top of a text line in buffer coordinates (scrolling applied).
  float line_top(std::size_t line) const { return lines_[line].top - scroll_; }
  TextPosition hit(Point point) const;  // buffer coordinates
  // The caret of a position as the paragraph places it, in buffer coordinates.
  Caret caret(TextPosition position) const;

  // Draws the visible lines with their top-left at the origin, clipped to `clip`.
  void draw(Painter& painter, Point origin, Rect clip, Color color) const;

 private:
  struct Line {
    std::string text{};
    std::string ending{};  // "\n", "\r\n", "\r", "\n\r" or empty for the last line
    std::shared_ptr<const Paragraph> paragraph{};
    float top = 0;  // unscrolled
    bool dirty = true;
  };

  float box_width() const;
  TextPosition clamp(TextPosition p) const;
  TextPosition moved(TextPosition from, Motion motion, bool collapse);
  TextPosition vertical(TextPosition from, int visual_lines);
  void replace_selection(std::string_view text);
  void erase(TextPosition from, TextPosition to);
  void edit(const TextEdit& e);
  std::size_t grapheme_after(const std::string& line, std::size_t byte) const;
  std::size_t grapheme_before(const std::string& line, std::size_t byte) const;
  void keep_cursor_in_view();
  void clamp_scroll();

  std::vector<Line> lines_;
  TextPosition cursor_{};
  std::optional<TextPosition> anchor_{};
  std::optional<float> preferred_x_{};  // kept by vertical motions
  TextEditorLayout inputs_{};
  std::string family_{};
  std::optional<std::uint32_t> fonts_{};  // unset: nothing laid out yet
  Highlighter highlighter_{};
  std::uint64_t highlighter_key_ = 0;
  bool highlighter_changed_ = false;
  float scroll_ = 0;
  bool follow_cursor_ = false;
};

}  // namespace toolkit
