/*
 * Records how much of an order line has gone to the kitchen and works out what is left to print.
 * The printed quantity is not kept as one figure: it is the sum of the records that match the
 * order number and the line index. quantityToPrint subtracts that sum from the ordered quantity,
 * and markCuisineLinesAsPrinted adds a record of the difference.
 */
#include "printing/tickets/kitchen_ledger.h"

#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "docdb/database.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"
#include "orders/panier_keys.h"
#include "printing/tickets/kitchen_ledger_keys.h"

#include <QDebug>

namespace KitchenLedger {

namespace {

// Text that is not a whole number in range, such as "2.5", counts as 0 and adds nothing to the
// sum.
qint64 wholeFromText(const docdb::Value& v) {
    const QString text = records::textForm(v).value_or(QString());
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? n : 0;
}

}  // namespace

QCoro::Task<PrintedInfo> getLignePrintedInfo(docdb::Database db, WriteGuardService& guard, QString boutiqueId,
                                             QString numeroCommande, int ligneIndex) {
    PrintedInfo info;
    std::optional<docdb::Query> line;
    try {
        line = db.collection(collection)
                   .whereEqualTo(KitchenLedgerKeys::numeroCommande, numeroCommande)
                   .whereEqualTo(KitchenLedgerKeys::ligneIndex, ligneIndex);
    } catch (const std::exception& e) {
        qWarning().noquote() << "kitchen ledger: not read" << e.what();
        co_return info;
    }
    const auto add = [&](const docdb::DocumentSnapshot& doc) {
        info.printed = true;
        info.quantiteImprimee += wholeFromText(doc.data().value(KitchenLedgerKeys::quantite));
    };
    // Both reads at once: the shop's records, and those of a till's own store from before
    // records named their shop (a shared server holds none and may refuse the unnamed read).
    auto own = getQueryOfflineSafe(guard, line->whereEqualTo(boutiqueIdField, boutiqueId));
    auto unnamed = getQueryOfflineSafe(guard, *line);
    // A failure is remembered rather than returned at once: the second read is still awaited
    // before the result is decided.
    bool read = true;
    try {
        const docdb::QuerySnapshot snap = co_await own;
        for (const docdb::DocumentSnapshot& doc : snap.docs()) add(doc);
    } catch (const std::exception& e) {
        qWarning().noquote() << "kitchen ledger: not read" << e.what();
        read = false;
    }
    // A failure here is tolerated and the shop's own sum stands. The unnamed query also matches
    // records that name a shop, and these are skipped: the shop's own would count twice, and
    // another shop's do not belong in the sum.
    try {
        const docdb::QuerySnapshot snap = co_await unnamed;
        for (const docdb::DocumentSnapshot& doc : snap.docs())
            if (!doc.data().contains(boutiqueIdField)) add(doc);
    } catch (const std::exception& e) {
        qInfo().noquote() << "kitchen ledger: former records not read" << e.what();
    }
    // Without the shop's own records no partial sum is given out: the line counts as unprinted, so
    // quantityToPrint returns the full quantity.
    if (!read) co_return PrintedInfo();
    co_return info;
}

QCoro::Task<qint64> quantityToPrint(docdb::Database db, WriteGuardService& guard, QString boutiqueId, QString numeroCommande,
                                    int ligneIndex, qint64 quantite) {
    auto reading = getLignePrintedInfo(db, guard, boutiqueId, numeroCommande, ligneIndex);
    const PrintedInfo info = co_await reading;
    // Ordered 5 with records of 2 and 1 gives 2; ordered 2 after 3 were printed gives 0, not -1.
    co_return std::max<qint64>(0, quantite - info.quantiteImprimee);
}

QCoro::Task<void> markCuisineLinesAsPrinted(docdb::Database db, WriteGuardService& guard, platform::Clock& clock,
                                            Commande commande, std::optional<QSet<int>> lineIndices) {
    if (commande.id.isEmpty()) co_return;
    try {
        const qint64 now = clock.nowMs();
        std::vector<docdb::Map> prepared;
        // The position in the order becomes the record's ligneIndex, so skipped lines must still
        // be counted. Without lineIndices no line is filtered out by position.
        for (int i = 0; i < int(commande.lignes.size()); ++i) {
            if (lineIndices && !lineIndices->contains(i)) continue;
            const docdb::Value& lineValue = commande.lignes[size_t(i)];
            if (!lineValue.isMap()) continue;
            const docdb::Map& line = lineValue.toMap();
            const std::optional<docdb::Map> produit = records::optionalMap(line, CommandeKeys::produit);
            if (!produit || !records::isExactlyTrue(*produit, ProduitKeys::passageCuisine)) continue;
            const qint64 quantite = records::intOr(line, CommandeKeys::quantite, 0);
            auto counting = quantityToPrint(db, guard, commande.boutique.id, commande.numeroCommande, i, quantite);
            const qint64 fresh = co_await counting;
            if (fresh <= 0) continue;
            // quantite holds the new part alone, since the reads add records up: 5 ordered with 3
            // recorded stores 2, which brings the sum to 5.
            prepared.push_back(docdb::Map{
                {boutiqueIdField, commande.boutique.id},
                {KitchenLedgerKeys::numeroCommande, commande.numeroCommande},
                {KitchenLedgerKeys::ligneIndex, i},
                {KitchenLedgerKeys::produitId, records::textForm(produit->value(ProduitKeys::id)).value_or(QString())},
                {KitchenLedgerKeys::produitNom, records::textForm(produit->value(ProduitKeys::nom)).value_or(QString())},
                {KitchenLedgerKeys::quantite, fresh},
                {KitchenLedgerKeys::quantiteTotale, quantite},
                {KitchenLedgerKeys::note, records::textOr(*produit, PanierKeys::note, QString())},
                {KitchenLedgerKeys::printedAt, docdb::FieldValue::serverTimestamp()},
                {KitchenLedgerKeys::timestamp, QString::number(now)},
            });
        }
        // Adding starts after the last count, so an exception while counting leaves the ledger as
        // it was.
        const docdb::CollectionReference ledger = db.collection(collection);
        for (const docdb::Map& doc : prepared) guardedAdd(guard, ledger, doc);
    } catch (const std::exception& e) {
        qWarning().noquote() << "kitchen ledger: not recorded" << e.what();
    }
}

}  // namespace KitchenLedger
