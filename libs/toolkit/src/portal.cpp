/*
 * Asks the settings portal once for the color scheme and, separately, follows its change signal.
 * Both the reply and the signal's value pass through `color_scheme_of`, which strips the wrapping
 * and maps the number, with NoPreference for whatever it cannot read. The read and the watcher
 * share no state, and the watcher reports changes only, not the value at its start.
 */
#include "portal.hpp"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace toolkit::detail {
namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
}  // namespace

ColorScheme color_scheme_of(const QVariant& value) {
  QVariant v = value;
  // A 1 inside two variants takes two passes; the bound stops the unwrapping at four.
  for (int depth = 0;
       depth < 4 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>();
       ++depth)
    v = v.value<QDBusVariant>().variant();
  if (v.userType() == qMetaTypeId<QDBusArgument>()) {
    QDBusVariant inner;
    v.value<QDBusArgument>() >> inner;
    v = inner.variant();
  }
  bool ok = false;
  const uint n = v.toUInt(&ok);
  if (!ok) return ColorScheme::NoPreference;
  return n == 1 ? ColorScheme::Dark : n == 2 ? ColorScheme::Light : ColorScheme::NoPreference;
}

void read_color_scheme(QObject* context, std::function<void(ColorScheme)> then) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    // Queued, so that `then` runs from the event loop here too, not inside this call.
    QMetaObject::invokeMethod(
        context, [then] { then(ColorScheme::NoPreference); }, Qt::QueuedConnection);
    return;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
  call << kGroup << kKey;
  // No reply within 2000 ms arrives as an error. `context` owns the watcher, so destroying it
  // first means `then` is not called.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [then, watcher] {
    QDBusPendingReply<QVariant> reply = *watcher;
    then(reply.isError() ? ColorScheme::NoPreference : color_scheme_of(reply.value()));
    watcher->deleteLater();
  });
}

PortalWatcher::PortalWatcher(std::function<void(ColorScheme)> on_change)
    : on_change_(std::move(on_change)) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The slot is found by this string at run time, so it must match the signature of `changed`.
  if (bus.isConnected())
    connected_ = bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                             SLOT(changed(QString, QString, QDBusVariant)));
}

PortalWatcher::~PortalWatcher() {
  if (connected_)
    QDBusConnection::sessionBus().disconnect(kService, kPath, kInterface,
                                             QStringLiteral("SettingChanged"), this,
                                             SLOT(changed(QString, QString, QDBusVariant)));
}

void PortalWatcher::changed(const QString& group, const QString& key, const QDBusVariant& value) {
  // The signal comes for other settings too.
  if (group == kGroup && key == kKey) on_change_(color_scheme_of(value.variant()));
}

}  // namespace toolkit::detail
