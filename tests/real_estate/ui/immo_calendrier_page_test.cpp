// The due-date calendar as a person sees it: the month's cells, the list and a day's sheet at
// both widths, the way to the payments, a failed month with its retry, and the right it asks.
#include "immo_paiements_ui_fixture.h"

#include "real_estate/immo_shown_label.h"
#include "real_estate/ui/immo_calendrier_page.h"
#include "real_estate/ui/immo_paiements_routes.h"
#include "real_estate/ui/immo_routes.h"
#include "foundation/firestore_index_debug.h"
#include "support/faulty_client.h"
#include "ui/bottom_sheet.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The application's client, but a month's range on "date_prevue" fails as one lacking its index.
class ImmoCalendrierIndexless : public docdb::FaultyClient {
public:
    using FaultyClient::FaultyClient;
    // The loop looks for a lower bound (Ge) on date_prevue, so a query without one still goes to
    // the base client and is answered as usual. Being thrown in a coroutine, the error reaches the
    // caller when the task is awaited.
    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec query, docdb::Source source) override {
        for (const docdb::Filter& f : query.filters)
            if (f.field == QLatin1String("date_prevue") && f.op == docdb::Filter::Op::Ge)
                throw docdb::Error("failed-precondition", "The query requires an index. You can create it here: https://x/create_composite=cal");
        // The move has to follow the loop, which still reads the query's filters.
        auto inner = FaultyClient::getQuery(std::move(query), source);
        co_return co_await inner;
    }
};

class ImmoCalendrierPageTest : public ImmoPaiementsUiFixture {
protected:
    // Two due dates share 3 March, one paid and one late, so that day has a count above one and
    // two statuses to choose a tone from. The 28th holds a deposit, which gives the list a second
    // type.
    void seed() {
        due("paid", StatutTransaction::paye, QDateTime(QDate(2025, 3, 3), QTime(9, 0)));
        due("late", StatutTransaction::enRetard, QDateTime(QDate(2025, 3, 3), QTime(8, 0)));
        due("pending", StatutTransaction::enAttente, QDateTime(QDate(2025, 3, 28), QTime(0, 0)), TypeTransaction::caution);
    }
    // A failed read ends the loading as well, so the failure tests use this wait too and then look
    // at the error.
    static void loaded(ImmoCalendrierPage& page) {
        waitOrFail([&] { return !page.state()->loading(); }, "the month");
        settlePosted();
    }
    // The name prefix alone would also match immoCalendrierDays, the grid's own name, so a valid
    // "day" property is required too. Visibility is taken relative to the page, which leaves out
    // hidden cells.
    static QList<QWidget*> cells(QWidget& page) {
        QList<QWidget*> out;
        for (QWidget* w : page.findChildren<QWidget*>())
            if (w->objectName().startsWith("immoCalendrierDay") && w->property("day").isValid() && w->isVisibleTo(&page)) out << w;
        return out;
    }
    // The day goes in without padding, so the 3rd is immoCalendrierDay3. A day without a cell
    // gives null, and the callers use the result directly.
    static QWidget* cell(QWidget& page, int day) { return page.findChild<QWidget*>(QStringLiteral("immoCalendrierDay%1").arg(day)); }
};

