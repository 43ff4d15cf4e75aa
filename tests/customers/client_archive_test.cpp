// The customer list on a currency-change archive: the archive's customers and credit read once
// from its rows in the embedded store, searched, filtered and counted on the device, in the
// archive's currency, and its credit paid into the archive from the detail.
#include "../cash/cash_world.h"
#include "cash/currency_archive_support.h"
#include "client_page_fixture.h"
#include "customers/client_detail_state.h"
#include "customers/client_page_args.h"
#include "customers/client_page_rules.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "sale/sale_write.h"
#include "shell/shell_routes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using docdb::Array;
using docdb::Map;
using docdb::Value;
namespace Filter = ClientPageRules::Filter;

namespace {

// Writes archive rows straight into the store, opens a page state over them and reads back what it
// would show. The rows must be put before open, which loads them and returns once the work has
// settled.
class ClientArchiveTest : public ::testing::Test {
protected:
    ClientPageWorld w;

    // A customer's row as the archive keeps it: the snapshot and what it held then.
    void putCustomer(const QString& id, const QString& nom, const QString& phone, qint64 bon, qint64 solde) {
        // The 99s are there to be ignored: the row's own voucher and balance are what must show,
        // and a total thrown off by 99s means that the snapshot was used.
        const Map snapshot{{"nom", nom}, {"telephone", phone}, {"carte_reduction", 99}, {"solde_compte", 99}};
        await(w.db().doc("currency_change_archives/A1/clients_credit/" + id)
                  .set(Map{{"client_id", id}, {"bon_achat", bon}, {"solde_compte", solde}, {"snapshot", snapshot}}));
    }
    void putOrder(const QString& id, const QString& clientId, qint64 credit, bool proFormat = false, int day = 10) {
        // The snapshot's credit stays at 10000 whatever the row's credit is, so a test notices
        // when the wrong one is read. The day sets the order's age, on which a spread payment
        // depends.
        const Map snapshot{{"numero_commande", "N-" + id},
                           {"client", Map{{"id", clientId}}},
                           {"boutique", Map{{"id", "b1"}}},
                           {"montant_total", 10000},
                           {"montant_payer", 10000 - credit},
                           {"credit", 10000},
                           {"pro_format", proFormat},
                           {"date_commande", Value(QDateTime(QDate(2026, 1, day), QTime(9, 0)))}};
        await(w.db().doc("currency_change_archives/A1/ventes_credit/" + id)
                  .set(Map{{"commande_id", id}, {"credit", credit}, {"snapshot", snapshot}}));
    }
    // Awa holds a voucher and owes, Binta's balance is below 0, Kadi only owes (and a
    // pro-forma), Sekou has a balance.
    void putArchive() {
        // The totals expected in the tests come from these rows: vouchers 1500, balances -500 +
        // 2000 = 1500, and credit 1000 + 3000 = 4000 with the pro-forma's 7000 left out.
        putCustomer("c1", "Awa Diallo", "620 11 22", 1500, 0);
        putCustomer("c2", "Binta Camara", "621", 0, -500);
        putCustomer("c3", "Kadi Bah", "622", 0, 0);
        putCustomer("c4", "Sekou Awa", "623", 0, 2000);
        putOrder("o1", "c1", 1000);
        putOrder("o2", "c3", 3000);
        putOrder("p1", "c3", 7000, true);
        // A live customer of the same id: the archive's row is what shows.
        w.putClient("c1", "Awa Live", 0, 0);
    }
    // The default differs from the GNF that shows when no currency is given, so a lost currency is
    // noticed.
    ClientPageArgs args(std::optional<QString> devise = QString("XOF")) {
        ClientPageArgs a;
        a.boutique = w.shop;
        a.archiveId = QString("A1");
        a.archiveDevise = std::move(devise);
        return a;
    }
    // A loader passed here replaces the reading of the credit rows alone. Settling before the
    // return means that loading has ended by then, with rows or with an error.
    std::unique_ptr<ClientPageState> open(ClientPageArgs a, CurrencyArchiveSupport::RowsLoader creditRows = {}) {
        ClientPageSources s{w.db(), TestWorld::kv(), w.session, w.world().clock, w.world().guard()};
        s.archiveCreditRows = std::move(creditRows);
        auto st = std::make_unique<ClientPageState>(std::move(a), w.nav, s);
        w.settle();
        return st;
    }
    // Sorted so that the comparison is about who is in the list, not in which order.
    static QStringList names(const std::vector<Customer>& cs) {
        QStringList out;
        for (const Customer& c : cs) out << c.nom;
        out.sort();
        return out;
    }
    // Goes through the list's rows, which can be fewer than the filtered customers because some
    // cards are hidden.
    static QStringList shown(const ClientPageState& s) {
        QStringList out;
        for (int r = 0; r < s.archiveList()->rowCount(); ++r) out << s.customerAt(r)->nom;
        out.sort();
        return out;
    }
    // Finds the card by its translated title. A missing card, or no statistics at all, gives a
    // word that no formatted amount can equal.
    static QString stat(const ClientPageState& s, const char* title) {
        for (const StatCardItem& c : s.stats().value_or(std::vector<StatCardItem>{}))
            if (c.titre == T(title)) return c.value;
        return "absent";
    }
};

// Opening rows that fail once, then read from the store.
struct FlakyRows {
    // Counts failed and successful loads alike, so a test can tell how many reads took place.
    int calls = 0;
    int failures = 1;
    static QCoro::Task<Array> failing() {
        throw std::runtime_error("unreachable");
        // Never reached, but it makes this function a coroutine. The exception is then kept in the
        // task and comes out when it is awaited; without this line it would be thrown at the call
        // itself.
        co_return {};
    }
    CurrencyArchiveSupport::RowsLoader over(CurrencyArchiveSupport::RowsLoader real) {
        // The loader keeps a pointer to this object, which therefore has to outlive the page that
        // uses it.
        return [this, real](QString id) -> QCoro::Task<Array> {
            // Compares before it counts: with one failure allowed, call 0 fails and call 1 reads,
            // which leaves the counter at 2.
            if (calls++ < failures) return failing();
            return real(std::move(id));
        };
    }
};

}  // namespace

