// Bonuses: lenient amounts and years, their defaults, the month's total a payslip counts and
// the payroll's moves queued into its own batch.
#include "hr/prime.h"
#include "hr/prime_service.h"
#include "hr_fixture.h"

using docdb::Map;
using docdb::Value;

namespace {

// Bonuses are mostly written straight to the store in a chosen status, then read through the
// service. The payroll's moves differ from the other calls: they only fill a batch that the test
// must commit itself.
class PrimeTest : public HrFixture {
protected:
    // The month is a two-digit text and the year a number. The company appears twice, as
    // entreprise_id and inside the embedded employee, which lets one stand in for the other.
    static Map bonus(const Value& montant, const QString& statut, const QString& periode = QStringLiteral("03")) {
        return Map{{"employer", awa().embedded()}, {"employer_id", "e1"}, {"entreprise_id", "E1"}, {"type", "performance"},
                   {"montant", montant},           {"statut", statut},    {"periode", periode},    {"annee", 2026}};
    }
    static QStringList ids(const docdb::QuerySnapshot& snap) {
        QStringList out;
        for (const docdb::DocumentSnapshot& d : snap.docs()) out << d.id();
        return out;
    }

    PrimeService service{sources()};
};

}  // namespace

TEST_F(PrimeTest, StoredValuesReadLenientlyOrAsTheirDefaults) {
    struct Case {
        const char* name;
        Value montant;
        qint64 read;
    };
    // Amounts never throw: a fraction is cut, text holding a number is parsed, and anything else
    // counts as 0. This is more lenient than a terminal's port, where text is not parsed.
    for (const Case& c : std::vector<Case>{{"1500.9", Value(1500.9), 1500}, {"the text 2000", Value("2000"), 2000},
                                           {"the text x", Value("x"), 0}, {"none", Value(), 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Prime::fromJson("p", bonus(c.montant, "validee"), 2026).montant, c.read);
    }
    Map m = bonus(Value(1000), "brouillon");
    m.insert("type", "prime_noel");
    m.remove("entreprise_id");
    m.insert("annee", "2025");
    const Prime p = Prime::fromJson("p", m, 2026);
    EXPECT_EQ(p.type, TypePrime::exceptionnelle);
    EXPECT_EQ(p.statut, StatutPrime::projet);
    // With entreprise_id removed, the company is read from the embedded employee.
    EXPECT_EQ(p.entrepriseId, "E1");
    EXPECT_EQ(p.annee, 2025);
    m.insert("annee", "deux mille");
    // A year that cannot be read falls back to the one passed in, whereas the text "2025" above
    // was parsed.
    EXPECT_EQ(Prime::fromJson("p", m, 2026).annee, 2026);
    EXPECT_EQ(p.toJson().keys().size(), 14);
    // The month is the strict field: the number 3 is refused and not turned into "03".
    m.insert("periode", 3);
    EXPECT_THROW(Prime::fromJson("p", m, 2026), records::RecordError);
}

TEST_F(PrimeTest, ANewBonusIsGrantedByItsAuthorForTheEmployee) {
    world.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    const docdb::DocumentReference ref =
        service.create(Map{{"type", "treizemeMois"}, {"montant", 250000}, {"annee", 2026}, {"periode", "12"}, {"recurrente", false}},
                       awa());
    waitFor([&] { return get(ref.path()).exists(); }, "the bonus");
    const Prime p = Prime::fromJson(ref.id(), stored(ref.path()), 2026);
    // No status was given to create(), and a missing one is not left to the reading default: the
    // service grants the bonus itself.
    EXPECT_EQ(p.statut, StatutPrime::validee);
    EXPECT_EQ(p.type, TypePrime::treizemeMois);
    EXPECT_EQ(p.creePar, QString("u1"));
    EXPECT_EQ(p.employerId, "e1");
    EXPECT_EQ(p.entrepriseId, "E1");
    EXPECT_EQ(p.dateAttribution, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
}

TEST_F(PrimeTest, TheMonthsTotalCountsGrantedIntegratedAndPaidBonuses) {
    set("primes/a", bonus(Value(10000), "validee"));
    set("primes/b", bonus(Value(5000), "payee"));
    set("primes/c", bonus(Value(7000), "projet"));
    set("primes/d", bonus(Value(3000), "annulee"));
    set("primes/e", bonus(Value(1000), "validee", "04"));
    // 10000 granted and 5000 paid make 15000; the project, the cancelled one and April's are left
    // out.
    EXPECT_EQ(await(service.totalPourPeriode(2026, "e1", "03")), 15000);
    // An empty month lists the whole year.
    EXPECT_EQ(ids(await(service.paginate(2026, "E1", QString(), std::nullopt, std::nullopt).get())).size(), 5);
    EXPECT_EQ(ids(await(service.paginate(2026, "E1", "04", std::nullopt, std::nullopt).get())), QStringList{"e"});
    // An empty optional means no filter; given together, status and type must both match.
    EXPECT_EQ(ids(await(service.paginate(2026, "E1", "03", StatutPrime::payee, TypePrime::performance).get())), QStringList{"b"});
}

TEST_F(PrimeTest, ThePayrollsMovesAreQueuedIntoItsBatchAndTouchOnlyTheirBonuses) {
    set("primes/granted", bonus(Value(10000), "validee"));
    // Same employee and month as the granted one, so only the status can keep these out of the
    // move.
    for (const char* other : {"projet", "annulee", "integree", "payee"}) set(QStringLiteral("primes/") + other, bonus(Value(1000), other));
    const Map before = stored("primes/integree");

    LedgerBatch payslip(world.db(), QStringLiteral("test"));
    // The return value is the number of bonuses queued, known before anything is written. The
    // caller owns the commit, so the bonuses move with the payslip's batch or not at all.
    EXPECT_EQ(await(service.markIntegratedForPeriod(payslip, 2026, "bul1", "e1", "03")), 1);
    EXPECT_EQ(stored("primes/granted").value("statut"), Value("validee")) << "nothing written before the payroll's commit";
    await(payslip.commit(LedgerCommitter(world.guard())));
    EXPECT_EQ(stored("primes/granted").value("statut"), Value("integree"));
    EXPECT_EQ(stored("primes/granted").value("bulletin_id"), Value("bul1"));
    for (const char* other : {"projet", "annulee", "payee"}) EXPECT_EQ(stored(QStringLiteral("primes/") + other).value("statut"), Value(other));
    // This bonus was already integrated. The whole document is compared, so linking it to bul1
    // would be caught even with its status unchanged.
    EXPECT_EQ(stored("primes/integree"), before);

    LedgerBatch validation(world.db(), QStringLiteral("test"));
    EXPECT_EQ(await(service.markPayeeForBulletin(validation, "bul2")), 0) << "a payslip without bonuses";
    // The bonuses are found by the bulletin_id stored with the first batch, so that batch has to
    // be committed before this call. The other integrated bonus has the right status but no
    // bulletin_id, and stays unpaid.
    EXPECT_EQ(await(service.markPayeeForBulletin(validation, "bul1")), 1);
    await(validation.commit(LedgerCommitter(world.guard())));
    EXPECT_EQ(stored("primes/granted").value("statut"), Value("payee"));
    EXPECT_EQ(stored("primes/integree"), before);
}
