// The reservations screen's widgets: the chips of a booked card, the add button and the
// form's save by right, and the renders of the list, an empty list and the form.
#include "restaurant/ui/floor_screen_fixture.h"

#include "foundation/app_translations.h"
#include "restaurant/reservation_form_state.h"
#include "restaurant/reservation_page_state.h"
#include "restaurant/ui/reservation_card_delegate.h"
#include "restaurant/ui/reservation_form_sheet.h"
#include "restaurant/ui/reservation_page.h"
#include "roles/role_permission_service.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/bottom_sheet.h"
#include "ui/modal_overlay.h"
#include "ui/model_status_view.h"
#include "ui/toast_layer.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace restaurant_fixture;

namespace {

// The tests show a ReservationPage over bookings put straight into the world's database and check
// the stored status, the form and the renders. Bookings go in before the page is opened, and
// page() returns only once the model has read them. The chips on a card are not looked up as
// widgets: their rectangles come from the delegate, and a tap is passed to the page as a row and a
// point. What a user may do depends on the session, so a test that changes the user does so before
// making the page.
class BookingScreen : public FloorScreenTest {
protected:
    // Days are counted from the world's clock, not the machine's: at(1, 20) is 20:00 on the day
    // after the world's today.
    QDateTime at(int days, int hour) const { return QDateTime(world.clock.now().date().addDays(days), QTime(hour, 0)); }
    void booking(const QString& id, const QString& nom, const QString& status, const QDateTime& when, Map extra = {}) {
        Map m{{"boutique", shopCopy()}, {"nom", nom}, {"status", status}, {"date_heure", Value(when)}, {"couverts", 4}};
        // The extra fields go in last, over the common ones.
        for (const auto& [key, value] : extra) m.insert(key, value);
        put("reservations/" + id, m);
    }
    // The tests rely on the rows coming out as r1 to r4: row 0 is tonight's booked one, row 2 the
    // cancelled one and row 3 tomorrow's. r1 alone has a phone, a table and a long note, which
    // gives the renders a full card.
    void evening() {
        put("sections/s1", areaDoc("Salle"));
        table("t1", "Table 1", "s1");
        booking("r1", "Aminata Camara", "prevue", at(0, 23),
                Map{{"telephone", "+224 620 00 00 00"},
                    {"table", Map{{"id", "t1"}, {"nom", "Table 1"}, {"section", Map{{"id", "s1"}, {"nom", "Salle"}}}}},
                    {"notes", "Anniversaire : prévoir un gâteau et des bougies, près de la fenêtre si possible, chaise bébé"}});
        booking("r2", "Moussa Diallo", "arrivee", at(0, 23));
        booking("r3", "Fatou Bah", "annulee", at(0, 23));
        booking("r4", "Ibrahima Sow", "prevue", at(1, 20));
    }
    std::unique_ptr<ReservationPage> page(QSize size) {
        auto p = shown<ReservationPage>(size);
        settle(*p);
        return p;
    }
    static void settle(ReservationPage& p, std::source_location at = std::source_location::current()) {
        // Loaded is not enough, since a fetch may still be running and could change the rows under
        // the test.
        waitOrFail([&] { return p.state().model()->isLoaded() && !p.state().model()->fetching(); }, "the bookings read", at);
        settlePosted(at);  // what the widgets posted meanwhile
    }
    QPoint chipCentre(ReservationPage& p, int row, ReservationPageState::Action a) {
        const QModelIndex index = p.state().model()->index(row);
        const QList<QRect> chips = p.delegate().chipRects(p.list()->visualRect(index), index);
        // The chips come in the order of actions(), so an action's position there is its chip's
        // index. value() gives an empty rectangle when the card has no such chip, where indexing
        // would run out of bounds.
        return chips.value(int(ReservationPageState::actions().indexOf(a))).center();
    }
};

}  // namespace

TEST_F(BookingScreen, ABookedCardsChipsChangeItsStatus) {
    evening();
    auto p = page(renders::desktop);
    ASSERT_EQ(p->state().model()->rowCount(), 4);
    EXPECT_TRUE(p->fab()->isVisibleTo(p.get()));
    const QModelIndex cancelled = p->state().model()->index(2);
    // A cancelled booking offers no action, so there is no rectangle to tap.
    EXPECT_TRUE(p->delegate().chipRects(p->list()->visualRect(cancelled), cancelled).isEmpty());
    p->tapped(0, chipCentre(*p, 0, ReservationPageState::Action::arrived));
    // Lets the write finish before the stored document is read.
    spin();
    EXPECT_EQ(stored("reservations/r1").value("status"), Value("arrivee"));
    // Row 3 is still r4: marking r1 as arrived has not moved the rows.
    p->tapped(3, chipCentre(*p, 3, ReservationPageState::Action::noShow));
    spin();
    EXPECT_EQ(stored("reservations/r4").value("status"), Value("no_show"));
}

