// The kitchen screen's widgets: what a user may press, the chips, the renders, and a ticket of
// another process on the same machine, offline.
#include "restaurant/kitchen_world.h"

#include "foundation/app_translations.h"
#include "printing/printer_config_store.h"
#include "restaurant/kitchen_display_page_state.h"
#include "restaurant/ui/kitchen_display_page.h"
#include "roles/role_permission_service.h"
#include "support/nowhere_nav.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/offline_wifi_app_bar_button.h"
#include "ui/page_host.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace restaurant_fixture;

namespace {

// The tests run a real KitchenDisplayPage over the kitchen world's storage and judge it by the
// widgets it shows. Tickets reach the page through the state written by busyKitchen, and the
// helpers find cards and columns again by object name and by the ticketId property. After a click,
// settle has to run before the columns are read, since the page catches up through posted events.
// The last test swaps in a clock without the periodic refresh and lets a second process write the
// ticket.
class KitchenPage : public KitchenTest {
protected:
    void SetUp() override {
        testui::installTheme();
        // The locale is static and the render tests change it, so without this it would carry over
        // into the next test of the same process.
        world.atEnd([] { AppTranslations::setLocale(AppTranslations::fallbackLocale); });
    }
    // Four tickets that fill the three columns: C1 has no status and is expected under pending
    // beside C2_c1, C3 is preparing, C4 is done. C1 alone has lines at both stations, which the
    // filter test relies on.
    void busyKitchen() {
        station("st1", PrinterRole::cuisine, "Cuisine chaude");
        station("st2", PrinterRole::bar, "Bar");
        // Any station id other than "st1" is named "Bar". The note must not be null, as its first
        // character is read to decide whether the key is written at all.
        const auto line = [](const char* nom, const Value& q, const char* st, const char* note = "") {
            Map l{{"nom", nom}, {"quantite", q}, {"station_id", st}, {"station_name", QString(st) == "st1" ? "Cuisine chaude" : "Bar"}};
            if (*note) l.insert("note", note);
            return Value(l);
        };
        writeState(Map{{"tickets",
                        Array{Map{{"id", "C1"}, {"numero", "2412-0031"}, {"table", "T4"}, {"serveur", "Moussa"},
                                  {"lines", Array{line("Poulet braisé", 2, "st1", "sans piment"), line("Jus de bissap", 2, "st2")}}},
                              Map{{"id", "C2_c1"}, {"numero", "2412-0032"}, {"course", 1}, {"status", "pending"}, {"table", "Terrasse 2"},
                                  {"lines", Array{line("Salade d'avocat", 1, "st1")}}},
                              Map{{"id", "C3"}, {"numero", "2412-0029"}, {"status", "preparing"},
                                  {"lines", Array{line("Riz gras au mouton", 3, "st1"), line("Attiéké poisson", 1, "st1")}}},
                              Map{{"id", "C4"}, {"numero", ""}, {"status", "done"}, {"serveur", "Awa"},
                                  {"lines", Array{line("Café Touba", 1.5, "st2")}}}}}});
    }
    // On the world's clock unless given another.
    std::unique_ptr<KitchenDisplayPage> page(QSize size, platform::Clock* clock = nullptr) {
        // A null clock means the world's, which only moves when a test advances it.
        auto p = std::make_unique<KitchenDisplayPage>(nav, KitchenDisplaySources{kitchen, storage, world.kv(), clock ? *clock : world.clock});
        p->resize(size);
        p->show();
        // Settled here so that a test can read the columns as soon as it has the page.
        settle();
        return p;
    }
    // The default argument is evaluated where settle is called, so the place handed on is the
    // test's own line.
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    template <typename T>
    static QList<T*> shown(QWidget* root, const char* name) {
        QList<T*> out;
        // isVisibleTo asks whether the widget would show if root did, so one under a hidden parent
        // is left out even though findChildren still returns it.
        for (T* w : root->findChildren<T*>(QString::fromLatin1(name)))
            if (w->isVisibleTo(root)) out << w;
        return out;
    }
    // Labels only: the text of a button, such as a station chip, is not in the list.
    static QStringList textsIn(QWidget* root) {
        QStringList out;
        for (QLabel* l : root->findChildren<QLabel*>())
            if (l->isVisibleTo(root)) out << l->text();
        return out;
    }
    // Null when no visible card has the id, which the offline test uses as "not there yet". The
    // pointer is good only until the page rebuilds its cards, so look the card up again after each
    // settle.
    static QWidget* cardOf(QWidget* root, const QString& id) {
        for (QWidget* c : shown<QWidget>(root, "kitchenTicket"))
            if (c->property("ticketId").toString() == id) return c;
        return nullptr;
    }
    static QStringList columnIds(QWidget* root, const char* status) {
        QStringList out;
        // A rebuilt page's former columns wait, hidden, for their deletion.
        const QList<QWidget*> cols = shown<QWidget>(root, (QStringLiteral("kitchenColumn_") + status).toLatin1().constData());
        // "?" keeps a missing or doubled column from passing for an empty one: compared with
        // QStringList(), it fails.
        if (cols.size() != 1) return {"?"};
        QWidget* col = cols.front();
        // The ids keep the order in which the cards are found, so the tests check the order within
        // a column as well as its content.
        for (QWidget* c : shown<QWidget>(col, "kitchenTicket")) out << c->property("ticketId").toString();
        return out;
    }
    NowhereNav nav;
};

}  // namespace

