/*
 * Checks how writes the server refused are told to the user and dealt with. One test gives counts
 * to the connectivity indicator, first directly and then through WriteGuardService. The other puts
 * two RefusedWritesState objects, a cashier's and an owner's, over one in-memory source and one
 * guard, so that what the owner settles must also leave the cashier's rows. It ends by exporting
 * what is left through a dialog with a fixed answer.
 */
#include "foundation/app_translations.h"
#include "foundation/connectivity_indicator.h"
#include "foundation/refused_writes.h"
#include "foundation/write_guard_service.h"

#include "clock/clock.h"
#include "docdb/json.h"
#include "platform/save_file_dialog.h"
#include "support/test_util.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using S = WriteConnectivityState;

// The device's refused writes as a test sets them.
class HeldRefusedWrites : public RefusedWrites {
public:
    HeldRefusedWrites() : RefusedWrites({}) {}
    std::vector<RefusedWrite> held;
    std::vector<RefusedWrite> list() const override { return held; }
    bool retry(qint64 number) override { return take(number, retried); }
    bool discard(qint64 number) override { return take(number, discarded); }
    std::vector<qint64> retried, discarded;

private:
    // Moves a number out of `held` and records it in the given list. A number that is not held
    // changes nothing and gives false, which is how the owner's retry(5) comes to fail. The number
    // is recorded from the parameter because erase() has invalidated the iterator.
    bool take(qint64 number, std::vector<qint64>& into) {
        const auto it = std::find_if(held.begin(), held.end(), [&](const RefusedWrite& w) { return w.number == number; });
        if (it == held.end()) return false;
        held.erase(it);
        into.push_back(number);
        return true;
    }
};

// The number runs through the operation id, the message and the first path, so sale(4, ...) must
// show a reason naming commandes/o4. The sale's own number is passed separately.
RefusedWrite sale(qint64 number, const QString& numero) {
    RefusedWrite w;
    w.number = number;
    w.operationId = QStringLiteral("op-%1").arg(number);
    w.code = QStringLiteral("already-exists");
    w.message = QStringLiteral("The document already exists: commandes/o%1").arg(number);
    // Fixed in UTC because the test expects this moment twice: as 13/12/2026 21:57 in the row and
    // as 2026-12-13T21:57:00.000Z in the export.
    w.refusedAt = QDateTime(QDate(2026, 12, 13), QTime(21, 57), QTimeZone::utc());
    w.paths = {QStringLiteral("commandes/o%1").arg(number), QStringLiteral("produits/p1")};
    w.saleNumber = numero;
    w.writes = docdb::Array{docdb::Value(docdb::Map{{"path", w.paths[0]}, {"kind", "create"}})};
    return w;
}

// Plays the user's answer to the save dialog without showing one: a path is a choice made, nullopt
// a cancelled dialog. The three texts passed in are ignored.
class FixedPath : public platform::SaveFileDialog {
public:
    explicit FixedPath(std::optional<QString> path) : path_(std::move(path)) {}
    QCoro::Task<std::optional<QString>> choosePath(QString, QString, QString) override { co_return path_; }

private:
    std::optional<QString> path_;
};

class RefusedWritesTest : public ::testing::Test {
protected:
    // The locale outlives a test, so it is put back here, where it also happens after a failed
    // ASSERT.
    void TearDown() override { AppTranslations::setLocale(AppTranslations::fallbackLocale); }
};

// The indicator puts refused writes before everything else, in both languages, one and many,
// sales by name when all are sales.
TEST_F(RefusedWritesTest, TheIndicatorTellsRefusedSalesAndWritesFirstInBothLanguages) {
    struct Case {
        const char* locale;
        // `sales` counts those among `writes` that are sales. The wording speaks of sales only
        // when the two are equal: 3 and 3 give "3 ventes", 2 and 1 give "2 écritures".
        int writes, sales;
        const char* starts;
    };
    const std::vector<Case> cases = {
        {"fr_FR", 1, 1, "1 vente refusée par le serveur"},
        {"fr_FR", 3, 3, "3 ventes refusées par le serveur"},
        {"fr_FR", 1, 0, "1 écriture refusée par le serveur"},
        {"fr_FR", 2, 1, "2 écritures refusées par le serveur"},
        {"en_US", 1, 1, "1 sale refused by the server"},
        {"en_US", 4, 4, "4 sales refused by the server"},
        {"en_US", 2, 0, "2 writes refused by the server"},
    };
    for (const auto& c : cases) {
        AppTranslations::setLocale(c.locale);
        // Even over a failed write and offline: the refused ones wait for a person.
        const auto look = connectivityIndicatorLook(S::offline, QStringLiteral("saveCommande"), true, c.writes, c.sales);
        EXPECT_TRUE(look.refused());
        EXPECT_EQ(look.color, ConnectivityIndicatorLook::kFailedColor);
        EXPECT_TRUE(look.text().startsWith(QString::fromUtf8(c.starts))) << look.text().toStdString();
        // The std::string makes this a comparison of text; two const char* would compare
        // addresses.
        EXPECT_TRUE(look.text().contains(c.locale == std::string("fr_FR") ? QStringLiteral("Écritures refusées") : QStringLiteral("Refused writes")))
            << "where to see them: " << look.text().toStdString();
    }
    EXPECT_FALSE(connectivityIndicatorLook(S::online, std::nullopt).refused());
    EXPECT_TRUE(refusedWritesNotice(0, 0).isEmpty());

    // The loop ends in English, while the notice expected below is in French.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    platform::FakeClock clock;
    WriteGuardService guard(clock);
    int told = 0;
    QObject::connect(&guard, &WriteGuardService::refusedWritesChanged, [&] { ++told; });
    guard.setRefusedWrites(2, 2);
    // The same counts again must not signal, so `told` stays at 1.
    guard.setRefusedWrites(2, 2);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(currentConnectivityIndicatorLook(guard).text().startsWith(QStringLiteral("2 ventes refusées")));
}

