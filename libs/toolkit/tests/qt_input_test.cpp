// Qt events as the toolkit sees them, and the desktop colour-scheme value.
#include <gtest/gtest.h>
#include <QDBusVariant>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "portal.hpp"
#include "qt_input.hpp"
#include "support.hpp"

namespace toolkit {
namespace {

TEST(QtInput, ControlShortcutsFollowThePhysicalKeyOnAnUrduLayout) {
  testing::app();
  // Control with the key in the place of S on an Urdu layout: the layout gives "س".
  const QKeyEvent e(QEvent::KeyPress, 0x0633, Qt::ControlModifier, 39, 0, 0, QString(QChar(0x13)));
  const event::KeyPressed k = qt::key_pressed(e);
  EXPECT_EQ(k.key, Key::of("\u0633"));
  EXPECT_EQ(k.latin, 's');
  EXPECT_TRUE(k.modifiers.control);
  EXPECT_FALSE(k.modifiers.shift);
  // Without a physical code (offscreen) a Latin key stands for itself.
  const QKeyEvent plain(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, QString(QChar(0x0B)));
  EXPECT_EQ(qt::key_pressed(plain).latin, 'k');
  EXPECT_EQ(qt::key_pressed(plain).key, Key::of("k"));
  const QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
  EXPECT_EQ(qt::key_pressed(enter).key, Key::named_key(NamedKey::Enter));
}

TEST(QtInput, InputMethodCompositionIsInBytes) {
  testing::app();
  bool composing = false;
  QList<QInputMethodEvent::Attribute> attrs{{QInputMethodEvent::Cursor, 2, 1}};
  QInputMethodEvent e(QString::fromUtf8("\u06A9\u062A\u0627\u0628"), attrs);
  auto events = qt::input_method(e, composing);
  ASSERT_EQ(events.size(), 2u);  // the composition opens, then its text
  EXPECT_TRUE(std::holds_alternative<event::ImeOpened>(events[0]));
  const auto& pre = std::get<event::ImePreedit>(events[1]);
  EXPECT_EQ(pre.text, "\u06A9\u062A\u0627\u0628");
  EXPECT_EQ(pre.selection, (std::pair<std::size_t, std::size_t>{4, 6}));
  EXPECT_EQ(qt::input_method(e, composing).size(), 1u);  // still open: the text only
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("\u0627\u0628"));
  events = qt::input_method(commit, composing);
  ASSERT_EQ(events.size(), 3u);  // the commit, the emptied composition, the close
  EXPECT_EQ(std::get<event::ImeCommit>(events[0]).text, "\u0627\u0628");
  EXPECT_EQ(std::get<event::ImePreedit>(events[1]).text, "");
  EXPECT_TRUE(std::holds_alternative<event::ImeClosed>(events[2]));
  EXPECT_FALSE(composing);
  // A commit with nothing composed opens and closes nothing.
  EXPECT_EQ(qt::input_method(commit, composing).size(), 2u);
  // A composition emptied without a commit (cancelled) closes.
  qt::input_method(e, composing);
  QInputMethodEvent cancel;
  events = qt::input_method(cancel, composing);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<event::ImeClosed>(events[1]));
}

TEST(QtInput, SurroundingTextIsAnsweredInUtf16AndNeverForSecrets) {
  testing::app();
  InputMethod im{true,
                 {},
                 InputPurpose::Normal,
                 std::nullopt,
                 SurroundingText{"ab \u0633\u0644\u0627\u0645", 5, 3}};
  EXPECT_EQ(qt::surrounding_query(Qt::ImSurroundingText, im).toString(),
            QString::fromUtf8("ab \u0633\u0644\u0627\u0645"));
  EXPECT_EQ(qt::surrounding_query(Qt::ImCursorPosition, im).toInt(), 4);
  EXPECT_EQ(qt::surrounding_query(Qt::ImAnchorPosition, im).toInt(), 3);
  EXPECT_EQ(qt::surrounding_query(Qt::ImCurrentSelection, im).toString(),
            QString::fromUtf8("\u0633"));
  im.purpose = InputPurpose::Secure;
  EXPECT_EQ(qt::surrounding_query(Qt::ImSurroundingText, im).toString(), QString());
  EXPECT_EQ(qt::surrounding_query(Qt::ImCursorPosition, im).toInt(), 0);
  EXPECT_EQ(qt::surrounding_query(Qt::ImSurroundingText, std::nullopt).toString(), QString());
}

TEST(Portal, ColorSchemeValuesUnwrapTheirVariants) {
  EXPECT_EQ(detail::color_scheme_of(QVariant(1u)), ColorScheme::Dark);
  EXPECT_EQ(detail::color_scheme_of(QVariant::fromValue(QDBusVariant(QVariant(2u)))),
            ColorScheme::Light);
  EXPECT_EQ(detail::color_scheme_of(QVariant(0u)), ColorScheme::NoPreference);
  EXPECT_EQ(detail::color_scheme_of(QVariant(QStringLiteral("dark"))), ColorScheme::NoPreference);
}

}  // namespace
}  // namespace toolkit
