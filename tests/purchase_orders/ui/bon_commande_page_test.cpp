// The purchase-order list on screen: cards and table rows with their actions, the counts, the
// detail sheet, validation behind its confirmation, at desktop and phone widths in both
// languages.
#include "purchase_orders/ui/bon_commande_page.h"

#include "../../suppliers/suppliers_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/navigator.h"
#include "foundation/query_list_model.h"
#include "printing/printer_devices.h"
#include "purchase_orders/ui/bon_commande_detail_view.h"
#include "purchase_orders/ui/bon_commande_item_delegate.h"
#include "support/render_check.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace docdb;

namespace {

class BonCommandePageTest : public SuppliersFixture {
protected:
    struct RecordingNavigator : Navigator {
        QStringList pushed;
        void push(const QString& route, const docdb::Map&) override { pushed << route; }
        void replaceAll(const QString&, const docdb::Map&) override {}
        void back() override {}
    };

    void SetUp() override {
        testui::installTheme();
        // Fixes the present at 11:00 on the day that order() gives its documents, so the stored
        // orders belong to the clock's current day.
        world.clock.setNow(QDateTime(QDate(2024, 3, 10), QTime(11, 0)));
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Moves the test clock forward by one second in ten steps and runs the events after each, so
    // work timed on that clock and the events it posts both get their turn without real waiting.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            world.clock.advance(100);
            QCoreApplication::processEvents();
        }
    }
    // Stores one order with a single line of 5 units, whose price is the total divided by 5:
    // 150000 gives 30000 each. The division is whole, so totals should be multiples of 5 for the
    // line to agree with them. The id is one digit, so that "3" gives BC000003. The remainder
    // never falls below zero; 20000 paid on 50000 leaves 30000.
    void order(const QString& id, const QString& statut, qint64 total, qint64 paye, const QString& note = {}) {
        Map m{{"numero", "BC00000" + id}, {"date", Value(QDateTime(QDate(2024, 3, 10), QTime(9, 0)))}, {"date_only", 20240310},
              {"statut", statut}, {"lignes", Array{ligne("p1", 5, total / 5)}}, {"fournisseur", sow()}, {"boutique", shopCopy()},
              {"utilisateur", Map{{"id", "u1"}, {"nom", "Awa"}}}, {"note", note.isEmpty() ? Value() : Value(note)}, {"total", total},
              {"paiements", Array()}, {"montant_paye", paye}, {"montant_restant", std::max<qint64>(total - paye, 0)},
              {"search_terme", Array{Value("bc")}}};
        // Only a received order carries a reception time, one hour after it was placed and one
        // hour before the fixed clock.
        if (statut == "recu") m.insert("date_reception", Value(QDateTime(QDate(2024, 3, 10), QTime(10, 0))));
        set("bons_commande/" + id, m);
    }
    // Shows the list page with a real window size and returns it when its first query has
    // answered. The page gets the fixture's navigator, toasts and printers, so it must be gone
    // before the fixture is.
    std::unique_ptr<BonCommandePage> page(QSize size) {
        auto p = std::make_unique<BonCommandePage>(PurchaseOrderSources{world.db(), TestWorld::kv(), world.clock, session, world.guard()},
                                                   PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), printers, world.http()},
                                                   shop(), false, nav, toasts);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        // An empty result also ends the wait, so a test that stores no order can use this helper
        // too.
        pumpUntil([&] { return p->state().list()->rowCount() > 0 || p->state().list()->status() == QueryListModel::Status::empty; });
        settle();
        return p;
    }
    // A row's buttons are rectangles given by the delegate, not widgets that could be found by
    // name, so a click needs this computed point. The row must exist, as its order is
    // dereferenced. An action the row does not offer gives the point (0, 0).
    QPoint actionPoint(BonCommandePage& p, int row, BonCommandeItemDelegate::Action action) {
        auto* delegate = static_cast<BonCommandeItemDelegate*>(p.listView()->itemDelegate());
        // visualRect answers in viewport coordinates, so the click has to be sent to the list's
        // viewport and not to the list itself.
        const QRect rect = p.listView()->visualRect(p.state().list()->index(row));
        for (const auto& [a, r] : delegate->actionRects(rect, *p.state().orderAt(row)))
            if (a == action) return r.center();
        return {};
    }

    RecordingNavigator nav;
    ToastCenter toasts{world.clock};
    PrinterDevices printers;
};

}  // namespace

