/*
 * Checks the figures, rows and button keys that the detail view derives from an order, without
 * opening a widget. Orders are built in memory from the fixture's map with a few entries replaced,
 * then handed to the view functions, whose results are mostly translation keys and formatted
 * amounts. The first group covers the sheet's head, steps, cards and footer; the second covers the
 * product lines, their totals and the paid control. Amounts are also compared with the order's own
 * calculations and with the stats, so that screens showing the same sale agree. Several tests run
 * a table of cases, with a trace naming the one that failed.
 */
#include "order_management/commande_detail_view.h"
#include "order_management/commande_lignes_view.h"
#include "order_management/order_stats_figures.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "order_management_fixture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>

using namespace order_screen_fixture;
namespace V = CommandeDetailView;
namespace L = CommandeLignesView;

namespace {

// Dates an order read without its date.
const platform::FakeClock kClock;

// Used unchanged by the tests. It does not count profit on credit sales, which the paid control's
// test relies on for one of its refusals.
const Boutique kShop = shop("B1");

// The date is fixed at 15/01/2026 10:00, which the details step is expected to print. Entries in
// extra replace the fixture's, so a test states only what matters to it.
Commande order(Map extra = {}) {
    return Commande::fromJson("c1", orderMap(kShop, "2601151001", QDateTime(QDate(2026, 1, 15), QTime(10, 0)), std::move(extra)), kClock);
}

// The purchase price is half the selling price, so a unit sold at 1000 earns 500. The quantity is
// a Value to allow fractions such as 1.5. An extra "produit" replaces the whole product, its name
// and prices included.
Map productLine(const QString& id, qint64 prix, Value quantite, Map extra = {}) {
    Map l{{"produit", Map{{"id", id}, {"nom", "Produit " + id}, {"prix_vente", prix}, {"prix_achat", prix / 2}}},
          {"quantite", quantite}};
    for (const auto& [k, v] : extra) l.insert(k, v);
    return l;
}

QStringList labels(const std::vector<L::TotalRow>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.labelKey;
    return out;
}

}  // namespace

// The third figure and the "payment" step follow the credit; the first figure's label the VAT.
TEST(CommandeDetailView, QuickFiguresAndPaymentStepFollowCreditAndVat) {
    struct Case {
        qint64 credit, tva;
        const char* firstLabel;
        const char* thirdLabel;
        bool paid;
        bool remainingRow;
    };
    // Credit and VAT are crossed in full to show that they act apart: credit changes the third
    // figure and the payment step, VAT changes the first label. A credit of 1 is enough to count
    // as unpaid.
    const std::vector<Case> cases = {
        {0, 0, "total_ht", "payment_status", true, false},
        {1, 0, "total_ht", "credit", false, true},
        {0, 540, "total_ttc", "payment_status", true, false},
        {1, 540, "total_ttc", "credit", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("credit %1 tva %2").arg(c.credit).arg(c.tva).toStdString());
        const Commande o = order({{"credit", c.credit}, {"montant_tva", c.tva}, {"methodes", Array{"Cash", "Orange Money"}}});
        const auto f = V::quickFigures(o, "GNF");
        EXPECT_EQ(f[0].labelKey, c.firstLabel);
        EXPECT_EQ(f[0].value, V::money(o.montantTtcNet(), "GNF"));
        EXPECT_EQ(f[1].labelKey, "paid_label");
        EXPECT_EQ(f[2].labelKey, c.thirdLabel);
        // With credit the third figure is an amount; without it, the value is the key "paid",
        // still to be translated, and the flag tells the caller so.
        if (c.credit > 0) EXPECT_EQ(f[2].value, V::money(c.credit, "GNF"));
        else EXPECT_TRUE(f[2].valueIsKey && f[2].value == "paid");
        const V::PaymentStep s = V::paymentStep(o, "GNF");
        EXPECT_EQ(s.paid, c.paid);
        ASSERT_GE(s.rows.size(), 2u);
        EXPECT_EQ(s.rows[0].value, "Cash, Orange Money");
        // Compares two booleans, so the case also fails when a remaining row ends the list of an
        // order that is fully paid.
        EXPECT_EQ(s.rows.back().labelKey == "remaining_amount", c.remainingRow);
        EXPECT_FALSE(s.history);
    }
    // A refunded return: the paid figure is net of it, and the step shows the refund.
    const Commande refunded = order({{"montant_payer", 3000}, {"montant_rembourse_sav", 1000}});
    // 3000 paid less 1000 refunded gives 2000.
    EXPECT_EQ(V::quickFigures(refunded, "GNF")[1].value, V::money(2000, "GNF"));
    EXPECT_EQ(V::paymentStep(refunded, "GNF").rows[2].labelKey, "retour_def_refunded_label");
}

