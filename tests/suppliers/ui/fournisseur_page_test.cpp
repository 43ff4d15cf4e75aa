// The supplier directory on screen: cards and table rows with their balances, the figures,
// the buttons each right shows, the balance displays the supplier's page reuses, at desktop and
// phone widths in both languages.
#include "suppliers/ui/fournisseur_page.h"

#include "../fournisseur_directory_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "suppliers/fournisseur_page_state.h"
#include "suppliers/ui/fournisseur_item_delegate.h"
#include "suppliers/ui/fournisseur_solde_card.h"
#include "suppliers/ui/fournisseur_solde_indicator.h"
#include "support/render_check.h"
#include "ui/modal_overlay.h"
#include "ui/model_status_view.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>

using namespace docdb;

namespace {

// Builds the directory page over a seeded database and judges it by its rendered image, its named
// widgets and its delegate's button rectangles. A test calls seed(), then page(), which returns
// only once the list, the figures and the balances have loaded, so checks never meet a half-filled
// page. Rights are changed by signing in again before a new page is built. The balance card,
// indicator and painter are checked on their own, from a balance given by hand and without any
// database.
class FournisseurPageTest : public FournisseurDirectoryFixture {
protected:
    void SetUp() override {
        testui::installTheme();
        // A fixed time keeps what depends on the date the same from run to run.
        world.clock.setNow(QDateTime(QDate(2024, 3, 10), QTime(11, 0)));
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        // The locale is global, so it is put back here, where it also runs after a test that
        // stopped on a failed assertion.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Three situations: f1 with a delivery and an order, f2 with one delivery, and f3 with no
    // document at all, which must still appear in the list.
    void seed() {
        supplier("f1", "Sow Import", QString("+224 620 00 00 01"), QString("sow@import.gn"), QString("Madina, Conakry"));
        supplier("f2", "Barry Frères", QString("+224 621 11 22 33"));
        supplier("f3", "Camara Distribution");
        livraison("l1", "f1", 850000, 250000);
        bon("b1", "f1", 300000);
        livraison("l2", "f2", 120000, 0);
        // Writes a payment of 120000 on l2, equal to the amount the delivery was created with, so
        // that the payments listed in the document cover it in full.
        await(world.db().doc("livraisons_fournisseur/l2").update(Map{{"paiements", Array{Value(Map{{"id", "p1"}, {"montant", 120000}})}}}));
    }
    // The caller owns the page, and it must go before the fixture, whose navigator and toasts it
    // was given.
    std::unique_ptr<FournisseurPage> page(QSize size) {
        auto p = std::make_unique<FournisseurPage>(supplierSources(), shop(), false, nav, toasts);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        FournisseurPageState& s = p->state();
        waitOrFail(
            [&] {
                // The list's status is tested first: while it loads there may be no rows, and the
                // loop below would then find nothing pending and end the wait too early.
                if (s.list()->status() == QueryListModel::Status::loading || s.statistiques().loading) return false;
                for (int r = 0; r < s.list()->rowCount(); ++r)
                    if (s.soldePending(s.fournisseurAt(r)->id)) return false;
                return true;
            },
            "the suppliers and their balances");
        settlePosted();
        return p;
    }
    // Counts the buttons the delegate lays out for a row. They are painted, not child widgets, so
    // findChild() cannot find them. The cast is unchecked and holds as long as the list view uses
    // this delegate.
    int actionCount(FournisseurPage& p, int row) {
        auto* d = static_cast<FournisseurItemDelegate*>(p.listView()->itemDelegate());
        return int(d->actionRects(p.listView()->visualRect(p.state().list()->index(row))).size());
    }

    PageNavigator nav;
    ToastCenter toasts{world.clock};
};

}  // namespace

TEST_F(FournisseurPageTest, Renders) {
    seed();
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // A new page for each language and size, created after the locale is set, so that its
            // texts are made in that language.
            auto p = page(size);
            const auto shoot = [&](const QString& name, const renders::Expect& expect) {
                // Posted layout changes and a repaint come before the grab, since the layout may
                // just have been toggled.
                settlePosted();
                p->repaint();
                EXPECT_TRUE(p->grab().save(renders::renderDir("suppliers") + "/fournisseurs_" + name + "_" + tag + ".png"));
                renders::Expect english = expect;
                english.english = true;
                EXPECT_EQ(renders::findingsIn(p.get(), english), "") << name.toStdString() << " " << tag.toStdString();
            };
            // Translated inside the loop: the expected texts must follow the language of this
            // round.
            const QStringList figures{AppTranslations::tr("total_suppliers"), AppTranslations::tr("total_purchases"),
                                      AppTranslations::tr("total_paid_supplier"), AppTranslations::tr("supplier_amount_owed")};
            if (size == renders::desktop) {
                ASSERT_TRUE(p->state().tableView()) << "a user without viewType starts with the table";
                shoot("table", {figures + QStringList{"Sow Import", "sow@import.gn", AppTranslations::tr("supplier_balance").toUpper()},
                                {"fournisseurTableHeader", "fournisseurStats", "fournisseurSearch", "fournisseurAdd"}, {}});
                p->state().toggleLayout();
            }
            renders::Expect cards{figures + QStringList{"Sow Import", "Madina, Conakry", AppTranslations::tr("supplier_fully_paid")},
                                  {"fournisseurStats", "fournisseurSearch", "fournisseurAdd", "fournisseurList"}, {}};
            cards.lists = {"fournisseurList"};
            shoot("cards", cards);
            // Puts the layout back before the page goes, because the English round expects its
            // desktop page to open on the table again.
            if (size == renders::desktop) p->state().toggleLayout();
        }
    }
}

