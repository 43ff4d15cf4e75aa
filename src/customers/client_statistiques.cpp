#include "customers/client_statistiques.h"

#include "customers/customer_credit.h"
#include "docdb/aggregates.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/client_keys.h"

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

// The shop's count and balances summed from the rows of its customers' index, no document
// loaded; none when the engine does not answer sums itself. A search's rows cannot carry sums
// (one row per search term), so a search reads its customers.
QCoro::Task<std::optional<ClientStatistiques::Figures>> figuresFromRows(const CustomerDirectory& directory, const Boutique& shop) {
    namespace C = ClientKeys;
    using F = docdb::AggregateField;
    const std::vector<F> fields{F{}, F{F::Kind::Sum, C::soldeCompte, {}}, F{F::Kind::Sum, C::carteReduction, {}}};
    auto reading = getFirestoreAggregateOnline(directory.guard(), directory.paginate(shop), fields, true);
    const std::optional<docdb::AggregateSnapshot> snap = co_await reading;
    if (!snap) co_return std::nullopt;
    ClientStatistiques::Figures f;
    f.count = snap->count();
    // Balances are stored whole; a sum made real by a fractional one is truncated once.
    f.soldes = records::wholeNumber(snap->get(docdb::aggregates::aliasOf(fields[1])));
    f.bons = records::wholeNumber(snap->get(docdb::aggregates::aliasOf(fields[2])));
    co_return f;
}
}  // namespace

namespace ClientStatistiques {

qint64 countOf(std::optional<qint64> aggregate, qint64 documentsRead) {
    if (!aggregate || (*aggregate == 0 && documentsRead > 0)) return documentsRead;
    return *aggregate;
}

QCoro::Task<Figures> load(CustomerDirectory directory, Boutique shop, std::optional<QString> search) {
    if (!search || search->isEmpty()) {
        if (std::optional<Figures> f = co_await figuresFromRows(directory, shop)) {
            f->remainingCredit = co_await remainingCredit(directory.database(), directory.guard(), shop.id);
            co_return *f;
        }
    }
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
