#include "selling/restaurant_sale.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "orders/commande_keys.h"

#include <QLoggingCategory>

namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace {

Q_LOGGING_CATEGORY(lcRestaurantBatch, "dorvik.selling.restaurant")

QString saleLabel(const Map& commande) {
    QStringList names;
    for (const Value& v : commande.value(K::lignes).toArray())
        names << v.toMap().value(K::produit).toMap().value(K::nom).toString();
    return AppTranslations::tr(QStringLiteral("sale")) + QStringLiteral(": ") + names.join(QStringLiteral(", "));
}

}  // namespace

QCoro::Task<Map> RestaurantSale::commitBatch(bool stockMoves, Map map, std::optional<Commande> edited, qint64 total,
                                             QList<Panier> grouped, BatchOptions options) {
    const Boutique shop = shop_;
    const SaleWrite writer = saleWrite_(views_.commitBatch);
    const bool isEdit = edited && !edited->id.isEmpty();
    const QDateTime now = writer.clock().now();

    SaleDraft draft;
    draft.shop = shop;
    draft.lines = std::move(grouped);
    draft.movesStock = stockMoves;
    draft.unmoved = SaleDraft::Unmoved::Keeps;
    if (isEdit) {
        draft.edit = *edited;
        Map& own = draft.editFields;
        own.insert(K::numeroCommande, edited->numeroCommande);
        if (options.moveOrderToToday) {
            own.insert(CommandeKeys::dateCommandeOrigine, edited->dateCommande);
            own.insert(K::dateCommande, now);
            own.insert(K::dateOnly, Dates::dateTimeToInt(now));
        } else {
            own.insert(K::dateCommande, edited->dateCommande);
            own.insert(K::dateOnly, edited->dateOnly);
        }
        own.insert(K::ordre, edited->ordre);
        if (!edited->proFormat) own.insert(K::historique, edited->toJson());
    }
    // An open order posts no cash: what it was paid stays until it is paid in full.
    draft.paid = total;
    draft.cash.posts = stockMoves;
    draft.cash.at = now;
    const bool prior = options.moveOrderToToday || options.postCashOnOrderDate;
    const QString label = prior ? trParams(QStringLiteral("prior_order_payment_line"),
                                           {{QStringLiteral("number"), (isEdit ? edited->numeroCommande : map.value(K::numeroCommande).toString())}})
                                : saleLabel(map);
    draft.cash.description = [label](qint64) { return label; };
    if (isEdit && options.postCashOnOrderDate) {
        draft.cash.day = edited->dateCommande.date();
        if (edited->caissier.contains(K::id)) draft.cash.dayCashier = edited->caissier.value(K::id).toString();
    }
    draft.batchTag = batchTag;
    draft.order = std::move(map);

    // The kitchen is fed by the process's display service, not by this screen: a commit that
    // returns after the cashier left (the screen hidden or gone) must still reach it.
    const std::shared_ptr<DisplayServices> displays = displays_;
    SaleWrite::Questions none;
    QCoro::Task<std::optional<SaleWrite::Saved>> commit = writer.commit(std::move(draft), none);
    const std::optional<SaleWrite::Saved> saved = co_await commit;
    if (!saved)
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::FailedPrecondition), QStringLiteral("stock_batch_failed"),
                            AppTranslations::tr(QStringLiteral("stock_batch_failed")));

    // Only a committed order reaches the kitchen: a refused one must leave no ticket behind.
    try {
        displays->syncFromCommande(shop, Commande::fromJson(saved->orderId, saved->order));
    } catch (const std::exception& e) {
        qCWarning(lcRestaurantBatch) << "kitchen display not fed:" << e.what();
    }
    co_return saved->order;
}
