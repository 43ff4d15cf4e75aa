// The detail sheet as a person sees it, in French and English, on a desktop and a phone: every
// step of a sale with credit, a restaurant order, an edited order, the comparison, the print
// dialog and the delivery-note menu. The PNGs are kept for a look.
#include "order_management/ui/commande_detail_sheet.h"

#include "commande_render_fixture.h"
#include "documents/ui/receipt_sheets.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "order_management/ui/commande_diff_sheet.h"
#include "order_management/ui/commande_page.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

using namespace order_screen_fixture;

namespace {

Map article(const QString& id, const QString& nom, qint64 prix, qint64 quantite, Map extra = {}) {
    // The purchase price is three quarters of the sale price in whole numbers, multiplied before
    // dividing: 250000 gives 187500, whereas 3 / 4 on its own would be 0.
    Map l{{"produit", Map{{"id", id}, {"nom", nom}, {"prix_vente", prix}, {"prix_achat", prix * 3 / 4},
                          {"categorie", Map{{"nom", "Épicerie"}}}}},
          {"quantite", quantite}};
    // The extra fields go on the order line, next to quantite, and not inside the product.
    for (const auto& [k, v] : extra) l.insert(k, v);
    return l;
}

class CommandeDetailSheetRenderTest : public CommandeRenderTest {
protected:
    // Shared with the page's sources, so a status a test writes here is what the sheet reads.
    std::shared_ptr<FakeKitchen> kitchen = std::make_shared<FakeKitchen>();

    // With the kitchen and the documents: the sheet's restaurant step and its print dialog.
    void forEach(const Boutique& b, const Map& order, const SheetShot& shot) {
        // The callback fills in the kitchen and the document ports on the sources given for each
        // page; a test's own checks go in shot.
        forEachSheet(b, order, shot, [this](CommandePageSources& s, const SessionUserSource&) {
            s.displays = kitchen;
            s.documents = CommandeDocumentPorts::defaults(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()});
        });
    }
    // Every step of the sheet, each with what it must show.
    void steps(CommandePage& p, CommandeDetailSheet& sheet, const QString& name, const QString& tag,
               const std::vector<renders::Expect>& perStep) {
        // The position in perStep is the step number, so a short list visits only the first steps,
        // and a list longer than stepKeys() would read past its end.
        for (int i = 0; i < int(perStep.size()); ++i) {
            sheet.state().goToStep(i);
            settle(3);
            // Copied because the names and the title common to all steps are added to it, while
            // the caller's list stays constant.
            renders::Expect e = perStep[size_t(i)];
            e.objectNames << "commandeSheetHeader" << "quickFigure" << "commandeSheetStepView";
            e.texts << T(CommandeDetailSheetState::stepKeys()[i].toLatin1().constData());
            // The step number goes into the picture's name, as in detail_credit_step0, so the
            // steps of one pass do not overwrite each other.
            look(p, name + "_step" + QString::number(i), tag, e);
        }
    }
};

}  // namespace

