/*
 * Turns a product query into the figures of a strip, asking first for a count aggregate and then,
 * if still needed, walking the products. load passes each page through Sums::add and hands the
 * totals to figures, which translates and formats them. Between reads it asks whether it was
 * superseded and then gives up with no figures.
 */
#include "product_list/produit_statistiques.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "catalogue/produit_walk.h"

namespace ProduitStatistiques {

void Sums::add(const Produit& p) {
    ++count;
    // The count above is already raised. For a tracked product with stock 4, sale price 500 and
    // purchase price 300, sale grows by 2000 and purchase by 1200.
    if (!p.suivreStock) return;
    sale += p.stock * p.prixVente;
    purchase += p.stock * p.prixAchat;
}

std::vector<ProduitFigure> figures(const Sums& sums, const Boutique& shop, bool countOnly) {
    const auto tr = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    const auto money = [&](qint64 v) { return Money::moneyFormat(docdb::Value(v), shop.devise); };
    std::vector<ProduitFigure> out{{tr("total_articles"), QString::number(sums.count), QStringLiteral("inventory_2")}};
    if (countOnly) return out;
    out.push_back({tr("total_sale_value"), money(sums.sale), QStringLiteral("payments")});
    out.push_back({tr("total_purchase_value"), money(sums.purchase), QStringLiteral("shopping_cart")});
    return out;
}

QCoro::Task<std::optional<std::vector<ProduitFigure>>> load(WriteGuardService& guard, Request r, std::function<bool()> superseded) {
    const auto gone = [&] { return superseded && superseded(); };
    // The aggregate counts the query's answer: no use when the list keeps only part of it.
    std::optional<qint64> aggregate;
    co_await ProduitWalk::giveWay(r.giveWay, gone);
    if (gone()) co_return std::nullopt;
    if (!r.kept) {
        auto counting = getFirestoreAggregateOnline(guard, r.query, {docdb::AggregateField{}});
        // No answer leaves aggregate unset, and the walk below then does the counting.
        if (auto a = co_await counting) aggregate = a->count();
    }
    if (gone()) co_return std::nullopt;
    if (aggregate && (r.cashier || r.pressing)) co_return figures(Sums{*aggregate, 0, 0}, r.shop, true);

    Sums sums;
    auto walking = ProduitWalk::walk(
        guard, r.query,
        [&](const std::vector<Produit>& page) {
            for (const Produit& p : page)
                if (!r.kept || r.kept(p)) sums.add(p);
        },
        gone, ProduitWalk::kBackgroundPageSize, r.giveWay);
    if (!co_await walking) co_return std::nullopt;
    // The aggregate replaces only the count; both values still come from the walk.
    if (aggregate) sums.count = *aggregate;
    // A pressing shop without an aggregate gets all three figures here.
    co_return figures(sums, r.shop, r.cashier);
}

}  // namespace ProduitStatistiques
