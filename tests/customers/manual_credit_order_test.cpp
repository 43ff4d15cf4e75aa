// A customer's debt recorded as an unpaid order, on the embedded engine with the application's
// index declarations.
#include "client_page_fixture.h"
#include "customers/credit_reminders.h"
#include "customers/credit_reminders_state.h"
#include "customers/manual_credit_order.h"
#include "foundation/app_translations.h"
#include "support/stored_fields.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// The client page's world with an enterprise on the shop and one stored customer, c1, both in
// place before a test opens its page. A test that changes the shop's currency or the signed-in
// user also does so before calling page().
struct CreditOrderWorld : ClientPageWorld {
    CreditOrderWorld() {
        shop.entreprise = Map{{"id", "e1"}};
        putClient("c1", "Mariama Camara");
    }
    // Read from the store on each call and by the strict reader, so the order is made from the
    // customer as stored.
    Customer mariama() { return Customer::fromDocument("c1", catalogue.data("clients/c1")); }
    // Counts the whole collection with no filter by shop or customer, so a stray document anywhere
    // in it shows up.
    qint64 count(const QString& collection) { return await(db().collection(collection).get()).docs().size(); }
};

}  // namespace

TEST(ManualCreditOrder, AnAmountOf1IsAnUnpaidOrderOfOneUndefinedLineThatMovesNothing) {
    CreditOrderWorld w;
    auto s = w.page();
    // Taken from the test world's clock, not the system's. The order's date and the product's id
    // are compared with it exactly, which works only while that clock stands still during the
    // call.
    const QDateTime now = w.world().clock.now();
    const ManualCreditOrder::Outcome out = await(s->createCreditOrder(w.mariama(), "1"));
    // Stops the test here on failure, since out.orderId is used to find the order.
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.message, T("order_created_successfully"));
    EXPECT_EQ(out.title, T("success"));
    w.settle();
    const Map d = w.catalogue.data("commandes/" + out.orderId);
    // With nothing paid, no reduction and no tax, the credit equals each of the totals.
    for (const char* k : {"credit", "montant_total", "montant_ttc", "montant_ht"}) EXPECT_EQ(d.value(k), Value(qint64(1))) << k;
    for (const char* k : {"montant_payer", "ordre", "reduction", "montant_tva"}) EXPECT_EQ(d.value(k), Value(qint64(0))) << k;
    for (const char* k : {"rappel", "free_form"}) EXPECT_EQ(d.value(k), Value(true)) << k;
    // affecter_stock is false here and suivre_stock is false on the product below; the empty
    // "mouvements" collection then confirms that no stock moved.
    for (const char* k : {"status", "affecter_stock", "pro_format", "restaurant", "commande_en_gros", "trashed"})
        EXPECT_EQ(d.value(k), Value(false)) << k;
    EXPECT_TRUE(d.value("paiements").toArray().empty());
    EXPECT_TRUE(d.value("methodes").toArray().empty());
    EXPECT_FALSE(d.contains("date_rappel")) << "so it never reaches the reminders";
    EXPECT_EQ(d.value("date_commande").toDateTime(), now);
    // The day is kept as one integer made of the year, month and day digits, so comparing numbers
    // compares days.
    EXPECT_EQ(d.value("date_only"), Value(qint64(20260115)));
    EXPECT_EQ(d.value("client").toMap().value("id"), Value("c1"));
    EXPECT_EQ(d.value("boutique").toMap().value("id"), Value("b1"));
    // The cashier and the user of the order are both the signed-in user.
    EXPECT_EQ(d.value("caissier").toMap().value("id"), Value("u1"));
    EXPECT_EQ(d.value("utilisateur").toMap().value("id"), Value("u1"));
    EXPECT_FALSE(d.value("search_terme").toArray().empty());
    // Only their presence is checked here; the field-by-field test below expects both to be 0.
    EXPECT_TRUE(d.contains("benefice") && d.contains("marge_caissier"));

    // Asserted because the first line is read by index next.
    ASSERT_EQ(d.value("lignes").toArray().size(), 1u);
    const Map ligne = d.value("lignes").toArray()[0].toMap();
    EXPECT_EQ(ligne.value("quantite"), Value(qint64(1)));
    const Map produit = ligne.value("produit").toMap();
    // The id is built from the clock's milliseconds, so the line names a product that exists only
    // inside this order. "produits" must list that same id.
    EXPECT_EQ(produit.value("id").toString(), "non_defini_" + QString::number(now.toMSecsSinceEpoch()));
    EXPECT_EQ(produit.value("nom").toString(), T("undefined"));
    EXPECT_EQ(produit.value("categorie").toMap().value("nom").toString(), T("undefined"));
    EXPECT_EQ(produit.value("prix_vente"), Value(qint64(1)));
    EXPECT_EQ(produit.value("suivre_stock"), Value(false));
    EXPECT_EQ(d.value("produits").toArray(), docdb::Array{produit.value("id")});

    EXPECT_EQ(w.count("produits"), 0) << "no product made";
    EXPECT_EQ(w.count("mouvements"), 0) << "no stock moved";
    EXPECT_EQ(w.count("caisses"), 0) << "no cash written";
    EXPECT_EQ(w.count("commandes"), 1);

    // It counts in the customer's credit and is no reminder of the day.
    s->creditOf("c1");  // asked, then read once the summary is in
    w.settle();
    // Asserted because the result is dereferenced below, and it stays empty until the summary has
    // been read.
    ASSERT_TRUE(s->creditOf("c1"));
    EXPECT_EQ(s->creditOf("c1")->totalCredit, 1);
    EXPECT_EQ(s->creditOf("c1")->commandesAvecCredit, 1);
    EXPECT_EQ(s->reminderBadge(), "");
}

