/*
 * Exercises the customer list page in its three forms: a table, cards with a detail pane, and the
 * phone's cards. It covers live customers as well as a read-only currency archive. Tests first
 * write customers, orders or archive rows and choose a role, then build the page, because the page
 * is handed its session, shop and sources at construction. Actions go through buttons or the
 * page's state, and the results are read from models, toasts, the recorded navigation or rendered
 * images. The view type and the locale are stored outside the page, so they are set before it is
 * built.
 */
#include "customers/ui/client_page.h"

#include "../client_page_fixture.h"
#include "cash/cash_device.h"
#include "customers/client_page_rules.h"
#include "customers/ui/client_card_delegate.h"
#include "customers/ui/client_row_delegate.h"
#include "customers/ui/customers_routes.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "foundation/write_guard_service.h"
#include "shell/shell_routes.h"
#include "support/render_check.h"
#include "ui/badge_button.h"
#include "ui/elided_label.h"
#include "ui/loaded_list_status_view.h"
#include "ui/modal_overlay.h"
#include "ui/model_status_view.h"
#include "ui/pos_table_ui.h"
#include "ui/route_table.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// Leaves the database without customers: a test calls putShop for live data or putArchive for an
// archive before it builds its page.
class ClientPageTest : public ::testing::Test {
protected:
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        // The render helper finishes in English, so the locale is put back for the next test.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Gives each customer a different case: c1 has a voucher and an account balance, c2 has only
    // credit on two orders, and c3 has only a balance. The fractional credit on o1 is there to
    // exercise rounding.
    void putShop() {
        w.putClient("c1", "Mariama Camara", 1500, 42500);
        w.putClient("c2", "Mamadou Saliou Diallo", 0, 0);
        w.putClient("c3", "Fanta Kourouma", 0, 2000);
        w.putOrder("o1", "c2", Value(1234.6));
        w.putOrder("o2", "c2", Value(100));
    }
    // For live customers; without an ExcelService the page is built with no import service.
    // Settling before the return lets the tests read the list straight away.
    std::unique_ptr<ClientPage> page(QSize size, std::optional<ExcelService> excel = std::nullopt) {
        auto p = std::make_unique<ClientPage>(w.shop, false, w.nav, w.sources(), toasts, excel);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        w.settle(40);
        return p;
    }
    // A currency archive of three customers, one of whom only owes, in XOF.
    void putArchive() {
        // The figures sit at the top level of an archived customer, while the name and phone are
        // inside its snapshot.
        const auto customer = [this](const QString& id, const QString& nom, qint64 bon, qint64 solde) {
            await(w.db().doc("currency_change_archives/A1/clients_credit/" + id)
                      .set(Map{{"client_id", id}, {"bon_achat", bon}, {"solde_compte", solde},
                               {"snapshot", Map{{"nom", nom}, {"telephone", "620" + id}}}}));
        };
        customer("c1", "Mariama Camara", 1500, 42500);
        customer("c2", "Mamadou Saliou Diallo", 0, 0);
        customer("c3", "Fanta Kourouma", 0, 2000);
        // The debt is tied to c2 only by the client id within the snapshot; c2's own archived
        // record has zeros.
        await(w.db().doc("currency_change_archives/A1/ventes_credit/o1")
                  .set(Map{{"commande_id", "o1"}, {"credit", 12500},
                           {"snapshot", Map{{"numero_commande", "A-1"}, {"client", Map{{"id", "c2"}}}, {"montant_total", 20000}}}}));
    }
    // Reads the archive A1, so putArchive has to run first. With the default empty loader the page
    // reads the credit rows itself; a test passes its own loader to make that read fail.
    std::unique_ptr<ClientPage> archivePage(QSize size, CurrencyArchiveSupport::RowsLoader creditRows = {}) {
        ClientPageArgs a;
        a.boutique = w.shop;
        a.archiveId = QString("A1");
        a.archiveDevise = QString("XOF");
        ClientPageSources s{w.db(), TestWorld::kv(), w.session, w.world().clock, w.world().guard()};
        s.archiveCreditRows = std::move(creditRows);
        auto p = std::make_unique<ClientPage>(a, w.nav, s, toasts);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        w.settle(40);
        return p;
    }
    // Null when the page has no such child, which lets a test tell a widget that is not built from
    // one that is hidden.
    template <class T>
    static T* named(QWidget* root, const char* name) {
        return root->findChild<T*>(QString::fromLatin1(name));
    }
    // Each render in both languages at the desktop's and the phone's widths, the list asked for
    // as a table (a phone shows cards whatever it asks).
    void inEachLocaleAndWidth(const std::function<void(QSize size, const QString& tag)>& render) {
        for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
            AppTranslations::setLocale(locale);
            for (const QSize size : {renders::desktop, renders::phone}) {
                TestWorld::kv().write(LocalKeys::viewTypeClient, QStringLiteral("table"));
                render(size, locale + "_" + QString::number(size.width()));
            }
        }
    }
    // An empty string from findingsIn means that the expected texts and widgets were found with
    // nothing to report. The tag keeps the images of each language and width apart.
    void shoot(QWidget* root, const QString& name, const QString& tag, const renders::Expect& expect) {
        w.settle(20);
        EXPECT_TRUE(root->grab().save(renders::renderDir("customers") + "/" + name + "_" + tag + ".png"));
        EXPECT_EQ(renders::findingsIn(root, expect), "") << name.toStdString() << " " << tag.toStdString();
    }
    // Declared before toasts, which takes its clock from it during initialisation.
    ClientPageWorld w;
    ToastCenter toasts{w.world().clock};
};

}  // namespace

