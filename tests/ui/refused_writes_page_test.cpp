// The refused writes' screen as a person sees it: each sale with the server's reason, the owner's
// buttons or the cashier's notice, the export, in both widths and both languages.
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "support/nowhere_nav.h"
#include "support/render_check.h"
#include "support/wait_until.h"
#include "ui/refused_writes_page.h"
#include "ui_theme_once.h"

#include "clock/clock.h"
#include "platform/save_file_dialog.h"

#include <QPushButton>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Serves two fixed refusals from memory, so the page can be shown without a real refused write
// behind it.
class TwoRefused : public RefusedWrites {
public:
    TwoRefused() : RefusedWrites({}) {
        RefusedWrite a;
        a.number = 3;
        a.code = QStringLiteral("already-exists");
        a.message = QStringLiteral("The document already exists: commandes/T1-17");
        a.refusedAt = QDateTime(QDate(2026, 12, 25), QTime(19, 7), QTimeZone::utc());
        a.paths = {QStringLiteral("commandes/T1-17")};
        a.saleNumber = QStringLiteral("12345600261225190725");
        // Copied from the first, so both share the same time; the fields that differ are replaced
        // below.
        RefusedWrite b = a;
        b.number = 4;
        b.code = QStringLiteral("permission-denied");
        b.message = QStringLiteral("The caller may not write clients/c9 (its right was taken away)");
        b.paths = {QStringLiteral("clients/c9")};
        // Without a sale number the page has to title this write by its path, as in "Write of
        // clients/c9".
        b.saleNumber = QString();
        held = {a, b};
    }
    std::vector<RefusedWrite> list() const override { return held; }
    bool retry(qint64) override { return false; }
    bool discard(qint64) override { return false; }
    std::vector<RefusedWrite> held;
};

class NoDialog : public platform::SaveFileDialog {
public:
    // Answers as if the person had closed the dialog without choosing a file.
    QCoro::Task<std::optional<QString>> choosePath(QString, QString, QString) override { co_return std::nullopt; }
};

class RefusedWritesPageTest : public ::testing::Test {
protected:
    void SetUp() override { testui::installTheme(); }
    // The locale is shared by the whole process, so it is put back for the tests that follow.
    void TearDown() override { AppTranslations::setLocale(AppTranslations::fallbackLocale); }
    platform::FakeClock clock;
    WriteGuardService guard{clock};
    NowhereNav nav;
    NoDialog dialog;
};

TEST_F(RefusedWritesPageTest, EachRefusedWriteShowsWithItsReasonAndTheOwnersButtons) {
    // Two languages, two roles and two widths make eight pages, each built anew so that no state
    // carries over.
    for (const QString locale : {"fr_FR", "en_US"}) {
        AppTranslations::setLocale(locale);
        for (const bool owner : {true, false}) {
            for (const QSize size : {renders::desktop, renders::phone}) {
                RefusedWritesPage page(std::make_unique<TwoRefused>(), guard, owner, dialog, nav);
                page.resize(size);
                page.show();
                // Lets posted events run first, so the page is judged in its settled layout.
                settlePosted();
                const bool fr = locale == QLatin1String("fr_FR");
                renders::Expect expect;
                // The titles follow the language, but the server's message and its code in
                // brackets stay as received in both.
                expect.texts = {fr ? "Vente 12345600261225190725" : "Sale 12345600261225190725",
                                "The document already exists: commandes/T1-17 (already-exists)",
                                fr ? "Écriture de clients/c9" : "Write of clients/c9", "25/12/2026 19:07"};
                // The row names end in the write's own number, 3 and 4, not in its position in the
                // list.
                expect.objectNames = {"refusedWrite3", "refusedWrite4", "refusedWritesExport"};
                if (!owner) expect.texts << AppTranslations::tr("refused_writes_owner_only");
                // Language, role and width all go into the name, so the eight pictures do not
                // overwrite one another.
                const QString name = QStringLiteral("refused_writes_%1_%2_%3").arg(locale, owner ? "owner" : "cashier").arg(size.width());
                page.repaint();
                EXPECT_TRUE(page.grab().save(renders::renderDir("ui") + "/" + name + ".png"));
                EXPECT_EQ(renders::findingsIn(&page, expect), "") << name.toStdString();
                // The owner has one discard button per refused write, so two here; a cashier has
                // none and reads the notice instead.
                EXPECT_EQ(page.findChildren<QPushButton*>("refusedWriteDiscard").size(), owner ? 2 : 0) << name.toStdString();
            }
        }
    }
}

}  // namespace
