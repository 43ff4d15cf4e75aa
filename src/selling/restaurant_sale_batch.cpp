#include "selling/restaurant_sale.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "orders/commande_keys.h"

#include <QLoggingCategory>

namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace {

Q_LOGGING_CATEGORY(lcRestaurantBatch, "dorvik.selling.restaurant")

QString saleLabel(const SaleDraft& order) {
    QStringList names;
    for (const SaleDraft::Line& l : order.items) names << l.produit.value(K::nom).toString();
    return AppTranslations::tr(QStringLiteral("sale")) + QStringLiteral(": ") + names.join(QStringLiteral(", "));
}

}  // namespace

QCoro::Task<Map> RestaurantSale::commitBatch(bool stockMoves, SaleDraft draft, std::optional<Commande> edited,
                                             BatchOptions options) {
    const Boutique shop = shop_;
    const SaleWrite writer = saleWrite_(views_.commitBatch);
    const bool isEdit = edited && !edited->id.isEmpty();
    const QDateTime now = writer.clock().now();

    draft.movesStock = stockMoves;
    draft.unmoved = SaleDraft::Unmoved::Keeps;
    if (isEdit) {
        // The edited order keeps its number, rank and day, unless it is moved to today.
        draft.edit = *edited;
        draft.numero = edited->numeroCommande;
        draft.ordre = edited->ordre;
        draft.date = options.moveOrderToToday ? now : edited->dateCommande;
        if (options.moveOrderToToday) draft.movedFrom = edited->dateCommande;
    }
    // An open order posts no cash: what it was paid stays until it is paid in full.
    draft.cash.posts = stockMoves;
    draft.cash.at = now;
    const bool prior = options.moveOrderToToday || options.postCashOnOrderDate;
    const QString label =
        prior ? trParams(QStringLiteral("prior_order_payment_line"), {{QStringLiteral("number"), draft.numero}}) : saleLabel(draft);
    draft.cash.description = [label](qint64) { return label; };
    if (isEdit && options.postCashOnOrderDate) {
        draft.cash.day = edited->dateCommande.date();
        if (edited->caissier.contains(K::id)) draft.cash.dayCashier = edited->caissier.value(K::id).toString();
    }
    draft.batchTag = batchTag;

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
        displays->syncFromCommande(shop, Commande::fromJson(saved->orderId, saved->order, writer.clock()));
    } catch (const std::exception& e) {
        qCWarning(lcRestaurantBatch) << "kitchen display not fed:" << e.what();
    }
    co_return saved->order;
}
