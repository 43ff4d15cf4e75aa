// A shop's inventories on screen: the page as cards, as a table and with a count's detail, the
// typed form's two sheets and the waiting counts' banner, at both widths in both languages; and
// what a user without the rights to count or delete is offered.
#include "stock_control/ui/inventaire_page.h"

#include "../inventaire_fixture.h"
#include "docdb/json.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "foundation/query_list_model.h"
#include "platform/key_value_store.h"
#include "stock_control/inventaire_form_state.h"
#include "stock_control/inventaire_page_state.h"
#include "stock_control/inventaire_presentation.h"
#include "stock_control/inventaire_service.h"
#include "stock_control/pending_inventaires_state.h"
#include "stock_control/ui/inventaire_form_sheet.h"
#include "stock_control/ui/inventaire_item_delegate.h"
#include "stock_control/ui/pending_inventaires_widget.h"
#include "support/render_check.h"
#include "ui/bottom_sheet.h"
#include "ui/key_pad_sheet.h"
#include "ui/modal_overlay.h"
#include "ui/model_status_view.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Builds the page for shop B1 on the fake store and clock, with printing and scanning replaced by
// lists of the ids they were called with.
class InventairePageTest : public InventaireFixture {
protected:
    // The page needs a navigator; this one ignores its calls, so nothing leaves the page under
    // test.
    struct QuietNavigator : Navigator {
        void push(const QString&, const docdb::Map&) override {}
        void replaceAll(const QString&, const docdb::Map&) override {}
        void back() override {}
    };

    void SetUp() override {
        testui::installTheme();
        // The same day as the two seeded counts and the day after the queued one, so what the page
        // lists does not depend on the date the tests run.
        world.clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    }
    // Overlays and the locale outlive a single test: a sheet left open would be found by the next
    // test's openedSheet, and English left set would change the texts it expects.
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        settlePosted();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Posted work delivered and the entrances run to their end on the fake clock.
    void settle() {
        // Posted work may start an entrance, so it is delivered before the clock moves; the second
        // delivery handles what the end of the entrance posted.
        settlePosted();
        world.clock.advance(1000);
        settlePosted();
    }
    // Two synced counts of the same day. The products' stocks, 4 and 12, agree with what c1
    // counted, and c1 has a null note where c2 has a text, so both displays of a note are covered.
    void seed() {
        stocked("p1", 4);
        stocked("p2", 12);
        const QDateTime at(QDate(2026, 3, 5), QTime(9, 15));
        set("inventaires/c1", Map{{"date", Value(at)},
                                  {"date_only", Inventaire::dayKey(at)},
                                  {"note", Value()},
                                  {"lignes", Array{countLine("p1", 10, 4), countLine("p2", 12, 12)}},
                                  {"boutique", shopMap("B1")},
                                  {"utilisateur", Map{{"id", "u1"}, {"nom", "Awa"}}},
                                  {"status", "synced"},
                                  {"stock_applied", true}});
        // Despite its name this time is 75 minutes before c1's.
        const QDateTime later(QDate(2026, 3, 5), QTime(8, 0));
        set("inventaires/c2", Map{{"date", Value(later)},
                                  {"date_only", Inventaire::dayKey(later)},
                                  {"note", "Comptage du rayon boissons avant la livraison"},
                                  {"lignes", Array{countLine("p2", 12, 11)}},
                                  {"boutique", shopMap("B1")},
                                  {"utilisateur", Map{{"id", "u2"}, {"nom", "Moussa"}}},
                                  {"status", "synced"},
                                  {"stock_applied", true}});
    }
    // Puts a count in the device's key-value store, not in the database, which is what makes the
    // banner appear. It finds 5 of p1 where 4 were.
    void queueOne() {
        const Map e{{"date", "2026-03-04T18:30:00.000"}, {"lignes", Array{countLine("p1", 4, 5)}}, {"boutique", shopMap("B1")},
                    {"utilisateur", Map{{"id", "u1"}, {"nom", "Awa"}}}, {"offline_timestamp", 77}};
        // The queue is an array of texts, each one a count written as JSON, and not an array of
        // maps.
        TestWorld::kv().write(LocalKeys::pendingInventaires, Value(Array{Value(QString::fromUtf8(docdb::json::write(Value(e))))}));
    }
    // Returns the page shown, with its first query answered and its entrances finished. Without
    // withScan the openScan hook stays unset.
    std::unique_ptr<InventairePage> page(QSize size, bool withScan = true) {
        InventairePage::Hooks hooks;
        hooks.print = [this](const Inventaire& i) { printed << i.id; };
        if (withScan) hooks.openScan = [this](const Boutique& shop, QWidget*, std::function<void(bool)>) { scannedFor << shop.id; };
        auto p = std::make_unique<InventairePage>(controlSources(), sources(), toasts, shopOf("B1"), false, nav, hooks);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        QueryListModel* list = p->state().list();
        // A failed query ends the wait too, so that a test can build a page whose first listen
        // fails; waiting for loaded alone would time out there.
        waitOrFail([&] { return (list->isLoaded() && !list->answering()) || list->status() == QueryListModel::Status::failed; },
                   "the page's first answer");
        settle();
        return p;
    }
    // Null when nothing is open and also when the top overlay is another kind, such as the keypad,
    // so a null here does not prove that no overlay is up.
    static BottomSheet* openedSheet() { return qobject_cast<BottomSheet*>(ModalOverlay::top()); }
    // False both for a widget that is hidden and for one that does not exist. Where a test must
    // prove that a button was not built at all, it uses findChild directly.
    static bool shown(QWidget* root, const char* name) {
        QWidget* w = root->findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isVisibleTo(root->window());
    }