// C1 goes from pending to preparing to done, one column per tap, and is listed ahead of the ticket
// already there each time.
TEST_F(KitchenPage, ATapMovesATicketOnAndTheClearButtonShowsOnlyWithDoneTicketsAndTheRight) {
    busyKitchen();
    auto p = page(renders::desktop);
    EXPECT_EQ(columnIds(p.get(), "pending"), (QStringList{"C1", "C2_c1"}));
    // C4 is done from the start, so the clear button must be there before any tap.
    ASSERT_EQ(shown<QPushButton>(p.get(), "kitchenClearDone").size(), 1);

    QTest::mouseClick(cardOf(p.get(), "C1"), Qt::LeftButton);
    settle();
    EXPECT_EQ(columnIds(p.get(), "preparing"), (QStringList{"C1", "C3"}));
    // The card is looked up afresh, because the first tap may have replaced the widget that was
    // clicked.
    QTest::mouseClick(cardOf(p.get(), "C1"), Qt::LeftButton);
    settle();
    EXPECT_EQ(columnIds(p.get(), "done"), (QStringList{"C1", "C4"}));

    // The done cards are closed by their button, and the clear button empties the column.
    QWidget* done = cardOf(p.get(), "C4");
    // An assertion and not an expectation, since front() on an empty list is undefined.
    ASSERT_EQ(shown<QToolButton>(done, "kitchenDismiss").size(), 1);
    shown<QToolButton>(done, "kitchenDismiss").front()->click();
    settle();
    EXPECT_EQ(columnIds(p.get(), "done"), QStringList{"C1"});
    shown<QPushButton>(p.get(), "kitchenClearDone").front()->click();
    settle();
    EXPECT_EQ(columnIds(p.get(), "done"), QStringList());
    EXPECT_TRUE(shown<QPushButton>(p.get(), "kitchenClearDone").isEmpty()) << "absent while done is empty";
    // C2_c1 is still pending and C3 still preparing, so done is the one column left to say it is
    // empty.
    EXPECT_EQ(shown<QLabel>(p.get(), "kitchenEmptyColumn").size(), 1);
}

TEST_F(KitchenPage, WithoutTheRightNothingReactsAndThereIsNoClearNorCloseButton) {
    world.atEnd([&r = world.roles()] { await(r.dispose()); });
    session.setUser(userOf("S1", "Serveur", "1234"));
    busyKitchen();
    // Read before the page exists, so a write made by merely opening the page would be caught too.
    const QString before = storage.read("kitchen_display_state").text;
    auto p = page(renders::desktop);
    EXPECT_TRUE(shown<QPushButton>(p.get(), "kitchenClearDone").isEmpty());
    EXPECT_TRUE(shown<QToolButton>(p.get(), "kitchenDismiss").isEmpty());
    QTest::mouseClick(cardOf(p.get(), "C1"), Qt::LeftButton);
    settle();
    EXPECT_EQ(columnIds(p.get(), "pending"), (QStringList{"C1", "C2_c1"}));
    // The whole text is compared, so a rewrite that leaves the columns alike but changes the file
    // also fails.
    EXPECT_EQ(storage.read("kitchen_display_state").text, before);
}

