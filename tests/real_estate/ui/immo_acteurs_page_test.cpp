// The actor list page: cards and table at desktop and phone widths, the controls by right, the
// phone's cards whatever is stored, a row tap, the tenant's export and a failing query's error.
#include "foundation/local_keys.h"
#include "support/faulty_client.h"
#include "foundation/query_list_model.h"
#include "immo_acteur_screens_fixture.h"
#include "platform/key_value_store.h"
#include "real_estate/immo_acteurs_state.h"
#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_acteurs_page.h"
#include "ui/message_box_dialog.h"
#include "ui/model_status_view.h"
#include "ui/view_mode_toggle.h"

#include <QListView>
#include <QPushButton>

using docdb::Map;
using Action = ImmoActeurDelegate::Action;

namespace {

class ImmoActeursPageTest : public ImmoActeurScreensFixture {
protected:
    // Stores one actor of each kind used here. ids follows the order of creation: 0 is Mamadou Sow
    // the owner, 1 Awa Bah the tenant, 2 Ibrahima Camara the manager.
    void seedActors() {
        const auto add = [&](Map m) {
            m.insert("boutique", shop().toEmbeddedJson());
            ids << ActeurImmobilier::create(sources(), &m).id();
            // Moves the clock after each actor, so that times taken from it differ from one to the
            // next.
            world.clock.advance(1000);
        };
        add(Map{{"prenom", "Mamadou"}, {"nom", "Sow"}, {"type", "Propriétaire"}, {"telephone", "622 00 00 01"}});
        add(Map{{"prenom", "Awa"}, {"nom", "Bah"}, {"type", "Locataire"}, {"telephone", "620 00 00 02"}, {"email", "awa.bah@exemple.gn"},
                {"adresse", "Quartier Almamya, Kaloum, Conakry"}});
        add(Map{{"prenom", "Ibrahima"}, {"nom", "Camara"}, {"type", "Gestionnaire"}});
        settleWrites();
    }
    // Checks the row count along with the loaded flag, since a list that is already loaded can
    // still show the rows from before a change.
    static bool loaded(ImmoActeursPage& page, int rows) {
        return page.state().list()->isLoaded() && page.state().list()->rowCount() == rows;
    }
    // Looks a row up by its displayed name, so the tests don't depend on the sort order. Gives -1
    // when nobody has that name.
    static int rowOf(ImmoActeursPage& page, const QString& name) {
        for (int r = 0; r < page.state().list()->rowCount(); ++r)
            if (page.state().list()->data(page.state().list()->index(r)).toString() == name) return r;
        return -1;
    }
    QStringList ids;
};

}  // namespace