    QuietNavigator nav;
    // Runs on the fake clock, so a toast stays visible to the checks until a test moves the time
    // far enough.
    ToastCenter toasts{world.clock};
    QStringList printed, scannedFor;
};

}  // namespace

// Two locales by two widths make four passes, each with its own page, walking through cards,
// detail, table on the wide size, then the form's two sheets, with a picture saved at each stop.
TEST_F(InventairePageTest, Renders) {
    seed();
    queueOne();
    // A warehouse that serves B1 is needed for the form to offer the choice between shelf and
    // warehouse.
    warehouse("W1", "Dépôt Matoto", Array{shopRef("B1", "Boutique B1")});
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const bool phone = size == renders::phone;
            const QString tag = locale + "_" + QString::number(size.width());
            // Settles first, so the picture and the checks see finished entrances, then saves the
            // picture before checking; a failed check therefore still leaves its image to look at.
            // An empty findings text means nothing was found.
            const auto shoot = [&](QWidget* w, const QString& name, const renders::Expect& expect) {
                settle();
                EXPECT_TRUE(w->grab().save(renders::renderDir("stock_control") + "/inventaires_" + name + "_" + tag + ".png"));
                renders::Expect english = expect;
                // Set in both locales. The names accepted below come from the fixture's data and
                // stay French whatever the locale.
                english.english = true;
                // The fixture's product names and packagings, named in French by the shop.
                for (const char* name : {"Product: Produit p1", "Product: Produit p2", "Produit p1", "Produit p2", "Produit p3", "Produit p4", "Carton (12 × Unité)", "Unité (unité)", "Unité (unit)"})
                    english.accepted << renders::Accepted{QString::fromUtf8(name), "the fixture's own names"};
                EXPECT_EQ(renders::findingsIn(w, english), "") << name.toStdString() << " " << tag.toStdString();
            };
            set("utilisateurs/u1", owner().toJson());
            // The stored view decides how the page opens: with "grid" the pass starts on cards,
            // whereas the tests that leave the user as he is start on the table.
            LocalSession::setSessionUser(world.kv(), [] {
                Utilisateur u = owner();
                u.viewTypeInventaire = "grid";
                return u;
            }());
            auto p = page(size);
            const auto tr = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
            QStringList cards{tr("date") + ": ", tr("shop") + ": Boutique B1", tr("user") + ": Awa", CountText::tr("inventory_pending_sync", 1), tr("inventory_sync")};
            QStringList names{"inventaireList", "pendingInventaires", "inventaireFab", "inventaireFilters"};
            // A wide page has room for the detail panel, which invites the user to select a count;
            // a phone has no panel and gets a floating scan button.
            if (!phone) {
                cards << tr("inventory_select_one") << tr("inventory_history");
                names << "inventaireDetailPanel";
            } else {
                names << "inventaireScanFab";
            }
            renders::Expect listed{cards, names, {}};
            listed.lists = {"inventaireList"};
            shoot(p.get(), "cards", listed);

            ASSERT_TRUE(p->state().inventaireAt(0));
            // The point (1, 1) lies on none of the row's buttons, so the tap opens the detail
            // instead of running an action.
            p->tapRow(0, QPoint(1, 1));
            settle();
            QWidget* detailRoot = phone ? static_cast<QWidget*>(openedSheet()) : p.get();
            ASSERT_TRUE(detailRoot) << "a phone opens the detail in its sheet";
            shoot(detailRoot, "detail", {{tr("no_note"), tr("product") + ": Produit p1", tr("inventory_stock_before") + ": 10", tr("inventory_new_stock") + ": 4",
                                          AppTranslations::tr("inventaire_ecart") + ": \u22126", AppTranslations::tr("inventaire_ecart") + ": 0",
                                          AppTranslations::tr("inventaire_ecart_total") + ": \u22126"},
                                         {"inventaireDetailPrint", "inventaireDetailDelete"}, {}});
            while (ModalOverlay::closeTop()) {}

            if (!phone) {
                p->state().toggleView();
                settle();
                EXPECT_TRUE(p->table());
                shoot(p.get(), "table", {{AppTranslations::tr("note").toUpper(), AppTranslations::tr("articles").toUpper(), "Boutique B1"},
                                         {"inventaireTableHeader"}, {}});
                // Back to cards, so the table does not stay as the view for the rest of the pass.
                p->state().toggleView();
                settle();
            }

            p->openForm();
            settle();
            BottomSheet* choice = openedSheet();
            ASSERT_TRUE(choice);
            auto* form = choice->findChild<InventaireFormState*>();
            ASSERT_TRUE(form);
            // The warehouses arrive after the sheet opens; a picture taken earlier would lack the
            // location choice.
            waitOrFail([&] { return form->offersEntrepot(); }, "the shop's warehouses");
            settle();
            shoot(choice, "form_choice", {{AppTranslations::tr("do_inventory"), AppTranslations::tr("inventory_location"),
                                           AppTranslations::tr("location_rayon"), AppTranslations::tr("location_entrepot")},
                                          {"inventairePicker", "note", "inventaireFormScan"}, {}});
            const Map unit = unite("Unité", 1);
            // p3 has two packagings and no stock, p4 has a stock of 7 and no packaging given, so
            // the quantities sheet shows both kinds of product. They go straight into the form,
            // without the picker.
            form->setProduits({stocked("p3", 0, Array{Value(unit), Value(unite("Carton", 12, Value(unit)))}), stocked("p4", 7)});
            // The test takes a false result as the go-ahead to the quantities.
            ASSERT_FALSE(form->next());
            // The form is a child of the first sheet, and Qt deletes children with their parent.
            // It is detached before the close so that it survives to be handed to the second
            // sheet.
            form->setParent(nullptr);
            choice->close();
            settle();
            InventaireFormSheet::openQuantities(InventaireFormSheet::Context{sources(), toasts, p->state(), nullptr, {}}, form, p.get());
            settle();
            BottomSheet* quantities = openedSheet();
            ASSERT_TRUE(quantities);
            shoot(quantities, "form_quantities", {{tr("inventory_enter_quantities"), tr("inventory_current_stock") + ": 0", "Carton (12 × Unité)",
                                                   tr("inventory_new_quantity"), tr("inventory_save"), AppTranslations::tr("inventaire_ecart") + ": \u22127",
                                                   AppTranslations::tr("inventaire_ecart_total") + ": \u22127"},
                                                  {}, {}});
            // Each key typed moves the product's difference and the total: 9 counted where 7 were.
            form->setChamp(InventaireService::champ("p4"), QStringLiteral("9"));
            QStringList ecarts;
            for (QLabel* l : quantities->findChildren<QLabel*>("inventaireEcart")) ecarts << l->text();
            EXPECT_EQ(ecarts, (QStringList{AppTranslations::tr("inventaire_ecart") + ": 0", AppTranslations::tr("inventaire_ecart") + ": +2"}));
            QLabel* total = quantities->findChild<QLabel*>("inventaireEcartTotal");
            ASSERT_TRUE(total);
            EXPECT_EQ(total->text(), AppTranslations::tr("inventaire_ecart_total") + ": +2");
            // The quantities sheet was opened with a reference to the page's state, so it is
            // closed before the page is destroyed.
            while (ModalOverlay::closeTop()) {}
            p.reset();
        }
    }
}

