/*
 * Translates Qt's key, mouse, wheel and input method events into toolkit values, and answers Qt's
 * queries about the text around the caret. A key press gets its meaning from logical, then a Latin
 * character from the physical key code or, failing that, from Qt's key. Nothing is stored here:
 * the composing flag belongs to the host, and input_method reads and updates it. Qt counts text in
 * UTF-16 units while the toolkit's strings are UTF-8, so offsets are converted on the way in and
 * on the way out.
 */
#include "qt_input.hpp"

#include <QString>
#include <algorithm>

#include <toolkit/text.hpp>

namespace toolkit::qt {
namespace {

// None means the key has no name here, which sends logical on to the event's text.
NamedKey named(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return NamedKey::Enter;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab. Both become Tab, and the modifiers tell them apart.
    case Qt::Key_Backtab:
      return NamedKey::Tab;
    case Qt::Key_Space:
      return NamedKey::Space;
    case Qt::Key_Backspace:
      return NamedKey::Backspace;
    case Qt::Key_Delete:
      return NamedKey::Delete;
    case Qt::Key_Escape:
      return NamedKey::Escape;
    case Qt::Key_Insert:
      return NamedKey::Insert;
    case Qt::Key_Left:
      return NamedKey::ArrowLeft;
    case Qt::Key_Right:
      return NamedKey::ArrowRight;
    case Qt::Key_Up:
      return NamedKey::ArrowUp;
    case Qt::Key_Down:
      return NamedKey::ArrowDown;
    case Qt::Key_Home:
      return NamedKey::Home;
    case Qt::Key_End:
      return NamedKey::End;
    case Qt::Key_PageUp:
      return NamedKey::PageUp;
    case Qt::Key_PageDown:
      return NamedKey::PageDown;
    case Qt::Key_Shift:
      return NamedKey::Shift;
    case Qt::Key_Control:
      return NamedKey::Control;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
      return NamedKey::Alt;
    case Qt::Key_Menu:
      return NamedKey::ContextMenu;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
      return NamedKey::Super;
    default:
      break;
  }
  // The offset works only while F1 to F12 are consecutive in both enums: Key_F5 lands four past
  // NamedKey::F1.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
    return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (key - Qt::Key_F1));
  return NamedKey::None;
}

// One control character, including DEL and the range 0x80 to 0x9F, rejects the whole string.
bool printable(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) return false;
  return true;
}

Key logical(const QKeyEvent& e) {
  // Names come first, so Space is a named key although its text is printable.
  const NamedKey n = named(e.key());
  if (n != NamedKey::None) return Key::named_key(n);
  if (printable(e.text())) return Key::of(e.text().toStdString());
  // With Control held the text is a control character; the key code still names the letter.
  const int k = e.key();
  // Qt's keys without a character lie above the Unicode range and end up Unidentified. Control+C
  // has the text 0x03 but the key 0x43, which becomes "c".
  if (k > 0 && k < 0x110000) {
    const char32_t c = char32_t(k);
    return Key::of(QString::fromUcs4(&c, 1).toLower().toStdString());
  }
  return Key::named_key(NamedKey::Unidentified);
}

}  // namespace

Modifiers modifiers(Qt::KeyboardModifiers m) {
  // The values are positional, so their order must match the fields of Modifiers.
  return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier),
          m.testFlag(Qt::AltModifier), m.testFlag(Qt::MetaModifier)};
}

event::KeyPressed key_pressed(const QKeyEvent& e) {
  event::KeyPressed k{logical(e), modifiers(e.modifiers()), e.text().toStdString(), std::nullopt,
                      e.isAutoRepeat()};
  // This follows the key's place and not the active layout: code 54 is 'c' even when the layout
  // types another letter there. A scan code of 0 matches no row and leads to the fallback.
  k.latin = latin_of_key_code(e.nativeScanCode());
  if (!k.latin) {
    // No physical code (offscreen, some platforms): the key itself, if it is Latin.
    const int key = e.key();
    // Qt's letter keys have upper-case codes; they are lowered to agree with the table of key
    // codes.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
      k.latin = char('a' + (key - Qt::Key_A));
    else if (key >= 0x20 && key < 0x7F)
      k.latin = char(key);
  }
  return k;
}

event::KeyReleased key_released(const QKeyEvent& e) {
  return {logical(e), modifiers(e.modifiers())};
}

MouseButton button(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return MouseButton::Left;
    case Qt::RightButton:
      return MouseButton::Right;
    case Qt::MiddleButton:
      return MouseButton::Middle;
    case Qt::BackButton:
      return MouseButton::Back;
    case Qt::ForwardButton:
      return MouseButton::Forward;
    default:
      return MouseButton::Other;
  }
}

