/*
 * Builds the strip from figures already computed: the customer count is shown as a plain number,
 * the other amounts go through one money formatter with the given currency.
 */
#include "orders/customer_stat_cards.h"

#include "docdb/value.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"

namespace CustomerStatCards {

std::vector<StatCardItem> cards(const Figures& figures, bool comptesOn, const QString& devise) {
    const auto money = [&](qint64 v) { return Money::moneyFormat(docdb::Value(v), devise); };
    const auto tr = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    std::vector<StatCardItem> out;
    out.push_back({tr("total_clients"), QString::number(figures.count), QStringLiteral("people"), 0xFF0B8E36});
    out.push_back({tr("remaining_credit"), money(figures.remainingCredit), QStringLiteral("credit_card"), 0xFFE65100});
    // Positions after this card shift: vouchers sit at index 3 with accounts on and at index 2
    // with them off.
    if (comptesOn)
        out.push_back({tr("compte_client_balance"), money(figures.soldes), QStringLiteral("account_balance_wallet"), 0xFF1565C0});
    out.push_back({tr("client_stat_vouchers"), money(figures.bons), QStringLiteral("local_offer"), 0xFF7C3AED});
    return out;
}

}  // namespace CustomerStatCards
