// The shop's mobile-money screens: the bar by width, the error view, the payout sheet's
// disabled fields, and the renders of payments (table and cards) and payouts with the sheet.
#include "mobile_money/boutique_djomy_page_state.h"
#include "mobile_money/boutique_djomy_payouts_page_state.h"
#include "mobile_money/ui/boutique_djomy_page.h"
#include "mobile_money/ui/boutique_djomy_payout_sheet.h"
#include "mobile_money/ui/boutique_djomy_payouts_page.h"
#include "mobile_money/ui/boutique_djomy_row_delegate.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "session/callable_functions.h"
#include "support/render_check.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/ui_theme_once.h"
#include "support/wait_until.h"
#include "ui/bottom_sheet.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;

namespace {

// Drops all navigation, so a page under test stays where it is.
struct NowhereNav : Navigator {
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
};

// Serves the pages' service from memory. The overview comes from the member a test sets
// beforehand; a call by another name is answered as a payout that was created.
class FakeCallable : public CallableFunctions {
public:
    QCoro::Task<Map> call(QString name, Map) override {
        if (name == "getBoutiqueDjomyOverview") {
            // The message is what the error view is expected to show, word for word.
            if (failing) throw CallableError("unavailable", "Serveur injoignable");
            Map reply = overview;  // a copy: the member stays for the next screen's call
            co_return reply;
        }
        co_return Map{{"status", "CREATED"}};
    }
    Map overview;
    bool failing = false;
};

// Uses the camel-case keys of the back end's reply, not the underscored ones of the ledger
// documents.
Map payment(const QString& ref, const QString& status, qint64 amount, const QString& source) {
    return Map{{"reference", ref}, {"status", status}, {"amount", amount}, {"devise", "GNF"}, {"phone", "+224 620 12 34 56"},
               {"source", source}, {"createdAt", "2024-03-05T09:30:00Z"}};
}

// The id is made from the status, so two payouts of one status in the same list would share it.
// The errorMessage key is left out when there is no error.
Map payoutOf(const QString& status, qint64 amount, const QString& error = {}) {
    Map m{{"id", "P-" + status}, {"status", status}, {"amount", amount}, {"devise", "GNF"}, {"beneficiaryName", "Chez Vuz"},
          {"phone", "620 00 00 00"}, {"provider", ""}, {"createdAt", "2024-03-06T10:00:00Z"}};
    if (!error.isEmpty()) m.insert("errorMessage", error);
    return m;
}

// Builds real pages over the fake callable. A test sets callable.overview or failing first,
// because payments() and payouts() show the page and wait for its read before they return it.
class DjomyPages : public ::testing::Test {
protected:
    void SetUp() override {
        testui::installTheme();
        callable.overview = overview(true, {});
    }
    // Overlays and locale are process-wide. Both are reset here because an ASSERT can leave a test
    // early, with a sheet still open or English still set.
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // The figures agree with the lists: 750000 + 500000 succeeded, which makes 1250000. The
    // pending payout of 200000 and the paid one of 150000 leave 900000 available, and the failed
    // 50000 takes nothing. Keep them in step when changing an entry.
    static Map overview(bool canPayout, const QString& reason) {
        Map m{{"boutiqueId", "B1"},
              {"boutiqueNom", "Chez Vuz"},
              {"devise", "GNF"},
              {"credentialsSource", "boutique"},
              {"canPayout", canPayout},
              {"liveSync", true},
              {"stats", Map{{"count", 4}, {"successCount", 2}, {"pendingCount", 1}, {"failedCount", 1}, {"successAmount", 1250000},
                            {"pendingAmount", 75000}, {"failedAmount", 30000}, {"availableAmount", 900000}}},
              {"payments", Array{payment("DJ-2024-000981", "SUCCESS", 750000, "pos"), payment("DJ-2024-000982", "CAPTURED", 500000, "storefront"),
                                 payment("DJ-2024-000983", "PENDING", 75000, "pos"), payment("DJ-2024-000984", "FAILED", 30000, "djomy")}},
              {"payouts", Array{payoutOf("PENDING", 200000), payoutOf("SUCCESS", 150000), payoutOf("FAILED", 50000, "Numéro invalide")}}};
        // An empty reason leaves the key out, as for a shop that may ask for payouts.
        if (!reason.isEmpty()) m.insert("payoutBlockedReason", reason);
        return m;
    }
    // An empty id stands for the missing shop.
    Boutique shop(const QString& id = "B1") {
        return Boutique::fromJson(id, Map{{"id", id}, {"nom", "Chez Vuz"}, {"devise", "GNF"}, {"entreprise", Map{{"id", "E1"}}}});
    }
    // Waits for the state to finish loading and then for the events the widgets posted, as a
    // finished read does not mean the widgets have caught up. The caller's place is passed on for
    // the failure message.
    template <typename P>
    static void settle(P& p, std::source_location at = std::source_location::current()) {
        waitOrFail([&] { return !p.state().loading(); }, "the payments read", at);
        settlePosted(at);  // what the widgets posted meanwhile
    }
    // The size is set before show(), so the first layout already has the width under test.
    std::unique_ptr<BoutiqueDjomyPage> payments(QSize size, const QString& id = "B1") {
        auto p = std::make_unique<BoutiqueDjomyPage>(nav, BoutiqueDjomyService(world.db(), callable), shop(id));
        p->resize(size);
        p->show();
        settle(*p);
        return p;
    }
    std::unique_ptr<BoutiqueDjomyPayoutsPage> payouts(QSize size) {
        auto p = std::make_unique<BoutiqueDjomyPayoutsPage>(nav, BoutiqueDjomyService(world.db(), callable), shop(), toasts);
        p->resize(size);
        p->show();
        settle(*p);
        return p;
    }

