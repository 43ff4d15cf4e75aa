/*
 * Turns a product, its lots and its sale units into translated texts, colours and badges. The
 * functions keep no state: what they return depends on their arguments, the translations and, for
 * lots, the clock passed in. Missing values leave a tile or a text out rather than show a blank
 * figure.
 */
#include "stock/produit_detail_rules.h"

#include "catalogue/conditionnement_keys.h"
#include "catalogue/sale_unit_form.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"

namespace ProduitDetailRules {

namespace {
namespace U = ConditionnementKeys;

QString money(qint64 amount, const QString& devise) { return Money::moneyFormat(docdb::Value(amount), devise); }

QString textOf(const docdb::Value& v) { return records::textForm(v).value_or(QString()); }

// The order matters: zero or negative stock is red whatever the threshold. With a threshold of 5,
// a stock of 5 is orange and 6 is normal; without a threshold orange is never used.
QColor stockColor(const Produit& p) {
    if (p.stock <= 0) return Colors::red;
    if (p.seuilCritique && p.stock <= *p.seuilCritique) return Colors::orange;
    return Colors::normal;
}
}  // namespace

std::vector<Tile> tiles(const Produit& p, const QString& devise) {
    std::vector<Tile> out;
    if (p.prixVente > 0) out.push_back({trKey("sale_price_label"), money(p.prixVente, devise), Colors::green});
    // A product without stock tracking ends here, with its sale price as the only tile or with no
    // tile at all.
    if (!p.suivreStock) return out;
    if (p.prixAchat > 0) out.push_back({trKey("purchase_price_label"), money(p.prixAchat, devise), Colors::normal});
    out.push_back({trKey("stock_label"), QString::number(p.stock), stockColor(p)});
    if (p.stockDefaut > 0)
        out.push_back({trKey("stock_sav_label"), QString::number(p.stockDefaut), Colors::deepOrange});
    // The value tiles depend on the price, not on the stock: a price of 500 with 12 units shows
    // 6000, and with 0 units the tile still appears with 0.
    if (p.prixAchat > 0)
        out.push_back({trKey("stock_value_at_purchase"), money(p.prixAchat * p.stock, devise), Colors::normal});
    if (p.prixVente > 0)
        out.push_back({trKey("stock_value_at_sale"), money(p.prixVente * p.stock, devise), Colors::green});
    return out;
}

bool hasPicture(const Produit& p) {
    // The placeholder is recognised anywhere in the address, so a full path ending in that name
    // counts too.
    return !p.image.trimmed().isEmpty() && !p.image.contains(QStringLiteral("default.jpg"));
}

bool showsLots(const Boutique& b, const Produit& p) { return b.suivrePeremption && p.suivreStock && p.suivrePeremption; }

LotLine lotLine(const LotProduit::Lot& lot, const platform::Clock& clock) {
    LotLine l;
    l.numero = lot.numeroLot;
    l.days = lot.daysUntilExpiry(clock);
    l.expiryText = tr(QStringLiteral("expiry_date")) + QStringLiteral(": ") + lot.datePeremption;
    // Without a day count the text stops after the date, with no empty brackets.
    if (l.days)
        l.expiryText += QStringLiteral(" (") +
                        tr(QStringLiteral("days_until_expiry")).replace(QStringLiteral("{days}"), QString::number(*l.days)) +
                        QLatin1Char(')');
    // Expired is tested first, so a lot that also counts as expiring soon still gets the red
    // badge.
    if (lot.isExpired(clock)) {
        l.badge = LotLine::Badge::Expired;
        l.badgeText = tr(QStringLiteral("expired"));
        l.badgeColor = Colors::red;
    } else if (lot.isExpiringSoon(clock)) {
        l.badge = LotLine::Badge::ExpiringSoon;
        l.badgeText = tr(QStringLiteral("expiring_soon"));
        l.badgeColor = Colors::orange;
    } else {
        // The badge kind keeps its default, Date, and shows the stored date untranslated.
        l.badgeText = lot.datePeremption;
        l.badgeColor = Colors::green;
    }
    l.quantityText = tr(QStringLiteral("lot_qty")) + QStringLiteral(": ") + QString::number(lot.quantite);
    return l;
}

std::vector<UnitLine> unitLines(const Produit& p, const QString& devise) {
    std::vector<UnitLine> out;
    for (const docdb::Value& v : p.conditionnements) {
        // Entries that are not maps are skipped, so a position in the result can differ from the
        // position in the product's list. Use the line's id to name a unit.
        if (!v.isMap()) continue;
        const docdb::Map& u = v.toMap();
        UnitLine l;
        l.unit = u;
        l.id = textOf(u.value(U::id));
        l.nom = textOf(u.value(U::nom));
        l.quantityText = tr(QStringLiteral("quantity")) + QStringLiteral(": ") + textOf(u.value(U::quantite));
        // A quantity of 12 whose base unit is named "kg" ends in "12 kg"; without an embedded base
        // unit the number stands alone.
        if (const docdb::Value base = u.value(U::uniteBase); base.isMap())
            l.quantityText += QLatin1Char(' ') + textOf(base.toMap().value(U::nom));
        if (const docdb::Value price = u.value(U::prixVente); !price.isNull())
            l.priceText = tr(QStringLiteral("sale_price_label")) + QStringLiteral(": ") + Money::moneyFormat(price, devise);
        const docdb::Value gros = u.value(U::prixGros), seuil = u.value(U::seuilGros);
        // Both values are needed, since the text joins them as a price from a quantity.
        if (!gros.isNull() && !seuil.isNull())
            l.wholesaleText = tr(QStringLiteral("wholesale")) + QStringLiteral(": ") + textOf(gros) + QLatin1Char(' ') +
                              tr(QStringLiteral("from")) + QLatin1Char(' ') + textOf(seuil);
        out.push_back(std::move(l));
    }
    return out;
}

QStringList barcodes(const Produit& p) {
    QStringList out;
    for (const docdb::Value& v : p.codeBarres)
        if (const auto t = records::textForm(v)) out << *t;
    return out;
}

}  // namespace ProduitDetailRules
