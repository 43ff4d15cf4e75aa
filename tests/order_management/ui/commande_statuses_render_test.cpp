// The detail sheet's status chips and dialogs as a person sees them, in French and English, on a
// desktop and a phone: the chips of a cargo agent following deliveries and of a dry cleaner, the
// shipment and pressing status dialogs, the delivery date dialog. The PNGs are kept for a look.
#include "order_management/ui/commande_detail_sheet.h"

#include "commande_render_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "order_management/ui/commande_page.h"
#include "ui/marked_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <tuple>

#include <gtest/gtest.h>

using namespace order_screen_fixture;

namespace {

// Blank columns between a chip's text and the mark after it, scanning in from the right.
int markGap(QPushButton* b) {
    const std::vector<bool> ink = renders::inkColumns(b).ink;
    // With 1 for an inked column, 1 1 0 0 0 1 1 0 is read from the right: the first loop skips the
    // blank edge, the second crosses the mark, and the count of the blanks before the text gives
    // 3.
    int i = int(ink.size()) - 1;
    while (i > 0 && !ink[i]) --i;
    while (i > 0 && ink[i]) --i;
    // The loops stop at column 0, so a button with no ink at all gives 0, as does one with no
    // columns, where i starts at -1. Either way the check for a minimum gap fails and nothing is
    // read out of range.
    int gap = 0;
    for (; i > 0 && !ink[i]; --i) ++gap;
    return gap;
}

// A status chip whose text went: its own icon before the label and the mark after it, apart.
void expectMarked(QPushButton* chip) {
    // A failed ASSERT leaves only this helper; the test that called it goes on with its next step.
    ASSERT_NE(chip, nullptr);
    auto* marked = qobject_cast<MarkedButton*>(chip);
    // qobject_cast gives null for a button of another class, so a plain QPushButton under the same
    // object name is refused here.
    ASSERT_NE(marked, nullptr);
    EXPECT_TRUE(marked->hasMark());
    EXPECT_FALSE(marked->icon().isNull()) << "the mark comes besides the status icon, not in its place";
    // markGap() takes the first ink from the right for the mark, which holds only while the chip
    // is laid out from left to right.
    EXPECT_EQ(marked->layoutDirection(), Qt::LeftToRight);
    EXPECT_GE(markGap(chip), 3) << chip->objectName().toStdString();
}

class CommandeStatusesRenderTest : public CommandeRenderTest {
protected:
    // Leaves out forEachSheet()'s last argument, so these tests run with the page sources the
    // fixture builds and nothing added to them.
    void forEach(const Boutique& b, const Map& order, const SheetShot& shot) { forEachSheet(b, order, shot); }
};

}  // namespace

TEST_F(CommandeStatusesRenderTest, ACargoAgentsChipsAndItsDialogs) {
    // Unlike the dry cleaner's shop in the next test, this one is given no sid, token or
    // sender_name, and its dialog is expected to show statusSmsUnavailable where the other shows
    // the text box.
    const Boutique b = shop("C1", "Entreprise de cargo", {{"suivre_livraison", true}});
    // sms_expedition_statut holds the same status as statut_expedition: the text that went was for
    // the status the order has now, which is the case where the chip must carry its mark.
    const Map order = orderMap(b, "2601151201", world.clock.now().addSecs(-600),
                               {{"statut_expedition", "en_transit"}, {"sms_expedition_statut", "en_transit"},
                                {"client", Map{{"nom", "Mariama Bah"}, {"telephone", "+224 622 00 11 22"}}}});
    // The lambda runs four times, for two locales and two widths, but the order is stored only
    // once before them. Nothing is chosen in the dialogs here, so each run finds the order as it
    // was written.
    forEach(b, order, [&](CommandePage& p, CommandeDetailSheet& sheet, const QString& tag) {
        renders::Expect chips;
        chips.objectNames << "chipReceipt" << "chipCargoSlip" << "chipDelivery" << "chipCargoStatus";
        chips.texts << T("invoice_receipt") << T("cargo_expedition_slip") << T("mark_delivered") << T("cargo_status_en_transit");
        look(p, "statuses_cargo_chips", tag, chips);
        // A property that was never set reads as an invalid QVariant, and toBool() makes that
        // false, so the check fails as well when the chip doesn't set smsSent.
        EXPECT_TRUE(shown<QPushButton>(&sheet, "chipCargoStatus")->property("smsSent").toBool());
        expectMarked(shown<QPushButton>(&sheet, "chipCargoStatus"));

        shown<QPushButton>(&sheet, "chipCargoStatus")->click();
        settle(10);
        renders::Expect dialog;
        dialog.objectNames << "commandeStatusDialog" << "statusRow" << "statusCurrent" << "statusSmsUnavailable" << "statusCancel";
        dialog.texts << T("cargo_update_status") << T("cargo_sms_unavailable") << T("cargo_status_livre");
        look(p, "statuses_cargo_dialog", tag, dialog);
        // One call and not the closing loop of the fixture: only the dialog on top may go, because
        // the detail sheet is needed for the next chip.
        ModalOverlay::closeTop();
        settle(10);

        shown<QPushButton>(&sheet, "chipDelivery")->click();
        settle(10);
        renders::Expect delivery;
        delivery.objectNames << "deliveryDateDialog" << "deliveryDay" << "deliveryTime";
        // The day is read from the world's clock, which settle() has been moving, and is not
        // written out as a fixed date.
        delivery.texts << T("delivery_date") << T("select_delivery_datetime") << world.clock.now().toString("dd/MM/yyyy");
        // This dialog is left open; forEachSheet() closes whatever is still there after each run.
        look(p, "statuses_delivery_dialog", tag, delivery);
    });
}

