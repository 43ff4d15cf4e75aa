/*
 * Makes checkout orders whose payment, customer and lines follow from a number, so that a bench
 * gets the same data on each run. An order can become a document map or a SaleDraft for the
 * writer; both take the paid amount and the method from the same two functions and so agree.
 * madeUpCheckoutSale() chains the steps: lines from checkoutLines(), an order around them, then
 * the draft.
 */
#include "checkout_order.h"

#include "orders/commande_keys.h"

namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace bench {

// Every tenth order is half paid, rounded down, and the rest becomes credit: order 20 with a total
// of 1001 pays 500 and owes 501.
qint64 paidOf(int number, qint64 total) { return number % 10 == 0 ? total / 2 : total; }

QString methodOf(int number) { return number % 4 == 0 ? QStringLiteral("Mobile money") : QStringLiteral("Cash"); }

Map checkoutOrderMap(const CheckoutOrder& o) {
    const qint64 paid = paidOf(o.number, o.total);
    // The day is also stored as one integer that sorts by date: the busy shop's last day gives
    // 20261215.
    const QDate day = o.at.date();
    return Map{{K::ordre, o.number},
               {K::proFormat, o.proFormat},
               {K::montantTotal, o.total},
               {K::montantPayer, paid},
               {K::paiements, docdb::Array{o.paiement}},
               {K::methodes, docdb::Array{methodOf(o.number)}},
               {K::dateCommande, o.at},
               {K::dateOnly, qint64(day.year() * 10000 + day.month() * 100 + day.day())},
               {K::lignes, o.lignes},
               {K::produits, o.produits},
               {K::client, o.number % 3 == 0 ? Value(Map{{"id", "CL01"}, {"nom", "Client comptoir"}}) : Value()},
               {K::numeroCommande, o.numero},
               {K::caissier, o.caissier},
               {K::boutique, o.boutique},
               {K::reduction, 0},
               {K::commandeEnGros, false},
               {K::montantTtc, o.total},
               {K::montantTva, 0},
               {K::montantHt, o.total},
               {K::credit, o.total - paid}};
}

void fillCheckoutDraft(const CheckoutOrder& o, SaleDraft& d) {
    const qint64 paid = paidOf(o.number, o.total);
    d.kind = SaleDraft::Kind::Checkout;
    d.numero = o.numero;
    d.ordre = o.number;
    d.date = o.at;
    d.proFormat = o.proFormat;
    if (o.number % 3 == 0) d.customer = Customer::fromJson("CL01", Map{{"id", "CL01"}, {"nom", "Client comptoir"}});
    // Items are appended without clearing d.items, so a caller that enters its own must leave
    // o.lignes empty.
    for (const Value& v : o.lignes) {
        const Map l = v.toMap();
        d.items.push_back(SaleDraft::Line{l.value(K::id).toString(), l.value(K::produit).toMap(), l.value(K::quantite).toInt(),
                                          l.value(K::conditionnement).toMap(), 1, {}});
    }
    d.amounts = {o.total, o.total, 0, o.total, 0};
    d.payments = {docdb::Array{o.paiement}, docdb::Array{methodOf(o.number)}};
    d.paid = paid;
    d.credit.amount = o.total - paid;
}

CheckoutLines checkoutLines(int i, bool trackedProducts) {
    CheckoutLines out;
    // One to three lines. For i = 4 there are two: P00124 at 528, quantity 1, and P01101 at 659,
    // quantity 2, for a total of 528 + 1318 = 1846. The stored lines, product ids and cart are
    // filled in the same pass and stay in step.
    for (int k = 0; k <= i % 3; ++k) {
        const QString pid = QStringLiteral("P%1").arg((i * 31 + k * 977) % 5000, 5, 10, QLatin1Char('0'));
        const qint64 prix = 500 + (i * 7 + k * 131) % 20000;
        const qint64 quantite = 1 + (i + k) % 4;
        Map produit{{"id", pid}, {"nom", QStringLiteral("Article %1").arg(pid)}, {"prix_vente", prix},
                    {"prix_achat", prix * 4 / 5}};
        if (trackedProducts) produit.insert("suivre_stock", true);
        out.lignes.push_back(Map{{K::id, QStringLiteral("l%1").arg(k)}, {K::produit, produit}, {K::quantite, quantite},
                                 {K::conditionnement, Map{{"prix_vente", prix}}}});
        out.produits.push_back(pid);
        out.total += prix * quantite;
        Panier line;
        line.id = QStringLiteral("l%1").arg(k);
        line.produit = produit;
        line.quantite = double(quantite);
        line.conditionnement = Map{{"prix_vente", prix}};
        out.cart.push_back(line);
    }
    return out;
}

SaleDraft madeUpCheckoutSale(int n, const Boutique& shop, const QDateTime& at, const MadeUpSale& how) {
    CheckoutLines lines = checkoutLines(n, how.trackedProducts);
    CheckoutOrder o;
    o.number = n;
    o.proFormat = how.proFormat;
    o.at = at;
    o.lignes = std::move(lines.lignes);
    o.produits = std::move(lines.produits);
    o.total = lines.total;
    o.paiement = docdb::Map{{"methode", methodOf(n)}, {"montant", paidOf(n, lines.total)}};
    // Without a given numero, order 0 gets "1", one more than its number.
    o.numero = how.numero.isEmpty() ? QString::number(n + 1) : how.numero;
    SaleDraft d;
    d.shop = shop;
    d.lines = std::move(lines.cart);
    fillCheckoutDraft(o, d);
    d.paid = paidOf(n, o.total);
    d.unmoved = SaleDraft::Unmoved::NotTracked;
    return d;
}

}  // namespace bench