TEST(ClientAvatar, InitialsAndColourOfANameFromTheKit) {
    struct Case {
        // Two or more words give the first letters of the first two, so the third word of "Mamadou
        // Saliou Diallo" is ignored. A single word gives its first two letters, or one if it has
        // no more. A blank name gives a question mark, and extra spaces do not count.
        QString name, initials;
    } cases[] = {{"  Mamadou   Saliou  Diallo ", "MS"}, {"a", "A"}, {"Fanta", "FA"}, {"", "?"}, {"   ", "?"}};
    for (const Case& c : cases) EXPECT_EQ(PosTableUi::initialsFor(c.name), c.initials) << c.name.toStdString();
    // Only a truly empty name takes this fixed colour. Spaces are not trimmed here, unlike for the
    // initials.
    EXPECT_EQ(PosTableUi::avatarColorFor("").rgba(), 0xFF108538u);
    EXPECT_NE(PosTableUi::avatarColorFor("   ").rgba(), 0xFF108538u) << "a name of spaces takes a colour by its hash";
    // The colour depends on the name alone, so a customer keeps it from one call to the next.
    EXPECT_EQ(PosTableUi::avatarColorFor("Fanta"), PosTableUi::avatarColorFor("Fanta"));
}

TEST_F(ClientPageTest, TheTableShowsBadgesAndTheRowsActions) {
    putShop();
    auto p = page(renders::desktop);
    ASSERT_TRUE(p->listView());
    EXPECT_EQ(p->listView()->objectName(), "clientsTable");
    EXPECT_EQ(p->listView()->model()->rowCount(), 3);
    // The cast succeeds only if the list is drawn with table rows and not with cards.
    auto* rows = qobject_cast<ClientRowDelegate*>(p->listView()->itemDelegate());
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->buttons().size(), 4) << "view, account, edit, delete";
    // The id is enough: the credit is passed separately from creditOf, and with no voucher or
    // balance set no other badge appears.
    Customer c2;
    c2.id = "c2";
    QStringList texts;
    for (const auto& b : rows->badges(c2, p->state().creditOf("c2"))) texts << b.text;
    // 1,234.6 + 100 = 1,334.6, displayed as a whole amount, 1 335.
    EXPECT_EQ(texts, (QStringList{"Crédit : 1 335 FG"}));
    EXPECT_TRUE(named<QPushButton>(p.get(), "addClientButton"));
}

