#include "customers/client_statistiques.h"

#include "customers/customer_credit.h"
#include "foundation/offline_safe.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcClientStats, "dorvik.customers.stats")

QCoro::Task<qint64> remainingCredit(docdb::Database db, WriteGuardService& guard, QString shopId) {
    try {
        const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(guard, CustomerCredit::unpaidOrders(db, shopId));
        co_return CustomerCredit::sum(snap.docs()).info.totalCredit;
    } catch (const std::exception& e) {
        qCWarning(lcClientStats) << "remaining credit unread" << e.what();
        co_return 0;
    }
}
}  // namespace

namespace ClientStatistiques {

qint64 countOf(std::optional<qint64> aggregate, qint64 documentsRead) {
    if (!aggregate || (*aggregate == 0 && documentsRead > 0)) return documentsRead;
    return *aggregate;
}

QCoro::Task<Figures> load(CustomerDirectory directory, Boutique shop, std::optional<QString> search) {
    const docdb::Query customers = directory.paginate(shop, search);
    std::optional<qint64> aggregate;
    std::vector<docdb::AggregateField> count(1);
    if (auto a = co_await getFirestoreAggregateOnline(directory.guard(), customers, std::move(count))) aggregate = a->count();
    const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(directory.guard(), customers);
    Figures f;
    f.count = countOf(aggregate, qint64(snap.size()));
    // Each balance by the customer reader's rule; a customer it refuses adds nothing.
    for (const Customer& c : Customer::fromSnapshot(snap)) {
        f.soldes += c.soldeCompte;
        f.bons += c.carteReduction;
    }
    f.remainingCredit = co_await remainingCredit(directory.database(), directory.guard(), shop.id);
    co_return f;
}

std::vector<StatCardItem> cards(const Figures& figures, const Boutique& shop) {
    return CustomerStatCards::cards(figures, shop.compteClient, shop.devise);
}

}  // namespace ClientStatistiques
