// The archive hub and the currency-change warning: the list as the live query gives it, its
// empty and failed states, the cards' figures in the archive's currency, the four ways into an
// archive (each screen opening in the archive's currency), and the warning's figures and exits.
#include "currency_archive_ui_fixture.h"

#include "currency_archive/currency_archive_figures.h"
#include "cash/cash_routes.h"
#include "cash/ui/historique_caisse_page.h"
#include "catalogue/produit_image_loader.h"
#include "currency_archive/currency_archive_hub_state.h"
#include "currency_archive/ui/currency_archive_card_delegate.h"
#include "currency_archive/ui/currency_archive_page.h"
#include "currency_archive/ui/currency_change_warning_sheet.h"
#include "customers/client_page_args.h"
#include "expenses/ui/depense_page.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/money.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "order_management/commande_page_args.h"
#include "shell/shell_routes.h"
#include "support/fake_file_picker.h"
#include "ui/route_table.h"
#include "ui/toast_layer.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace {

using Area = CurrencyArchiveHubState::Area;

// Keeps each push as a route with its arguments, in the order of the taps, and opens nothing. A
// test can then read what a button asked for and build the screen itself.
struct RecordingNavigator : Navigator {
    std::vector<std::pair<QString, docdb::Map>> pushed;
    void push(const QString& route, const docdb::Map& args) override { pushed.push_back({route, args}); }
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
};

// archive writes a row the hub's query can list, page opens the hub on it, tap presses a painted
// button, and nav holds what that press asked to open. The service and the navigator are members,
// so they outlive the pages a test creates in its own body.
class HubTest : public CurrencyArchiveUiTest {
protected:
    // minutesAgo counts back from the world's clock, so a larger number is an older archive: 600
    // is ten hours ago and 0 is now. The summary is stored as given, and a partial or empty one is
    // allowed.
    void archive(const QString& id, const QString& from, const QString& to, std::optional<int> minutesAgo, const docdb::Map& summary,
                 const QString& status = QStringLiteral("completed")) {
        docdb::Map m{{"boutique_id", "B1"}, {"ancienne_devise", from}, {"nouvelle_devise", to}, {"status", status}, {"summary", summary}};
        // Without a time: a creation time not yet readable as one, which the query still lists.
        m.insert("created_at", minutesAgo ? docdb::Value(docdb::Timestamp::fromDateTime(world.clock.now().addSecs(-60 * *minutesAgo)))
                                          : docdb::Value());
        set("currency_change_archives/" + id, m);
    }
    // Without a shop of its own the page gets the fixture's. It is shown and settled before it is
    // returned, so that the query has had time to answer and the list has a geometry to tap on.
    std::unique_ptr<CurrencyArchivePage> page(QSize size, std::optional<Boutique> b = std::nullopt) {
        auto p = std::make_unique<CurrencyArchivePage>(archives, b ? *b : shop(), nav);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        settle();
        return p;
    }
    // The button of an area on the first card, tapped where the delegate painted it.
    void tap(CurrencyArchivePage& p, int row, Area area) {
        // The cards are painted by a delegate, so there is no button widget to find. The row's
        // rectangle goes through the delegate's own layout function, which gives the boxes where
        // the buttons were drawn. Both are in the viewport's coordinates, which is why the click
        // goes to the viewport and not to the list.
        QListView* list = p.list();
        const QRect cell = list->visualRect(p.state().archives()->index(row));
        const auto g = CurrencyArchiveCardDelegate::layout(*p.state().archives()->at(row), cell);
        // If the card has no button for the area, nothing is clicked and nothing fails here; the
        // caller notices by the number of pushes.
        for (const auto& [a, box] : g.buttons)
            if (a == area) QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.rect.center());
        settle(2);
    }

    CurrencyChangeArchiveService archives{sources()};
    RecordingNavigator nav;
};

// Dollar amounts are held in cents, so 123456 reads as 1 234,56 and 5050 as fifty dollars and
// fifty cents.
const docdb::Map kDollars{{"commandes_total_count", 4}, {"ventes_credit_count", 2}, {"total_credit_ventes", 123456},
                          {"clients_credit_count", 1}, {"total_depenses", 5050}, {"depenses_count", 1}};

}  // namespace