event::WheelScrolled wheel(const QWheelEvent& e, float scale) {
  const QPointF pos = e.position() / scale;
  // A pixel delta is preferred when the device sends one, and is divided by the scale like the
  // position: 30 pixels at scale 2 scroll by 15.
  if (!e.pixelDelta().isNull())
    return {event::WheelScrolled::Unit::Pixels,
            {float(e.pixelDelta().x()) / scale, float(e.pixelDelta().y()) / scale},
            {float(pos.x()), float(pos.y())}};
  // Wheel angles come in eighths of a degree, 120 to a usual notch, so 60 is half a line. Lines
  // are a count and are not scaled.
  return {event::WheelScrolled::Unit::Lines,
          {float(e.angleDelta().x()) / 120.0f, float(e.angleDelta().y()) / 120.0f},
          {float(pos.x()), float(pos.y())}};
}

std::vector<Event> input_method(const QInputMethodEvent& e, bool& composing) {
  std::vector<Event> out;
  const bool commits = !e.commitString().isEmpty();
  // From a closed state, the preedit "ni" gives ImeOpened and ImePreedit. A commit with an empty
  // preedit then gives ImeCommit, an empty ImePreedit and ImeClosed. A commit with no composition
  // open neither opens nor closes one.
  if (!composing && !commits && !e.preeditString().isEmpty()) {
    composing = true;
    out.push_back(event::ImeOpened{});
  }
  if (commits) out.push_back(event::ImeCommit{e.commitString().toStdString()});
  event::ImePreedit pre{e.preeditString().toStdString(), std::nullopt};
  for (const auto& a : e.attributes()) {
    if (a.type != QInputMethodEvent::Cursor && a.type != QInputMethodEvent::Selection) continue;
    // Attribute positions are UTF-16 indices into the preedit.
    const QString s = e.preeditString();
    // Both ends are clamped, so a position outside the preedit cannot reach past its text.
    const int from = std::clamp(a.start, 0, int(s.size()));
    const int to = std::clamp(a.start + std::max(0, a.length), 0, int(s.size()));
    // The byte offset is the UTF-8 length of the text before the position: in "né", position 2
    // becomes byte 3.
    const std::size_t b0 = std::size_t(s.left(from).toUtf8().size()),
                      b1 = std::size_t(s.left(to).toUtf8().size());
    pre.selection = {b0, b1};
    // A selection ends the search and so wins over a cursor attribute, whichever comes first.
    if (a.type == QInputMethodEvent::Selection) break;
  }
  // Read before the move below, which may leave the text empty.
  const bool empty = pre.text.empty();
  out.push_back(std::move(pre));
  if (composing && (commits || empty)) {
    composing = false;
    out.push_back(event::ImeClosed{});
  }
  return out;
}

QVariant surrounding_query(Qt::InputMethodQuery query, const std::optional<InputMethod>& method) {
  const std::optional<SurroundingText> around =
      method && method->enabled && method->purpose != InputPurpose::Secure ? method->surrounding
                                                                           : std::nullopt;
  const Utf16Map map(around ? std::string_view(around->text) : std::string_view());
  switch (query) {
    case Qt::ImSurroundingText:
      return around ? to_qstring(around->text) : QString();
    case Qt::ImCursorPosition:
      return around ? int(map.to_utf16(around->cursor)) : 0;
    case Qt::ImAnchorPosition:
      return around ? int(map.to_utf16(around->anchor)) : 0;
    case Qt::ImCurrentSelection: {
      if (!around) return QString();
      // The cursor may stand before the anchor, so the two are put in order first.
      const auto [a, b] = std::minmax(around->cursor, around->anchor);
      // Offsets past the text are cut to its end, as substr throws on a start beyond it. With 5
      // bytes, anchor 3 and cursor 8, bytes 3 and 4 are returned.
      const std::size_t end = std::min(b, around->text.size());
      return to_qstring(
          std::string_view(around->text).substr(std::min(a, end), end - std::min(a, end)));
    }
    default:
      return {};
  }
}

Qt::CursorShape cursor_shape(Interaction i) {
  switch (i) {
    case Interaction::None:
    case Interaction::Idle:
      return Qt::ArrowCursor;
    case Interaction::Pointer:
      return Qt::PointingHandCursor;
    case Interaction::Text:
      return Qt::IBeamCursor;
    case Interaction::Grab:
      return Qt::OpenHandCursor;
    case Interaction::Grabbing:
      return Qt::ClosedHandCursor;
    case Interaction::Crosshair:
      return Qt::CrossCursor;
    case Interaction::ResizeHorizontal:
      return Qt::SizeHorCursor;
    case Interaction::ResizeVertical:
      return Qt::SizeVerCursor;
    case Interaction::NotAllowed:
      return Qt::ForbiddenCursor;
    case Interaction::Move:
      return Qt::SizeAllCursor;
  }
  // Reached only by a value that is none of the cases above.
  return Qt::ArrowCursor;
}

}  // namespace toolkit::qt
