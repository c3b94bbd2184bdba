// The multi-line text-editing buffer: lines, cursor motions, edits, layout.
#include <toolkit/text_editor.hpp>

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

#include <toolkit/painter.hpp>

namespace toolkit {
namespace {

// Splits a text at its line breaks, keeping each break with the piece before it.
std::vector<std::pair<std::string, std::string>> split_lines(std::string_view text) {
  // Each piece pairs a line's text with the break that ended it, so "a\r\nb" gives ("a", "\r\n")
  // and ("b", ""). Joining all the pairs gives the input back byte for byte.
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') continue;
    std::size_t len = 1;
    // Two different break characters in a row are one break, so "\r\n" counts once. Two equal ones
    // are two breaks with an empty line between them: "\n\n" gives three pieces.
    if (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r') && text[i + 1] != c)
      len = 2;
    out.emplace_back(std::string(text.substr(start, i - start)), std::string(text.substr(i, len)));
    i += len - 1;
    start = i + 1;
  }
  // What follows the last break is a piece even when empty: "a\n" gives two pieces and an empty
  // text gives one. The editor builds on this, since it reads lines_.back() and lines_.size() - 1
  // without a check for no lines.
  out.emplace_back(std::string(text.substr(start)), std::string());
  return out;
}

// The boundaries of a kind around a byte offset of a line: the segment holding it.
std::pair<std::size_t, std::size_t> segment_at(const std::string& line, std::size_t byte,
                                               QTextBoundaryFinder::BoundaryType type) {
  // Qt finds boundaries in UTF-16 units while the buffer counts UTF-8 bytes, so the offset is
  // converted on the way in and both results on the way out.
  const Utf16Map map(line);
  const QString s = to_qstring(line);
  QTextBoundaryFinder finder(type, s);
  const qsizetype u = qsizetype(map.to_utf16(byte));
  finder.setPosition(u);
  qsizetype start = u, end = u;
  // No segment starts at the end of the line, so the last one is taken: for words, "ab cd" at 5
  // gives {3, 5}.
  if (u >= s.size()) {
    start = finder.toPreviousBoundary();
  } else {
    // From a boundary, the step back would land on the segment before, so it is taken only from
    // inside a segment. It also moves the finder, which has to be put back before the end is
    // looked for.
    if (!finder.isAtBoundary()) start = finder.toPreviousBoundary();
    finder.setPosition(u);
    end = finder.toNextBoundary();
  }
  // The finder answers -1 when it has no boundary to go to, as in an empty line, which comes out
  // as {0, 0}.
  if (start < 0) start = 0;
  if (end < 0 || end > s.size()) end = s.size();
  return {map.to_utf8(std::size_t(start)), map.to_utf8(std::size_t(end))};
}

}  // namespace

TextEditor::TextEditor(std::string_view text) {
  for (auto& [t, ending] : split_lines(text)) lines_.push_back({std::move(t), std::move(ending)});
}

// Each line brings its own break, so a text that mixes "\n" and "\r\n" comes back with the same
// mix.
std::string TextEditor::text() const {
  std::string out;
  for (const Line& l : lines_) out += l.text + l.ending;
  return out;
}

std::optional<std::pair<TextPosition, TextPosition>> TextEditor::selection() const {
  // An anchor that meets the cursor counts as no selection, though anchor_ stays set and a later
  // Select or Drag goes on from it.
  if (!anchor_ || *anchor_ == cursor_) return std::nullopt;
  // The pair is put in order here, so callers can erase or copy from first to second even when the
  // cursor lies before the anchor.
  return std::minmax(*anchor_, cursor_);
}

std::string TextEditor::selected_text() const {
  const auto sel = selection();
  if (!sel) return {};
  const auto [a, b] = *sel;
  if (a.line == b.line) return lines_[a.line].text.substr(a.byte, b.byte - a.byte);
  // The first line gives its tail, the lines between are taken whole and the last gives its head,
  // with the breaks passed over kept: "ab\n" and "cd" from {0, 1} to {1, 1} give "b\nc".
  std::string out = lines_[a.line].text.substr(a.byte) + lines_[a.line].ending;
  for (std::size_t l = a.line + 1; l < b.line; ++l) out += lines_[l].text + lines_[l].ending;
  return out + lines_[b.line].text.substr(0, b.byte);
}

void TextEditor::move_to(TextPosition cursor) {
  cursor_ = clamp(cursor);
  anchor_.reset();
  preferred_x_.reset();
  // Only noted here: the scrolling itself waits for the next layout, when the line tops are up to
  // date.
  follow_cursor_ = true;
}

void TextEditor::select(TextPosition anchor, TextPosition cursor) {
  move_to(cursor);
  // Set after move_to, which clears the anchor.
  anchor_ = clamp(anchor);
}

TextPosition TextEditor::clamp(TextPosition p) const {
  // The line is limited first because the limit for the byte is the length of that line. The byte
  // is not moved to a character boundary.
  p.line = std::min(p.line, lines_.size() - 1);
  p.byte = std::min(p.byte, lines_[p.line].text.size());
  return p;
}

std::size_t TextEditor::grapheme_after(const std::string& line, std::size_t byte) const {
  return segment_at(line, byte, QTextBoundaryFinder::Grapheme).second;
}

std::size_t TextEditor::grapheme_before(const std::string& line, std::size_t byte) const {
  // At 0 there is nothing before, and byte - 1 would wrap around. Otherwise byte - 1 lies in the
  // character before the offset, and the start of its segment is the answer.
  if (byte == 0) return 0;
  return segment_at(line, byte - 1, QTextBoundaryFinder::Grapheme).first;
}

// ---------------------------------------------------------------------------
// Motions

TextPosition TextEditor::vertical(TextPosition from, int steps) {
  // Without a paragraph that matches the text, visual lines are unknown: the move goes by whole
  // buffer lines and keeps the byte offset, cut to the new line's length.
  const Paragraph* p = lines_[from.line].paragraph.get();
  if (!p || lines_[from.line].dirty) {
    const long line = std::clamp<long>(long(from.line) + steps, 0, long(lines_.size()) - 1);
    return clamp({std::size_t(line), from.byte});
  }
  // Kept through a run of vertical motions, so that passing over a short line does not lose the
  // column the run began in.
  if (!preferred_x_) preferred_x_ = caret(from).x;
  std::size_t line = from.line;
  std::size_t visual = p->lines().empty() ? 0 : p->line_of(from.byte);
  // An empty or unshaped line counts as one visual line, so the walk stops on it instead of
  // skipping it.
  auto count = [&](std::size_t l) {
    const Paragraph* q = lines_[l].paragraph.get();
    return q && !q->lines().empty() ? q->lines().size() : std::size_t(1);
  };
  // Walks one visual line at a time, crossing into neighbour lines. From the second of three
  // wrapped lines, two steps down reach the third and then the first of the next buffer line.
  // Running out of lines ends at the very start or end of the text.
  for (int i = 0; i < std::abs(steps); ++i) {
    if (steps < 0) {
      if (visual > 0) {
        --visual;
      } else if (line > 0) {
        --line;
        visual = count(line) - 1;
      } else {
        return {0, 0};
      }
    } else {
      if (visual + 1 < count(line)) {
        ++visual;
      } else if (line + 1 < lines_.size()) {
        ++line;
        visual = 0;
      } else {
        return {line, lines_[line].text.size()};
      }
    }
  }
  const Paragraph* q = lines_[line].paragraph.get();
  if (!q || q->lines().empty()) return clamp({line, 0});
  // The aim is the middle of the visual line's height, in the paragraph's own coordinates, at the
  // x remembered from the first step.
  const TextLine& tl = q->lines()[visual];
  std::size_t byte =
      q->hit({*preferred_x_, tl.top + tl.height / 2}, box_width(), TextAlign::Default);
  // A wrapped line's end is the next line's start: stay on the line aimed at.
  if (visual + 1 < q->lines().size() && byte >= tl.end && tl.end > tl.start)
    byte = q->step(tl.end, CursorStep::PreviousGrapheme);
  return clamp({line, byte});
}

TextPosition TextEditor::moved(TextPosition from, Motion motion, bool collapse) {
  // Any motion that is not vertical ends the run, so the next Up or Down takes its column afresh.
  if (motion != Motion::Up && motion != Motion::Down && motion != Motion::PageUp &&
      motion != Motion::PageDown)
    preferred_x_.reset();
  const auto sel = selection();
  // A plain Left or Right with a selection goes to the selection's edge and no further. The other
  // motions, and those that extend a selection, start from the cursor.
  if (collapse && sel && (motion == Motion::Left || motion == Motion::Right))
    return motion == Motion::Left ? sel->first : sel->second;
  const Line& line = lines_[from.line];
  // A dirty line's paragraph still describes the text before the edit, so it is treated as absent
  // and the motions below fall back on text boundaries.
  const Paragraph* p = line.dirty ? nullptr : line.paragraph.get();
  const bool rtl = p && p->is_rtl();
  const std::size_t len = line.text.size();
  const bool first = from.line == 0, last = from.line + 1 == lines_.size();
  // Valid only when from is not on the first line, as the index would wrap; the callers test first
  // before.
  auto previous_line_end = [&] {
    return TextPosition{from.line - 1, lines_[from.line - 1].text.size()};
  };
  auto next_line_start = [&] { return TextPosition{from.line + 1, 0}; };
  switch (motion) {
    case Motion::Left:
    case Motion::Right: {
      const bool left = motion == Motion::Left;
      std::size_t to = from.byte;
      if (p)
        to = p->step(from.byte, left ? CursorStep::VisualLeft : CursorStep::VisualRight);
      else
        to = left ? grapheme_before(line.text, from.byte) : grapheme_after(line.text, from.byte);
      // An unchanged offset is the sign that the line's edge was reached.
      if (to != from.byte) return {from.line, to};
      // At the edge of the line: on to the neighbour line in reading order.
      const bool backwards = left != rtl;
      // In a right-to-left line, left and rtl are both true, so backwards is false and Left goes
      // on to the next line's start.
      if (backwards && !first) return previous_line_end();
      if (!backwards && !last) return next_line_start();
      return from;
    }
    // At offset 0 one step crosses the break and stops at the end of the line above. Without a
    // paragraph, a run of spaces is a stop of its own: in "ab cd", 5 goes to 3 and then to 2.
    case Motion::WordLeft:
      if (from.byte == 0) return first ? from : previous_line_end();
      return {from.line, p ? p->step(from.byte, CursorStep::PreviousWord)
                           : segment_at(line.text, from.byte - 1, QTextBoundaryFinder::Word).first};
    case Motion::WordRight:
      if (from.byte >= len) return last ? from : next_line_start();
      return {from.line, p ? p->step(from.byte, CursorStep::NextWord)
                           : segment_at(line.text, from.byte, QTextBoundaryFinder::Word).second};
    case Motion::Home:
      return {from.line, p ? p->step(from.byte, CursorStep::LineStart) : 0};
    case Motion::End:
      return {from.line, p ? p->step(from.byte, CursorStep::LineEnd) : len};
    case Motion::Up:
      return vertical(from, -1);
    case Motion::Down:
      return vertical(from, 1);
    case Motion::PageUp:
    case Motion::PageDown: {
      // A box without a height has no page, so the motion goes to the end of the text in its
      // direction.
      if (std::isinf(inputs_.bounds.height))
        return motion == Motion::PageUp
                   ? TextPosition{0, 0}
                   : TextPosition{lines_.size() - 1, lines_.back().text.size()};
      // The whole lines that fit, at least one: a height of 100 with lines of 20 gives 5, a height
      // of 10 gives 1. The inner limit keeps a line height of zero from dividing.
      const int n = std::max(1, int(inputs_.bounds.height / std::max(1.0f, inputs_.line_height)));
      return vertical(from, motion == Motion::PageUp ? -n : n);
    }
    case Motion::DocumentStart:
      return {0, 0};
    case Motion::DocumentEnd:
      return {lines_.size() - 1, lines_.back().text.size()};
  }
  return from;
}

// ---------------------------------------------------------------------------
// Edits

void TextEditor::erase(TextPosition from, TextPosition to) {
  // Expects from not to be after to, both within the text. The reference stays valid through the
  // removal below, since only lines after it are taken out.
  Line& a = lines_[from.line];
  if (from.line == to.line) {
    a.text.erase(from.byte, to.byte - from.byte);
  } else {
    // The joined line takes the break of the last one, and the breaks between vanish: "ab\n",
    // "cd\n", "ef" from {0, 1} to {2, 1} leave "af" with no break.
    a.text = a.text.substr(0, from.byte) + lines_[to.line].text.substr(to.byte);
    a.ending = lines_[to.line].ending;
    lines_.erase(lines_.begin() + std::ptrdiff_t(from.line + 1),
                 lines_.begin() + std::ptrdiff_t(to.line + 1));
  }
  // Makes the next layout shape this line again; the lines below keep their paragraphs and only
  // get new tops.
  a.dirty = true;
  cursor_ = from;
  anchor_.reset();
}

void TextEditor::replace_selection(std::string_view text) {
  // erase leaves the cursor at the start of what was selected, which is where the new text goes.
  if (const auto sel = selection()) erase(sel->first, sel->second);
  anchor_.reset();
  auto pieces = split_lines(text);
  Line& line = lines_[cursor_.line];
  line.dirty = true;
  if (pieces.size() == 1) {
    line.text.insert(cursor_.byte, pieces[0].first);
    cursor_.byte += pieces[0].first.size();
    return;
  }
  // The rest of the line and its break are set aside before both are overwritten. Inserting "x\ny"
  // into "abcd" at 2 gives "abx" with the new break and "ycd" with the old one.
  const std::string tail = line.text.substr(cursor_.byte);
  const std::string ending = line.ending;
  line.text = line.text.substr(0, cursor_.byte) + pieces[0].first;
  line.ending = pieces[0].second;
  std::vector<Line> added;
  for (std::size_t i = 1; i < pieces.size(); ++i)
    added.push_back({std::move(pieces[i].first), std::move(pieces[i].second)});
  // Measured before the tail is added, so the cursor ends between the inserted text and the tail:
  // at 1 in "ycd".
  const std::size_t end_byte = added.back().text.size();
  added.back().text += tail;
  added.back().ending = ending;
  // The insertion may move the lines in memory, so the reference to the current line must not be
  // used from here on.
  lines_.insert(lines_.begin() + std::ptrdiff_t(cursor_.line + 1),
                std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  cursor_ = {cursor_.line + pieces.size() - 1, end_byte};
}

void TextEditor::edit(const TextEdit& e) {
  preferred_x_.reset();
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, text_edit::Insert>) {
          replace_selection(k.character);
        } else if constexpr (std::is_same_v<K, text_edit::Paste>) {
          replace_selection(k.text);
        } else if constexpr (std::is_same_v<K, text_edit::Enter>) {
          replace_selection("\n");
        } else {
          constexpr bool back = std::is_same_v<K, text_edit::Backspace>;
          // With a selection, Backspace and Delete remove just that and no character beside it.
          if (const auto sel = selection()) {
            erase(sel->first, sel->second);
            return;
          }
          anchor_.reset();
          const TextPosition c = cursor_;
          const std::string& text = lines_[c.line].text;
          // At a line's edge, the erased range runs from the end of one line to the start of the
          // next. It holds no text, only the break between them, so the two lines are joined and a
          // "\r\n" goes in one stroke.
          if (back) {
            if (c.byte > 0)
              erase({c.line, grapheme_before(text, c.byte)}, c);
            else if (c.line > 0)
              erase({c.line - 1, lines_[c.line - 1].text.size()}, c);
          } else {
            if (c.byte < text.size())
              erase(c, {c.line, grapheme_after(text, c.byte)});
            else if (c.line + 1 < lines_.size())
              erase(c, {c.line + 1, 0});
          }
        }
      },
      e);
}