// Stores one order in each of three statuses, then photographs the list, the filters, the table
// and the detail sheet in two languages at two widths, with a new page for each combination.
TEST_F(BonCommandePageTest, Renders) {
    order("1", "enAttente", 150000, 0, "Livrer avant vendredi, au dépôt de Matoto derrière la station");
    order("2", "recu", 80000, 80000);
    order("3", "valide", 50000, 20000);
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = page(size);
            // Settles first so that the picture and the check see the same finished screen, and
            // saves the picture before a finding can fail. The tag with locale and width keeps the
            // files apart.
            const auto shoot = [&](QWidget* w, const QString& name, const renders::Expect& expect) {
                settle();
                EXPECT_TRUE(w->grab().save(renders::renderDir("purchase_orders") + "/bons_commande_" + name + "_" + tag + ".png"));
                renders::Expect english = expect;
                english.english = true;
                EXPECT_EQ(renders::findingsIn(w, english), "") << name.toStdString() << " " << tag.toStdString();
            };
            const bool phone = size == renders::phone;
            // The filter text depends on the width: a phone shows only the folded header, while
            // the desktop shows the number field directly.
            renders::Expect cards{{"BC000003", AppTranslations::tr("purchase_order_count_pending"),
                                   phone ? AppTranslations::tr("search_filters") : AppTranslations::tr("filter_by_number")},
                                  {"bonCommandeCounts", "bonCommandeFilters", "bonCommandeTitle"}, {}};
            cards.lists = {"bonCommandeList"};
            shoot(p.get(), "cards", cards);
            // The bar leaves the title whole on a phone: the guide and the reset fold into a menu.
            auto* barTitle = p->findChild<QLabel*>("appBarTitle");
            ASSERT_TRUE(barTitle);
            EXPECT_EQ(barTitle->text(), AppTranslations::tr("purchase_orders")) << tag.toStdString();
            auto* folded = qobject_cast<QToolButton*>(p->findChild<QWidget*>("bonCommandeOverflow"));
            ASSERT_TRUE(folded && folded->menu());
            // isVisibleTo asks whether the widget would show inside the page, whatever the state
            // of the window itself. The menu exists at both widths with the same two entries; what
            // changes is whether its button shows.
            EXPECT_EQ(folded->isVisibleTo(p.get()), phone);
            EXPECT_EQ(p->findChild<QWidget*>("bonCommandeGuide")->isVisibleTo(p.get()), !phone);
            QStringList entries;
            for (const QAction* a : folded->menu()->actions()) entries << a->text();
            EXPECT_EQ(entries, (QStringList{AppTranslations::tr("usage_guide"), AppTranslations::tr("refresh")}));
            if (phone) {
                // Folded at first; unfolded, every field shows.
                QWidget* header = p->findChild<QWidget*>("filterHeader");
                ASSERT_TRUE(header);
                QTest::mouseClick(header, Qt::LeftButton);
                settle();
                shoot(p.get(), "filters_open", {{AppTranslations::tr("filter_by_number"), AppTranslations::tr("filter_by_supplier")}, {"filterStatut"}, {}});
                // The header is looked up again instead of reusing the pointer, because unfolding
                // may have replaced it.
                QTest::mouseClick(p->findChild<QWidget*>("filterHeader"), Qt::LeftButton);
                settle();
                // Folding has to take the field out of the page, not just hide it, since findChild
                // would still find a hidden one.
                EXPECT_FALSE(p->findChild<QWidget*>("filterNumero")) << "folded again";
            }
            // One order of each: each count's title says one ("Validé", not "Validés").
            const auto title = [&](const char* card) {
                // Returns the card's first label that has a text and is not the number. With no
                // such label it returns an empty string, which then fails the comparison.
                for (QLabel* l : p->findChild<QWidget*>(card)->findChildren<QLabel*>())
                    if (!l->text().isEmpty() && l->objectName() != "countValue") return l->text();
                return QString();
            };
            // The expected words are written out instead of translated, because a lookup could
            // return the same wrong plural as the screen.
            const bool fr = locale == AppTranslations::fallbackLocale;
            EXPECT_EQ(title("countValidated"), fr ? QString::fromUtf8("Validé") : QString("Validated")) << tag.toStdString();
            EXPECT_EQ(title("countReceived"), fr ? QString::fromUtf8("Reçu") : QString("Received")) << tag.toStdString();
            if (size == renders::desktop) {
                p->state().toggleLayout();
                settle();
                shoot(p.get(), "table", {{"BC000003"}, {"bonCommandeTableHeader"}, {}});
                // Switches back from the table, so the detail below is opened from the layout the
                // page started in.
                p->state().toggleLayout();
            }
            p->openDetail(*p->state().orderAt(0));
            settle();
            shoot(p.get(), "detail", {{AppTranslations::tr("remaining_to_pay"), AppTranslations::tr("print_pdf")}, {"bonCommandeDetail"},
                                      {{"Produit p1", "the fixture's product name"}}});
            // Closes the overlays belonging to this page while it is still alive; it is destroyed
            // at the end of this pass.
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
        }
    }
}

