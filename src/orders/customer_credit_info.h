#pragma once

#include <QString>

// A customer's unpaid sale credit and the number of orders that carry it.
struct CustomerCreditInfo {
    qint64 totalCredit = 0;
    int commandesAvecCredit = 0;
    friend bool operator==(const CustomerCreditInfo&, const CustomerCreditInfo&) = default;
};
