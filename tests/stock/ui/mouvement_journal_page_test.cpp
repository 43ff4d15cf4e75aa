/*
 * Drives the stock movement screens the way a keeper uses them, from the new movement sheet to the
 * journal, and then reads the stored documents to see what the save did. The fixture seeds a shop
 * with two products and registers the stock routes, and its navigator builds real pages, so the
 * sheet can push the form and the form can close back onto the journal. The test session and the
 * stored records are shared by all the steps of a test. A role must be signed in before a page is
 * opened, because it decides whether the page is built at all.
 */
#include "stock/ui/mouvement_form_page.h"
#include "stock/ui/mouvement_journal_page.h"
#include "stock/ui/new_mouvement_sheet_view.h"
#include "stock/ui/mouvement_produit_picker.h"

#include "foundation/navigator.h"
#include "platform/key_value_store.h"
#include "session/local_session.h"
#include "session/session_user.h"
#include "shell/shell_routes.h"
#include "support/poppler.h"
#include "support/recording_print_service.h"
#include "support/session_world.h"
#include "ui/bottom_sheet.h"
#include "ui/form_state.h"
#include "ui/message_box_dialog.h"
#include "ui/route_table.h"
#include "stock_ui_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using docdb::Array;
using docdb::Map;

// Builds each pushed page from the route table and shows it, as the root window does.
struct JournalNavigator : Navigator {
    // Read at push time, so the form opened later gets the same size as the journal that led to
    // it.
    QSize size{1280, 800};
    std::vector<std::unique_ptr<QWidget>> pages;
    QStringList routes;
    void push(const QString& route, const Map& args) override {
        // Recorded before the build, so a refused route still appears here while the page stack
        // does not grow.
        routes << route;
        QWidget* w = RouteTable::build(route, args, *this);
        // The table builds nothing for a user without the right. The previous page then stays on
        // top, which the rights test counts on.
        if (!w) return;
        w->resize(size);
        w->show();
        pages.emplace_back(w);
    }
    void replaceAll(const QString&, const Map&) override {}
    // The form's own save flow ends up here, so the page may still be running its handler.
    // Releasing it and using deleteLater leaves it alive until control is back in the event loop;
    // a plain pop_back would destroy it at once.
    void back() override {
        if (pages.empty()) return;
        pages.back()->hide();
        pages.back().release()->deleteLater();
        pages.pop_back();
    }
    QWidget* top() const { return pages.empty() ? nullptr : pages.back().get(); }
};

// Holds an administrator's session and two products that differ in lot tracking, so one entry
// covers both the save that asks for an expiry date and the one that does not.
class MouvementScreens : public StockUiFixture {
protected:
    JournalNavigator nav;

