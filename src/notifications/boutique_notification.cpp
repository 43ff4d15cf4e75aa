/*
 * Turns stored notification documents into BoutiqueNotification values and works out what a list
 * shows of them: order, unread count and badge. fromDoc hands the document's data to fromMap,
 * where a missing or unfit field leaves an empty value instead of rejecting the document. The
 * localised texts are not stored but built on each call from title, body, type, number and source.
 */
#include "notifications/boutique_notification.h"

#include "foundation/record_fields.h"
#include "notifications/notification_keys.h"
#include "notifications/notification_l10n.h"

#include <algorithm>

namespace {
// An absent field and a value without a text form both give an empty string, so callers cannot
// tell the two apart.
QString textOf(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = map.find(key);
    if (!v) return {};
    return records::textForm(*v).value_or(QString());
}
}  // namespace

BoutiqueNotification BoutiqueNotification::fromMap(const QString& id, const docdb::Map& map) {
    namespace K = NotificationKeys;
    BoutiqueNotification n;
    n.id = id;
    n.boutiqueId = textOf(map, K::boutiqueId);
    n.type = textOf(map, K::type);
    n.commandeId = textOf(map, K::commandeId);
    n.numeroCommande = textOf(map, K::numeroCommande);
    n.title = textOf(map, K::title);
    n.body = textOf(map, K::body);
    n.source = textOf(map, K::source);
    // Anything but an array leaves no readers, and the notification then counts as unread for
    // every user.
    if (const docdb::Value* readers = map.find(K::readUserIds); readers && readers->isArray())
        for (const docdb::Value& r : readers->toArray()) n.readUserIds << records::textForm(r).value_or(QString());
    if (const docdb::Value* at = map.find(K::createdAt); at && at->isTimestamp()) n.createdAt = at->toDateTime();
    return n;
}

BoutiqueNotification BoutiqueNotification::fromDoc(const docdb::DocumentSnapshot& doc) {
    return fromMap(doc.id(), doc.exists() ? doc.data() : docdb::Map());
}

QString BoutiqueNotification::localizedTitle() const {
    return NotificationL10n::localizedNewOrderTitle(numeroCommande, title, type);
}

QString BoutiqueNotification::localizedBody() const { return NotificationL10n::localizedNewOrderBody(source, body); }

std::vector<BoutiqueNotification> sortNotifications(std::vector<BoutiqueNotification> list) {
    const auto key = [](const BoutiqueNotification& n) { return n.createdAt ? n.createdAt->toMSecsSinceEpoch() : 0; };
    // Stable, so entries of the same millisecond, and the undated ones among themselves, keep the
    // order they came in.
    std::stable_sort(list.begin(), list.end(),
                     [&](const BoutiqueNotification& a, const BoutiqueNotification& b) { return key(a) > key(b); });
    return list;
}

int unreadCountForUser(const std::vector<BoutiqueNotification>& list, const QString& userId) {
    return int(std::count_if(list.begin(), list.end(), [&](const BoutiqueNotification& n) { return !n.isReadBy(userId); }));
}

QString badgeText(int unread) {
    if (unread <= 0) return {};
    return unread >= 10 ? QStringLiteral("9+") : QString::number(unread);
}
