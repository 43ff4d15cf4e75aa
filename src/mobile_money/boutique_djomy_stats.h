#pragma once

#include "docdb/value.h"
#include "mobile_money/boutique_djomy_payment.h"
#include "mobile_money/boutique_djomy_payout.h"

#include <vector>

// A shop's mobile-money figures: counts and amounts of its payments by outcome, what its
// payouts took, and what is left to pay out.
struct BoutiqueDjomyStats {
    qint64 count = 0;
    qint64 successCount = 0;
    qint64 pendingCount = 0;
    qint64 failedCount = 0;
    double successAmount = 0;
    double pendingAmount = 0;
    double failedAmount = 0;
    double paidOut = 0;
    double availableAmount = 0;

    static BoutiqueDjomyStats fromJson(const docdb::Map& m);
    // The successful payments less every payout that holds or took money (by what it reserves),
    // never below 0. A payment without a status counts only in count.
    static BoutiqueDjomyStats fromPayments(const std::vector<BoutiqueDjomyPayment>& payments,
                                           const std::vector<BoutiqueDjomyPayout>& payouts = {});
    docdb::Map toJson() const;
};