// The store holds no count, which gives the empty state. The first half has the owner's rights,
// the second a user who may view and delete but not create.
TEST_F(InventairePageTest, AnEmptyDayOffersBothWaysToCountToThoseAllowed) {
    auto p = page(renders::desktop);
    EXPECT_TRUE(p->grab().save(renders::renderDir("stock_control") + "/inventaires_empty.png"));
    EXPECT_EQ(renders::findingsIn(p.get(), {{"Aucun inventaire trouvé", "Commencez par faire votre premier inventaire"},
                                            {"inventaireEmpty", "inventaireEmptyScan", "inventaireEmptyForm", "inventaireScanAction", "inventaireFab"},
                                            {},
                                            true}),
              "");
    EXPECT_FALSE(shown(p.get(), "inventaireDetailInvite")) << "no invitation while the query holds nothing";
    p->findChild<QPushButton*>("inventaireEmptyScan")->click();
    EXPECT_EQ(scannedFor, QStringList{"B1"});

    // The page is rebuilt after the sign-in, so its buttons are decided with the new user's
    // rights.
    p.reset();
    signInWith({"voirInventaire", "supprimerInventaire"});
    p = page(renders::desktop);
    // The message of the empty day stays for this user; the four ways to start a count are gone,
    // because creerInventaire is missing.
    EXPECT_TRUE(shown(p.get(), "inventaireEmpty"));
    for (const char* name : {"inventaireEmptyScan", "inventaireEmptyForm", "inventaireScanAction", "inventaireFab"})
        EXPECT_FALSE(shown(p.get(), name)) << name;
}

