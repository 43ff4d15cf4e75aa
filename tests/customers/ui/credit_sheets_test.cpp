// The manual credit order and the credit reminders as a person meets them on the customer list:
// the row's long press and right click, the bell, the cards' buttons and the date picker, and
// their renders in French and English on a desktop and a phone.
#include "customers/ui/client_page.h"

#include "../client_page_fixture.h"
#include "customers/credit_reminders_state.h"
#include "customers/ui/client_row_delegate.h"
#include "customers/ui/credit_reminders_sheet.h"
#include "customers/ui/reminder_card_delegate.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "support/render_check.h"
#include "ui/badge_button.h"
#include "ui/bottom_sheet.h"
#include "ui/date_fields.h"
#include "ui/field_box.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// The day these tests run on. The world's clock starts at 10:00 on it and remind() dates its
// reminders to its midnight, so they fall due today whatever date the machine shows.
const QDate kToday(2026, 1, 15);

// Each test gets a fresh world with two customers and the list set to its table view. Orders with
// reminders are stored through remind() before page() builds a window over them, and the overlay a
// gesture opens is then looked up with ModalOverlay::top for that window.
class CreditSheetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testui::installTheme();
        w.shop.entreprise = Map{{"id", "e1"}};
        w.putClient("c1", "Mariama Camara", 1500, 42500);
        w.putClient("c2", "Mamadou Saliou Diallo");
        TestWorld::kv().write(LocalKeys::viewTypeClient, QStringLiteral("table"));
    }
    void TearDown() override {
        // closeTop returns true while it still finds an overlay to close, so the empty loop clears
        // the whole stack. The locale is shared by the whole process: without the reset, the
        // English rounds of Renders would carry over into the next test.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Stores an order whose reminder is due at midnight of kToday and which was placed nine days
    // earlier, on 6 January at 16:05. A client id other than "c1" gets the second customer's name
    // and an empty phone number.
    void remind(const QString& id, const QString& client, qint64 credit, const QString& numero) {
        w.putOrder(id, client, Value(credit),
                   {{"numero_commande", numero},
                    {"date_rappel", Value(QDateTime(kToday, QTime(0, 0)))},
                    {"date_commande", Value(QDateTime(kToday.addDays(-9), QTime(16, 5)))},
                    {"client", Map{{"id", client}, {"nom", client == "c1" ? "Mariama Camara" : "Mamadou Saliou Diallo"},
                                   {"telephone", client == "c1" ? "620 12 34 56" : ""}}}});
    }
    // The window is shown and the world settled before it is returned, because the tests read row
    // rectangles and send clicks by position. The caller owns the page; a second one built in the
    // same test shares the same shop, store and toasts.
    std::unique_ptr<ClientPage> page(QSize size) {
        auto p = std::make_unique<ClientPage>(w.shop, false, w.nav, w.sources(), toasts);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        w.settle(40);
        return p;
    }
    // Looks through the whole tree under root by object name. A missing name and a widget of
    // another type both give null, so check the result before using it.
    template <class W>
    static W* named(QWidget* root, const char* name) {
        return root->findChild<W*>(QString::fromLatin1(name));
    }
    // Finds the row by the text of its first column and gives its rectangle in viewport
    // coordinates, ready for QTest clicks. A name that is not listed gives an empty rectangle, for
    // which isValid() is false.
    static QRect rowOf(ClientPage& p, const QString& nom) {
        QAbstractItemModel* m = p.listView()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == nom) return p.listView()->visualRect(m->index(r, 0));
        return {};
    }
    // Gives a tiny rectangle whose centre is the point to click. xShare picks the button across
    // the card's width and the height is fixed at 39 pixels above the bottom edge. On a card 400
    // wide starting at x 0, a share of 0.1 lands at x 40 and 0.85 at x 340.
    static QRect cardButton(CreditRemindersSheet& sheet, int row, double xShare) {
        const QRect r = sheet.list()->visualRect(sheet.list()->model()->index(row, 0));
        // The three buttons share the card's last band.
        return QRect(r.left() + int(r.width() * xShare), r.bottom() - 8 - 14 - 17, 2, 2);
    }
    // The start time has to be in the options before the world is constructed, hence the lambda
    // called in the initializer.
    ClientPageWorld w{[] {
        TestWorld::Options o;
        o.start = QDateTime(kToday, QTime(10, 0));
        return o;
    }()};
    // Declared after w because it takes the world's clock: members are built in this order and
    // destroyed in reverse.
    ToastCenter toasts{w.world().clock};
};

}  // namespace

