/*
 * Turns stored packagings and typed text into the values a purchase-order line works with. Bad
 * input does not throw here: sizes fall back to 1, and quantities and prices to 0, so callers must
 * read 0 as no usable entry.
 */
#include "purchase_orders/bon_commande_form_lines.h"

#include "catalogue/conditionnement_keys.h"
#include "foundation/money.h"
#include "foundation/money_field.h"
#include "orders/panier.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace BonCommandeFormLines {

namespace CK = ConditionnementKeys;

namespace {
QString bcfNumberText(const docdb::Value& v) {
    if (v.isNumber()) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}
}  // namespace

// Without a base unit the packaging counts as a single unit.
qint64 packagingSize(const docdb::Map& conditionnement) {
    if (!conditionnement.value(CK::uniteBase).isMap()) return 1;
    // The stored size of a damaged packaging ("0", "-3" in text) must not take units away.
    return std::max<qint64>(1, Panier::unitesParConditionnement(conditionnement));
}

std::vector<Packaging> packagingsOf(const Produit& produit) {
    std::vector<Packaging> out;
    for (const docdb::Value& v : produit.conditionnements) {
        if (!v.isMap()) continue;
        const docdb::Map c = v.toMap();
        Packaging p;
        p.nom = c.value(CK::nom).toString();
        p.size = packagingSize(c);
        p.hasBaseUnit = c.value(CK::uniteBase).isMap();
        p.label = p.nom;
        // A quantity of 12 and a base unit named "Bottle" turn "Case" into "Case (12 × Bottle)".
        if (p.hasBaseUnit)
            p.label += QStringLiteral(" (%1 × %2)").arg(bcfNumberText(c.value(CK::quantite)), c.value(CK::uniteBase).toMap().value(CK::nom).toString());
        out.push_back(std::move(p));
    }
    return out;
}

QString packagingKey(const QString& produitId, const QString& nom) { return produitId + QLatin1Char('_') + nom; }

// "12" gives 12; "", "2.5", "-3" and a number too big for qint64 all give 0.
qint64 wholeNumber(const QString& text) {
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}

// Reads the text as an amount in major units and converts it to the stored form for devise, halves
// rounding away from zero. Unreadable, infinite, zero and negative amounts give 0.
qint64 priceOfText(const QString& text, const QString& devise) {
    const std::optional<docdb::Value> major = Money::parseTaux(docdb::Value(text));
    if (!major) return 0;
    const double amount = major->toDouble();
    if (!std::isfinite(amount) || amount <= 0) return 0;
    try {
        return Money::montantMajeurToStored(amount, devise, Money::Rounding::HalfAwayFromZero);
    } catch (const std::domain_error&) {
        return 0;  // beyond any amount the store keeps
    }
}

QString priceText(qint64 stored, const QString& devise) { return MoneyField::textOfStored(stored, MoneyField::decimalsOf(devise)); }

}  // namespace BonCommandeFormLines
