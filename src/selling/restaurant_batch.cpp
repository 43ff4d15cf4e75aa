/*
 * Saves a restaurant order, the stock it takes and the cash it brings through one write batch. For
 * an edit the stored order is read first, since what it already took and was paid decides the
 * stock and cash still to move. The order map is then completed, stock and cash are queued, and
 * the batch is committed. A refusal throws before the kitchen display is fed, and the completed
 * map is returned with the order's id.
 */
#include "selling/selling_controller.h"

#include "cash/caisse.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "foundation/search_terms.h"
#include "orders/commande_keys.h"
#include "selling/selling_neighbours.h"
#include "session/utilisateur.h"
#include "stock/sale_stock.h"
#include "stock/stock_write.h"

#include <QLoggingCategory>

namespace K = CommandeKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

Q_LOGGING_CATEGORY(lcRestaurantBatch, "dorvik.selling.restaurant")

const QString kStockApplied = QStringLiteral("stock_applied");
const QString kStockAppliedQtys = QStringLiteral("stock_applied_qtys");
const QString kStockAppliedAt = QStringLiteral("stock_applied_at");
const QString kDateCommandeOrigine = QStringLiteral("date_commande_origine");

dorvik::Error refusal(const QString& key, const QString& text) {
    return dorvik::Error(QString::fromLatin1(dorvik::Code::FailedPrecondition), key, text);
}

// Names the cash entry after what was sold: lines for Pizza and Cola give the translated word for
// a sale followed by ": Pizza, Cola".
QString saleLabel(const Map& commande) {
    QStringList names;
    for (const Value& v : commande.value(K::lignes).toArray())
        names << v.toMap().value(K::produit).toMap().value(K::nom).toString();
    return AppTranslations::tr(QStringLiteral("sale")) + QStringLiteral(": ") + names.join(QStringLiteral(", "));
}

}  // namespace

