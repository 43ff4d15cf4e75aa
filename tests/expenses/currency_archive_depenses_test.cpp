/*
 * Checks how an archive's stored rows become expense objects and how those are then summed over a
 * period. Rows come from a fake loader and keep their order; one bad row makes the whole load
 * throw instead of shortening the result. The summary is tested apart, on a list built in memory,
 * with movements placed on either side of the period's limits.
 */
#include "expenses/currency_archive_depenses.h"

#include "expenses_fixture.h"
#include "foundation/record_fields.h"

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

class ArchiveDepensesTest : public ExpensesTest {
protected:
    Map row(const QString& id, const Value& snapshot) { return Map{{"depense_id", id}, {"montant", 1}, {"snapshot", snapshot}}; }
    // Takes the array by value: a coroutine keeps such a parameter in its own frame, whereas a
    // reference could dangle once the caller moves on.
    static QCoro::Task<Array> rowsTask(Array rows) { co_return rows; }
    std::vector<Depense> load(const Array& rows) {
        return await(CurrencyArchiveSupport::loadDepenses([rows](QString) { return rowsTask(rows); }, "X1"));
    }
};

TEST_F(ArchiveDepensesTest, RowsAreReadInOrderAndADamagedOneFailsTheLoad) {
    const Map good = entry(1000, "Caisse", true);
    // The second row has no "depense_id". That is not damage: it is read with an empty id.
    const std::vector<Depense> read = load(Array{row("d2", good), Map{{"snapshot", entry(500, "Banque", false)}}});
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].id, "d2");
    EXPECT_EQ(read[0].montant, 1000);
    EXPECT_EQ(read[1].id, "");
    EXPECT_EQ(read[1].montant, 500);

    Map unreadable = good;
    unreadable.remove("date_depense");
    // Three kinds of damage: no snapshot, a snapshot that is text, and one without its date. A
    // good row stands before the bad one, so returning just that row would be noticed.
    for (const Value& damaged : {Value(Map{{"depense_id", "x"}}), Value(row("x", "text")), Value(row("x", unreadable))}) {
        try {
            load(Array{row("d1", good), damaged});
            ADD_FAILURE() << "the load succeeded";
        } catch (const records::RecordError& e) {
            EXPECT_FALSE(e.field().isEmpty());
        }
    }
}

// The period's ends are whole days, the end's included; "count" holds every movement not
// cancelled, in the period or not; a type with neither name nor id names none.
TEST_F(ArchiveDepensesTest, TheSummaryCountsThePeriodWithItsLastDay) {
    const QDate from = world.clock.now().date().addDays(-6);
    const QDate to = world.clock.now().date().addDays(-1);
    struct Movement {
        qint64 montant;
        QDateTime at;
        QString source;
        bool cancelled;
        std::optional<std::pair<QString, QString>> type;  // id, nom
    };
    const std::vector<Movement> movements = {
        {100, QDateTime(to, QTime(23, 59, 59)), "Caisse", false, std::pair<QString, QString>{"t1", "Loyer"}},
        {40, QDateTime(from, QTime(0, 0)), "Banque", false, std::pair<QString, QString>{"t2", ""}},
        {7, QDateTime(from, QTime(8, 0)), "Banque", false, std::pair<QString, QString>{"", ""}},
        {3, QDateTime(to, QTime(9, 0)), "Banque", false, std::nullopt},
        {5000, QDateTime(to, QTime(10, 0)), "Banque", true, std::pair<QString, QString>{"t3", "Transport"}},
        {900, QDateTime(to.addDays(1), QTime(0, 0)), "Banque", false, std::pair<QString, QString>{"t4", "Eau"}},
        {800, QDateTime(from.addDays(-1), QTime(23, 59)), "Banque", false, std::pair<QString, QString>{"t5", "Sel"}},
    };
    std::vector<Depense> list;
    for (const Movement& m : movements) {
        Depense d = Depense::fromJson("x", entry(m.montant, m.source, m.type.has_value(), "Loyer", m.at));
        d.annulee = m.cancelled;
        // The parsed entry has a type exactly when the movement has one, so the pointer-like
        // access is valid here; id and name are then replaced by the case's own, blanks included.
        if (m.type) {
            d.typeMouvementCash->id = m.type->first;
            d.typeMouvementCash->nom = m.type->second;
        }
        list.push_back(d);
    }
    const auto s = CurrencyArchiveSupport::summarizeDepenses(list, {from, to});
    // 100 + 40 + 7 + 3 = 150, and without the 100 from the till 50. The 900 falls at midnight
    // after the last day and the 800 one minute before the first.
    EXPECT_EQ(s.total, 150);
    EXPECT_EQ(s.horsCaisse, 50);
    EXPECT_EQ(s.count, 6) << "the cancelled one only is left out";
    EXPECT_EQ(s.typesCount, 2) << "\"Loyer\" and t2";
}

}  // namespace