TEST_F(BookingScreen, WithoutTheRightThereIsNoAddButtonNoChipAndNoSave) {
    world.atEnd([&r = world.roles()] { await(r.dispose()); });
    evening();
    // The user changes after the bookings are in and before the page is made, so the page is built
    // for a user without the right.
    session.setUser(userOf("S1", "Serveur", "1234"));
    auto p = page(renders::desktop);
    EXPECT_FALSE(p->fab()->isVisibleTo(p.get()));
    const QModelIndex booked = p->state().model()->index(0);
    EXPECT_TRUE(p->delegate().chipRects(p->list()->visualRect(booked), booked).isEmpty());
    // Opened directly, as the page offers no button for it; the form has to hold back its save on
    // its own account.
    p->openForm(p->state().reservationAt(0));
    QApplication::processEvents();
    auto* form = p->findChild<ReservationFormSheet*>();
    ASSERT_TRUE(form);
    // The button does not exist at all, which is more than being disabled.
    EXPECT_EQ(form->saveButton(), nullptr);
}

TEST_F(BookingScreen, TheGuestsFieldTakesNoLetters) {
    auto p = page(renders::desktop);
    // No reservation means the form for a new one.
    p->openForm(std::nullopt);
    QApplication::processEvents();
    auto* form = p->findChild<ReservationFormSheet*>();
    ASSERT_TRUE(form);
    auto* guests = form->findChild<QLineEdit*>("couverts");
    ASSERT_TRUE(guests);
    // Cleared first so that a value filled in beforehand cannot mix with the typed one.
    guests->clear();
    // Typed key by key, because setText would bypass a validator. The "a" and the "b" are refused
    // and "3" remains.
    QTest::keyClicks(guests, "a3b");
    EXPECT_EQ(guests->text(), "3");
    // The form's state follows the field, so what is saved is what is seen.
    EXPECT_EQ(form->state().guests, "3");
}

TEST_F(BookingScreen, RendersTheListAnEmptyListAndTheForm) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // Adds the language and width to any failure in this pass.
            SCOPED_TRACE(tag.toStdString());
            {
                // Read before evening() puts the bookings in, and destroyed at the end of the
                // scope.
                auto empty = page(size);
                EXPECT_EQ(empty->status()->shown(), ModelStatusView::Shown::empty);
                EXPECT_EQ(renders::findingsIn(empty.get(), {{AppTranslations::tr("no_reservations")}, {"reservationAdd"}}), "");
                EXPECT_TRUE(empty->grab().save(renders::renderDir("restaurant") + "/reservations_empty_" + tag + ".png"));
            }
            evening();
            auto p = page(size);
            EXPECT_EQ(p->status()->shown(), ModelStatusView::Shown::content);
            EXPECT_EQ(renders::findingsIn(p.get(), {{"Aminata Camara", "Fatou Bah"}, {"reservationList"}}), "");
            EXPECT_TRUE(p->grab().save(renders::renderDir("restaurant") + "/reservations_list_" + tag + ".png"));
            // Row 0 is r1, so the form opens to edit an existing booking and has the editing
            // title.
            p->openForm(p->state().reservationAt(0));
            settlePosted();
            EXPECT_EQ(renders::findingsIn(p.get(), {{AppTranslations::tr("edit_reservation"), AppTranslations::tr("reservation_guests")},
                                                   {"reservationSave", "reservationWhen"}}),
                      "");
            EXPECT_TRUE(p->grab().save(renders::renderDir("restaurant") + "/reservations_form_" + tag + ".png"));
            // closeTop returns false once nothing is open, so no sheet is left for the next pass.
            while (ModalOverlay::closeTop()) {}
            // The next pass starts with the empty list again, so the four bookings must go. The
            // section and the table may stay, as evening() puts them under the same ids.
            for (const char* id : {"r1", "r2", "r3", "r4"}) await(db().doc(QString("reservations/") + id).remove());
        }
    }
}