TEST_F(CreditSheetsTest, ALongPressOrARightClickOnARowOpensTheDebtSheetForWhoMayRecordIt) {
    auto p = page(renders::desktop);
    QWidget* vp = p->listView()->viewport();
    const QRect row = rowOf(*p, "Mariama Camara");
    ASSERT_TRUE(row.isValid());
    const QPoint at(row.left() + 200, row.center().y());

    QTest::mousePress(vp, Qt::LeftButton, {}, at);
    // The last argument makes QTest wait that many milliseconds before it sends the release, so
    // the button is held 50 ms past the long press threshold.
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at, int(ClientRowDelegate::kLongPressMs) + 50);
    w.settle();
    auto* sheet = qobject_cast<BottomSheet*>(ModalOverlay::top(p.get()));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->objectName(), "creditOrderSheet");
    EXPECT_EQ(named<QLabel>(sheet, "creditOrderClient")->text(), T("client") + ": Mariama Camara");
    // The stack must be empty before the next gesture. Otherwise top() would still return this
    // sheet, and the right click check would pass even if that click opened nothing.
    while (ModalOverlay::closeTop(QVariant(), p.get())) {}
    w.settle();

    QTest::mouseClick(vp, Qt::RightButton, {}, at);
    w.settle();
    ASSERT_TRUE(ModalOverlay::top(p.get()));
    EXPECT_EQ(ModalOverlay::top(p.get())->objectName(), "creditOrderSheet");
    while (ModalOverlay::closeTop(QVariant(), p.get())) {}
    w.settle();

    // A short tap opens the orders, as before.
    QTest::mouseClick(vp, Qt::LeftButton, {}, at);
    w.settle();
    EXPECT_EQ(ModalOverlay::top(p.get())->objectName(), "clientOrdersSheet");
    while (ModalOverlay::closeTop(QVariant(), p.get())) {}
    w.settle();

    // The role changes before the second page is built, so that page starts with the restricted
    // user.
    w.catalogue.signInAs(QStringLiteral("Collaborateur"));
    auto viewer = page(renders::desktop);
    QWidget* vvp = viewer->listView()->viewport();
    // The point was measured on the first page; it is reused here because both windows have the
    // same size.
    QTest::mouseClick(vvp, Qt::RightButton, {}, at);
    QTest::mousePress(vvp, Qt::LeftButton, {}, at);
    QTest::mouseRelease(vvp, Qt::LeftButton, {}, at, int(ClientRowDelegate::kLongPressMs) + 50);
    w.settle();
    ModalOverlay* top = ModalOverlay::top(viewer.get());
    // Having no overlay is accepted, and so is another sheet, since the held press may still open
    // something else. What must not appear is the debt sheet.
    EXPECT_TRUE(!top || top->objectName() != "creditOrderSheet");
    // The right is also checked inside openCreditOrder, not just in the gestures: called directly
    // for this user, it returns null.
    EXPECT_EQ(viewer->openCreditOrder(Customer::fromDocument("c1", w.catalogue.data("clients/c1"))), nullptr);
}

