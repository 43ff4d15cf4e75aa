// The reception sheet on screen: its sections at desktop and phone widths, opened through a
// navigator, and a confirmation that receives the order and answers its caller.
#include "../reception_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "purchase_orders/ui/bon_commande_reception_page.h"
#include "suppliers/reception_destination_picker_state.h"
#include "suppliers/ui/reception_destination_picker.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "catalogue/ui/produit_image_box.h"

#include <memory>

namespace {

// Builds what it is asked to open, shown at the test's size; back closes the top page.
struct PageNavigator : Navigator {
    // Read by present() when it sizes a new page, so open() sets it before it asks for the sheet;
    // changing it later leaves a page already shown as it is.
    QSize size = renders::desktop;
    // Open pages, the newest last. The navigator owns them, so a page still open when a test ends
    // is deleted with the navigator.
    std::vector<std::unique_ptr<QWidget>> pages;
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {
        // Ownership is released first: left in the unique_ptr, the page would be deleted at once
        // by pop_back() and a second time by deleteLater(). The deferred deletion also lets a page
        // call back() from one of its own slots.
        if (!pages.empty()) pages.back().release()->deleteLater();
        if (!pages.empty()) pages.pop_back();
    }
    // Shows the built page, then stays suspended until that page is destroyed, so closing the
    // sheet is what lets this task finish. An opening that builds nothing finishes at once and
    // leaves the stack unchanged.
    QCoro::Task<void> present(ScreenOpening opening) override {
        QWidget* page = opening.build ? opening.build(*this) : nullptr;
        if (!page) co_return;
        page->resize(size);
        page->show();
        QApplication::setActiveWindow(page);
        // Stored before the wait below, because top() has to find the page while this coroutine is
        // still suspended.
        pages.emplace_back(page);
        co_await untilDestroyed(page);
    }
    QWidget* top() const { return pages.empty() ? nullptr : pages.back().get(); }
};

// Opens the sheet through a PageNavigator and keeps the pending answer in opened. A test drives
// the page and its state directly, then waits for opened to be ready and reads the result: empty
// when the sheet was just closed, true when the order was received.
class BonCommandeReceptionPageTest : public ReceptionFixture {
protected:
    void SetUp() override {
        testui::installTheme();
        // Comes before the first open(), which asks the navigator for this screen by its type. The
        // toasts passed here are the ones the tests read back.
        registerBonCommandeReceptionScreen(orderSources(), toasts);
        warehouse("w1", "Dépôt Matoto", {docdb::Value(shopRef("B1", "Boutique Kaloum"))});
    }
    void TearDown() override {
        // The empty body is intended: closeTop() is repeated until it reports nothing left to
        // close, so a question left on screen does not reach the next test.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
    }
    // Starts the opening without awaiting it, since the task ends when the sheet closes. It then
    // waits twice: for the page to exist, and for the warehouses and expense types to load, so
    // that a test can choose among them straight away.
    BonCommandeReceptionPage* open(QSize size) {
        nav.size = size;
        opened = std::make_unique<QCoro::Task<std::optional<bool>>>(
            nav.open<BonCommandeReceptionScreen>(BonCommandeReceptionScreen::Args{loaded(), shop(), choices}));
        waitOrFail([&] { return nav.top() != nullptr; }, "the reception sheet");
        auto* page = qobject_cast<BonCommandeReceptionPage*>(nav.top());
        waitOrFail(world.clock, 100, [&] { return !page->picker()->state().loading() && !page->state().types().empty(); },
                   "the warehouses and the expense types");
        return page;
    }
    // Advances the test clock in five steps of 50, 250 in all, and handles events after each step.
    // Work queued by one timer can thus run before the next step, which a single jump of 250 would
    // not allow.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            world.clock.advance(50);
            QCoreApplication::processEvents();
        }
    }

    ToastCenter toasts{world.clock};
    PageNavigator nav;
    std::shared_ptr<ReceptionExpenseChoices> choices = std::make_shared<ReceptionExpenseChoices>();
    // Empty until open() is called. The task is held here so that the test can act on the page
    // while the answer is pending.
    std::unique_ptr<QCoro::Task<std::optional<bool>>> opened;
};

}  // namespace

TEST_F(BonCommandeReceptionPageTest, RendersItsSectionsAtDesktopAndPhoneWidths) {
    for (const auto& [size, tag] : {std::pair{renders::desktop, "desktop"}, std::pair{renders::phone, "phone"}}) {
        SCOPED_TRACE(tag);
        BonCommandeReceptionPage* page = open(size);
        // The expense switch and the warehouse choice come before the check below, whose expected
        // names include the expense fields and the warehouse list.
        page->state().setDepenseOn(true);
        page->picker()->state().chooseEntrepot();
        settle();
        const bool phone = QString(tag) == "phone";
        // The phone asks each quantity on the keypad, the desktop in a field.
        auto* field = page->findChild<QWidget*>("receptionQuantity_p1");
        ASSERT_TRUE(field);
        EXPECT_EQ(qobject_cast<QPushButton*>(field) != nullptr, phone);
        // The result is a text of findings, so comparing it with an empty string makes a failure
        // print what was found.
        EXPECT_EQ(renders::findingsIn(page, {.texts = {"Réception du bon BC000042", "Confirmation des quantités reçues", "Produit p1",
                                                       "Commandé: 5", T("reception_destination"), T("location_rayon"), T("warehouse"),
                                                       T("register_as_expense"), "Confirmer la réception", "Annuler"},
                                             .objectNames = {"receptionDestinationCard", "destinationWarehouses", "expense_source",
                                                             "expense_type", "receptionLine"}}),
                  "");
        EXPECT_TRUE(page->grab().save(renders::renderDir("purchase_orders") + "/bon_commande_reception_" + tag + ".png"));
        // Closing the page destroys it once events run; that ends the wait in present(), and
        // opened becomes ready with no value.
        nav.back();
        waitOrFail([&] { return opened->isReady(); }, "the sheet closed");
        EXPECT_FALSE(await(std::move(*opened)).has_value()) << "closed without receiving, it answers nothing";
    }
}