TEST_F(ImmoCalendrierPageTest, TheMonthShowsOneCellADayItsCountsAndItsListAtBothWidths) {
    seed();
    struct Month {
        const char* locale;
        const char* title;
    };
    // Two locales by two widths make four passes, each with its own page. The locale is set before
    // the page is built, so its texts are made in that language from the start.
    for (const Month& m : {Month{"fr_FR", "Mars 2025"}, Month{"en_US", "March 2025"}})
    for (const QSize size : {renders::desktop, renders::phone}) {
        AppTranslations::setLocale(QString::fromLatin1(m.locale));
        ImmoCalendrierPage page(uiSources(), shop(), nav);
        showAt(page, size);
        loaded(page);
        EXPECT_EQ(cells(page).size(), 31);
        // Paid and late due dates both count, hence 2, and the late one decides the tone even
        // though the other is settled.
        EXPECT_EQ(cell(page, 3)->property("count").toInt(), 2);
        EXPECT_EQ(cell(page, 3)->property("tone").toInt(), int(ImmoCalendrierState::DayTone::enRetard));
        // The neighbouring 14th is checked as well, so an outline drawn on every day would fail.
        EXPECT_TRUE(cell(page, 15)->property("today").toBool());
        EXPECT_FALSE(cell(page, 14)->property("today").toBool());
        // This local name hides the fixture's helper due() from here on. It builds a row's title
        // from the type's shown label, in French "Loyer — Villa Sow".
        const auto due = [](const char* kind) { return ImmoShownLabel::of(QString::fromLatin1(kind)) + " — Villa Sow"; };
        shoot(page, QStringLiteral("calendrier_%1_%2").arg(size.width()).arg(m.locale),
              {{tr("immo_calendar_title"), m.title, tr("immo_calendar_month_list"), due("Loyer"), due("Caution"), "03/03/2025"},
               {"immoCalendrierPrev", "immoCalendrierNext", "immoCalendrierDays"},
               {{due("Loyer"), "the fixture's own property"}, {due("Caution"), "the fixture's own property"}}});
    }
    // The locale is shared by the whole process, and the other tests here compare French texts.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(ImmoCalendrierPageTest, ADaySheetListsItsDueDatesAndLeadsToThePayments) {
    seed();
    ImmoCalendrierPage page(uiSources(), shop(), nav);
    showAt(page, renders::phone);
    loaded(page);
    // The 4th has no due date, so the page answers null and opens no empty sheet.
    EXPECT_EQ(page.showDaySheet(4), nullptr);
    BottomSheet* sheet = page.showDaySheet(3);
    ASSERT_NE(sheet, nullptr);
    settlePosted();
    shoot(page, "calendrier_jour_390", {{"03 mars 2025", "Voir les paiements"}, {"immoCalendrierDaySheet"}, {}});
    sheet->findChild<QPushButton*>("immoCalendrierVoirPaiements")->click();
    settlePosted();
    // Comparing the whole list also proves that the click opened one route and no more.
    EXPECT_EQ(nav.opened, QStringList{ImmoTransactionsPageArgs::route});
}

// A month without a written transaction still shows what the lease's schedule makes due in it;
// a month past the lease's end is plain and says so.
TEST_F(ImmoCalendrierPageTest, TheNextMonthShowsTheSchedulesRentAndAMonthPastTheLeaseIsEmpty) {
    seed();
    ImmoCalendrierPage page(uiSources(), shop(), nav);
    showAt(page, renders::phone);
    loaded(page);
    auto* next = page.findChild<QToolButton*>("immoCalendrierNext");
    // The wait that follows reads loading() straight after the click, so it counts on the click
    // itself starting the next month's load.
    next->click();
    loaded(page);
    EXPECT_EQ(page.monthTitle()->text(), "Avril 2025");
    EXPECT_EQ(cells(page).size(), 30);
    // Nothing is stored for April, so the single due date on the 1st comes from the lease's
    // schedule, and the other 29 cells must count zero.
    for (QWidget* c : cells(page)) EXPECT_EQ(c->property("count").toInt(), c->property("day").toInt() == 1 ? 1 : 0) << c->objectName().toStdString();
    // Another month outlines no day.
    for (QWidget* c : cells(page)) EXPECT_FALSE(c->property("today").toBool());
    EXPECT_EQ(renders::findingsIn(&page, {{"Loyer — Villa Sow"}, {}, {}}), "");

    // From April 2025 it takes ten clicks to reach February 2026. Should the title never match,
    // the assertion ends the walk at January 2027 instead of letting it run on.
    while (page.monthTitle()->text() != "Février 2026") {
        next->click();
        loaded(page);
        ASSERT_LT(page.state()->month().year(), 2027) << "the lease's end";
    }
    for (QWidget* c : cells(page)) EXPECT_EQ(c->property("count").toInt(), 0);
    EXPECT_EQ(renders::findingsIn(&page, {{"Aucune échéance ce mois."}, {}, {}}), "");
}

