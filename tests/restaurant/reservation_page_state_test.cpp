// The reservations screen's list and its booking form: which bookings show, the checks, and
// what an edit writes (a cleared field is deleted, an untouched table the form could not offer
// is kept).
#include "restaurant_world.h"

#include "foundation/app_translations.h"
#include "restaurant/reservation_form_state.h"
#include "restaurant/reservation_page_state.h"
#include "roles/role_permission_service.h"
#include "support/wait_until.h"

using namespace restaurant_fixture;

namespace {

class BookingPage : public RestaurantTest {
protected:
    // Days are counted from the world clock's date and the hour is set outright, so the time of
    // day of that clock does not matter: at(-1, 20) is yesterday at 20:00.
    QDateTime at(int days, int hour) const { return QDateTime(world.clock.now().date().addDays(days), QTime(hour, 0)); }
    // The id doubles as the guest's name, which lets a test compare the shown rows with the ids it
    // wrote. The fields in extra go in last. No search terms are stored, so those found after a
    // save were written by that save.
    void booking(const QString& id, const QString& status, const QDateTime& when, Map extra = {}) {
        Map m{{"boutique", shopCopy()}, {"nom", id}, {"status", status}, {"date_heure", Value(when)}, {"couverts", 2}};
        for (const auto& [key, value] : extra) m.insert(key, value);
        put("reservations/" + id, m);
    }
    QStringList shown(ReservationPageState& page) {
        // The wait covers both the first load and a refetch after a change. The plain spin that
        // follows lets work posted by the load settle before the rows are read.
        spin([&] { return page.model()->isLoaded() && !page.model()->fetching(); });
        spin();
        QStringList out;
        for (int i = 0; i < page.model()->rowCount(); ++i) out << page.model()->index(i).data().toString();
        return out;
    }
    // Without an id the form starts a new booking. With one, the stored document is read back
    // first, so the booking must have been written before the call.
    std::unique_ptr<ReservationFormState> form(const std::optional<QString>& id = std::nullopt) {
        std::optional<Reservation> r;
        if (id) r = Reservation::fromJson(*id, stored("reservations/" + *id), world.clock.now());
        auto f = std::make_unique<ReservationFormState>(bookings, floor, world.clock, shop, r);
        // The floor is loaded before the form is handed over, so a test can look at the areas and
        // tables at once. This await would rethrow a failure that loadFloor let through.
        await(f->loadFloor());
        return f;
    }
    // Declaring this overload hides the inherited spin, which is why the using-declaration below
    // brings it back. The default argument is evaluated at the call site, so a timeout is reported
    // there and not here.
    static void spin(const std::function<bool()>& until, std::source_location at = std::source_location::current()) {
        waitOrFail(until, "the bookings to settle", at);
    }
    using RestaurantTest::spin;
};

}  // namespace

