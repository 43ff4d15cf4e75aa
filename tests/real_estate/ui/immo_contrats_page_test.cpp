// The lease list on screen: cards and table at desktop and phone widths, a phone's cards
// whatever is stored, the controls of each right, the termination with its reason, and a
// failed query shown as such.
#include "immo_contrats_ui_fixture.h"

#include "docdb/types.h"
#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "foundation/query_list_model.h"
#include "real_estate/immo_contrats_state.h"
#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_contrat_card_delegate.h"
#include "real_estate/ui/immo_contrats_page.h"
#include "real_estate/ui/immo_contrats_table_delegate.h"
#include "support/faulty_client.h"
#include "ui/form_dialog.h"
#include "ui/model_status_view.h"

#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using docdb::Map;
using docdb::Value;

// Each test puts leases in the store, builds the page through page(), then looks at widgets,
// delegates and state. The list comes back newest creation first, so row numbers are the reverse
// of the seeding order.
class ImmoContratsPageTest : public ImmoContratsUiFixture {
protected:
    // Writes a full lease document straight to the store, past the forms. The id is appended to
    // the reference, so "1" gives CTR202500001 and a one-digit id keeps the usual length. The end
    // date drives the expiry warning, and createdDay, a day of January 2025, decides the row.
    void lease(const QString& id, const QString& statut, QDateTime fin, int createdDay) {
        set("contrats_location/" + id,
            Map{{"reference", "CTR20250000" + id}, {"statut", statut}, {"boutique", Map{{"id", "B1"}}},
                {"bien", Map{{"id", "P1"}, {"nom", "Villa Sow"}}}, {"locataire", Map{{"id", "A1"}, {"nom", "Bah"}, {"prenom", "Awa"}}},
                {"date_debut", at(2024, 6, 1)}, {"date_fin", fin}, {"duree", qint64(12)}, {"loyer_mensuel", qint64(2500000)},
                {"date_creation", at(2025, 1, createdDay)}});
    }
    // With the clock at 5 March 2025, lease 1 runs until December, lease 2 is already past its end
    // and lease 3 was terminated but ends in 15 days. Created on days 1, 2 and 3, they fill rows
    // 2, 1 and 0.
    void seed() {
        lease("1", "Actif", at(2025, 12, 1), 1);
        lease("2", "Expiré", at(2025, 2, 1), 2);
        lease("3", "Résilié", at(2025, 3, 20), 3);
    }
    // Returns once the list has left the loading status. A failed query leaves it too, so the
    // error test can use the same helper.
    std::unique_ptr<ImmoContratsPage> page(QSize size) {
        auto p = std::make_unique<ImmoContratsPage>(uiSources(), shop(), nav);
        showAt(*p, size);
        waitOrFail([&] { return p->state().list()->status() != QueryListModel::Status::loading; }, "the leases");
        settlePosted();
        return p;
    }
    // A widget that was never created counts as hidden, so a false answer covers both cases.
    // isVisibleTo() leaves the root's own visibility out of the question.
    static bool visible(QWidget* root, const char* name) {
        auto* w = root->findChild<QWidget*>(name);
        return w && w->isVisibleTo(root);
    }
    // Returns the list the user sees, cards or table, since finding one by name does not prove it
    // is on display. Null when neither is.
    static QListView* rows(QWidget* p) {
        for (const char* name : {"immoContratsCardRows", "immoContratsTableRows"})
            for (QListView* v : p->findChildren<QListView*>(name))
            if (v->isVisibleTo(p)) return v;
        return nullptr;
    }
};

