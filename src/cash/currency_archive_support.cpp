/*
 * Turns archived rows back into sessions, orders and customers, and takes payments on archived
 * credit orders. A loader made by rowsOf fetches the rows, forEachSnapshot checks each one, and
 * the snapshot is parsed after the amounts held by the row itself have been laid over it. Totals
 * and per-customer views are then computed in memory from the parsed records. The payment is the
 * only write here: it reads the row afresh, then saves the row's amounts and its snapshot in one
 * batch.
 */
#include "cash/currency_archive_support.h"

#include "cash/currency_archive_keys.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/write_guard_service.h"
#include "ledger/ledger_batch.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace CurrencyArchiveSupport {

// The shop passed in is left unchanged. The id travels separately because fromJson takes it apart
// from the map.
Boutique boutiqueWithDevise(const Boutique& shop, const QString& currencyCode) {
    docdb::Map map = shop.toJson();
    map.remove(QStringLiteral("logo"));
    map.insert(QStringLiteral("devise"), currencyCode);
    return Boutique::fromJson(shop.id, map);
}

namespace {
// The strings and the database are taken by value so that they live in the coroutine across its
// suspension; guard is a reference and must outlive the read.
QCoro::Task<docdb::Array> readRows(docdb::Database db, WriteGuardService& guard, QString subcollection, QString archiveId) {
    QCoro::Task<docdb::QuerySnapshot> reading =
        getQueryOfflineSafe(guard, db.collection(CurrencyArchiveKeys::collection).doc(archiveId).collection(subcollection));
    const docdb::QuerySnapshot snap = co_await reading;
    docdb::Array out;
    // Only the document's map is kept, not its id, so readers find the id in a field of the row.
    for (const docdb::DocumentSnapshot& d : snap.docs()) out.push_back(d.data());
    co_return out;
}
}  // namespace

RowsLoader rowsOf(docdb::Database db, WriteGuardService& guard, QString subcollection) {
    // The loader keeps guard by reference, so it must not be called once the guard is gone.
    return [db, &guard, subcollection](QString archiveId) { return readRows(db, guard, subcollection, std::move(archiveId)); };
}

void forEachSnapshot(const docdb::Array& rows, const QString& idKey,
                     const std::function<void(const docdb::Map& row, const QString& id, const docdb::Map& snapshot)>& each) {
    for (const docdb::Value& row : rows) {
        // A row that is not a map gives a null snapshot here and so fails the same check as a row
        // without one.
        const docdb::Value snapshot = row.isMap() ? row.toMap().value(CurrencyArchiveKeys::snapshot) : docdb::Value();
        if (!snapshot.isMap()) throw records::RecordError(records::ErrorKeys::invalidField, CurrencyArchiveKeys::snapshot);
        const docdb::Map r = row.toMap();
        // Runs row by row, so rows before a damaged one have already been handed over when the
        // exception comes. The callers fill a local list, which the exception discards.
        each(r, records::textForm(r.value(idKey)).value_or(QString()), snapshot.toMap());
    }
}

std::vector<Caisse> caissesFromRows(const docdb::Array& rows, const platform::Clock& clock) {
    std::vector<Caisse> out;
    forEachSnapshot(rows, CurrencyArchiveKeys::caisseId, [&out, &clock](const docdb::Map&, const QString& id, const docdb::Map& snapshot) {
        out.push_back(Caisse::fromJson(id, snapshot, clock));
    });
    return out;
}

QCoro::Task<std::vector<Caisse>> loadCaisses(RowsLoader loader, QString archiveId, const platform::Clock& clock) {
    // The clock is captured by reference and used only after the rows have arrived, so it must
    // live until the task ends.
    return loadRows(std::move(loader), std::move(archiveId),
                    [&clock](const docdb::Array& rows) { return caissesFromRows(rows, clock); });
}

