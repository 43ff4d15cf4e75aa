// The checkout page on screen: its layouts and variants, the customer card's flows, the cargo
// and pressing cards, the sheets it opens, and a sale from end to end as the selling screen
// opens it.
#include "checkout/paiement_page_state.h"
#include "checkout/paiement_page_view.h"
#include "checkout/ui/paiement_page.h"
#include "checkout/ui/paiement_screen.h"
#include "checkout/ui/payment_method_sheet.h"
#include "checkout_ui_fixture.h"
#include "ui/key_pad_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "orders/local_panier.h"
#include "foundation/money.h"
#include "orders/ui/user_search_field.h"
#include "orders/user_search_field_state.h"
#include "sale/social_promotion_service.h"
#include "sale/ui/apply_coupon_sheet.h"
#include "support/render_check.h"
#include "support/session_world.h"
#include "ui/bottom_sheet.h"
#include "ui/date_fields.h"
#include "ui/message_box_dialog.h"
#include "ui/route_table.h"
#include "ui/surfaces.h"
#include "ui/time_dialog.h"
#include "support/render_dir.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

// Builds route pages and opened screens into the host window, one on top of the other, and
// records the screens opened; back deletes the top one.
struct RouteNavigator : Navigator {
    QWidget* host = nullptr;
    // Guarded pointers, because a page can be deleted without going through back. Its entry then
    // reads as null instead of dangling.
    std::vector<QPointer<QWidget>> stack;
    std::vector<QString> opened;
    int backs = 0;
    void push(const QString& route, const Map& args) override { place(RouteTable::build(route, args, *this)); }
    // The name is recorded before the page is built, so an opening that yields no page still
    // counts as opened. With a page, the task stays suspended until that page is destroyed, which
    // is how a caller learns that the screen has closed.
    QCoro::Task<void> present(ScreenOpening opening) override {
        opened.push_back(opening.name);
        QWidget* page = opening.build ? opening.build(*this) : nullptr;
        if (!place(page)) co_return;
        co_await untilDestroyed(page);
    }
    // A null page is refused and never stacked. An accepted one becomes a child of the host, so
    // replacing the host deletes it.
    bool place(QWidget* page) {
        if (!page) return false;
        page->setParent(host);
        page->resize(host->size());
        page->show();
        stack.push_back(page);
        return true;
    }
    // Only stacks the new page: the ones below stay, unlike what the name suggests.
    void replaceAll(const QString& route, const Map& args) override { push(route, args); }
    // The call is counted even when the stack is empty. Deletion is deferred because back may be
    // called from the page's own code, which still has to return. The page goes once the event
    // loop turns, and present resumes then.
    void back() override {
        ++backs;
        if (stack.empty()) return;
        QPointer<QWidget> top = stack.back();
        stack.pop_back();
        if (top) top->deleteLater();
    }
    QObject* topPage() const override { return stack.empty() ? nullptr : stack.back().data(); }
};

class PaiementPageTest : public ::testing::Test, public CheckoutUiWorld {
protected:
    RouteNavigator nav;
    PaiementPage* page = nullptr;

    // The screen has to be registered before the end-to-end test can open it through the
    // navigator. The other tests build PaiementPage themselves.
    PaiementPageTest() {
        useSession(world);
        world.atEnd([] { AppTranslations::setLocale(AppTranslations::fallbackLocale); });
        PaiementScreen::registerScreen(pageContext(), toasts);
    }
    // The page is a child of the host, which the base destructor deletes later, so it is deleted
    // here first. A test whose page was deleted by the navigator must set the pointer to null, or
    // this would delete it twice.
    ~PaiementPageTest() override { delete page; }

