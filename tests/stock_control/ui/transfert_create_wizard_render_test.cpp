// The transfer wizard in its sheet: its three steps rendered at desktop and phone widths in
// both languages, and the taps that reach its state (rows, quantity pill, dialog, creation).
#include "../transfert_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/query_list_model.h"
#include "foundation/search_terms.h"
#include "stock/ui/entrepot_wizard_frame.h"
#include "stock_control/transfert_create_wizard_state.h"
#include "stock_control/ui/transfert_create_wizard.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "ui/bottom_sheet.h"
#include "ui/form_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/primary_button.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// The window the sheet is opened over for the desktop passes and for the tests that follow the
// taps. The sheet takes nine tenths of its height, 765 of 850.
constexpr QSize kDesktop{1366, 850};

// Opens the wizard the way a user meets it, in a bottom sheet over a window, and drives it with
// clicks. Most steps go through settle(), because timers and queued events lie between a tap and
// its effect.
class TransfertWizardRenderTest : public TransfertFixture {
protected:
    // B1 is the shop the wizard sends from, B2 and B3 are the possible destinations. B3 gets no
    // address, so that the text for a missing one is on screen. The three products have 5, 12 and
    // 0 in stock; the last is there to be left out of the list.
    void SetUp() override {
        testui::installTheme();
        for (const char* id : {"B1", "B2", "B3"}) {
            Map m = shopMap(id);
            if (QString(id) != "B3") m.insert("adresse", QStringLiteral("Avenue de la République, Kaloum, Conakry ") + id);
            set(QStringLiteral("boutiques/") + id, m);
        }
        stocked("p1", "Fanta Orange 33cl", 5, "Boissons");
        stocked("p2", "Riz parfumé 25kg", 12, "Riz");
        stocked("p3", "Huile Dinor 5L", 0, "Huiles");
    }
    // Closes what a test left open, while its window still exists, and puts back the locale that
    // the whole process shares.
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(QStringLiteral("fr_FR"));
    }
    // Stores a product together with the search terms of its name, cut by the application's own
    // SearchTerms so that they have the form its search works with.
    void stocked(const QString& id, const QString& nom, qint64 stock, const QString& categorie) {
        Map p = sourceProduct(id, nom, stock, categorie);
        Array terms;
        for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(Value(t));
        p.insert("search_terme", terms);
        set("produits/" + id, p);
    }
    // Moves the clock in eight steps of 60, 480 in all, and handles events after each. A single
    // jump would not do where one timer or queued call starts the next.
    void settle() {
        for (int i = 0; i < 8; ++i) {
            world.clock.advance(60);
            QCoreApplication::processEvents();
        }
    }
    // The wizard's sheet over a window of this size, the shops in.
    TransfertCreateWizard* open(QSize size) {
        // Replaces the window of an earlier call and destroys it, so a wizard pointer from that
        // call must not be used any more.
        host = std::make_unique<QWidget>();
        host->resize(size);
        host->show();
        QApplication::setActiveWindow(host.get());
        sheet = TransfertCreateWizard::open(controlSources(), toasts, Boutique::fromJson("B1", shopMap("B1")), host.get());
        // The returned wizard belongs to the sheet. It is valid only as long as the sheet exists,
        // which is why tests that close it look at the sheet afterwards.
        auto* w = sheet->findChild<TransfertCreateWizard*>();
        // EXPECT and not ASSERT, because the function returns a value. The first step has no shops
        // to tap before they are loaded.
        EXPECT_TRUE(waitUntil([&] { return w->state().shopsLoaded(); }, "the shops"));
        settle();
        return w;
    }
    // A null widget ends only this helper, not the test that called it.
    void tap(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }
    // To be called after moving to the second step and before tapping a row: the list has no rows
    // until its model is ready.
    void waitForProducts(TransfertCreateWizard* w) {
        ASSERT_TRUE(waitUntil([&] { return w->state().produits()->status() == QueryListModel::Status::ready; }, "the products"));
        settle();
    }
    // Types into the open quantity dialog and confirms.
    void enterQuantity(TransfertCreateWizard* w, const QString& text) {
        // The dialog must already be open. Confirming does not always close it, as a refused
        // quantity leaves it there, so callers check quantityDialog() afterwards.
        FormDialog* d = w->quantityDialog();
        ASSERT_TRUE(d);
        auto* field = d->findChild<QLineEdit*>("quantiteField");
        ASSERT_TRUE(field);
        field->setText(text);
        d->findChild<QPushButton*>("quantiteConfirm")->click();
        settle();
    }
    // A row of the list where a person taps it: its pill, or its name.
    void tapRow(TransfertCreateWizard* w, int row, bool onPill) {
        // The rows are not widgets of their own but drawn by the view, so the click goes to the
        // viewport at a point worked out from the row's rectangle.
        QListView* list = w->productList();
        const QRect r = list->visualRect(list->model()->index(row, 0));
        // 30 pixels in from the left edge, at half the row's height, lands on the name's side.
        QPoint at = r.topLeft() + QPoint(30, r.height() / 2);
        // 40 pixels in from the right edge lands on the pill. If the row's layout changes, these
        // two distances have to follow.
        if (onPill) at = QPoint(r.right() - 40, r.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    // Empty when no toast is visible, so a comparison fails cleanly instead of reading from an
    // empty list.
    QString lastToast() const { return toasts.visible().isEmpty() ? QString() : toasts.visible().back().message; }

    // Declared before host and so destroyed after it: the wizard under that window was given these
    // toasts.
    ToastCenter toasts{world.clock};
    std::unique_ptr<QWidget> host;
    // Does not own the sheet. The pointer turns null when the sheet is deleted, so tests ask
    // "sheet && sheet->isOpen()" and are right both before and after the deletion.
    QPointer<BottomSheet> sheet;
};

}  // namespace

