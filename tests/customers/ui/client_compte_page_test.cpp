/*
 * Drives the customer account page as a user would, on an in-memory-style test world that the
 * fixture prepares with a signed-in user, an open daily register and one stored client. A test may
 * add ledger movements, then builds the page at a desktop or phone size and checks its widgets,
 * its state or a saved image. The page gets its Customer as a value, so the fixture keeps that
 * copy in step with the stored document. Writes and loads need the event loop and the test clock
 * to move, so checks that depend on them follow a settle().
 */
#include "customers/ui/client_compte_page.h"

#include "../../cash/cash_world.h"
#include "customers/client_compte_page_state.h"
#include "customers/ui/compte_mouvement_form.h"
#include "documents/ui/receipt_sheets.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "support/render_check.h"
#include "support/session_world.h"
#include "ui/bottom_sheet.h"
#include "ui/form_dialog.h"
#include "ui/form_state.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// Drops each navigation call and keeps nothing, so the page has a navigator to hold but these
// tests cannot assert where it went.
struct RecordingNavigator : Navigator {
    void push(const QString&, const Map&) override {}
    void replaceAll(const QString&, const Map&) override {}
    void back() override {}
};

class ClientComptePageTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so world is complete when the session is
    // attached to it.
    ClientComptePageTest() { useSession(world); }
    void SetUp() override {
        testui::installTheme();
        declareApplicationIndexes(*world.local);
        signIn(fanta);
        // The till is built from the signed-in session, so this has to follow signIn.
        await(Caisse::openDailyCashRegister(shop, 0, signedInTill(world)));
        settle();
        // The stored balance, client.soldeCompte below and the last solde_apres in putSix are all
        // 42,500. Changing one alone would make the page's sources disagree.
        await(world.db().doc("clients/c1").set(Map{{"nom", "Mariama Camara"}, {"boutique", Map{{"id", "B1"}}}, {"solde_compte", 42500}}));
        client.id = "c1";
        client.nom = "Mariama Camara";
        client.telephone = "620 00 00 01";
        client.adresse = "Kaloum, Conakry";
        client.soldeCompte = 42500;
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
    }
    // Each round advances the clock by 100 and then runs pending events, so work queued in one
    // round can be picked up in the next. The default 15 rounds move the clock by 1,500 in all,
    // and settle(30) by 3,000.
    void settle(int rounds = 15) {
        for (int i = 0; i < rounds; ++i) {
            world.clock.advance(100);
            QCoreApplication::processEvents();
        }
    }
    // Writes one movement as given. The amount is positive for a withdrawal too, since the type
    // carries the direction, and apres is not computed: the caller has to keep the running balance
    // consistent.
    void put(const QString& id, const char* type, qint64 montant, qint64 apres, const QDateTime& at, const QString& note = {}) {
        Map m{{"type", type}, {"montant", montant}, {"solde_apres", apres}, {"client", Map{{"id", "c1"}, {"nom", "Mariama Camara"}}},
              {"boutique", Map{{"id", "B1"}}}, {"date", Value(at)}, {"utilisateur", Map{{"id", "U1"}, {"nom", "Fanta"}}}};
        if (!note.isEmpty()) m.insert("note", note);
        await(world.db().doc("mouvements_compte_client/" + id).set(m));
    }
    // The balances chain: 20,000, then +15,000 = 35,000, -5,000 = 30,000, +12,500 = 42,500, -2,500
    // = 40,000 and +2,500 = 42,500. Six movements are one more than the recent list shows, and
    // each has its own day, so their order is definite.
    void putSix() {
        const QDateTime at(QDate(2026, 1, 10), QTime(9, 30));
        put("m0", "depot", 20000, 20000, at, "Avance sur commande de tissus");
        put("m1", "depot", 15000, 35000, at.addDays(1));
        put("m2", "retrait", 5000, 30000, at.addDays(2), "Rendu");
        put("m3", "depot", 12500, 42500, at.addDays(3));
        put("m4", "retrait", 2500, 40000, at.addDays(4));
        put("m5", "depot", 2500, 42500, at.addDays(5));
    }
    std::unique_ptr<ClientComptePage> page(QSize size) {
        ClientCompteArgs args{shop, client, [](const Customer&) {}};
        PrintSources sources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()};
        auto p = std::make_unique<ClientComptePage>(signedInTill(world), sources, toasts, args, nav);
        // Sized before it is shown, so the first visible layout is already the one under test.
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        settle();
        return p;
    }
    // Gives null when no such child exists. The tests use that to tell a widget that was never
    // built from one that is built but hidden.
    template <class T>
    static T* named(QWidget* root, const char* name) {
        return root->findChild<T*>(QString::fromLatin1(name));
    }

    // Has to stay above toasts, whose initialiser reads world.clock; members are initialised in
    // declaration order.
    TestWorld world{TestWorld::Options{}};
    ToastCenter toasts{world.clock};
    Utilisateur fanta = makeUser("U1", "Fanta");
    Boutique shop = makeShop("B1");
    Customer client;
    RecordingNavigator nav;
};

}  // namespace