TEST_F(HubTest, ArchivesComeNewestFirstWhateverTheirStatusInTheirOldCurrency) {
    // The rows are written oldest first, so the expected order cannot come from the order of
    // writing.
    archive("old", "GNF", "USD", 600, docdb::Map{{"commandes_total_count", 3}});
    archive("failed", "USD", "GNF", 5, kDollars, "failed");
    archive("undated", "XOF", "GNF", std::nullopt, docdb::Map{});
    auto p = page(renders::desktop);
    ASSERT_EQ(p->state().status(), CurrencyArchiveHubState::Status::listed);
    const auto& rows = p->state().archives()->records();
    // Three rows mean that neither the failed status nor the missing time filtered an archive out.
    // The check also guards the indexing of rows[0] below.
    ASSERT_EQ(rows.size(), 3u);
    // The query's order: newest "created_at" first; one without a date is still listed.
    QStringList ids;
    for (const auto& r : rows) ids << r.id;
    // Five minutes ago comes before 600 minutes ago. The place of the undated archive is left
    // open; the next check asks just that it is listed.
    EXPECT_EQ(ids.mid(0, 2), (QStringList{"failed", "old"}));
    EXPECT_TRUE(ids.contains("undated"));

    const QString failedCard = CurrencyArchiveHubState::cardText(rows[0]);
    EXPECT_TRUE(failedCard.contains(CurrencyArchiveFigures::money(123456, "USD"))) << failedCard.toStdString();
    // The figures' money is the ordinary format with its plain spaces turned into no-break spaces
    // (U+00A0), so that an amount such as 1 234,56 cannot be split across two lines of a card.
    EXPECT_EQ(CurrencyArchiveFigures::money(123456, "USD"), Money::moneyFormat(docdb::Value(123456), "USD").replace(' ', QChar(0x00A0)));
    EXPECT_TRUE(Money::moneyFormat(docdb::Value(123456), "USD").contains("1 234,56")) << "dollars with cents";
    EXPECT_TRUE(failedCard.contains(CurrencyArchiveFigures::money(5050, "USD")));
    for (const auto& r : rows) {
        // The expected text goes through local time as well, so the check holds in whatever time
        // zone it runs. An archive without a time shows a long dash (U+2014) in place of the date.
        const QString expected = r.createdAt ? r.createdAt->toDateTime().toLocalTime().toString("dd/MM/yyyy HH:mm") : QString(QChar(0x2014));
        EXPECT_TRUE(CurrencyArchiveHubState::cardText(r).contains(expected)) << r.id.toStdString();
    }
    // A failed archive has the same four ways in.
    tap(*p, 0, Area::expenses);
    ASSERT_EQ(nav.pushed.size(), 1u);
    EXPECT_EQ(nav.pushed[0].first, ModuleRoutes::depenses);
    EXPECT_EQ(nav.pushed[0].second.value(ModuleArgs::archiveId), docdb::Value("failed"));

    // A new archive appears as soon as it is written.
    archive("newest", "EUR", "USD", 0, docdb::Map{});
    // The page is neither reopened nor refreshed: the fourth row has to arrive through the query
    // it is already listening to, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return p->state().archives()->rowCount() == 4; }, "the new archive listed"));
    EXPECT_EQ(p->state().archives()->records()[0].id, "newest");
}

TEST_F(HubTest, EmptyMissingShopAndAMissingIndexEachHaveTheirState) {
    // Nothing was archived, so the query succeeds with no rows. That has to look different from
    // the missing shop and the failed query further down.
    auto empty = page(renders::desktop);
    EXPECT_EQ(empty->state().status(), CurrencyArchiveHubState::Status::empty);
    EXPECT_EQ(renders::findingsIn(empty.get(), {{AppTranslations::tr("currency_archives_empty")}, {"archiveHubEmpty"}, {}}), "");

    auto missing = page(renders::desktop, Boutique());
    EXPECT_EQ(missing->state().status(), CurrencyArchiveHubState::Status::missingShop);
    EXPECT_EQ(renders::findingsIn(missing.get(), {{AppTranslations::tr("currency_archive_missing_boutique")}, {}, {}}), "");

    // The host matches the one in the link below, which the page is expected to recognise inside
    // the error's text. Host and sink are shared settings and not part of a page, so they are put
    // back at the end.
    FirestoreIndexDebug::setConsoleHost("console.example");
    QStringList logged;
    FirestoreIndexDebug::setConsoleSink([&](const QString& line) { logged << line; });
    const QString link = "https://console.example/project/indexes?create_composite=abc";
    // The failure is set before the page is built, so that the page's own listen runs into it.
    world.faulty->failWith(docdb::FaultyClient::Kind::Listen,
                           docdb::Error(docdb::Code::FailedPrecondition, "The query requires an index. You can create it here: " + link));
    auto failed = page(renders::desktop);
    ASSERT_EQ(failed->state().status(), CurrencyArchiveHubState::Status::failed);
    EXPECT_EQ(failed->state().errorKey(), "currency_archive_index_error");
    // The link is cut out of the server's sentence and kept by itself, so the page can show it
    // below the translated error.
    EXPECT_EQ(failed->state().indexLink(), std::optional<QString>(link));
    EXPECT_TRUE(logged.join('\n').contains("[" + CurrencyArchiveHubState::listTag + "]")) << "logged under the hub's tag";
    EXPECT_EQ(renders::findingsIn(failed.get(), {{AppTranslations::tr("currency_archive_index_error"), link}, {"archiveHubError"}, {}}), "");
    world.faulty->clearFailure(docdb::FaultyClient::Kind::Listen);
    // A failure of another kind gets the general error and no link: the index message is kept for
    // a failed precondition that names an index.
    world.faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error(docdb::Code::Unavailable, "down"));
    auto down = page(renders::desktop);
    EXPECT_EQ(down->state().errorKey(), "error");
    EXPECT_FALSE(down->state().indexLink());
    world.faulty->clearFailure(docdb::FaultyClient::Kind::Listen);
    // The sink writes into the local list of lines, so it is removed before that list goes out of
    // scope.
    FirestoreIndexDebug::setConsoleSink({});
    FirestoreIndexDebug::setConsoleHost({});
}