TEST_F(TransfertWizardRenderTest, RendersItsThreeStepsAtDesktopAndPhoneWidthsInBothLanguages) {
    const QString dir = renders::renderDir("stock_control");
    const auto tr = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    // The fixture's French words that stay on screen in English as well, including the note typed
    // in the last step.
    QList<renders::Accepted> own;
    for (const char* name : {"Boutique B2", "Boutique B3", "Riz parfumé 25kg", "Livraison avant samedi", "Avenue de la République, Kaloum, Conakry B2"})
        own << renders::Accepted{QString::fromUtf8(name), "the fixture's own words"};
    for (const QString& locale : {QStringLiteral("fr_FR"), QStringLiteral("en_US")}) {
        AppTranslations::setLocale(locale);
        for (const auto& [size, tag] : {std::pair{kDesktop, "desktop"}, std::pair{renders::phone, "phone"}}) {
            const std::string at = std::string(tag) + " " + locale.toStdString();
            // A new window, sheet and wizard for each of the four passes, each starting again at
            // the first step.
            TransfertCreateWizard* w = open(size);
            // The sheet's panel takes nine tenths of the window's height, with two pixels left for
            // rounding.
            EXPECT_NEAR(sheet->panelGeometry().height(), size.height() * 0.9, 2) << at;
            tap(w->findChild<QWidget*>("transfertShop_B2"));
            EXPECT_EQ(renders::findingsIn(sheet, {.texts = {tr("transfer_wizard_new"), tr("transfer_wizard_step_shop"),
                                                            tr("transfer_wizard_choose_shop"), "Boutique B2", "Boutique B3",
                                                            tr("transfer_wizard_no_address"), tr("next")},
                                                  .objectNames = {"transfertHeader", "wizardProgress", "transfertShops", "wizardPrimary"},
                                                  .accepted = own,
                                                  .english = true}),
                      "")
                << at;
            // B1 is the shop the sheet was opened for, and nothing can be transferred to the shop
            // it comes from.
            EXPECT_FALSE(w->findChild<QWidget*>("transfertShop_B1")) << "the source is never offered";
            EXPECT_TRUE(sheet->grab().save(dir + "/transfert_wizard_1_" + tag + "_" + locale.left(2) + ".png"));

            // Calls the frame's main action directly instead of clicking its button; a shop has to
            // be chosen first, as was done above.
            w->primary();
            waitForProducts(w);
            // Row 0 is Fanta Orange with 5 in stock. It has no line yet, so a tap on its name asks
            // for a quantity.
            tapRow(w, 0, false);
            ASSERT_TRUE(w->quantityDialog()) << at;
            EXPECT_EQ(renders::findingsIn(w->quantityDialog(), {.texts = {tr("transfer_wizard_quantity"), tr("quantity"), tr("cancel"), tr("transfer_wizard_add")},
                                                                .accepted = own,
                                                                .english = true}),
                      "")
                << at;
            EXPECT_TRUE(host->grab().save(dir + "/transfert_wizard_quantite_" + tag + "_" + locale.left(2) + ".png"));
            enterQuantity(w, "2");
            // The search's hint is read whole: on a phone the category menu goes under it.
            auto* search = w->findChild<QLineEdit*>("transfertSearch");
            // Compares the hint's width in the field's own font with the field, keeping 60 pixels
            // free. A longer translation or a narrower field would cut it.
            EXPECT_LT(search->fontMetrics().horizontalAdvance(search->placeholderText()), search->width() - 60) << at;
            // The selected count is 1 because it counts lines, not the 2 units entered.
            EXPECT_EQ(renders::findingsIn(sheet, {.texts = {tr("transfer_wizard_step_products"), tr("transfer_wizard_choose_products"),
                                                            trParams("transfer_wizard_choose_products_hint", {{"shop", "Boutique B2"}}),
                                                            CountText::tr("transfer_selected_count", 1), "Fanta Orange 33cl", "Riz parfumé 25kg",
                                                            tr("previous"), tr("next")},
                                                  .objectNames = {"transfertSearch", "transfertCategorie", "transfertProduits"},
                                                  .accepted = own,
                                                  .english = true}),
                      "")
                << at;
            EXPECT_TRUE(sheet->grab().save(dir + "/transfert_wizard_2_" + tag + "_" + locale.left(2) + ".png"));

            w->primary();
            // The focus is set first so that the note is typed as a user would type it, key by
            // key, and not set as text.
            w->findChild<QWidget*>("transfertNote")->setFocus();
            QTest::keyClicks(w->findChild<QWidget*>("transfertNote"), "Livraison avant samedi");
            settle();
            // The summary brings together what the earlier steps collected: the shop from the
            // first, the product and its 2 units from the second.
            EXPECT_EQ(renders::findingsIn(sheet, {.texts = {tr("transfer_wizard_step_finalise"), tr("transfer_wizard_finalise"),
                                                            tr("transfer_wizard_finalise_hint"), trParams("transfer_wizard_to", {{"shop", "Boutique B2"}}),
                                                            CountText::tr("transfer_wizard_selected", 1),
                                                            trParams("transfer_wizard_line", {{"nom", "Fanta Orange 33cl"}, {"qty", "2"}}),
                                                            tr("transfer_wizard_note"), tr("transfer_wizard_create")},
                                                  .objectNames = {"transfertSummary", "transfertNote"},
                                                  .accepted = own,
                                                  .english = true}),
                      "")
                << at;
            EXPECT_TRUE(sheet->grab().save(dir + "/transfert_wizard_3_" + tag + "_" + locale.left(2) + ".png"));
            // Closed before the next pass replaces the window beneath it.
            sheet->close();
            settle();
        }
    }
}

