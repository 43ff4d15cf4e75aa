/*
 * Checks the two plain records the archive job passes around: the archive with its summary, read
 * leniently from stored documents and written back in a fixed field order, and the progress, which
 * turns counts of work into a bounded share. No database is involved, only maps and a fake clock.
 */
#include "cash/currency_archive_keys.h"
#include "clock/clock.h"
#include "currency_archive/currency_change_archive.h"
#include "shop_admin/currency_archive_progress.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Value;

TEST(CurrencyArchiveRecords, AnArchiveReadsLenientlyAndWritesItsDescriptiveFieldsInOrder) {
    // A number given as shop id is read as text, and a creation date that is not a timestamp is
    // dropped without an error.
    const CurrencyChangeArchive bare = CurrencyChangeArchive::fromJson("a1", Map{{"boutique_id", 42}, {"created_at", "hier"}});
    EXPECT_EQ(bare.boutiqueId, "42");
    EXPECT_EQ(bare.summary, CurrencyArchiveSummary()) << "no summary reads all zeros";
    EXPECT_FALSE(bare.createdAt);
    platform::FakeClock clock;
    const Map written = bare.toJson(clock);
    EXPECT_EQ(written.value("status"), Value("pending"));
    // With no creation date of its own, the archive takes the clock's present time when written.
    EXPECT_EQ(written.value("created_at"), Value(docdb::Timestamp::fromDateTime(clock.now())));
    EXPECT_FALSE(written.contains("created_by"));
    QStringList keys;
    // The map is walked in the order of insertion, so this compares the order of the fields and
    // not just their presence.
    for (const auto& [k, v] : written) keys << k;
    EXPECT_EQ(keys, (QStringList{"boutique_id", "boutique_nom", "ancienne_devise", "nouvelle_devise", "summary", "status", "created_at"}));

    // Archives written before the orders' count read it from the credit orders'.
    const CurrencyChangeArchive old = CurrencyChangeArchive::fromJson(
        "a2", Map{{"summary", Map{{"ventes_credit_count", 7}, {"total_solde_compte", -250.9}}}, {"created_by", Map{{"id", "u1"}}}});
    EXPECT_EQ(old.summary.commandesTotalCount, 7);
    // The fraction is cut towards zero: -250.9 gives -250, where rounding would give -251.
    EXPECT_EQ(old.summary.totalSoldeCompte, -250);
    EXPECT_TRUE(old.createdBy);
    // When both counts are stored, the orders' own wins; the credit orders' count only stands in
    // for a missing one.
    EXPECT_EQ(CurrencyArchiveSummary::fromJson(Map{{"ventes_credit_count", 7}, {"commandes_total_count", 9}}).commandesTotalCount, 9);
}

TEST(CurrencyArchiveRecords, ProgressIsAClampedShareOfTheWorkAndCopiesKeepItsPhaseAndCounts) {
    struct Case {
        qint64 completed, total;
        double percent;
        int percentInt;
    };
    // No total gives 0 instead of a division by zero, 4 of 3 stops at 1, and -2 of 3 at 0. The
    // whole percentage is rounded, not cut: 2/3 is 66.7 and reads 67.
    for (const Case c : {Case{0, 0, 0.0, 0}, Case{5, 0, 0.0, 0}, Case{1, 3, 1.0 / 3, 33}, Case{2, 3, 2.0 / 3, 67}, Case{4, 3, 1.0, 100},
                         Case{-2, 3, 0.0, 0}}) {
        const CurrencyArchiveProgress p("snapshot_orders", c.completed, c.total);
        EXPECT_DOUBLE_EQ(p.percent(), c.percent) << c.completed << "/" << c.total;
        EXPECT_EQ(p.percentInt(), c.percentInt) << c.completed << "/" << c.total;
    }
    const CurrencyArchiveProgress running("apply_clients", 12, 40);
    // The error field is left out altogether while there is no error, not written as null.
    EXPECT_FALSE(running.toFirestore().contains("last_error"));
    const CurrencyArchiveProgress failed = running.copyWith(true, QStringLiteral("Échec"));
    EXPECT_EQ(failed.phase(), "apply_clients");
    EXPECT_EQ(failed.completed(), 12);
    EXPECT_EQ(failed.total(), 40);
    EXPECT_TRUE(failed.failed());
    EXPECT_EQ(failed.toFirestore().value("last_error"), Value("Échec"));
    EXPECT_EQ(CurrencyArchiveProgress::start().total(), 1);
}

TEST(CurrencyArchiveRecords, OnlyArchivesThatStartedHandTheirRowsOn) {
    for (const QString s : {"completed", "failed", "archiving", "applying"}) EXPECT_TRUE(CurrencyChangeArchive::isInheritableStatus(s));
    // A pending archive may hold an incomplete set of rows, so it hands nothing on. The comparison
    // is exact, capitals included.
    for (const QString s : {"pending", "", "COMPLETED"}) EXPECT_FALSE(CurrencyChangeArchive::isInheritableStatus(s));
}

}  // namespace