// One name per thing: each screen reads the archive's id and currency under ModuleArgs' names.
TEST_F(HubTest, EachOfTheFourScreensOpensInTheArchivesCurrency) {
    archive("A1", "USD", "GNF", 1, kDollars);
    auto p = page(renders::desktop);
    // The order of these taps fixes the indexes used below: 0 is orders, 1 clients, 2 expenses and
    // 3 the cash history.
    for (Area a : {Area::orders, Area::clients, Area::expenses, Area::caisses}) tap(*p, 0, a);
    ASSERT_EQ(nav.pushed.size(), 4u);

    const auto& [ordersRoute, ordersArgs] = nav.pushed[0];
    EXPECT_EQ(ordersRoute, ModuleRoutes::commandes);
    // The arguments are read with the order screen's own parser, so a key spelled differently on
    // the two sides would show up here. The parser may return nothing, so the result is checked
    // before it is used.
    const std::optional<CommandePageArgs> orders = CommandePageArgs::fromMap(ordersArgs);
    ASSERT_TRUE(orders);
    EXPECT_TRUE(orders->archiveMode());
    EXPECT_EQ(orders->archiveDevise, std::optional<QString>("USD"));
    // The currency travels twice, as archiveDevise and inside the copy of the shop. Both must be
    // the archive's old currency, or a screen reading the shop would show dollar amounts as
    // francs.
    EXPECT_EQ(orders->boutique.devise, "USD");
    EXPECT_FALSE(orders->proformat || orders->enCours || orders->fromBottom || orders->commandeId);

    const auto& [clientsRoute, clientsArgs] = nav.pushed[1];
    EXPECT_EQ(clientsRoute, ModuleRoutes::clients);
    const ClientPageArgs clients = ClientPageArgs::fromMap(clientsArgs);
    EXPECT_EQ(clients.archiveId, std::optional<QString>("A1"));
    EXPECT_EQ(clients.archiveDevise, std::optional<QString>("USD"));
    EXPECT_EQ(clients.boutique.devise, "USD");
    EXPECT_FALSE(clients.withDrawer);

    // The expenses and the cash history through their own routes, as the window builds them.
    ToastCenter toasts{world.clock};
    ProduitImageLoader images{world.http(), QString()};
    FakeFilePicker picker;
    const CashDevice till = CashDevice::of(world.db(), TestWorld::kv(), world.clock, session, world.guard());
    // The route table is shared beyond this test. It is cleared before the two routes are
    // registered and again at the end, because their builders refer to the local toasts, images
    // and picker and to this fixture.
    RouteTable::clear();
    registerDepensePageRoute({till, [this](QString id) { return archives.fetchArchiveDepenses(std::move(id)); }}, images, toasts, picker);
    registerCashRoutes(till, toasts, [this](QString id) { return archives.fetchArchiveCaisses(std::move(id)); });
    EXPECT_EQ(nav.pushed[2].first, ModuleRoutes::depenses);
    // The built page belongs to this pointer. It is declared after the toasts, images and picker,
    // so it is destroyed before them.
    std::unique_ptr<QWidget> expenses(RouteTable::build(nav.pushed[2].first, nav.pushed[2].second, nav));
    // The table returns a plain widget; the cast proves that the route leads to the expenses page,
    // and gives access to its state.
    auto* depenses = qobject_cast<DepensePage*>(expenses.get());
    ASSERT_TRUE(depenses);
    EXPECT_TRUE(depenses->state().archiveMode());
    EXPECT_EQ(depenses->state().shop().devise, "USD");
    EXPECT_EQ(nav.pushed[3].first, CashRoutes::historiqueCaisse);
    std::unique_ptr<QWidget> history(RouteTable::build(nav.pushed[3].first, nav.pushed[3].second, nav));
    auto* caisses = qobject_cast<HistoriqueCaissePage*>(history.get());
    ASSERT_TRUE(caisses);
    EXPECT_TRUE(caisses->state().archiveMode());
    EXPECT_EQ(caisses->state().shop().devise, "USD");
    RouteTable::clear();
}

