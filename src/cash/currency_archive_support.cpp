#include "cash/currency_archive_support.h"

#include "cash/currency_archive_keys.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "ledger/ledger_batch.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"

#include <algorithm>
#include <exception>

namespace CurrencyArchiveSupport {

Boutique boutiqueWithDevise(const Boutique& shop, const QString& currencyCode) {
    docdb::Map map = shop.toJson();
    map.remove(QStringLiteral("logo"));
    map.insert(QStringLiteral("devise"), currencyCode);
    return Boutique::fromJson(shop.id, map);
}

namespace {
QCoro::Task<docdb::Array> readRows(docdb::Database db, WriteGuardService& guard, QString subcollection, QString archiveId) {
    QCoro::Task<docdb::QuerySnapshot> reading =
        getQueryOfflineSafe(guard, db.collection(CurrencyArchiveKeys::collection).doc(archiveId).collection(subcollection));
    const docdb::QuerySnapshot snap = co_await reading;
    docdb::Array out;
    for (const docdb::DocumentSnapshot& d : snap.docs()) out.push_back(d.data());
    co_return out;
}
}  // namespace

RowsLoader rowsOf(docdb::Database db, WriteGuardService& guard, QString subcollection) {
    return [db, &guard, subcollection](QString archiveId) { return readRows(db, guard, subcollection, std::move(archiveId)); };
}

void forEachSnapshot(const docdb::Array& rows, const QString& idKey,
                     const std::function<void(const docdb::Map& row, const QString& id, const docdb::Map& snapshot)>& each) {
    for (const docdb::Value& row : rows) {
        if (!row.isMap()) continue;
        const docdb::Map r = row.toMap();
        const docdb::Value snapshot = r.value(QStringLiteral("snapshot"));
        if (!snapshot.isMap()) continue;
        each(r, records::textForm(r.value(idKey)).value_or(QString()), snapshot.toMap());
    }
}

std::vector<Caisse> caissesFromRows(const docdb::Array& rows, const platform::Clock& clock) {
    std::vector<Caisse> out;
    forEachSnapshot(rows, QStringLiteral("caisse_id"), [&out, &clock](const docdb::Map&, const QString& id, const docdb::Map& snapshot) {
        try {
            out.push_back(Caisse::fromJson(id, snapshot, clock));
        } catch (const std::exception&) {
            // a damaged row is left out rather than hiding the whole archive
        }
    });
    return out;
}

QCoro::Task<std::vector<Caisse>> loadCaisses(RowsLoader loader, QString archiveId, const platform::Clock& clock) {
    return loadRows(std::move(loader), std::move(archiveId),
                    [&clock](const docdb::Array& rows) { return caissesFromRows(rows, clock); });
}

std::vector<Commande> commandesFromRows(const docdb::Array& rows, const platform::Clock& clock) {
    std::vector<Commande> out;
    forEachSnapshot(rows, QStringLiteral("commande_id"), [&out, &clock](const docdb::Map& row, const QString& id,
                                                                       const docdb::Map& snapshot) {
        docdb::Map order = snapshot;
        if (row.contains(QStringLiteral("credit"))) order.insert(QStringLiteral("credit"), row.value(QStringLiteral("credit")));
        try {
            out.push_back(Commande::fromJson(id, order, clock));
        } catch (const std::exception&) {
            // as for the sessions: one damaged row does not hide the archive
        }
    });
    return out;
}

QCoro::Task<std::vector<Commande>> loadCommandes(RowsLoader loader, QString archiveId, const platform::Clock& clock) {
    return loadRows(std::move(loader), std::move(archiveId),
                    [&clock](const docdb::Array& rows) { return commandesFromRows(rows, clock); });
}

std::vector<Customer> customersFromRows(const docdb::Array& rows) {
    namespace A = CurrencyArchiveKeys;
    std::vector<Customer> out;
    forEachSnapshot(rows, A::clientId, [&out](const docdb::Map& row, const QString& id, const docdb::Map& snapshot) {
        docdb::Map customer = snapshot;
        if (row.contains(A::bonAchat)) customer.insert(ClientKeys::carteReduction, row.value(A::bonAchat));
        if (row.contains(A::soldeCompte)) customer.insert(ClientKeys::soldeCompte, row.value(A::soldeCompte));
        try {
            out.push_back(Customer::fromJson(id, customer));
        } catch (const std::exception&) {
            // as for the orders: one damaged row does not hide the archive
        }
    });
    return out;
}

QCoro::Task<std::vector<Customer>> loadClients(RowsLoader loader, QString archiveId) {
    return loadRows(std::move(loader), std::move(archiveId), &customersFromRows);
}

std::vector<StatCardItem> clientStats(const std::vector<Customer>& customers, const std::vector<Commande>& orders,
                                      bool comptesOn, const QString& devise) {
    CustomerStatCards::Figures f;
    f.count = qint64(customers.size());
    for (const Commande& c : orders)
        if (!c.proFormat && c.credit >= 1) f.remainingCredit += c.credit;
    for (const Customer& c : customers) {
        f.soldes += c.soldeCompte;
        f.bons += c.carteReduction;
    }
    return CustomerStatCards::cards(f, comptesOn, devise);
}

std::vector<Commande> commandesForClient(const QString& clientId, const std::vector<Commande>& archived) {
    std::vector<Commande> out;
    for (const Commande& c : archived) {
        if (c.proFormat || !c.client) continue;
        if (records::textForm(c.client->value(CommandeKeys::id)).value_or(QString()) != clientId) continue;
        out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Commande& a, const Commande& b) { return a.dateCommande > b.dateCommande; });
    return out;
}