TEST_F(ClientPageTest, TheImportIsOfferedToThoseWhoMayAddCustomersAndOpensItsSheet) {
    const ExcelService excel(w.session, w.db(), w.world().guard(), w.world().folder() + "/Documents");
    auto p = page(renders::desktop, excel);
    QToolButton* import = named<QToolButton>(p.get(), "excelImport");
    ASSERT_TRUE(import->isVisible());
    import->click();
    w.settle();
    EXPECT_TRUE(named<QWidget>(p.get(), "clientImportSheet"));
    while (ModalOverlay::closeTop()) {}
    w.settle();

    // The role changes before the second page is built; the same ExcelService is passed, so the
    // right is the only difference.
    w.catalogue.signInAs(QStringLiteral("Collaborateur"));
    auto refused = page(renders::desktop, excel);
    EXPECT_FALSE(named<QToolButton>(refused.get(), "excelImport")->isVisible());
    // The right is checked in openImport as well, so calling it without the button opens nothing.
    EXPECT_EQ(refused->openImport(), nullptr);
}

// The controls are withheld in different ways: the desktop's add button is not built at all,
// whereas the import button and the phone's round add button exist but stay hidden. The guide
// remains for everyone.
TEST_F(ClientPageTest, AUserWithoutTheRightSeesNoAddAndNoImport) {
    putShop();
    w.catalogue.signInAs(QStringLiteral("Collaborateur"));
    auto p = page(renders::desktop);
    EXPECT_FALSE(named<QPushButton>(p.get(), "addClientButton"));
    EXPECT_FALSE(named<QToolButton>(p.get(), "excelImport")->isVisible());
    EXPECT_TRUE(named<QToolButton>(p.get(), "userGuide")->isVisible());
    auto* rows = qobject_cast<ClientRowDelegate*>(p->listView()->itemDelegate());
    // Two fewer than the four a user with the rights gets.
    EXPECT_EQ(rows->buttons().size(), 2) << "view and account only";
    auto phone = page(renders::phone);
    EXPECT_FALSE(named<QPushButton>(phone.get(), "addClientFab")->isVisible());
}

TEST_F(ClientPageTest, TheSmsCampaignShowsWithoutASenderAndSaysWhatItNeeds) {
    putShop();
    // The precondition of the whole test: with a sender name set, the click would have no reason
    // to be refused.
    ASSERT_FALSE(w.shop.senderName);
    auto p = page(renders::desktop);
    auto* sms = named<QToolButton>(p.get(), "smsCampaign");
    ASSERT_TRUE(sms);
    EXPECT_TRUE(sms->isVisible()) << "never hidden without a word";
    sms->click();
    w.settle();
    // The click must not navigate; it explains itself in a toast instead, checked below.
    EXPECT_TRUE(w.nav.pushed.empty());
    ASSERT_FALSE(toasts.visible().isEmpty());
    EXPECT_EQ(toasts.visible().last().message, AppTranslations::tr("sms_campaign_needs_sender"));
}

TEST_F(ClientPageTest, DeletingTheSelectedCustomerEmptiesThePane) {
    putShop();
    TestWorld::kv().write(LocalKeys::viewTypeClient, QStringLiteral("grid"));
    auto p = page(renders::desktop);
    ASSERT_TRUE(p->detailPane());
    // With no customer selected, the pane holds its placeholder label.
    EXPECT_TRUE(named<QLabel>(p->detailPane(), "paneEmpty"));
    Customer c1;
    c1.id = "c1";
    c1.nom = "Mariama Camara";
    p->state().select(c1);
    w.settle();
    EXPECT_TRUE(named<QWidget>(p->detailPane(), "clientDetailView")) << "the customer's detail fills the pane";
    // Deletes the customer who is on display, so both the selection and the list have to change:
    // the placeholder returns and the rows go from 3 to 2.
    p->state().deleteClient(c1, false);
    w.settle();
    EXPECT_TRUE(named<QLabel>(p->detailPane(), "paneEmpty"));
    EXPECT_EQ(p->listView()->model()->rowCount(), 2);
}