TEST_F(ImmoContratsPageTest, Renders) {
    seed();
    const QList<renders::Accepted> own{{"Villa Sow", "the fixture's own property"}};
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = QString::number(size.width()) + "_" + locale;
            // Written before each page is built, so every pass starts from cards whatever the
            // previous pass left behind.
            TestWorld::kv().write(LocalKeys::viewTypeImmoContrats, "grid");
            auto p = page(size);
            ASSERT_EQ(p->state().list()->rowCount(), 3);
            EXPECT_FALSE(p->tableShown());
            // The cards' painted words: the tenant, the period, the rent and the buttons in the screen's language.
            shoot(*p, "contrats_cards_" + tag,
                  {{tr("immo_contrats_title"), "CTR202500003", "CTR202500001", tr("status"), tr("immo_label_tous"), tr("immo_contrat_new"),
                    tr("immo_label_actif"), tr("immo_label_resilie"), trParams("immo_card_locataire", {{"nom", "Bah"}}),
                    trParams("immo_card_loyer", {{"montant", Money::moneyFormat(Value(2500000), p->state().shop().devise)}}), tr("immo_resilier")},
                   {"immoContratsCards", "immoContratsNew", "immoContratsStatut"},
                   own});
            if (size == renders::desktop) {
                EXPECT_TRUE(visible(p.get(), "immoContratsLayout"));
                // The toggle is exercised on the desktop size alone, because a phone offers none.
                // Lease 2 is looked for in the table picture, while the cards picture looks for
                // leases 1 and 3.
                p->state().toggleLayout();
                settlePosted();
                ASSERT_TRUE(p->tableShown());
                shoot(*p, "contrats_table_" + tag,
                      {{"CTR202500002", tr("reference").toUpper(), tr("immo_terme_locataire").toUpper(), tr("immo_terme_periode").toUpper(),
                        tr("actions").toUpper()},
                       {"immoContratsTable", "immoContratsNew"},
                       own});
                p->state().toggleLayout();
            }
        }
    }
    // The locale is shared by the whole process, so it is put back for the tests that follow.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(ImmoContratsPageTest, APhoneShowsCardsWithoutToggleWhateverIsStored) {
    // Stored before the page exists, so the phone layout has a contrary preference to override.
    TestWorld::kv().write(LocalKeys::viewTypeImmoContrats, "table");
    auto p = page(renders::phone);
    EXPECT_FALSE(p->tableShown());
    EXPECT_FALSE(visible(p.get(), "immoContratsLayout"));
    EXPECT_TRUE(visible(p.get(), "immoContratsCards"));
    // The phone overrides the preference without rewriting it. Were it replaced by "grid", the
    // resize below would have no table to come back to.
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeImmoContrats), Value("table"));
    // The same page is resized, not rebuilt, so the layout must be worked out again when the width
    // changes.
    p->resize(renders::desktop);
    settlePosted();
    EXPECT_TRUE(p->tableShown()) << "back on a desktop the stored table applies";
}

