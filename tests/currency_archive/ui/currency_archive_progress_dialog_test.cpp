// The progress dialog a currency change runs in: what the running view shows of the job's
// progress, the failed view and its retry, and a dialog gone with its page.
#include "currency_archive_ui_fixture.h"

#include "currency_archive/ui/currency_archive_progress_dialog.h"
#include "foundation/offline_safe.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

class ProgressDialogTest : public CurrencyArchiveUiTest {
protected:
    // Opens the dialog over w on the held job; the outcome lands in result once it closes.
    CurrencyArchiveProgressDialog* open(QWidget* w) {
        // Host, job and result are parameters, so the coroutine's frame keeps its own copies after
        // this temporary lambda is gone. Sharing the result lets a late close write to it safely
        // for as long as the coroutine runs.
        runInBackground([](QWidget* host, CurrencyArchiveProgressDialog::Job job, std::shared_ptr<Result> out) -> QCoro::Task<void> {
            QCoro::Task<std::optional<ShopSettingsService::Outcome>> showing = CurrencyArchiveProgressDialog::show(host, std::move(job));
            out->value = co_await showing;
            out->closed = true;
        }(w, held.job(), result));
        settle(2);
        return qobject_cast<CurrencyArchiveProgressDialog*>(ModalOverlay::top(w));
    }
    // Gives null when the dialog has no such part.
    template <class T = QWidget>
    static T* part(QWidget* d, const char* name) { return d->findChild<T*>(QString::fromLatin1(name)); }
    // The part has to exist, since the pointer is used unchecked. Views are switched by hiding
    // parts, so a part of the other view is still found and answers false.
    static bool shown(QWidget* d, const char* name) { return part(d, name)->isVisibleTo(d); }

    // closed is kept apart from value because a dialog that was given up also ends without a
    // value; value alone could not tell that from a dialog still open.
    struct Result {
        bool closed = false;
        std::optional<ShopSettingsService::Outcome> value;
    };
    HeldJob held;
    std::shared_ptr<Result> result = std::make_shared<Result>();
};

}  // namespace

TEST_F(ProgressDialogTest, TheRunningViewFollowsTheJobAndNothingButTheJobClosesIt) {
    auto w = window(renders::desktop);
    CurrencyArchiveProgressDialog* d = open(w.get());
    ASSERT_TRUE(d);
    // The job starts with the dialog, without a button press.
    EXPECT_EQ(held.runs, 1) << "started at once";
    EXPECT_EQ(part<QLabel>(d, "archiveProgressTitle")->text(), AppTranslations::tr("currency_archive_progress_title"));
    struct Case {
        const char* phase;
        qint64 completed, total;
        const char* phaseKey;
        bool endless;
        int value;
    };
    // 3 of 10 gives 30 and 4 of 4 gives 100. A total of 0 allows no division, so the bar runs
    // endlessly and the percentage stays 0. A phase the dialog does not know takes the loading
    // text but keeps its figures: 1 of 4 is still 25.
    const Case cases[] = {
        {"snapshot_orders", 3, 10, "currency_archive_progress_phase_snapshot_orders", false, 30},
        {"apply_caisses", 0, 0, "currency_archive_progress_phase_apply_caisses", true, 0},
        {"some_new_phase", 1, 4, "currency_archive_progress_phase_loading", false, 25},
        {"finalize", 4, 4, "currency_archive_progress_phase_finalize", false, 100},
    };
    for (const Case& c : cases) {
        // The labels are read straight after the report, with no settle between, so the dialog has
        // to update within this call.
        held.progress(CurrencyArchiveProgress(c.phase, c.completed, c.total));
        auto* bar = part<QProgressBar>(d, "archiveProgressBar");
        EXPECT_EQ(part<QLabel>(d, "archiveProgressPhase")->text(), AppTranslations::tr(c.phaseKey)) << c.phase;
        // In a QProgressBar a maximum of 0, with the minimum also 0, means a busy bar without a
        // percentage. Its value says nothing then, and is compared just for the other cases.
        EXPECT_EQ(bar->maximum() == 0, c.endless) << c.phase;
        if (!c.endless) {
            EXPECT_EQ(bar->value(), c.value) << c.phase;
        }
        EXPECT_EQ(part<QLabel>(d, "archiveProgressPercent")->text(),
                  AppTranslations::trParams("currency_archive_progress_percent",
                                            {{"percent", QString::number(c.value)}, {"completed", QString::number(c.completed)},
                                             {"total", QString::number(c.total)}}));
        EXPECT_TRUE(shown(d, "archiveProgressSpinner"));
        EXPECT_FALSE(shown(d, "archiveProgressRetry"));
    }
    // Neither the scrim, nor Escape, closes a running change.
    QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(2, 2));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(d, &esc);
    settle(2);
    EXPECT_TRUE(d->isOpen());
    EXPECT_FALSE(result->closed);

    // Ending the job is what closes the dialog, and the job's outcome is handed on to whoever
    // awaited it.
    held.finish({true, shop(), {}, {}});
    ASSERT_TRUE(waitUntil([&] { return result->closed; }, "the dialog closed with the outcome"));
    ASSERT_TRUE(result->value);
    EXPECT_TRUE(result->value->ok);
}

