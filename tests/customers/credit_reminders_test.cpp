// The day's credit reminders on a fake clock: the page's count and the sheet's cards, the moves
// of a reminder and the cards hidden for the day, on the application's index declarations.
#include "client_page_fixture.h"
#include "customers/credit_reminders.h"
#include "customers/credit_reminders_state.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// A fixed date, so that the bounds of the day and the expected midnights can be written as offsets
// from it.
const QDate kToday(2026, 1, 15);

TestWorld::Options at(const QTime& time) {
    // The clock starts at the given time on kToday. Tests pick a late hour to cross midnight with
    // a small advance.
    TestWorld::Options o;
    o.start = QDateTime(kToday, time);
    return o;
}

struct ReminderWorld : ClientPageWorld {
    // The base is built with the start time first; the customer is then put into that world, and
    // the orders made by remind refer to it.
    explicit ReminderWorld(const QTime& time = QTime(10, 0)) : ClientPageWorld(at(time)) { putClient("c1", "Mariama Camara"); }
    void remind(const QString& id, const QDateTime& when, qint64 credit = 5000, Map extra = {}) {
        // The date and the number are inserted after the caller's extras, so an extra cannot
        // replace them. Other fields, such as boutique or trashed, can be set through extra.
        extra.insert("date_rappel", Value(when));
        extra.insert("numero_commande", "N-" + id);
        putOrder(id, "c1", Value(credit), extra);
    }
    std::unique_ptr<CreditRemindersState> sheet(ClientPageState& s) {
        // Made without a parent, so the unique_ptr is the sole owner. The call to settle lets the
        // first load arrive before a test looks at the cards.
        std::unique_ptr<CreditRemindersState> r(s.makeReminders(nullptr));
        settle();
        return r;
    }
    static QStringList shown(const CreditRemindersState& r) {
        QStringList ids;
        for (int i = 0; i < r.model()->rowCount(); ++i) ids << r.model()->at(i)->id;
        // Sorted by id, so the comparisons say which cards are present and nothing about the order
        // they are shown in.
        ids.sort();
        return ids;
    }
    QDateTime reminderOf(const QString& id) { return catalogue.data("commandes/" + id).value("date_rappel").toDateTime(); }
};

}  // namespace

TEST(CreditReminders, TheDayRunsFromMidnightToItsLastSecond) {
    ReminderWorld w;
    w.remind("first", QDateTime(kToday, QTime(0, 0)));
    w.remind("last", QDateTime(kToday, QTime(23, 59, 59)));
    w.remind("tomorrow", QDateTime(kToday.addDays(1), QTime(0, 0)));
    // One second before the day begins, as tomorrow's order is one second after its last. With the
    // paid, pro forma and other shop's orders also left out, two of the seven remain.
    w.remind("yesterday", QDateTime(kToday.addDays(-1), QTime(23, 59, 59)));
    w.remind("paid", QDateTime(kToday, QTime(9, 0)), 0);
    w.remind("proforma", QDateTime(kToday, QTime(9, 0)), 5000, {{"pro_format", true}});
    w.remind("elsewhere", QDateTime(kToday, QTime(9, 0)), 5000, {{"boutique", Map{{"id", "b2"}}}});
    auto s = w.page();
    EXPECT_EQ(s->reminderBadge(), "2");
    auto r = w.sheet(*s);
    EXPECT_FALSE(r->loading());
    EXPECT_EQ(ReminderWorld::shown(*r), (QStringList{"first", "last"}));
    const CreditReminders::Card* c = r->model()->at(0);
    EXPECT_EQ(c->nom, T("unknown_client")) << "the order's copy of the customer has no name";
    EXPECT_EQ(c->telephone, "");
    EXPECT_EQ(c->credit, 5000);
    // Which of the two cards comes first is not fixed here, so just the prefix that both numbers
    // share is compared.
    EXPECT_EQ(c->numero.left(2), "N-");
}

TEST(CreditReminders, ArchivedAndTrashedOrdersAreNeitherShownNorCounted) {
    ReminderWorld w;
    const QDateTime today(kToday, QTime(8, 0));
    w.remind("kept", today);
    w.remind("archived", today, 5000, {{"currency_archive_id", "arch1"}});
    w.remind("trashed", today, 5000, {{"trashed", true}});
    // An empty archive id means not archived, so this order must stay on the sheet and in the
    // badge, while "arch1" takes its order out of both.
    w.remind("emptyArchive", today, 5000, {{"currency_archive_id", ""}});
    auto s = w.page();
    auto r = w.sheet(*s);
    EXPECT_EQ(ReminderWorld::shown(*r), (QStringList{"emptyArchive", "kept"}));
    EXPECT_EQ(s->reminderBadge(), "2") << "the bell promises what the sheet shows";
}