TEST_F(KitchenPage, TheChipsFilterByStationAndAreAbsentWithTheNamesOff) {
    busyKitchen();
    auto p = page(renders::desktop);
    QList<QPushButton*> chips = shown<QPushButton>(p.get(), "kitchenStationChip");
    // "All" comes first, then the two stations of busyKitchen, which puts Bar at index 2.
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0]->text(), tr("all"));
    EXPECT_EQ(chips[2]->text(), "Bar");
    chips[2]->click();
    settle();
    // With Bar chosen, C1 stays for its juice line and C4 for its coffee. C2_c1 and C3 have lines
    // at st1 only, so pending loses one ticket and preparing is left empty.
    EXPECT_EQ(columnIds(p.get(), "pending"), QStringList{"C1"});
    EXPECT_EQ(columnIds(p.get(), "preparing"), QStringList());
    EXPECT_EQ(columnIds(p.get(), "done"), QStringList{"C4"});
    EXPECT_TRUE(textsIn(cardOf(p.get(), "C1")).contains("2 × Poulet braisé")) << "shown whole, its kitchen line too";

    // Written before the second page is made, so that page opens with the names already off.
    storage.writeSync("kitchen_display_settings", Value(R"({"showStationLabels": false})"));
    auto off = page(renders::desktop);
    EXPECT_TRUE(shown<QPushButton>(off.get(), "kitchenStationChip").isEmpty());
    // The row that holds the chips still exists with the names off, only hidden, so it is looked
    // up without the visibility filter.
    EXPECT_FALSE(off->findChild<QWidget*>("kitchenStationChips")->isVisibleTo(off.get()));
    EXPECT_FALSE(textsIn(off.get()).contains("Cuisine chaude")) << "no station names";
    EXPECT_EQ(columnIds(off.get(), "pending"), (QStringList{"C1", "C2_c1"}));
}

TEST_F(KitchenPage, AnUnreadableStateKeepsTheCardsAndSaysSo) {
    busyKitchen();
    auto p = page(renders::desktop);
    EXPECT_TRUE(shown<QLabel>(p.get(), "kitchenStateUnreadable").isEmpty());
    // A lone brace is JSON cut short, as a half-written file would be.
    writeFile("{");
    // Moving the world's clock by one period makes the refresh due without any real waiting.
    world.clock.advance(KitchenDisplayPageState::kRefreshMs);
    settle();
    EXPECT_EQ(columnIds(p.get(), "pending"), (QStringList{"C1", "C2_c1"}));
    EXPECT_EQ(shown<QLabel>(p.get(), "kitchenStateUnreadable").size(), 1);
}

TEST_F(KitchenPage, Renders) {
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, QSize(390, 844)}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // Each pass ends with busyKitchen's tickets in the file, so it is removed or the next
            // "empty" page would show them.
            QFile::remove(world.sharedFolder() + "/kitchen_display_state");
            {
                // The inner scope destroys this page before the tickets are written. With no
                // ticket at all, each of the three columns shows its empty label.
                auto empty = page(size);
                EXPECT_EQ(shown<QLabel>(empty.get(), "kitchenEmptyColumn").size(), 3);
                EXPECT_TRUE(empty->grab().save(renders::renderDir("restaurant") + "/kitchen_empty_" + tag + ".png"));
                // The findings come back as text, so comparing with an empty string prints what is
                // wrong when the check fails.
                EXPECT_EQ(renders::findingsIn(empty.get(), {{tr("kitchen_display_title"), tr("kitchen_display_col_pending"),
                                                            tr("kitchen_display_col_preparing"), tr("kitchen_display_col_done"),
                                                            tr("kitchen_display_tap_advance")},
                                                           {"kitchenColumns"},
                                                           {}}),
                          "")
                    << tag.toStdString();
            }
            busyKitchen();
            auto busy = page(size);
            EXPECT_TRUE(busy->grab().save(renders::renderDir("restaurant") + "/kitchen_tickets_" + tag + ".png"));
            // The texts cover the ticket number with its "#", a line's note, and both a whole and
            // a fractional quantity, 2 and 1.5.
            EXPECT_EQ(renders::findingsIn(busy.get(), {{tr("kitchen_display_clear_done"), tr("all"), "Cuisine chaude", "#2412-0031", "—",
                                                       "2 × Poulet braisé", "sans piment", "1.5 × Café Touba",
                                                       AppTranslations::trParams("kitchen_display_table", {{"table", "T4"}})},
                                                      {"kitchenStationChips", "kitchenClearDone", "kitchenDismiss"},
                                                      {}}),
                      "")
                << tag.toStdString();
            // busyKitchen adds both stations again on the next pass, so they are taken out here.
            PrinterConfigStore(world.kv()).removeStation("st1");
            PrinterConfigStore(world.kv()).removeStation("st2");
        }
    }
}