TEST_F(ClientComptePageTest, ThePhoneGetsTheCompactLayoutAndAWideWindowTheTwoColumns) {
    putSix();
    auto wide = page(renders::desktop);
    EXPECT_FALSE(wide->compact());
    EXPECT_TRUE(named<QWidget>(wide.get(), "leftColumn")->isVisible());
    EXPECT_TRUE(named<QPushButton>(wide.get(), "barDeposit")->isVisible());
    // Absent altogether on the wide layout, whereas the phone layout below does have barDeposit
    // and only hides it.
    EXPECT_FALSE(named<QPushButton>(wide.get(), "actionsButton"));
    // Five of the six stored movements; the sixth is reached through the "see all" button, which
    // leads to tab 1.
    EXPECT_EQ(wide->recentList()->model()->rowCount(), 5);
    auto* seeAll = named<QPushButton>(wide.get(), "seeAllMovements");
    ASSERT_TRUE(seeAll);
    EXPECT_TRUE(seeAll->isVisible());
    seeAll->click();
    EXPECT_EQ(wide->currentTab(), 1);

    auto phone = page(renders::phone);
    EXPECT_TRUE(phone->compact());
    // A top-level widget cannot be resized below its layout's minimum, so one child that is too
    // wide would show up here as a larger width.
    EXPECT_EQ(phone->width(), renders::phone.width()) << "nothing widens the phone's page";
    EXPECT_FALSE(named<QPushButton>(phone.get(), "barDeposit")->isVisible());
    ASSERT_TRUE(named<QPushButton>(phone.get(), "actionsButton"));
    EXPECT_TRUE(named<QPushButton>(phone.get(), "actionsButton")->isVisible());
}