void TextEditor::perform(const TextAction& action) {
  // The actions index lines_ by these positions, so they are brought into range first.
  cursor_ = clamp(cursor_);
  if (anchor_) anchor_ = clamp(*anchor_);
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, text_action::Move>) {
          // Has to come before the anchor is cleared, because moved reads the selection to
          // collapse it.
          cursor_ = moved(cursor_, a.motion, true);
          anchor_.reset();
        } else if constexpr (std::is_same_v<A, text_action::Select>) {
          // An anchor already there is kept, so repeated actions extend the same selection while
          // only the cursor moves.
          if (!anchor_) anchor_ = cursor_;
          cursor_ = moved(cursor_, a.motion, false);
        } else if constexpr (std::is_same_v<A, text_action::SelectWord>) {
          const auto [s, e] =
              segment_at(lines_[cursor_.line].text, cursor_.byte, QTextBoundaryFinder::Word);
          anchor_ = TextPosition{cursor_.line, s};
          cursor_ = {cursor_.line, e};
        } else if constexpr (std::is_same_v<A, text_action::SelectLine>) {
          anchor_ = TextPosition{cursor_.line, 0};
          cursor_ = {cursor_.line, lines_[cursor_.line].text.size()};
        } else if constexpr (std::is_same_v<A, text_action::SelectAll>) {
          anchor_ = TextPosition{0, 0};
          cursor_ = {lines_.size() - 1, lines_.back().text.size()};
        } else if constexpr (std::is_same_v<A, text_action::Edit>) {
          edit(a.edit);
        } else if constexpr (std::is_same_v<A, text_action::Click>) {
          cursor_ = hit(a.point);
          anchor_.reset();
          preferred_x_.reset();
        } else if constexpr (std::is_same_v<A, text_action::Drag>) {
          if (!anchor_) anchor_ = cursor_;
          cursor_ = hit(a.point);
        } else {
          // A new kind of action stops the build here until it gets a branch of its own.
          static_assert(std::is_same_v<A, text_action::Scroll>);
          if (std::isinf(inputs_.bounds.height)) return;
          // The offset is in pixels from the top of the content, so positive counts show later
          // lines.
          scroll_ += float(a.lines) * inputs_.line_height;
          clamp_scroll();
          return;  // scrolling leaves the cursor where it is, in view or not
        }
        follow_cursor_ = true;
      },
      action);
}