Commande commandeFromArchiveRow(const docdb::Map& row, const platform::Clock& clock) {
    Commande out;
    // Wrapping the row in a one-element array reuses the shared check: the callback runs once or
    // an exception leaves, so the blank order is never returned.
    forEachSnapshot(docdb::Array{row}, CurrencyArchiveKeys::commandeId,
                    [&out, &clock](const docdb::Map& r, const QString& id, const docdb::Map& snapshot) {
                        docdb::Map order = snapshot;
                        const docdb::Value credit = r.value(CurrencyArchiveKeys::credit);
                        if (!credit.isNull()) order.insert(CommandeKeys::credit, credit);
                        out = Commande::fromJson(id, order, clock);
                    });
    return out;
}

std::vector<Commande> commandesFromRows(const docdb::Array& rows, const platform::Clock& clock) {
    std::vector<Commande> out;
    out.reserve(rows.size());
    // An element that is not a map becomes an empty one, which has no snapshot and therefore
    // throws.
    for (const docdb::Value& row : rows) out.push_back(commandeFromArchiveRow(row.isMap() ? row.toMap() : docdb::Map(), clock));
    return out;
}

QCoro::Task<std::vector<Commande>> loadCommandes(RowsLoader loader, QString archiveId, const platform::Clock& clock) {
    return loadRows(std::move(loader), std::move(archiveId),
                    [&clock](const docdb::Array& rows) { return commandesFromRows(rows, clock); });
}

CommandeArchiveSummary summarizeCommandes(const std::vector<Commande>& orders) {
    CommandeArchiveSummary s;
    for (const Commande& c : orders) {
        ++s.count;
        if (c.reductionSource == CommandeKeys::sourceBonAchat) ++s.bonAchatCount;
        try {
            // The sum changes only after getBenefice has returned, so an exception leaves it as it
            // was.
            s.totalBenefice += c.getBenefice(&c.boutique);
        } catch (const std::exception&) {
            // only the profit of that order is unknown; its other figures still count
        }
        s.totalCredit += c.credit;
        s.totalEncaisse += c.montantPayeNet();
        s.totalFacture += c.montantTtcNet();
        s.totalReduction += c.reduction;
    }
    return s;
}