    MouvementScreens() {
        useSession(world);
        signInAs("Administrateur");
        registerStockRoutes(sources(), toasts);
        Map shopDoc{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}, {"suivre_peremption", true}};
        set("boutiques/B1", shopDoc);
        set("categories/C1", Map{{"nom", "Boissons"}, {"boutique", Map{{"id", "B1"}}}});
        // The stock of 24 and the expiry of 2025-03-01 given by product() are the starting values
        // that the first test compares with after the save.
        product("P1", "Eau minérale 1,5 L", 24, Array{Map{{"id", "u1"}, {"nom", "Bouteille"}, {"total_unite", 1}},
                                                      Map{{"id", "u6"}, {"nom", "Pack de 6"}, {"total_unite", 6}}},
                true);
        product("P2", "Savon de Marseille", 10, Array{Map{{"id", "s1"}, {"nom", "Pièce"}, {"total_unite", 1}}}, false);
    }

    // Overwrites the stored session user, so a second call within a test changes the role for the
    // pages opened after it.
    static void signInAs(const QString& role) {
        Utilisateur u;
        u.id = "u1";
        u.nom = "Awa";
        u.role = role;
        u.code = role == "Administrateur" ? QString() : QStringLiteral("4821");
        u.entreprise = Map{{"id", "E1"}};
        u.boutique = Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}};
        LocalSession::setSessionUser(TestWorld::kv(), u);
    }
    // The search term is the start of the name in lower case: "Eau minérale 1,5 L" gives "eau".
    void product(const QString& id, const QString& nom, qint64 stock, Array units, bool lots) {
        set("produits/" + id, Map{{"nom", nom}, {"stock", stock}, {"suivre_stock", true}, {"suivre_peremption", lots},
                                  {"prochaine_peremption", "2025-03-01"}, {"conditionnements", units}, {"image", ""},
                                  {"search_terme", Array{nom.left(3).toLower()}},
                                  {"categorie", Map{{"id", "C1"}, {"nom", "Boissons"}, {"boutique", Map{{"id", "B1"}}}}}});
    }
    // Opens the journal and waits for both the list and the statistics, which finish separately.
    // The result is null when the page on top is not a journal, hence the null check inside the
    // wait.
    MouvementJournalPage* journal(QSize size) {
        nav.size = size;
        nav.push(ModuleRoutes::mouvementsStock, {});
        auto* page = qobject_cast<MouvementJournalPage*>(nav.top());
        settleUntil([&] { return page && page->state().loaded() && !page->state().statsLoading(); });
        return page;
    }
    // Hidden buttons are children too, so the visibility check keeps a button the user cannot see
    // from being clicked. Returns null when none matches.
    static QPushButton* buttonWithText(QWidget* root, const QString& text) {
        for (QPushButton* b : root->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible()) return b;
        return nullptr;
    }
    // The sheet, the form, the lot sheet and the save, as a keeper goes through them.
    MouvementFormPage* startEntry(MouvementJournalPage* page, const std::function<void(QWidget*)>& onStep = {}) {
        // Needs a role that may add movements: for the others openNewMovement() returns null.
        NewMouvementSheetView* sheet = page->openNewMovement();
        settleUntil([&] { return sheet->shopsRead(); });
        // The callback gets the topmost overlay and runs twice, once on the first step and once
        // after the products are picked.
        if (onStep) onStep(ModalOverlay::top(page));
        // No type button is clicked here, so the choice is written by hand to both the form and
        // the sheet's state before going on.
        sheet->form().setRaw("type_mouvement", Mouvement::entree);
        sheet->sheet().setType(Mouvement::entree);
        sheet->pressNext();
        // The picker does not exist before the second step, so the wait tests the pointer first.
        settleUntil([&] { return sheet->picker() && sheet->picker()->state().loaded(); });
        EXPECT_EQ(sheet->sheet().step(), 2);
        sheet->pressNext();  // nothing picked yet: the sheet stays
        EXPECT_EQ(sheet->sheet().step(), 2);
        sheet->picker()->tapRow(0);
        sheet->picker()->tapRow(1);
        settle();
        if (onStep) onStep(ModalOverlay::top(page));
        sheet->pressNext();
        settle();
        // The last pressNext() pushes the form through the navigator. If something else is on top
        // the cast gives null, and the callers assert on that.
        return qobject_cast<MouvementFormPage*>(nav.top());
    }
};