// ---------------------------------------------------------------------------
// Layout

void TextEditor::set_highlighter(Highlighter highlighter, std::uint64_t key) {
  // The key alone tells highlighters apart: one passed with the current key is dropped, so
  // different colours need a different key. A change has every line shaped again at the next
  // layout.
  if (highlighter_ && key == highlighter_key_) return;
  highlighter_ = std::move(highlighter);
  highlighter_key_ = key;
  highlighter_changed_ = true;
}

float TextEditor::box_width() const {
  // Alignment needs a finite width. In an unbounded box the widest paragraph sets it, and hit,
  // caret and draw share it so that they agree on where the text stands.
  if (!std::isinf(inputs_.bounds.width)) return inputs_.bounds.width;
  float widest = 0;
  for (const Line& l : lines_)
    if (l.paragraph) widest = std::max(widest, l.paragraph->size().width);
  return widest;
}

bool TextEditor::layout(const TextEditorLayout& in, const std::string& default_family) {
  const std::uint32_t fonts = font_generation();
  // Compared before the new values are stored below. When none has changed, only lines that are
  // dirty or have no paragraph are shaped.
  const bool all = !fonts_ || *fonts_ != fonts || in != inputs_ || default_family != family_ ||
                   highlighter_changed_;
  inputs_ = in;
  family_ = default_family;
  fonts_ = fonts;
  highlighter_changed_ = false;
  const float size = in.size > 0 ? in.size : 16;
  // The spec takes the line height as a multiple of the font size: 24 at size 16 is 1.5.
  const float factor = in.line_height / size;
  const float wrap = in.wrapping == Wrapping::None ? kInfinity : in.bounds.width;
  bool shaped = false;
  for (Line& l : lines_) {
    if (!all && !l.dirty && l.paragraph) continue;
    TextSpec spec{{}, in.font, size, factor, in.wrapping, wrap, true};
    std::vector<HighlightSpan> spans;
    // The highlighter sees one line at a time, without its break, and after an edit runs only for
    // the lines shaped again.
    if (highlighter_) spans = highlighter_(l.text);
    std::sort(spans.begin(), spans.end(),
              [](const HighlightSpan& a, const HighlightSpan& b) { return a.start < b.start; });
    std::size_t at = 0;
    for (const HighlightSpan& h : spans) {
      // Each span is cut to what the earlier ones left and to the text's end. In a line of 10
      // bytes, spans 2-5 and 4-7 give plain 0-2, coloured 2-5 and 5-7, and plain 7-10.
      const std::size_t s = std::clamp(h.start, at, l.text.size());
      const std::size_t e = std::clamp(h.end, s, l.text.size());
      if (s > at) spec.spans.push_back({l.text.substr(at, s - at)});
      if (e > s) spec.spans.push_back({l.text.substr(s, e - s), h.font, std::nullopt, h.color});
      at = e;
    }
    // The plain rest of the line. An empty line still gets one empty span, so the spec has at
    // least one.
    if (at < l.text.size() || spec.spans.empty()) spec.spans.push_back({l.text.substr(at)});
    l.paragraph = Paragraph::shape(spec, default_family);
    l.dirty = false;
    shaped = true;
  }
  // Tops are summed afresh each time, since one line's new height shifts all those after it. A
  // line without shaped lines takes up one line height.
  float top = 0;
  for (Line& l : lines_) {
    l.top = top;
    top += l.paragraph->lines().empty() ? in.line_height : l.paragraph->size().height;
  }
  // Needs the tops just computed: a text that has become shorter may leave the old offset past its
  // end.
  clamp_scroll();
  if (follow_cursor_) keep_cursor_in_view();
  return shaped;
}

