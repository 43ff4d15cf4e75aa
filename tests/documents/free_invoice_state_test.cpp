/*
 * Exercises the state behind the free-form invoice editor without a page: lines, totals, payment,
 * customer, SMS switch, titles and the loading of an existing order. Each test adds what it needs
 * to the shop map or the arguments first, builds the state from them, then calls setters and reads
 * the getters back. The database, clock and guard come from the fixture's world, which outlives
 * the states built in the test bodies.
 */
#include "documents/free_invoice_state.h"

#include "foundation/app_translations.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

Boutique invoiceShopOf(const Map& extra = {}) {
    Map m{{"id", "B1"}, {"nom", "Chez Awa"}, {"caisse", true}, {"tva", 0.18}, {"entreprise", Map{{"id", "E1"}}}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return Boutique::fromJson("B1", m);
}

// Leaves commande and proFormat unset, which gives a new ordinary invoice; tests for an edit or a
// pro forma set them on the returned copy before building the state.
FreeInvoiceArgs argsOf(const Map& shopExtra = {}) {
    FreeInvoiceArgs a;
    a.boutique = invoiceShopOf(shopExtra);
    return a;
}

const Map kCargo{{"type_activite", "Entreprise de cargo"}};

class FreeInvoiceStateTest : public ::testing::Test {
protected:
    TestWorld world;
};

TEST_F(FreeInvoiceStateTest, AProductTwiceIsOneLineAndItsStockBoundsTheTotal) {
    FreeInvoiceState s(argsOf(), world.db(), world.clock, world.guard());
    const Map riz{{"id", "riz"}, {"nom", "Riz"}, {"prix_vente", 5000}, {"prix_achat", 4000}, {"stock", 5},
                  {"tva", true}, {"note", "sac"}, {"image", "https://img.test/riz.png"}};
    // 6 is over the stock of 5 on the very first add, so the product is refused whole: no line is
    // left behind and nothing is cut down to 5.
    FreeInvoiceNotice n = s.addProduct(riz, 6);
    EXPECT_FALSE(n.ok);
    EXPECT_EQ(n.title, "Erreur de stock");
    EXPECT_EQ(n.message, "Quantité supérieure au stock disponible (5)");
    EXPECT_TRUE(s.lignes().isEmpty());

    n = s.addProduct(riz, 2);
    EXPECT_EQ(n.message, "Produit ajouté avec succès (Quantité: 2)");
    // The same product finds its line again, and the quantity grows from 2 to 4 instead of a
    // second line being added.
    n = s.addProduct(riz, 2);
    EXPECT_EQ(n.title, "Produit existant");
    EXPECT_EQ(n.message, "Quantité mise à jour (4)");
    // 2 alone would fit, but the check counts what the line already holds. The refusal leaves the
    // line at 4.
    n = s.addProduct(riz, 2);
    EXPECT_FALSE(n.ok);
    EXPECT_EQ(n.message, "Quantité totale (4 + 2 = 6) supérieure au stock disponible (5)");
    ASSERT_EQ(s.lignes().size(), 1);
    const FreeInvoiceLine& l = s.lignes()[0];
    EXPECT_EQ(l.quantite, 4);
    EXPECT_EQ(l.prixAchat, 4000);
    // The catalogue's yes/no flag is not a rate.
    EXPECT_EQ(l.tva, 0.0);
    EXPECT_EQ(l.commentaire, "sac");
    EXPECT_EQ(s.calculateTotalWithTVA(), 20000);

    // Without "stock" a product is never limited.
    EXPECT_TRUE(s.addProduct(Map{{"id", "sel"}, {"nom", "Sel"}, {"prix_vente", 100}, {"tva", false}}, 1000).ok);
}

TEST_F(FreeInvoiceStateTest, TotalsRoundEachLinesVatAndFollowRemoval) {
    FreeInvoiceState s(argsOf(), world.db(), world.clock, world.guard());
    s.addManualLine("Transport", 1000, 3, 20, "");
    EXPECT_EQ(s.lignes()[0].montant(), 3000);
    EXPECT_EQ(s.calculateTotal(), 3000);
    EXPECT_EQ(s.calculateTotalWithTVA(), 3600);
    // 5.5 % of 100 is 5.5, rounded to 6 for this line on its own, hence 106 on top of the first
    // line's 3600.
    s.addManualLine("Carton", 100, 1, 5.5, "");
    EXPECT_EQ(s.calculateTotalWithTVA(), 3600 + 106);
    EXPECT_NE(s.lignes()[0].id, s.lignes()[1].id);
    // Index 1 is the Carton line. It keeps its 5.5 % rate through the edit.
    s.editLine(1, 200, 2);
    EXPECT_EQ(s.calculateTotalWithTVA(), 3600 + 422);  // 400 + 22
    // Indexes close up after a removal, so the second call with 0 takes out the line that was at
    // 1.
    s.removeLine(0);
    s.removeLine(0);
    EXPECT_TRUE(s.lignes().isEmpty());
    EXPECT_EQ(s.calculateTotalWithTVA(), 0);

    struct Case {
        double rate;
        QString text;
    };
    for (const Case& c : {Case{20, "20.0"}, Case{5.5, "5.5"}, Case{0, "0.0"}, Case{10, "10.0"}})
        EXPECT_EQ(FreeInvoiceState::rateText(c.rate), c.text);
    // Only a number counts as a rate; the text "20" reads as 0 just like a flag or a null.
    for (const Value& v : {Value(true), Value(false), Value("20"), Value()}) EXPECT_EQ(FreeInvoiceState::rateOf(v), 0.0);
    EXPECT_EQ(FreeInvoiceState::rateOf(Value(20)), 20.0);
}

TEST_F(FreeInvoiceStateTest, QuantitiesMustBeWholeAndAmountsReadPerCurrency) {
    struct Q {
        QString text, error;
    };
    // An empty result means the text is accepted. Both decimal marks are refused, and blanks
    // around a whole number are ignored.
    for (const Q& q : {Q{"2.5", "La quantité doit être un nombre entier"}, Q{"2,5", "La quantité doit être un nombre entier"},
                       Q{"", "La quantité est requise"}, Q{"0", "La quantité doit être au moins 1"},
                       Q{"-3", "La quantité doit être au moins 1"}, Q{" 3 ", ""}})
        EXPECT_EQ(FreeInvoiceState::validateQuantite(q.text), q.error) << q.text.toStdString();

    struct A {
        QString devise, text;
        qint64 stored;
    };
    // The stored amount is in the currency's smallest unit. GNF has no cents, so the dot in
    // "12.500" groups thousands and gives 12500; in USD "12,50" is 1250 cents and "12" is 1200.
    // Empty or unreadable text counts as 0.
    for (const A& a : {A{"GNF", "12 500", 12500}, A{"GNF", "12.500", 12500}, A{"GNF", "", 0}, A{"GNF", "abc", 0},
                       A{"USD", "12,50", 1250}, A{"USD", "12", 1200}}) {
        FreeInvoiceState s(argsOf({{"devise", a.devise}}), world.db(), world.clock, world.guard());
        s.setPaid(true);
        s.setMontantPayeText(a.text);
        EXPECT_EQ(s.montantPaye(), a.stored) << a.devise.toStdString() << " " << a.text.toStdString();
    }
    FreeInvoiceState usd(argsOf({{"devise", "USD"}}), world.db(), world.clock, world.guard());
    // 123456 cents are 1234.56 dollars, written with a narrow no-break space (U+202F) between
    // thousands and a comma before the cents.
    EXPECT_EQ(usd.money(123456), "USD 1" + QString(QChar(0x202F)) + "234,56");
}

TEST_F(FreeInvoiceStateTest, TheSmsSwitchNeedsACustomerWithAPhone) {
    FreeInvoiceState s(argsOf({{"auto_sms", true}}), world.db(), world.clock, world.guard());
    s.setSmsConfigured(true);
    EXPECT_TRUE(s.sendSms());
    EXPECT_TRUE(s.smsSwitchShown());
    // A customer without a phone switches SMS off and locks the switch, so the setSendSms(true)
    // below has no effect.
    s.setClient(Customer::fromJson("k1", Map{{"id", "k1"}, {"nom", "Sans tel"}}), "Sans tel ()");
    EXPECT_FALSE(s.sendSms());
    EXPECT_FALSE(s.smsSwitchEnabled());
    s.setSendSms(true);
    EXPECT_FALSE(s.sendSms());
    // A phone stored under telephone_destinataire is enough. The switch comes back on with the
    // customer, without a new call to setSendSms.
    s.setClient(Customer::fromJson("k2", Map{{"id", "k2"}, {"nom", "Awa"}, {"telephone_destinataire", "620000002"}}));
    EXPECT_TRUE(s.sendSms());
    EXPECT_TRUE(s.smsSwitchEnabled());
    s.setClient(std::nullopt);
    EXPECT_FALSE(s.sendSms());

    FreeInvoiceArgs pro = argsOf({{"auto_sms", true}});
    pro.proFormat = true;
    FreeInvoiceState p(pro, world.db(), world.clock, world.guard());
    p.setSmsConfigured(true);
    EXPECT_FALSE(p.smsSwitchShown());
}

TEST_F(FreeInvoiceStateTest, AnEditedOrderLoadsIntoTheEditor) {
    Map order{{"numero_commande", "F-7"},
              {"date_commande", QDateTime(QDate(2026, 1, 3), QTime(9, 0))},
              {"montant_payer", 12500},
              {"methodes", Array{"espèces"}},
              {"paiements", Array{Map{{"methode", "espèces"}, {"montant", 12500}, {"no_cheque", "C-1"}}}},
              {"client", Map{{"id", "k1"}, {"nom", "Awa"}, {"telephone", "620000001"}}},
              {"pays_provenance", "Japon"},
              {"reference_suivi", "TRK"},
              {"free_form", true},
              {"lignes", Array{Map{{"id", "l1"}, {"quantite", 2},
                                   {"produit", Map{{"nom", "Colis"}, {"prix_vente", 6250}, {"tva", 5.5}, {"note", "fragile"}}}}}}};
    FreeInvoiceArgs a = argsOf(kCargo);
    // Handing over an order puts the state in edit mode: a title with the order number, no
    // subtitle and no reference field.
    a.commande = Commande::fromJson("c1", order, world.clock);
    FreeInvoiceState s(a, world.db(), world.clock, world.guard());
    EXPECT_FALSE(s.showsReference());
    EXPECT_EQ(s.pageTitle(), trParams("free_invoice_edit_ref", {{"ref", "F-7"}}));
    EXPECT_FALSE(s.pageSubtitle());
    EXPECT_EQ(s.paymentMethod(), QString("Cash"));
    EXPECT_EQ(s.chequeNumber(), "C-1");
    EXPECT_TRUE(s.isPaid());
    EXPECT_EQ(s.montantPaye(), 12500);
    EXPECT_EQ(s.montantPayeText(), "12" + QString(QChar(0x202F)) + "500");
    EXPECT_EQ(s.clientText(), "Awa (620000001)");
    EXPECT_EQ(s.dateCommande().date(), QDate(2026, 1, 3));
    // Japon is not one of the standard countries, so it is put in front of them and the list grows
    // by one.
    EXPECT_EQ(s.paysItems().first(), "Japon");
    EXPECT_EQ(s.paysItems().size(), FreeInvoiceState::paysOptions().size() + 1);
    EXPECT_EQ(s.paidSubtitleKey(), "modify_or_add_payment");
    ASSERT_EQ(s.lignes().size(), 1);
    EXPECT_EQ(s.lignes()[0].id, "l1");
    // Here "tva" is a number, so it is kept as the line's rate, unlike the boolean flag of a
    // catalogue product.
    EXPECT_EQ(s.lignes()[0].tva, 5.5);
    EXPECT_EQ(s.lignes()[0].commentaire, "fragile");
    // The stored method stays on offer beside the shop's own.
    EXPECT_TRUE(s.paymentMethodOptions().contains("espèces"));
    EXPECT_EQ(s.paymentMethodOptions().count("Cash"), 1);
    // Blanks around a method are trimmed; text made only of blanks gives no value at all.
    EXPECT_EQ(s.resolvePaymentMethodValue("  Chèque "), QString("Chèque"));
    EXPECT_FALSE(s.resolvePaymentMethodValue("  "));
}

TEST_F(FreeInvoiceStateTest, TitlesFollowKindAndShop) {
    struct Case {
        bool cargo, proFormat;
        QString title;
        bool subtitle;
    };
    // Cargo changes the title and brings both shipping fields; pro forma changes the title and
    // drops the subtitle. The two are not tried together.
    for (const Case& c : {Case{false, false, "free_invoice_title", true}, Case{true, false, "free_invoice_caisse", true},
                          Case{false, true, "new_proforma_invoice", false}}) {
        FreeInvoiceArgs a = argsOf(c.cargo ? kCargo : Map{});
        a.proFormat = c.proFormat;
        FreeInvoiceState s(a, world.db(), world.clock, world.guard());
        EXPECT_EQ(s.pageTitle(), tr(c.title));
        EXPECT_EQ(s.pageSubtitle().has_value(), c.subtitle);
        EXPECT_EQ(s.showsOriginCountry(), c.cargo);
        EXPECT_EQ(s.showsTrackingReference(), c.cargo);
    }
    FreeInvoiceState shop(argsOf(), world.db(), world.clock, world.guard());
    shop.setOriginCountrySetting(true);
    EXPECT_TRUE(shop.showsOriginCountry());

    // Clearing brings back a fresh invoice.
    shop.addManualLine("X", 10, 1, 0, "");
    shop.setPaid(true);
    shop.setMontantPayeText("10");
    shop.setReference("F-1");
    // The clock moves before clear(), so a date kept from construction would differ from now() and
    // fail the last check.
    world.clock.advance(60000);
    shop.clear();
    EXPECT_TRUE(shop.lignes().isEmpty());
    EXPECT_FALSE(shop.isPaid());
    EXPECT_EQ(shop.montantPaye(), 0);
    EXPECT_FALSE(shop.reference());
    EXPECT_EQ(shop.dateCommande(), world.clock.now());
}

}  // namespace