// Takes the list, then the filter, the form and the guide, closing each before the next so that
// every check sees a single sheet over the page.
TEST_F(ClientPageTest, Renders) {
    putShop();
    const auto tr = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    inEachLocaleAndWidth([&](QSize size, const QString& tag) {
        const bool phone = size == renders::phone;
        auto p = page(size);
        const auto shoot = [&](QWidget* root, const QString& name, const renders::Expect& expect) {
            // The local lambda hides the member of the same name, so this-> is needed to reach it.
            this->shoot(root, name, tag, expect);
        };
        if (!phone) {
            shoot(p.get(), "clients_table", {{tr("total_clients"), tr("remaining_credit"), tr("filter")},
                                             {"clientsTable", "clientSearch", "clientStats"}, {}});
            // Switches the table to cards. No customer has been selected, so the pane has to show
            // its prompt to choose one.
            p->state().toggleView();
            shoot(p.get(), "clients_cards", {{tr("select_client_to_view_details")}, {"clientsCards", "clientDetailPane"}, {}});
        } else {
            shoot(p.get(), "clients_mobile", {{tr("clients_list"), tr("total_clients")}, {"clientsCards", "addClientFab"}, {}});
        }
        p->openFilter();
        shoot(p.get(), "clients_filter", {{tr("filters"), tr("client_filter_with_voucher")}, {"clientFilterSheet"}, {}});
        while (ModalOverlay::closeTop(QVariant(), p.get())) {}
        p->addClient();
        shoot(p.get(), "clients_form", {{tr("add_client"), tr("general_information").toUpper()}, {"clientForm"}, {}});
        while (ModalOverlay::closeTop(QVariant(), p.get())) {}
        p->openGuide();
        shoot(p.get(), "clients_guide", {{tr("user_guide"), tr("excel_import_description")}, {"clientGuideSheet"}, {}});
        while (ModalOverlay::closeTop(QVariant(), p.get())) {}
    });
}

TEST_F(ClientPageTest, AnArchiveThatCannotBeReadSaysSoAndItsRetryReadsIt) {
    putArchive();
    int calls = 0;
    // The real loader is built up front, so the retry reads the same stored rows as a page without
    // a replaced loader would.
    const CurrencyArchiveSupport::RowsLoader real = CurrencyArchiveSupport::rowsOf(w.db(), w.world().guard(), "ventes_credit");
    // Fails on the first call and passes every later one to the real loader. The counter goes up
    // on the call itself, as this outer lambda is not a coroutine.
    const CurrencyArchiveSupport::RowsLoader flaky = [&calls, real](QString id) -> QCoro::Task<docdb::Array> {
        // The co_return after the throw is never reached, but it makes this lambda a coroutine:
        // the exception is then stored in the task and surfaces when the page awaits it. It
        // captures nothing because the lambda object is gone once the return completes, while the
        // id is copied into the coroutine as a parameter.
        if (calls++ == 0) return [](QString) -> QCoro::Task<docdb::Array> {
            throw std::runtime_error("offline");
            co_return {};
        }(id);
        return real(std::move(id));
    };
    auto p = archivePage(renders::desktop, flaky);
    LoadedListStatusView* status = p->archiveStatus();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->shown(), LoadedListStatusView::Shown::error);
    EXPECT_EQ(status->errorText()->text(), AppTranslations::tr("currency_archive_load_error"));
    EXPECT_EQ(renders::findingsIn(p.get(), {{AppTranslations::tr("currency_archive_load_error"), AppTranslations::tr("retry")}, {}, {}}), "");
    status->retryButton()->click();
    w.settle(40);
    // One failed read and one from the retry; a higher count would mean that the page reloads by
    // itself.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(status->shown(), LoadedListStatusView::Shown::content);
    EXPECT_EQ(p->listView()->model()->rowCount(), 3);
}