QCoro::Task<Map> SellingController::commitVenteRestaurantBatch(bool stockMoves, Map map, std::optional<Commande> edited,
                                                               qint64 total, QList<Panier> grouped, BatchOptions options) {
    const Boutique shop = args_.boutique;
    docdb::Database db = docdb::Database::instance();
    docdb::WriteBatch batch = db.batch();
    // An order passed without an id counts as new: it gets a fresh document and none of its
    // earlier quantities or payments are taken into account.
    const bool isEdit = edited && !edited->id.isEmpty();
    const docdb::DocumentReference ref =
        isEdit ? db.collection(K::collection).doc(edited->id) : db.collection(K::collection).doc();
    const QDateTime now = platform::clock().now();

    QuantiteMap oldQtys;
    qint64 paid = 0;
    if (isEdit) {
        // The stored order is preferred to the one the screen holds, because it may have changed
        // since the screen opened it; quantities and payment must be compared with what was really
        // recorded.
        const docdb::DocumentSnapshot stored = co_await getDocOfflineSafe(ref);
        if (stored.exists() && !stored.data().isEmpty()) {
            oldQtys = StockWrite::soldQtysFromCommandeData(stored.data());
            paid = StockWrite::parseQty(stored.data().value(K::montantPayer));
            Commande::preserveStorefrontFields(stored.data(), map);
        } else {
            // With no stored data to read, the order held by the screen stands in for all three:
            // quantities taken, amount paid and storefront fields.
            oldQtys = StockWrite::soldQtysFromLignes(edited->lignes);
            paid = edited->montantPayer;
            Commande::preserveStorefrontFields(edited->toJson(), map);
        }
        // An edit keeps its number whatever the incoming map carried. This must come before the
        // search terms below, which are built from the number.
        map.insert(K::numeroCommande, edited->numeroCommande);
        // The moment and its whole-day number are written together in both branches, so that a
        // search by either finds the order on the same day. A moved order also keeps its first
        // date under its own key.
        if (options.moveOrderToToday) {
            map.insert(kDateCommandeOrigine, edited->dateCommande);
            map.insert(K::dateCommande, now);
            map.insert(K::dateOnly, Dates::dateTimeToInt(now));
        } else {
            map.insert(K::dateCommande, edited->dateCommande);
            map.insert(K::dateOnly, edited->dateOnly);
        }
        map.insert(K::ordre, edited->ordre);
        // The version before the edit is kept inside the order, except for a pro-forma, which
        // leaves no such trace.
        if (!edited->proFormat) map.insert(K::historique, edited->toJson());
    }

    if (const auto user = Utilisateur::auth()) map.insert(K::utilisateur, user->toJson());
    Array terms;
    for (const QString& t : SearchTerms::setSearchParam(map.value(K::numeroCommande).toString(), true)) terms.push_back(t);
    map.insert(K::searchTerme, terms);
    // Set only when absent, so a value the map already carries is kept.
    if (!map.contains(K::trashed)) map.insert(K::trashed, false);

    // Stays empty when stock does not move. Otherwise it holds the tracked products with a
    // positive quantity, by product id.
    QuantiteMap newQtys;
    if (stockMoves) {
        for (const Panier& line : grouped) {
            const QString pid = line.produit.value(K::id).toString();
            bool suivre = false;
            // A product copy that does not read counts as untracked: the line is still sold, but
            // takes no stock.
            try {
                suivre = Produit::fromJson(pid, line.produit).suivreStock;
            } catch (const std::exception&) {
                suivre = false;
            }
            if (suivre && line.quantite > 0) StockWrite::addQuantite(newQtys, pid, line.quantite);
        }
    }
    // An edit that already took payments or stock stays an order that affected stock, so a
    // later trash or edit gives back what it took.
    const bool holdsApplied = isEdit && (paid > 0 || !oldQtys.empty());
    map.insert(K::affecterStock, stockMoves || holdsApplied);
    // When stock does not move, an edit carries the earlier quantities forward. With 2 of product
    // A taken before, the order still says stock was applied and still lists A: 2; a new order
    // would say false and list nothing.
    map.insert(kStockApplied, stockMoves ? !newQtys.empty() : (isEdit ? !oldQtys.empty() : false));
    map.insert(kStockAppliedQtys, quantitesToMap(stockMoves ? newQtys : (isEdit ? oldQtys : QuantiteMap{})));
    map.insert(kStockAppliedAt, docdb::FieldValue::serverTimestamp());
    Commande::enrichDataWithDenormalizedStats(map, &shop);

    if (isEdit) batch.set(ref, map, docdb::SetOptions{true, std::nullopt});
    else batch.set(ref, map);

    // Both the new and the earlier quantities are passed, since an edit has to account for what
    // the order took before. It joins the same batch as the order.
    if (stockMoves) {
        QCoro::Task<void> stock = StockWrite::queueSaleStock(batch, shop.id, shop.suivrePeremption, grouped, newQtys, oldQtys, db);
        co_await stock;
    }

    const QString orderId = ref.id();
    // A new order posts its full total, an edit only the difference. With 5000 already paid, a new
    // total of 12000 posts 7000, a total of 4000 posts -1000, and 5000 posts nothing. Without
    // stock movement no cash is posted.
    const qint64 cash = !stockMoves ? 0 : (isEdit ? total - paid : total);
    if (cash != 0) {
        const bool prior = options.moveOrderToToday || options.postCashOnOrderDate;
        const QString label =
            prior ? trParams(QStringLiteral("prior_order_payment_line"),
                             {{QStringLiteral("number"), map.value(K::numeroCommande).toString()}})
                  : saleLabel(map);
        // The entry's id is derived from the order: an edit adds its new total, so edits to 7000
        // and to 9000 get different ids, while a new order has a single main entry.
        const QString txId = isEdit ? QStringLiteral("edit_%1_%2").arg(orderId).arg(total)
                                    : QStringLiteral("sale_%1_main").arg(orderId);
        // Cash goes to the current register unless an edit asks for the order's own date; a new
        // order takes this branch even with that option set. The open check runs first, and a
        // refusal throws before the commit, so the queued order and stock are not sent.
        if (!options.postCashOnOrderDate || !isEdit) {
            if (!Caisse::assertOpenForSale(shop) || !Caisse::queueTransactionInBatch(cash, batch, txId, label, {}, now))
                throw refusal(QStringLiteral("cash_must_open_to_sell"), AppTranslations::tr(QStringLiteral("cash_must_open_to_sell")));
        } else {
            // The order's own cashier goes with the entry for that day's register, or none when
            // the order holds no cashier id.
            const std::optional<QString> cashier = edited->caissier.contains(K::id)
                                                       ? std::optional<QString>(edited->caissier.value(K::id).toString())
                                                       : std::nullopt;
            const bool queued = co_await Caisse::queueTransactionForDateInBatch(cash, batch, shop, edited->dateCommande.date(),
                                                                               now, txId, label, cashier);
            if (!queued)
                throw refusal(QStringLiteral("register_not_found_message"),
                              trParams(QStringLiteral("register_not_found_message"),
                                       {{QStringLiteral("date"), Dates::dateFormat(Caisse::isoText(edited->dateCommande))}}));
        }
    }

    // The caller learns here the id of a new order, which was made in this function.
    map.insert(K::id, orderId);
    // The kitchen is fed by the process's display service, not by this screen: a commit that
    // returns after the cashier left (this controller hidden or gone) must still reach it.
    const std::shared_ptr<DisplayServices> displays = SellingServices::sharedDisplays();
    QCoro::Task<bool> commit = hooks_.commitBatch(std::move(batch), restaurantBatchTag);
    const bool committed = co_await commit;
    if (!committed)
        throw refusal(QStringLiteral("stock_batch_failed"), AppTranslations::tr(QStringLiteral("stock_batch_failed")));

    // Only a committed order reaches the kitchen: a refused one must leave no ticket behind.
    try {
        displays->syncFromCommande(shop, Commande::fromJson(orderId, map));
    } catch (const std::exception& e) {
        qCWarning(lcRestaurantBatch) << "kitchen display not fed:" << e.what();
    }
    co_return map;
}