float TextEditor::content_height() const {
  const Line& l = lines_.back();
  if (!l.paragraph) return 0;
  return l.top + (l.paragraph->lines().empty() ? inputs_.line_height : l.paragraph->size().height);
}

void TextEditor::clamp_scroll() {
  if (std::isinf(inputs_.bounds.height)) {
    scroll_ = 0;
    return;
  }
  // Content of 300 in a box of 100 allows offsets from 0 to 200; content shorter than the box
  // stays at 0.
  scroll_ = std::clamp(scroll_, 0.0f, std::max(0.0f, content_height() - inputs_.bounds.height));
}

void TextEditor::keep_cursor_in_view() {
  // Done once per request, so that a later layout does not undo the user's scrolling.
  follow_cursor_ = false;
  if (std::isinf(inputs_.bounds.height)) return;
  const Caret c = caret(cursor_);
  // The caret's top is relative to the view, so the offset is added back to compare within the
  // content. With offset 50, height 100 and a caret from 160 to 180, the offset becomes 80.
  const float top = c.top + scroll_, bottom = top + c.height;
  if (top < scroll_) scroll_ = top;
  if (bottom > scroll_ + inputs_.bounds.height) scroll_ = bottom - inputs_.bounds.height;
  clamp_scroll();
}

std::vector<VisualLine> TextEditor::visual_lines(std::size_t first, std::size_t last) const {
  std::vector<VisualLine> out;
  const float width = box_width();
  // The range includes its last line, which may be given past the end of the text.
  last = std::min(last, lines_.size() - 1);
  for (std::size_t l = first; l <= last; ++l) {
    const Paragraph* p = lines_[l].paragraph.get();
    if (!p) continue;
    const float top = lines_[l].top - scroll_;
    if (p->lines().empty()) {
      // An empty line still gets an entry, with no clusters, so that its place and height are
      // known.
      out.push_back({l, top, inputs_.line_height, p->is_rtl(), {}});
      continue;
    }
    for (std::size_t i = 0; i < p->lines().size(); ++i) {
      VisualLine v{l, top + p->lines()[i].top, p->lines()[i].height, p->is_rtl(), p->clusters(i)};
      // Adding the line's offset puts the clusters in the same box coordinates that hit and caret
      // use.
      const float offset = p->line_offset(i, width, TextAlign::Default);
      for (Cluster& c : v.clusters) c.x += offset;
      out.push_back(std::move(v));
    }
  }
  return out;
}

