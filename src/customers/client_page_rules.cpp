/*
 * Decides from plain values what the customer list shows: who passes a filter, how the credit chip
 * and reminder badge read, and where the orders sheet stands. A filter value that is not known
 * counts as no filter, both for its label and for the tests.
 */
#include "customers/client_page_rules.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "session/boutique.h"

#include <algorithm>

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

bool matches(const QString& filter, const Customer& customer, qint64 totalCredit, bool comptesOn) {
    // With customer accounts off nobody passes, whatever the balance.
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

bool smsCampaignReady(const Boutique& shop) { return shop.senderName.has_value(); }

OrdersSheet ordersSheet(const QSize& window, bool mobile) {
    const int w = window.width(), h = window.height();
    OrdersSheet s;
    if (mobile) {
        // At a height of 800 the sheet is 736 high and starts at 64.
        const int height = int(0.92 * h);
        s.rect = QRect(0, h - height, w, height);
        s.radius = 24;
        s.topCornersOnly = true;
        return s;
    }
    const bool wide = w >= 1200;
    const int side = wide ? 16 : 24;
    // The side margins win over the wanted minimum: at 900 wide, 792 is raised to 880, then cut to
    // the 852 the margins leave. At 1280, 1203 fits as it is.
    const int wanted = wide ? std::clamp(int(0.94 * w), 1200, 1800) : std::clamp(int(0.88 * w), 880, 1240);
    const int width = std::max(0, std::min(wanted, w - 2 * side));
    // Below a height of 400 the 40 of margin decides: 300 gives 260, not 270. The zero floor keeps
    // a tiny window from giving a negative size.
    const int height = std::max(0, std::min(int(0.90 * h), h - 40));
    s.rect = QRect((w - width) / 2, (h - height) / 2, width, height);
    return s;
}

}  // namespace ClientPageRules
