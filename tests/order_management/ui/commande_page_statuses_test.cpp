// The detail sheet's status chips under a finger: the delivery date confirmed as it opened, and
// the delivery-person sheet, whose "offer to all" or person reaches the page's delivery actions;
// the order is written and read again, and the user is told exactly.
#include "order_management/ui/storefront_livreur_picker_sheet.h"

#include "commande_render_fixture.h"
#include "order_management/ui/commande_detail_sheet.h"
#include "order_management/ui/commande_page.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace order_screen_fixture;

namespace {

// These shop fields go with a text being sent on dispatch: the cases that merge them into the shop
// expect one message, and the case that leaves them out expects none.
const Map gateway{{"sid", "AC1"}, {"token", "t0k"}, {"sender_name", "VUZ"}};

// Opens the order page on a shop and an order written to the test database, with the text-message
// sender replaced by one that records. A test writes the shop, then the order, then opens the
// page, since the page and its sheet are built from what was written. Results are then looked for
// in three places: the toast, the recorded texts and the stored order.
class CommandePageStatusesTest : public CommandeRenderTest {
protected:
    struct Text {
        QString phone, message;
    };
    // Filled by the sender given to the page, in the order of the calls, and also when the sender
    // answers that nothing was sent. A loop over cases has to clear it, or the counts add up.
    std::vector<Text> texts;
    // The sender's answer, read at the moment of each call, so a test may change it before the
    // tap.
    bool accepts = true;
    // Declared before the session, which is built from it: members are initialised in the order of
    // their declaration.
    Utilisateur user = Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa"}, {"viewTypeCommande", "table"}});
    FixedSessionUserSource session{user};

    // Writes two active delivery people for shop W1. L1 has a phone number and L2 an empty one, so
    // an offer to everybody can text one person at most; the counts expected below rest on this.
    void SetUp() override {
        CommandeRenderTest::SetUp();
        signIn(user);
        toasts.clear();
        for (const auto& [id, nom, tel] : {std::tuple{"L1", "Sory Camara", "+224 620 00 00 11"}, std::tuple{"L2", "Alpha Diallo", ""}})
            await(world.db().collection("boutique_livreurs").doc(id).set(
                Map{{"nom", nom}, {"telephone", tel}, {"boutique_id", "W1"}, {"actif", true}}));
    }
    void TearDown() override {
        toasts.clear();
        CommandeRenderTest::TearDown();
    }
    // Builds the shop twice from the same arguments, once as the object handed to the page and
    // once as the stored document, so that the two agree.
    Boutique putShop(const Map& extra) {
        const Boutique b = shop("W1", {}, extra);
        await(world.db().collection("boutiques").doc("W1").set(shopMap("W1", {}, extra)));
        return b;
    }
    // Stores a storefront order, ten minutes old, in preparation and to be delivered, under the
    // fixed id c1 that openPicker and stored() also use. The map is returned so that the sheet can
    // be opened on the same values.
    Map putOrder(const Boutique& b) {
        const Map order = orderMap(b, "2601151401", world.clock.now().addSecs(-600),
                                   {{"vitrine", true},
                                    {"statut_fulfillment", "en_preparation"},
                                    {"client", Map{{"nom", "Fanta"}, {"telephone", "+224 624 00 11 22"}, {"mode_retrait", "livraison"}}}});
        await(world.db().collection("commandes").doc("c1").set(order));
        return order;
    }
    std::unique_ptr<CommandePage> page(const Boutique& b) {
        CommandePageSources s{worldTill(world, session), nullptr, std::make_shared<OrderStatsCache>(world.clock), nullptr, {}, {}};
        s.livreurLinks = StorefrontLivraisonAdmin::Links{"shops.example.test"};
        // Stands in for the real sender: it keeps the number and the message and answers with the
        // current value of accepts. It captures the fixture, so the page must not outlive the
        // test.
        s.livreurSms = [this](QString phone, QString message, Boutique) -> QCoro::Task<SmsSendResult> {
            texts.push_back({phone, message});
            SmsSendResult r;
            r.sent = accepts;
            co_return r;
        };
        auto p = std::make_unique<CommandePage>(s, toasts, CommandePageArgs{b}, nav);
        p->resize(renders::desktop);
        p->show();
        QApplication::setActiveWindow(p.get());
        settle();
        return p;
    }
    // The sheet of the order, its delivery-person chip tapped: the picker, once shown.
    QWidget* openPicker(CommandePage& p, const Map& order) {
        CommandeDetailSheet* sheet = p.openCommandeModal(Commande::fromJson("c1", order, world.clock));
        settle();
        QPushButton* chip = shown<QPushButton>(sheet, "chipLivreur");
        // A sheet without a visible delivery-person chip gives null here; the callers assert on
        // the result before they use it.
        if (!chip) return nullptr;
        chip->click();
        spin([&] { return shown<QWidget>(&p, "storefrontLivreurPickerSheet") != nullptr; });
        settle(10);
        return shown<QWidget>(&p, "storefrontLivreurPickerSheet");
    }
    // Runs the tap, waits for a toast and returns the newest one, or nothing if none came. A toast
    // already on screen would end the wait at once, so the list must be empty before the call.
    std::optional<ToastCenter::Toast> toastAfter(const std::function<void()>& tap) {
        tap();
        spin([this] { return !toasts.visible().isEmpty(); });
        if (toasts.visible().isEmpty()) return std::nullopt;
        return toasts.visible().last();
    }
    // Reads the order from the database on each call, so the checks see what was written and not
    // what the page holds.
    Map stored() { return await(world.db().collection("commandes").doc("c1").get()).data(); }
};

}  // namespace

