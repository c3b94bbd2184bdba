#pragma once
// Qt text objects for the painter.
#include <QFont>
#include <QTextLayout>
#include <optional>
#include <utility>
#include <vector>

#include <toolkit/text.hpp>

namespace toolkit {

// fallbacks: the faces registered with the toolkit stand in where the family
// lacks a letter, before the system's.
QFont make_qfont(const Font& font, float size, const std::string& default_family,
                 bool fallbacks = false);

struct Paragraph::Impl {
  QTextLayout layout;
  // Each line's clusters, found on first request: asking Qt for them is costly.
  // A paragraph is used on one thread at a time.
  mutable std::vector<std::optional<std::vector<Cluster>>> clusters;
  // How far the ink passes the lines' ends (left, right), found on first request.
  mutable std::optional<std::pair<float, float>> overhang;
};

}  // namespace toolkit
