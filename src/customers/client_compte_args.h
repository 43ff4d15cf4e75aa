#pragma once

#include "orders/customer.h"
#include "session/boutique.h"

#include <QString>

#include <functional>

// The page of one customer's prepaid account, opened with Navigator::pushPage.
struct ClientCompteArgs {
    static inline const QString route = QStringLiteral("client_compte");
    Boutique boutique;
    Customer client;
    // Called with the customer holding the new balance, after each refresh and movement.
    std::function<void(const Customer&)> onUpdated;
};