TEST_F(CommandeDetailSheetRenderTest, EveryStepOfASaleWithCredit) {
    const Boutique b = shop("S1", "Supermarché & épicerie", {{"suivre_livraison", true}, {"benefice_sur_credit", true}});
    const QDateTime at = world.clock.now().addSecs(-3600);
    // The amounts must agree with one another. The lines give 2 x 250000 + 3 x 65000 + 12000 =
    // 707000, with the returned unit of oil still counted; the payments give 300000 + 100000 =
    // 400000, which leaves 307000 on credit. One bag of rice out of two is fully paid, so the
    // lines also carry a partial payment and a partial return.
    const Map order = orderMap(
        b, "2601151001", at,
        {{"lignes", Array{article("P1", "Riz parfumé 25 kg", 250000, 2, {{"quantite_entierement_payee", 1}}),
                          article("P2", "Huile végétale 5 L", 65000, 3, {{"quantite_retournee", 1}}),
                          article("P3", "Sucre en morceaux", 12000, 1)}},
         {"montant_total", 707000}, {"montant_payer", 400000}, {"credit", 307000}, {"montant_tva", 0},
         {"methodes", Array{"Cash", "Orange Money"}},
         {"paiements", Array{Map{{"id", "p1"}, {"montant", 300000}, {"methode", "Cash"},
                                 {"date_paiement", Value(docdb::Timestamp::fromDateTime(at))}},
                             Map{{"id", "p2"}, {"montant", 100000}, {"methode", "Orange Money"},
                                 {"date_paiement", Value(docdb::Timestamp::fromDateTime(at.addSecs(1800)))}}}},
         {"client", Map{{"nom", "Mamadou Diallo"}, {"telephone", "+224 621 11 22 33"}, {"adresse", "Kaloum, Conakry"}}},
         {"date_rappel", Value(docdb::Timestamp::fromDateTime(at.addDays(7)))}});
    // The expected texts are built inside the callback because the language changes between
    // passes; translated outside, they would match only one of them.
    forEach(b, order, [&](CommandePage& p, CommandeDetailSheet& sheet, const QString& tag) {
        renders::Expect actions;
        actions.objectNames << "actionsCard" << "clientCard" << "chipReceipt" << "bonLivraisonMenu";
        actions.texts << T("client_information") << "Mamadou Diallo" << T("credit");
        renders::Expect articles;
        articles.objectNames << "articlesCard" << "commandeLigne" << "lignePaidControl" << "ligneReturned" << "totalMainRow";
        articles.texts << "Riz parfumé 25 kg" << T("remaining_to_pay");
        renders::Expect payment;
        payment.objectNames << "paymentCard" << "paymentStatusBadge" << "paymentHistory" << "paymentTile";
        payment.texts << T("payment_information") << T("remaining_amount") << T("pending");
        renders::Expect details;
        details.objectNames << "additionalCard" << "statusCard";
        details.texts << T("additional_information") << T("not_delivered_uppercase") << T("reminder_date");
        // The four expectations are passed in step order, so swapping two would check a step
        // against another step's widgets.
        steps(p, sheet, "detail_credit", tag, {actions, articles, payment, details});
        // The footer stands under every step.
        EXPECT_NE(sheet.findChild<QPushButton*>("footerCredit"), nullptr);
    });
}

TEST_F(CommandeDetailSheetRenderTest, ARestaurantOrder) {
    const Boutique r = shop("R1", "Restauration");
    // Nothing is paid yet, so the credit equals the whole total: 2 x 45000 + 3 x 8000 = 114000.
    const Map order = orderMap(r, "2601151101", world.clock.now().addSecs(-1500),
                               {{"table", Map{{"nom", "Table 4"}, {"section", Map{{"nom", "Terrasse"}}}}},
                                {"serveur", Map{{"nom", "Ibrahima"}}},
                                {"lignes", Array{article("M1", "Poulet yassa", 45000, 2), article("M2", "Jus de bissap", 8000, 3)}},
                                {"montant_total", 114000}, {"montant_payer", 0}, {"credit", 114000}});
    // Set before forEach, since the sheets are opened and checked inside it.
    kitchen->statuses["c1"] = "preparing";
    forEach(r, order, [&](CommandePage& p, CommandeDetailSheet& sheet, const QString& tag) {
        renders::Expect actions;
        actions.objectNames << "actionsCard" << "sheetBadges" << "footerCredit";
        renders::Expect articles;
        articles.objectNames << "articlesCard";
        articles.texts << "Poulet yassa";
        renders::Expect payment;
        payment.objectNames << "paymentCard";
        renders::Expect details;
        // The table's name and its section's name are stored apart and must appear joined by a
        // comma.
        details.texts << "Table 4, Terrasse" << "Ibrahima" << T("server");
        steps(p, sheet, "detail_restaurant", tag, {actions, articles, payment, details});
        // findChild also finds hidden children, so a null result means the button was never built
        // for this order, not merely that it is out of sight.
        EXPECT_EQ(sheet.findChild<QPushButton*>("footerRetourDef"), nullptr);
    });
}