TEST_F(CommandeStatusesRenderTest, ADryCleanersChipAndItsDialogWithTheTextBox) {
    // The only message template given is the one for "pret", while the order below is still
    // "en_traitement". The checked box at the end of the test therefore rests on the template of
    // the status to come, not of the present one.
    const Boutique b = shop("P1", "Pressing & blanchisserie",
                           {{"sid", "AC1"}, {"token", "t0k"}, {"sender_name", "PRESSING"}, {"modele_message_pret", "$client, c'est $statut"}});
    const Map order = orderMap(b, "2601151301", world.clock.now().addSecs(-600),
                               {{"statut_pressing", "en_traitement"}, {"client", Map{{"nom", "Kadiatou"}, {"telephone", "+224 623 00 11 22"}}}});
    forEach(b, order, [&](CommandePage& p, CommandeDetailSheet& sheet, const QString& tag) {
        renders::Expect chips;
        chips.objectNames << "chipReceipt" << "chipPressing";
        chips.texts << T("invoice_receipt") << T("pressing_status_en_traitement");
        look(p, "statuses_pressing_chips", tag, chips);
        shown<QPushButton>(&sheet, "chipPressing")->click();
        settle(10);
        renders::Expect dialog;
        dialog.objectNames << "commandeStatusDialog" << "statusSmsBox" << "statusSmsHint" << "statusCurrent";
        dialog.texts << T("pressing_update_status") << T("pressing_send_sms_status") << T("pressing_status_pret");
        look(p, "statuses_pressing_dialog", tag, dialog);
        // The dialog is searched for from the page, and hidden boxes are passed over so that only
        // one on screen can be taken.
        QCheckBox* box = nullptr;
        for (QCheckBox* c : p.findChildren<QCheckBox*>("statusSmsBox"))
            if (c->isVisible()) box = c;
        // Inside the lambda a failed ASSERT ends this run only; the other locales and widths are
        // still tried.
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isChecked()) << "the ready template is there";
    });
}