// Follows one entry through every screen it touches. The later checks rest on the quantities typed
// here: 8 bottles of water over two units, and 1 soap.
TEST_F(MouvementScreens, FromTheSheetToTheJournalTheStockAndTheLots) {
    MouvementJournalPage* page = journal({1280, 800});
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->addButton(), nullptr);
    EXPECT_EQ(page->listMessage()->property("text").toString(), QStringLiteral("Aucun mouvement trouvé"));

    MouvementFormPage* form = startEntry(page);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->form().cells().size(), 3u);  // two units of water, one of soap
    // Each plus adds one of that cell's unit. Water gets 2 x 1 + 1 x 6 = 8, so its stock should go
    // from 24 to 32, and soap goes from 10 to 11.
    form->form().plus(0);
    form->form().plus(0);
    form->form().plus(1);  // 2 bottles and a pack of 6
    form->form().plus(2);
    form->pressSave();
    settle();
    auto* confirm = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(form));
    ASSERT_NE(confirm, nullptr);
    buttonWithText(confirm, AppTranslations::tr("yes"))->click();
    settleUntil([&] { return form->openLotSheet() != nullptr; });
    ASSERT_NE(form->openLotSheet(), nullptr);  // only the water tracks its lots

    // A missing date keeps the sheet open; then the lot is entered.
    EXPECT_FALSE(form->confirmLots());
    // The refused confirmation leaves the same sheet open, and its confirm button is pressed again
    // below.
    QWidget* lots = form->openLotSheet();
    auto* numero = lots->findChild<QLineEdit*>();
    ASSERT_NE(numero, nullptr);
    // Left empty on purpose: the lot is then stored under SANS-LOT, as checked further down.
    numero->setText("");
    // The sheet's fields register in the page's form state.
    auto* formState = form->findChild<FormState*>();
    ASSERT_NE(formState, nullptr);
    // The field name ends with the product's id, so each product that tracks lots has its own
    // date.
    formState->setRaw("date_peremption_P1", QDate(2025, 2, 10));
    lots->findChild<QPushButton*>("lotConfirm")->click();
    // A successful save closes the form through back(), which brings the journal to the top again.
    settleUntil([&] { return nav.top() == page; });
    ASSERT_EQ(nav.top(), page);

    // The journal lists it live; the store holds its stock and lot effects.
    settleUntil([&] { return page->state().list()->rowCount() == 1; });
    ASSERT_EQ(page->state().list()->rowCount(), 1);
    const Mouvement m = *page->state().movementAt(0);
    EXPECT_EQ(m.typeMouvement, Mouvement::entree);
    // Lines are counted per product, not per unit: the two water cells make one line and the soap
    // makes the other.
    EXPECT_EQ(m.lignes.size(), 2u);
    EXPECT_EQ(await(world.db().doc("produits/P1").get()).data().value("stock").toInt(), 24 + 8);
    EXPECT_EQ(await(world.db().doc("produits/P2").get()).data().value("stock").toInt(), 11);
    // The new lot expires before the seeded 2025-03-01, so the product's next expiry moves forward
    // to it.
    EXPECT_EQ(await(world.db().doc("produits/P1").get()).data().value("prochaine_peremption").toString(), QStringLiteral("2025-02-10"));
    const auto lotDocs = await(world.db().collection("lots_produits").get());
    // Only one lot exists although two products came in, and its quantity is the total of 8 in
    // single bottles, not the number of packs.
    ASSERT_EQ(lotDocs.size(), 1u);
    EXPECT_EQ(lotDocs.docs().front().data().value("numero_lot").toString(), QStringLiteral("SANS-LOT"));
    EXPECT_EQ(lotDocs.docs().front().data().value("quantite").toInt(), 8);

    // Its detail beside the cards once the view is switched.
    EXPECT_TRUE(page->showsTable());
    page->toggleView();
    settleUntil([&] { return page->state().list()->rowCount() == 1; });
    EXPECT_FALSE(page->showsTable());
    page->tapRow(0);
    settle();
    ASSERT_TRUE(page->state().selected().has_value());
    ASSERT_NE(page->detail(), nullptr);
    EXPECT_EQ(page->detail()->findChildren<QWidget*>("detailLine").size(), 2);

    // The detail prints the movement; the report's share option delivers a PDF file.
    auto printer = std::make_shared<RecordingPrintService>();
    // The print service is set for the whole process, not for one page, so it is set back to null
    // at the end and the recorder does not serve later tests.
    pdf::setPrintService(printer);
    page->detail()->findChild<QToolButton*>("detailPrint")->click();
    settleUntil([&] { return !printer->printed.empty(); });
    ASSERT_EQ(printer->printed.size(), 1u);
    EXPECT_TRUE(poppler::text(printer->printed[0].bytes).contains(QStringLiteral("Eau minérale 1,5 L")));
    BottomSheet* options = page->openReportOptions();
    settle();
    // The options differ by their download property, not by their text, so the search works in any
    // language. One click is enough, since exactly one shared file is expected.
    for (QWidget* row : options->findChildren<QWidget*>("reportOption"))
        if (row->property("download").toBool()) {
            QTest::mouseClick(row, Qt::LeftButton);
            break;
        }
    settleUntil([&] { return !printer->shared.empty(); });
    ASSERT_EQ(printer->shared.size(), 1u);
    // Each shared entry pairs the file name with the bytes of the document.
    EXPECT_TRUE(printer->shared[0].first.endsWith(".pdf"));
    EXPECT_TRUE(poppler::text(printer->shared[0].second).contains(QStringLiteral("Boutique Kaloum")));
    pdf::setPrintService(nullptr);
}

