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
  QList<QInputMethodEvent::Attribute> attrs{{QInputMethodEvent::Cursor, 2, 1}};
  QInputMethodEvent e(QString::fromUtf8("\u06A9\u062A\u0627\u0628"), attrs);
  auto events = qt::input_method(e);
  ASSERT_EQ(events.size(), 1u);
  const auto& pre = std::get<event::ImePreedit>(events[0]);
  EXPECT_EQ(pre.text, "\u06A9\u062A\u0627\u0628");
  EXPECT_EQ(pre.selection, (std::pair<std::size_t, std::size_t>{4, 6}));
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("\u0627\u0628"));
  events = qt::input_method(commit);
  ASSERT_EQ(events.size(), 2u);  // the commit, then the (now empty) composition
  EXPECT_EQ(std::get<event::ImeCommit>(events[0]).text, "\u0627\u0628");
  EXPECT_EQ(std::get<event::ImePreedit>(events[1]).text, "");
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
