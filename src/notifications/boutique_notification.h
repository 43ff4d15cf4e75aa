#pragma once

#include "docdb/types.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One document of "boutique_notifications", written by the back end for each new order of a
// shop; the devices only read it and add their user to its readers.
struct BoutiqueNotification {
    QString id;
    QString boutiqueId;
    QString type;
    QString commandeId;
    QString numeroCommande;
    QString title;
    QString body;
    QString source;
    QStringList readUserIds;
    std::optional<QDateTime> createdAt;  // local time; none when not a stored timestamp

    // Lenient: texts take any stored value's text form, a document without data is empty.
    static BoutiqueNotification fromDoc(const docdb::DocumentSnapshot& doc);
    static BoutiqueNotification fromMap(const QString& id, const docdb::Map& map);
    bool isReadBy(const QString& userId) const { return readUserIds.contains(userId); }

    // The localised title and body (notification_l10n.h).
    QString localizedTitle() const;
    QString localizedBody() const;
};

// Newest first; an undated notification counts as the epoch and comes last.
std::vector<BoutiqueNotification> sortNotifications(std::vector<BoutiqueNotification> list);
int unreadCountForUser(const std::vector<BoutiqueNotification>& list, const QString& userId);
// The bell's badge: the count up to 9, "9+" from 10, empty for none.
QString badgeText(int unread);