TEST_F(ProgressDialogTest, AFailureShowsWhyAndRetryRunsTheSameJobAgain) {
    auto w = window(renders::desktop);
    CurrencyArchiveProgressDialog* d = open(w.get());
    // A step is reported before the failure, so that the failed view can be checked for still
    // knowing how far the attempt got.
    held.progress(CurrencyArchiveProgress("apply_orders", 2, 5));
    // The last field is the text the dialog shows as it stands; the translation key before it is
    // not what appears in the error label.
    held.finish({false, std::nullopt, "currency_change_error", "Lot currencyArchive.apply_orders.1 refusé."});
    settle(2);
    ASSERT_TRUE(d->state().failedView());
    EXPECT_EQ(part<QLabel>(d, "archiveProgressTitle")->text(), AppTranslations::tr("currency_archive_progress_failed"));
    EXPECT_TRUE(shown(d, "archiveProgressHint"));
    EXPECT_EQ(part<QLabel>(d, "archiveProgressError")->text(), "Lot currencyArchive.apply_orders.1 refusé.");
    EXPECT_TRUE(shown(d, "archiveProgressError"));
    EXPECT_FALSE(shown(d, "archiveProgressBar"));
    EXPECT_EQ(d->state().progress().phase(), "apply_orders") << "the last progress, marked failed";
    EXPECT_TRUE(d->isOpen()) << "never closes by itself on an error";

    part<QPushButton>(d, "archiveProgressRetry")->click();
    settle(2);
    // Retry calls the job again inside the same dialog, so the coroutine that opened it goes on
    // waiting across both attempts.
    EXPECT_EQ(held.runs, 2);
    EXPECT_FALSE(d->state().failedView());
    EXPECT_TRUE(shown(d, "archiveProgressBar"));
    EXPECT_EQ(d->state().progress().phase(), "loading") << "a new attempt starts from the start";
    held.finish({true, shop(), {}, {}});
    ASSERT_TRUE(waitUntil([&] { return result->closed; }, "the retried change's outcome"));
    EXPECT_TRUE(result->value && result->value->ok);
}

TEST_F(ProgressDialogTest, AFailureWithoutTextShowsTheHintAndButtonsAndCancelGivesUp) {
    auto w = window(renders::desktop);
    CurrencyArchiveProgressDialog* d = open(w.get());
    // With neither a key nor a text, the error label has nothing to say and stays hidden; the hint
    // and the two buttons must not depend on it.
    held.finish({false, std::nullopt, {}, {}});
    settle(2);
    ASSERT_TRUE(d->state().failedView());
    EXPECT_TRUE(shown(d, "archiveProgressHint"));
    EXPECT_FALSE(shown(d, "archiveProgressError"));
    EXPECT_TRUE(shown(d, "archiveProgressCancel"));
    EXPECT_TRUE(shown(d, "archiveProgressRetry"));
    part<QPushButton>(d, "archiveProgressCancel")->click();
    ASSERT_TRUE(waitUntil([&] { return result->closed; }, "the dialog given up"));
    // Cancel closes without an outcome, even though the failed attempt had produced one. The run
    // count shows that giving up does not start the job again.
    EXPECT_FALSE(result->value);
    EXPECT_EQ(held.runs, 1);
}

TEST_F(ProgressDialogTest, ADialogGoneWithItsPageIgnoresWhatTheJobStillReports) {
    auto w = window(renders::desktop);
    // A QPointer becomes null when its object is deleted, so it can be tested after the page has
    // taken the dialog away.
    QPointer<CurrencyArchiveProgressDialog> d = open(w.get());
    ModalOverlay::closeOfPage(w.get(), nullptr);
    // Both conditions are awaited: the coroutine has its answer, and the dialog object itself has
    // been deleted.
    ASSERT_TRUE(waitUntil([&] { return result->closed && !d; }, "the dialog gone"));
    EXPECT_FALSE(result->value);
    // The job goes on and reports into nothing.
    held.progress(CurrencyArchiveProgress("finalize", 9, 10));
    // The outcome arrives when no dialog is left to take it. The settle that follows lets queued
    // work run, so that a late use of the deleted dialog would surface here.
    held.finish({true, shop(), {}, {}});
    settle(3);
    EXPECT_EQ(held.runs, 1);
    EXPECT_EQ(ModalOverlay::top(w.get()), nullptr);
}