// Hosted as the window hosts it, the page's clear button and the connectivity indicator each
// have their own room in the bar, on a desktop and on a phone, in both languages.
TEST_F(KitchenPage, TheClearButtonAndTheConnectivityIndicatorDoNotOverlap) {
    // Once is enough for all passes, as nothing is tapped: C4 stays done and keeps the clear
    // button on the bar.
    busyKitchen();
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            PageHost host(new KitchenDisplayPage(nav, KitchenDisplaySources{kitchen, storage, world.kv(), world.clock}), nav, world.guard());
            host.resize(size);
            host.show();
            settle();
            EXPECT_TRUE(host.grab().save(renders::renderDir("restaurant") + "/kitchen_bar_" + tag + ".png"));
            const QList<QPushButton*> clear = shown<QPushButton>(&host, "kitchenClearDone");
            ASSERT_EQ(clear.size(), 1) << tag.toStdString();
            const QList<OfflineWifiAppBarButton*> indicators = host.findChildren<OfflineWifiAppBarButton*>();
            // No visibility filter here, so a second indicator counts even when it is hidden.
            ASSERT_EQ(indicators.size(), 1) << tag.toStdString() << ": one indicator on the screen";
            // The two widgets may have different parents, so their corners are mapped into the
            // host; rectangles in separate coordinates could not be compared.
            const auto rectIn = [&host](QWidget* w) { return QRect(w->mapTo(&host, QPoint(0, 0)), w->size()); };
            const QRect button = rectIn(clear.front());
            const QRect icon = rectIn(indicators.front());
            EXPECT_FALSE(button.intersects(icon)) << tag.toStdString();
            // A widget does not shrink below its minimum width, so a bar too wide for the phone
            // would show up as a host wider than asked.
            EXPECT_EQ(host.width(), size.width()) << tag.toStdString() << ": nothing widens the screen past its window";
            // Two rectangles also fail to intersect when one is pushed off the screen, which is
            // why both must lie inside the host.
            EXPECT_TRUE(host.rect().contains(button)) << tag.toStdString();
            EXPECT_TRUE(host.rect().contains(icon)) << tag.toStdString();
        }
    }
}

// Real time for the folder's notices, but the page's periodic refresh never comes: what shows
// can only have come through a notice, however slow the machine.
struct NoRefreshClock : platform::Clock {
    mutable platform::SystemClock real;
    QDateTime now() const override { return real.now(); }
    std::unique_ptr<platform::Timer> singleShot(int ms, std::function<void()> callback) override {
        // The refresh is known by its delay alone, so another timer of exactly kRefreshMs would be
        // swallowed too. The caller still gets a real timer, set 24 hours ahead with an empty
        // callback.
        if (ms == KitchenDisplayPageState::kRefreshMs) return real.singleShot(24 * 3600 * 1000, [] {});
        return real.singleShot(ms, std::move(callback));
    }
};

TEST_F(KitchenPage, AnOrderSavedOfflineByAnotherProcessShowsOnItsNoticeAndATapRewritesTheFile) {
    // This till is offline too: its database unreachable, the listener on its cache.
    world.reach->setReachable(false);
    client->setReachable(false);
    QDir().mkpath(world.sharedFolder());
    QDir().mkpath(world.folder() + "/other_till");
    // Declared before the page, so it is destroyed after it.
    NoRefreshClock clock;
    auto p = page(renders::desktop, &clock);
    ASSERT_TRUE(columnIds(p.get(), "pending").isEmpty());

    QProcess till;
    till.start(QStringLiteral(DORVIK_KITCHEN_ORDER_WRITER_EXE),
               {world.sharedFolder(), world.folder() + "/other_till", "C9", "2412-0040"});
    ASSERT_TRUE(till.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return cardOf(p.get(), "C9") != nullptr; }, "the other till's ticket, on the folder's notice"));
    // waitForFinished returns false for a process that has already ended, which may have happened
    // during the wait above, so the state is checked first.
    ASSERT_TRUE(till.state() == QProcess::NotRunning || till.waitForFinished(5000));
    // Text that is not a number converts to 0, so empty or garbled output fails here as well, and
    // the error stream is shown.
    ASSERT_GT(till.readAllStandardOutput().trimmed().toLongLong(), 0) << till.readAllStandardError().toStdString();

    // Lets a rebuild still under way finish, so the click lands on the card that stays.
    settle();
    QTest::mouseClick(cardOf(p.get(), "C9"), Qt::LeftButton);
    // There is no settle after the click: the new status must be stored by the time mouseClick
    // returns.
    EXPECT_EQ(ticket("C9").value("status").toString(), "preparing") << "the file, at once";
}