TEST_F(BonCommandeReceptionPageTest, ConfirmingTheQuestionReceivesWhatWasTypedAndAnswersTrue) {
    BonCommandeReceptionPage* page = open(renders::desktop);
    auto* field = page->findChild<QLineEdit*>("receptionQuantity_p1");
    ASSERT_TRUE(field);
    // Selecting first makes the typed digit replace the content of the field; keyed after an
    // existing 5, it would give 57.
    field->selectAll();
    QTest::keyClicks(field, "7");
    EXPECT_EQ(page->state().quantite("p1"), 7);

    // The switch on without a type: told so, nothing asked.
    page->state().setDepenseOn(true);
    page->confirm();
    EXPECT_FALSE(page->question());
    ASSERT_FALSE(toasts.visible().isEmpty());
    EXPECT_EQ(toasts.visible().back().message, T("select_expense_type"));
    page->state().setDepenseOn(false);

    page->confirm();
    ASSERT_TRUE(page->question());
    QPushButton* yes = nullptr;
    // The button is found by its French label, so this test relies on the fallback locale being
    // active.
    for (QPushButton* b : page->question()->findChildren<QPushButton*>())
        if (b->text() == "Confirmer") yes = b;
    ASSERT_TRUE(yes);
    yes->click();
    // The click only starts the reception; the sheet's answer arrives later, as the clock and the
    // events move on.
    waitOrFail(world.clock, 100, [&] { return opened->isReady(); }, "the answer");
    EXPECT_EQ(await(std::move(*opened)), std::optional<bool>(true));
    EXPECT_EQ(stockOf("p1"), 17);
    EXPECT_EQ(order().value("statut"), docdb::Value("recu"));
    EXPECT_EQ(toasts.visible().back().message, T("purchase_order_received"));
}

TEST_F(BonCommandeReceptionPageTest, EachLineShowsItsProductsPictureThroughTheApplicationsLoader) {
    // The picture sits three levels down, in order, line and product. The maps taken out are
    // copies, so each changed level is put back into the one above before the order is stored.
    docdb::Map order = get("bons_commande/" + kOrderId).data();
    docdb::Array lignes = order.value("lignes").toArray();
    docdb::Map first = lignes[0].toMap();
    docdb::Map produit = first.value("produit").toMap();
    produit.insert("image", "https://img.example/p1.png");
    first.insert("produit", produit);
    lignes[0] = docdb::Value(first);
    order.insert("lignes", lignes);
    storeOrder(order);
    // Declared before the page, so it is destroyed after the page whose sources point to it.
    ProduitImageLoader images{world.http(), QString()};
    PurchaseOrderSources sources = orderSources();
    sources.images = &images;
    // Built directly instead of through open(), because the screen registered in SetUp() uses
    // sources without this loader. The answer callback does nothing, as the test never confirms.
    BonCommandeReceptionPage page(sources, toasts, BonCommandeReceptionScreen::Args{loaded(), shop(), choices}, nav, [](bool) {});
    page.resize(renders::desktop);
    page.show();
    settle();
    QStringList asked;
    for (ProduitImageBox* box : page.findChildren<ProduitImageBox*>("receptionLinePicture")) asked << box->requestedUrl();
    EXPECT_EQ(asked, (QStringList{"https://img.example/p1.png", QString()})) << "the second line has no picture: the placeholder";
}

// In English the reception says no French word, at both widths.
TEST_F(BonCommandeReceptionPageTest, InEnglishNoFrenchWordIsLeft) {
    // The locale is set for the whole process, so it is put back at the end; otherwise later tests
    // that look for French labels would fail.
    AppTranslations::setLocale(AppTranslations::englishLocale);
    for (const QSize size : {renders::desktop, renders::phone}) {
        BonCommandeReceptionPage* page = open(size);
        page->state().setDepenseOn(true);
        page->picker()->state().chooseEntrepot();
        settle();
        // The accepted entries pair a text that may stay with the reason: these names come from
        // the test's data and are not translated.
        EXPECT_EQ(renders::findingsIn(page, {.texts = {"Receiving order BC000042", T("po_confirm_received_quantities"), "Ordered: 5",
                                                       T("po_confirm_reception"), T("cancel")},
                                             .objectNames = {"receptionDestinationCard", "receptionLine"},
                                             .accepted = {{"entrepot", "the fixture's own warehouse"},
                                                          {"Produit p1", "the fixture's own names"},
                                                          {"Produit p2", "the fixture's own names"}},
                                             .english = true}),
                  "")
            << size.width();
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}
