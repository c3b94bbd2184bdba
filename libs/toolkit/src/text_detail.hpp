#pragma once
// Qt text objects for the painter.
#include <QFont>
#include <QTextLayout>
#include <optional>
#include <vector>

#include <toolkit/text.hpp>

namespace toolkit {

QFont make_qfont(const Font& font, float size, const std::string& default_family);

struct Paragraph::Impl {
  QTextLayout layout;
  // Each line's clusters, found on first request: asking Qt for them is costly.
  // A paragraph is used on one thread at a time.
  mutable std::vector<std::optional<std::vector<Cluster>>> clusters;
};

}  // namespace toolkit
