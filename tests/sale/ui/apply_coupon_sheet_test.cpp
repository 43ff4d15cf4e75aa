/*
 * Drives the coupon sheet inside a real window: promotions are stored, the sheet is opened for a
 * cart amount, and its widgets are found by object name and tapped or read. Nothing moves on its
 * own, since the world's clock stands still until settle() steps it and lets Qt process its
 * events. The sheet works with the world and the toast center of the fixture, so these must
 * outlive the window that owns it. The last test saves pictures of the sheet's states in the
 * available languages at two window sizes.
 */
#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/money.h"
#include "sale/social_promotion_service.h"
#include "sale/ui/apply_coupon_sheet.h"
#include "support/faulty_client.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QPointer>

#include <iostream>

#include <gtest/gtest.h>

#include "ui_theme_once.h"
#include "support/render_dir.h"

namespace Svc = SocialPromotionService;
using docdb::Map;
using docdb::Value;

namespace {
Value at(const QDateTime& t) { return Value(docdb::Timestamp::fromDateTime(t)); }

class ApplyCouponTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order of declaration, so the window goes first, then the
    // toasts, then the world whose clock they run on.
    std::unique_ptr<TestWorld> world;
    std::unique_ptr<ToastCenter> toasts;  // on the world's clock, made again with it
    std::unique_ptr<QWidget> window;
    int order = 0;