TEST_F(FournisseurPageTest, WithoutRightsNoAddButtonAndATableRowKeepsOnlyItsViewButton) {
    seed();
    {
        auto p = page(renders::desktop);
        // Counted with the fixture's default rights, as the measure for the reduced set below. The
        // block then destroys this page before the rights change.
        EXPECT_EQ(actionCount(*p, 0), 3);
        EXPECT_TRUE(p->findChild<QPushButton*>("fournisseurAdd"));
    }
    signInWith({"voirFournisseur"});
    auto p = page(renders::desktop);
    ASSERT_TRUE(p->state().showTable(false));
    EXPECT_EQ(actionCount(*p, 0), 1);
    EXPECT_FALSE(p->findChild<QPushButton*>("fournisseurAdd"));
    // Matches none of the three suppliers, which brings up the empty view. That view has an add
    // button of its own, so the missing right has to be checked there as well.
    p->state().setSearchText("zzz");
    waitOrFail([&] { return p->statusView()->shown() == ModelStatusView::Shown::empty; }, "the empty view");
    settlePosted();
    EXPECT_FALSE(p->findChild<QPushButton*>("emptyAddSupplier")) << "nor in the empty view";
    EXPECT_EQ(renders::findingsIn(p.get(), {{AppTranslations::tr("no_supplier_found")}, {}, {}}), "");
}

// The counterpart of the previous test: with the default rights the empty view does carry its add
// button, here at phone width.
TEST_F(FournisseurPageTest, ASearchWithoutMatchOffersTheFirstSupplierToWhoMayCreate) {
    seed();
    auto p = page(renders::phone);
    p->state().setSearchText("zzz");
    waitOrFail([&] { return p->statusView()->shown() == ModelStatusView::Shown::empty; }, "the empty view");
    settlePosted();
    EXPECT_EQ(renders::findingsIn(p.get(), {{AppTranslations::tr("no_supplier_found"), AppTranslations::tr("add_supplier")},
                                            {"emptyAddSupplier"}, {}}),
              "");
}

TEST_F(FournisseurPageTest, NothingOwedIsGreenEverywhereButTheCompactCardStillReadsTheAmountOwed) {
    // 120000 bought and 120000 paid, so nothing is left to pay.
    const FournisseurSolde paid{120000, 120000, 0, 0, 0};
    FournisseurSoldeCard desktop(true, {});
    desktop.setSolde(paid, "0 FG");
    EXPECT_EQ(desktop.statusLabel()->text(), AppTranslations::tr("supplier_fully_paid"));
    // The card is never shown, so isVisible() would be false whatever its state; isVisibleTo()
    // tells whether the button would appear along with the card.
    EXPECT_FALSE(desktop.payButton()->isVisibleTo(&desktop));
    FournisseurSoldeCard compact(false, {});
    compact.setSolde(paid, "0 FG");
    EXPECT_EQ(compact.statusLabel()->text(), AppTranslations::tr("supplier_amount_owed"));
    EXPECT_EQ(compact.amountLabel()->text(), "0 FG");
    // Written out in French, so this check needs the fallback locale.
    EXPECT_EQ(compact.documentsLabel()->text(), "0 document impayé");
    EXPECT_TRUE(compact.documentsLabel()->isVisibleTo(&compact));
    EXPECT_FALSE(compact.payButton()->isVisibleTo(&compact));
    // The same card is given a new balance, with 1000 still owed, and its pay button must come
    // back.
    compact.setSolde(FournisseurSolde{1000, 0, 1000, 1, 0}, "1 000 FG");
    EXPECT_TRUE(compact.payButton()->isVisibleTo(&compact));

    for (auto form : {FournisseurSoldeIndicator::Form::banner, FournisseurSoldeIndicator::Form::chip}) {
        FournisseurSoldeIndicator indicator(form);
        indicator.resize(form == FournisseurSoldeIndicator::Form::banner ? QSize(320, 72) : QSize(220, 48));
        indicator.setSolde(false, paid, "0 FG");
        // Grabbing makes the indicator paint without being shown; the texts it painted are then
        // read from its property.
        indicator.grab();
        EXPECT_TRUE(indicator.property("paintedTexts").toStringList().contains(AppTranslations::tr("supplier_fully_paid")));
    }
    QImage banner(320, 72, QImage::Format_ARGB32);
    banner.fill(Qt::white);
    QPainter painter(&banner);
    FournisseurSoldePaint::banner(painter, banner.rect(), FournisseurSoldeVue::of(paid), false, "0 FG");
    painter.end();
    // A point at mid-width, 4 pixels from the top. The image starts white, where green and red are
    // both 255, so the comparison fails if no tint was painted.
    const QColor tint = banner.pixelColor(160, 4);
    EXPECT_GT(tint.green(), tint.red()) << "the fully paid strip is tinted green";
}