TEST(CreditReminders, PostponingMovesToAMidnightAndTheOrderLeavesTheDay) {
    ReminderWorld w(QTime(23, 30));
    w.remind("o1", QDateTime(kToday, QTime(9, 0)));
    w.remind("o2", QDateTime(kToday, QTime(9, 0)));
    auto s = w.page();
    auto r = w.sheet(*s);
    ASSERT_EQ(r->model()->rowCount(), 2);

    // Days are counted on the calendar and the time of day is dropped: from 23:30, one day on is
    // the midnight half an hour away, not 23:30 or 09:00 tomorrow.
    const CreditRemindersState::Outcome one = await(r->postpone("o1", 1));
    w.settle();
    EXPECT_TRUE(one.ok);
    EXPECT_EQ(w.reminderOf("o1"), QDateTime(kToday.addDays(1), QTime(0, 0))) << "23:30 + 24 h is the next day";
    // The {s} placeholder carries the plural: empty for 1 day, "s" for 7.
    EXPECT_EQ(one.message, T("reminder_modified_message").replace("{days}", "1").replace("{s}", ""));
    EXPECT_EQ(one.title, T("reminder_modified"));
    EXPECT_EQ(ReminderWorld::shown(*r), (QStringList{"o2"}));
    EXPECT_EQ(s->reminderBadge(), "1");

    const CreditRemindersState::Outcome seven = await(r->postpone("o2", 7));
    w.settle();
    EXPECT_EQ(w.reminderOf("o2"), QDateTime(kToday.addDays(7), QTime(0, 0)));
    EXPECT_EQ(seven.message, T("reminder_modified_message").replace("{days}", "7").replace("{s}", "s"));
    EXPECT_NE(seven.message, one.message);
    EXPECT_EQ(r->model()->rowCount(), 0);
    // With nothing left for the day the badge is an empty text, not "0".
    EXPECT_EQ(s->reminderBadge(), "");
    const Map o2 = w.catalogue.data("commandes/o2");
    EXPECT_EQ(o2.value("credit"), Value(qint64(5000))) << "only the reminder moves";

    // A chosen day: its midnight, and the day in the message.
    const QDate chosen = kToday.addDays(30);
    // o1 has already left the sheet, so moving a reminder does not need its card to be in the
    // model.
    const CreditRemindersState::Outcome picked = await(r->moveTo("o1", chosen));
    EXPECT_EQ(w.reminderOf("o1"), QDateTime(chosen, QTime(0, 0)));
    EXPECT_EQ(picked.message, T("reminder_modified_date").replace("{date}", Dates::dateFormat(chosen.toString(Qt::ISODate))));

    // A missing order: the update's failure, and the fixed text of the chosen day's.
    const CreditRemindersState::Outcome lost = await(r->postpone("gone", 1));
    EXPECT_FALSE(lost.ok);
    // The reason for the failure follows this prefix, so the test compares the start of the text
    // and not the whole of it.
    EXPECT_TRUE(lost.message.startsWith(T("reminder_error_message") + ": ")) << lost.message.toStdString();
    EXPECT_EQ(lost.title, T("reminder_error"));
    const CreditRemindersState::Outcome lostDay = await(r->moveTo("gone", chosen));
    EXPECT_TRUE(lostDay.message.startsWith("Erreur lors de la modification du rappel: "));
    EXPECT_EQ(lostDay.title, "Erreur");
}

TEST(CreditReminders, MovingAReminderNeedsTheRightToChangeCustomers) {
    ReminderWorld w;
    w.remind("o1", QDateTime(kToday, QTime(9, 0)));
    // Signed in after the order is in place and before the page is built, so that the page and its
    // sheet work for the user without the right.
    w.catalogue.signInAs(QStringLiteral("Collaborateur"));
    auto s = w.page();
    auto r = w.sheet(*s);
    // Both ways of moving a reminder have to refuse by themselves. The list is evaluated in full
    // before the loop starts, so the date checked afterwards has survived both attempts.
    for (const CreditRemindersState::Outcome& out : {await(r->postpone("o1", 1)), await(r->moveTo("o1", kToday.addDays(3)))}) {
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.message, T("action_not_permitted"));
    }
    EXPECT_EQ(w.reminderOf("o1"), QDateTime(kToday, QTime(9, 0)));
}

TEST(CreditReminders, ThePickerOffersTodayToAYearOnAndOpensOnTomorrow) {
    ReminderWorld w(QTime(18, 45));
    auto s = w.page();
    auto r = w.sheet(*s);
    const CreditReminders::PickerDays d = r->pickerDays();
    EXPECT_EQ(d.first, kToday);
    // The range is counted in days, not as a calendar year; from 15 January 2026 it ends on 15
    // January 2027.
    EXPECT_EQ(d.last, kToday.addDays(365));
    EXPECT_EQ(d.initial, kToday.addDays(1));
}