TEST_F(HubTest, TheWarningShowsTheTwelveFiguresAndOnlyItsButtonsClose) {
    auto w = window(renders::desktop);
    // noData says whether the "no data" notice is expected, and further down it also decides which
    // button ends the case.
    struct Case {
        const char* name;
        CurrencyArchiveSummary summary;
        bool noData;
    };
    CurrencyArchiveSummary oneExpense;
    oneExpense.depensesCount = 1;
    CurrencyArchiveSummary oneVoucher;
    oneVoucher.totalBonAchat = 500;
    CurrencyArchiveSummary negative;
    negative.totalSoldeCompte = -2500;
    // A negative balance of -2500 alone still counts as nothing to archive, while a single expense
    // or 500 of vouchers is enough to take the notice away.
    const Case cases[] = {{"all zero", {}, true}, {"one expense", oneExpense, false}, {"one voucher", oneVoucher, false},
                          {"a negative balance", negative, true}};
    for (const Case& c : cases) {
        std::optional<bool> answer;
        // The coroutine takes its data as parameters and captures nothing: parameters are copied
        // into its frame, whereas captures would vanish with this temporary lambda at the first
        // suspension. The pointer to answer stays valid because each case waits for the answer
        // before its scope ends.
        runInBackground([](QWidget* host, CurrencyArchiveSummary s, std::optional<bool>* out) -> QCoro::Task<void> {
            QCoro::Task<bool> asking = confirmCurrencyChangeArchive(host, "GNF", "EUR", s);
            *out = co_await asking;
        }(w.get(), c.summary, &answer));
        settle(2);
        auto* sheet = qobject_cast<CurrencyChangeWarningSheet*>(ModalOverlay::top(w.get()));
        ASSERT_TRUE(sheet) << c.name;
        auto* noData = sheet->findChild<QWidget*>("warningNoData");
        // A notice that was never created and one that is hidden both count as absent.
        EXPECT_EQ(noData && noData->isVisibleTo(sheet), c.noData) << c.name;
        EXPECT_EQ(sheet->findChildren<QWidget*>("warningStatCard").size(), 4) << c.name;
        // Neither the scrim, Escape nor a drag down closes it.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(3, 3));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(sheet, &esc);
        // The drag starts in the middle of the panel, 8 pixels under its top edge, and goes 400
        // pixels down. The points are computed in the sheet's coordinates and mapped to the panel,
        // which receives the mouse events.
        const QPoint top = sheet->panelGeometry().topLeft() + QPoint(sheet->panelGeometry().width() / 2, 8);
        QTest::mousePress(sheet->panel(), Qt::LeftButton, {}, sheet->panel()->mapFrom(sheet, top));
        QTest::mouseMove(sheet->panel(), sheet->panel()->mapFrom(sheet, top + QPoint(0, 400)));
        QTest::mouseRelease(sheet->panel(), Qt::LeftButton, {}, sheet->panel()->mapFrom(sheet, top + QPoint(0, 400)));
        settle(2);
        EXPECT_TRUE(sheet->isOpen()) << c.name;
        // Still open is not enough: the awaiting caller must not have been given an answer either.
        EXPECT_FALSE(answer) << c.name;
        // The two cases without data confirm and expect true; the two with data cancel and expect
        // false. The loop thus exercises both buttons.
        const bool confirm = c.noData;
        sheet->findChild<QPushButton*>(confirm ? "warningConfirm" : "warningCancel")->click();
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, "the warning's answer")) << c.name;
        EXPECT_EQ(*answer, confirm) << c.name;
    }
    // The figures, amounts in the old currency.
    CurrencyArchiveSummary s;
    s.commandesTotalCount = 7;
    s.ventesCreditCount = 2;
    s.totalCreditVentes = 150000;
    const auto cards = CurrencyArchiveFigures::warningCards(s, "GNF");
    ASSERT_EQ(cards.size(), 4u);
    // The first card puts three figures in one sentence: 7 orders, 2 of them on credit, and 150000
    // in the old currency.
    EXPECT_EQ(cards[0].text, AppTranslations::trParams("currency_change_warning_sales",
                                                       {{"total", "7"}, {"count", "2"}, {"amount", CurrencyArchiveFigures::money(150000, "GNF")}}));
}