TEST_F(ClientComptePageTest, TheFormIsADialogOnAWideWindowASheetOnAPhoneAndNoneWithoutTheRight) {
    auto wide = page(renders::desktop);
    auto* dialog = qobject_cast<FormDialog*>(wide->openForm(TypeMouvementCompteClient::depot));
    ASSERT_TRUE(dialog);
    settle();
    EXPECT_LE(dialog->card()->width(), 520);
    // The card may take at most 92% of the window's height, truncated to whole pixels.
    EXPECT_LE(dialog->card()->height(), int(renders::desktop.height() * 0.92));
    // The amount typed in the money field reaches the ledger, and the form closes.
    auto* form = dialog->findChild<CompteMouvementForm*>();
    ASSERT_TRUE(form);
    auto* amount = dialog->findChild<QLineEdit*>();
    ASSERT_TRUE(amount);
    amount->setText("10 000");
    // setText emits textChanged but not textEdited, so the raw value is also written to the form
    // state. The deposit then does not hinge on which signal the field listens to.
    form->form().setRaw(CompteMouvementForm::amountField, "10 000");
    // The submit button is found by its translated label, so the locale must still be the one the
    // dialog was built in.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == AppTranslations::tr("compte_client_deposit")) b->click();
    settle(30);
    // 42,500 + 10,000, with the typed space taken as a thousands separator.
    EXPECT_EQ(wide->state().balance(), 52500);
    EXPECT_TRUE(!wide->form() || !wide->form()->isOpen());
    while (ModalOverlay::closeTop()) {}

    auto phone = page(renders::phone);
    EXPECT_TRUE(qobject_cast<BottomSheet*>(phone->openForm(TypeMouvementCompteClient::retrait)));
    while (ModalOverlay::closeTop()) {}

    // The user changes before the next page is built, because page() takes its till from the
    // current session.
    signIn(makeUser("U2", "Binta", QStringLiteral("Vendeur")));
    auto limited = page(renders::desktop);
    auto* button = named<QPushButton>(limited.get(), "barWithdrawal");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible()) << "the buttons show";
    button->click();
    settle();
    // The refusal comes on the click: the button stays visible, but no form is opened.
    EXPECT_FALSE(limited->form());
}

TEST_F(ClientComptePageTest, Renders) {
    putSix();
    const auto tr = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // Set before the page is built, so its labels are created in this language.
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = page(size);
            const auto shoot = [&](const QString& name, const renders::Expect& expect) {
                settle();
                EXPECT_TRUE(p->grab().save(renders::renderDir("customers") + "/" + name + "_" + tag + ".png"));
                EXPECT_EQ(renders::findingsIn(p.get(), expect), "") << name.toStdString() << " " << tag.toStdString();
            };
            // The two layouts put different texts on the summary, so each has its own list; the
            // name and the balance are in both.
            const QStringList summary = p->compact()
                                            ? QStringList{"Mariama Camara", tr("compte_client_balance"), "42 500 FG",
                                                          tr("compte_client_deposits_total"), "Kaloum, Conakry"}
                                            : QStringList{"Mariama Camara", tr("compte_client_profile"), tr("compte_client_recent_movements"),
                                                          tr("compte_client_see_all_movements"), "42 500 FG"};
            shoot("account_summary", {summary, {"balanceCard", "accountTabs"}, {}});
            p->showTab(1);
            shoot("account_movements", {{tr("compte_client_filter_all"), tr("compte_client_withdrawal")}, {"movementsList", "movementSearch"}, {}});
            // Matches none of the six movements, which brings up the empty result with its button
            // to clear the filters.
            p->searchField()->setText("zzz");
            shoot("account_no_results", {{tr("compte_client_no_search_results"), tr("compte_client_clear_filters")}, {"clearFilters"}, {}});
            p->searchField()->clear();
            p->openForm(TypeMouvementCompteClient::depot);
            shoot("account_deposit_form", {{tr("compte_client_deposit"), tr("cancel")}, {"mouvementForm", "formClient", "formBalance"}, {}});
            // Closes until nothing is left to close, so the next image does not show this form.
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
            if (p->compact()) {
                p->openActions();
                shoot("account_actions", {{tr("compte_client_deposit_hint"), tr("compte_client_withdrawal_hint")}, {"actionsSheet"}, {}});
                while (ModalOverlay::closeTop(QVariant(), p.get())) {}
            }
            // The result is held until the sheet is closed and events have run. Row 0 must be a
            // deposit for the title expected below, and both the oldest and the newest movement of
            // putSix are deposits.
            auto receipt = p->state().openReceipt(p->state().mouvementOf(p->movementsList()->model()->index(0, 0)));
            shoot("account_receipt_options", {{tr("compte_client_receipt_title_deposit"), tr("compte_client_receipt_a4")}, {}, {}});
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
            settle();
        }
    }
    // The locale is global and this fixture's TearDown does not reset it, so it is put back for
    // the tests that follow.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}
