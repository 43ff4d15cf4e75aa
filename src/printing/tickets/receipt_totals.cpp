/*
 * Works out the figures at the foot of a receipt and lays them out as rows. readLine must run
 * first, once per order line; its results feed totals, which gets what was paid and what is left
 * from amounts. Hospitality shops get a short block straight from the order's stored figures,
 * while other shops get the sequence of rows that retailRows chooses. Amounts are whole qint64
 * values throughout, so fractions are cut off.
 */
#include "printing/tickets/receipt_totals.h"

#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/percent_text.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"
#include "orders/panier_keys.h"
#include "printing/tickets/ticket_kit.h"
#include "sale/paiement_page_rules.h"
#include "sale/payment_helpers.h"
#include "session/boutique_keys.h"

namespace ReceiptTotals {

using EscPos::Style;
using TicketKit::clean;

namespace {

// The stored value, or nullptr when absent or null (both read as absent).
const docdb::Value* present(const docdb::Map& map, const QString& key) {
    // The pointer leads into the map itself and is good only while that map lives unchanged.
    const docdb::Value* v = map.find(key);
    return (v && !v->isNull()) ? v : nullptr;
}

// An absent or null price gives the fallback in both modes. A present one is parsed by
// parseMoneyField for hospitality, but must be stored as an integer elsewhere: 12.5 throws there,
// naming the key, rather than printing a rounded price.
qint64 price(const docdb::Map& produit, const QString& key, bool hospitality, qint64 fallback) {
    const docdb::Value* v = present(produit, key);
    if (!v) return fallback;
    if (hospitality) return Commande::parseMoneyField(*v);
    if (!v->isInt()) throw records::RecordError(records::ErrorKeys::invalidField, key);
    return v->toInt();
}

}  // namespace

// The line's fields are read in place: no copy of a value per field.
Line readLine(const docdb::Map& line, bool hospitality, bool wholesale) {
    Line l;
    // A lasting empty map for the reference below, so that a line without a product map reads as
    // one with every field absent.
    static const docdb::Map none;
    const docdb::Value* produitValue = line.find(CommandeKeys::produit);
    const docdb::Map& produit = produitValue && produitValue->isMap() ? produitValue->toMap() : none;
    if (const docdb::Value* nom = present(produit, ProduitKeys::nom)) l.nom = records::textForm(*nom).value_or(QString());
    const docdb::Value* quantite = present(line, CommandeKeys::quantite);
    if (quantite) l.quantiteText = records::textForm(*quantite).value_or(QString());
    const qint64 vente = price(produit, ProduitKeys::prixVente, hospitality, 0);
    // The selling price is the fallback, so a line without an original price has equal gross and
    // sold amounts and does not count as changed.
    const qint64 original = price(produit, PanierKeys::prixOriginal, hospitality, vente);
    // A quantity that is missing or not a number counts as 0 here, while quantiteText keeps
    // whatever text form it has.
    const double q = quantite && quantite->isNumber() ? quantite->toDouble() : 0.0;
    // Multiplied as double to allow fractional quantities, then cut towards zero: 333 x 1.5 =
    // 499.5 gives 499.
    l.montant = qint64(double(vente) * q);
    l.brut = qint64(double(original) * q);
    l.prixChange = original != vente;
    l.note = records::optionalText(produit, PanierKeys::note);
    // Works from the raw pointers, null where the field is absent, and from the packaging and
    // wholesale flag, so it may differ from montant. Only the net to pay uses it.
    l.ht = Commande::calculMontantLigne(produitValue, line.find(CommandeKeys::conditionnement), quantite, wholesale);
    return l;
}

// Takes a timestamp first, then ISO text. Anything else, including text that does not parse, gives
// the present time, so an undated payment shows the moment of printing.
QDateTime paymentDate(const docdb::Map& paiement, platform::Clock& clock) {
    const docdb::Value v = paiement.value(PaiementKeys::datePaiement);
    if (v.isTimestamp()) return v.toDateTime();
    if (v.isString()) {
        const QDateTime parsed = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (parsed.isValid()) return parsed;
    }
    return clock.now();
}

std::optional<QString> chequeSubtitle(const docdb::Map& paiement) { return PaymentHelpers::paiementChequeSubtitle(paiement); }

Amounts amounts(const Commande& c, const std::optional<docdb::Map>& paiement, qsizetype paymentIndex) {
    Amounts a;
    if (paiement) {
        // A payment receipt counts what was paid up to its own position, so it shows the state at
        // that payment and not today's.
        a.paid = PaymentHelpers::cumulativePaidAt(c.toJson(), paymentIndex);
        const qint64 net = c.montantTtcNet();
        // Kept between 0 and the net: with 10000 due and 12000 paid, the rest is 0 and not -2000.
        // The upper bound is itself held at 0 or more because std::clamp needs its bounds in
        // order, which a negative net would break.
        a.rest = std::clamp<qint64>(net - a.paid, 0, std::max<qint64>(0, net));
    } else {
        // Refunds reduce what counts as paid, but never below zero: 5000 paid and 6000 refunded
        // gives 0. The rest is the credit stored on the order and is not derived from this figure.
        a.paid = std::max<qint64>(0, c.montantPayer - c.montantRembourseSav());
        a.rest = c.credit;
    }
    return a;
}

std::vector<Row> retailRows(const Commande& c, const std::vector<Line>& lines) {
    std::vector<Row> rows;
    // Prices lowered by hand carry their cut already: the HT is what is left of the gross total.
    if (const qint64 inPrices = c.reductionDansLesPrix(); inPrices >= 1) {
        // With an HT of 9000 and 1000 already taken in the prices, this shows 10000 gross and 1000
        // discount, which lead to the 9000 HT row further down.
        rows.push_back({Row::brut, c.montantHt + inPrices});
        rows.push_back({Row::remise, inPrices});
    } else {
        bool changed = false;
        qint64 brut = 0;
        for (const Line& l : lines) {
            changed = changed || l.prixChange;
            brut += l.brut;
        }
        // The gross row appears only if some line was sold at another price than its original. Two
        // pieces at 1000 instead of 1200 show 2400, with no discount row of their own.
        if (changed) rows.push_back({Row::brut, brut});
    }
    // Read top to bottom as a sum: the HT, the discount the checkout took off, the net HT it leaves,
    // the VAT computed on that net, and the TTC they make, which is what is due.
    const qint64 taken = c.reductionDeduite();
    // With 9000 stored for both and 1000 taken, the rows are TTC 10000 and discount 1000. No VAT
    // row is added, as HT and TTC do not differ by it.
    if (c.montantHt == c.montantTtc && c.montantTva > 0) {
        // One stored figure for both: the total with the discount back, then the discount.
        rows.push_back({Row::ttc, c.montantTtc + taken});
        if (taken > 0) rows.push_back({Row::remise, taken});
    } else {
        rows.push_back({Row::ht, c.montantHt});
        if (taken > 0) rows.push_back({Row::remise, taken});
        if (c.montantTva > 0) {
            if (taken > 0) rows.push_back({Row::netHt, c.montantHt - taken});
            rows.push_back({Row::tva, c.montantTva});
            // Summed from the rows above and not read from montantTtc, so the printed column adds
            // up: HT 10000, discount 1000, net HT 9000 and VAT 1800 give 10800.
            rows.push_back({Row::ttc, c.montantHt - taken + c.montantTva});
        }
    }
    if (const qint64 refunded = c.montantRembourseSav(); refunded > 0) rows.push_back({Row::rembourse, refunded});
    qint64 totalHt = 0;
    for (const Line& l : lines) totalHt += l.ht;
    // Closes the list in every case, even for an order without lines, where the sum passed is 0.
    rows.push_back({Row::net, c.montantTtcNet(totalHt)});
    return rows;
}

QByteArray totals(EscPos::Generator& g, const Commande& c, const Boutique& shop, const std::optional<docdb::Map>& paiement,
                  qsizetype paymentIndex, const std::vector<Line>& lines) {
    const TicketKit::MoneyText money(shop.devise, g.page());
    const auto m = [&](qint64 v) { return money(v); };
    const auto row = [&](const QString& label, const QString& value) { return TicketKit::createTotalText(g, clean(label), value); };
    const Amounts a = amounts(c, paiement, paymentIndex);
    QByteArray b;
    // Reads paiement without testing it, so call it only when there is one. It appends to b, so
    // the place of the call decides where the rows appear. The amount is checked before any of its
    // rows is added.
    const auto paymentLines = [&] {
        const docdb::Value montant = paiement->value(PaiementKeys::montant);
        if (!montant.isNumber()) throw records::RecordError(records::ErrorKeys::invalidField, QStringLiteral("montant"));
        b += row(AppTranslations::tr(QStringLiteral("payment_amount")), m(qint64(montant.toDouble())));
        b += row(AppTranslations::tr(QStringLiteral("payment_method")),
                 clean(records::textForm(paiement->value(PaiementKeys::methode)).value_or(QString())));
        if (const std::optional<QString> cheque = chequeSubtitle(*paiement)) b += g.text(clean(*cheque));
    };

    // The short form returns early: no VAT and no paid row. The rest is shown only when above
    // zero, under a label that depends on whether this is a payment receipt.
    if (shop.isHospitality()) {
        b += row(QStringLiteral("Total"), m(c.montantTotal));
        if (c.reduction > 0) b += row(QStringLiteral("Remise"), m(c.reduction));
        if (paiement) paymentLines();
        if (a.rest > 0) b += row(paiement ? QStringLiteral("Reste à payer") : QStringLiteral("Montant dû"), m(a.rest));
        return b;
    }

    // Serves only the percentage in the VAT label; the VAT amount itself is the one stored on the
    // order. A missing or non-numeric rate prints as 0.
    const double tva = c.boutiqueMap.value(BoutiqueKeys::tva).isNumber() ? c.boutiqueMap.value(BoutiqueKeys::tva).toDouble() : 0.0;
    for (const Row& r : retailRows(c, lines)) {
        // There is no default case: a kind added to Row prints nothing until it has its own case
        // here.
        switch (r.kind) {
        case Row::brut: b += row(QStringLiteral("TOTAL BRUT (PRIX ORIGINAUX)"), m(r.amount)); break;
        case Row::ht: b += row(QStringLiteral("TOTAL HT"), m(r.amount)); break;
        case Row::tva:
            b += row(QStringLiteral("TVA (") + Money::formatPercent(PaiementPageRules::tauxPercent(tva), 2) + QStringLiteral(")"), m(r.amount));
            break;
        case Row::ttc: b += row(QStringLiteral("TOTAL TTC"), m(r.amount)); break;
        case Row::netHt: b += row(QStringLiteral("NET HT"), m(r.amount)); break;
        // Discounts and refunds arrive as positive amounts and get their minus sign here, so
        // retailRows must not negate them.
        case Row::remise: b += row(QStringLiteral("REMISE"), QStringLiteral("-") + m(r.amount)); break;
        case Row::rembourse:
            b += row(AppTranslations::tr(QStringLiteral("retour_def_refunded_label")), QStringLiteral("-") + m(r.amount));
            break;
        case Row::net: b += row(QStringLiteral("NET À PAYER"), m(r.amount)); break;
        }
    }
    if (paiement) paymentLines();
    b += row(QStringLiteral("PAYÉ"), m(a.paid));
    // A sale shows the rest only when something is due and the order is not a restaurant one. A
    // payment receipt shows it even at 0, which tells the client that the order is settled.
    if ((a.rest > 0 && !c.restaurant) || paiement) {
        b += g.rule();
        b += row(QStringLiteral("Reste à payer"), m(a.rest));
    }
    return b;
}

}  // namespace ReceiptTotals