std::vector<Customer> customersFromRows(const docdb::Array& rows) {
    namespace A = CurrencyArchiveKeys;
    std::vector<Customer> out;
    forEachSnapshot(rows, A::clientId, [&out](const docdb::Map& row, const QString& id, const docdb::Map& snapshot) {
        docdb::Map customer = snapshot;
        // Zero is not null: a row with 0 turns a snapshot's 250 into 0.
        if (!row.value(A::bonAchat).isNull()) customer.insert(ClientKeys::carteReduction, row.value(A::bonAchat));
        if (!row.value(A::soldeCompte).isNull()) customer.insert(ClientKeys::soldeCompte, row.value(A::soldeCompte));
        out.push_back(Customer::fromJson(id, customer));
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
    // Credits of 500 and 0 plus a pro-forma owing 300 give 500.
    for (const Commande& c : orders)
        if (!c.proFormat && c.credit >= 1) f.remainingCredit += c.credit;
    for (const Customer& c : customers) {
        // Balances are summed whether or not accounts are on; comptesOn is passed on to the cards.
        f.soldes += c.soldeCompte;
        f.bons += c.carteReduction;
    }
    return CustomerStatCards::cards(f, comptesOn, devise);
}

std::vector<Commande> commandesForClient(const QString& clientId, const std::vector<Commande>& archived) {
    std::vector<Commande> out;
    for (const Commande& c : archived) {
        // Must come before the id test, which dereferences the client.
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
        // Credits of 400, 0 and 250 give a total of 650 over 2 orders.
        if (c.credit <= 0) continue;
        info.totalCredit += c.credit;
        ++info.commandesAvecCredit;
    }
    return info;
}

namespace {
CreditPaymentOutcome archivePaymentRefused(const char* key) { return {false, AppTranslations::tr(QString::fromLatin1(key))}; }

CreditPaymentOutcome archivePaymentFailed(const std::exception& e) {
    return {false, trParams(QStringLiteral("payment_processing_error"), {{QStringLiteral("error"), WriteGuardService::errorText(e)}})};
}
}  // namespace

QCoro::Task<CreditPaymentOutcome> processArchiveCreditPayment(CashDevice device, QString archiveId, QString orderId,
                                                              docdb::Map entry, qint64 amount, qint64 tip) {
    namespace K = CommandeKeys;
    namespace A = CurrencyArchiveKeys;
    // The user callback may be unset; that counts as nobody signed in and is refused below.
    const std::optional<Utilisateur> user = device.user ? device.user() : std::nullopt;
    if (!user || !user->can(UserAction::effectuerDesPaiements, device.permissions())) co_return archivePaymentRefused("access_denied");
    if (amount < 1) co_return archivePaymentRefused("invalid_amount");
    if (orderId.isEmpty() || archiveId.isEmpty()) co_return archivePaymentRefused("error");

    const docdb::DocumentReference ref =
        device.db.collection(A::collection).doc(archiveId).collection(A::ventesCredit).doc(orderId);
    docdb::Map row;
    try {
        QCoro::Task<docdb::DocumentSnapshot> reading = getDocOfflineSafe(device.guard, ref);
        const docdb::DocumentSnapshot snap = co_await reading;
        if (!snap.exists()) co_return archivePaymentRefused("error");
        row = snap.data();
    } catch (const std::exception& e) {
        co_return archivePaymentFailed(e);
    }
    // The stored row, not the screen's copy: another till may have paid since it was read.
    Commande stored;
    try {
        // Parsing lays the row's credit over the snapshot's, so the limit below is checked against
        // the row's figure.
        stored = commandeFromArchiveRow(row, device.clock);
    } catch (const std::exception&) {
        co_return archivePaymentRefused("error");
    }
    // With 500 owed, a payment of 500 passes and leaves 0, while 501 is refused.
    if (amount > stored.credit) co_return archivePaymentRefused("amount_exceeds_remaining");

    // With 200 paid and 500 owed, a payment of 300 gives 500 paid and 200 owed.
    const qint64 paid = stored.montantPayer + amount;
    const qint64 credit = stored.credit - amount;
    docdb::Array paiements = stored.paiements;
    paiements.push_back(entry);
    docdb::Array methodes;
    for (const QString& m : stored.methodes) methodes.push_back(m);
    // One entry is added for each payment, "" when the line names no method.
    methodes.push_back(records::textForm(entry.value(PaiementKeys::methode)).value_or(QString()));
    // Built on the stored map rather than on the parsed order, so fields the order type does not
    // read are kept. Parsing has already proved that the snapshot is a map.
    docdb::Map map = row.value(A::snapshot).toMap();
    map.insert(K::montantPayer, paid);
    map.insert(K::paiements, paiements);
    map.insert(K::methodes, methodes);
    map.insert(K::credit, credit);
    if (tip > 0) {
        // tip only decides whether the field is rewritten; the sum comes from the payment lines,
        // the new one included. Earlier tips of 50 and 20 with a new 30 give 100.
        qint64 tips = 0;
        for (const docdb::Value& p : paiements)
            if (p.isMap()) tips += Commande::parseMoneyField(p.toMap().value(PaiementKeys::pourboire));
        map.insert(K::pourboire, tips);
    }
    const docdb::Value total = map.value(K::montantTotal).isNull() ? map.value(K::montantTtc) : map.value(K::montantTotal);
    // Credit and paid amount go on the row as well as in the snapshot: the row's credit wins on
    // reading, so an old value there would undo the payment.
    const docdb::Map written{{A::commandeId, orderId}, {A::credit, credit}, {A::montantPayer, paid}, {A::montantTotal, total}, {A::snapshot, map}};

    CreditPaymentOutcome out{true, {}, credit, paid};
    try {
        // Parsed before the commit, so an order that cannot be read back stops the payment with
        // nothing written.
        out.order = Commande::fromJson(orderId, std::as_const(map), device.clock);  // never dates the map written
        LedgerBatch batch(device.db, QStringLiteral("currencyArchive.creditPayment"));
        // Merging keeps the row's fields that are not listed in written.
        batch.set(ref, written, docdb::SetOptions{true, std::nullopt});
        QCoro::Task<bool> committing = batch.commit(LedgerCommitter(device.guard));
        if (!co_await committing) co_return archivePaymentRefused("payment_error");
    } catch (const std::exception& e) {
        co_return archivePaymentFailed(e);
    }
    co_return out;
}

}  // namespace CurrencyArchiveSupport
