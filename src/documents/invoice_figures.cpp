/*
 * Works out the money figures and texts an invoice or payment receipt prints.
 * InvoiceFigures::compute() gathers paid, remaining and refunded amounts from an order, or from
 * one of its payments, and takes the tax rate text from InvoiceRules. The other rules stand alone:
 * quantity and unit price of a line, and an amount written in words. Amounts are integers in
 * stored units, and line fields that are required but missing or malformed raise a RecordError
 * instead of counting as 0.
 */
#include "documents/invoice_figures.h"

#include "catalogue/conditionnement_keys.h"
#include "catalogue/produit_keys.h"
#include "foundation/money.h"
#include "foundation/percent_text.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"
#include "pdf/numbers_to_letters.h"
#include "sale/paiement_page_rules.h"
#include "sale/payment_helpers.h"

#include <QStringList>

#include <cmath>

namespace {
// A whole number as stored (an integer, or a real without a fraction); absent when missing.
std::optional<qint64> whole(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isNull()) return std::nullopt;
    if (v.isInt()) return v.toInt();
    // A real passes only if it has no fraction and is below 9e15, where a double still holds whole
    // numbers exactly: 12.0 gives 12, while 12.5 or a string ends in the invalidField error.
    if (v.isDouble() && std::isfinite(v.toDouble()) && std::trunc(v.toDouble()) == v.toDouble() &&
        std::abs(v.toDouble()) < 9e15)
        return qint64(v.toDouble());
    throw records::RecordError(records::ErrorKeys::invalidField, key);
}

// Missing and null values give missingField; a value of the wrong kind has already thrown
// invalidField in whole().
qint64 required(const docdb::Map& map, const QString& key) {
    if (const auto v = whole(map, key)) return *v;
    throw records::RecordError(records::ErrorKeys::missingField, key);
}

docdb::Map mapAt(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isMap() ? v.toMap() : docdb::Map();
}
}  // namespace

namespace InvoiceRules {

qint64 quantity(const docdb::Map& line) { return required(line, CommandeKeys::quantite); }

// Wholesale ignores quantity and thresholds: the packaging's prixGros comes first, then the
// product's, then prixVente. Otherwise prixVente applies until a threshold is reached. With
// prixVente 1000, prixGros 900 and seuilGros 10, a quantity of 9 is priced 1000 and a quantity of
// 10 is priced 900.
qint64 unitPrice(const docdb::Map& line, bool wholesale) {
    const docdb::Map product = mapAt(line, CommandeKeys::produit);
    const docdb::Value unitValue = line.value(CommandeKeys::conditionnement);
    const bool hasUnit = unitValue.isMap();
    const docdb::Map unit = hasUnit ? unitValue.toMap() : docdb::Map();
    if (wholesale) {
        if (hasUnit)
            if (const auto p = whole(unit, ConditionnementKeys::prixGros)) return *p;
        if (const auto p = whole(product, ProduitKeys::prixGros)) return *p;
        return required(product, ProduitKeys::prixVente);
    }
    const qint64 q = quantity(line);
    qint64 price = required(product, ProduitKeys::prixVente);
    const auto productGros = whole(product, ProduitKeys::prixGros);
    const auto productSeuil = whole(product, ProduitKeys::seuilGros);
    if (productGros && productSeuil && q >= *productSeuil) price = *productGros;
    // Checked after the product's tier so that the packaging's tier wins when both are reached. A
    // tier needs both its price and its threshold to count.
    if (hasUnit) {
        const auto unitGros = whole(unit, ConditionnementKeys::prixGros);
        const auto unitSeuil = whole(unit, ConditionnementKeys::seuilGros);
        if (unitGros && unitSeuil && q >= *unitSeuil) price = *unitGros;
    }
    return price;
}

// A free-form order shows the distinct positive rates of its lines, in order of first appearance
// and joined by " / ". If no line has one, or the order is not free-form, the shop's rate is
// shown.
QString rateText(const Commande& commande, const Boutique& shop) {
    if (commande.freeForm) {
        QStringList rates;
        for (const docdb::Value& l : commande.lignes) {
            const docdb::Value tva = mapAt(l.toMap(), CommandeKeys::produit).value(ProduitKeys::tva);
            if (!tva.isNumber() || tva.toDouble() <= 0) continue;
            // Line rates are percentages, so 20 becomes 0.2 before tauxPercent(), which takes
            // shop.tva as it stands.
            const QString text = Money::formatPercentNumber(PaiementPageRules::tauxPercent(tva.toDouble() / 100.0), 2);
            // Compares the formatted texts, so rates that print alike appear once.
            if (!rates.contains(text)) rates << text;
        }
        if (!rates.isEmpty()) return rates.join(QStringLiteral(" / "));
    }
    return Money::formatPercentNumber(PaiementPageRules::tauxPercent(shop.tva), 2);
}

namespace {
struct CurrencyWords {
    const char* code;
    const char* frOne;
    const char* frMany;
    const char* frCent;
    const char* frCents;
    const char* enOne;
    const char* enMany;
    const char* enCent;
    const char* enCents;
};

// The names of the currencies kept in cents; any other currency is written by its code.
const CurrencyWords* currencyWords(const QString& code) {
    static const CurrencyWords table[] = {
        {"EUR", "euro", "euros", "centime", "centimes", "euro", "euros", "cent", "cents"},
        {"USD", "dollar", "dollars", "cent", "cents", "dollar", "dollars", "cent", "cents"},
        {"CAD", "dollar canadien", "dollars canadiens", "cent", "cents", "Canadian dollar", "Canadian dollars", "cent", "cents"},
        {"AUD", "dollar australien", "dollars australiens", "cent", "cents", "Australian dollar", "Australian dollars", "cent",
         "cents"},
        {"CHF", "franc suisse", "francs suisses", "centime", "centimes", "Swiss franc", "Swiss francs", "centime", "centimes"},
        {"GBP", "livre sterling", "livres sterling", "penny", "pence", "pound", "pounds", "penny", "pence"},
    };
    // The match is exact, case included. Without a match the caller gets nullptr and has to write
    // the currency code itself.
    for (const CurrencyWords& w : table)
        if (code == QLatin1String(w.code)) return &w;
    return nullptr;
}
}  // namespace

QString amountInWords(qint64 amount, const QString& currency, const QString& language) {
    // The separator is a static setting of NumbersToLetters, so it is set here before any number
    // is spelled.
    NumbersToLetters::setSeparator(QStringLiteral(" "));
    const bool english = language.toLower().startsWith(QStringLiteral("en"));
    const auto words = [&](qint64 n) { return NumbersToLetters::toLetters(language, n); };
    if (!Money::currencyHasDecimals(currency)) return words(amount) + QLatin1Char(' ') + currency;
    const CurrencyWords* names = currencyWords(currency);

    // Units and cents each carry their own name: "mille cinq cents euros et cinquante centimes".
    const QString minus = amount < 0 ? (english ? QStringLiteral("minus ") : QStringLiteral("moins ")) : QString();
    // Division and remainder both take the sign of the amount, so each is made positive and the
    // sign is written once in front: -1250 gives "moins", 12 and 50. Negating after the division
    // also avoids overflow on the lowest 64-bit value.
    const qint64 major = amount / 100 < 0 ? -(amount / 100) : amount / 100;
    const qint64 cents = amount % 100 < 0 ? -(amount % 100) : amount % 100;
    const auto name = [&](qint64 n, const char* frOne, const char* frMany, const char* enOne, const char* enMany) {
        // French uses the singular for 0 and 1, English for 1 only: 0 takes "euro" in French and
        // "euros" in English.
        const bool one = english ? n == 1 : n <= 1;
        return QString::fromUtf8(english ? (one ? enOne : enMany) : (one ? frOne : frMany));
    };
    const auto unitPiece = [&] {
        if (!names) return words(major) + QLatin1Char(' ') + currency;
        // Only currencies with known names reach the "de" rule: 3000000 dollars gives "de
        // dollars", 3000000 euros gives "d'euros", and 3500000 keeps a plain space.
        const QString unit = name(major, names->frOne, names->frMany, names->enOne, names->enMany);
        // "trois millions d'euros": a number ending in a scale noun takes "de" before the unit.
        const bool de = !english && major >= 1000000 && major % 1000000 == 0;
        const QString link = !de ? QStringLiteral(" ")
                             : QStringLiteral("aeiou").contains(unit.front()) ? QStringLiteral(" d'")
                                                                               : QStringLiteral(" de ");
        return words(major) + link + unit;
    };
    const auto centsPiece = [&] {
        const QString unit = names ? name(cents, names->frCent, names->frCents, names->enCent, names->enCents)
                                   : (english ? QStringLiteral("cents") : QStringLiteral("centimes"));
        return words(cents) + QLatin1Char(' ') + unit;
    };
    // This test comes before the one on major so that an amount of 0 is written in units, not
    // cents. An amount of 50 has no units and gives the cents alone.
    if (cents == 0) return minus + unitPiece();
    if (major == 0) return minus + centsPiece();
    return minus + unitPiece() + (english ? QStringLiteral(" and ") : QStringLiteral(" et ")) + centsPiece();
}

}  // namespace InvoiceRules