TEST_F(InventairePageTest, WithoutTheDeleteRightACountPrintsButIsNotDeleted) {
    seed();
    signInWith({"voirInventaire", "creerInventaire"});
    auto p = page(renders::desktop);
    ASSERT_TRUE(p->table());
    p->tapRow(0, QPoint(1, 1));
    settle();
    BottomSheet* sheet = openedSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(shown(sheet, "inventaireDetailPrint"));
    // Looked up directly and not through shown(): the button must not exist, where a hidden one
    // would still be found.
    EXPECT_FALSE(sheet->findChild<QWidget*>("inventaireDetailDelete"));
    sheet->findChild<QToolButton*>("inventaireDetailPrint")->click();
    EXPECT_EQ(printed, QStringList{p->state().selected()->id});
    while (ModalOverlay::closeTop()) {}
    settle();

    auto* delegate = qobject_cast<InventaireItemDelegate*>(p->listView()->itemDelegate());
    ASSERT_TRUE(delegate);
    const QRect row = p->listView()->visualRect(p->state().list()->index(1));
    // The row's buttons are areas of the item delegate and not widgets, so there is no child to
    // click: their rectangles are asked of the delegate and the tap is aimed at a centre.
    const auto buttons = delegate->actionRects(row);
    ASSERT_EQ(buttons.size(), 1u) << "print only";
    // Emptied so that the next comparison sees the row button's print alone, without the one made
    // from the sheet.
    printed.clear();
    p->tapRow(1, buttons.front().second.center());
    EXPECT_EQ(printed, QStringList{p->state().inventaireAt(1)->id});
    EXPECT_FALSE(openedSheet()) << "a button's tap opens no detail";

    // From table to cards: the same tap that opened a sheet over the table now fills the panel
    // beside the list.
    p->state().toggleView();
    settle();
    EXPECT_FALSE(p->table());
    p->tapRow(1, QPoint(1, 1));
    settle();
    EXPECT_FALSE(openedSheet()) << "a wide card shows its detail beside the list";
    EXPECT_TRUE(shown(p.get(), "inventaireDetailPrint"));
    EXPECT_FALSE(p->findChild<QWidget*>("inventaireDetailDelete"));
}

