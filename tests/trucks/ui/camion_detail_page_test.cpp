// A truck's page on screen: its three tabs at desktop and phone widths in both languages, a
// truck without operations, and the controls each right shows on both layouts.
#include "trucks/ui/camion_detail_page.h"

#include "foundation/query_list_model.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "trucks/camion_detail_state.h"
#include "trucks_ui_fixture.h"
#include "ui/bottom_sheet.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

using docdb::Map;
using docdb::Value;

namespace {

// Builds the real detail page at desktop and phone sizes and checks its widgets, texts, tones and
// model rows. Operations are stored first, then page() shows the widget and waits for the
// operations and the balance, and tab() switches through the page's state. Rights are set by
// signing in before the page is built, after the owner has added the truck. Sheets and dialogs
// appear through posted events, so settlePosted() comes between an action and the check on its
// effect.
class CamionDetailPageTest : public TrucksUiFixture {
protected:
    void operation(const QString& id, const Camion& c, const QString& type, const QString& categorie, qint64 montant, int day,
                   const QString& note = {}) {
        // Written straight to the database and not through the service, so a test picks the id,
        // the day of January 2026 and any category text, such as one typed by hand.
        Map m{{"type", type}, {"categorie", categorie}, {"montant", montant}, {"date", Value(QDateTime(QDate(2026, 1, day), QTime(9, 0)))}};
        if (!note.isEmpty()) m.insert("note", note);
        storedOperation(id, m, c.id);
    }
    std::unique_ptr<CamionDetailPage> page(const Camion& c, QSize size) {
        auto p = std::make_unique<CamionDetailPage>(sources(), toasts, shop(), c, nav);
        shown(p.get(), size);
        // Both conditions are needed: the operations and the balance are separate results, and a
        // check made after only one of them could read a half-filled page.
        waitOrFail([&] { return !p->state().loading() && p->state().solde(); }, "the operations and the balance");
        settlePosted();
        return p;
    }
    void tab(CamionDetailPage& p, int i) {
        p.state().setTab(i);
        settlePosted();
    }
    // A widget that was never created and one that is hidden both give false, so a check for
    // absence holds whichever way a layout leaves a control out. isVisible() also needs each
    // parent to be shown, which is why page() shows the widget first.
    static bool visible(QWidget* root, const char* name) {
        auto* w = root->findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isVisible();
    }
};

}  // namespace