// Offers the order to everybody under three conditions: a text accepted, a text refused, and no
// gateway. In each the order is marked as waiting and the toast is a success; what changes is the
// count and the second line that gives the reason.
TEST_F(CommandePageStatusesTest, TappingOfferToAllReachesTheActionsAndToastsExactly) {
    const QString count0 = trParams("storefront_livraison_dispatch_success", {{"count", "0"}});
    struct Case {
        const char* name;
        Map shopExtra;
        bool accepts;
        ToastCenter::Kind kind;
        QString message;
        size_t texts;
    };
    // Only L1 has a number. Accepted, the count is 1. Refused, one text is still recorded but the
    // count is 0, with the phone error below it. Without a gateway the sender is not called, so 0
    // texts are recorded and the message error is shown.
    const std::vector<Case> cases = {
        {"Texted", gateway, true, ToastCenter::Kind::Success, trParams("storefront_livraison_dispatch_success", {{"count", "1"}}), 1},
        {"NoTextAccepted", gateway, false, ToastCenter::Kind::Success, count0 + "\n" + T("storefront_livraison_error_livreur_phone"), 1},
        {"NoGateway", {}, true, ToastCenter::Kind::Success, count0 + "\n" + T("storefront_livraison_error_sms"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        texts.clear();
        accepts = c.accepts;
        toasts.clear();
        // The shop and the order are written again for each case, because the previous one left
        // the order waiting for a delivery person.
        const Boutique b = putShop(c.shopExtra);
        const Map order = putOrder(b);
        auto p = page(b);
        QWidget* picker = openPicker(*p, order);
        ASSERT_NE(picker, nullptr);
        QWidget* all = shown<QWidget>(picker, "livreurDispatchAll");
        ASSERT_NE(all, nullptr);

        const std::optional<ToastCenter::Toast> toast = toastAfter([&] { QTest::mouseClick(all, Qt::LeftButton); });
        ASSERT_TRUE(toast.has_value()) << "the tap reached the actions";
        // Compared as integers, so that a failure prints readable values.
        EXPECT_EQ(int(toast->kind), int(c.kind));
        EXPECT_EQ(toast->title, T("operation_successful"));
        EXPECT_EQ(toast->message, c.message);
        EXPECT_EQ(stored().value("livraison_en_attente_livreur"), Value(true));
        // An assertion and not an expectation, as the first element is read just below.
        ASSERT_EQ(texts.size(), c.texts);
        if (c.texts) {
            // The stored number "+224 620 00 00 11" reaches the sender without its spaces.
            EXPECT_EQ(texts[0].phone, "+224620000011");
            EXPECT_TRUE(texts[0].message.contains("https://shops.example.test/b/boutique-w1/livraison/accepter/")) << texts[0].message.toStdString();
        }
        // The order read again is the sheet's: its card now waits for a person.
        settle(10);
        EXPECT_EQ(shown<QWidget>(p.get(), "storefrontLivreurPickerSheet"), nullptr);
        QLabel* card = shown<QLabel>(p.get(), "livreurCardText");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->text(), T("storefront_livraison_awaiting_driver"));
        // Closes the overlays until none is left, so that the next case cannot find this one's
        // sheet or card.
        while (ModalOverlay::closeTop()) {}
        settle(5);
    }
}

// Picks one named person instead of everybody: the order gets that person's id and moves straight
// to being delivered, and one text goes out with a link of its own.
TEST_F(CommandePageStatusesTest, TappingAPersonAssignsThemAndToastsExactly) {
    const Boutique b = putShop(gateway);
    const Map order = putOrder(b);
    auto p = page(b);
    QWidget* picker = openPicker(*p, order);
    ASSERT_NE(picker, nullptr);
    // The entry is found by the name it shows, not by its position, so the order of the list does
    // not matter.
    QPushButton* sory = nullptr;
    for (QWidget* e : picker->findChildren<QWidget*>("livreurEntry"))
        for (QLabel* l : e->findChildren<QLabel*>("livreurName"))
            if (l->text() == "Sory Camara") sory = e->findChild<QPushButton*>("livreurAssign");
    ASSERT_NE(sory, nullptr);

    const std::optional<ToastCenter::Toast> toast = toastAfter([&] { sory->click(); });
    ASSERT_TRUE(toast.has_value());
    EXPECT_EQ(int(toast->kind), int(ToastCenter::Kind::Success));
    EXPECT_EQ(toast->message, trParams("storefront_livraison_assign_success", {{"nom", "Sory Camara"}}));
    const Map m = stored();
    EXPECT_EQ(m.value("livreur_id"), Value("L1"));
    EXPECT_EQ(m.value("statut_fulfillment"), Value("en_livraison"));
    ASSERT_EQ(texts.size(), 1u);
    // The link in the text must end with the token stored on the order, so the token is taken from
    // the document read after the tap.
    EXPECT_TRUE(texts[0].message.contains("https://shops.example.test/b/boutique-w1/livraison/course/" +
                                          m.value("livreur_course_token").toString()))
        << texts[0].message.toStdString();
    settle(10);
    QLabel* card = shown<QLabel>(p.get(), "livreurCardText");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->text().startsWith("Sory Camara")) << card->text().toStdString();
}

