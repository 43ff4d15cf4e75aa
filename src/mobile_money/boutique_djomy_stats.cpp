/*
 * Builds a shop's figures in two ways: fromJson reads them from a map, fromPayments counts them
 * from lists of payments and payouts; toJson writes them under the keys fromJson reads. Counting
 * sorts the payments by upper-cased status, then takes what the payouts commit from the successful
 * total. Counted figures cover just the entries passed in, so a list cut at a limit gives figures
 * for that part alone.
 */
#include "mobile_money/boutique_djomy_stats.h"

#include "mobile_money/boutique_djomy_keys.h"
#include "mobile_money/boutique_djomy_values.h"

#include <QSet>

#include <algorithm>

namespace S = BoutiqueDjomyKeys::Stats;
namespace V = BoutiqueDjomyValues;

BoutiqueDjomyStats BoutiqueDjomyStats::fromJson(const docdb::Map& m) {
    BoutiqueDjomyStats s;
    // A figure that does not read becomes 0 and can't be told from a real zero afterwards.
    s.count = V::count(m.value(S::count));
    s.successCount = V::count(m.value(S::successCount));
    s.pendingCount = V::count(m.value(S::pendingCount));
    s.failedCount = V::count(m.value(S::failedCount));
    s.successAmount = V::amount(m.value(S::successAmount));
    s.pendingAmount = V::amount(m.value(S::pendingAmount));
    s.failedAmount = V::amount(m.value(S::failedAmount));
    s.paidOut = V::amount(m.value(S::paidOut));
    s.availableAmount = V::amount(m.value(S::availableAmount));
    return s;
}

BoutiqueDjomyStats BoutiqueDjomyStats::fromPayments(const std::vector<BoutiqueDjomyPayment>& payments,
                                                    const std::vector<BoutiqueDjomyPayout>& payouts) {
    // The payments' own grouping: a status the payouts know as pending (READY_TO_PROCESS) is a
    // failure here.
    static const QSet<QString> succeeded{QStringLiteral("SUCCESS"), QStringLiteral("CAPTURED"), QStringLiteral("COMPLETED")};
    static const QSet<QString> waiting{QStringLiteral("PENDING"), QStringLiteral("CREATED"), QStringLiteral("REDIRECTED"),
                                       QStringLiteral("PROCESSING")};
    // Payout statuses that hold or took money. A status outside this set, an unknown one included,
    // commits nothing and so leaves more to pay out.
    static const QSet<QString> committing{QStringLiteral("SUCCESS"),          QStringLiteral("COMPLETED"),
                                          QStringLiteral("CREATED"),          QStringLiteral("READY_TO_PROCESS"),
                                          QStringLiteral("PROCESSING"),       QStringLiteral("PARTIALLY_PROCESSED"),
                                          QStringLiteral("PENDING")};
    // Must stay within committing: the loop skips the other statuses first, so a word added here
    // alone would not reach paidOut.
    static const QSet<QString> paid{QStringLiteral("SUCCESS"), QStringLiteral("COMPLETED")};
    BoutiqueDjomyStats s;
    s.count = qint64(payments.size());
    for (const BoutiqueDjomyPayment& p : payments) {
        const QString status = p.status.toUpper();
        if (succeeded.contains(status)) {
            s.successAmount += p.amount;
            ++s.successCount;
        } else if (waiting.contains(status)) {
            s.pendingAmount += p.amount;
            ++s.pendingCount;
        } else if (!status.isEmpty()) {
            // An unknown word counts as a failure too. Payments with SUCCESS, FAILED and an empty
            // status give count 3, but one success and one failure.
            s.failedAmount += p.amount;
            ++s.failedCount;
        }
    }
    double committed = 0;
    for (const BoutiqueDjomyPayout& p : payouts) {
        const QString status = p.status.toUpper();
        if (!committing.contains(status)) continue;
        // A reserve above 0 replaces the amount: 1020 reserved for a payout of 1000 weighs 1020,
        // while a reserve of 0 or none weighs 1000.
        const double weight = p.reservedAmount && *p.reservedAmount > 0 ? *p.reservedAmount : p.amount;
        committed += weight;
        if (paid.contains(status)) s.paidOut += weight;
    }
    // Successes of 5000 with a PENDING payout of 2000 and a SUCCESS one of 1000 leave 2000, with
    // paidOut at 1000. Successes of 2500 would give -500, raised to 0.
    s.availableAmount = std::max(0.0, s.successAmount - committed);
    return s;
}

docdb::Map BoutiqueDjomyStats::toJson() const {
    docdb::Map m;
    m.insert(S::count, count);
    m.insert(S::successCount, successCount);
    m.insert(S::pendingCount, pendingCount);
    m.insert(S::failedCount, failedCount);
    m.insert(S::successAmount, V::amountValue(successAmount));
    m.insert(S::pendingAmount, V::amountValue(pendingAmount));
    m.insert(S::failedAmount, V::amountValue(failedAmount));
    m.insert(S::paidOut, V::amountValue(paidOut));
    m.insert(S::availableAmount, V::amountValue(availableAmount));
    return m;
}