// The shop's settings service over the real job: a refused slice fails the attempt, and the
// retry finds the archive the pending key names and finishes it.
TEST_F(ProgressDialogTest, RetryAfterARefusedSliceResumesThePendingArchive) {
    order("C1", 5000, client("K1"));
    expense("D1", 3000);
    CurrencyChangeArchiveService archives(sources());
    ShopSettingsService settings(world.sessionServices(), session, callable, archives);
    // The order above gives this slice something to write. While its name is in the set the slice
    // is refused, so the first attempt breaks off among the orders.
    failing.insert("currencyArchive.apply_orders.0");
    auto w = window(renders::desktop);
    Boutique b = shop();
    // A coroutine lambda reads its captures through the lambda object, so the job the dialog holds
    // must outlive each run. The shop is captured by copy, and retry therefore starts from the
    // same shop as the first attempt; the service is captured by reference and has to outlive the
    // dialog.
    CurrencyArchiveProgressDialog::Job job = [&settings, b](CurrencyChangeArchiver::Progress p) -> QCoro::Task<ShopSettingsService::Outcome> {
        QCoro::Task<ShopSettingsService::Outcome> applying = settings.applyCurrencyChange(b, docdb::Map{{"devise", "EUR"}}, "EUR", std::move(p));
        co_return co_await applying;
    };
    runInBackground([](QWidget* host, CurrencyArchiveProgressDialog::Job j, std::shared_ptr<Result> out) -> QCoro::Task<void> {
        QCoro::Task<std::optional<ShopSettingsService::Outcome>> showing = CurrencyArchiveProgressDialog::show(host, std::move(j));
        out->value = co_await showing;
        out->closed = true;
    }(w.get(), job, result));
    auto* d = qobject_cast<CurrencyArchiveProgressDialog*>(ModalOverlay::top(w.get()));
    ASSERT_TRUE(d);
    ASSERT_TRUE(waitUntil([&] { return d->state().failedView(); }, "the failed view"));
    EXPECT_FALSE(d->state().errorText().isEmpty()) << "the archive's own text";
    EXPECT_TRUE(shown(d, "archiveProgressError"));
    // The id is read while the change is still unfinished, to compare it later with the archive
    // that ends up completed.
    const std::optional<QString> pending = archives.peekPendingArchiveId("B1");
    ASSERT_TRUE(pending);
    // The shop keeps its old currency while its orders are not yet marked, so a broken attempt
    // does not leave it on euros with old amounts.
    EXPECT_EQ(field("boutiques/B1", "devise"), docdb::Value("GNF"));

    // The refusal has to be lifted before retry is pressed, or the second attempt would stop at
    // the same slice.
    failing.clear();
    part<QPushButton>(d, "archiveProgressRetry")->click();
    ASSERT_TRUE(waitUntil([&] { return result->closed; }, "the resumed change's end"));
    ASSERT_TRUE(result->value && result->value->ok);
    EXPECT_EQ(field("boutiques/B1", "devise"), docdb::Value("EUR"));
    EXPECT_EQ(count("currency_change_archives"), 1) << "the same archive, resumed";
    // One archive in total, and it is the one that was pending: the retry carried on with it and
    // did not start another.
    EXPECT_EQ(field("currency_change_archives/" + *pending, "status"), docdb::Value("completed"));
}

// A shop with little to archive: the job is over before the dialog would first wait for it.
TEST_F(ProgressDialogTest, AJobOverAtOnceStillHandsItsOutcomeBack) {
    auto w = window(renders::desktop);
    auto out = std::make_shared<Result>();
    runInBackground([](QWidget* host, std::shared_ptr<Result> into) -> QCoro::Task<void> {
        // A QCoro task starts running when it is called, and this one never suspends, so its
        // outcome already exists when the call returns. The dialog must not lose an end that came
        // before it began to wait.
        CurrencyArchiveProgressDialog::Job job = [](CurrencyChangeArchiver::Progress) -> QCoro::Task<ShopSettingsService::Outcome> {
            co_return ShopSettingsService::Outcome{true, std::nullopt, QString()};
        };
        QCoro::Task<std::optional<ShopSettingsService::Outcome>> showing = CurrencyArchiveProgressDialog::show(host, std::move(job));
        into->value = co_await showing;
        into->closed = true;
    }(w.get(), out));
    ASSERT_TRUE(waitUntil([&] { return out->closed; }, "the dialog's outcome"));
    ASSERT_TRUE(out->value);
    EXPECT_TRUE(out->value->ok);
}