// The six bookings pair a status with a day. A cancelled one shows at day 0 but not at day 1, an
// arrived one shows at day 1 but not at day -1, and the rows come earliest first whatever the
// order of writing.
TEST_F(BookingPage, TheListKeepsExpectedAndSeatedBookingsAndTheOthersOfTodayOnly) {
    booking("cancelledToday", "annulee", at(0, 23));
    booking("cancelledTomorrow", "annulee", at(1, 12));
    booking("noShowTomorrow", "no_show", at(1, 13));
    booking("arrivedYesterday", "arrivee", at(-1, 20));
    booking("arrivedTomorrow", "arrivee", at(1, 20));
    booking("booked", "prevue", at(2, 19));
    ReservationPageState page(bookings, world.clock, shop);
    EXPECT_EQ(shown(page), (QStringList{"cancelledToday", "arrivedTomorrow", "booked"}));
    const QModelIndex cancelled = page.model()->index(0);
    EXPECT_EQ(cancelled.data(QueryListModel::BadgeRole).toString(), AppTranslations::tr("reservation_status_annulee"));
    EXPECT_EQ(cancelled.data(QueryListModel::BadgeColorRole).value<QColor>(), QColor(0x9E9E9E));
    EXPECT_FALSE(cancelled.data(ReservationPageState::ActionsRole).toBool()) << "no chips";
    const QModelIndex booked = page.model()->index(2);
    EXPECT_TRUE(booked.data(ReservationPageState::ActionsRole).toBool());
    EXPECT_EQ(booked.data(ReservationPageState::WhenRole).toString(), at(2, 19).toString("dd/MM/yyyy HH:mm"));
    EXPECT_EQ(booked.data(ReservationPageState::GuestsRole).toString(), "2");
    // A booking without a table gives an empty text for the table, not a placeholder.
    EXPECT_TRUE(booked.data(ReservationPageState::TableRole).toString().isEmpty());

    struct Case {
        QString status, key;
        QColor color;
    };
    // The last row is an unknown status: "weird" takes the label and the color of "prevue".
    for (const Case& c : std::vector<Case>{{"arrivee", "reservation_status_arrivee", QColor(0x0B8E36)},
                                           {"annulee", "reservation_status_annulee", QColor(0x9E9E9E)},
                                           {"no_show", "reservation_status_no_show", QColor(0xEF6C00)},
                                           {"prevue", "reservation_status_prevue", QColor(0x1976D2)},
                                           {"weird", "reservation_status_prevue", QColor(0x1976D2)}}) {
        EXPECT_EQ(ReservationPageState::statusLabel(c.status), AppTranslations::tr(c.key));
        EXPECT_EQ(ReservationPageState::statusColor(c.status), c.color);
    }

    // Cancelling the booked one for a later day hides it.
    EXPECT_TRUE(page.setStatus(*page.reservationAt(2), "annulee").isEmpty());
    // The returned text is empty on success and holds the refusal otherwise. The row disappears
    // because its day is at(2, 19): cancelled, it would stay only if it were today's.
    EXPECT_EQ(shown(page), (QStringList{"cancelledToday", "arrivedTomorrow"}));
}

TEST_F(BookingPage, TheGuestsAreAWholeNumberOfAtLeastOne) {
    struct Case {
        QString text;
        bool ok;
    };
    // Surrounding blanks are accepted, as in " 12 ", while a fraction is refused rather than
    // rounded: "2.5" is an error, not 2.
    for (const Case& c : std::vector<Case>{{"0", false}, {"", false}, {"abc", false}, {"2.5", false}, {"1", true}, {" 12 ", true}}) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ReservationFormState::guestsError(c.text).isEmpty(), c.ok);
    }
    EXPECT_FALSE(ReservationFormState::nameError("  ").isEmpty());
    auto f = form();
    // The name is valid here, so the refusal can come only from the guests.
    f->guests = "0";
    f->name = "Awa";
    // save returns an error when it refuses and nothing when it succeeds, so has_value means that
    // the form did not save.
    EXPECT_TRUE(f->save().has_value());
    spin();
    EXPECT_TRUE(floorDump().filter("reservations/").isEmpty());
}

TEST_F(BookingPage, ANewBookingWithoutAreaOrTableHasNeitherKey) {
    auto f = form();
    // A new form starts with two guests and a time one hour (3600 seconds) after the clock's now.
    EXPECT_EQ(f->guests, "2");
    EXPECT_EQ(f->dateTime(), world.clock.now().addSecs(3600));
    // The blanks around the name are trimmed before storing, and a phone made of blanks counts as
    // none, so its key is left out instead of holding an empty text.
    f->name = " Awa ";
    f->phone = "  ";
    EXPECT_FALSE(f->save().has_value());
    spin();
    const QStringList docs = floorDump().filter("reservations/");
    ASSERT_EQ(docs.size(), 1);
    // The new document's id is not known beforehand, so it is cut out of the dump. From
    // "reservations/abc={...}" the first section gives "reservations/abc" and the second gives
    // "abc".
    const QString id = docs.front().section('=', 0, 0).section('/', 1);
    const Map m = stored("reservations/" + id);
    EXPECT_EQ(m.value("nom"), Value("Awa"));
    for (const char* key : {"section", "table", "telephone", "notes"}) EXPECT_FALSE(m.contains(key)) << key;
    EXPECT_EQ(m.value("status"), Value("prevue"));
    EXPECT_EQ(m.value("couverts"), Value(qint64(2)));
}