// Receipt mode needs both the payment and its index; with only one of them the figures are those
// of the whole order.
InvoiceFigures InvoiceFigures::compute(const Commande& commande, const Boutique& shop,
                                       const std::optional<docdb::Map>& paiement,
                                       std::optional<qsizetype> paymentIndex) {
    InvoiceFigures f;
    f.receiptMode = paiement.has_value() && paymentIndex.has_value();
    f.refunds = commande.montantRembourseSav();
    f.net = commande.montantTtcNet();
    if (f.receiptMode) {
        // cumulativePaidAt() takes an order map, so the payments are wrapped in one that holds
        // nothing else.
        const docdb::Map order{{CommandeKeys::paiements, commande.paiements}};
        f.paid = PaymentHelpers::cumulativePaidAt(order, *paymentIndex);
        // With a net of 10000, 4000 paid leaves 6000, and 12000 paid leaves 0 instead of a
        // negative amount.
        f.remaining = std::clamp<qint64>(f.net - f.paid, 0, f.net);
        const docdb::Value montant = paiement->value(PaiementKeys::montant);
        f.paymentAmount = montant.isNumber() ? montant.toInt() : 0;
        const docdb::Value methode = paiement->value(PaiementKeys::methode);
        f.paymentMethod = methode.isString() ? methode.toString() : QString();
        const docdb::Value cheque = paiement->value(PaiementKeys::noCheque);
        // A number not stored as a string is still turned into text, whereas a payment method of
        // another type is left empty.
        if (!cheque.isNull()) f.chequeNumber = (cheque.isString() ? cheque.toString() : cheque.debugString()).trimmed();
    } else {
        // Refunds come off what was paid, but never below 0: 5000 paid with 6000 refunded gives 0.
        // The remaining amount is the order's stored credit, not a subtraction made here.
        f.paid = std::max<qint64>(0, commande.montantPayer - f.refunds);
        f.remaining = commande.credit;
    }
    f.rateText = InvoiceRules::rateText(commande, shop);
    return f;
}
