/*
 * Turns a user's order notification choices to and from their stored map, and decides from an
 * order's source which choice applies.
 */
#include "session/order_notification_prefs.h"

#include "session/order_notification_prefs_keys.h"

OrderNotificationPrefs OrderNotificationPrefs::fromJson(const docdb::Value& stored) {
    if (!stored.isMap()) return {};
    const docdb::Map& m = stored.toMap();
    const docdb::Value site = m.value(OrderNotificationPrefsKeys::ordersSite);
    const docdb::Value caisse = m.value(OrderNotificationPrefsKeys::ordersCaisse);
    // Each test leans to its default: a missing value or the text "false" leaves storefront orders
    // on, and the number 1 leaves till orders off.
    return OrderNotificationPrefs(!(site.isBool() && !site.toBool()), caisse.isBool() && caisse.toBool());
}

docdb::Map OrderNotificationPrefs::toJson() const {
    return docdb::Map{{OrderNotificationPrefsKeys::ordersSite, ordersSite_}, {OrderNotificationPrefsKeys::ordersCaisse, ordersCaisse_}};
}

docdb::Map OrderNotificationPrefs::toFcmFields() const {
    // The same two values as toJson, under the names used on push-token documents.
    return docdb::Map{{OrderNotificationPrefsKeys::notifyOrdersSite, ordersSite_}, {OrderNotificationPrefsKeys::notifyOrdersCaisse, ordersCaisse_}};
}

OrderNotificationPrefs OrderNotificationPrefs::copyWith(std::optional<bool> ordersSite,
                                                        std::optional<bool> ordersCaisse) const {
    return OrderNotificationPrefs(ordersSite.value_or(ordersSite_), ordersCaisse.value_or(ordersCaisse_));
}

bool OrderNotificationPrefs::allowsSource(const QString& source) const {
    // Case and outer spaces do not matter: " POS " follows the till choice, while an empty source
    // follows the storefront one.
    const QString s = source.trimmed().toLower();
    if (s == QLatin1String("caisse") || s == QLatin1String("pos")) return ordersCaisse_;
    return ordersSite_;
}