std::pair<std::size_t, std::size_t> TextEditor::visible_lines() const {
  // The tops never decrease, which allows a binary search. With tops 0, 20, 40, 60, offset 25 and
  // height 30, the view ends at 55 and the result is {1, 2}.
  const float bottom =
      std::isinf(inputs_.bounds.height) ? kInfinity : scroll_ + inputs_.bounds.height;
  // The first line whose bottom is below the scroll offset, the last whose top is above the bottom.
  auto after = std::upper_bound(lines_.begin(), lines_.end(), scroll_,
                                [](float y, const Line& l) { return y < l.top; });
  const std::size_t first = after == lines_.begin() ? 0 : std::size_t(after - lines_.begin()) - 1;
  auto past = std::lower_bound(lines_.begin() + std::ptrdiff_t(first), lines_.end(), bottom,
                               [](const Line& l, float y) { return l.top < y; });
  // When no top from the first line on lies above the bottom, the range is still that one line.
  const std::size_t last = past == lines_.begin() + std::ptrdiff_t(first)
                               ? first
                               : std::size_t(past - lines_.begin()) - 1;
  return {first, std::min(last, lines_.size() - 1)};
}

TextPosition TextEditor::hit(Point point) const {
  // From view to content coordinates. A point above the text falls on the first line, one below it
  // on the last.
  const float y = point.y + scroll_;
  std::size_t l = 0;
  while (l + 1 < lines_.size() && lines_[l + 1].top <= y) ++l;
  const Paragraph* p = lines_[l].paragraph.get();
  if (!p) return clamp({l, 0});
  return clamp({l, p->hit({point.x, y - lines_[l].top}, box_width(), TextAlign::Default)});
}

Caret TextEditor::caret(TextPosition position) const {
  position = clamp(position);
  const Paragraph* p = lines_[position.line].paragraph.get();
  const float top = lines_[position.line].top - scroll_;
  // Lines without shaped text still get a caret, at the left edge and one line height tall.
  if (!p || p->lines().empty()) return {0, top, inputs_.line_height};
  Caret c = p->caret(position.byte, box_width(), TextAlign::Default);
  c.top += top;
  return c;
}

void TextEditor::draw(Painter& painter, Point origin, Rect clip, Color color) const {
  // Nothing has been laid out yet. Leaving before the clip is pushed keeps the push and pop below
  // paired.
  if (!lines_.front().paragraph) return;
  const auto [first, last] = visible_lines();
  const float width = box_width();
  painter.push_clip(clip);
  for (std::size_t l = first; l <= last; ++l) {
    const Line& line = lines_[l];
    if (!line.paragraph || line.paragraph->lines().empty()) continue;
    painter.draw_text(
        *line.paragraph,
        {origin.x, origin.y + line.top - scroll_, width, line.paragraph->size().height},
        TextAlign::Default, color);
  }
  painter.pop_clip();
}

}  // namespace toolkit