TEST_F(BookingPage, APhoneIsStoredInternationalAndFoundByItsNationalDigits) {
    auto f = form();
    f->name = "Awa";
    // The blanks go and the country prefix is added: " 620 00 00 01 " is stored as
    // "+224620000001".
    f->phone = " 620 00 00 01 ";
    EXPECT_FALSE(f->save().has_value());
    spin();
    const QStringList docs = floorDump().filter("reservations/");
    ASSERT_EQ(docs.size(), 1);
    const Map m = stored("reservations/" + docs.front().section('=', 0, 0).section('/', 1));
    EXPECT_EQ(m.value("telephone"), Value("+224620000001"));
    // holds compares whole elements, so these typed forms must be in the list themselves: a start
    // of the national number, the full national number and a start of the international one.
    for (const char* typed : {"620", "620000001", "+224620"}) EXPECT_TRUE(holds(m.value("search_terme"), typed)) << typed;
}

TEST_F(BookingPage, EditingKeepsAnOccupiedTableLeftAloneAndDeletesWhatWasCleared) {
    put("sections/s1", areaDoc("Salle"));
    table("t1", "T1", "s1");
    table("t2", "T2", "s1");
    // This order with a credit of 500 on t1 is what makes the table occupied, so the form will not
    // offer it.
    put("commandes/c1", Map{{"boutique", Map{{"id", "B1"}}}, {"credit", 500}, {"table", Map{{"id", "t1"}}}});
    booking("r1", "prevue", at(1, 20),
            Map{{"telephone", "620000000"}, {"notes", "Fenêtre"},
                {"table", Map{{"id", "t1"}, {"nom", "T1"}, {"section", Map{{"id", "s1"}, {"nom", "Salle"}}}}},
                {"section", Map{{"id", "s1"}, {"nom", "Salle"}}}});
    auto f = form("r1");
    EXPECT_FALSE(f->loading());
    EXPECT_EQ(f->chosenArea(), "s1");
    // The booking does have t1, but the form shows no chosen table because t1 is not among those
    // offered. Saving must not take that empty choice for a wish to clear the table.
    EXPECT_FALSE(f->chosenTable().has_value()) << "an occupied table is not offered";
    ASSERT_EQ(f->tables().size(), 1);
    EXPECT_EQ(f->tables().front().id, "t2");
    // An empty text and a blank one both count as cleared, and on an edit a cleared field is
    // deleted from the document.
    f->phone = "";
    f->notes = " ";
    EXPECT_FALSE(f->save().has_value());
    spin();
    Map m = stored("reservations/r1");
    EXPECT_EQ(m.value("table").toMap().value("id"), Value("t1")) << "kept";
    EXPECT_EQ(m.value("section").toMap().value("id"), Value("s1"));
    EXPECT_FALSE(m.contains("telephone"));
    EXPECT_FALSE(m.contains("notes"));
    // Clearing the phone rebuilds the search terms from the name alone, which is "r1" here.
    EXPECT_TRUE(holds(m.value("search_terme"), "r1"));
    EXPECT_FALSE(holds(m.value("search_terme"), "620")) << "the phone's prefixes went with it";

    // Choosing "—" for the area deletes both.
    auto g = form("r1");
    // Here the empty area is an explicit choice, unlike the untouched table above, so the save
    // removes the area and also the table that depended on it.
    await(g->chooseArea(std::nullopt));
    EXPECT_FALSE(g->save().has_value());
    spin();
    m = stored("reservations/r1");
    EXPECT_FALSE(m.contains("table"));
    EXPECT_FALSE(m.contains("section"));

    // A table chosen is stored with its area.
    auto h = form("r1");
    // By now the document has neither area nor table. The area is chosen and awaited first, so
    // that its tables are in place when t2 is picked.
    await(h->chooseArea(QString("s1")));
    h->chooseTable(QString("t2"));
    EXPECT_FALSE(h->save().has_value());
    spin();
    m = stored("reservations/r1");
    EXPECT_EQ(m.value("table").toMap().value("id"), Value("t2"));
    EXPECT_EQ(m.value("section").toMap().value("nom"), Value("Salle"));
}