    void SetUp() override { open(false); }
    // Builds everything afresh, so documents stored earlier are gone afterwards. With faulty set,
    // the world has a client whose failures and delays a test can choose through world->faulty.
    void open(bool faulty) {
        // The sheet is a child of the window and was given the toast center and the world's clock,
        // so the window has to go before either of them.
        window.reset();
        toasts.reset();
        world.reset();
        world = std::make_unique<TestWorld>(TestWorld::Options{.faulty = faulty});
        toasts = std::make_unique<ToastCenter>(world->clock);
        declareApplicationIndexes(*world->local);
        testui::installTheme();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override {
        // Overlays can be stacked, so they are closed from the top until closeTop() finds none
        // left.
        while (ModalOverlay::closeTop()) {
        }
        // The locale belongs to the whole process; without this the next test would start in the
        // language the last one chose.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        window.reset();
        toasts.reset();
        world.reset();
    }
    void settle() {
        // Twelve steps of 40 move the clock by 480. Events run between the steps, so work started
        // by one step, such as a timer or an animation, can go on in the next; a single jump would
        // not give it that chance.
        for (int i = 0; i < 12; ++i) {
            world->clock.advance(40);
            QApplication::processEvents();
        }
    }
    // Stored newest first in the order of the calls.
    void put(const QString& id, Map m) {
        // order is raised before the multiplication: the first document is dated 60 seconds back,
        // the second 120, and none lies in the future.
        m.insert("updated_at", at(world->clock.now().addSecs(-60 * ++order)));
        await(Svc::collection("b1", world->db()).doc(id).set(m));
    }
    // On a cart of 8000 the first three can be used and the other four are refused, each for a
    // different reason: minimum not reached, expired, inactive, worth nothing.
    void shopWithCoupons() {
        const QDateTime now = world->clock.now();
        put("ete", Map{{"titre", "Promo été"}, {"code", "ETE15"}, {"type", "percent"}, {"valeur", 15}});
        put("p10", Map{{"titre", "Rentrée"}, {"code", "PROMO10"}, {"type", "percent"}, {"valeur", 10}});
        put("fixe", Map{{"titre", "Bon d'achat"}, {"code", "BON2000"}, {"type", "fixed"}, {"valeur", 2000},
                        {"canal", "influencer"}, {"influenceur_nom", "Awa Touré"}});
        put("min", Map{{"titre", "Grosse commande"}, {"code", "GROS"}, {"type", "percent"}, {"valeur", 5}, {"montant_minimum", 10000}});
        put("fini", Map{{"titre", "Noël"}, {"code", "NOEL"}, {"valeur", 20}, {"date_fin", at(now.addDays(-3))}});
        put("off", Map{{"titre", "Pause"}, {"code", "PAUSE"}, {"valeur", 20}, {"actif", false}});
        put("zero", Map{{"titre", "Rien"}, {"code", "ZERO"}, {"type", "fixed"}, {"valeur", 0}});
    }
    // The window passed as parent owns the sheet, so callers get a pointer they must not delete.
    // The list has normally been read by the time this returns.
    ApplyCouponSheet* show(qint64 amount, ApplyCouponSheet::OnApplied onApplied = {}, const QString& devise = "GNF") {
        auto* sheet = new ApplyCouponSheet(world->db(), world->guard(), world->clock, *toasts, "b1", devise, amount, std::move(onApplied), window.get());
        sheet->open();
        settle();
        return sheet;
    }
    static QWidget* card(ApplyCouponSheet* sheet, const QString& id) {
        // A search may hide cards instead of deleting them, so a card counts only if it would be
        // visible within the sheet. A promotion that is filtered out gives null.
        for (auto* c : sheet->findChildren<QWidget*>("ticketCard"))
            if (c->property("promotionId").toString() == id && c->isVisibleTo(sheet)) return c;
        return nullptr;
    }
    static int shownCards(ApplyCouponSheet* sheet) {
        int n = 0;
        for (auto* c : sheet->findChildren<QWidget*>("ticketCard"))
            if (c->isVisibleTo(sheet)) ++n;
        return n;
    }
    // Empty both for a card without a reason and for a card that is not shown; the answer alone
    // does not tell the two apart.
    static QString reason(ApplyCouponSheet* sheet, const QString& id) {
        auto* l = card(sheet, id) ? card(sheet, id)->findChild<QLabel*>("ticketReason") : nullptr;
        return l ? l->text() : QString();
    }
    static void tap(QWidget* w) {
        const QPointF p(w->width() / 2.0, w->height() / 2.0);
        // sendEvent() delivers at once and does not take ownership, so the events can live on the
        // stack. The release reports no button as held, because the left one has just gone up.
        QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
    static bool shown(QWidget* root, const char* name) {
        for (auto* c : root->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (c->isVisibleTo(root)) return true;
        return false;
    }
    static QString hintText(ApplyCouponSheet* sheet) {
        return CountText::tr("coupon_apply_select_hint", sheet->state().enabledCount());
    }
};
}  // namespace

TEST_F(ApplyCouponTest, AShopWithoutPromotionsSaysSo) {
    ApplyCouponSheet* sheet = show(8000);
    EXPECT_FALSE(sheet->state().loading());
    EXPECT_TRUE(shown(sheet, "couponsEmpty"));
    EXPECT_EQ(sheet->state().enabledCount(), 0);
    EXPECT_EQ(sheet->findChild<QWidget*>("couponsEmpty")->findChild<QLabel*>("noticeTitle")->text(), tr("coupons_empty"));
    // The panel takes 78% of the window's height: 624 of 800.
    EXPECT_EQ(sheet->panelGeometry().height(), int(800 * 0.78));
}

TEST_F(ApplyCouponTest, CardsSayWhatTheyTakeOffOrWhyNot) {
    shopWithCoupons();
    ApplyCouponSheet* sheet = show(8000);
    // Refused coupons keep their card, so all seven are shown although three can be used.
    EXPECT_EQ(shownCards(sheet), 7);
    EXPECT_EQ(sheet->state().enabledCount(), 3);  // ETE15, PROMO10, BON2000
    EXPECT_EQ(reason(sheet, "min"), trParams("coupon_min_amount", {{"amount", "10000"}}));
    EXPECT_EQ(reason(sheet, "fini"), tr("coupon_expired"));
    EXPECT_EQ(reason(sheet, "off"), tr("coupon_inactive"));
    EXPECT_EQ(reason(sheet, "zero"), tr("coupon_invalid_value"));
    EXPECT_TRUE(reason(sheet, "p10").isEmpty());
    EXPECT_FALSE(card(sheet, "min")->property("cardActive").toBool());
    // 10% of the cart's 8000.
    EXPECT_TRUE(card(sheet, "p10")->findChild<QLabel*>("ticketMeta")->text().contains(
        trParams("coupon_preview_discount", {{"amount", Money::moneyFormat(800, "GNF")}})));

    // The search keeps the count of everything read.
    sheet->findChild<QLineEdit*>("couponSearch")->setText(" promo ");
    settle();
    // The spaces are trimmed and case is ignored. "Promo été" matches by its title, while
    // "Rentrée" matches by its code PROMO10.
    EXPECT_EQ(shownCards(sheet), 2);
    EXPECT_TRUE(card(sheet, "ete") && card(sheet, "p10"));
    EXPECT_EQ(sheet->state().enabledCount(), 3);
    sheet->findChild<QLineEdit*>("couponSearch")->setText("introuvable");
    settle();
    EXPECT_TRUE(shown(sheet, "couponsNoMatch"));

    // A tap on a disabled card does nothing.
    sheet->findChild<QLineEdit*>("couponSearch")->setText("gros");
    settle();
    tap(card(sheet, "min"));
    settle();
    EXPECT_EQ(ModalOverlay::top(window.get()), sheet);
}

TEST_F(ApplyCouponTest, ATapClosesThenCallsBackOnceThenToasts) {
    put("tout", Map{{"titre", "Tout offert"}, {"code", "CENT"}, {"type", "percent"}, {"valeur", 100}});
    std::vector<std::pair<QString, qint64>> calls;
    // Both start at values the checks below reject, so a callback that never ran could not pass
    // for one that ran at the right moment.
    bool openAtCall = true;
    int toastsAtCall = -1;
    ApplyCouponSheet* sheet = nullptr;
    // Still null while show() runs, as the sheet is only known once it returns. A QPointer also
    // clears itself if the sheet is deleted, so the callback can ask about it without touching
    // freed memory.
    QPointer<ApplyCouponSheet> guard;
    sheet = show(5000, [&](const SocialPromotion& p, qint64 d) {
        calls.emplace_back(p.code, d);
        openAtCall = guard && guard->isOpen();
        toastsAtCall = int(toasts->visible().size());
    });
    guard = sheet;
    // The full 100% of 5000 is held one unit below the amount, on the card as in the callback and
    // the toast.
    EXPECT_TRUE(card(sheet, "tout")->findChild<QLabel*>("ticketMeta")->text().contains(Money::moneyFormat(4999, "GNF")));
    tap(card(sheet, "tout"));
    settle();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::pair<QString, qint64>{"CENT", 4999}));
    EXPECT_FALSE(openAtCall);
    // No toast yet during the callback, and exactly one after settling: the caller has dealt with
    // the coupon before the message appears.
    EXPECT_EQ(toastsAtCall, 0);
    EXPECT_FALSE(ModalOverlay::top(window.get()));
    ASSERT_EQ(toasts->visible().size(), 1);
    EXPECT_TRUE(toasts->visible().back().message.contains(
        trParams("coupon_applied", {{"code", "CENT"}, {"amount", Money::moneyFormat(4999, "GNF", false)}})));
}

