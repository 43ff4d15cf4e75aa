#include "customers/client_page_rules.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "session/boutique.h"

namespace ClientPageRules {

const QStringList& filters() {
    static const QStringList all{Filter::all, Filter::solde, Filter::credit, Filter::bon};
    return all;
}

QString filterLabelKey(const QString& filter) {
    if (filter == Filter::solde) return QStringLiteral("client_filter_with_balance");
    if (filter == Filter::credit) return QStringLiteral("client_filter_with_credit");
    if (filter == Filter::bon) return QStringLiteral("client_filter_with_voucher");
    return QStringLiteral("client_filter_all");
}

bool tableViewFrom(const docdb::Value& stored) { return !(stored.isString() && stored.toString() == QLatin1String("grid")); }

bool matches(const QString& filter, const Customer& customer, qint64 totalCredit, bool comptesOn) {
    if (filter == Filter::solde) return comptesOn && customer.soldeCompte > 0;
    if (filter == Filter::credit) return totalCredit > 0;
    if (filter == Filter::bon) return customer.carteReduction > 0;
    return true;
}

bool matchesWhileLoading(const QString& filter, const Customer& customer, bool comptesOn, bool tableRow) {
    if (filter == Filter::credit) return !tableRow;
    return matches(filter, customer, 0, comptesOn);
}

QString creditChip(const CustomerCreditInfo& info, const QString& currency) {
    const int n = info.commandesAvecCredit;
    return AppTranslations::tr(QStringLiteral("credit")) + QStringLiteral(": ") +
           Money::moneyFormat(docdb::Value(info.totalCredit), currency) + QStringLiteral(" (") + QString::number(n) +
           QLatin1Char(' ') + AppTranslations::tr(QStringLiteral("order")) + (n >= 2 ? QStringLiteral("s") : QString()) +
           QLatin1Char(')');
}

QString reminderBadge(int count) {
    if (count <= 0) return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

bool offersSmsCampaign(const Boutique& shop) { return shop.senderName.has_value(); }

}  // namespace ClientPageRules
