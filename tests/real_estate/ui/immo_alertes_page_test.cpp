// The alerts page on screen: cards on a phone without the toggle, the desktop table by choice,
// the reminder button on late payments alone and only with the payments' right, where a tap
// leads, and a failed late sweep said in a toast over the alerts read anyway.
#include "immobilier_dashboard_ui_fixture.h"

#include "foundation/local_keys.h"
#include "foundation/view_mode_store.h"
#include "real_estate/ui/immo_alertes_page.h"
#include "real_estate/ui/immo_routes.h"
#include "support/faulty_client.h"
#include "ui/snack_bar_area.h"
#include "ui/view_mode_toggle.h"

#include <QPushButton>

namespace {

// The late sweep's read refused.
class AlertesPageSweepless : public docdb::FaultyClient {
public:
    using FaultyClient::FaultyClient;
    // Recognises the sweep by its filter, a date_prevue below some limit, and passes the other
    // queries on to the real client. As this is a coroutine, the error is kept in the task and
    // reaches the caller when it awaits.
    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec query, docdb::Source source) override {
        for (const docdb::Filter& f : query.filters)
            if (f.field == QLatin1String("date_prevue") && f.op == docdb::Filter::Op::Lt)
                throw docdb::Error("permission-denied", "Lecture des échéances refusée");
        auto inner = FaultyClient::getQuery(std::move(query), source);
        co_return co_await inner;
    }
};

class ImmoAlertesPageTest : public ImmobilierDashboardUiFixture {
protected:
    // A due date of yesterday still pending, a payment due in three days, a lease ending in ten.
    void threeKinds() {
        // Stored as pending although its date has passed: it is the sweep at opening that has to
        // make it late. The name is the one expected in the alert's message.
        transaction("t1", "En Attente", 250000, at(2025, 3, 14), std::nullopt, "Diallo");
        transaction("soon", "En Attente", 250000, world.clock.now().addDays(3));
        lease("c1", world.clock.now().addDays(10));
    }
    // Returns once loading has ended, so the tests can read the alerts at once. By default the
    // session services are passed too, which the reminder needs; a test can hand in its own
    // sources to do without them or to swap the database.
    std::unique_ptr<ImmoAlertesPage> open(std::optional<ImmoUiSources> with = std::nullopt) {
        auto page = std::make_unique<ImmoAlertesPage>(with ? *with : uiSources(&world.sessionServices()), shop(), nav);
        EXPECT_TRUE(waitUntil([&] { return !page->state().loading(); }, "the alerts"));
        return page;
    }
};

TEST_F(ImmoAlertesPageTest, APhoneShowsCardsWithoutTheToggleAndTheReminderOnTheLatePaymentAlone) {
    threeKinds();
    // Stores the table as the chosen view, so the cards seen below can only come from the phone's
    // width.
    ViewModeStore::write(TestWorld::kv(), LocalKeys::viewTypeImmoAlertes, true);
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        auto page = open();
        showAt(*page, renders::phone);
        ASSERT_EQ(page->state().alerts().size(), 3u);
        // The late payment comes first in the list, ahead of the payment due soon and the lease
        // about to end.
        EXPECT_EQ(page->state().alerts().front().type, "paiement_retard") << "yesterday's due date is late on opening";
        EXPECT_FALSE(page->showsTable()) << "a phone shows cards whatever is stored";
        EXPECT_FALSE(page->toggle()->isVisible());
        EXPECT_EQ(countVisible(*page, "immoAlertTile"), 3);
        // Three tiles but one reminder: the payment due in three days and the lease do not offer
        // it.
        EXPECT_EQ(countVisible(*page, "immoAlerteRappel"), 1);
        shoot(*page, "immo_alertes_" + locale + "_390",
              {{AppTranslations::tr("immo_alertes"), AppTranslations::tr("immo_alerte_retard_titre"),
                AppTranslations::trParams("immo_alerte_retard_message", {{"nom", "Diallo"}}), AppTranslations::tr("immo_alerte_proche_titre"),
                AppTranslations::tr("immo_alerte_expiration_titre")},
               {"immoAlerteRappel", "immoAlertesRefresh"},
               {}});
    }
}