// The live c1 has another name and no balance, so finding "Mariama Camara" shows that the rows
// come from the archive and not from the live collection.
TEST_F(ClientPageTest, ArchiveRenders) {
    putArchive();
    w.putClient("c1", "Mariama Live", 0, 0);  // the live records stay behind the archive
    const auto tr = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    inEachLocaleAndWidth([&](QSize size, const QString& tag) {
        const bool phone = size == renders::phone;
        auto p = archivePage(size);
        const auto shoot = [&](const QString& name, const renders::Expect& expect) { this->shoot(p.get(), name, tag, expect); };
        // The figures in the archive's currency; the rows are the archive's customers.
        const QString owed = Money::moneyFormat(Value(12500), "XOF");
        if (!phone) {
            shoot("clients_archive_table", {{tr("currency_archive_clients_title"), tr("total_clients"), "Mariama Camara",
                                             owed},
                                            {"clientsTable", "clientSearch", "clientStats"}, {}});
            // The reminders badge stays empty although the archive has 12,500 owed.
            EXPECT_EQ(named<BadgeButton>(p.get(), "creditReminders")->badgeText(), "");
            p->state().toggleView();
            shoot("clients_archive_cards", {{tr("currency_archive_clients_title"), owed, "Mariama Camara"}, {"clientsCards", "clientDetailPane"}, {}});
        } else {
            shoot("clients_archive_mobile", {{owed, "Mariama Camara"}, {"clientsCards"}, {}});
            // A phone's bar may cut the title beside its buttons, the whole of it in the tooltip.
            EXPECT_EQ(named<ElidedLabel>(p.get(), "appBarTitle")->fullText(), tr("currency_archive_clients_title"));
            EXPECT_FALSE(named<QPushButton>(p.get(), "addClientFab")->isVisible()) << "no adding from an archive's list";
        }
        // Holds after the toggle to cards as well: both views list the archive's three customers.
        EXPECT_EQ(p->listView()->model()->rowCount(), 3);
    });
}

// The archive's screens open the customer list by route, with the archive and its currency.
TEST_F(ClientPageTest, TheRouteOpensTheListOnAnArchive) {
    putArchive();
    const CashDevice till = CashDevice::of(w.db(), TestWorld::kv(), w.world().clock, w.session, w.world().guard());
    // The routes must be registered before RouteTable::build can find the customer list;
    // everything the page needs beyond its arguments is supplied here.
    registerCustomersRoutes(till, PrintSources{w.db(), TestWorld::kv(), w.world().clock, QString(), w.world().guard(), w.world().printers(), w.world().http()},
                            w.sources(), ExcelService(w.session, w.db(), w.world().guard(), QString()), toasts);
    ClientPageArgs a;
    a.boutique = w.shop;
    a.archiveId = QString("A1");
    a.archiveDevise = QString("XOF");
    // The arguments travel as a map, so the archive id and its currency have to survive toMap and
    // being read back. The built widget is owned here and is never shown.
    std::unique_ptr<QWidget> built(RouteTable::build(ModuleRoutes::clients, a.toMap(), w.nav));
    auto* p = qobject_cast<ClientPage*>(built.get());
    ASSERT_TRUE(p);
    w.settle();
    EXPECT_TRUE(p->state().isArchiveMode());
    // The page's shop carries the archive's currency, so amounts formatted from it follow the
    // archive.
    EXPECT_EQ(p->state().shop().devise, "XOF");
    EXPECT_EQ(p->state().archiveClients().size(), 3u);
}