TEST_F(CommandeStatusesRenderTest, AnOnlineDeliverysChipsFulfilmentDialogAndPersonSheet) {
    const Boutique b = shop("W1", {}, {{"sid", "AC1"}, {"token", "t0k"}, {"sender_name", "VUZ"}});
    // std::tuple turns the literals into const char*, so both entries have one type and can stand
    // in the same braced list. The second person has an empty phone, which covers an entry with a
    // name alone.
    for (const auto& [id, nom, tel] : {std::tuple{"L1", "Sory Camara", "+224 620 00 00 11"}, std::tuple{"L2", "Alpha Diallo", ""}})
        await(world.db().collection("boutique_livreurs").doc(id).set(Map{{"nom", nom}, {"telephone", tel}, {"boutique_id", "W1"}, {"actif", true}}));
    // Belongs to the same shop and differs by actif being false. Without this document the search
    // for "Binta" at the end would pass whatever the picker did.
    await(world.db().collection("boutique_livreurs").doc("L3").set(Map{{"nom", "Binta"}, {"boutique_id", "W1"}, {"actif", false}}));
    // There is no livreur_id and no waiting flag, so the delivery has nobody on it and is not on
    // offer: the chip invites to manage the delivery, and no card is shown.
    const Map order = orderMap(b, "2601151401", world.clock.now().addSecs(-600),
                               {{"vitrine", true},
                                {"statut_fulfillment", "en_preparation"},
                                {"sms_fulfillment_statut", "en_preparation"},
                                {"client", Map{{"nom", "Fanta"}, {"telephone", "+224 624 00 11 22"}, {"mode_retrait", "livraison"}}}});
    forEach(b, order, [&](CommandePage& p, CommandeDetailSheet& sheet, const QString& tag) {
        renders::Expect chips;
        chips.objectNames << "chipReceipt" << "chipOnlineStatus" << "chipLivreur";
        chips.texts << T("storefront_status_preparing") << T("storefront_livraison_manage");
        look(p, "statuses_online_chips", tag, chips);
        EXPECT_TRUE(shown<QPushButton>(&sheet, "chipOnlineStatus")->property("smsSent").toBool());
        expectMarked(shown<QPushButton>(&sheet, "chipOnlineStatus"));
        EXPECT_EQ(shown<QWidget>(&sheet, "livreurCard"), nullptr) << "nobody on it, nobody awaited: no card";

        shown<QPushButton>(&sheet, "chipOnlineStatus")->click();
        settle(10);
        renders::Expect dialog;
        dialog.objectNames << "commandeStatusDialog" << "statusSmsBox" << "statusRow" << "statusCurrent" << "statusCancel";
        // The wording follows mode_retrait: an order to be delivered is offered the waiting,
        // delivering and delivered labels, while the pickup further down must read as ready for
        // pickup.
        dialog.texts << T("storefront_update_status") << T("storefront_send_sms_status") << T("storefront_status_delivery_waiting")
                     << T("storefront_status_delivering") << T("storefront_status_delivered") << T("storefront_status_cancelled");
        look(p, "statuses_online_dialog", tag, dialog);
        // The dry cleaner's dialog shows this hint and this one must not. shown() passes over
        // hidden widgets, so a hint that exists but stays hidden is accepted too.
        EXPECT_EQ(shown<QWidget>(&p, "statusSmsHint"), nullptr);
        ModalOverlay::closeTop();
        settle(10);

        shown<QPushButton>(&sheet, "chipLivreur")->click();
        settle(20);
        renders::Expect picker;
        picker.objectNames << "storefrontLivreurPickerSheet" << "livreurPickerHint" << "livreurDispatchAll" << "livreurAssignOneCaption"
                           << "livreurEntry" << "livreurInitial" << "livreurAssign" << "livreurPickerClose";
        picker.texts << T("storefront_livraison_manage") << T("storefront_livraison_picker_hint") << T("storefront_livraison_dispatch_all")
                     << T("storefront_livraison_dispatch_all_hint") << T("storefront_livraison_assign_one") << "Alpha Diallo"
                     << "Sory Camara" << "+224 620 00 00 11" << T("storefront_livraison_assign") << T("close");
        look(p, "statuses_livreur_picker", tag, picker);
        // The whole page is searched, not just the picker's rows, and contains() also finds the
        // name inside a longer text.
        for (QLabel* l : p.findChildren<QLabel*>())
            if (l->isVisible()) {
                EXPECT_FALSE(l->text().contains("Binta")) << "inactive people are never listed";
            }
    });
}

TEST_F(CommandeStatusesRenderTest, AnAssignedDeliverysCardAndTheSheetShowingItsPerson) {
    const Boutique b = shop("W1");
    await(world.db().collection("boutique_livreurs").doc("L1").set(
        Map{{"nom", "Sory Camara"}, {"telephone", "+224 620 00 00 11"}, {"boutique_id", "W1"}, {"actif", true}}));
    // The person's name and phone are copied onto the order beside the id. The same values are
    // stored under L1, so the card and the sheet agree whichever of the two they read.
    const Map order = orderMap(b, "2601151402", world.clock.now().addSecs(-600),
                               {{"vitrine", true},
                                {"statut_fulfillment", "en_livraison"},
                                {"livreur_id", "L1"},
                                {"livreur_nom", "Sory Camara"},
                                {"livreur_telephone", "+224 620 00 00 11"},
                                {"client", Map{{"nom", "Fanta"}, {"mode_retrait", "livraison"}}}});
    forEach(b, order, [&](CommandePage& p, CommandeDetailSheet& sheet, const QString& tag) {
        renders::Expect card;
        card.objectNames << "livreurCard" << "livreurCardText" << "chipOnlineStatus" << "chipLivreur";
        // The card joins name and phone with " · ". With someone on the delivery, the expected
        // texts hold the name and no longer the invitation to manage it.
        card.texts << T("deliverer") << "Sory Camara · +224 620 00 00 11" << T("storefront_status_delivering") << "Sory Camara";
        look(p, "statuses_livreur_card", tag, card);

        shown<QPushButton>(&sheet, "chipLivreur")->click();
        settle(20);
        renders::Expect held;
        held.objectNames << "storefrontLivreurPickerSheet" << "livreurAssignedCard" << "livreurAssignedPhone" << "livreurPickerClose";
        held.texts << trParams("storefront_livraison_assigned_driver", {{"nom", "Sory Camara"}}) << "+224 620 00 00 11";
        look(p, "statuses_livreur_assigned", tag, held);
        EXPECT_EQ(shown<QWidget>(&p, "livreurEntry"), nullptr) << "no second assignment from here";
        EXPECT_EQ(shown<QWidget>(&p, "livreurDispatchAll"), nullptr);
    });
}