TEST_F(CamionDetailPageTest, RendersItsThreeTabsAtDesktopAndPhoneWidthsInBothLanguages) {
    const Camion truck = addTruck("AB-123");
    operation("o1", truck, "recette", "transport", 450000, 3, "Conakry - Kindia");
    operation("o2", truck, "depense", "carburant", 120000, 4);
    operation("o3", truck, "depense", "Lavage", 15000, 5, "Station Total");
    const QString dir = renders::renderDir("trucks");
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // Set before the page is built, so its texts are created in the language under test.
        AppTranslations::setLocale(locale);
        const bool fr = locale == AppTranslations::fallbackLocale;
        for (const auto& [size, tag] : {std::pair{renders::desktop, "desktop"}, std::pair{renders::phone, "phone"}}) {
            const std::string at = std::string(tag) + " " + locale.toStdString();
            SCOPED_TRACE(at);
            auto p = page(truck, size);
            const bool phone = size == renders::phone;
            // The result is 450000 - 120000 - 15000 = 315000.
            const QStringList common = {fr ? "Résultat" : "Result", p->state().money(315000)};
            QStringList summary = common;
            // "Lavage" is expected unchanged in both languages because it is free text, while the
            // stored keys transport and carburant are shown translated.
            summary << (fr ? "Dépenses par catégorie" : "Expenses by category") << "Lavage" << "Renault";
            QStringList objects = {"camionBalanceCard", "camionTabBar", "camionSummaryTab", "camionBreakdown"};
            if (phone) objects << "camionDetailActionFab";
            else objects << "camionHeaderCard" << "camionActionsCard" << "camionBarRecette" << "camionBarDepense";
            EXPECT_EQ(renders::findingsIn(p.get(), {.texts = summary, .objectNames = objects}), "");
            EXPECT_EQ(visible(p.get(), "camionHeaderPhone"), !phone) << "the phone and status only on the wide layout";
            EXPECT_TRUE(p->grab().save(dir + "/camion_detail_summary_" + tag + "_" + locale.left(2) + ".png"));

            tab(*p, CamionDetailState::recettesTab);
            EXPECT_EQ(renders::findingsIn(p.get(), {.texts = {fr ? "Transport" : "Haulage"}, .objectNames = {"camionRecettesList", "camionFilter_all"}}), "");
            const QModelIndex row = p->findChild<QListView*>("camionRecettesList")->model()->index(0, 0);
            // The day comes first in both languages: 3 January reads 03/01/2026 in English too.
            EXPECT_EQ(row.data(QueryListModel::SubtitleRole).toString(), "03/01/2026");
            EXPECT_EQ(row.data(QueryListModel::DetailRole).toString(), "Conakry - Kindia");
            EXPECT_EQ(row.data(QueryListModel::TrailingRole).toString(), "+" + p->state().money(450000));
            EXPECT_TRUE(p->grab().save(dir + "/camion_detail_recettes_" + tag + "_" + locale.left(2) + ".png"));

            tab(*p, CamionDetailState::depensesTab);
            // The filter chip's object name ends with the category as stored, so a custom category
            // gets a chip of its own.
            EXPECT_EQ(renders::findingsIn(p.get(), {.texts = {fr ? "Carburant" : "Fuel", "Lavage"},
                                                    .objectNames = {"camionDepensesList", "camionFilter_Lavage"}}),
                      "");
            const QAbstractItemModel* expenses = p->findChild<QListView*>("camionDepensesList")->model();
            // Lavage is dated the 5th and the fuel the 4th, so Lavage is row 0 and the 120000
            // checked next is on row 1.
            EXPECT_EQ(expenses->index(0, 0).data().toString(), "Lavage") << "newest first";
            // Expenses carry the true minus sign U+2212; an ASCII hyphen would not match.
            EXPECT_EQ(expenses->index(1, 0).data(QueryListModel::TrailingRole).toString(), QString(QChar(0x2212)) + p->state().money(120000));
            EXPECT_TRUE(p->grab().save(dir + "/camion_detail_depenses_" + tag + "_" + locale.left(2) + ".png"));
        }
    }
}

TEST_F(CamionDetailPageTest, ATruckWithoutOperationsShowsTheEmptyTextsAndAGreenZero) {
    auto p = page(addTruck("AB-123"), renders::desktop);
    EXPECT_EQ(p->findChild<QLabel*>("camionBalanceResult")->text(), p->state().money(0));
    // Zero counts as a good result and takes the brand tone, as any value below it takes the error
    // tone.
    EXPECT_EQ(p->findChild<QLabel*>("camionBalanceResult")->property("tone"), toneOf(Theme::tokens().colors.brand));
    EXPECT_FALSE(p->findChild<QWidget*>("camionBreakdown")) << "no breakdown, not even its heading";
    tab(*p, CamionDetailState::recettesTab);
    EXPECT_EQ(renders::findingsIn(p.get(), {.texts = {"Aucune recette enregistrée"}}), "");
    tab(*p, CamionDetailState::depensesTab);
    EXPECT_EQ(renders::findingsIn(p.get(), {.texts = {"Aucune dépense enregistrée"}}), "");
}

TEST_F(CamionDetailPageTest, ANegativeResultIsRed) {
    const Camion truck = addTruck("AB-123");
    operation("o1", truck, "depense", "carburant", 120000, 4);
    auto p = page(truck, renders::phone);
    EXPECT_EQ(p->findChild<QLabel*>("camionBalanceResult")->property("tone"), toneOf(Theme::tokens().colors.errorRed));
}

TEST_F(CamionDetailPageTest, AFailingQueryShowsItsTextWithARetry) {
    const Camion truck = addTruck("AB-123");
    // Must be in place before the page is built, because it is the page's own listening that has
    // to fail. The message is passed on as it stands and is the text looked for on the tab.
    world.faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error(docdb::Code::Unavailable, "The query requires an index"), false, 1);
    // Built by hand because page() waits for a balance, while here the wait has to end on the
    // failure.
    auto p = std::make_unique<CamionDetailPage>(sources(), toasts, shop(), truck, nav);
    shown(p.get(), renders::desktop);
    waitOrFail([&] { return p->state().failure().has_value(); }, "the failure");
    settlePosted();
    tab(*p, CamionDetailState::recettesTab);
    EXPECT_EQ(renders::findingsIn(p.get(), {.texts = {"The query requires an index"}, .objectNames = {"camionOperationsRetry"}}), "");
    p->findChild<QPushButton*>("camionOperationsRetry")->click();
    // Waits for the failure to be gone as well as for loading to end, so the empty text checked
    // next comes from the new answer.
    waitOrFail([&] { return !p->state().loading() && !p->state().failure(); }, "the retry");
    settlePosted();
    EXPECT_EQ(renders::findingsIn(p.get(), {.texts = {"Aucune recette enregistrée"}}), "");
}