TEST_F(CommandeDetailSheetRenderTest, AnEditedOrderAndItsComparison) {
    const Boutique b = shop("S1", "Supermarché & épicerie");
    const QDateTime at = world.clock.now().addSecs(-7200);
    // The original totals 2 x 250000 + 65000 = 565000 and the edited order 3 x 250000 + 2 x 12000
    // = 774000. Between them the rice goes from 2 to 3, the oil disappears, the sugar is new and a
    // payment method is added, so the comparison has a changed, a removed and an added line to
    // show.
    Map original = orderMap(b, "2601150999", at,
                            {{"lignes", Array{article("P1", "Riz parfumé 25 kg", 250000, 2), article("P2", "Huile végétale 5 L", 65000, 1)}},
                             {"montant_ht", 565000}, {"montant_ttc", 565000}, {"montant_payer", 565000}, {"methodes", Array{"Cash"}}});
    original.insert("id", "c1");
    // The edited order holds the whole original under historique, and is dated an hour after it.
    const Map edited = orderMap(b, "2601151002", at.addSecs(3600),
                                {{"historique", original},
                                 {"lignes", Array{article("P1", "Riz parfumé 25 kg", 250000, 3), article("P3", "Sucre en morceaux", 12000, 2)}},
                                 {"montant_ht", 774000}, {"montant_ttc", 774000}, {"montant_payer", 774000},
                                 {"methodes", Array{"Cash", "Orange Money"}}});
    forEach(b, edited, [&](CommandePage& p, CommandeDetailSheet& sheet, const QString& tag) {
        renders::Expect e;
        e.objectNames << "avoirBadge" << "originalCard" << "originalDiff" << "originalView";
        e.texts << T("original_order") << "N° 2601150999";
        // One expectation means only the first step is visited, which leaves the sheet on the step
        // where the originalDiff button was just checked.
        steps(p, sheet, "detail_edited", tag, {e});
        sheet.findChild<QPushButton*>("originalDiff")->click();
        settle(5);
        // The cast gives null if the topmost overlay is anything other than the comparison. A
        // failed ASSERT leaves only this callback, so it ends the current pass and not the loop
        // around it.
        ASSERT_NE(qobject_cast<CommandeDiffSheet*>(ModalOverlay::top(&p)), nullptr);
        renders::Expect diff;
        diff.objectNames << "commandeDiffSheet" << "diffSection" << "diffRowChanged" << "diffItem" << "diffClose";
        diff.texts << T("order_comparison") << T("general_information") << T("amounts") << T("new_payment_methods");
        look(p, "detail_comparison", tag, diff);
    });
}

TEST_F(CommandeDetailSheetRenderTest, ThePrintDialogAndTheDeliveryNoteMenu) {
    const Boutique b = shop("S1", "Supermarché & épicerie", {{"suivre_livraison", true}});
    forEach(b, orderMap(b, "2601151003", world.clock.now()), [&](CommandePage& p, CommandeDetailSheet& sheet, const QString& tag) {
        // The dialog is opened by clicking the chip itself, so the link between button and dialog
        // is tested too.
        sheet.findChild<QPushButton*>("chipReceipt")->click();
        settle(5);
        renders::Expect print;
        print.objectNames << "commandePrintDialog" << "receiptPrint" << "receiptDownload" << "receiptMini";
        print.texts << T("print_invoice_title") << T("mini_receipt");
        look(p, "detail_print_dialog", tag, print);
        // The print dialog is closed first, so that the menu opens over the sheet alone.
        ModalOverlay::closeTop();
        settle(5);
        QMenu* menu = sheet.bonLivraisonButton()->menu();
        // popup() returns at once, whereas exec() would wait for a choice and the test would never
        // reach the grab. The point just below the button is turned into screen coordinates, which
        // popup() expects.
        menu->popup(sheet.bonLivraisonButton()->mapToGlobal(QPoint(0, sheet.bonLivraisonButton()->height())));
        settle(3);
        // The menu is a window of its own, so it is grabbed and saved directly; the tag keeps the
        // picture of each pass apart.
        EXPECT_TRUE(menu->grab().save(renders::renderDir("order_management") + "/detail_delivery_menu_" + tag + ".png"));
        // A menu's entries are actions, not widgets: read as the menu paints them.
        QStringList shownTexts;
        for (QAction* a : menu->actions()) shownTexts << a->text();
        EXPECT_EQ(shownTexts, (QStringList{T("print"), T("thermal_receipt"), T("download"), T("share")})) << tag.toStdString();
        // The comparison above translates both sides alike, so a missing translation could match
        // itself. An underscore, as in thermal_receipt, gives away a key that reached the menu.
        for (const QString& t : shownTexts) EXPECT_FALSE(t.contains('_')) << "a raw key: " << t.toStdString();
        // Hidden before the callback ends, so an open popup does not linger into the next pass.
        menu->hide();
    });
}