// Confirms the delivery dialog without touching its date or time, then undoes the delivery through
// the same chip. The stored date must be the minute shown when the dialog opened, and it must be
// gone after the undoing.
TEST_F(CommandePageStatusesTest, DeliveredWithThePickersUntouchedIsTheCurrentMinuteAndUndoingClearsIt) {
    const Boutique b = putShop({{"suivre_livraison", true}});
    Map order = orderMap(b, "2601151402", world.clock.now().addSecs(-600));
    await(world.db().collection("commandes").doc("c1").set(order));
    auto p = page(b);
    CommandeDetailSheet* sheet = p->openCommandeModal(Commande::fromJson("c1", order, world.clock));
    settle();
    // Taken before the chip is tapped, as the reference for both the time shown and the date
    // stored.
    const QDateTime opened = world.clock.now();
    ASSERT_NE(shown<QPushButton>(sheet, "chipDelivery"), nullptr);
    shown<QPushButton>(sheet, "chipDelivery")->click();
    settle(10);
    QWidget* dialog = shown<QWidget>(p.get(), "deliveryDateDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(shown<QPushButton>(dialog, "deliveryTime")->text(), opened.toString("HH:mm"));
    QPushButton* confirm = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == T("confirm")) confirm = button;
    ASSERT_NE(confirm, nullptr);
    // Ninety seconds is more than a minute, so the clock's minute is sure to have changed: opened
    // at 10:05:20, confirmed at 10:06:50, the stored time must still be 10:05.
    world.clock.advance(90 * 1000);  // the minute is the one the dialog opened on, not the tap's
    confirm->click();
    spin([&] { return stored().value("status").toBool(); });
    const QDateTime at = stored().value("date_livraison").toDateTime();
    // The seconds are dropped, as the dialog shows hours and minutes: 10:05:20 is stored as
    // 10:05:00.
    EXPECT_EQ(at, QDateTime(opened.date(), QTime(opened.time().hour(), opened.time().minute())));
    EXPECT_TRUE(stored().value("status").toBool());
    settle(10);

    // The chip again: undoing it, once confirmed, clears the date.
    ASSERT_NE(shown<QPushButton>(sheet, "chipDelivery"), nullptr);
    EXPECT_EQ(shown<QPushButton>(sheet, "chipDelivery")->text(), T("delivered"));
    shown<QPushButton>(sheet, "chipDelivery")->click();
    settle(10);
    QPushButton* yes = nullptr;
    // Searched from the page, with hidden buttons left out, since the first dialog's button
    // carries the same text.
    for (QPushButton* button : p->findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == T("confirm")) yes = button;
    ASSERT_NE(yes, nullptr);
    yes->click();
    spin([&] { return !stored().value("status").toBool(); });
    EXPECT_TRUE(stored().value("date_livraison").isNull());
}