TEST_F(CamionDetailPageTest, OnlyTheDeleteRightShowsTheDeleteIconAndNoOtherControl) {
    const Camion truck = addTruck("AB-123");
    // Comes after addTruck(), which needs the owner's rights, and before page(), so the page is
    // built for the limited user.
    signInWith({"consulterCamions", "supprimerCamions"});
    for (const QSize size : {renders::desktop, renders::phone}) {
        auto p = page(truck, size);
        EXPECT_TRUE(visible(p.get(), "camionDetailDelete"));
        for (const char* name : {"camionBarRecette", "camionBarDepense", "camionActionRecette", "camionActionDepense", "camionActionEdit"})
            EXPECT_FALSE(visible(p.get(), name)) << name;
        // Only the phone layout is checked for its sheet. It still opens for a user who has no
        // action in it, and must then hold no button at all.
        if (size == renders::phone) {
            p->openActionSheet();
            settlePosted();
            ASSERT_TRUE(p->actionSheet());
            EXPECT_TRUE(p->actionSheet()->findChildren<QPushButton*>().isEmpty()) << "an empty action sheet";
            // Closed and settled within the loop, so the sheet is done with before its page is
            // destroyed at the end of the pass.
            p->actionSheet()->close();
            settlePosted();
        }
    }
}

TEST_F(CamionDetailPageTest, AnIncomeOnlyUserSeesOnlyTheIncomeAction) {
    const Camion truck = addTruck("AB-123");
    signInWith({"consulterCamions", "gererCamionRecettes"});
    auto wide = page(truck, renders::desktop);
    EXPECT_TRUE(visible(wide.get(), "camionBarRecette"));
    EXPECT_TRUE(visible(wide.get(), "camionActionRecette"));
    for (const char* name : {"camionBarDepense", "camionActionDepense", "camionActionEdit", "camionDetailDelete"})
        EXPECT_FALSE(visible(wide.get(), name)) << name;
    // Without the expense and edit rights the sheet must come down to a single button, under the
    // same object name as the wide layout's income action.
    auto phone = page(truck, renders::phone);
    phone->openActionSheet();
    settlePosted();
    ASSERT_TRUE(phone->actionSheet());
    const QList<QPushButton*> entries = phone->actionSheet()->findChildren<QPushButton*>();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.front()->objectName(), "camionActionRecette");
    entries.front()->click();
    settlePosted();
    EXPECT_FALSE(phone->actionSheet()) << "the sheet closes first";
    ASSERT_TRUE(nav.lastOperationForm);
    // The form has to open already set to income, since that is the only type this user may
    // record.
    EXPECT_EQ(nav.lastOperationForm->type, CamionOperationType::recette);
}

TEST_F(CamionDetailPageTest, DeletingAsksThenClosesThePageWithItsToast) {
    const Camion truck = addTruck("AB-123");
    auto p = page(truck, renders::desktop);
    p->askDelete();
    settlePosted();
    // The dialog is looked up on the page's window and not among the page's own children.
    auto* top = ModalOverlay::top(p->window());
    ASSERT_TRUE(top);
    EXPECT_EQ(renders::findingsIn(top, {.texts = {"Supprimer le camion", "Oui", "Non"}}), "");
    QPushButton* yes = nullptr;
    // The dialog's buttons are told apart by their text, so this lookup depends on the French
    // locale.
    for (QPushButton* b : top->findChildren<QPushButton*>())
        if (b->text() == "Oui") yes = b;
    ASSERT_TRUE(yes);
    yes->click();
    settlePosted();
    // The navigator only counts the call to back(), so the page object stays alive and its toast
    // can still be read.
    EXPECT_EQ(nav.backs, 1);
    EXPECT_EQ(lastToast(), "Camion supprimé avec succès");
    // The deletion is a write like the others, and the marker written after it shows that it has
    // landed before the truck is looked up.
    settleWrites();
    EXPECT_FALSE(get("camions/" + truck.id).exists());
}