TEST(CommandeDetailView, AmountsUseTheOrdersCurrencyElseTheScreensAndTheArchivesInArchiveMode) {
    Boutique usd = shop("B1", {}, {{"devise", "USD"}});
    // The order carries a copy of its shop, whose GNF wins over the screen's USD; in archive mode
    // the screen's currency wins.
    EXPECT_EQ(V::devise(order(), usd, false), "GNF");
    EXPECT_EQ(V::devise(order(), usd, true), "USD");
    // Takes the currency out of the order's own copy of the shop, leaving the screen's as the one
    // to fall back on.
    Map noDevise = orderMap(kShop, "1", QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    Map copy = kShop.toJson();
    copy.remove("devise");
    noDevise.insert("boutique", copy);
    EXPECT_EQ(V::devise(Commande::fromJson("c2", noDevise, kClock), usd, false), "USD");
}

// An open table bill's button speaks of the table's bill, in either language; the same unpaid order
// in a shop keeps the credit's words. The sheet's figure keeps the order's "credit" label everywhere.
TEST(CommandeDetailView, AnOpenTableBillIsPaidAsABillNotACredit) {
    const Commande bill = order({{"credit", 88000}, {"montant_payer", 0}, {"pro_format", true}, {"restaurant", true}});
    // The two sets of facts differ only in the second flag, so the change of wording comes from
    // the kind of shop and not from the user's rights.
    const V::FooterFacts restaurant{false, true, true, false, true};
    const V::FooterFacts shop{false, false, true, false, true};
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        const V::Footer footer = V::footer(bill, restaurant);
        // Stops here when there is no button, because the key is dereferenced on the next line.
        ASSERT_TRUE(footer.creditKey);
        const QString text = AppTranslations::tr(*footer.creditKey);
        // Looks for the word with and without its accent, so the same check serves both languages.
        EXPECT_FALSE(text.contains(QStringLiteral("rédit"), Qt::CaseInsensitive) || text.contains(QStringLiteral("credit"), Qt::CaseInsensitive))
            << locale.toStdString() << ": " << text.toStdString();
    }
    // The loop leaves the last locale in place; later tests expect the fallback one.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    EXPECT_EQ(V::quickFigures(bill, "GNF")[2].labelKey, "credit");
    EXPECT_EQ(V::footer(bill, shop).creditKey, QString("settle_credit"));
}