TEST_F(BonCommandePageTest, TheDetailSheetShowsShortReceptionsAndTheAmountsState) {
    order("2", "recu", 80000, 80000);
    // Read back through the store and then changed only in memory, so the document itself keeps
    // its full reception.
    BonCommande b = BonCommande::fromJson("2", get("bons_commande/2").data());
    Map line = b.lignes[0].toMap();
    // toMap gives a separate map, so the changed line must be put back into the array below.
    // Receiving 3 of the 5 ordered units is what makes the reception short and its figure orange.
    line.insert("quantite_recue", 3);
    b.lignes[0] = Value(line);
    BonCommandeDetailView view(b, "GNF", {});
    const QLabel* recue = view.findChild<QLabel*>("quantiteRecue");
    ASSERT_TRUE(recue);
    EXPECT_EQ(recue->palette().color(QPalette::WindowText), Theme::orange);
    // 80000 paid on 80000 leaves nothing due, which is the case shown in green.
    EXPECT_EQ(view.findChild<QLabel*>("resteAPayer")->palette().color(QPalette::WindowText), Theme::successGreen);
    EXPECT_EQ(view.findChild<QPushButton*>("detailPayments")->text(), "Voir les paiements");
    // The line still holds its received quantity of 3, so the label's absence must come from the
    // status alone.
    b.statut = StatutBonCommande::valide;
    BonCommandeDetailView pending(b, "GNF", {});
    EXPECT_FALSE(pending.findChild<QLabel*>("quantiteRecue")) << "an order not received shows no received quantity";
}

TEST_F(BonCommandePageTest, ValidatingFromACardAsksThenTheListShowsItValidated) {
    order("1", "enAttente", 150000, 0);
    auto p = page(renders::desktop);
    // Clicks the place where the delegate puts the button of row 0, the only order stored.
    QTest::mouseClick(p->listView()->viewport(), Qt::LeftButton, {}, actionPoint(*p, 0, BonCommandeItemDelegate::Action::valider));
    settle();
    auto* dialog = p->window()->findChild<MessageBoxDialog*>();
    ASSERT_TRUE(dialog);
    QPushButton* confirm = nullptr;
    // The button is found by its French text, so this test depends on the fallback locale that
    // TearDown restores.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == "Valider") confirm = b;
    ASSERT_TRUE(confirm);
    // The dialog may be deleted when it closes; the guarded pointer lets the next check accept
    // that as well as a hidden dialog.
    QPointer<MessageBoxDialog> asked(dialog);
    confirm->click();
    settle();
    EXPECT_TRUE(!asked || !asked->isVisible()) << "the confirmation closes";
    // Waits for the stored status first and then for the list to show it, so a failure tells a
    // write that never came from a list that did not follow it.
    waitForField("bons_commande/1", "statut", Value("valide"));
    pumpUntil([&] { return p->state().orderAt(0) && p->state().orderAt(0)->statut == StatutBonCommande::valide; });
}

TEST_F(BonCommandePageTest, EveryCardsButtonsLieWithinItsCardAtBothWidths) {
    order("1", "enAttente", 150000, 0, "Livrer avant vendredi, au dépôt de Matoto derrière la station");
    order("2", "recu", 80000, 80000);
    order("3", "valide", 50000, 20000);
    for (const QSize size : {renders::desktop, renders::phone}) {
        auto p = page(size);
        auto* delegate = static_cast<BonCommandeItemDelegate*>(p->listView()->itemDelegate());
        // The loop below dereferences the orders of rows 0 to 2, so all three must be there before
        // it starts.
        ASSERT_EQ(p->state().list()->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            // The card is the row less its margins, 12 pixels at each side and 6 above and below:
            // a row of 360 by 200 leaves a card of 336 by 188. The delegate is given the whole
            // row, so its buttons must respect those margins themselves.
            const QRect card = p->listView()->visualRect(p->state().list()->index(row)).adjusted(12, 6, -12, -6);
            const auto actions = delegate->actionRects(p->listView()->visualRect(p->state().list()->index(row)), *p->state().orderAt(row));
            // Without this, a row that offers no action would pass the loop unchecked.
            ASSERT_FALSE(actions.empty());
            for (const auto& [action, square] : actions)
                EXPECT_TRUE(card.contains(square)) << "row " << row << " at " << size.width() << " px";
        }
    }
}

// No order is stored, so the pages open on an empty list; the arrows have to work there too.
TEST_F(BonCommandePageTest, TheDaysArrowsSitInTheBarOnADesktopAndByTheRangeOnAPhone) {
    for (const QSize size : {renders::desktop, renders::phone}) {
        const bool phone = size == renders::phone;
        auto p = page(size);
        // Both pairs of arrows exist at either width. The pair that belongs to the other width is
        // checked as hidden first.
        EXPECT_FALSE(p->findChild<QWidget*>(phone ? "previousDay" : "previousDayCard")->isVisibleTo(p.get()));
        EXPECT_FALSE(p->findChild<QWidget*>(phone ? "nextDay" : "nextDayCard")->isVisibleTo(p.get()));
        for (const auto& [name, step] : {std::pair{phone ? "previousDayCard" : "previousDay", -1}, std::pair{phone ? "nextDayCard" : "nextDay", 1}}) {
            auto* arrow = qobject_cast<QToolButton*>(p->findChild<QWidget*>(name));
            ASSERT_TRUE(arrow && arrow->isVisibleTo(p.get())) << name;
            // Read again before each click, so the second arrow is measured from the day the first
            // one led to: from the 10th, back to the 9th, then forward to the 10th.
            const QDate from = p->state().dateRange()->first.date();
            arrow->click();
            // Read straight after the click with no settling, so the range must change within the
            // click itself.
            EXPECT_EQ(p->state().dateRange()->first.date(), from.addDays(step)) << name;
        }
    }
}