// Three levels of right: the administrator of the other tests may add, a Collaborateur may only
// look, and a Caissier does not get the page.
TEST_F(MouvementScreens, RightsDecideWhoSeesTheJournalAndWhoAddsToIt) {
    signInAs("Collaborateur");
    MouvementJournalPage* page = journal({1280, 800});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->addButton(), nullptr);
    EXPECT_EQ(page->openNewMovement(), nullptr);

    // The journal opened for the first role stays on the stack, so a refused push leaves the count
    // at 1.
    signInAs("Caissier");
    nav.push(ModuleRoutes::mouvementsStock, {});
    EXPECT_EQ(nav.pages.size(), 1u);  // refused: no new page
}

TEST_F(MouvementScreens, ACompactWindowShowsCardsAndKeepsTheStoredTable) {
    // Written before the page is opened, so that the journal starts with a stored preference for
    // the table.
    world.kv().write(MouvementJournal::ViewMode::storeKey, QStringLiteral("table"));
    MouvementJournalPage* page = journal({390, 800});
    EXPECT_TRUE(page->compact());
    EXPECT_FALSE(page->showsTable());
    // Showing cards in a narrow window must not overwrite the choice kept for wide ones.
    EXPECT_EQ(world.kv().read(MouvementJournal::ViewMode::storeKey).toString(), QStringLiteral("table"));
    // Widening the window does not bring the table back on a page that is already open.
    nav.pages.back()->resize(1280, 800);
    settle();
    EXPECT_FALSE(page->showsTable());
}

// Goes through the whole entry once for each language and size, four times in all, on the same
// stored data. Movements therefore pile up from one pass to the next.
TEST_F(MouvementScreens, Renders) {
    for (const QString locale : {"fr_FR", "en_US"}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 800)}) {
            const QString tag = QStringLiteral("%1_%2").arg(locale).arg(size.width());
            MouvementJournalPage* page = journal(size);
            int step = 0;
            MouvementFormPage* form = startEntry(page, [&](QWidget* sheet) {
                ++step;
                // The step number goes into the file name, giving step1 and step2 for each tag,
                // such as fr_FR_1280.
                if (sheet) EXPECT_TRUE(render(page->window(), QStringLiteral("mouvement_sheet_step%1_%2").arg(step).arg(tag)));
            });
            ASSERT_NE(form, nullptr);
            // One bottle and one soap: the water is needed, since without it no lot sheet would
            // open.
            form->form().plus(0);
            form->form().plus(2);
            settle();
            EXPECT_TRUE(render(form, "mouvement_form_" + tag));
            form->pressSave();
            settle();
            buttonWithText(ModalOverlay::top(form), AppTranslations::tr("yes"))->click();
            settleUntil([&] { return form->openLotSheet() != nullptr; });
            EXPECT_TRUE(render(form, "mouvement_lot_sheet_" + tag));
            form->findChild<FormState*>()->setRaw("date_peremption_P1", QDate(2025, 2, 10));
            form->openLotSheet()->findChild<QPushButton*>("lotConfirm")->click();
            // Asks for some rows rather than exactly one, because the earlier passes have already
            // left theirs.
            settleUntil([&] { return nav.top() == page && page->state().list()->rowCount() > 0; });
            settleUntil([&] { return !page->state().statsLoading(); });
            settle();
            EXPECT_TRUE(render(page, "mouvement_journal_" + tag));
            // Only the wide size can switch between table and cards. The second toggleView()
            // undoes the first, so the view mode is left as this pass found it.
            if (size.width() > 600) {
                page->toggleView();
                settle();
                page->tapRow(0);
                settle();
                EXPECT_TRUE(render(page, "mouvement_journal_cards_" + tag));
                page->toggleView();
            } else {
                page->state().togglePanel();
                settle();
                EXPECT_TRUE(render(page, "mouvement_journal_filters_" + tag));
                // The filter panel is closed again before the row is tapped, so it does not show
                // in the detail picture.
                page->state().togglePanel();
                page->tapRow(0);
                settle();
                EXPECT_TRUE(render(page, "mouvement_detail_" + tag));
            }
            // Closes overlays until none is left, then drops the journal, so the next pass starts
            // with an empty page stack.
            while (ModalOverlay::closeTop()) {}
            nav.back();
            settle();
        }
    }
}

}  // namespace