// The footer by the user's rights, the order's kind and the shop's kind.
TEST(CommandeDetailView, FooterFollowsRightsOrderKindAndShopKind) {
    struct Case {
        const char* what;
        Map extra;
        V::FooterFacts facts;
        std::optional<QString> credit;
        bool retour;
        bool edit;
    };
    // The starting point of the table: a shop that is not in hospitality, outside archive mode,
    // with every right. The sets below each change a single flag, so a differing footer can be
    // traced to that flag.
    const V::FooterFacts all{false, false, true, true, true};
    V::FooterFacts hospitality = all;
    hospitality.hospitality = true;
    V::FooterFacts noPay = all;
    noPay.mayPay = false;
    V::FooterFacts noReturn = all;
    noReturn.mayReturn = false;
    V::FooterFacts noEdit = all;
    noEdit.mayEditOrDelete = false;
    V::FooterFacts archive = all;
    archive.archiveMode = true;
    const Map historique{{"historique", Map{{"id", "c1"}, {"numero_commande", "1"}}}};
    // The credit button needs a credit and the right to take payments, and it survives in an
    // archive, where returns and editing are gone. A return needs a plain sale with lines:
    // hospitality, edited, pro-forma and trashed orders refuse it. A rent invoice offers none of
    // the three, even with 500 still due.
    const std::vector<Case> cases = {
        {"sale with credit, every right", {{"credit", 1}}, all, QString("settle_credit"), true, true},
        {"sale without credit", {}, all, std::nullopt, true, true},
        {"no right to take payments", {{"credit", 1}}, noPay, std::nullopt, true, true},
        {"no right to returns", {}, noReturn, std::nullopt, false, true},
        {"outside the order-actions rule", {}, noEdit, std::nullopt, true, false},
        {"restaurant", {{"credit", 500}}, hospitality, QString("pay_credit"), false, true},
        {"edited order", historique, all, std::nullopt, false, true},
        {"pro-forma", {{"pro_format", true}}, all, std::nullopt, false, true},
        {"trashed", {{"trashed", true}}, all, std::nullopt, false, true},
        {"no lines", {{"lignes", Array{}}}, all, std::nullopt, false, true},
        {"archive with credit", {{"credit", 500}}, archive, QString("settle_credit"), false, false},
        {"archive without credit", {}, archive, std::nullopt, false, false},
        {"rent invoice with credit", {{"credit", 500}, {"origine", "immobilier"}}, all, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const V::Footer f = V::footer(order(c.extra), c.facts);
        EXPECT_EQ(f.creditKey, c.credit);
        EXPECT_EQ(f.retourDef, c.retour);
        EXPECT_EQ(f.editDelete, c.edit);
        // Only the rent case sets "origine", so the presence of that key also says whether a note
        // is expected. A new case that sets it for another reason would break this line.
        EXPECT_EQ(f.noteKey.has_value(), c.extra.contains("origine"));
    }
    // With no credit, no return and no editing, the footer has nothing left to show and reports
    // itself empty.
    EXPECT_TRUE(V::footer(order(), archive).isEmpty());
    // A rent invoice says where it is paid.
    EXPECT_EQ(V::footer(order({{"origine", "immobilier"}}), all).noteKey, QString("order_rent_paid_from_lease"));
}

// The key joins the id, the credit, the paid amount and a part that follows the payments, 0 when
// there are none. It decides when the pager restarts, so a field added to it would send users back
// to the first step more often.
TEST(CommandeDetailView, PagerKeyChangesWithIdCreditPaidAndPaymentsOnly) {
    const QString base = V::pagerKey(order({{"credit", 1000}, {"montant_payer", 2000}}));
    EXPECT_EQ(base, "c1_1000_2000_0");
    EXPECT_EQ(V::pagerKey(order({{"credit", 1000}, {"montant_payer", 2000}, {"montant_tva", 9}})), base);
    EXPECT_NE(V::pagerKey(order({{"credit", 0}, {"montant_payer", 3000}})), base);
    // Credit and paid amount are the same as in the base; the added payment alone must change the
    // key.
    EXPECT_NE(V::pagerKey(order({{"credit", 1000}, {"montant_payer", 2000}, {"paiements", Array{Map{{"montant", 2000}}}}})), base);
}

TEST(CommandeDetailView, StepsShowCustomerDetailsAndStatusAsStored) {
    // The customer has a name and a phone but no third detail, and the table has a section: this
    // covers both the filler for a missing value and the joining of two names.
    const Commande o = order({{"client", Map{{"nom", "Awa"}, {"telephone", "620"}}},
                              {"pays_provenance", "GN"},
                              {"table", Map{{"nom", "T4"}, {"section", Map{{"nom", "Terrasse"}}}}},
                              {"serveur", Map{{"nom", "Ibrahima"}}},
                              {"date_rappel", Value(docdb::Timestamp::fromDateTime(QDateTime(QDate(2026, 2, 1), QTime(9, 30))))}});
    const auto client = V::clientRows(o);
    ASSERT_TRUE(client);
    ASSERT_EQ(client->size(), 4u);
    // A missing detail keeps its row and shows "N/A", so the rows after it do not move up.
    EXPECT_EQ((*client)[2].value, "N/A");
    EXPECT_EQ((*client)[3].value, "GN");
    const auto details = V::detailsRows(o);
    EXPECT_EQ(details[0].value, "15/01/2026 10:00");
    EXPECT_EQ(details[2].value, "T4, Terrasse");
    EXPECT_EQ(details[3].value, "Ibrahima");
    // Without a delivery badge the card exists only for the reminder; the same call on an order
    // with no reminder gives no card.
    const auto reminder = V::statusCard(o, false);
    ASSERT_TRUE(reminder);
    EXPECT_FALSE(reminder->deliveryBadge);
    EXPECT_EQ(reminder->reminder, QString("01/02/2026 09:30"));
    EXPECT_FALSE(V::statusCard(order(), false));
    EXPECT_TRUE(V::statusCard(order({{"status", true}}), true)->delivered);
    // The fixture's map comes with a customer, so it has to be removed to reach the case where the
    // step has no rows at all.
    Map noClient = orderMap(kShop, "1", QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    noClient.remove("client");
    EXPECT_FALSE(V::clientRows(Commande::fromJson("c3", noClient, kClock)));
}

// The lines' amounts are the totals' own: a wholesale order and a carton add up to "subtotal".
TEST(CommandeDetailView, TheDeliveryPersonCardOnlyForAnOnlineDeliveryWithOneOrWaiting) {
    // The two customers differ only in how they collect the order, which alone decides between a
    // card and none when a driver's name is stored.
    const Map delivery{{"nom", "Awa"}, {"mode_retrait", "livraison"}};
    const Map pickup{{"nom", "Awa"}, {"mode_retrait", "magasin"}};
    struct Case {
        const char* name;
        Map extra;
        std::optional<CommandeDetailView::LivreurCard> card;
    };
    // Name and phone are trimmed and joined: " Sory " and " 620 " become "Sory · 620", and without
    // a phone the separator goes too. While a driver is awaited the text is a translation key
    // instead of a name. An online delivery with neither a driver nor the waiting flag gets no
    // card.
    const std::vector<Case> cases = {
        {"Assigned", {{"vitrine", true}, {"client", delivery}, {"livreur_nom", " Sory "}, {"livreur_telephone", " 620 "}},
         CommandeDetailView::LivreurCard{true, "Sory · 620"}},
        {"AssignedWithoutPhone", {{"vitrine", true}, {"client", delivery}, {"livreur_id", "L1"}, {"livreur_nom", "Sory"}},
         CommandeDetailView::LivreurCard{true, "Sory"}},
        {"Waiting", {{"vitrine", true}, {"client", delivery}, {"livraison_en_attente_livreur", true}},
         CommandeDetailView::LivreurCard{false, "storefront_livraison_awaiting_driver"}},
        {"NeitherAssignedNorWaiting", {{"vitrine", true}, {"client", delivery}}, std::nullopt},
        {"APickupEvenWithAName", {{"vitrine", true}, {"client", pickup}, {"livreur_nom", "Sory"}}, std::nullopt},
        {"NotOnline", {{"client", delivery}, {"livreur_nom", "Sory"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto card = CommandeDetailView::livreurCard(order(c.extra));
        ASSERT_EQ(card.has_value(), c.card.has_value());
        // The assertion above has already matched presence with absence, so a case that expects no
        // card ends here.
        if (!card) continue;
        EXPECT_EQ(card->assigned, c.card->assigned);
        EXPECT_EQ(card->text, c.card->text);
    }
}

TEST(CommandeLignesView, LineAmountsAddUpToTheSubtotal) {
    // The extra product replaces the helper's, which has no wholesale terms: here the price falls
    // to 1200 from 5 units on, and the line has 10.
    const Map gros = productLine("P1", 1500, 10, {{"produit", Map{{"id", "P1"}, {"nom", "Riz"}, {"prix_vente", 1500},
                                                                   {"prix_gros", 1200}, {"seuil_gros", 5}}}});
    const Map carton = productLine(
        "P2", 500, 3,
        {{"conditionnement", Map{{"nom", "Carton"}, {"total_unite", 12}, {"prix_vente", 5400}}},
         {"produit", Map{{"id", "P2"}, {"nom", "Eau"}, {"prix_vente", 500},
                         {"conditionnements", Array{Map{{"nom", "Unité"}, {"total_unite", 1}, {"prix_vente", 500}},
                                                    Map{{"nom", "Carton"}, {"total_unite", 12}, {"prix_vente", 5400}}}}}}});
    // The sum has to match in both modes, because the lines and the total must choose the same
    // price. In the wholesale order the lines give 10 × 1200 = 12000 and 3 × 5400 = 16200,
    // together 28200.
    for (const bool wholesale : {true, false}) {
        SCOPED_TRACE(wholesale ? "wholesale order" : "retail order");
        const Commande o = order({{"lignes", Array{gros, carton}}, {"commande_en_gros", wholesale}, {"montant_tva", 100}});
        const auto entries = L::entries(o, kShop, "GNF", false, false);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].amountValue + entries[1].amountValue, o.calculateTotalHT());
        EXPECT_EQ(entries[1].amountValue, 3 * 5400);  // the carton's price, not the product's base one
        EXPECT_EQ(entries[1].unitPrice, V::money(5400, "GNF"));
        EXPECT_EQ(L::totals(o, kShop, "GNF", false, false)[0].value, V::money(o.calculateTotalHT(), "GNF"));
    }
    const Commande wholesale = order({{"lignes", Array{gros}}, {"commande_en_gros", true}});
    EXPECT_EQ(L::entries(wholesale, kShop, "GNF", false, false)[0].amountValue, 12000);
}

TEST(CommandeLignesView, EntryShowsReturnsProfitAndMissingProductAsZero) {
    // The second line has no product at all. It must still give an entry, with an empty name and
    // an amount of 0, so that the entries keep the same positions as the order's lines.
    const Commande o = order({{"lignes", Array{productLine("P1", 1000, 2, {{"quantite_retournee", 2}}), Map{{"quantite", 1.5}}}}});
    const auto withProfit = L::entries(o, kShop, "GNF", true, false);
    EXPECT_EQ(withProfit[0].returned, 2);
    // 2 × (1000 − 500) = 1000: the line's profit is shown in full although both units were
    // returned.
    EXPECT_EQ(withProfit[0].profit, V::money(1000, "GNF"));
    EXPECT_FALSE(withProfit[0].control);
    EXPECT_EQ(withProfit[1].name, "");
    EXPECT_EQ(withProfit[1].quantity, "1.5");
    EXPECT_EQ(withProfit[1].amountValue, 0);
    // With the profit switched off the field is empty rather than zero, so a screen can tell
    // hidden from nil.
    EXPECT_FALSE(L::entries(o, kShop, "GNF", false, false)[0].profit);
}

// The totals' rows for each condition, in their order.
TEST(CommandeLignesView, TotalsRowsForEachCondition) {
    const Map line = productLine("P1", 1000, 3);
    struct Case {
        const char* what;
        Map extra;
        bool cargo, profit;
        QStringList rows;
    };
    // The goods are worth 3 × 1000 = 3000. A plain discount is listed before the subtotal, whereas
    // a coupon comes after it and is followed by a total. Nothing paid means no paid row. The
    // cargo flag hides the profit even when it is asked for.
    const std::vector<Case> cases = {
        {"no VAT, all paid", {{"montant_payer", 3000}}, false, false, {"subtotal", "amount_paid"}},
        {"VAT", {{"montant_tva", 540}, {"montant_payer", 0}}, false, false, {"subtotal", "tax", "total_ttc"}},
        {"discount", {{"reduction", 200}}, false, false, {"reduction", "subtotal", "amount_paid"}},
        {"coupon without VAT", {{"reduction", 200}, {"reduction_source", "coupon"}, {"montant_payer", 2800}}, false, false,
         {"subtotal", "reduction", "total", "amount_paid"}},
        {"refund and credit",
         {{"credit", 500}, {"montant_rembourse_sav", 300}},
         false, false,
         {"subtotal", "amount_paid", "retour_def_refunded_label", "remaining_to_pay"}},
        {"profit shown", {}, false, true, {"subtotal", "amount_paid", "profit"}},
        {"cargo never shows profit", {}, true, true, {"subtotal", "amount_paid"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Paid in full unless the case says otherwise: its own entries are inserted afterwards and
        // replace this amount.
        Map extra{{"lignes", Array{line}}, {"montant_payer", 3000}};
        for (const auto& [k, v] : c.extra) extra.insert(k, v);
        const auto rows = L::totals(order(extra), kShop, "GNF", c.cargo, c.profit);
        EXPECT_EQ(labels(rows), c.rows);
        const auto main = std::find_if(rows.begin(), rows.end(), [](const L::TotalRow& r) { return r.main; });
        // Must hold before the iterator is read below.
        ASSERT_NE(main, rows.end());
        const Commande o = order(extra);
        // The emphasised row is the last stage the sum reaches: the total with VAT if there is
        // VAT, else the total after a deducted reduction, else the subtotal.
        EXPECT_EQ(main->labelKey, o.montantTva > 0 ? "total_ttc" : o.reductionDeduite() > 0 ? "total" : "subtotal");
        // A second emphasised row would leave two figures competing as the amount of the order.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const L::TotalRow& r) { return r.main; }), 1);
    }
}

// The control's text and lock from what the line stores; the dialog's start value and bounds.
TEST(CommandeLignesView, PaidControlReadsTheLineAndTheDialogKeepsItsBounds) {
    struct Case {
        Map stored;
        const char* key;
        bool marked, locked;
    };
    // The lock comes from its own stored flag and not from the figure: 5 of 5 without the flag
    // reads as entirely paid but stays unlocked. With 2 of 5 the text changes to the quantity
    // paid.
    const std::vector<Case> cases = {
        {{}, "line_entirely_paid", false, false},
        {{{"quantite_entierement_payee", 2}}, "line_qty_paid_unlocked", true, false},
        {{{"quantite_entierement_payee", 5}, {"entierement_paye_verrouille", true}}, "line_entirely_paid_locked", true, true},
        {{{"quantite_entierement_payee", 5}}, "line_entirely_paid", true, false},
    };
    for (const Case& c : cases) {
        const L::PaidState s = L::paidState(productLine("P1", 100, 5, c.stored));
        EXPECT_EQ(s.textKey(), c.key);
        EXPECT_EQ(s.markedPaid(), c.marked);
        EXPECT_EQ(s.locked, c.locked);
    }
    // The dialog starts from the recorded figure, or from the full quantity when none is recorded.
    // A figure above the quantity, such as 9 for 5, is brought down to it.
    EXPECT_EQ(L::QuantitePayee::startValue(2, 5), 2);
    EXPECT_EQ(L::QuantitePayee::startValue(std::nullopt, 5), 5);
    EXPECT_EQ(L::QuantitePayee::startValue(9, 5), 5);
    // Accepts whole quantities from 1 to the line's own, ignoring spaces around them; 0, 6 and an
    // empty text give no value.
    EXPECT_FALSE(L::QuantitePayee::accept("0", 5));
    EXPECT_FALSE(L::QuantitePayee::accept("6", 5));
    EXPECT_FALSE(L::QuantitePayee::accept("", 5));
    EXPECT_EQ(L::QuantitePayee::accept(" 5 ", 5), 5);
    // Only a credit order of a shop counting profit once paid, for who takes payments.
    const Boutique counting = shop("B1", {}, {{"benefice_sur_credit", true}});
    // The base case meets every condition; each line after it breaks one: no credit, a shop that
    // does not count such profit, a user who takes no payments, an archive.
    EXPECT_TRUE(L::showsPaidControl(order({{"credit", 1}}), counting, true, false));
    EXPECT_FALSE(L::showsPaidControl(order({{"credit", 0}}), counting, true, false));
    EXPECT_FALSE(L::showsPaidControl(order({{"credit", 1}}), kShop, true, false));
    EXPECT_FALSE(L::showsPaidControl(order({{"credit", 1}}), counting, false, false));
    EXPECT_FALSE(L::showsPaidControl(order({{"credit", 1}}), counting, true, true));
}

// A coupon on a sale taxed in part: the detail's rows read as a sum (the HT, the coupon, the net HT,
// the VAT on it, the TTC they make), and the detail's figure, the list's and the stats' "invoiced"
// show that TTC, what is due, beside what was paid.
TEST(CommandeLignesView, ACouponOnAPartlyTaxedSaleAddsUpOnEveryScreen) {
    // 300 000 taxed and 25 000 untaxed, 10 % off: 18 % of the taxed 270 000 left.
    const Map taxed = productLine("P1", 150000, 2);
    const Map untaxed = productLine("P2", 5000, 5);
    // 325000 less the 32500 coupon leaves 292500. The coupon lowers the taxed part from 300000 to
    // 270000, whose VAT at 18 % is 48600, and 292500 + 48600 makes the 341100 stored as total and
    // as paid.
    const Commande o = order({{"lignes", Array{taxed, untaxed}}, {"reduction", 32500}, {"reduction_source", "coupon"},
                              {"montant_ht", 325000}, {"montant_tva", 48600}, {"montant_ttc", 341100},
                              {"montant_total", 341100}, {"montant_payer", 341100}, {"credit", 0}});
    const auto rows = L::totals(o, kShop, "GNF", false, false);
    EXPECT_EQ(labels(rows), QStringList({"subtotal", "reduction", "net_ht", "tax", "total_ttc", "amount_paid"}));
    static const QRegularExpression notDigit(QStringLiteral("[^0-9]"));
    // Keeps the digits alone, dropping separators, currency and any sign, so the loop below
    // decides itself whether a row is added or taken away.
    const auto amount = [](const QString& text) { return QString(text).remove(notDigit).toLongLong(); };
    // Follows the rows as a reader would: 325000, less 32500, must equal the net row at 292500;
    // plus 48600, it must equal the total at 341100.
    qint64 running = amount(rows[0].value);
    // Stops at the paid row, which is not a term of the sum.
    for (size_t i = 1; i < rows.size() && rows[i].labelKey != "amount_paid"; ++i) {
        SCOPED_TRACE(rows[i].labelKey.toStdString());
        if (rows[i].labelKey == "reduction") running -= amount(rows[i].value);
        else if (rows[i].labelKey == "tax") running += amount(rows[i].value);
        else EXPECT_EQ(amount(rows[i].value), running);
    }
    // Catches a missing reduction or VAT row, which the comparisons inside the loop could let
    // through if the row it leads to were missing too.
    EXPECT_EQ(running, 341100);
    EXPECT_EQ(rows[4].value, V::money(341100, "GNF"));
    EXPECT_EQ(rows[5].value, V::money(341100, "GNF"));
    const auto f = V::quickFigures(o, "GNF");
    EXPECT_EQ(f[0].labelKey, "total_ttc");
    EXPECT_EQ(f[0].value, V::money(341100, "GNF"));
    EXPECT_EQ(f[1].value, V::money(341100, "GNF"));
    EXPECT_EQ(f[2].value, "paid");
    EXPECT_EQ(o.montantTtcNet(), 341100);  // the list's row and the phone card show this figure
    OrderStatsFigures stats;
    stats.add(o, kShop, false);
    // The stats take the stored sale on their own path, so this ties the invoiced figure to the
    // total shown in the detail.
    EXPECT_EQ(stats.invoiced, 341100);
    EXPECT_EQ(stats.paid, 341100);
}
