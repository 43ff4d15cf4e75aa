#pragma once

#include "docdb/value.h"
#include "orders/panier.h"
#include "sale/sale_draft.h"
#include "session/boutique.h"

#include <QDateTime>
#include <QList>
#include <QString>

// What the benches' checkout sales share: the order map a payment page leaves for the sale
// core's writer, and the lines of a made-up sale.
namespace bench {

// One sale in ten leaves half on credit; one in four is paid by mobile money.
qint64 paidOf(int number, qint64 total);
QString methodOf(int number);

struct CheckoutOrder {
    int number = 0;  // its "ordre": the credit, the method and the customer follow from it
    bool proFormat = false;
    QDateTime at;
    docdb::Array lignes;
    docdb::Array produits;
    qint64 total = 0;
    docdb::Value paiement;  // the one payment entry
    QString numero;
    docdb::Map caissier;
    docdb::Map boutique;
};

// The amounts, the payment, the lines with their products, the shop, the cashier and, one sale
// in three, the counter customer: the order map of the fixtures written without the writer.
docdb::Map checkoutOrderMap(const CheckoutOrder& o);
// The same sale as the payment page hands it to the sale core's writer (its shop and cashier are
// the writer's): the kind, number, rank, day, lines, amounts, payment and credit of d.
void fillCheckoutDraft(const CheckoutOrder& o, SaleDraft& d);

// One to three articles of sale i among 5,000 products, as the order holds them and as the
// cart does.
struct CheckoutLines {
    docdb::Array lignes;
    docdb::Array produits;
    qint64 total = 0;
    QList<Panier> cart;
};
CheckoutLines checkoutLines(int i, bool trackedProducts);

// Sale n of checkoutLines(n, trackedProducts), made at the given time, as the payment page hands
// it to the sale core's writer, which moves no stock for it; numero: its number (empty: n + 1).
struct MadeUpSale {
    bool proFormat = false;
    bool trackedProducts = false;
    QString numero;
};
SaleDraft madeUpCheckoutSale(int n, const Boutique& shop, const QDateTime& at, const MadeUpSale& how = {});

}  // namespace bench
