/*
 * Drives the cash history page against an in-process test world, from the list of sessions to the
 * detail, the deletions, the closing sheet and an archive that fails to read. Test sessions are
 * stored first with put, or handed over by an archive loader; then the page is built, a row is
 * tapped and the widgets or the page's state are checked. World, session user and shop are shared
 * by the fixture, so the user must be signed in and the shop's currency set before the page is
 * built. Time moves only through the world's clock, which settle and waitUntil advance.
 */
#include "cash/ui/close_caisse_modal.h"
#include "cash/ui/historique_caisse_page.h"

#include "../cash_world.h"
#include "foundation/app_translations.h"
#include "foundation/money_field.h"
#include "foundation/navigator.h"
#include "roles/default_role_permissions.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"

#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/render_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Every navigation call is swallowed, so a test sees only what the page itself does.
struct NoNavigator : Navigator {
    void push(const QString&, const Map&) override {}
    void replaceAll(const QString&, const Map&) override {}
    void back() override {}
};

class HistoriqueCaissePageTest : public ::testing::Test {
protected:
    // The world comes first because toasts and today are initialised from its clock, and members
    // are built in declaration order.
    TestWorld world;
    NoNavigator nav;
    ToastCenter toasts{world.clock};
    Boutique shop = makeShop("B1");
    int today = Caisse::todayDateInt(world.clock);

    void SetUp() override {
        testui::installTheme();
        // The indexes are declared before a page runs its queries.
        declareApplicationIndexes(*world.local);
        as("U1", std::nullopt);
    }
    void TearDown() override {
        // Modals left open by a test are closed, and their pending events run, while the world and
        // the session still exist: the fixture's members are destroyed only after TearDown.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
    }
    FixedSessionUserSource session;
    // Sets the user in both places, the stored sign-in and the session source handed to the till,
    // so that the two agree. It can be called again in mid-test to change cashier.
    void as(const QString& id, const std::optional<QString>& role) {
        const Utilisateur user = makeUser(id, "User " + id, role);
        signIn(user);
        session.setUser(user);
    }
    CashDevice till() { return worldTill(world, session); }
    // Stores an open session dated today and returns it built from the same map, without reading
    // it back. The extra entries go in last and replace the defaults: a closedAt and a
    // closingAmount of 1300 turn it into a closed session.
    Caisse put(const QString& id, const QString& userId, qint64 initial, Array transactions, Map extra = {}) {
        Map m{{"date_only", today}, {"openedAt", "2026-01-15T08:00:00.000"}, {"closedAt", Value()}, {"initialAmount", initial},
              {"boutique", shop.toJson()}, {"utilisateur", userMap(userId, "Awa Camara")}, {"closingAmount", Value()},
              {"transactions", transactions}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(Caisse::find(id, till()).set(m));
        return Caisse::fromJson(id, m, world.clock);
    }
    static Value tx(const QString& id, qint64 amount, const QString& type = "Vente comptoir") {
        return PosTransaction{id, amount, type, QDateTime(QDate(2026, 1, 15), QTime(9, 30))}.toMap();
    }
    // Ten rounds of 100 ms give one second of test time. Events run after each round, so work
    // started in one round can finish in a later one.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            world.clock.advance(100);
            QCoreApplication::processEvents();
        }
    }
    // Sized before it is shown, because the size decides between side panel and sheet. The two
    // empty options and the null loader are the places that the archive test fills.
    std::unique_ptr<HistoriqueCaissePage> page(QSize size) {
        auto p = std::make_unique<HistoriqueCaissePage>(shop, std::nullopt, std::nullopt, till(), nullptr, toasts, nav);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        settle();
        return p;
    }
    // The search by object name goes down through all descendants, so the size of the list is the
    // number of delete buttons shown in the detail.
    static QList<QToolButton*> deletes(QWidget* w) { return w->findChildren<QToolButton*>("deleteAction"); }
};