TEST(ManualCreditOrder, TheAmountIsReadInTheShopsCurrencyAndRefusedBeforeAnyWrite) {
    // Amounts are stored in the currency's smallest unit: "12,5" in USD becomes 1250, while GNF
    // has no decimals here and "25 000" stays 25000. Rounding up makes "0,4" a debt of 1, not a
    // refused zero. Zero and negative amounts share one message, blank text has its own, and text
    // that is no number gets the general creation error with the reason after it.
    struct Case {
        QString devise, typed;
        // None means that the amount is refused; message is compared for those rows only.
        std::optional<qint64> stored;
        QString message;
    } cases[] = {
        {"USD", "12,5", 1250, {}},
        {"GNF", "25 000", 25000, {}},
        {"GNF", "0,4", 1, {}},  // rounded up
        {"GNF", "0", std::nullopt, T("balance_must_be_greater_than_zero")},
        {"GNF", "-5", std::nullopt, T("balance_must_be_greater_than_zero")},
        {"GNF", "  ", std::nullopt, T("balance_required")},
        {"GNF", "douze", std::nullopt, T("creation_error") + ": " + T("invalid_amount")},
    };
    for (const Case& c : cases) {
        // A new world for each row, so that the count of orders speaks for that row alone.
        CreditOrderWorld w;
        w.shop.devise = c.devise;
        auto s = w.page();
        const ManualCreditOrder::Outcome out = await(s->createCreditOrder(w.mariama(), c.typed));
        w.settle();
        EXPECT_EQ(out.ok, c.stored.has_value()) << c.typed.toStdString();
        if (!c.stored) {
            EXPECT_EQ(out.message, c.message) << c.typed.toStdString();
            EXPECT_EQ(out.title, T("error"));
            // The refusal has to come before the write, so no order may exist even after
            // everything has settled.
            EXPECT_EQ(w.count("commandes"), 0) << c.typed.toStdString();
            continue;
        }
        EXPECT_EQ(w.catalogue.data("commandes/" + out.orderId).value("credit"), Value(*c.stored)) << c.typed.toStdString();
    }
}

