/*
 * Decides what the product views show, as plain functions of a product, a Viewer and, for expiry,
 * a clock. Viewer::of() first condenses shop, user and roles into flags; the cell, card, list and
 * column rules then read those flags, so a view only has to draw the answer. The rules keep no
 * state of their own. Similar rules differ on purpose of display: the table cell gives one status
 * by priority, while cards and list items switch their lines on independently.
 */
#include "product_list/produit_list_rules.h"

#include "catalogue/produit_filters.h"
#include "foundation/app_translations.h"
#include "orders/boutique_pressing.h"
#include "roles/default_role_permissions.h"
#include "roles/user_action.h"

namespace ProduitListRules {

namespace F = ProduitFilters;

QStringList stockFilterOptions(const Boutique& shop) {
    QStringList keys{F::inStock, F::outOfStock, F::stockAlert, F::belowCriticalThreshold};
    if (!shop.isHospitality()) keys << F::stockSav;
    if (shop.suivrePeremption) keys << F::expiringSoon << F::expired;
    return keys;
}

// The first band whose limit lies above the width wins, so the bands must stay in ascending order.
// Limits are exclusive: 359 gives 2 columns at 0.72, 360 already takes the next band at 0.76, and
// 2560 or more falls through to 8 columns.
GridSize gridSize(double width) {
    struct Band {
        double below;
        GridSize size;
    };
    static const Band bands[] = {{360, {2, 0.72}},  {480, {2, 0.76}},  {600, {3, 0.74}},  {768, {4, 0.78}},
                                 {1024, {5, 0.80}}, {1366, {5, 0.84}}, {1920, {6, 0.86}}, {2560, {7, 0.88}}};
    for (const Band& b : bands)
        if (width < b.below) return b.size;
    return {8, 0.88};
}

// A missing user or a user without a role is not a cashier.
bool isCashier(const std::optional<Utilisateur>& user) { return user && user->role && *user->role == RoleNames::caissier; }

// The rights are those held when this is called. ProduitPageState::mayEdit and mayDelete ask the
// session again before acting, so canEdit and canDelete here do not follow a later change of role.
Viewer Viewer::of(const Boutique& shop, const std::optional<Utilisateur>& user, const RolePermissions& roles) {
    Viewer v;
    v.shop = shop;
    v.cashier = isCashier(user);
    v.pressing = BoutiquePressing::isPressingBoutique(shop);
    v.canEdit = user && user->can(UserAction::ajouterModifierDesProduits, roles);
    v.canDelete = user && user->can(UserAction::supprimerDesProduits, roles);
    return v;
}

bool isPressingService(const Produit& p, const Viewer& v) { return v.pressing && !p.suivreStock; }

// Ignores stock tracking and accepts a threshold of 0; callers that care about tracking test it
// themselves. With stock 0 and threshold 0 this is true, while keptBelowThreshold() is false.
bool atOrBelowThreshold(const Produit& p) { return p.seuilCritique && p.stock <= *p.seuilCritique; }

bool keptBelowThreshold(const Produit& p) {
    return p.suivreStock && p.seuilCritique && *p.seuilCritique > 0 && p.stock <= *p.seuilCritique;
}

// A cashier gets 6 columns with a flex total of 14, everyone else 9 with a total of 20. The sale
// value of the stock is hidden together with the purchase figures.
QList<ColumnSpec> tableColumns(const Viewer& v) {
    const Qt::Alignment start = Qt::AlignLeft, end = Qt::AlignRight, centre = Qt::AlignHCenter;
    QList<ColumnSpec> c{{Column::photo, trKey("photo"), 2, start},
                        {Column::name, trKey("name"), 3, start},
                        {Column::category, trKey("category"), 3, start},
                        {Column::salePrice, trKey("sale_price"), 2, end}};
    if (v.showPurchaseColumns()) c << ColumnSpec{Column::purchasePrice, trKey("purchase_price"), 2, end};
    c << ColumnSpec{Column::stock, trKey("stock"), 2, centre};
    if (v.showPurchaseColumns())
        c << ColumnSpec{Column::stockValuePurchase, trKey("stock_value_purchase"), 2, end}
          << ColumnSpec{Column::stockValueSale, trKey("stock_value_sale"), 2, end};
    c << ColumnSpec{Column::actions, trKey("actions"), 2, centre};
    return c;
}

namespace {
// The shop's switch comes first: with expiry tracking off there, a product's date has no effect on
// the stock cell.
bool expiredIn(const Produit& p, const Viewer& v, const platform::Clock& clock) {
    return v.shop.suivrePeremption && p.isPeremptionExpired(clock);
}
bool expiringIn(const Produit& p, const Viewer& v, const platform::Clock& clock) {
    return v.shop.suivrePeremption && p.isPeremptionExpiringSoon(clock);
}
}  // namespace

// The order of the tests is the priority. A pressing service is itself untracked, so it must be
// caught before the untracked case; expiry outranks an empty stock; and stock 0 with threshold 5
// reads as out of stock, not as the number 0.
StockCell stockCell(const Produit& p, const Viewer& v, const platform::Clock& clock) {
    using K = StockCell::Kind;
    if (isPressingService(p, v)) return {K::pressing, tr(QStringLiteral("pressing_article_service")), Tone::blueGrey, std::nullopt};
    // A count of 0 becomes none, so no after-sales line appears. Pressing services return earlier
    // and never carry one.
    const std::optional<qint64> sav = p.stockDefaut > 0 ? std::optional<qint64>(p.stockDefaut) : std::nullopt;
    if (expiredIn(p, v, clock)) return {K::expired, tr(QStringLiteral("expired")), Tone::red, sav};
    if (expiringIn(p, v, clock)) return {K::expiringSoon, tr(QStringLiteral("expiring_soon")), Tone::deepOrange, sav};
    // An untracked product's stored count means nothing: "0" would read as sold out.
    if (!p.suivreStock) return {K::notTracked, tr(QStringLiteral("stock_not_tracked")), Tone::blueGrey, sav};
    if (p.stock < 1) return {K::outOfStock, tr(QStringLiteral("out_of_stock")), Tone::red, sav};
    // The number stays visible and only its colour warns: stock 3 with threshold 5 shows "3" in
    // deep orange.
    if (atOrBelowThreshold(p)) return {K::threshold, QString::number(p.stock), Tone::deepOrange, sav};
    return {K::plain, QString::number(p.stock), Tone::none, sav};
}

// Needs three switches on: the shop's expiry tracking, the product's stock tracking and the
// product's own expiry tracking. The stock cell can show an expiry without stock tracking; the
// chip cannot.
std::optional<Badge> expiryChip(const Produit& p, const Viewer& v, const platform::Clock& clock) {
    if (!v.shop.suivrePeremption || !p.suivreStock || !p.suivrePeremption) return std::nullopt;
    const qint64 days = p.daysUntilPeremption(clock).value_or(0);
    const auto filled = [](const char* key, qint64 n) {
        return tr(QString::fromLatin1(key)).replace(QStringLiteral("{days}"), QString::number(n));
    };
    // The text takes a count without a sign, so -3 days is written as 3.
    if (p.isPeremptionExpired(clock)) return Badge{filled("expiry_alert_expired", qAbs(days)), Tone::red};
    if (p.isPeremptionExpiringSoon(clock)) return Badge{filled("expiry_alert_expiring_soon", days), Tone::deepOrange};
    return std::nullopt;
}

CardLines cardLines(const Produit& p, const Viewer& v) {
    CardLines l;
    const bool low = p.suivreStock && atOrBelowThreshold(p);
    l.price = p.prixVente >= 1;
    l.stock = p.suivreStock;
    l.stockRed = low;
    l.warningMark = low;
    l.afterSales = p.suivreStock && p.stockDefaut > 0;
    l.pressing = isPressingService(p, v);
    // Stricter than the table, which hides purchase columns from cashiers only: the card also
    // wants the right to edit, tracked stock and a price above 0.
    l.purchase = p.prixAchat > 0 && !v.cashier && p.suivreStock && v.canEdit;
    return l;
}

// Unlike cardLines(), the red and threshold flags are set for untracked products too, and the
// threshold flag also for a cashier, who gets no stock line.
ListLines listLines(const Produit& p, const Viewer& v) {
    ListLines l;
    l.stock = p.suivreStock && !v.cashier;
    l.stockRed = atOrBelowThreshold(p);
    l.afterSales = p.suivreStock && p.stockDefaut > 0;
    l.threshold = atOrBelowThreshold(p);
    return l;
}

// Does not test for a cashier: tableColumns() already leaves the column out.
std::optional<qint64> purchasePriceCell(const Produit& p, const Viewer& v) {
    if (isPressingService(p, v) || p.prixAchat < 1) return std::nullopt;
    return p.prixAchat;
}

// An unset purchase price gives none, but an empty stock gives a real 0. At 1500 a piece, 4 in
// stock make 6000.
std::optional<qint64> stockValuePurchase(const Produit& p) {
    if (!p.suivreStock || p.prixAchat <= 0) return std::nullopt;
    return p.prixAchat * p.stock;
}

// A sale price of 0 still gives 0 here, where the purchase value would give none.
std::optional<qint64> stockValueSale(const Produit& p) {
    if (!p.suivreStock) return std::nullopt;
    return p.stock * p.prixVente;
}

// Without a threshold the text is filled with 0.
QString criticalStockTooltip(const Produit& p) {
    return tr(QStringLiteral("critical_stock_alert"))
        .replace(QStringLiteral("{threshold}"), QString::number(p.seuilCritique.value_or(0)));
}

}  // namespace ProduitListRules
