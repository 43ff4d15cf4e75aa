#include "session/order_notification_prefs.h"

namespace {
const QString kOrdersSite = QStringLiteral("orders_site");
const QString kOrdersCaisse = QStringLiteral("orders_caisse");
const QString kNotifyOrdersSite = QStringLiteral("notify_orders_site");
const QString kNotifyOrdersCaisse = QStringLiteral("notify_orders_caisse");
}  // namespace

OrderNotificationPrefs OrderNotificationPrefs::fromJson(const docdb::Value& stored) {
    if (!stored.isMap()) return {};
    const docdb::Map& m = stored.toMap();
    const docdb::Value site = m.value(kOrdersSite);
    const docdb::Value caisse = m.value(kOrdersCaisse);
    return OrderNotificationPrefs(!(site.isBool() && !site.toBool()), caisse.isBool() && caisse.toBool());
}

docdb::Map OrderNotificationPrefs::toJson() const {
    return docdb::Map{{kOrdersSite, ordersSite_}, {kOrdersCaisse, ordersCaisse_}};
}

docdb::Map OrderNotificationPrefs::toFcmFields() const {
    return docdb::Map{{kNotifyOrdersSite, ordersSite_}, {kNotifyOrdersCaisse, ordersCaisse_}};
}

OrderNotificationPrefs OrderNotificationPrefs::copyWith(std::optional<bool> ordersSite,
                                                        std::optional<bool> ordersCaisse) const {
    return OrderNotificationPrefs(ordersSite.value_or(ordersSite_), ordersCaisse.value_or(ordersCaisse_));
}

bool OrderNotificationPrefs::allowsSource(const QString& source) const {
    const QString s = source.trimmed().toLower();
    if (s == QLatin1String("caisse") || s == QLatin1String("pos")) return ordersCaisse_;
    return ordersSite_;
}