TEST_F(InventairePageTest, ThePhoneShowsCardsWithoutTheViewIconAndTheTableNamesAMissingNote) {
    seed();
    auto p = page(renders::phone);
    // The width overrides the stored view without rewriting it: the state still says table while
    // the page draws cards, and the wide page built next opens as a table again.
    EXPECT_TRUE(p->state().tableView()) << "the stored choice stays";
    EXPECT_FALSE(p->table());
    EXPECT_FALSE(shown(p.get(), "inventaireViewToggle"));
    EXPECT_TRUE(shown(p.get(), "inventaireOverflow"));
    EXPECT_FALSE(shown(p.get(), "inventaireDetailPanel"));
    p.reset();

    p = page(renders::desktop);
    EXPECT_TRUE(p->table());
    EXPECT_TRUE(shown(p.get(), "inventaireViewToggle"));
    // Takes c1 from whichever of the two rows holds it, so the check does not depend on the
    // table's order. Its note is null, hence the cell that says so.
    const std::optional<Inventaire> c1 = p->state().inventaireAt(0)->id == "c1" ? p->state().inventaireAt(0) : p->state().inventaireAt(1);
    ASSERT_TRUE(c1);
    EXPECT_TRUE(InventairePresentation::tableCells(*c1).contains(AppTranslations::tr("no_note")));
    p->tapRow(0, QPoint(1, 1));
    settle();
    ASSERT_TRUE(openedSheet()) << "a table row opens the detail sheet";
    EXPECT_EQ(openedSheet()->objectName(), "inventaireDetailSheet");
}

TEST_F(InventairePageTest, TheBannerSynchronisesAndGoes) {
    stocked("p1", 4);
    queueOne();
    auto p = page(renders::phone);
    ASSERT_TRUE(shown(p.get(), "pendingInventaires"));
    p->findChild<QPushButton*>("pendingInventairesSync")->click();
    // Both conditions are needed: a synchronisation that ended with the count still queued would
    // leave the banner up and must not pass. The stock then goes from 4 to the 5 counted.
    waitOrFail([&] { return !p->pending().syncing() && !p->pending().shown(); }, "the synchronisation");
    settle();
    EXPECT_FALSE(shown(p.get(), "pendingInventaires")) << "no space taken once none waits";
    EXPECT_EQ(stockOf("p1"), 5);
}

