#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// Which new orders a user wants to hear of; stored in the user's "notification_prefs" and
// copied onto the user's push-token documents.
class OrderNotificationPrefs {
public:
    OrderNotificationPrefs() = default;
    OrderNotificationPrefs(bool ordersSite, bool ordersCaisse)
        : ordersSite_(ordersSite), ordersCaisse_(ordersCaisse) {}

    // Not a map: the defaults. Storefront orders are off only for the boolean false; till
    // orders are on only for the boolean true.
    static OrderNotificationPrefs fromJson(const docdb::Value& stored);
    docdb::Map toJson() const;
    docdb::Map toFcmFields() const;
    OrderNotificationPrefs copyWith(std::optional<bool> ordersSite = std::nullopt,
                                    std::optional<bool> ordersCaisse = std::nullopt) const;
    // Whether an order from this source should be announced; unknown sources count as
    // storefront orders.
    bool allowsSource(const QString& source) const;

    bool ordersSite() const { return ordersSite_; }
    bool ordersCaisse() const { return ordersCaisse_; }
    friend bool operator==(const OrderNotificationPrefs&, const OrderNotificationPrefs&) = default;

private:
    bool ordersSite_ = true;
    bool ordersCaisse_ = false;
};