TEST_F(ImmoActeursPageTest, CardsAndTableShowEveryActorAtDesktopAndPhoneWidths) {
    seedActors();
    struct Case {
        const char* name;
        QSize size;
        bool storedTable;
        bool table;
    };
    // Three cases in two languages. The last one stores the table but expects cards, because the
    // phone width overrides the choice.
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale})
    for (const Case& c : {Case{"acteurs_cards_1280", renders::desktop, false, false}, Case{"acteurs_table_1280", renders::desktop, true, true},
                          Case{"acteurs_cards_390", renders::phone, true, false}}) {
        AppTranslations::setLocale(locale);
        const QString name = QString::fromLatin1(c.name) + "_" + locale;
        SCOPED_TRACE(name.toStdString());
        // Written before the page is built, so the page finds the choice when it opens.
        TestWorld::kv().write(LocalKeys::viewTypeImmoActeurs, c.storedTable ? "table" : "grid");
        ImmoActeursPage page(uiSources(), shop(), nav);
        showAt(page, c.size);
        waitOrFail([&] { return loaded(page, 3); }, "the three actors");
        EXPECT_EQ(page.listView()->objectName(), c.table ? "immoActeursTable" : "immoActeursCards");
        EXPECT_EQ(page.toggle()->isVisible(), c.size != renders::phone);
        ASSERT_TRUE(page.fabButton());
        EXPECT_TRUE(page.fabButton()->isVisible());
        QStringList texts{tr("immo_acteurs_title"), tr("immo_acteur_new"), "Mamadou Sow", "Awa Bah", "Ibrahima Camara"};
        if (c.table) texts << tr("name").toUpper() << tr("address").toUpper();
        shoot(page, name, {texts, {"immoActeursFab"}, {{"Quartier Almamya, Kaloum, Conakry", "the fixture's own address"}}});
        // A phone leaves the stored choice as it was.
        EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeImmoActeurs).toString(), c.storedTable ? "table" : "grid");
        // Looked up again for each page, as every round builds a new one.
        const int tenant = rowOf(page, "Awa Bah");
        const int owner = rowOf(page, "Mamadou Sow");
        const QList<Action> tenantActions = page.actionsOf(tenant);
        EXPECT_TRUE(tenantActions.contains(Action::edit) && tenantActions.contains(Action::remove));
        // The export depends on both the view and the kind: a tenant has it in the table only, and
        // the owner below has it in neither view.
        EXPECT_EQ(tenantActions.contains(Action::exporter), c.table) << "cards carry no personal-data action";
        EXPECT_FALSE(page.actionsOf(owner).contains(Action::exporter));
        EXPECT_FALSE(page.actionsOf(owner).contains(Action::anonymise));
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(ImmoActeursPageTest, WithoutTheRightToModifyNothingCreatesEditsOrExportsAndARowTapOpensNothing) {
    seedActors();
    signInWith({"consulterActeurs"});
    // The table is the view in which a tenant's row offers the export, so its absence below comes
    // from the missing right and not from the view.
    TestWorld::kv().write(LocalKeys::viewTypeImmoActeurs, "table");
    ImmoActeursPage page(uiSources(), shop(), nav);
    showAt(page, renders::desktop);
    waitOrFail([&] { return loaded(page, 3); }, "the three actors");
    EXPECT_FALSE(page.fabButton());
    const int tenant = rowOf(page, "Awa Bah");
    EXPECT_TRUE(page.actionsOf(tenant).isEmpty());
    page.tapRow(tenant, page.listView()->visualRect(page.state().list()->index(tenant)).center());
    // Calls the action directly, past the absent control: the page itself has to refuse it.
    page.run(Action::exporter, tenant);
    // Lets posted events run first, so that a form or a share that was only queued would show up
    // in the checks.
    settlePosted();
    EXPECT_TRUE(nav.opened.isEmpty());
    EXPECT_TRUE(printer.shared.empty());
    shoot(page, "acteurs_table_consult_1280", {{"Awa Bah"}, {}, {}});
}

TEST_F(ImmoActeursPageTest, ATableRowOpensTheFormOnItsActorAndATenantsDataIsShared) {
    seedActors();
    TestWorld::kv().write(LocalKeys::viewTypeImmoActeurs, "table");
    ImmoActeursPage page(uiSources(), shop(), nav);
    showAt(page, renders::desktop);
    waitOrFail([&] { return loaded(page, 3); }, "the three actors");
    const int tenant = rowOf(page, "Awa Bah");
    page.tapRow(tenant, QPoint(20, page.listView()->visualRect(page.state().list()->index(tenant)).center().y()));
    waitOrFail([&] { return !nav.openings.empty(); }, "the form's opening");
    // The name is asserted before the arguments are unpacked, because any_cast throws when they
    // belong to another screen.
    ASSERT_EQ(nav.opened, QStringList{ImmoActeurFormScreen::name});
    const auto args = std::any_cast<ImmoActeurFormScreen::Args>(nav.openings.front().args);
    ASSERT_TRUE(args.acteur);
    EXPECT_EQ(args.acteur->nomComplet(), "Awa Bah");
    // Opened from the list the kind is not locked, unlike the tenant's form opened for a lease.
    EXPECT_FALSE(args.typeVerrouille);

    page.run(Action::exporter, tenant);
    waitOrFail([&] { return !printer.shared.empty(); }, "the shared file");
    // The file is named after the actor's id, and Awa Bah was the second one stored, hence ids[1].
    EXPECT_EQ(printer.shared.front().first, "donnees_locataire_" + ids[1] + ".json");
    EXPECT_TRUE(printer.shared.front().second.contains("\"prenom\": \"Awa\""));
}