TEST_F(InventairePageTest, TheTypedFormRefusesAnEmptyCountAndAPhoneCountsWithTheKeypad) {
    const Produit p1 = stocked("p1", 3);
    const Produit p2 = stocked("p2", 9);
    auto p = page(renders::phone);
    p->openForm();
    settle();
    BottomSheet* choice = openedSheet();
    ASSERT_TRUE(choice);
    // Confirmed with no product chosen: the form answers with one toast and keeps the sheet, so
    // the user can go on choosing.
    choice->findChild<QPushButton*>("sheetActionsConfirm")->click();
    settle();
    ASSERT_EQ(toasts.visible().size(), 1);
    EXPECT_EQ(toasts.visible().front().message, AppTranslations::tr("must_choose_at_least_one_article"));
    EXPECT_EQ(toasts.visible().front().title, AppTranslations::tr("empty_product_list"));
    EXPECT_EQ(openedSheet(), choice) << "the sheet stays open";

    // Handing the products to the form's state stands for the picker, which has no part in this
    // test.
    choice->findChild<InventaireFormState*>()->setProduits({p1, p2});
    choice->findChild<QPushButton*>("sheetActionsConfirm")->click();
    settle();
    BottomSheet* quantities = openedSheet();
    ASSERT_TRUE(quantities);
    ASSERT_NE(quantities, choice);
    auto* form = quantities->findChild<InventaireFormState*>();
    ASSERT_TRUE(form) << "the second sheet took the choices";
    struct Case {
        const char* produit;
        bool confirm;
        QString shown;
    };
    // p1 is typed and validated, p2 is opened and cancelled. Cancelling must leave an explicit 0
    // in the field, not a blank.
    for (const Case& c : {Case{"p1", true, "7"}, Case{"p2", false, "0"}}) {
        const QString key = InventaireService::champ(c.produit);
        auto* box = quantities->findChild<QPushButton*>("inventaireChamp_" + key);
        ASSERT_TRUE(box) << "a phone's count is a box that opens the keypad";
        box->click();
        settle();
        auto* keypad = qobject_cast<KeyPadSheet*>(ModalOverlay::top());
        ASSERT_TRUE(keypad);
        if (c.confirm) {
            keypad->state().pressKey("7");
            keypad->validate();
        } else {
            keypad->cancel();
        }
        settle();
        // The box and the form are compared separately, since the save reads the form while the
        // user sees the box.
        EXPECT_EQ(box->text(), c.shown) << c.produit;
        EXPECT_EQ(form->champ(key), c.shown) << c.produit;
    }
    quantities->findChild<QPushButton*>("sheetActionsConfirm")->click();
    // The save runs on after the sheet closes, so the test waits for the flag to drop and for one
    // stored count before it reads the stocks: p1 goes from 3 to 7, p2 from 9 to 0.
    waitOrFail([&] { return !p->state().saving() && inventaires().size() == 1; }, "the saved count");
    EXPECT_EQ(stockOf("p1"), 7);
    EXPECT_EQ(stockOf("p2"), 0) << "a keypad closed without a number counts 0";
    EXPECT_FALSE(openedSheet()) << "the sheet closed before the save";
}

TEST_F(InventairePageTest, AFailedQueryShowsItsErrorWithARetry) {
    seed();
    // Armed before the page exists, so that the list's first listen is the one that fails; the
    // retry below gets its answer.
    world.faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error(docdb::Code::Unavailable, "down"), false, 1);
    auto p = page(renders::desktop);
    auto* status = p->findChild<ModelStatusView*>();
    ASSERT_TRUE(status);
    waitOrFail([&] { return status->shown() == ModelStatusView::Shown::error; }, "the list's error state");
    ASSERT_TRUE(status->retryButton());
    EXPECT_FALSE(shown(p.get(), "inventaireEmpty")) << "a failure is not an empty day";
    status->retryButton()->click();
    // The two rows are c1 and c2, so the retry runs the query again and does not merely clear the
    // error.
    waitOrFail([&] { return p->state().list()->rowCount() == 2; }, "the counts after the retry");
}