TEST_F(BookingPage, TheFloorThatCannotBeReadGivesWayToANoticeAndTheBookingStillSaves) {
    put("sections/s1", areaDoc("Salle"));
    // Queries filtered on the shop now fail, which stops the floor from loading. loadFloor turns
    // that into a flag instead of throwing, or form() would fail at its await.
    client->refuse = [](const docdb::QuerySpec& q) { return filtersOn(q, "boutique.id"); };
    auto f = form();
    EXPECT_TRUE(f->floorUnavailable());
    EXPECT_FALSE(f->loading());
    f->name = "Awa";
    // Saving a booking without area or table does not depend on the floor, so it succeeds while
    // the refusal is still in force.
    EXPECT_FALSE(f->save().has_value());
}

TEST_F(BookingPage, ThePickersAreBoundedAndAPickSetsTheMinuteWithoutSeconds) {
    auto f = form();
    // The bounds are the clock's now less 86400 seconds, which is one day, and plus 31536000
    // seconds, which is 365 days, each reduced to its date.
    EXPECT_EQ(f->firstDay(), world.clock.now().addSecs(-86400).date());
    EXPECT_EQ(f->lastDay(), world.clock.now().addSecs(31536000).date());
    const QDateTime before = f->dateTime();
    f->pick(QDate(), QTime(10, 0));  // a picker cancelled
    EXPECT_EQ(f->dateTime(), before);
    // The picked 19:45:30 becomes 19:45:00. The invalid date above left the earlier value as it
    // was.
    f->pick(QDate(2027, 3, 4), QTime(19, 45, 30));
    EXPECT_EQ(f->dateTime(), QDateTime(QDate(2027, 3, 4), QTime(19, 45)));
}

TEST_F(BookingPage, WithoutTheRightTheFormCannotSaveNorTheChipsChange) {
    // The init-capture binds a reference to the role service now, while the disposal itself is
    // left for the end of the world.
    world.atEnd([&r = world.roles()] { await(r.dispose()); });
    booking("r1", "prevue", at(1, 20));
    // The user changes after the booking is written. put goes straight to the database and asks
    // for no right, so only the page and the form are under test.
    session.setUser(userOf("S1", "Serveur", "1234"));
    ReservationPageState page(bookings, world.clock, shop);
    EXPECT_FALSE(page.canChange());
    // The list still shows for this user: the missing right blocks changes, not reading.
    ASSERT_EQ(shown(page).size(), 1);
    // A non-empty text is the refusal.
    EXPECT_FALSE(page.setStatus(*page.reservationAt(0), "arrivee").isEmpty());
    EXPECT_FALSE(page.remove(*page.reservationAt(0)).isEmpty());
    auto f = form("r1");
    EXPECT_FALSE(f->canSave());
    f->name = "Binta";
    EXPECT_TRUE(f->save().has_value());
    spin();
    EXPECT_EQ(stored("reservations/r1").value("status"), Value("prevue"));
    // The name is still the id that the helper stored, so "Binta" never reached the document.
    EXPECT_EQ(stored("reservations/r1").value("nom"), Value("r1"));
}
