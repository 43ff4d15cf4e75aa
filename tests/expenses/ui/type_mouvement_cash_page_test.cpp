/*
 * Drives the screen that lists the kinds of cash movement, using real mouse clicks on its grid and
 * reading the results back from the test database. Types are stored first, then a page is built
 * for a given window size and user rights. The edit and remove icons belong to the grid's delegate
 * and are not widgets, so the tests ask the delegate where they lie and click there. Adding and
 * renaming go through a sheet, and deleting goes through a confirmation dialog. The last test
 * saves pictures of each state in two languages and two sizes.
 */
#include "expenses/ui/type_mouvement_cash_page.h"

#include "expenses_ui_fixture.h"
#include "expenses/type_mouvement_cash_page_state.h"
#include "expenses/ui/type_mouvement_cash_card_delegate.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/query_list_model.h"
#include "shell/shell_routes.h"
#include "support/render_check.h"
#include "ui/bottom_sheet.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/surfaces.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using docdb::Map;
using docdb::Value;

namespace {

// Builds on the shared expenses fixture for the shop, toasts and navigator, and adds what this
// screen needs. Its page() hides the base class's function of the same name, so here a call builds
// the types screen and not the expenses one.
class TypeMouvementCashPageTest : public ExpensesUiTest {
protected:
    // Stores a type for the fixture's shop and waits for the write. The tests call it before
    // page(), so the first load already has the rows.
    void putType(const QString& id, const QString& nom) {
        await(world.db().doc("type_mouvement_cash/" + id).set(TypeMouvementCash::documentOf(nom, shop.toJson())));
    }
    std::unique_ptr<TypeMouvementCashPage> page(QSize size) {
        auto p = std::make_unique<TypeMouvementCashPage>(till(), shop, toasts, nav);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        // Lets the first load finish, so callers can use row indexes straight away.
        settle();
        return p;
    }
    // The middle of an action's square on a row's cell.
    static QPoint actionPoint(TypeMouvementCashPage& p, int row, TypeMouvementCashCardDelegate::Action action) {
        // The cast is unchecked and holds only while the grid uses this delegate class.
        auto* delegate = static_cast<TypeMouvementCashCardDelegate*>(p.grid()->itemDelegate());
        const QRect cell = p.grid()->visualRect(p.state().types()->index(row));
        for (const auto& [a, r] : delegate->actionRects(cell))
            if (a == action) return r.center();
        // Reached when the card does not offer the action, for instance when the user lacks the
        // right. The result is then the point 0,0.
        return {};
    }
};

}  // namespace

TEST_F(TypeMouvementCashPageTest, FourColumnsOnAWideWindowOneOnAPhoneAndTheActionsOfTheRights) {
    putType("t1", "Loyer");
    putType("t2", "Transport");
    auto wide = page(renders::desktop);
    EXPECT_EQ(wide->columns(), 4);
    EXPECT_EQ(wide->state().types()->rowCount(), 2);
    // Equal tops prove that the two cards share a row, which the column count alone would not
    // show.
    const QRect a = wide->grid()->visualRect(wide->state().types()->index(0));
    const QRect b = wide->grid()->visualRect(wide->state().types()->index(1));
    EXPECT_EQ(a.top(), b.top()) << "side by side";
    ASSERT_TRUE(wide->addButton());
    EXPECT_TRUE(wide->addButton()->isVisible());
    auto phone = page(renders::phone);
    EXPECT_EQ(phone->columns(), 1);
    const QRect c = phone->grid()->visualRect(phone->state().types()->index(1));
    EXPECT_GT(c.top(), a.top()) << "one under the other";

    // Changes the signed-in rights before the third page is built. With the delete right alone
    // there is no add button at all, so its pointer is null, and a card keeps the remove icon as
    // its single action.
    grant({"supprimerTypeMouvementCash"}, "U2", "Kadi");
    auto limited = page(renders::desktop);
    EXPECT_FALSE(limited->addButton());
    auto* delegate = static_cast<TypeMouvementCashCardDelegate*>(limited->grid()->itemDelegate());
    const auto actions = delegate->actionRects(limited->grid()->visualRect(limited->state().types()->index(0)));
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.front().first, TypeMouvementCashCardDelegate::Action::remove);
}