TEST_F(CommandeStatusesRenderTest, AnOfferedDeliveryWaitsInItsCardAndAPickupHasNone) {
    const Boutique b = shop("W1");
    // No statut_fulfillment is given here: the waiting label must come out for an order that has
    // only the flag and the delivery mode.
    const Map offered = orderMap(b, "2601151403", world.clock.now().addSecs(-600),
                                 {{"vitrine", true},
                                  {"livraison_en_attente_livreur", true},
                                  {"client", Map{{"nom", "Fanta"}, {"mode_retrait", "livraison"}}}});
    forEach(b, offered, [&](CommandePage& p, CommandeDetailSheet&, const QString& tag) {
        renders::Expect card;
        card.objectNames << "livreurCard" << "livreurCardText" << "chipLivreur";
        card.texts << T("storefront_livraison_awaiting_driver") << T("storefront_status_delivery_waiting");
        look(p, "statuses_livreur_waiting", tag, card);
    });
    // The copy keeps livraison_en_attente_livreur set to true. The missing card below thus shows
    // that the pickup mode outweighs the flag, not that the flag is gone.
    Map pickup = offered;
    pickup.insert("client", Map{{"nom", "Fanta"}, {"mode_retrait", "magasin"}});
    // For a delivery this status reads as delivering, as the test before this one shows; with
    // "magasin" as the mode the same value must read as ready for pickup.
    pickup.insert("statut_fulfillment", "en_livraison");
    // forEachSheet() stores this order under the same id "c1", so it takes the place of the
    // offered one before any page is opened.
    forEach(b, pickup, [&](CommandePage& p, CommandeDetailSheet& sheet, const QString& tag) {
        renders::Expect chips;
        chips.objectNames << "chipOnlineStatus";
        chips.texts << T("storefront_status_ready_pickup");
        look(p, "statuses_online_pickup", tag, chips);
        EXPECT_EQ(shown<QWidget>(&sheet, "chipLivreur"), nullptr);
        EXPECT_EQ(shown<QWidget>(&sheet, "livreurCard"), nullptr);
    });
}

TEST_F(CommandeStatusesRenderTest, PreparingAnUnassignedDeliveryOpensThePersonSheetAtOnce) {
    const Boutique b = shop("W1");
    await(world.db().collection("boutique_livreurs").doc("L1").set(Map{{"nom", "Sory Camara"}, {"boutique_id", "W1"}, {"actif", true}}));
    const Map order = orderMap(b, "2601151404", world.clock.now().addSecs(-600),
                               {{"vitrine", true}, {"client", Map{{"nom", "Fanta"}, {"mode_retrait", "livraison"}}}});
    // Choosing a status writes to "c1", which is stored once before the four runs. A second run
    // would start from an order already in preparation, so only the first, French on the desktop,
    // does the work.
    bool once = false;
    forEach(b, order, [&](CommandePage& p, CommandeDetailSheet& sheet, const QString&) {
        if (once) return;
        once = true;
        shown<QPushButton>(&sheet, "chipOnlineStatus")->click();
        settle(10);
        QPushButton* preparing = nullptr;
        // The row is a button whose words are in child labels, so the row is found through the
        // label's translated text, and a hidden row doesn't count.
        for (QPushButton* row : p.findChildren<QPushButton*>("statusRow"))
            for (QLabel* l : row->findChildren<QLabel*>())
                if (row->isVisible() && l->text() == T("storefront_status_preparing")) preparing = row;
        ASSERT_NE(preparing, nullptr);
        preparing->click();
        // Waits for the sheet itself and not for a fixed number of turns, since it opens as a
        // consequence of the choice and not directly from a click on the delivery chip.
        spin([&] { return shown<QWidget>(&p, "storefrontLivreurPickerSheet") != nullptr; });
        EXPECT_NE(shown<QWidget>(&p, "storefrontLivreurPickerSheet"), nullptr);
        // Read back from the store with nobody picked yet: the new status must be saved without
        // waiting for a delivery person to be chosen.
        EXPECT_EQ(await(world.db().collection("commandes").doc("c1").get()).data().value("statut_fulfillment"), Value("en_preparation"));
    });
}