TEST_F(ImmoContratsPageTest, EachControlNeedsItsSingleRightAndEverySheetOpens) {
    seed();
    // Neither of these rights opens creation, editing or termination, yet the sheets must still
    // open on a tap.
    signInWith({"gererContrats", "consulterContrats"});
    TestWorld::kv().write(LocalKeys::viewTypeImmoContrats, "grid");
    auto p = page(renders::desktop);
    // The button is not created at all without the right, which is stronger than being hidden.
    EXPECT_FALSE(p->findChild<QWidget*>("immoContratsNew"));
    QListView* view = rows(p.get());
    ASSERT_TRUE(view);
    // The card's buttons are painted by the delegate and are not widgets, so findChild() cannot
    // see them. Their presence is read from the rectangle the delegate gives, where a null one
    // means no button.
    auto* cards = qobject_cast<ImmoContratCardDelegate*>(view->itemDelegate());
    ASSERT_TRUE(cards);
    // Row 2 is lease 1, the oldest by creation date. The role check below guards against a change
    // of order that would make the rest test the wrong lease.
    const QModelIndex active = p->state().list()->index(2, 0);
    ASSERT_TRUE(active.data(ImmoContratsState::ActifRole).toBool());
    EXPECT_TRUE(cards->editRect(view->visualRect(active), active).isNull());
    EXPECT_TRUE(cards->resilierRect(view->visualRect(active), active).isNull());
    // The right is checked again in the action itself, so a call that does not come from a painted
    // button gets no dialog either.
    EXPECT_EQ(p->askResilier(*p->state().contratAt(2)), nullptr);
    // One tap per lease, so the count of three also shows that the expired and terminated ones
    // open.
    for (int row = 0; row < 3; ++row) p->tapRow(row);
    settlePosted();
    EXPECT_EQ(nav.opened.count(ImmoContratSheetScreen::name), 3);

    // The rights change while the page stays open. The same delegate must answer differently at
    // once, so it cannot keep the rights it saw at construction.
    signInWith({"ajouterModifierContrats", "resilierContrats"});
    EXPECT_FALSE(cards->editRect(view->visualRect(active), active).isNull());
    EXPECT_FALSE(cards->resilierRect(view->visualRect(active), active).isNull());
    // Row 0 is lease 3, terminated and ending on 20 March, 15 days after the fixture's date and so
    // inside the 30-day warning.
    const QModelIndex ended = p->state().list()->index(0, 0);
    EXPECT_TRUE(cards->editRect(view->visualRect(ended), ended).isNull()) << "a terminated lease has no buttons";
    // A lease ending within 30 days warns on its card, terminated or not.
    EXPECT_TRUE(ended.data(ImmoContratsState::ExpirationRole).toBool());

    // The table's icons follow the same rights.
    signInWith({"resilierContrats"});
    // The table delegate asks for the rights through these two callbacks. It is built here without
    // a view, since its rectangles depend on the row and the index it is given.
    ImmoContratsTableDelegate table([&] { return p->state().canEdit(); }, [&] { return p->state().canResilier(); });
    const QRect row(0, 0, 1200, ImmoContratsTableDelegate::rowHeight);
    EXPECT_TRUE(table.editRect(row, active).isNull());
    EXPECT_FALSE(table.resilierRect(row, active).isNull());
    EXPECT_TRUE(table.resilierRect(row, ended).isNull());
}

TEST_F(ImmoContratsPageTest, TerminatingWithoutReasonStoresAManualTermination) {
    lease("1", "Actif", at(2025, 12, 1), 1);
    auto p = page(renders::desktop);
    // The dialog is returned while still open, so the test can read it and fill it in. Row 0 is
    // the one lease stored here.
    FormDialog* dialog = p->askResilier(*p->state().contratAt(0));
    ASSERT_TRUE(dialog);
    settlePosted();
    // findingsIn() describes what is wrong or absent, so an empty string is a pass.
    EXPECT_EQ(renders::findingsIn(dialog, {{"Résilier le contrat", "Contrat CTR202500001 — Villa Sow", "Motif (optionnel)",
                                            "Les échéances non payées seront annulées et le bien repassera en vacant."},
                                           {"immoResilierMotif", "immoResilierCancel", "immoResilierConfirm"},
                                           {}}),
              "");
    // A reason made of spaces counts as no reason: the default text must be stored, not the three
    // spaces.
    dialog->findChild<QPlainTextEdit*>("immoResilierMotif")->setPlainText("   ");
    dialog->findChild<QPushButton*>("immoResilierConfirm")->click();
    waitOrFail([&] { return !toasts.visible().isEmpty(); }, "the termination");
    EXPECT_EQ(toastTexts(), (QStringList{"Contrat: Contrat résilié avec succès"}));
    // The toast can appear before the writes have settled, so the store is read after this call.
    settleWrites();
    EXPECT_EQ(field("contrats_location/1", "statut"), Value("Résilié"));
    EXPECT_EQ(field("contrats_location/1", "motif_resiliation"), Value("Résiliation manuelle"));
}

TEST_F(ImmoContratsPageTest, AFailedQueryShowsItsErrorNotAnEmptyList) {
    // Set before the page is built, because the page starts listening as it loads and would
    // otherwise get an ordinary empty list.
    world.faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error("failed-precondition", "The query requires an index"));
    auto p = page(renders::desktop);
    auto* status = p->findChild<ModelStatusView*>("immoContratsCards");
    ASSERT_TRUE(status);
    // An empty list and a failed query both have no rows; the status view is what tells them
    // apart.
    EXPECT_EQ(status->shown(), ModelStatusView::Shown::error);
    EXPECT_EQ(renders::findingsIn(p.get(), {{}, {}, {}}), "");
}

}  // namespace