TEST_F(HistoriqueCaissePageTest, TheDetailIsASidePanelOnlyOnALargeEnoughWindow) {
    put("s", "U1", 1000, {tx("a", 500)});
    struct Case {
        QSize size;
        bool split;
    };
    // Width and height both count: 1000x500 fails on its height alone and 800x700 on its width
    // alone.
    for (const Case& c : {Case{{1000, 600}, true}, Case{{1000, 500}, false}, Case{{800, 700}, false}}) {
        auto p = page(c.size);
        EXPECT_EQ(p->split(), c.split) << c.size.width() << "x" << c.size.height();
        ASSERT_EQ(p->state().sessions()->rowCount(), 1);
        p->tapRow(0);
        settle();
        // The sheet exists exactly when there is no side panel, while the detail itself exists in
        // both layouts.
        EXPECT_EQ(p->detailSheet() != nullptr, !c.split);
        ASSERT_NE(p->detail(), nullptr);
        while (ModalOverlay::closeTop()) {}
    }
}

TEST_F(HistoriqueCaissePageTest, DeleteActionsFollowTheRightAndWhatTheSessionHolds) {
    // An opening of 0 has nothing to clear, so only the two movements carry a delete button.
    put("zero", "U1", 0, {tx("a", 500), tx("b", -100)});
    // The closing amount is the expected one: 800 + 500 = 1300.
    put("closed", "U2", 800, {tx("a", 500)}, Map{{"closedAt", "2026-01-15T18:00:00.000"}, {"closingAmount", 1300}});
    auto p = page({1280, 800});
    p->tapRow(*p->state().sessions()->rowOf("zero"));
    settle();
    EXPECT_EQ(deletes(p->detail()).size(), 2);  // two movements, no opening to clear
    EXPECT_EQ(p->detail()->findChild<QWidget*>("cash_closing_amount"), nullptr);
    // An open session offers the closing button and shows no closing amount; the closed one below
    // is the reverse.
    EXPECT_NE(p->detail()->findChild<QPushButton*>("historyCloseCash"), nullptr);

    p->tapRow(*p->state().sessions()->rowOf("closed"));
    settle();
    EXPECT_TRUE(deletes(p->detail()).isEmpty());  // another cashier's session
    EXPECT_NE(p->detail()->findChild<QWidget*>("cash_closing_amount"), nullptr);

    as("R", RoleNames::root);
    // A second page is built after the change of user, so its detail is made under the root role.
    auto root = page({1280, 800});
    root->tapRow(*root->state().sessions()->rowOf("closed"));
    settle();
    EXPECT_EQ(deletes(root->detail()).size(), 3);  // opening, closing and the movement
    EXPECT_EQ(root->detail()->findChild<QPushButton*>("historyCloseCash"), nullptr);  // already closed
}

TEST_F(HistoriqueCaissePageTest, AConfirmedDeletionRewritesTheDetail) {
    put("s", "U1", 1000, {tx("a", 500), tx("b", 700)});
    auto p = page({1280, 800});
    p->tapRow(0);
    settle();
    // Only asks: nothing is deleted until the dialog's button is clicked.
    p->askRemoveTransaction(p->state().selected()->transactions[0]);
    auto* dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(p.get()));
    ASSERT_NE(dialog, nullptr);
    // The confirming button is recognised by its translated text, so the lookup holds in whichever
    // locale is current.
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->text() == AppTranslations::tr("delete")) b->click();
    }
    // The deletion finishes asynchronously, so the clock is stepped by 100 ms until the state
    // holds one movement instead of two.
    ASSERT_TRUE(waitUntil(world.clock, 100, [&] { return p->state().selected()->transactions.size() == 1; }, "the deleted transaction gone"));
    ASSERT_EQ(p->state().selected()->transactions.size(), 1u);
    // The state changes before the widgets are counted; settling gives the detail time to be
    // rebuilt from it.
    settle();
    EXPECT_EQ(p->detail()->findChildren<QWidget*>("caisseTransaction").size(), 1);
}