TEST_F(TransfertWizardRenderTest, RowsPillAndDialogReachTheLinesAndARefusalKeepsTheDialogOpen) {
    TransfertCreateWizard* w = open(kDesktop);
    EXPECT_FALSE(w->frame()->backButton()->isVisible()) << "no Précédent on the first step";
    // The main button is the gate of each step: disabled until a shop is chosen here, and until
    // there is at least one line in the next step.
    EXPECT_FALSE(w->frame()->primaryButton()->isEnabled());
    tap(w->findChild<QWidget*>("transfertShop_B2"));
    EXPECT_TRUE(w->frame()->primaryButton()->isEnabled());
    w->primary();
    EXPECT_TRUE(w->frame()->backButton()->isVisible());
    waitForProducts(w);
    // p3 has 0 in stock and is left out, which makes p1 row 0 and p2 row 1 for the taps below.
    ASSERT_EQ(w->productList()->model()->rowCount(), 2) << "the product out of stock is not listed";
    EXPECT_FALSE(w->frame()->primaryButton()->isEnabled());

    tapRow(w, 0, false);
    // One more than the 5 in stock.
    enterQuantity(w, "6");
    EXPECT_TRUE(w->quantityDialog()) << "a quantity above the stock keeps the dialog open";
    EXPECT_EQ(lastToast(), "Quantité invalide");
    EXPECT_EQ(toasts.visible().back().title, "Erreur");
    // Typed into the same dialog that the refusal left open, so the test does not tap the row
    // again.
    enterQuantity(w, "");
    EXPECT_FALSE(w->quantityDialog());
    EXPECT_EQ(w->state().quantityOf("p1"), 1) << "an empty field adds 1";
    EXPECT_TRUE(w->frame()->primaryButton()->isEnabled());

    // The pill opens the editor, filled with the line's quantity.
    tapRow(w, 0, true);
    // A tap on the name of a chosen row would remove its line, so the pill is the only way to the
    // editor.
    ASSERT_TRUE(w->quantityDialog());
    EXPECT_EQ(w->quantityDialog()->findChild<QLineEdit*>("quantiteField")->text(), "1");
    // Here the texts are written out in French and not looked up by key, so they also pin the
    // wording. The remove button is offered because the line already exists.
    EXPECT_EQ(renders::findingsIn(w->quantityDialog(), {.texts = {"Modifier la quantité", "Supprimer", "Modifier"}}), "");
    // Exactly the stock is allowed: 5 of 5 passes where 6 was refused.
    enterQuantity(w, "5");
    EXPECT_EQ(w->state().quantityOf("p1"), 5);
    tapRow(w, 0, true);
    // Removes the line from within the editor, the second way to do so being the tap on the row
    // below.
    w->quantityDialog()->findChild<QPushButton*>("quantiteRemove")->click();
    settle();
    EXPECT_EQ(w->state().lineCount(), 0);

    // Tapping a chosen row removes its line at once, without a dialog.
    tapRow(w, 1, false);
    enterQuantity(w, "3");
    ASSERT_EQ(w->state().quantityOf("p2"), 3);
    tapRow(w, 1, false);
    EXPECT_FALSE(w->quantityDialog());
    EXPECT_EQ(w->state().lineCount(), 0);
    // With its last line gone the step closes its gate again.
    EXPECT_FALSE(w->frame()->primaryButton()->isEnabled());
}

