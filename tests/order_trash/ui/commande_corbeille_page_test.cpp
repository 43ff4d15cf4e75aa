/*
 * Shows the trash page as a live widget over a test database and checks both what it displays and
 * what its buttons change in the order, product and cash documents. A test first stores trashed
 * orders with put(), then builds the page with page(), which sizes, shows and settles it. Time
 * comes from the world's clock, so settle() and waitUntil() have to move it and run the event loop
 * before delayed or queued work shows its effect. Confirmations and the detail are overlays
 * reached through ModalOverlay or the pointer the page returns, and TearDown() closes those still
 * open.
 */
#include "order_trash/ui/commande_corbeille_detail.h"
#include "order_trash/ui/commande_corbeille_page.h"
#include "ui/pos_table_ui.h"

#include "../../cash/cash_world.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/navigator.h"
#include "foundation/query_list_model.h"
#include "roles/default_role_permissions.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include "ui_theme_once.h"
#include "support/render_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// The page takes a navigator by reference; these tests stay on one page, so each move does
// nothing.
struct NoNavigator : Navigator {
    void push(const QString&, const Map&) override {}
    void replaceAll(const QString&, const Map&) override {}
    void back() override {}
};

class CommandeCorbeillePageTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the image loader and the toasts are built on its
    // parts.
    TestWorld world;
    ProduitImageLoader images{world.http(), QString()};
    ToastCenter toasts{world.clock};
    CashDevice till() { return signedInTill(world); }
    NoNavigator nav;
    Boutique shop = makeShop("B1");
    const QDateTime now = world.clock.now();

    void SetUp() override {
        testui::installTheme();
        declareApplicationIndexes(*world.local);
        signIn(makeUser("U1", "Awa"));
        await(world.db().collection("produits").doc("P").set(Map{{"nom", "Riz"}, {"stock", 100}}));
    }
    // closeTop() returns false once no overlay is left, which ends the loop. Without it, one left
    // open by a failed test would be on top in the next.
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
    }
    // Trashed by default, so the page lists it. Both date fields come from the same `when` and
    // must agree. The line is 2 boxes of 12, so restoring takes 24 units; the extra entries
    // replace defaults with the same key.
    Map order(const QString& numero, const QDateTime& when, Map extra = {}) {
        Map m{{"numero_commande", numero},
              {"lignes", Array{Map{{"produit", Map{{"id", "P"}, {"nom", "Riz parfumé"}, {"suivre_stock", true}, {"prix_vente", 1000},
                                                   {"categorie", Map{{"nom", "Épicerie"}}}}},
                                   {"quantite", 2},
                                   {"conditionnement", Map{{"nom", "Boîte"}, {"total_unite", 12}}}}}},
              {"boutique", shop.toJson()},
              {"caissier", Map{{"id", "U1"}, {"nom", "Awa"}}},
              {"date_commande", Value(docdb::Timestamp::fromDateTime(when))},
              {"date_only", Dates::dateTimeToInt(when)},
              {"paiements", Array{}},
              {"montant_total", 2000},
              {"montant_payer", 0},
              {"affecter_stock", true},
              {"pro_format", false},
              {"search_terme", Array{numero.toLower()}},
              {"trashed", true}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        return m;
    }
    void put(const QString& id, const Map& m) { await(world.db().collection("commandes").doc(id).set(m)); }
    Map doc(const QString& path) { return await(world.db().doc(path).get()).data(); }
    // Alternates small clock steps with the event loop, so work that one step makes due can run
    // and schedule more before the next. The default of 10 rounds moves the clock by 1000.
    void settle(int rounds = 10) {
        for (int i = 0; i < rounds; ++i) {
            world.clock.advance(100);
            QCoreApplication::processEvents();
        }
    }
    // Settles before returning, so the first entries are already loaded when a test reads them.
    // The caller owns the page, and the rows found in it last no longer than it does.
    std::unique_ptr<CommandeCorbeillePage> page(QSize size, bool proFormat = false) {
        auto p = std::make_unique<CommandeCorbeillePage>(till(), images, toasts, shop, proFormat, nav);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        settle();
        return p;
    }
    // Finds the button by its text in the current locale and returns straight after the click,
    // before touching the list again, since a click may close the dialog. ASSERT and FAIL leave
    // only this helper: the calling test goes on.
    static void press(MessageBoxDialog* d, const QString& key) {
        ASSERT_NE(d, nullptr);
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == AppTranslations::tr(key)) return b->click();
        FAIL() << "no button " << key.toStdString();
    }
};