CustomerCreditInfo creditInfoForClient(const QString& clientId, const std::vector<Commande>& archived) {
    CustomerCreditInfo info;
    for (const Commande& c : commandesForClient(clientId, archived)) {
        if (c.credit <= 0) continue;
        info.totalCredit += c.credit;
        ++info.commandesAvecCredit;
    }
    return info;
}

CreditPaymentOutcome processArchiveCreditPayment(const CashDevice& device, const QString& archiveId, Commande& order,
                                                 const docdb::Map& entry, qint64 amount, qint64 tip) {
    const docdb::Database& db = device.db;
    namespace K = CommandeKeys;
    if (amount > order.credit) return {false, AppTranslations::tr(QStringLiteral("amount_exceeds_remaining"))};
    if (order.id.isEmpty() || archiveId.isEmpty()) return {false, AppTranslations::tr(QStringLiteral("error"))};
    docdb::Map map = order.toJson();
    const qint64 paid = order.montantPayer + amount;
    const qint64 credit = order.credit - amount;
    docdb::Array paiements = order.paiements;
    paiements.push_back(entry);
    QStringList methodes = order.methodes;
    methodes << records::textForm(entry.value(PaiementKeys::methode)).value_or(QString());
    docdb::Array methodList;
    for (const QString& m : methodes) methodList.push_back(m);
    map.insert(K::montantPayer, paid);
    map.insert(K::paiements, paiements);
    map.insert(K::methodes, methodList);
    map.insert(K::credit, credit);
    if (tip > 0) {
        qint64 tips = 0;
        for (const docdb::Value& p : paiements)
            if (p.isMap()) tips += records::wholeNumber(p.toMap().value(PaiementKeys::pourboire));
        map.insert(K::pourboire, tips);
    }
    const docdb::Value total = map.value(K::montantTotal).isNull() ? map.value(K::montantTtc) : map.value(K::montantTotal);
    namespace A = CurrencyArchiveKeys;
    const docdb::Map row{{A::commandeId, order.id}, {K::credit, credit}, {K::montantPayer, paid}, {K::montantTotal, total}, {A::snapshot, map}};
    LedgerBatch batch(db, QStringLiteral("currencyArchive.creditPayment"));
    batch.set(db.collection(A::collection).doc(archiveId).collection(A::ventesCredit).doc(order.id), row,
              docdb::SetOptions{true, std::nullopt});
    batch.commitInBackground(LedgerCommitter(device.guard));
    order.montantPayer = paid;
    order.credit = credit;
    order.paiements = paiements;
    order.methodes = methodes;
    if (tip > 0) order.pourboire = map.value(K::pourboire).toInt();
    return {true, {}, credit, paid};
}

}  // namespace CurrencyArchiveSupport
