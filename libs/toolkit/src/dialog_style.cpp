/*
 * Builds the look and the wording of the toolkit's own dialogs. One half turns a set of colours
 * and a corner radius into a single Qt style sheet, each colour passing through css(). The other
 * writes dates and sizes with QLocale and then swaps their digits through with_digits(). The two
 * halves share no state.
 */
#include "dialog_style.hpp"

#include <algorithm>
#include <cmath>

namespace toolkit::detail {

namespace {

QString css(Color c) {
  // Clamped before scaling, so a colour out of range still gives a valid channel: 0.5 becomes 128,
  // 1.2 becomes 255.
  const auto channel = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(channel(c.r))
      .arg(channel(c.g))
      .arg(channel(c.b))
      .arg(double(std::clamp(c.a, 0.0f, 1.0f)), 0, 'f', 3);
}

}  // namespace

QString dialog_style_sheet(const DialogColours& c) {
  const QString radius = QString::number(std::max(0.0f, c.radius), 'f', 1) + QStringLiteral("px");
  QString sheet = QStringLiteral(
      "QDialog, QMessageBox { background: %1; color: %2; }"
      "QLabel, QCheckBox, QRadioButton { color: %2; background: transparent; }"
      "QLineEdit, QComboBox, QTreeView, QListView { background: %3; color: %2; border: 1px solid "
      "%4; border-radius: %9; padding: 3px 6px; selection-background-color: %6; "
      "selection-color: %7; }"
      "QComboBox::drop-down { border: none; }"
      "QPushButton { background: %3; color: %2; border: 1px solid %4; border-radius: %9; "
      "padding: 6px 16px; min-height: 18px; }"
      "QPushButton:hover { background: %5; }"
      "QPushButton:default { background: %6; color: %7; border: 1px solid %6; }"
      "QPushButton:disabled { color: %8; }"
      "QToolButton { background: transparent; border: none; border-radius: %9; padding: 4px; }"
      "QToolButton:hover { background: %5; }"
      "QHeaderView::section { background: %3; color: %8; border: none; border-bottom: 1px solid "
      "%4; padding: 4px 6px; }");
  // All nine values go in with one call, so a place mark is never looked for inside text already
  // put in. Their order must match %1 to %9 above.
  return sheet.arg(css(c.window), css(c.text), css(c.field), css(c.border), css(c.hover),
                   css(c.accent), css(c.on_accent), css(c.muted), radius);
}

QString ListWords::with_digits(QString text) const {
  // An empty set, or one without exactly ten entries, leaves the text as the locale wrote it.
  if (digits.size() != 10) return text;
  // Just the ASCII digits are exchanged; digits the locale already writes in another script pass
  // through.
  for (auto& ch : text)
    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) ch = digits[ch.unicode() - '0'];
  return text;
}

// The hour on the 24-hour clock: a locale's marks of morning and afternoon may be Latin.
QString ListWords::date(const QDateTime& when) const {
  return with_digits(locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                     locale.toString(when.time(), QStringLiteral("HH:mm")));
}

QString ListWords::size(qint64 bytes) const {
  return with_digits(locale.formattedDataSize(bytes));
}

}  // namespace toolkit::detail