    // One map is both stored and parsed, so the shop returned matches the record that the page may
    // read back. The extra fields vary it per test, such as a type_activite that switches on the
    // cargo card.
    Boutique storeShop(const Map& extra = {}) {
        Map m{{"nom", "Chez Awa"}, {"caisse", true}, {"tva", 0.18}, {"sender_name", "AWA"}, {"entreprise", Map{{"id", "E1"}}}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(world.db().collection("boutiques").doc("B1").set(m));
        return Boutique::fromJson("B1", m);
    }
    // The price goes into both the product and its packaging, so the line's unit price is the same
    // whichever of them is read.
    static Map line(const QString& id, const QString& nom, qint64 prix, qint64 qte, const Map& extra = {}) {
        Map p{{"id", id}, {"nom", nom}, {"prix_vente", prix}};
        for (const auto& [k, v] : extra) p.insert(k, v);
        return Map{{"id", id + "-l"}, {"produit", p}, {"quantite", qte}, {"conditionnement", Map{{"nom", "Unité"}, {"prix_vente", prix}}}};
    }
    void storeCart(const Array& lines) { world.kv().write(LocalKeys::panier(user.id), Value(lines)); }
    // The lines come to 2 × 5,000, 3 × 1,500 and 1 × 2,345, or 16,845 before tax. The oil has a
    // wholesale price of 2,000 from 5 units, but with one unit sold it stays at 2,345. Only the
    // rice is marked for tax.
    void storeThreeLines() {
        storeCart({line("riz", "Riz parfumé 25 kg", 5000, 2, Map{{"tva", true}}), line("sel", "Sel fin", 1500, 3),
                   line("huile", "Huile d'arachide", 2345, 1, Map{{"prix_gros", 2000}, {"seuil_gros", 5}})});
    }
    // The two customers differ where the tests need it: K1 has 5,000 on the reduction card and no
    // recipient, while K2 already has a recipient's name and phone.
    void storeCustomers() {
        await(world.db().collection("clients").doc("K1").set(
            Map{{"nom", "Awa Bah"}, {"telephone", "+224620112233"}, {"carte_reduction", 5000}, {"boutique", Map{{"id", "B1"}}}}));
        await(world.db().collection("clients").doc("K2").set(Map{{"nom", "Binta Diallo"}, {"telephone", "+224611000000"},
                                                                 {"telephone_destinataire", "+224655000000"}, {"nom_destinataire", "Moussa"},
                                                                 {"boutique", Map{{"id", "B1"}}}}));
    }
    // The order matters: resize destroys the host and its children, so the old page must be
    // deleted before it or the pointer would dangle. The navigator then needs the new host. The
    // page is returned only after its data has loaded, so tests can read its state at once.
    PaiementPage* open(const Boutique& shop, QSize size = {1280, 800}, CheckoutArgs a = {}) {
        delete page;
        resize(size);
        nav.host = host.get();
        a.boutique = shop;
        page = new PaiementPage(pageContext(), toasts, a, nav, {}, host.get());
        page->resize(size);
        page->show();
        until([&] { return page->state().loaded(); });
        settle();
        return page;
    }
    template <typename W = QWidget>
    W* shown(const QString& name) const {
        // Several widgets may share a name and some may be hidden, so the first visible one is
        // returned, or null if none is. Visibility is judged relative to the page, whatever the
        // state of the window around it.
        for (W* w : page->findChildren<W*>(name))
            if (w->isVisibleTo(page)) return w;
        return nullptr;
    }
    void render(const QString& name) {
        settle();
        host->grab().save(renders::renderDir("checkout") + "/" + name + ".png");
    }    void chooseInPicker(const QString& id) {
        UserSearchFieldState& picker = page->clientPicker()->state();
        picker.start();
        // Entries arrive after start, so the choice has to wait for them. An id that is not in the
        // list chooses nobody, and the caller's own checks then fail.
        ASSERT_TRUE(until([&] { return !picker.entries().empty(); }));
        for (const UserSearchFieldState::Entry& e : picker.entries())
            if (e.customer.id == id) picker.choose(e.customer);
        settle();
    }
};

TEST_F(PaiementPageTest, EveryVariantInBothLanguagesAndBothWidths) {
    storeCustomers();
    struct Variant {
        QString name;
        Map shop;
        bool proforma = false;
        // Without a role the user counts as an administrator, so only the commercial variant sets
        // one.
        std::optional<QString> role;
    };
    const std::vector<Variant> variants = {
        {"shop", {}},
        {"restaurant", {{"type_activite", "Restauration"}}},
        {"cargo", {{"type_activite", "Entreprise de cargo"}}},
        {"pressing", {{"type_activite", "Pressing & blanchisserie"}}},
        {"proforma", {}, true},
        {"commercial", {}, false, QString("Commerciale")},
    };
    for (const char* locale : {"fr_FR", "en_US"}) {
        AppTranslations::setLocale(locale);
        for (const Variant& v : variants) {
            const Utilisateur signedInAs = makeUser("U1", "Awa", v.role);
            // The user is changed in both places that hold it, the session and the signed-in
            // record, so that the page cannot see two different roles.
            signIn(signedInAs);
            signedIn.setUser(signedInAs);
            storeThreeLines();
            CheckoutArgs a;
            a.proformat = v.proforma;
            open(storeShop(v.shop), {1280, 800}, a);
            // Only the shop variant gets a customer. The others are pictured with the customer
            // card still empty.
            if (v.name == "shop") chooseInPicker("K1");
            ASSERT_TRUE(page->wide());
            EXPECT_TRUE(shown("cartLines")) << v.name.toStdString();
            EXPECT_TRUE(shown<QPushButton>("checkoutSave"));
            EXPECT_FALSE(shown("checkoutFab"));
            EXPECT_EQ(shown("totalBanner") != nullptr, v.name == "cargo" || v.name == "pressing") << v.name.toStdString();
            EXPECT_EQ(shown("cargoCard") != nullptr, v.name == "cargo");
            // A cargo shop asks for the recipient at the selling screen, not here.
            EXPECT_FALSE(page->clientPicker()->state().needsRecipientSection()) << v.name.toStdString();
            EXPECT_EQ(shown("pressingCard") != nullptr, v.name == "pressing");
            // Two separate rules meet here: a proforma takes no payment, and the commercial role
            // may not take one. The next check depends on the proforma alone, so the commercial
            // variant still shows the payments area without the pay action.
            EXPECT_EQ(shown("checkoutAction_pay") != nullptr, !v.proforma && !v.role) << v.name.toStdString();
            EXPECT_EQ(shown("paymentsPlaceholder") != nullptr, !v.proforma);
            EXPECT_EQ(page->amountEdit()->isReadOnly(), v.proforma);
            render(QString("checkout_%1_%2_1280").arg(v.name, QString(locale).left(2)));

            page->resize(390, 800);  // the page moves to the narrow layout on resize
            host->resize(390, 800);
            // The layout change has to be settled before the checks. The wide layout's cart and
            // save button must then be hidden and the floating button shown in their place.
            settle();
            EXPECT_FALSE(page->wide());
            EXPECT_FALSE(shown("cartLines"));
            EXPECT_FALSE(shown("checkoutSave"));
            EXPECT_TRUE(shown("checkoutFab"));
            render(QString("checkout_%1_%2_390").arg(v.name, QString(locale).left(2)));
        }
    }
    // The last variant leaves a commercial user signed in, so the fixture's own user is put back.
    signIn(user);
    signedIn.setUser(user);
}

// A tablet held either way: the page keeps every text and control whole, in one column where two
// would not fit.
TEST_F(PaiementPageTest, ATabletsWidthShowsEveryTextAndControlWhole) {
    for (const QSize size : {QSize(768, 1024), QSize(700, 900), QSize(1024, 768)}) {
        storeThreeLines();
        open(storeShop(), size);
        const QString name = QString("checkout_tablet_%1x%2").arg(size.width()).arg(size.height());
        render(name);
        // Both helpers return a text describing what they found, so an empty string means a pass
        // and a failure prints the problem.
        EXPECT_EQ(renders::findingsIn(host.get()), "") << name.toStdString();
        EXPECT_EQ(renders::controlsOutsideOf(host.get()), "") << name.toStdString();
        EXPECT_TRUE(shown("checkoutAction_pay")) << name.toStdString();
    }
}

TEST_F(PaiementPageTest, AnEmptyCartSaysSoWithACountOfZero) {
    storeCart({});
    open(storeShop());
    ASSERT_TRUE(shown("emptyCart"));
    EXPECT_EQ(shown<QLabel>("cartBadge")->text(), "0");
    ASSERT_TRUE(shown<QToolButton>("barAction_invoice_date")) << "a user without a role counts as an administrator";
}

TEST_F(PaiementPageTest, RemovingTheCustomerClearsThePickerAndHidesTheSmsSwitchAndTheVoucher) {
    storeCustomers();
    storeThreeLines();
    open(storeShop());
    // Checked before a customer is chosen, so that the switch seen afterwards is known to come
    // from the choice.
    EXPECT_FALSE(shown("smsSwitch"));
    chooseInPicker("K1");
    ASSERT_TRUE(shown("customerBanner"));
    EXPECT_EQ(shown<QLabel>("customerInitial")->text(), "A");
    EXPECT_TRUE(shown("smsSwitch"));
    EXPECT_TRUE(shown("barAction_gift_voucher"));
    shown<QPushButton>("customerRemove")->click();
    settle();
    // The state and the picker's text are checked separately, because clearing one does not prove
    // that the other followed.
    EXPECT_FALSE(page->state().client());
    EXPECT_TRUE(page->clientPicker()->text().isEmpty());
    EXPECT_FALSE(shown("smsSwitch"));
    EXPECT_FALSE(shown("barAction_gift_voucher"));
}

TEST_F(PaiementPageTest, ADeliveryBusinessSettlesTheRecipient) {
    storeCustomers();
    storeThreeLines();
    open(storeShop({{"type_activite", "Entreprise de livraison"}}));

    // Without a recipient phone: chosen at once, the sheet opens; cancelling keeps the customer.
    chooseInPicker("K1");
    // The object name is checked as well as the type, since other sheets of the page are a
    // BottomSheet too.
    ASSERT_TRUE(until([&] { return top<BottomSheet>() && top<BottomSheet>()->objectName() == "recipientSheet"; }));
    EXPECT_EQ(page->state().client()->id, "K1");
    render("checkout_recipient_sheet_fr_1280");
    top<BottomSheet>()->findChild<QPushButton*>("sheetActionsCancel")->click();
    settle();
    EXPECT_EQ(page->state().client()->id, "K1");
    // The customer is removed so that the next part starts with none. Otherwise K1 could be
    // mistaken for the outcome of choosing K2.
    shown<QPushButton>("customerRemove")->click();
    settle();

    // With one: the question; "edit" then cancel leaves no customer.
    chooseInPicker("K2");
    ASSERT_TRUE(until([&] { return top<MessageBoxDialog>() != nullptr; }));
    QPushButton* edit = nullptr;
    // The button is picked by its translated label, so the search has to use the same language as
    // the dialog.
    for (QPushButton* b : top<MessageBoxDialog>()->findChildren<QPushButton*>())
        if (b->text() == AppTranslations::tr("edit")) edit = b;
    ASSERT_TRUE(edit);
    edit->click();
    ASSERT_TRUE(until([&] { return top<BottomSheet>() && top<BottomSheet>()->objectName() == "recipientSheet"; }));
    // Here no customer is set while the sheet is open, unlike K1 above, who was chosen before it
    // opened. That is why cancelling ends with nobody chosen.
    EXPECT_FALSE(page->state().client());
    top<BottomSheet>()->findChild<QPushButton*>("sheetActionsCancel")->click();
    settle();
    EXPECT_FALSE(page->state().client());

    // Saving the sheet writes the recipient and chooses the customer as read back.
    chooseInPicker("K2");
    ASSERT_TRUE(until([&] { return top<MessageBoxDialog>() != nullptr; }));
    for (QPushButton* b : top<MessageBoxDialog>()->findChildren<QPushButton*>())
        if (b->text() == AppTranslations::tr("edit")) b->click();
    ASSERT_TRUE(until([&] { return top<BottomSheet>() && top<BottomSheet>()->objectName() == "recipientSheet"; }));
    // The name belongs to a wrapper widget, and the text field is found inside it.
    QLineEdit* name = top<BottomSheet>()->findChild<QWidget*>("recipient_nom_destinataire")->findChild<QLineEdit*>();
    name->setText("Ibrahima");
    top<BottomSheet>()->findChild<QPushButton*>("sheetActionsConfirm")->click();
    // Saving writes to the database first and the customer is set only afterwards, so the test
    // waits for it.
    ASSERT_TRUE(until([&] { return page->state().client().has_value(); }));
    EXPECT_EQ(page->state().client()->nomDestinataire, QString("Ibrahima"));
}

TEST_F(PaiementPageTest, CargoAndPressingCardsShowTheEditedOrdersValues) {
    storeThreeLines();
    Commande cargoOrder;
    cargoOrder.id = "O1";
    cargoOrder.paysProvenance = "Chine";
    cargoOrder.referenceSuivi = "TRK-42";
    CheckoutArgs a;
    // An order passed as historique is the one being edited, and the cards take their starting
    // values from it.
    a.historique = cargoOrder;
    open(storeShop({{"type_activite", "Entreprise de cargo"}}), {1280, 800}, a);
    EXPECT_EQ(shown("cargoOrigin")->findChild<QLineEdit*>()->text(), "Chine");
    EXPECT_EQ(shown("cargoTracking")->findChild<QLineEdit*>()->text(), "TRK-42");
    EXPECT_TRUE(shown<QLabel>("bannerBadge"));
    // Typing is kept by the state without redrawing the field away.
    QLineEdit* tracking = shown("cargoTracking")->findChild<QLineEdit*>();
    tracking->setText("  ");
    settle();
    EXPECT_EQ(page->state().referenceSuivi(), QString("  "));
    // Comparing the pointers proves that the field was not rebuilt while typing, which would lose
    // the focus and the cursor. The two spaces also reach the state untrimmed.
    EXPECT_EQ(shown("cargoTracking")->findChild<QLineEdit*>(), tracking);

    Commande pressingOrder;
    pressingOrder.id = "O2";
    pressingOrder.dateRecuperationPrevue = docdb::Value(QDateTime(QDate(2026, 1, 20), QTime(17, 30)));
    CheckoutArgs p;
    p.historique = pressingOrder;
    open(storeShop({{"type_activite", "Pressing & blanchisserie"}}), {1280, 800}, p);
    QPushButton* pickup = shown<QPushButton>("pickupButton");
    ASSERT_TRUE(pickup);
    EXPECT_EQ(pickup->text(), "20/01/2026 17:30");
    // A day, then a cancelled time: the date stays.
    pickup->click();
    ASSERT_TRUE(until([&] { return top<CalendarDialog>() != nullptr; }));
    // Closing the dialog with a date stands for choosing that day, and closing the next one with
    // an empty value stands for cancelling.
    ModalOverlay::closeTop(QVariant(QDate(2026, 1, 22)), host.get());
    ASSERT_TRUE(until([&] { return top<TimeDialog>() != nullptr; }));
    ModalOverlay::closeTop(QVariant(), host.get());
    settle();
    // The day and the time count as one choice. With the time cancelled, the 22nd is dropped and
    // the 20th at 17:30 stays.
    EXPECT_EQ(shown<QPushButton>("pickupButton")->text(), "20/01/2026 17:30");
}

TEST_F(PaiementPageTest, TheDiscountKeypadAndTheVoucherSheet) {
    storeCustomers();
    storeThreeLines();
    open(storeShop());
    page->makeDiscount();
    ASSERT_TRUE(until([&] { return top<KeyPadSheet>() != nullptr; }));
    render("checkout_discount_keypad_fr_1280");
    KeyPadSheet* pad = top<KeyPadSheet>();
    // The digits go in one by one as on the keypad, giving 1,000 when validated.
    for (const char* k : {"1", "0", "0", "0"}) pad->state().pressKey(k);
    pad->validate();
    settle();
    EXPECT_EQ(page->state().reduction(), 1000);
    EXPECT_EQ(page->state().reductionSource(), "remise");
    EXPECT_FALSE(top<KeyPadSheet>());

    chooseInPicker("K1");
    page->handleBonAchat();
    settle();
    ASSERT_TRUE(top<BottomSheet>() && top<BottomSheet>()->objectName() == "voucherSheet");
    QLineEdit* percent = top<BottomSheet>()->findChild<QWidget*>("voucherPercent")->findChild<QLineEdit*>();
    // The allocation label is checked only after this change has settled, because it follows from
    // the percentage typed.
    percent->setText("10");
    settle();
    EXPECT_TRUE(top<BottomSheet>()->findChild<QLabel*>("voucherAllocation")->isVisible());
    render("checkout_voucher_sheet_fr_1280");
    top<BottomSheet>()->findChild<QPushButton*>("voucherUse")->click();
    settle();
    EXPECT_EQ(page->state().reductionSource(), "bon_achat");
    // The voucher takes the 5,000 on K1's card and replaces the keyed discount. Adding the two
    // would give 6,000.
    EXPECT_EQ(page->state().reduction(), 5000);
}

// A new amount only sets the summary's texts: the cart keeps its model and every card, the
// summary's included, stays the widget it was; a line appearing or going draws the summary again.
TEST_F(PaiementPageTest, ANewDiscountAmountSetsTheSummarysTextsAndLeavesTheRestOfThePage) {
    storeThreeLines();
    open(storeShop());
    int rebuilds = 0, resets = 0;
    QObject::connect(page, &PaiementPage::rebuilt, [&] { ++rebuilds; });
    QObject::connect(page->cartList()->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    auto summaryTexts = [&] {
        // Reads the texts that the widgets really show, to be compared with the lines worked out
        // afresh from the state just below.
        QStringList out;
        for (QWidget* row : shown("summaryCard")->findChildren<QWidget*>("summaryLine")) out << row->property("text").toString();
        return out;
    };
    auto expectedTexts = [&] {
        QStringList out;
        for (const PaiementPageView::SummaryLine& l : PaiementPageView::summaryLines(page->state())) out << l.text;
        return out;
    };

    // The first discount makes its line appear, which redraws the summary. The widgets are noted
    // only after that, so the next change is purely one of amount.
    ASSERT_TRUE(page->state().applyManualDiscount(1000));
    settle();
    QWidget* summary = shown("summaryCard");
    ASSERT_TRUE(summary);
    // Guarded pointers let the later loop tell a deleted card from a living one without touching
    // freed memory.
    QList<QPointer<QWidget>> cards;
    for (Card* c : page->findChildren<Card*>())
        if (c->isVisibleTo(page)) cards << c;
    ASSERT_GE(cards.size(), 4);  // the main card, the summary, the customer and the cart

    // The first discount also raised the count, so it starts again from zero for the change under
    // test.
    rebuilds = 0;
    ASSERT_TRUE(page->state().applyManualDiscount(2000));
    settle();
    // The signal still comes once for the change, even though no card is replaced.
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(shown("summaryCard"), summary);
    for (const QPointer<QWidget>& c : cards) EXPECT_TRUE(c && c->isVisibleTo(page)) << (c ? c->objectName().toStdString() : "deleted");
    EXPECT_EQ(summaryTexts(), expectedTexts());
    EXPECT_TRUE(summaryTexts().join("|").contains(Money::moneyFormat(Value(qint64(2000)), page->state().devise())));
    EXPECT_EQ(shown<QLabel>("finalAmount")->text(), PaiementPageView::summaryLines(page->state()).back().amount);

    ASSERT_TRUE(page->state().applyManualDiscount(0));
    settle();
    // A discount of zero removes its line. The number of lines changes, so this time the summary
    // card must be a new widget.
    EXPECT_NE(shown("summaryCard"), summary);
    EXPECT_EQ(summaryTexts(), expectedTexts());
    EXPECT_EQ(resets, 0);
}

TEST_F(PaiementPageTest, ASaleFromEndToEndAsTheSellingScreenOpensIt) {
    // A register must be open for the cash payment to be recorded in it. The change log check at
    // the end looks for that update.
    ASSERT_TRUE(await(Caisse::openDailyCashRegister(shop(), 0, till())));
    storeCustomers();
    storeThreeLines();
    await(SocialPromotionService::collection("B1", world.db()).doc("P10").set(
        Map{{"titre", "Rentrée"}, {"code", "PROMO10"}, {"type", "percent"}, {"valeur", 10}, {"updated_at", docdb::Value(world.clock.now())}}));
    // With the shop's tax at zero, the total is the plain sum of the three lines.
    const Boutique shopRecord = storeShop({{"tva", 0.0}});
    resize({1280, 800});
    nav.host = host.get();
    CheckoutArgs a;
    a.boutique = shopRecord;
    // The task ends only when the screen is gone, so it runs in the background and its result is
    // read after the save.
    auto result = start(nav.open<CheckoutScreen>(a));
    ASSERT_TRUE(until([&] { return !nav.stack.empty(); }));
    auto* screen = qobject_cast<PaiementPage*>(nav.stack.back().data());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(until([&] { return screen->state().loaded(); }));
    // The fixture's helpers work on this pointer, and its destructor deletes the page if the test
    // stops early.
    page = screen;
    ASSERT_EQ(screen->state().montantTtc(), 10000 + 4500 + 2345);

    chooseInPicker("K1");
    auto coupon = start(screen->applyCoupon());
    // The sheet opens before its coupons have loaded, so both conditions are needed before looking
    // for the card.
    ASSERT_TRUE(until([&] { return top<ApplyCouponSheet>() && !top<ApplyCouponSheet>()->state().loading(); }));
    QWidget* card = nullptr;
    for (QWidget* c : top<ApplyCouponSheet>()->findChildren<QWidget*>("ticketCard"))
        if (c->property("promotionId").toString() == "P10") card = c;
    ASSERT_TRUE(card);
    // The card is a plain widget without a click method, so the tap is sent as a press and a
    // release at its centre.
    const QPointF mid(card->width() / 2.0, card->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, mid, card->mapToGlobal(mid), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, mid, card->mapToGlobal(mid), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(card, &press);
    QApplication::sendEvent(card, &release);
    ASSERT_TRUE(until([&] { return *coupon; }));
    EXPECT_EQ(screen->state().reductionSource(), "coupon");
    EXPECT_EQ(screen->state().reduction(), 1685);  // 10 % of 16,845, halves away from zero
    // The amount due is 15,160 after the coupon.
    const qint64 due = 16845 - 1685;

    for (const auto& [amount, method] : std::vector<std::pair<QString, QString>>{{"5000", "Cash"}, {"3000", "Carte Visa/Master"}}) {
        screen->amountEdit()->setText(amount);
        screen->pay();
        ASSERT_TRUE(until([&] { return top<PaymentMethodSheet>() != nullptr; }));
        top<PaymentMethodSheet>()->choose(method);
        // The next round waits for a sheet to be open, and one still closing would pass for the
        // new one.
        ASSERT_TRUE(until([&] { return !top<PaymentMethodSheet>(); }));
    }
    EXPECT_EQ(screen->state().paiements().size(), 2u);
    render("checkout_e2e_before_save_fr_1280");

    const QDate reminder = world.clock.now().date().addDays(10);
    // The payments cover 8,000 of the 15,160, so 7,160 stays on credit and saving first asks for a
    // reminder date.
    screen->save();
    ASSERT_TRUE(until([&] { return top<CalendarDialog>() != nullptr; }));
    ModalOverlay::closeTop(QVariant(reminder), host.get());
    // The result comes once the page has closed and been destroyed, so from here on the screen
    // pointer must not be used.
    ASSERT_TRUE(until([&] { return result->has_value(); }));
    page = nullptr;  // the stack deleted it
    // Three layers are unwrapped in turn: the shared slot, the optional that says the task has
    // finished, and the optional that says the checkout gave a result.
    const std::optional<CheckoutResult>& r = **result;
    ASSERT_TRUE(r);
    const Map commande = r->value("commande").toMap();
    EXPECT_EQ(commande.value("client").toMap().value("id").toString(), "K1");
    EXPECT_EQ(commande.value("coupon_code").toString(), "PROMO10");
    EXPECT_EQ(commande.value("montant_ttc"), Value(due));
    // Only the unpaid part is on credit: 15,160 less 8,000 is 7,160.
    EXPECT_EQ(commande.value("credit"), Value(due - 8000));
    EXPECT_EQ(commande.value("date_rappel").toDateTime().date(), reminder);
    EXPECT_TRUE(LocalPanier::lignes(world.kv(), user.id).empty());
    // The page closes itself exactly once. A second back would remove the screen underneath it.
    EXPECT_EQ(nav.backs, 1);
    EXPECT_EQ(nav.opened, std::vector<QString>{CheckoutScreen::name});

    // One batch: the order and its cash transaction share one operation.
    const docdb::ChangeLogPage log = await(world.local->readChanges(docdb::ChangeLogQuery{}));
    QString orderOp, cashOp;
    for (const docdb::ChangeLogEntry& e : log.entries) {
        if (e.path == "commandes/" + commande.value("id").toString()) orderOp = e.operationId;
        // Only updates count, so a log entry that creates a register is passed over. If several
        // match, the last one is kept.
        if (e.path.startsWith("caisses/") && e.kind == "update") cashOp = e.operationId;
    }
    // Checked first because two empty ids would be equal, and the comparison below would then pass
    // without having found either entry.
    ASSERT_FALSE(orderOp.isEmpty());
    EXPECT_EQ(orderOp, cashOp);
}

}  // namespace
