// What a person checks in the warning, the progress dialog (running and failed) and the hub, at
// desktop and phone widths, in French and English; the pictures are kept for a look.
#include "currency_archive_ui_fixture.h"

#include "currency_archive/currency_archive_figures.h"
#include "currency_archive/ui/currency_archive_page.h"
#include "currency_archive/ui/currency_archive_progress_dialog.h"
#include "currency_archive/ui/currency_change_warning_sheet.h"
#include "foundation/money.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"

namespace {

// The hub needs a navigator to be built, but no button is pressed here, so each request is
// dropped.
struct IdleNavigator : Navigator {
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
};

// Each view is opened over a window, photographed and checked by shoot, and closed before the next
// one. The warnings are awaited in background coroutines whose answers are ignored, and the held
// job puts the progress dialog first into its running and then into its failed view.
class CurrencyArchiveRenders : public CurrencyArchiveUiTest {
protected:
    // The picture is saved before the findings are checked, and neither check stops the test, so a
    // view with a fault still leaves its picture and the remaining views are still drawn.
    void shoot(QWidget* w, const QString& name, const renders::Expect& expect) {
        settle(3);
        EXPECT_TRUE(w->grab().save(renders::renderDir("currency_archive") + "/" + name + ".png"));
        EXPECT_EQ(renders::findingsIn(w, expect), "") << name.toStdString();
    }
    IdleNavigator nav;
    HeldJob held;
};

// The twelve figures are nonzero and differ from one another, so a figure placed on the wrong card
// can be seen in the picture. The amounts in the tens of millions show whether long numbers fit.
CurrencyArchiveSummary fullSummary() {
    CurrencyArchiveSummary s;
    s.commandesTotalCount = 1284;
    s.ventesCreditCount = 37;
    s.totalCreditVentes = 48750000;
    s.clientsCreditCount = 52;
    s.clientsWithOrderCreditCount = 29;
    s.totalClientOrderCredit = 31200000;
    s.totalBonAchat = 1250000;
    s.totalSoldeCompte = 8900000;
    s.depensesCount = 214;
    s.totalDepenses = 17654000;
    s.caissesCount = 96;
    s.totalCaissesInitial = 4800000;
    return s;
}

}  // namespace

TEST_F(CurrencyArchiveRenders, WarningDialogAndHub) {
    set("currency_change_archives/A1",
        docdb::Map{{"boutique_id", "B1"}, {"ancienne_devise", "GNF"}, {"nouvelle_devise", "EUR"}, {"status", "completed"},
                   {"summary", fullSummary().toJson()}, {"created_at", docdb::Timestamp::fromDateTime(world.clock.now().addDays(-3))}});
    set("currency_change_archives/A2",
        docdb::Map{{"boutique_id", "B1"}, {"ancienne_devise", "USD"}, {"nouvelle_devise", "GNF"}, {"status", "failed"},
                   {"summary", docdb::Map{{"total_credit_ventes", 123456}, {"ventes_credit_count", 3}, {"commandes_total_count", 9}}},
                   {"created_at", docdb::Value()}});
    // The two archives stored above differ on purpose: one has a complete summary and a date, the
    // other is failed, undated and has three figures.
    CurrencyChangeArchiveService archives(sources());
    // Two languages at two widths with five pictures each make twenty files; the tag built from
    // both keeps them from overwriting one another.
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // The language is set before the views are built and before the expected texts are looked
        // up, so both sides use the same one.
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto w = window(size);

            runInBackground([](QWidget* host) -> QCoro::Task<void> {
                QCoro::Task<bool> asking = confirmCurrencyChangeArchive(host, "GNF", "EUR", fullSummary());
                co_await asking;
            }(w.get()));
            shoot(w.get(), "warning_" + tag,
                  {{AppTranslations::tr("currency_change_warning_title"), AppTranslations::tr("currency_change_confirm_archive"),
                    AppTranslations::tr("currency_change_warning_orders_title"), CurrencyArchiveFigures::money(48750000, "GNF")},
                   {"currencyTransitionBadge", "warningPrices", "warningCart"},
                   {}});
            // Closing with false answers the waiting coroutine as a refusal and clears the window,
            // so the next sheet is not drawn over this one.
            ModalOverlay::closeTop(QVariant(false), w.get());
            // An empty summary brings up the variant with the "no data" notice, which the full
            // figures above cannot show.
            runInBackground([](QWidget* host) -> QCoro::Task<void> {
                QCoro::Task<bool> asking = confirmCurrencyChangeArchive(host, "GNF", "EUR", CurrencyArchiveSummary{});
                co_await asking;
            }(w.get()));
            shoot(w.get(), "warning_empty_" + tag, {{AppTranslations::tr("currency_change_warning_no_data")}, {}, {}});
            ModalOverlay::closeTop(QVariant(false), w.get());

            runInBackground([](QWidget* host, CurrencyArchiveProgressDialog::Job job) -> QCoro::Task<void> {
                QCoro::Task<std::optional<ShopSettingsService::Outcome>> showing = CurrencyArchiveProgressDialog::show(host, std::move(job));
                co_await showing;
            }(w.get(), held.job()));
            settle(2);
            // 120 of 480 is a quarter, which the view must spell out as "25 % (120 / 480)".
            held.progress(CurrencyArchiveProgress("snapshot_clients", 120, 480));
            shoot(w.get(), "progress_running_" + tag,
                  {{AppTranslations::tr("currency_archive_progress_title"), AppTranslations::tr("currency_archive_progress_phase_snapshot_clients"),
                    "25 % (120 / 480)"},
                   {"archiveProgressBar", "archiveProgressSpinner"},
                   {}});
            // The same dialog is photographed a second time: a failed job leaves it open and
            // switches its view. The expected text is just the end of this sentence.
            held.finish({false, std::nullopt, "currency_change_error", "Lot currencyArchive.apply_orders.3 refusé par le serveur."});
            shoot(w.get(), "progress_failed_" + tag,
                  {{AppTranslations::tr("currency_archive_progress_failed"), AppTranslations::tr("currency_archive_progress_resume_hint"),
                    AppTranslations::tr("currency_archive_progress_retry"), AppTranslations::tr("cancel"), "refusé par le serveur"},
                   {"archiveProgressError"},
                   {}});
            // A failed dialog waits for a decision, so it is closed by hand, here with an empty
            // variant in place of an outcome.
            ModalOverlay::closeTop(QVariant(), w.get());

            // The hub is a window of its own, not a layer over w. It is rebuilt for each language
            // and size, and lists the same two stored archives.
            auto hub = std::make_unique<CurrencyArchivePage>(archives, shop(), nav);
            hub->resize(size);
            hub->show();
            settle();
            // The dollar amount belongs to the failed archive, so its card must show old-currency
            // figures although its change never completed.
            shoot(hub.get(), "hub_" + tag,
                  {{AppTranslations::tr("currency_archives_title"), "GNF → EUR", "USD → GNF", CurrencyArchiveFigures::money(123456, "USD"),
                    AppTranslations::tr("currency_archive_open_modules"), AppTranslations::tr("currency_archive_caisses_title")},
                   {"archiveHubList"},
                   {}});
        }
    }
}