TEST_F(ImmoAlertesPageTest, TheDesktopTableKeepsItsChoiceAndEachRowLeadsByItsKind) {
    threeKinds();
    auto page = open();
    showAt(*page, renders::desktop);
    EXPECT_FALSE(page->showsTable());
    ASSERT_TRUE(page->toggle()->isVisible());
    // No view was stored, so the page opened on cards, and one click turns it to the table.
    page->toggle()->click();
    settlePosted();
    EXPECT_TRUE(page->showsTable());
    // The click also has to save the choice, so that the next opening starts on the table.
    EXPECT_TRUE(ViewModeStore::isTable(TestWorld::kv(), LocalKeys::viewTypeImmoAlertes));
    EXPECT_EQ(countVisible(*page, "immoAlerteRow"), 3);
    EXPECT_EQ(countVisible(*page, "immoAlerteRappel"), 1);
    shoot(*page, "immo_alertes_table_fr_FR_1280", {{"Haute", "Moyenne", "Paiement en retard", "Contrat à renouveler"}, {"immoAlerteRappel"}, {}});
    const QList<QWidget*> rows = page->findChildren<QWidget*>("immoAlerteRow");
    // The test navigator records each opening and the page stays in place, so all the rows can be
    // clicked in turn.
    for (QWidget* row : rows) click(row);
    QStringList kinds;
    for (const AlerteImmobiliere& a : page->state().alerts()) kinds << a.type;
    QStringList expected;
    // The expected routes are worked out from the alerts in their own order, which also checks
    // that the rows follow it. An ending lease leads to the contracts, both kinds of payment to
    // the transactions.
    for (const QString& k : kinds) expected << (k == "contrat_expiration" ? "immo_contrats" : "immo_transactions");
    EXPECT_EQ(nav.opened, expected);
}

// The reminder needs two things, and each is taken away by itself: first the right to add
// payments, then the session services.
TEST_F(ImmoAlertesPageTest, WithoutThePaymentsRightNoReminderAndASessionWithoutSmsNeither) {
    threeKinds();
    signInWith({"consulterTransactionsImmobilieres"});
    auto reader = open();
    showAt(*reader, renders::phone);
    EXPECT_EQ(countVisible(*reader, "immoAlertTile"), 3);
    EXPECT_EQ(countVisible(*reader, "immoAlerteRappel"), 0);
    signInWith({"consulterTransactionsImmobilieres", "ajouterPaiementsImmobiliers"});
    // The right is now there but the session is null, so the missing button can only be due to
    // that.
    auto noSms = open(uiSources(nullptr));
    showAt(*noSms, renders::phone);
    EXPECT_EQ(countVisible(*noSms, "immoAlerteRappel"), 0);
}

TEST_F(ImmoAlertesPageTest, AReminderTheShopCannotSendSaysSoAndAFailedSweepStillShowsTheAlerts) {
    // Already stored as late, so its alert does not depend on the sweep. That is why the page
    // whose sweep fails further down can still show it.
    transaction("r1", "En Retard", 250000, at(2025, 3, 1));
    auto page = open();
    showAt(*page, renders::phone);
    click(visible(*page, "immoAlerteRappel"));
    // The reminder's result comes later and is told in the page's own snack bar, whereas the
    // failed sweep below goes to the shared toasts.
    waitOrFail([&] { return page->snackBars()->isShowing(); }, "the reminder's answer");
    EXPECT_EQ(page->snackBars()->currentText(), ImmoAlertesState::notSent);
    EXPECT_EQ(countVisible(*page, "immoAlertTile"), 1) << "the alert stays";

    ImmoUiSources s = uiSources();
    // Only the database is exchanged in this copy of the sources, and it wraps the same local
    // store, so the new page sees the transaction saved above.
    s.immo.db = docdb::Database(std::make_shared<AlertesPageSweepless>(world.local, world.clock));
    auto failing = open(s);
    showAt(*failing, renders::phone);
    EXPECT_EQ(countVisible(*failing, "immoAlertTile"), 1);
    // An assertion and not an expectation, because taking the last element of an empty list is
    // undefined.
    ASSERT_FALSE(toasts.visible().isEmpty());
    EXPECT_EQ(toasts.visible().back().message, "Lecture des échéances refusée");
}

TEST_F(ImmoAlertesPageTest, NoAlertShowsTheEmptyState) {
    auto page = open();
    showAt(*page, renders::phone);
    shoot(*page, "immo_alertes_empty_fr_FR_390", {{"Aucune alerte", "Tout est à jour."}, {}, {}});
}

}  // namespace