TEST_F(TransfertWizardRenderTest, CreatingClosesTheSheetWithTheSuccessToast) {
    TransfertCreateWizard* w = open(renders::phone);
    tap(w->findChild<QWidget*>("transfertShop_B3"));
    w->primary();
    waitForProducts(w);
    // Row 1 is Riz parfumé with 12 in stock, so 4 is accepted.
    tapRow(w, 1, false);
    enterQuantity(w, "4");
    w->primary();
    // Steps are counted from 0, so 2 is the third and last; the next primary() creates the
    // transfer instead of moving on.
    ASSERT_EQ(w->state().step(), 2);
    w->primary();
    settle();
    // Passes whether the closed sheet is already deleted or only closed, as the pointer is null in
    // the first case.
    EXPECT_FALSE(sheet && sheet->isOpen());
    ASSERT_FALSE(toasts.visible().isEmpty());
    EXPECT_EQ(toasts.visible().back().message, "Transfert créé avec succès");
    EXPECT_EQ(toasts.visible().back().title, "Succès");
    // The toast is no proof of what is stored, so the test waits for the document and then reads
    // it from the database.
    pumpUntil([&] { return count("transferts_boutiques") == 1; });
    const Map stored = await(world.db().collection("transferts_boutiques").get()).docs().front().data();
    // The destination is kept inside the transfer as a map of its own, and its id has to be that
    // of the shop tapped in the first step.
    EXPECT_EQ(stored.value("boutiqueDest").toMap().value("id"), Value("B3"));
}

TEST_F(TransfertWizardRenderTest, ARefusedCreationShowsTheErrorAndKeepsTheWizardOpen) {
    // Signs in with a single right, to products, before the wizard opens. It is enough to go
    // through all the steps, but not to create the transfer.
    signInWith({"ajouterModifierDesProduits"});
    TransfertCreateWizard* w = open(kDesktop);
    tap(w->findChild<QWidget*>("transfertShop_B2"));
    w->primary();
    waitForProducts(w);
    tapRow(w, 0, false);
    enterQuantity(w, "2");
    // The first call moves to the last step, the second tries to create.
    w->primary();
    w->primary();
    settle();
    // ASSERT, because the wizard is used below and would be gone if the sheet had closed.
    ASSERT_TRUE(sheet && sheet->isOpen());
    EXPECT_EQ(w->state().step(), 2);
    // The message joins a fixed French beginning with the translated reason, so the user sees why
    // it failed.
    EXPECT_EQ(lastToast(), "Erreur lors de la création du transfert: " + AppTranslations::tr("access_denied"));
    EXPECT_TRUE(w->frame()->primaryButton()->isEnabled()) << "busy is cleared";

    // The header's close leaves at any time, saving nothing.
    auto* close = w->findChild<QWidget*>("transfertHeader")->findChild<QToolButton*>();
    ASSERT_TRUE(close);
    tap(close);
    EXPECT_FALSE(sheet && sheet->isOpen());
    // Neither the refused creation nor closing the sheet may leave a transfer behind.
    EXPECT_EQ(count("transferts_boutiques"), 0);
}

TEST_F(TransfertWizardRenderTest, AnEnterpriseOfOneShopShowsWhyInPlaceOfTheSpinner) {
    // Removed before opening, because the wizard loads its shops as it opens. Only B1 is left, and
    // it is the source.
    for (const char* id : {"B2", "B3"}) await(world.db().doc(QStringLiteral("boutiques/") + id).remove());
    TransfertCreateWizard* w = open(renders::phone);
    EXPECT_EQ(renders::findingsIn(sheet, {.texts = {"Aucune autre boutique dans cette entreprise."}, .objectNames = {"transfertNoShop"}}), "");
    // Accepts a spinner that was never built, was deleted or is merely hidden; only a visible one
    // fails.
    EXPECT_FALSE(w->findChild<QWidget*>("transfertShopsLoading") && w->findChild<QWidget*>("transfertShopsLoading")->isVisible());
    // With no shop to choose the wizard cannot go past its first step.
    EXPECT_FALSE(w->frame()->primaryButton()->isEnabled());
    EXPECT_TRUE(sheet->grab().save(renders::renderDir("stock_control") + "/transfert_wizard_no_shop_phone.png"));
}
