#pragma once
// The look of the dialogs the toolkit draws itself: a style sheet of flat buttons and fields in
// the application's colours, and dates and sizes in the application's language.
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <toolkit/operation.hpp>

namespace toolkit::detail {

// A style sheet for a dialog and everything in it, in logical pixels.
QString dialog_style_sheet(const DialogColours& colours);

// How a file list writes a date and a size in `locale`, with its numbers in `digits` (the ten
// digits, 0 to 9; empty: the locale's own).
struct ListWords {
  QLocale locale;
  QString digits;
  QString date(const QDateTime& when) const;
  QString size(qint64 bytes) const;
  QString with_digits(QString text) const;
};

}  // namespace toolkit::detail