// The screen's state: its rows with the server's reason, retry and letting go only for the
// owner, and the export of everything with its writes, owner-only on disk.
TEST_F(RefusedWritesTest, TheScreenShowsEachWithItsReasonAndOnlyTheOwnerRetriesOrLetsGo) {
    platform::FakeClock clock;
    WriteGuardService guard(clock);
    HeldRefusedWrites source;
    source.held = {sale(4, QStringLiteral("0000261213215703")), sale(7, QStringLiteral("12345600261213215704"))};
    // Has no sale number, so its title falls back to its path, and the three together are
    // announced as writes, not sales.
    RefusedWrite other;
    other.number = 9;
    other.code = QStringLiteral("permission-denied");
    other.message = QStringLiteral("no right");
    other.paths = {QStringLiteral("clients/c1")};
    source.held.push_back(other);

    RefusedWritesState cashier(source, guard, false);
    ASSERT_EQ(cashier.rows().size(), 3u);
    EXPECT_EQ(cashier.rows()[0].title, "Vente 0000261213215703");
    EXPECT_EQ(cashier.rows()[1].title, "Vente 12345600261213215704");
    EXPECT_EQ(cashier.rows()[2].title, "Écriture de clients/c1");
    EXPECT_EQ(cashier.rows()[0].reason, "The document already exists: commandes/o4 (already-exists)");
    EXPECT_EQ(cashier.rows()[0].when, "13/12/2026 21:57");
    EXPECT_TRUE(cashier.notice().startsWith(QStringLiteral("3 écritures refusées")));
    // Number 4 is held and would be accepted by the source, so the false comes from the missing
    // owner right, before the source is asked.
    EXPECT_FALSE(cashier.retry(4));
    EXPECT_FALSE(cashier.discard(4));
    EXPECT_TRUE(source.retried.empty() && source.discarded.empty()) << "a cashier sent again or let go";

    RefusedWritesState owner(source, guard, true);
    QString failure;
    QObject::connect(&owner, &RefusedWritesState::failed, [&](const QString& t) { failure = t; });
    EXPECT_FALSE(owner.retry(5));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Pas encore renvoyée"))) << failure.toStdString();
    EXPECT_TRUE(owner.retry(4));
    EXPECT_TRUE(owner.discard(9));
    EXPECT_EQ(source.retried, std::vector<qint64>{4});
    EXPECT_EQ(source.discarded, std::vector<qint64>{9});
    // Of 4, 7 and 9 only 7 is left, without any signal from the guard yet. It is a sale, so the
    // notice turns to the singular for sales.
    ASSERT_EQ(owner.rows().size(), 1u);
    EXPECT_EQ(owner.rows()[0].number, 7);
    EXPECT_EQ(owner.notice(), "1 vente refusée par le serveur : touchez l'indicateur de connexion pour la voir dans « Écritures refusées ».");
    // The other state hears of it through the guard, as the device's client tells it.
    guard.setRefusedWrites(1, 1);
    EXPECT_EQ(cashier.rows().size(), 1u);

    const docdb::Value exported = docdb::json::read(owner.exportJson());
    ASSERT_TRUE(exported.isArray());
    ASSERT_EQ(exported.toArray().size(), 1u);
    const docdb::Map one = exported.toArray()[0].toMap();
    // Compared as text: these twenty digits exceed the largest signed 64-bit integer.
    EXPECT_EQ(one.value("numero_commande"), docdb::Value("12345600261213215704"));
    EXPECT_EQ(one.value("code"), docdb::Value("already-exists"));
    EXPECT_EQ(one.value("refused_at"), docdb::Value("2026-12-13T21:57:00.000Z"));
    EXPECT_EQ(one.value("writes").toArray().size(), 1u);

    QTemporaryDir dir;
    const QString path = dir.filePath("refused.json");
    FixedPath chosen(path);
    EXPECT_TRUE(await(owner.exportTo(chosen)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), owner.exportJson());
    // Only the group and other bits are masked in, and none may be set; the owner's own bits are
    // not checked.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    FixedPath cancelled(std::nullopt);
    EXPECT_FALSE(await(owner.exportTo(cancelled)));
    FixedPath nowhere(dir.filePath("no/such/folder/refused.json"));
    EXPECT_FALSE(await(owner.exportTo(nowhere)));
    // `failure` was last seen holding the text of the failed retry, so this start also proves that
    // a new message came.
    EXPECT_TRUE(failure.startsWith(QStringLiteral("L'export n'a pas pu être écrit"))) << failure.toStdString();
}

}  // namespace