TEST_F(CreditSheetsTest, TheTypedDebtBecomesTheCustomersCreditAndARefusedOneKeepsTheSheet) {
    // With this currency the typed text and the stored number differ, which lets the test tell
    // them apart: the digits 1250 show as 12,50 and are saved as 1250.
    w.shop.devise = "USD";
    auto p = page(renders::desktop);
    const Customer mariama = Customer::fromDocument("c1", w.catalogue.data("clients/c1"));
    BottomSheet* sheet = p->openCreditOrder(mariama);
    ASSERT_TRUE(sheet);
    auto* edit = sheet->findChild<QLineEdit*>();
    auto* create = named<QPushButton>(sheet, "sheetActionsConfirm");
    ASSERT_TRUE(edit && create);
    EXPECT_EQ(create->text(), T("create"));

    // First refusal: the field is still empty, so the sheet stays open and the field itself
    // carries the error.
    create->click();
    w.settle();
    EXPECT_TRUE(sheet->isOpen());
    EXPECT_EQ(sheet->findChild<FieldBox*>()->error(), T("balance_required"));

    QTest::keyClicks(edit, "0");
    create->click();
    w.settle();
    EXPECT_TRUE(sheet->isOpen()) << "an amount of 0 is refused and the sheet stays";
    // Counts the orders after both refusals, the empty field and the zero, so it shows that
    // neither click wrote one.
    EXPECT_EQ(await(w.db().collection("commandes").get()).docs().size(), 0u);

    // The refused 0 is still in the field, and the new digits would be typed after it.
    edit->clear();
    QTest::keyClicks(edit, "1250");
    EXPECT_EQ(edit->text(), "12,50");
    create->click();
    w.settle();
    EXPECT_FALSE(sheet->isOpen());
    const auto orders = await(w.db().collection("commandes").get()).docs();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].data().value("credit"), Value(qint64(1250)));
    // This first answer is dropped. Asking and then settling gives a read time to finish before
    // the second call, whose answer is checked.
    p->state().creditOf("c1");
    w.settle();
    const auto credit = p->state().creditOf("c1");
    ASSERT_TRUE(credit);
    // The expected total is the new order's 1250 alone; neither of the two figures SetUp gave this
    // customer is part of it.
    EXPECT_EQ(credit->totalCredit, 1250) << "the list's credit was read again";
}

TEST_F(CreditSheetsTest, TheBellCountsTheDayAndItsCardsMoveOrHideTheirReminders) {
    remind("o1", "c1", 125000, "2601060004");
    remind("o2", "c2", 40000, "2601070011");
    auto p = page(renders::desktop);
    auto* bell = named<BadgeButton>(p.get(), "creditReminders");
    ASSERT_TRUE(bell && bell->isVisible());
    EXPECT_EQ(bell->badgeText(), "2");
    bell->click();
    w.settle();
    auto* sheet = qobject_cast<CreditRemindersSheet*>(ModalOverlay::top(p.get()));
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->dismissible()) << "a tap outside leaves it open";
    // Its top band drags it between half and 95 % of the window, never away.
    const int h = sheet->height();
    // Heights are compared within 2 pixels to absorb rounding. In a sheet 800 high, the panel
    // opens at 560, stops at 760 when pulled up and at 400 when pulled down.
    EXPECT_NEAR(sheet->panelGeometry().height(), 0.7 * h, 2);
    const QPoint band(sheet->panel()->width() / 2, 12);
    QTest::mousePress(sheet->panel(), Qt::LeftButton, {}, band);
    // The pointer travels the sheet's full height, further than the panel can follow, so the upper
    // limit decides where it stops. The downward drag below tests the lower limit in the same way.
    QTest::mouseMove(sheet->panel(), band - QPoint(0, h));
    QTest::mouseRelease(sheet->panel(), Qt::LeftButton, {}, band);
    EXPECT_NEAR(sheet->panelGeometry().height(), 0.95 * h, 2);
    QTest::mousePress(sheet->panel(), Qt::LeftButton, {}, band);
    QTest::mouseMove(sheet->panel(), band + QPoint(0, h));
    QTest::mouseRelease(sheet->panel(), Qt::LeftButton, {}, band + QPoint(0, h));
    // Settling first lets a close started by the drag run its course, so the isOpen check below
    // would notice it.
    w.settle();
    EXPECT_NEAR(sheet->panelGeometry().height(), 0.5 * h, 2);
    EXPECT_TRUE(sheet->isOpen());
    ASSERT_EQ(sheet->list()->model()->rowCount(), 2);
    // Copied by value, because the card's row leaves the model further down while its id is still
    // needed.
    const CreditReminders::Card card = *sheet->state().model()->at(0);
    const QStringList texts = sheet->cards()->texts(card);
    for (const QString& t : {T("tomorrow"), T("seven_days"), T("other")}) EXPECT_TRUE(texts.contains(t)) << t.toStdString();

    // "other": the picker from today to a year on, opened on tomorrow, in French.
    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, cardButton(*sheet, 0, 0.85).center());
    w.settle();
    auto* picker = qobject_cast<CalendarDialog*>(ModalOverlay::top(p.get()));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->calendar()->minimumDate(), kToday);
    EXPECT_EQ(picker->calendar()->maximumDate(), kToday.addDays(365));
    EXPECT_EQ(picker->calendar()->selectedDate(), kToday.addDays(1));
    EXPECT_EQ(picker->calendar()->locale().language(), QLocale::French);
    // Closed without choosing a date, so both reminders are still due for the next step, which
    // expects one row to remain after one move.
    picker->close();
    w.settle();

    // "tomorrow": the order leaves the list and the bell.
    const QString first = card.id;
    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, cardButton(*sheet, 0, 0.1).center());
    w.settle();
    // The new reminder is stored at midnight of 16 January, although the clock stands at 10:00:
    // the button moves the day and keeps no time.
    EXPECT_EQ(w.catalogue.data("commandes/" + first).value("date_rappel").toDateTime(), QDateTime(kToday.addDays(1), QTime(0, 0)));
    ASSERT_EQ(sheet->list()->model()->rowCount(), 1);
    EXPECT_EQ(bell->badgeText(), "1");

    // The eye hides the last one for today.
    const QRect r = sheet->list()->visualRect(sheet->list()->model()->index(0, 0));
    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 14 - 16, r.top() + 14 + 10));
    w.settle();
    EXPECT_EQ(sheet->list()->model()->rowCount(), 0);
    // With nothing left to count, the badge text is empty rather than "0".
    EXPECT_EQ(bell->badgeText(), "");
    EXPECT_TRUE(named<QWidget>(sheet, "creditRemindersEmpty")->isVisible());
}