TEST_F(CommandeCorbeillePageTest, RowsOnAWideWindowCardsOnAPhoneWithTheCreditInRed) {
    put("paid", order("N1", now));
    // A credit of 1 is the smallest that must show the remaining amount and turn the total red;
    // "paid" has none, so both sides are covered.
    put("owed", order("N2", now.addSecs(-60), Map{{"credit", 1}, {"client", Map{{"nom", "Mariam"}}}}));
    auto wide = page({1280, 800});
    EXPECT_FALSE(wide->cards());
    ASSERT_EQ(wide->entries().size(), 2);
    for (QWidget* e : wide->entries()) {
        EXPECT_EQ(e->objectName(), "trashRow");
        EXPECT_EQ(e->findChildren<QPushButton*>().size(), 3);  // view, restore, delete for good
        // Square and whole: the buttons' own size wins over the theme's button height.
        for (QPushButton* b : e->findChildren<QPushButton*>()) {
            EXPECT_EQ(b->size(), QSize(PosTableUi::kButtonSide, PosTableUi::kButtonSide)) << b->objectName().toStdString();
            EXPECT_TRUE(b->parentWidget()->rect().contains(b->geometry())) << b->objectName().toStdString() << " is clipped";
        }
    }
    auto phone = page({390, 844});
    EXPECT_TRUE(phone->cards());
    ASSERT_EQ(phone->entries().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const Commande o = phone->state().order(i);
        // Relies on entry i of the page showing order i of the state.
        QWidget* card = phone->entries()[i];
        EXPECT_EQ(card->findChild<QLabel*>("cardRemaining") != nullptr, o.credit > 0) << o.numeroCommande.toStdString();
        EXPECT_EQ(CommandeCorbeilleEntries::totalColor(o), o.credit > 0 ? Theme::errorRed : Theme::brand);
    }
}

TEST_F(CommandeCorbeillePageTest, TheHeadingAndTheChevronsFollowTheRange) {
    auto p = page({1280, 800});
    EXPECT_TRUE(p->heading()->text().startsWith(p->state().title() + " "));
    // First and last day are the same, so the heading names a single date.
    p->state().setRange(std::make_pair(QDate(2026, 1, 3), QDate(2026, 1, 3)));
    settle();
    EXPECT_EQ(p->heading()->text(), p->state().title() + " 03/01/2026");
    // No settle() after the clicks: the heading has to change within the click itself.
    p->findChild<QToolButton*>("nextDay")->click();
    EXPECT_EQ(p->heading()->text(), p->state().title() + " 04/01/2026");
    p->findChild<QPushButton*>("showAll")->click();
    EXPECT_EQ(p->heading()->text(), p->state().title());
    // With all days shown there is no day to step back from, so the chevron leaves the heading
    // without a date.
    p->findChild<QToolButton*>("previousDay")->click();
    EXPECT_EQ(p->heading()->text(), p->state().title());
}

TEST_F(CommandeCorbeillePageTest, TheDetailOfABareOrderShowsSubtotalAndTotalOnly) {
    put("a", order("N1", now, Map{{"client", Map{{"nom", "Mariam"}, {"telephone", "620000000"}}}}));
    auto p = page({1280, 800});
    CommandeCorbeilleDetail* d = p->showDetail(p->state().order(0));
    settle();
    QStringList keys;
    // Reads each row's key and not its label, so the check holds in any language. An order without
    // credit, tax or reduction must not show empty rows for them.
    for (QWidget* r : d->findChildren<QWidget*>("totalRow")) keys << r->property("key").toString();
    EXPECT_EQ(keys, (QStringList{"subtotal", "total"}));
    EXPECT_EQ(d->findChildren<QWidget*>("trashLine").size(), 1);
    bool client = false;
    for (QLabel* l : d->findChildren<QLabel*>()) client |= l->text() == "Mariam (620000000)";
    EXPECT_TRUE(client);
    // Restoring from the detail closes it before its confirmation shows.
    d->findChild<QPushButton*>("detailRestore")->click();
    settle();
    auto* confirm = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(p.get()));
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(d->isOpen());
    // The detail's button only asks; until the confirmation is accepted the order stays in the
    // trash.
    press(confirm, "cancel");
    settle();
    EXPECT_TRUE(doc("commandes/a").value("trashed").toBool());
}