TEST_F(HistoriqueCaissePageTest, ClosingFromTheHistoryUpdatesTheSessionAndTheDetail) {
    // Set before put, because the shop is embedded in the stored session.
    shop.devise = "USD";
    put("s", "U2", 100000, {tx("a", 50000), tx("b", -20000)});
    // The session belongs to U2, and root closes it in that cashier's place.
    as("R", RoleNames::root);
    auto p = page({1280, 800});
    p->tapRow(0);
    settle();
    BottomSheet* sheet = p->openCloseSheet(*p->state().selected());
    auto* modal = sheet->findChild<CloseCaisseModal*>();
    ASSERT_NE(modal, nullptr);
    // The field is prefilled with the expected total, 100000 + 50000 - 20000 = 130000. Its text is
    // parsed back in the shop's currency, so the check doesn't depend on how the amount is
    // formatted.
    EXPECT_EQ(MoneyField::parse(modal->amountField()->text(), "USD"), 130000);
    modal->submit();
    ASSERT_TRUE(waitUntil(world.clock, 100, [&] { return p->state().selected()->closedAt.has_value(); }, "the closed session"));
    // Read again from the database, which proves that the closing was stored and not merely shown
    // by the page.
    EXPECT_EQ(Caisse::fromJson("s", await(Caisse::find("s", till()).get()).data(), world.clock).closingAmount, 130000);
    EXPECT_TRUE(p->state().selected()->closedAt.has_value());
}

// An archive that cannot be read says so with its retry, never as an archive without sessions.
TEST_F(HistoriqueCaissePageTest, AnUnreadArchiveShowsItsErrorAndItsRetryReadsItAgain) {
    const Map snapshot{{"date_only", today}, {"openedAt", "2026-01-15T08:00:00.000"}, {"initialAmount", 0},
                       {"utilisateur", userMap("U1", "Awa Camara")}, {"transactions", Array{tx("a", 500)}}};
    // Captured by reference, so changing it later alters what the next read returns. It and the
    // loader are declared before the page and therefore outlive it.
    bool damaged = true;
    const CurrencyArchiveSupport::RowsLoader rows = [&damaged, snapshot](QString) -> QCoro::Task<Array> {
        Array out{Map{{"caisse_id", "s1"}, {"snapshot", snapshot}}};
        // The second row has no snapshot. That one row makes the whole read an error, and the
        // readable s1 isn't listed either.
        if (damaged) out.push_back(Map{{"caisse_id", "s2"}});
        co_return out;
    };
    HistoriqueCaissePage p(shop, QString("X1"), QString("USD"), till(), rows, toasts, nav);
    p.resize(1000, 700);
    // isVisible is true only under a shown parent, so the checks below need the page on screen.
    p.show();
    settle();
    auto* error = p.findChild<QWidget*>("caisseArchiveError");
    auto* retry = p.findChild<QPushButton*>("caisseArchiveRetry");
    ASSERT_TRUE(error && retry);
    EXPECT_TRUE(error->isVisible());
    EXPECT_FALSE(p.list()->isVisible());
    bool said = false;
    for (const QLabel* l : error->findChildren<QLabel*>()) said = said || l->text() == T("currency_archive_load_error");
    EXPECT_TRUE(said);

    // The loader now returns s1 alone, and the retry has to call it again for the list to appear.
    damaged = false;
    retry->click();
    settle();
    EXPECT_FALSE(error->isVisible());
    EXPECT_TRUE(p.list()->isVisible());
    EXPECT_EQ(p.state().sessions()->rowCount(), 1);
}

TEST_F(HistoriqueCaissePageTest, Renders) {
    // The expected total of this open session is 50000 + 125000 + 36000 - 15000 = 196000.
    put("a", "U1", 50000, {tx("v1", 125000), tx("v2", 36000, "Vente à emporter"), tx("r1", -15000, "Annulation commande 0042")});
    // The extra user replaces the default name, so the list shows two different cashiers.
    put("b", "U2", 20000, {tx("v1", 8000)}, Map{{"closedAt", "2026-01-15T19:10:00.000"}, {"closingAmount", 28000},
                                              {"utilisateur", userMap("U2", "Binta Sow")}});
    as("R", RoleNames::root);
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = page(size);
            p->grab().save(renders::renderDir("cash") + "/cash_history_list_" + tag + ".png");
            p->tapRow(*p->state().sessions()->rowOf("a"));
            settle();
            EXPECT_TRUE(p->grab().save(renders::renderDir("cash") + "/cash_history_detail_" + tag + ".png"));
            // Whatever the tap opened is closed first, so that the next picture shows the closing
            // sheet alone.
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
            p->openCloseSheet(*p->state().selected());
            settle();
            EXPECT_TRUE(p->grab().save(renders::renderDir("cash") + "/cash_close_modal_" + tag + ".png"));
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
        }
    }
    // The locale is shared by the whole process; left in English, it would reach the tests that
    // run afterwards.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

}  // namespace
