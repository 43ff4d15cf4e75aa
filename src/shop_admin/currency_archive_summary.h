#pragma once

#include "docdb/value.h"


// What a change of a shop's currency archives, in twelve whole totals: the amounts are in the
// old currency (inherited parts in the currency of the archive they came from). The warning
// shows it and the archive stores it as its "summary".
struct CurrencyArchiveSummary {
    qint64 commandesTotalCount = 0;
    qint64 ventesCreditCount = 0;
    qint64 totalCreditVentes = 0;
    qint64 clientsCreditCount = 0;
    qint64 clientsWithOrderCreditCount = 0;
    qint64 totalClientOrderCredit = 0;
    qint64 totalBonAchat = 0;
    qint64 totalSoldeCompte = 0;
    qint64 depensesCount = 0;
    qint64 totalDepenses = 0;
    qint64 caissesCount = 0;
    qint64 totalCaissesInitial = 0;

    // Each total read as a number truncated, 0 when absent; the order count falls back to the
    // credit orders' count (archives written before it existed).
    static CurrencyArchiveSummary fromJson(const docdb::Map& map);
    docdb::Map toJson() const;
    // Field by field; nothing is matched between the two sides.
    CurrencyArchiveSummary operator+(const CurrencyArchiveSummary& other) const;
    // Some figure above zero: a negative balance counts as nothing.
    bool hasData() const;

    friend bool operator==(const CurrencyArchiveSummary&, const CurrencyArchiveSummary&) = default;
};