    // Declared first, since toasts takes its clock.
    TestWorld world;
    ToastCenter toasts{world.clock};
    FakeCallable callable;
    NowhereNav nav;
};

}  // namespace

TEST_F(DjomyPages, TheBarFollowsTheWidth) {
    // At 750 the payouts button sits in the bar while the rows are still cards, so the button and
    // the table change at different widths. At 390 the button moves out of the bar into the page.
    auto wide = payments({750, 800});
    EXPECT_TRUE(wide->barPayouts()->isVisibleTo(wide.get()));
    EXPECT_FALSE(wide->widePayouts()->isVisibleTo(wide.get()));
    EXPECT_FALSE(wide->delegate().table()) << "cards below 800";
    auto narrow = payments({390, 844});
    EXPECT_FALSE(narrow->barPayouts()->isVisibleTo(narrow.get()));
    EXPECT_TRUE(narrow->widePayouts()->isVisibleTo(narrow.get()));
    auto desk = payments(renders::desktop);
    EXPECT_TRUE(desk->delegate().table());
}

TEST_F(DjomyPages, AMissingShopAndAnUnreachableServerShowTheErrorView) {
    auto missing = payments(renders::desktop, "");
    // An empty string means nothing was missed: the listed texts and the named widgets were found.
    EXPECT_EQ(renders::findingsIn(missing.get(), {{AppTranslations::tr("boutique_djomy_missing_shop")}, {"djomyErrorRefresh"}}), "");
    callable.failing = true;
    auto p = payouts(renders::desktop);
    EXPECT_EQ(renders::findingsIn(p.get(), {{"Serveur injoignable"}, {"djomyErrorRefresh"}}), "");
    // Without an overview there is nothing to pay out from, so the button is hidden and
    // openSheet() gives null instead of a sheet.
    EXPECT_FALSE(p->fab()->isVisibleTo(p.get()));
    EXPECT_EQ(p->openSheet(), nullptr);
}

TEST_F(DjomyPages, ABlockedShopsSheetHasItsFieldsAndButtonDisabled) {
    callable.overview = overview(false, "not_admin");
    auto p = payouts(renders::desktop);
    // The sheet opens for a blocked shop too, so that it can say why. The reason sent by the back
    // end picks the text: not_admin leads to boutique_djomy_block_not_admin.
    ASSERT_TRUE(p->openSheet());
    QApplication::processEvents();
    auto* sheet = p->findChild<BoutiqueDjomyPayoutSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->amount()->isEnabled());
    EXPECT_FALSE(sheet->phone()->isEnabled());
    EXPECT_FALSE(sheet->confirm()->isEnabled());
    EXPECT_EQ(sheet->notice()->text(), AppTranslations::tr("boutique_djomy_block_not_admin"));
}

// Two locales by two sizes make four rounds, and each saves four images: payments, payouts, the
// open sheet and the blocked sheet. The locale and width in the tag keep the rounds from
// overwriting one another.
TEST_F(DjomyPages, Renders) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // Set before the pages are built, so their texts and the expected ones come from the same
        // language.
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            SCOPED_TRACE(tag.toStdString());
            // Needed in every round, because the one before ends with the blocked overview.
            callable.overview = overview(true, {});
            auto pay = payments(size);
            // Without a row, index(0, 0) below would be invalid and give an empty text to look
            // for.
            ASSERT_GT(pay->state().rows()->rowCount(), 0);
            EXPECT_EQ(pay->width(), size.width()) << "the title is cut to the bar, the page keeps its window's width";
            // The rows are painted; a row counts as shown by its amount, its display text.
            const QString firstRow = pay->state().rows()->index(0, 0).data().toString();
            EXPECT_EQ(renders::findingsIn(pay.get(), {{AppTranslations::tr("boutique_djomy_stat_success"), firstRow},
                                                     {"djomyFilters", "djomyPayments"}}),
                      "");
            EXPECT_TRUE(pay->grab().save(renders::renderDir("mobile_money") + "/payments_" + tag + ".png"));

            auto out = payouts(size);
            EXPECT_EQ(renders::findingsIn(out.get(), {{AppTranslations::tr("boutique_djomy_payouts")}, {"djomyPayouts", "djomyPayoutFab"}}), "");
            EXPECT_TRUE(out->grab().save(renders::renderDir("mobile_money") + "/payouts_" + tag + ".png"));
            ASSERT_TRUE(out->openSheet());
            QApplication::processEvents();
            EXPECT_EQ(renders::findingsIn(out.get(), {{AppTranslations::tr("boutique_djomy_payout_confirm")}, {"djomyPayoutLimit"}}), "");
            EXPECT_TRUE(out->grab().save(renders::renderDir("mobile_money") + "/payout_sheet_" + tag + ".png"));
            // Closes this sheet before the blocked page opens its own.
            while (ModalOverlay::closeTop()) {}

            callable.overview = overview(false, "pending_payout");
            auto blocked = payouts(size);
            ASSERT_TRUE(blocked->openSheet());
            QApplication::processEvents();
            // The blocked sheet is recognised by its notice, where the open one above is
            // recognised by its limit.
            EXPECT_EQ(renders::findingsIn(blocked.get(), {{AppTranslations::tr("boutique_djomy_block_pending_payout")}, {"djomyPayoutBlocked"}}), "");
            EXPECT_TRUE(blocked->grab().save(renders::renderDir("mobile_money") + "/payout_blocked_" + tag + ".png"));
            while (ModalOverlay::closeTop()) {}
        }
    }
}