TEST_F(ApplyCouponTest, AnEmptyCartEnablesEveryUsableCouponAndAppliesNothing) {
    shopWithCoupons();
    std::vector<qint64> discounts;
    ApplyCouponSheet* sheet = show(0, [&](const SocialPromotion&, qint64 d) { discounts.push_back(d); });
    EXPECT_EQ(sheet->state().enabledCount(), 5);  // the minimum and the zero value do not count on an empty cart
    EXPECT_TRUE(reason(sheet, "min").isEmpty());
    EXPECT_TRUE(reason(sheet, "zero").isEmpty());
    tap(card(sheet, "p10"));
    settle();
    // The callback still runs, once, with a discount of 0, so the caller can keep the coupon for a
    // cart that is filled later.
    EXPECT_EQ(discounts, std::vector<qint64>{0});
}

TEST_F(ApplyCouponTest, AMinimumInACentsCurrencyReadsInMajorUnits) {
    put("min", Map{{"titre", "Grosse commande"}, {"code", "GROS"}, {"valeur", 5}, {"montant_minimum", 10000}});
    ApplyCouponSheet* sheet = show(8000, {}, "USD");
    // The coupon check returns the stored 10000, and the sheet turns it into 100,00 for a currency
    // kept in cents. In francs the same number stays 10000.
    EXPECT_EQ(reason(sheet, "min"), trParams("coupon_min_amount", {{"amount", "100,00"}}));
}

