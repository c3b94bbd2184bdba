#pragma once
// Qt text objects for the painter.
#include <QFont>
#include <QTextLayout>

#include <toolkit/text.hpp>

namespace toolkit {

QFont make_qfont(const Font& font, float size, const std::string& default_family);

struct Paragraph::Impl {
  QTextLayout layout;
};

}  // namespace toolkit