TEST_F(CommandeCorbeillePageTest, ARestoreBringsTheStockAndCashBackAndASecondIsRefusedOnScreen) {
    const auto session = await(Caisse::openDailyCashRegister(shop, 0, till()));
    world.clock.advance(1500);
    put("a", order("N1", now, Map{{"paiements", Array{Map{{"id", "e1"}, {"montant", 2000},
                                                          {"date_paiement", Value(docdb::Timestamp::fromDateTime(now))}}}},
                                  {"montant_payer", 2000}}));
    auto p = page({1280, 800});
    // Copied while the order is still listed: once restored it leaves the list, and the second
    // attempt needs the same record.
    const Commande c = p->state().order(0);
    press(p->askRestore(c), "restore");
    // The click only starts the restore, so the test polls the stored order while moving the
    // clock.
    ASSERT_TRUE(waitUntil(world.clock, 100, [&] { return !doc("commandes/a").value("trashed").toBool(); }, "the restored order"));
    settle();
    EXPECT_FALSE(doc("commandes/a").value("trashed").toBool());
    EXPECT_EQ(doc("produits/P").value("stock").toInt(), 76);  // 2 boxes of 12
    const auto tx = await(Caisse::read(*session, till()))->transactions;
    ASSERT_EQ(tx.size(), 1u);
    EXPECT_EQ(tx[0].amount, 2000);
    EXPECT_EQ(ModalOverlay::top(p.get()), nullptr);  // the confirmation closed on success
    // The entry goes without the test asking for a reload.
    EXPECT_TRUE(p->entries().isEmpty());

    // The same order once more: the service's refusal, and the question stays.
    MessageBoxDialog* again = p->askRestore(c);
    press(again, "restore");
    settle(20);
    // The copied record still says trashed, but the stored order doesn't. Going through with it
    // would take another 24 units and leave 52.
    EXPECT_EQ(ModalOverlay::top(p.get()), again);
    EXPECT_EQ(doc("produits/P").value("stock").toInt(), 76);
}

TEST_F(CommandeCorbeillePageTest, WithoutTheCancelRightTheConfirmationsChangeNothing) {
    put("a", order("N1", now));
    // Signed in before page(), which builds the till for whoever is signed in at that moment.
    signIn(makeUser("U3", "Kadi", RoleNames::caissier));
    auto p = page({1280, 800});
    const Commande c = p->state().order(0);
    // All three questions are opened before the loop starts, so they lie over one another while
    // each is tried and closed in turn. Every button but cancel is clicked, and the question has
    // to stay open because the action was refused.
    for (MessageBoxDialog* d : {p->askRestore(c), p->askDelete(c), p->askEmpty()}) {
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() != AppTranslations::tr("cancel")) b->click();
        settle();
        EXPECT_TRUE(d->isOpen());
        d->close();
        settle();
    }
    EXPECT_TRUE(doc("commandes/a").value("trashed").toBool());
}

TEST_F(CommandeCorbeillePageTest, EmptyingInProFormaModeLeavesTheOrders) {
    put("o", order("N1", now));
    put("pf", order("P1", now, Map{{"pro_format", true}}));
    auto p = page({1280, 800}, true);
    // Both orders are in the trash; a page in pro-forma mode lists only the pro-forma.
    ASSERT_EQ(p->entries().size(), 1);
    press(p->askEmpty(), "empty");
    settle(20);
    // Emptying deletes the document for good. The ordinary order must survive although it is
    // trashed too, since this page never showed it.
    EXPECT_FALSE(await(world.db().doc("commandes/pf").get()).exists());
    EXPECT_TRUE(await(world.db().doc("commandes/o").get()).exists());
    settle();
    EXPECT_TRUE(p->entries().isEmpty());
    EXPECT_TRUE(p->findChild<QWidget*>("trashEmpty")->isVisible());
}

TEST_F(CommandeCorbeillePageTest, ScrollingToTheLastEntryLoadsTheNextTen) {
    // Each order is a minute older than the one before, so no two share a date and the sorting is
    // definite.
    for (int i = 0; i < 12; ++i) put(QString("o%1").arg(i), order(QString("N%1").arg(i), now.addSecs(-60 * i)));
    auto p = page({1280, 800});
    ASSERT_EQ(p->entries().size(), 10);
    auto* list = p->findChild<QScrollArea*>("trashList");
    // Reaching the end of the bar asks for the next page, which holds the 2 orders left of the 12.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    settle();
    EXPECT_EQ(p->entries().size(), 12);
}

// Checks only that the pictures can be saved; their look is for a person to judge. Two locales by
// two sizes, each with list and detail, give eight files.
TEST_F(CommandeCorbeillePageTest, Renders) {
    // Has client, part payment, credit, tax and reduction, so the detail has more than its two
    // basic rows to draw.
    put("a", order("CMD-0042", now, Map{{"client", Map{{"nom", "Mariam Diallo"}, {"telephone", "620112233"}}},
                                        {"montant_payer", 1500}, {"credit", 500}, {"montant_tva", 180}, {"reduction", 100}}));
    put("b", order("CMD-0041", now.addSecs(-3600), Map{{"montant_payer", 2000}, {"commande_en_gros", true}}));
    put("c", order("CMD-0039", now.addDays(-2)));
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // The locale is shared by the whole process: it is set before the page builds its texts,
        // and put back after the loop for the tests that follow.
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = page(size);
            EXPECT_TRUE(p->grab().save(renders::renderDir("order_trash") + "/order_trash_" + tag + ".png"));
            p->showDetail(p->state().order(0));
            settle();
            EXPECT_TRUE(p->grab().save(renders::renderDir("order_trash") + "/order_trash_detail_" + tag + ".png"));
            // Closes only this page's overlays, before the page itself goes at the end of the
            // round.
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
        }
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

}  // namespace