TEST_F(ApplyCouponTest, AListThatCannotBeReadShowsTheFailure) {
    // Has to come before the put, because it replaces the world that SetUp() made together with
    // its documents.
    open(true);
    put("p10", Map{{"code", "PROMO10"}, {"valeur", 10}});
    const docdb::Error refused(docdb::Code::PermissionDenied, QStringLiteral("refused"));
    // Both the one-time read and the listener are made to fail, so the list cannot arrive by the
    // other way. This follows the put, which must still succeed.
    world->faulty->failWith(docdb::FaultyClient::Kind::QueryRead, refused);
    world->faulty->failWith(docdb::FaultyClient::Kind::Listen, refused);
    ApplyCouponSheet* sheet = show(8000);
    EXPECT_FALSE(sheet->state().loading());
    EXPECT_FALSE(sheet->state().failure().isEmpty());
    EXPECT_TRUE(shown(sheet, "couponsFailed"));
    // A failed list must not trap the user: the button in the header still closes the sheet.
    sheet->findChild<QWidget*>("couponSheetHeader")->findChild<QToolButton*>()->click();
    settle();
    EXPECT_FALSE(ModalOverlay::top(window.get()));
}

TEST_F(ApplyCouponTest, RendersInBothLanguagesAtDesktopAndPhoneWidths) {
    // failing and slow both need the faulty client; coupons stores the seven promotions, and
    // search is typed once the list has settled.
    struct Case {
        QString name;
        bool coupons = false;
        QString search;
        bool failing = false, slow = false;
    };
    const std::vector<Case> cases = {
        {"loading", true, {}, false, true}, {"empty"}, {"list", true},
        {"no_match", true, "introuvable"}, {"failed", true, {}, true},
    };
    for (const QString& locale : AppTranslations::locales()) {
        for (const Case& c : cases) {
            for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
                open(c.failing || c.slow);
                AppTranslations::setLocale(locale);
                // open() does not reset this. Without it the promotions would be dated further
                // back with each picture instead of keeping the same ages.
                order = 0;
                if (c.coupons) shopWithCoupons();
                if (c.failing) {
                    const docdb::Error broken(docdb::Code::Unavailable, QStringLiteral("the server cannot be reached"));
                    world->faulty->failWith(docdb::FaultyClient::Kind::QueryRead, broken);
                    world->faulty->failWith(docdb::FaultyClient::Kind::Listen, broken);
                }
                // The delay keeps the query unanswered, and the slow case skips the settling
                // below, so the clock stands still and the picture catches the loading state.
                if (c.slow) world->faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 60'000);
                window->resize(size);
                auto* sheet = new ApplyCouponSheet(world->db(), world->guard(), world->clock, *toasts, "b1", "GNF", 8000, {}, window.get());
                sheet->open();
                if (!c.slow) settle();
                if (!c.search.isEmpty()) {
                    sheet->findChild<QLineEdit*>("couponSearch")->setText(c.search);
                    settle();
                }
                QApplication::processEvents();
                // Case, language and width all go into the name, so no picture overwrites another
                // of the same run.
                const QString path = QStringLiteral("%1/coupon_%2_%3_%4.png").arg(renders::renderDir("sale"), c.name, locale).arg(size.width());
                EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
                // The window shows only the cards that fit into the panel. Grabbing their
                // container draws the whole list, including what is scrolled out of sight.
                if (QWidget* cards = sheet->findChild<QWidget*>("couponCards")) {
                    const QString full = QStringLiteral("%1/coupon_%2_%3_%4_cards.png").arg(renders::renderDir("sale"), c.name, locale).arg(size.width());
                    EXPECT_TRUE(cards->grab().save(full)) << full.toStdString();
                }
                sheet->close();
                // Lets the delayed read finish while the world still exists, since the next
                // round's open() destroys it.
                if (c.slow) world->clock.advance(60'000);
                settle();
            }
        }
    }
    std::cout << "coupon renders: " << renders::renderDir("sale").toStdString() << std::endl;
}