TEST(ManualCreditOrder, RecordingADebtNeedsTheRightToChangeCustomers) {
    CreditOrderWorld w;
    w.catalogue.signInAs(QStringLiteral("Collaborateur"));
    auto s = w.page();
    // The page reports the missing right, and the call below is made all the same:
    // createCreditOrder must refuse by itself, whatever the page shows. The amount is a valid one,
    // so only the right can be the cause.
    EXPECT_FALSE(s->mayRecordDebt());
    const ManualCreditOrder::Outcome out = await(s->createCreditOrder(w.mariama(), "25000"));
    w.settle();
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, T("action_not_permitted"));
    EXPECT_EQ(w.count("commandes"), 0);
}

// The debt's order field by field and in order, for amounts of several sizes and currencies.
TEST(ManualCreditOrder, TheDebtsOrderIsStoredFieldByField) {
    const struct Case {
        QString devise, typed;
        qint64 amount;
    } cases[] = {{"GNF", "1500", 1500}, {"USD", "12,5", 1250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CreditOrderWorld w;
        w.shop.devise = c.devise;
        auto s = w.page();
        // Read before the call, for the same reason as in the first test: the order's date and the
        // product's id must match it to the millisecond.
        const QDateTime at = w.world().clock.now();
        const ManualCreditOrder::Outcome out = await(s->createCreditOrder(w.mariama(), c.typed));
        ASSERT_TRUE(out.ok) << out.message.toStdString();
        w.settle();
        const Map d = w.catalogue.data("commandes/" + out.orderId);
        const QString produitId = "non_defini_" + QString::number(at.toMSecsSinceEpoch());
        // The single line has quantity 1 and the whole debt as its price, so the line's total
        // equals the order's: 1 x 1250 for "12,5" in USD.
        const Map produit{{"id", produitId},
                          {"nom", T("undefined")},
                          {"prix_vente", c.amount},
                          {"image", "dorvik-asset://images/produits/default.jpg"},
                          {"prix_achat", qint64(0)},
                          {"suivre_stock", false},
                          {"categorie", Map{{"nom", T("undefined")}}}};
        // One map serves for both "caissier" and "utilisateur", which must hold the full user as
        // toJson writes it, not just the id.
        const Value user = w.session.user()->toJson();
        // The number is generated during the call and cannot be known beforehand. It is taken from
        // the stored order, checked for its length of 16, and then used to work out the search
        // terms expected beside it.
        const QString numero = d.value("numero_commande").toString();
        // The list covers the stored order in its own sequence, so a field that is added to a
        // debt's order, dropped or moved needs the same change here.
        expectStoredFields(d, {{"ordre", qint64(0)},
                               {"pro_format", false},
                               {"montant_total", c.amount},
                               {"montant_payer", qint64(0)},
                               {"date_commande", at},
                               {"date_only", qint64(20260115)},
                               {"lignes", docdb::Array{Map{{"quantite", qint64(1)}, {"produit", produit}}}},
                               {"produits", docdb::Array{produitId}},
                               {"client", w.mariama().toJson()},
                               StoredField::is("numero_commande", [](const Value& v) { return v.toString().size() == 16; },
                                               "a till's number"),
                               {"caissier", user},
                               {"boutique", w.shop.toJson()},
                               {"reduction", qint64(0)},
                               {"credit", c.amount},
                               {"restaurant", false},
                               {"affecter_stock", false},
                               {"paiements", docdb::Array{}},
                               {"methodes", docdb::Array{}},
                               {"montant_tva", qint64(0)},
                               {"montant_ttc", c.amount},
                               {"montant_ht", c.amount},
                               {"rappel", true},
                               {"free_form", true},
                               {"status", false},
                               {"commande_en_gros", false},
                               {"utilisateur", user},
                               {"search_terme", numberPrefixes(numero)},
                               {"trashed", false},
                               {"benefice", qint64(0)},
                               {"marge_caissier", qint64(0)}});
    }
}