TEST(ClientPageArgs, TheRoutesArchiveAndItsCurrencyEvenEmpty) {
    ClientPageArgs a;
    a.boutique.id = "b1";
    a.archiveId = QString("A1");
    // An empty currency is a value of its own and has to survive the trip through the map, unlike
    // one that was never given.
    a.archiveDevise = QString("");
    const Map m = a.toMap();
    EXPECT_EQ(m.value(ModuleArgs::archiveId), Value("A1"));
    EXPECT_EQ(m.value(ModuleArgs::archiveDevise), Value(""));
    const ClientPageArgs back = ClientPageArgs::fromMap(m);
    EXPECT_TRUE(back.archiveMode());
    EXPECT_EQ(back.archiveDevise, std::optional<QString>(""));
    EXPECT_EQ(back.boutique.id, "b1");
    // An empty archive id means the live list, and the key is then left out when the arguments are
    // written again.
    const ClientPageArgs live = ClientPageArgs::fromMap(Map{{ModuleArgs::archiveId, ""}});
    EXPECT_FALSE(live.archiveMode());
    EXPECT_FALSE(live.archiveDevise);
    EXPECT_FALSE(live.toMap().contains(ModuleArgs::archiveId));
}

TEST_F(ClientArchiveTest, TheArchivesCustomersInItsCurrencyWithTheirArchivedBalances) {
    putArchive();
    struct Case {
        const char* name;
        std::optional<QString> devise;
        QString shown;
    };
    // Absent falls back to GNF, while an empty currency is kept as it is and amounts are formatted
    // with it.
    const std::vector<Case> cases = {{"absent", std::nullopt, "GNF"}, {"given", QString("XOF"), "XOF"}, {"empty", QString(""), ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = open(args(c.devise));
        ASSERT_TRUE(s->isArchiveMode());
        EXPECT_FALSE(s->list()) << "no live list on an archive";
        EXPECT_FALSE(s->archiveLoading());
        EXPECT_EQ(s->shop().devise, c.shown);
        EXPECT_EQ(stat(*s, "remaining_credit"), Money::moneyFormat(Value(4000), c.shown)) << "the pro-forma is not owed";
        EXPECT_EQ(stat(*s, "client_stat_vouchers"), Money::moneyFormat(Value(1500), c.shown));
        EXPECT_EQ(stat(*s, "compte_client_balance"), Money::moneyFormat(Value(1500), c.shown));
        EXPECT_EQ(stat(*s, "total_clients"), "4");
    }
    auto s = open(args());
    const Customer awa = s->archiveClients().front();
    EXPECT_EQ(awa.id, "c1");
    EXPECT_EQ(awa.nom, "Awa Diallo");
    // The snapshot says 99 here.
    EXPECT_EQ(awa.carteReduction, 1500) << "the row's voucher over the snapshot's";
    // Kadi has two archived orders, yet the pro-forma adds neither to the amount nor to the count.
    EXPECT_EQ(s->creditOf("c3"), (CustomerCreditInfo{3000, 1}));
    EXPECT_EQ(s->reminderBadge(), "");
    // A count is set on purpose, to show that the badge stays empty because of the archive and not
    // for lack of reminders.
    s->setReminderCount(4);
    EXPECT_EQ(s->reminderBadge(), "") << "an archive has no reminders";
}

TEST_F(ClientArchiveTest, SearchAndFilterOnTheDevice) {
    putArchive();
    auto s = open(args());
    struct Case {
        const char* name;
        QString search, filter;
        QStringList filtered, shown;
    };
    // The first list is what passes the search and the filter, the second what is shown as cards.
    // "AWA " ignores case but keeps its space, so it finds "Awa Diallo" and not "Sekou Awa", where
    // nothing follows the name. Binta's -500 passes the balance filter, but her card is hidden.
    const std::vector<Case> cases = {
        {"all", "", Filter::all, {"Awa Diallo", "Binta Camara", "Kadi Bah", "Sekou Awa"}, {"Awa Diallo", "Binta Camara", "Kadi Bah", "Sekou Awa"}},
        {"a trailing space is searched", "AWA ", Filter::all, {"Awa Diallo"}, {"Awa Diallo"}},
        {"a phone with its space", "0 11", Filter::all, {"Awa Diallo"}, {"Awa Diallo"}},
        {"spaces only search nothing", "   ", Filter::all, {"Awa Diallo", "Binta Camara", "Kadi Bah", "Sekou Awa"}, {"Awa Diallo", "Binta Camara", "Kadi Bah", "Sekou Awa"}},
        {"a negative balance is kept, then its card hidden", "", Filter::solde, {"Binta Camara", "Sekou Awa"}, {"Sekou Awa"}},
        {"credit shows those who only owe", "", Filter::credit, {"Awa Diallo", "Kadi Bah"}, {"Awa Diallo", "Kadi Bah"}},
        {"voucher", "", Filter::bon, {"Awa Diallo"}, {"Awa Diallo"}},
        {"search and filter", "awa", Filter::credit, {"Awa Diallo"}, {"Awa Diallo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One page serves all the cases, so both settings are given each time and nothing carries
        // over from the case before.
        s->setSearchText(c.search);
        s->setClientFilter(c.filter);
        EXPECT_EQ(names(s->filteredArchiveClients()), c.filtered);
        EXPECT_EQ(shown(*s), c.shown);
        // Counts the filtered customers, not the visible cards: the balance filter gives 2 with
        // one card shown.
        EXPECT_EQ(stat(*s, "total_clients"), QString::number(c.filtered.size()));
        EXPECT_EQ(stat(*s, "remaining_credit"), Money::moneyFormat(Value(4000), "XOF")) << "whatever the search";
    }
}

TEST_F(ClientArchiveTest, AFailedReadSaysSoAndItsRetryReads) {
    putArchive();
    FlakyRows flaky;
    // Only the credit rows go through the failing loader, and their first read fails while the
    // page opens.
    auto s = open(args(), flaky.over(CurrencyArchiveSupport::rowsOf(w.db(), w.world().guard(), "ventes_credit")));
    EXPECT_FALSE(s->archiveLoading());
    EXPECT_EQ(s->archiveError(), T("currency_archive_load_error"));
    // No customer is listed when the credit rows could not be read, so nobody appears to owe
    // nothing.
    EXPECT_EQ(s->archiveList()->rowCount(), 0);
    s->retryArchive();
    w.settle();
    // One read at opening and one for the retry, with no repeat in between.
    EXPECT_EQ(flaky.calls, 2);
    EXPECT_TRUE(s->archiveError().isEmpty());
    EXPECT_EQ(s->archiveList()->rowCount(), 4);
    EXPECT_EQ(stat(*s, "remaining_credit"), Money::moneyFormat(Value(4000), "XOF"));
}

// The detail's credit ways pay the archive's rows, with no session and no cash, and the page's
// copy shows the new credit once the list is read again.
TEST_F(ClientArchiveTest, TheDetailPaysTheArchivedCreditIntoTheArchive) {
    putArchive();
    // Dated two days after o2, so o2 is the older of Kadi's two debts. Together they owe 3000 +
    // 2000 = 5000.
    putOrder("o3", "c3", 2000, false, 12);
    auto s = open(args());
    const CashDevice till = worldTill(w.world(), w.session);
    auto writer = std::make_shared<const SaleWrite>(w.db(), w.world().kv(), w.world().clock, w.session, w.world().guard());
    ClientDetailState detail(*s, w.nav, ClientDetailSources{till, writer});
    // Reads the stored row afresh each time, so the checks see what was written and not the page's
    // copy.
    const auto row = [this](const QString& id) {
        return await(w.db().doc("currency_change_archives/A1/ventes_credit/" + id).get()).data();
    };

    // Pays in the modal and renews the page as the screen's presenter does.
    struct Presenter : CreditRepayment::Presenter {
        ClientPageState* page = nullptr;
        ClientDetailState* detail = nullptr;
        // Zero stands for the amount that the modal itself proposes.
        qint64 amount = 0;
        QStringList said;
        QCoro::Task<void> showPaymentModal(Modal m, CreditRepayment::OnPay onPay) override {
            // Pays at once, as if the cashier had confirmed without changing anything else.
            co_await onPay(amount ? amount : m.amount, "Cash", std::nullopt, 0);
        }
        void success(QString text, QString) override { said << text; }
        void error(QString text, QString) override { said << "error: " + text; }
        void paid(bool renew) override {
            // A renewal goes through the page, which reads the archive again; otherwise reloading
            // the detail is enough.
            if (renew) page->renewRefreshKey();
            else detail->reload();
        }
    } p;
    p.page = s.get();
    p.detail = &detail;

    // Taken by position, so the id is checked next before anything relies on it.
    Customer kadi = s->archiveClients()[2];
    ASSERT_EQ(kadi.id, "c3");
    // The detail follows the page's selection, and its figures can be read once the loading has
    // settled.
    s->select(kadi);
    w.settle();
    ASSERT_EQ(detail.phase(), ClientDetailState::Phase::Ready);
    EXPECT_EQ(detail.figures().remainingCredit, 5000) << "the customer's archived orders, the pro-forma left out";
    ASSERT_TRUE(detail.maySettle());

    struct Way {
        const char* name;
        std::function<QCoro::Task<void>()> pay;
        qint64 amount;
        std::vector<qint64> credits;  // o2, o3 after
        qint64 owed;                   // the page's summary after
    };
    // The ways run one after another on the same two orders. Paying 500 on o2 takes 3000 to 2500
    // and leaves 4500 owed. Spreading 3000 clears o2's 2500 and takes the other 500 from o3, which
    // leaves 1500. The last way pays that remainder, since its amount is 0.
    const std::vector<Way> ways = {
        {"one order", [&] { return detail.payerCredit(*std::find_if(detail.commandes().begin(), detail.commandes().end(),
                                                                      [](const Commande& c) { return c.id == "o2"; }), p); },
         500, {2500, 2000}, 4500},
        {"spread, the oldest first", [&] { return detail.payerCreditPartiel(p); }, 3000, {0, 1500}, 1500},
        {"all", [&] { return detail.payerTousLesCredits(p); }, 0, {0, 0}, 0},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        p.amount = way.amount;
        // Emptied for each way, so a message from an earlier payment cannot pass for this one's.
        p.said.clear();
        await(way.pay());
        w.settle();
        EXPECT_FALSE(p.said.isEmpty());
        EXPECT_FALSE(p.said.join("").startsWith("error")) << p.said.join(", ").toStdString();
        EXPECT_EQ((std::vector<qint64>{row("o2").value("credit").toInt(), row("o3").value("credit").toInt()}), way.credits);
        // The count covers orders that still owe something, so it goes from 2 to 1 to 0 as they
        // are cleared.
        EXPECT_EQ(s->creditOf("c3"), (CustomerCreditInfo{way.owed, int(way.credits[0] > 0) + int(way.credits[1] > 0)}));
    }
    // The page began at 6000 with the added order, and Kadi's 5000 has been paid.
    EXPECT_EQ(stat(*s, "remaining_credit"), Money::moneyFormat(Value(1000), "XOF")) << "Awa's alone is left";
    // The payments left no cash session behind in the local store.
    EXPECT_TRUE(TestWorld::kv().read(LocalKeys::caisse).isNull()) << "no session was needed";
}
