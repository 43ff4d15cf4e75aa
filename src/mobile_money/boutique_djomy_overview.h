#pragma once

#include "docdb/value.h"
#include "mobile_money/boutique_djomy_payment.h"
#include "mobile_money/boutique_djomy_payout.h"
#include "mobile_money/boutique_djomy_stats.h"

#include <QString>

#include <optional>
#include <vector>

// What a shop's screens know of its mobile money: the back end's overview, or one built on the
// device from the two ledgers when the back end gives none.
struct BoutiqueDjomyOverview {
    QString boutiqueId;
    QString boutiqueNom;
    QString devise;
    QString credentialsSource;  // "boutique", "global" or "none"
    bool canPayout = false;
    bool liveSync = false;
    std::optional<QString> payoutBlockedReason;
    BoutiqueDjomyStats stats;
    std::vector<BoutiqueDjomyPayment> payments;
    std::vector<BoutiqueDjomyPayout> payouts;

    static BoutiqueDjomyOverview fromJson(const docdb::Map& m);
    docdb::Map toJson() const;

    // The overview of a shop the back end could not be asked about: payouts left to the back
    // end to refuse, figures from the ledgers.
    static BoutiqueDjomyOverview local(const QString& boutiqueId, const QString& boutiqueNom, const QString& devise,
                                       std::vector<BoutiqueDjomyPayment> payments,
                                       std::vector<BoutiqueDjomyPayout> payouts = {});

    // The ledger's payments and their figures in place of an empty list from the back end.
    BoutiqueDjomyOverview withLedger(const std::vector<BoutiqueDjomyPayment>& ledger) const;
    // The figures recomputed on the lists (the back end's, else the ledgers'), the amount left
    // to pay out being the back end's when it sent payments and says less.
    BoutiqueDjomyOverview limitedToSuccessfulBalance(const std::vector<BoutiqueDjomyPayment>& ledgerPayments,
                                                     const std::vector<BoutiqueDjomyPayout>& ledgerPayouts) const;
};