TEST_F(TypeMouvementCashPageTest, TheCardsIconsRenameAndDeleteAfterAConfirmation) {
    putType("t1", "Loyer");
    auto p = page(renders::desktop);
    QTest::mouseClick(p->grid()->viewport(), Qt::LeftButton, {}, actionPoint(*p, 0, TypeMouvementCashCardDelegate::Action::edit));
    settle();
    ASSERT_TRUE(p->sheet());
    // The sheet's text field opens filled with the current name, which shows that the click
    // reached row 0's edit icon.
    auto* edit = p->sheet()->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "Loyer");
    edit->setText("Loyer mensuel");
    // Buttons are found by their translated caption, so this works in whichever locale the test
    // runs.
    for (QPushButton* button : p->sheet()->findChildren<QPushButton*>())
        if (button->text() == AppTranslations::tr("save")) button->click();
    // Thirty rounds make 3 seconds of test clock, covering the write and the closing of the sheet.
    settle(30);
    EXPECT_EQ(doc("type_mouvement_cash/t1").value("nom"), Value("Loyer mensuel"));
    // Either outcome is accepted: the page may have dropped its pointer to the sheet, or still
    // hold one that is closed.
    EXPECT_TRUE(!p->sheet() || !p->sheet()->isOpen()) << "a rename closes its sheet";
    EXPECT_FALSE(p->state().sheetOpen());

    // The position is computed again because the rename may have changed the list since the first
    // click.
    QTest::mouseClick(p->grid()->viewport(), Qt::LeftButton, {}, actionPoint(*p, 0, TypeMouvementCashCardDelegate::Action::remove));
    settle();
    // The remove icon must open a question first. The cast gives null if any other overlay is on
    // top, and the test stops there.
    auto* confirm = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(p.get()));
    ASSERT_TRUE(confirm);
    for (QPushButton* button : confirm->findChildren<QPushButton*>())
        if (button->text() == AppTranslations::tr("yes")) button->click();
    settle(30);
    EXPECT_FALSE(exists("type_mouvement_cash/t1"));
    EXPECT_EQ(ModalOverlay::top(p.get()), nullptr);
}

TEST_F(TypeMouvementCashPageTest, Renders) {
    putType("t1", "Loyer");
    // This name is far longer than the others, so the pictures also cover a card whose text needs
    // more room.
    putType("t2", "Frais de transport et de livraison des commandes");
    putType("t3", "Électricité");
    putType("t4", "Salaires");
    putType("t5", "Entretien");
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = page(size);
            // Settles, saves a picture and checks the expected texts and object names. It captures
            // the page and tag by reference, so it is usable only within this pass of the loop.
            const auto shoot = [&](const QString& name, const renders::Expect& expect) {
                settle();
                EXPECT_TRUE(p->grab().save(renders::renderDir("expenses") + "/" + name + "_" + tag + ".png"));
                EXPECT_EQ(renders::findingsIn(p.get(), expect), "") << name.toStdString() << " " << tag.toStdString();
            };
            shoot("types", {{"BOUTIQUE B1", AppTranslations::tr("cash_movement_type"), "Loyer", "Électricité"},
                            {"typesGrid", "addType"},
                            {}});
            p->openSheet();
            shoot("types_add_sheet", {{AppTranslations::tr("create_type"), AppTranslations::tr("type_name"),
                                       AppTranslations::tr("save"), AppTranslations::tr("cancel")},
                                      {"typeSheet"},
                                      {}});
            // The add sheet has to go before the rename sheet opens, or both would be stacked in
            // the next picture.
            ModalOverlay::closeTop(QVariant(), p.get());
            // Passing a type opens the same sheet for renaming. Five types are stored above, so
            // row 0 exists and can be dereferenced.
            p->openSheet(*p->state().typeAt(0));
            shoot("types_rename_sheet", {{AppTranslations::tr("edit_type"), AppTranslations::tr("type_name")}, {"typeSheet"}, {}});
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
        }
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}