TEST_F(ImmoActeursPageTest, AFailingQueryShowsItsErrorWithARetryRatherThanNoActor) {
    seedActors();
    // Set up before the page exists, because the page starts listening as it opens. The retry at
    // the end of the test gets through.
    world.faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error(docdb::Code::Unavailable, "down"), false, 1);
    ImmoActeursPage page(uiSources(), shop(), nav);
    showAt(page, renders::desktop);
    waitOrFail([&] { return page.statusView()->shown() == ModelStatusView::Shown::error; }, "the error panel");
    // findingsIn gives back an empty text when everything expected is on screen, so this waits
    // until the panel shows the error's own message.
    waitOrFail([&] { return renders::findingsIn(&page, {{"down"}, {}, {}}).empty(); }, "the failure's text");
    ASSERT_TRUE(page.statusView()->retryButton());
    shoot(page, "acteurs_error_1280", {{"down"}, {}, {}});
    // The same check turned round: a finding here means that the empty list's text is absent,
    // which is what is wanted.
    EXPECT_FALSE(renders::findingsIn(&page, {{"Aucun acteur"}, {}, {}}).empty()) << "a failure is not an empty list";
    // The same page has to recover: the button starts the query again without the page being
    // rebuilt.
    page.statusView()->retryButton()->click();
    waitOrFail([&] { return loaded(page, 3); }, "the actors after the retry");
}

// Goes through the dialogs one after the other on a single page: a deletion declined, the same
// deletion accepted, then an anonymisation accepted.
TEST_F(ImmoActeursPageTest, DeletingAndAnonymisingAskFirstAndNoLeavesTheActorAsItWas) {
    seedActors();
    TestWorld::kv().write(LocalKeys::viewTypeImmoActeurs, "table");
    ImmoActeursPage page(uiSources(), shop(), nav);
    showAt(page, renders::desktop);
    waitOrFail([&] { return loaded(page, 3); }, "the three actors");
    // Presses the dialog's button with the given text and tells whether there was one, so a
    // missing dialog fails the assertion instead of passing unnoticed. It returns right after the
    // click, since closing the dialog may take the remaining buttons with it.
    const auto answer = [&](const QString& text) {
        auto* dialog = page.findChild<MessageBoxDialog*>();
        if (!dialog) return false;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text) {
                b->click();
                return true;
            }
        return false;
    };
    page.run(Action::remove, rowOf(page, "Mamadou Sow"));
    settlePosted();
    EXPECT_EQ(renders::findingsIn(&page, {{"Supprimer l'acteur", "Êtes-vous sûr de vouloir supprimer \"Mamadou Sow\" ?"}, {}, {}}), "");
    ASSERT_TRUE(answer(AppTranslations::tr("no")));
    settlePosted();
    // After No the document must still be in the store, not just the row on screen.
    EXPECT_TRUE(get("acteurs_immobiliers/" + ids[0]).exists());
    page.run(Action::remove, rowOf(page, "Mamadou Sow"));
    settlePosted();
    ASSERT_TRUE(answer(AppTranslations::tr("yes")));
    settleWrites();
    EXPECT_FALSE(get("acteurs_immobiliers/" + ids[0]).exists());
    // The open page follows the store: the list drops from three rows to two without being
    // reopened.
    waitOrFail([&] { return loaded(page, 2); }, "the list without him");

    page.run(Action::anonymise, rowOf(page, "Awa Bah"));
    settlePosted();
    EXPECT_EQ(renders::findingsIn(&page, {{AppTranslations::tr("immo_gdpr_anonymize_confirm")}, {}, {}}), "");
    ASSERT_TRUE(answer(AppTranslations::tr("yes")));
    // Anonymising keeps the row, under the replacement name, where deleting takes it away. The row
    // is therefore searched by its new name.
    waitOrFail([&] { return rowOf(page, "LOCATAIRE ANONYME") >= 0; }, "the anonymised tenant");
}