TEST_F(ImmoCalendrierPageTest, AFailedMonthShowsItsErrorAndTheRetryReadsIt) {
    seed();
    // The faulty client sits on the same local store and clock as the rest of the fixture, so the
    // retry finds the seeded month.
    auto faulty = std::make_shared<docdb::FaultyClient>(world.local, world.clock);
    // The failure is spent on the first query read, which is why the same page can succeed on its
    // second.
    faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error("unavailable", "Serveur injoignable"), false, 1);
    ImmoSources s = immo();
    s.db = docdb::Database(faulty);
    ImmoCalendrierPage page(uiSources(s), shop(), nav);
    showAt(page, renders::phone);
    loaded(page);
    shoot(page, "calendrier_erreur_390", {{"Serveur injoignable", "Réessayer"}, {"immoCalendrierRetry"}, {}});
    // The index button exists but stays hidden, because "unavailable" is not an index error.
    EXPECT_FALSE(page.findChild<QPushButton*>("immoCalendrierIndex")->isVisibleTo(&page));
    page.findChild<QPushButton*>("immoCalendrierRetry")->click();
    loaded(page);
    EXPECT_EQ(page.state()->error(), "");
    EXPECT_EQ(cells(page).size(), 31);
}

TEST_F(ImmoCalendrierPageTest, AMissingIndexOffersItsDetails) {
    std::vector<QString> lines;
    // The sink holds a reference to the local list, so it is replaced by an empty one before the
    // test ends.
    FirestoreIndexDebug::setConsoleSink([&lines](const QString& l) { lines.push_back(l); });
    ImmoSources s = immo();
    s.db = docdb::Database(std::make_shared<ImmoCalendrierIndexless>(world.local, world.clock));
    ImmoCalendrierPage page(uiSources(s), shop(), nav);
    showAt(page, renders::phone);
    loaded(page);
    FirestoreIndexDebug::setConsoleSink({});
    bool labelled = false;
    // The label names the query that failed, and it may stand in any of the lines written to the
    // console.
    for (const QString& l : lines) labelled = labelled || l.contains("Calendrier.Mois");
    EXPECT_TRUE(labelled);
    EXPECT_TRUE(FirestoreIndexDebug::isIndexError(page.state()->failure()));
    // A missing index adds the details button beside the retry and does not replace it.
    EXPECT_TRUE(page.findChild<QPushButton*>("immoCalendrierIndex")->isVisibleTo(&page));
    EXPECT_TRUE(page.findChild<QPushButton*>("immoCalendrierRetry")->isVisibleTo(&page));
}

TEST_F(ImmoCalendrierPageTest, BothPagesAreRefusedToAUserWhoMayNotConsultTransactions) {
    registerImmoPaiementsPages(uiSources());
    signInWith({"consulterBiensImmobiliers"});
    // The factory itself checks the right and answers null, so no page is built for this user.
    EXPECT_EQ(RoutePages<ImmoCalendrierPageArgs>::factory()(ImmoCalendrierPageArgs{shop()}, nav), nullptr);
    EXPECT_EQ(RoutePages<ImmoTransactionsPageArgs>::factory()(ImmoTransactionsPageArgs{shop()}, nav), nullptr);
    signInWith({"consulterTransactionsImmobilieres"});
    std::unique_ptr<QWidget> page(RoutePages<ImmoCalendrierPageArgs>::factory()(ImmoCalendrierPageArgs{shop()}, nav));
    EXPECT_NE(page, nullptr);
    page.reset();
    // The registry is static and its factories were made from this fixture's sources, so empty
    // ones take their place before the fixture goes.
    RoutePages<ImmoCalendrierPageArgs>::add({});
    RoutePages<ImmoTransactionsPageArgs>::add({});
}

}  // namespace
