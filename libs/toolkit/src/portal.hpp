#pragma once
// The desktop's light or dark preference, read from and followed through the
// settings portal over D-Bus (org.freedesktop.appearance color-scheme).
#include <QDBusVariant>
#include <QObject>
#include <functional>

#include <toolkit/operation.hpp>

namespace toolkit::detail {

// 1 is dark and 2 light; the value may come wrapped in variants.
ColorScheme color_scheme_of(const QVariant& value);

// Answers once, asynchronously; NoPreference when there is no session bus or portal.
void read_color_scheme(QObject* context, std::function<void(ColorScheme)> then);

class PortalWatcher : public QObject {
  Q_OBJECT
 public:
  explicit PortalWatcher(std::function<void(ColorScheme)> on_change);
  ~PortalWatcher() override;

 private slots:
  void changed(const QString& group, const QString& key, const QDBusVariant& value);

 private:
  std::function<void(ColorScheme)> on_change_;
  bool connected_ = false;
};

}  // namespace toolkit::detail