TEST(CreditReminders, AnIgnoredCardIsGoneUntilMidnightOnThisDeviceOnly) {
    ReminderWorld w(QTime(22, 0));
    w.remind("o1", QDateTime(kToday, QTime(9, 0)));
    w.remind("o2", QDateTime(kToday, QTime(9, 0)));
    auto s = w.page();
    auto r = w.sheet(*s);
    r->ignoreToday("o1");
    EXPECT_EQ(ReminderWorld::shown(*r), (QStringList{"o2"}));
    EXPECT_EQ(s->reminderBadge(), "1");
    EXPECT_EQ(w.reminderOf("o1"), QDateTime(kToday, QTime(9, 0))) << "nothing written to the order";
    EXPECT_EQ(ReminderWorld::shown(*w.sheet(*s)), (QStringList{"o2"})) << "reopened the same day";

    // Tomorrow the same order, reminded again, is back: yesterday's list is dropped.
    await(w.db().doc("commandes/o1").update(Map{{"date_rappel", Value(QDateTime(kToday.addDays(1), QTime(8, 0)))}}));
    // Three hours from 22:00 is 01:00 the next day. o1's reminder has been moved to 08:00 of that
    // day, while o2's stays on the old one and so no longer shows.
    w.world().clock.advance(3 * 3600 * 1000);
    w.settle();
    EXPECT_TRUE(CreditReminders::ignoredOn(TestWorld::kv(), "b1", kToday.addDays(1)).isEmpty());
    EXPECT_EQ(ReminderWorld::shown(*w.sheet(*s)), (QStringList{"o1"}));
    EXPECT_EQ(s->reminderBadge(), "1");
}

TEST(CreditReminders, TheBadgeListenerIsRenewedOnceAtMidnight) {
    ReminderWorld w(QTime(23, 58));
    w.remind("today", QDateTime(kToday, QTime(9, 0)));
    w.remind("next1", QDateTime(kToday.addDays(1), QTime(7, 0)));
    w.remind("next2", QDateTime(kToday.addDays(1), QTime(8, 0)));
    auto s = w.page();
    auto r = w.sheet(*s);
    EXPECT_EQ(s->reminderDay(), kToday);
    EXPECT_EQ(s->reminderBadge(), "1");
    // Taken once the page and its sheet exist, so that their own timers are in the count. A
    // renewal that left the old timer behind would give one more afterwards.
    const int timers = w.world().clock.pendingTimers();
    // From 23:58 this reaches 00:01, past the single midnight of the test. The badge goes from
    // today's one order to the two of the next day.
    w.world().clock.advance(3 * 60 * 1000);
    w.settle();
    EXPECT_EQ(s->reminderDay(), kToday.addDays(1));
    EXPECT_EQ(s->reminderBadge(), "2");
    EXPECT_EQ(w.world().clock.pendingTimers(), timers) << "the midnight timer replaced by the next one";
    EXPECT_EQ(ReminderWorld::shown(*r), (QStringList{"today"})) << "an open sheet keeps the day it opened on";
    // Another hour without a midnight in it: the day must not move a second time.
    w.world().clock.advance(3600 * 1000);
    w.settle();
    EXPECT_EQ(s->reminderDay(), kToday.addDays(1));
}

TEST(CreditReminders, AnArchiveHasNoReminderAndNoBadge) {
    ReminderWorld w;
    w.remind("o1", QDateTime(kToday, QTime(9, 0)));
    // An ordinary page counts the order first, so the empty badge below comes from the archive and
    // not from unsuitable data.
    EXPECT_EQ(w.page()->reminderBadge(), "1");
    ClientPageArgs a;
    a.boutique = w.shop;
    a.archiveId = QString("arch1");
    ClientPageSources sources = w.sources();
    // Both archive sources answer with no rows, so the page can finish loading without archive
    // documents in the database.
    sources.archiveClientRows = sources.archiveCreditRows = [](QString) -> QCoro::Task<docdb::Array> { co_return docdb::Array{}; };
    auto s = std::make_unique<ClientPageState>(a, w.nav, sources);
    w.settle();
    EXPECT_EQ(s->reminderBadge(), "");
    // Nor is a debt recorded there: the page's shop is in the archive's currency.
    EXPECT_FALSE(s->mayRecordDebt());
    EXPECT_FALSE(await(s->createCreditOrder(Customer::fromDocument("c1", w.catalogue.data("clients/c1")), "5000")).ok);
    w.settle();
    // The one document is o1 from the start of the test: the refused debt left no order behind.
    EXPECT_EQ(await(w.db().collection("commandes").get()).docs().size(), 1u);
    auto r = w.sheet(*s);
    EXPECT_FALSE(r->loading());
    EXPECT_EQ(r->model()->rowCount(), 0);
    // Due today in the same shop, so a live listener would have raised the badge to 1.
    w.remind("o2", QDateTime(kToday, QTime(10, 0)));
    w.settle();
    EXPECT_EQ(s->reminderBadge(), "") << "no listener behind it";
}