// Two languages, two window sizes and four views give sixteen images. The locale is set before
// each page is built, and the expected texts are translated at the time of each shot, so both
// sides speak the same language.
TEST_F(CreditSheetsTest, Renders) {
    remind("o1", "c1", 125000, "2601060004");
    remind("o2", "c2", 40000, "2601070011");
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = page(size);
            // Saves the picture, then has the window checked for the expected texts (first list)
            // and object names (second list). An empty finding means that nothing was wrong.
            const auto shoot = [&](const QString& name, const renders::Expect& expect) {
                w.settle(20);
                EXPECT_TRUE(p->grab().save(renders::renderDir("customers") + "/" + name + "_" + tag + ".png"));
                EXPECT_EQ(renders::findingsIn(p.get(), expect), "") << name.toStdString() << " " << tag.toStdString();
            };
            shoot("clients_reminder_bell", {{}, {"creditReminders"}, {}});
            p->openCreditOrder(Customer::fromDocument("c1", w.catalogue.data("clients/c1")));
            shoot("credit_order_sheet", {{T("register_client_balance"), T("client") + ": Mariama Camara", T("cancel"), T("create")},
                                         {"creditOrderSheet", "creditOrderForm"}, {}});
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
            p->openReminders();
            shoot("credit_reminders", {{T("credit_reminders"), T("orders_with_reminder_today"), "Mariama Camara"},
                                       {"creditRemindersSheet", "creditRemindersList"}, {}});
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
            // The empty sheet: both cards hidden for the day.
            {
                auto* sheet = p->openReminders();
                w.settle();
                for (const char* id : {"o1", "o2"}) sheet->state().ignoreToday(QString::fromLatin1(id));
                shoot("credit_reminders_empty", {{T("credit_reminders"), T("no_reminder_today")}, {"creditRemindersEmpty"}, {}});
                // Hidden reminders are remembered in the local store, which outlives the page.
                // Left there, they would empty the list in the next round and its credit_reminders
                // shot would miss the customer's name.
                TestWorld::kv().remove(LocalKeys::creditRemindersIgnored("b1"));
            }
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
        }
    }
}
