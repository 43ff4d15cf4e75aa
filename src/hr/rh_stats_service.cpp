/*
 * Works out the HR indicators by running queries one after the other and reducing their documents
 * to counts, sums and one rate. The employees are read first, because the ids of the active ones
 * decide which clock-ins and absences of today count later. A figure the user has no right to read
 * keeps its zero, and its key is still written in the map. The CSV export takes the same snapshot
 * and formats part of it as one line of figures.
 */
#include "hr/rh_stats_service.h"

#include "clock/clock.h"
#include "foundation/file_texts.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "hr/absence_keys.h"
#include "hr/bulletin_keys.h"
#include "hr/bulletin_service.h"
#include "hr/conge_keys.h"
#include "hr/employer.h"
#include "hr/employer_keys.h"
#include "hr/employer_service.h"
#include "hr/hr_days.h"
#include "hr/hr_fields.h"
#include "hr/hr_rights.h"
#include "hr/pointage_keys.h"
#include "hr/prime_keys.h"
#include "hr/rh_stats_keys.h"

#include <QSet>

#include <charconv>

namespace {
namespace RhsK = RhStatsKeys;

// A missing or non-numeric amount counts as 0, so that one odd document does not stop a whole sum.
double rhsAmount(const docdb::Value& v) { return v.isNumber() ? v.toDouble() : 0.0; }

// "employer_id" as text; absent, null or empty: the entry names no employee. Fields are read
// from the stored bytes, the documents never built whole.
QString rhsEmployerId(const docdb::DocumentSnapshot& d, const QString& key) {
    const docdb::Value v = d.get(key);
    return v.isString() ? v.toString() : QString();
}

// Wraps the one stored field in a small map, so that the matching rule stays in
// Employer::matchesStatus and the rest of the document is not read.
bool rhsHasStatus(const docdb::DocumentSnapshot& d, EmployerStatus status) {
    return Employer::matchesStatus(docdb::Map{{EmployerKeys::status, d.get(EmployerKeys::status)}}, status);
}

// The scope's employees counted by status, and the month's salaries of the active ones.
struct RhsStaff {
    qint64 enConge = 0;
    // Ids and not just a count: presence and today's absences are filtered by this set, and its
    // size is the active headcount.
    QSet<QString> activeIds;
    double masseMensuelle = 0.0;
};
RhsStaff rhsStaff(const std::vector<docdb::DocumentSnapshot>& all) {
    RhsStaff s;
    for (const docdb::DocumentSnapshot& d : all) {
        // Tested apart from the active status below. An employee matching neither is in no counter
        // here, but still counts in the total headcount, which is the size of the list.
        if (rhsHasStatus(d, EmployerStatus::conge)) ++s.enConge;
        if (!rhsHasStatus(d, EmployerStatus::actif)) continue;
        s.activeIds.insert(d.id());
        docdb::Value salary = d.get(EmployerKeys::salaireBase);
        // The second field is read only when the first is null. A stored 0 in the first is kept as
        // a salary of 0.
        if (salary.isNull()) salary = d.get(EmployerKeys::salaire);
        s.masseMensuelle += rhsAmount(salary);
    }
    // Salaries stored with fractions count; the month's sum is whole.
    s.masseMensuelle = double(Money::roundHalfAwayFromZero(s.masseMensuelle));
    return s;
}

// Today's clock-ins of the scope: a shop's are those naming it, and a manual entry (which names
// no shop) of its employee's.
struct RhsPresence {
    qint64 pointagesJour = 0;
    qint64 presentsJour = 0;
};
// Entries naming an employee count only when that employee is active; entries naming none count as
// one person each, since nothing tells them apart. Example without a shop: two entries of active
// A, one of inactive B and one without employee give pointagesJour 3 and presentsJour 2 (A once,
// plus the unnamed one).
RhsPresence rhsPresence(const std::vector<docdb::DocumentSnapshot>& entries, const QString& boutiqueId, const QSet<QString>& activeIds) {
    RhsPresence out;
    qint64 sansEmploye = 0;
    QSet<QString> presents;
    for (const docdb::DocumentSnapshot& d : entries) {
        // Without an entry time there is no clock-in to count.
        if (d.get(PointageKeys::entree).isNull()) continue;
        const QString employerId = rhsEmployerId(d, PointageKeys::employerId);
        if (!boutiqueId.isEmpty()) {
            const docdb::Value shop = d.get(PointageKeys::boutiqueId);
            const bool namesShop = shop.isString() && !shop.toString().isEmpty();
            // An entry naming a shop must name this one. An entry naming no shop goes on only if
            // it names an employee; the activeIds test below then places it, as that set comes
            // from the shop's own employees. With neither, nothing ties it to the shop and it is
            // left out.
            if (namesShop ? shop.toString() != boutiqueId : employerId.isEmpty()) continue;
        }
        if (employerId.isEmpty()) {
            ++out.pointagesJour;
            ++sansEmploye;
        } else if (activeIds.contains(employerId)) {
            ++out.pointagesJour;
            presents.insert(employerId);
        }
    }
    // Two entries of one employee (a manual one and a self clock-in) are one person present.
    out.presentsJour = presents.size() + sansEmploye;
    return out;
}

// The active employees an approved absence covers today.
qint64 rhsAbsentsToday(const std::vector<docdb::DocumentSnapshot>& absences, const QSet<QString>& activeIds, const QDateTime& dayStart,
                       const QDateTime& dayEnd) {
    // A set, so that an employee with two overlapping absences is counted once.
    QSet<QString> absents;
    for (const docdb::DocumentSnapshot& d : absences) {
        const QString employerId = rhsEmployerId(d, AbsenceKeys::employerId);
        const docdb::Value debut = d.get(AbsenceKeys::dateDebut);
        const docdb::Value fin = d.get(AbsenceKeys::dateFin);
        // Both ends are always written; a document without one cannot say it covers today.
        if (!activeIds.contains(employerId) || !debut.isTimestamp() || !fin.isTimestamp()) continue;
        // Two closed intervals overlap unless one ends before the other starts. The comparisons
        // are strict: an absence ending exactly at dayStart, or starting exactly at dayEnd, still
        // covers today.
        if (fin.toTimestamp() < docdb::Timestamp::fromDateTime(dayStart)) continue;
        if (docdb::Timestamp::fromDateTime(dayEnd) < debut.toTimestamp()) continue;
        absents.insert(employerId);
    }
    return absents.size();
}

// Adds up the length of each absence as HrFields::daysIncluded gives it, days past the end of the
// month included. Absences lacking either end have no length and add nothing. Two absences of 3
// and 2 days give 5, whether they are of one employee or of two.
qint64 rhsAbsenceDays(const std::vector<docdb::DocumentSnapshot>& absences) {
    qint64 days = 0;
    for (const docdb::DocumentSnapshot& d : absences) {
        const docdb::Value debut = d.get(AbsenceKeys::dateDebut);
        const docdb::Value fin = d.get(AbsenceKeys::dateFin);
        if (!debut.isTimestamp() || !fin.isTimestamp()) continue;
        days += HrFields::daysIncluded(debut.toTimestamp().toDateTime(), fin.toTimestamp().toDateTime());
    }
    return days;
}
}  // namespace

// Asks for the count alone first, which spares bringing the documents over, and falls back to
// reading and counting them. The query is taken by value so that it lives in the coroutine's frame
// and is still there for the second read.
QCoro::Task<qint64> RhStatsService::countOf(docdb::Query query) const {
    auto counting = getFirestoreAggregateOnline(s_.guard, query, {docdb::AggregateField{}});
    const std::optional<docdb::AggregateSnapshot> counted = co_await counting;
    // Tests that an answer came, not its value: a count of 0 is returned as it is, without a
    // second read.
    if (counted) co_return counted->count();
    // Offline on the cloud client, or the count failed: the documents themselves, whose read
    // raises its error.
    auto reading = getQueryOfflineSafe(s_.guard, query);
    const docdb::QuerySnapshot snap = co_await reading;
    co_return snap.size();
}

// Tests two rights separately: one for the year's payroll and the month's payslips, one for the
// bonuses, so a user may get the first figures and a zero for the other, or the reverse. The
// filters are on the company, not on a shop. P is the month as two digits. The parameters are
// values because references could dangle once the coroutine has been suspended.
QCoro::Task<RhStatsService::PayFigures> RhStatsService::payFigures(QString entrepriseId, int Y, QString P) const {
    const auto reads = [this](const std::vector<UserAction>& readers) { return HrRights::mayAny(s_.session, readers); };
    PayFigures out;
    // The services must outlive their tasks: kept in this frame.
    const BulletinService bulletins(s_);
    if (reads(HrRights::Readers::bulletins())) {
        auto yearMass = bulletins.masseSalarialeAnnee(Y, entrepriseId);
        out.masseAnnee = co_await yearMass;
        auto monthSlips = countOf(s_.db.collection(BulletinKeys::collection)
                                      .whereEqualTo(BulletinKeys::entrepriseId, entrepriseId)
                                      .whereEqualTo(BulletinKeys::annee, Y)
                                      .whereEqualTo(BulletinKeys::periode, P));
        out.bulletinsMois = co_await monthSlips;
    }

    if (reads(HrRights::Readers::primes())) {
        const docdb::Query month = s_.db.collection(PrimeKeys::collection)
                                       .whereEqualTo(PrimeKeys::entrepriseId, entrepriseId)
                                       .whereEqualTo(PrimeKeys::annee, Y)
                                       .whereEqualTo(PrimeKeys::periode, P);
        // Summed from the index rows that carry the amount where the engine can.
        auto summing = getFirestoreAggregateOnline(
            s_.guard, month, {docdb::AggregateField{docdb::AggregateField::Kind::Sum, PrimeKeys::montant, QStringLiteral("sum")}}, true);
        const std::optional<docdb::AggregateSnapshot> summed = co_await summing;
        // An answer whose sum is not a number is taken as no answer, and the documents are added
        // up instead.
        if (summed && summed->get(QStringLiteral("sum")).isNumber()) {
            out.primes = summed->get(QStringLiteral("sum")).toDouble();
        } else {
            auto bonusRead = getQueryOfflineSafe(s_.guard, month);
            const docdb::QuerySnapshot bonuses = co_await bonusRead;
            // The total still stands at 0.0 here, as the branch above was not taken, so nothing is
            // added twice.
            for (const docdb::DocumentSnapshot& d : bonuses.docs()) out.primes += rhsAmount(d.get(PrimeKeys::montant));
        }
    }
    co_return out;
}

// Each read is awaited before the next one starts. An exception from one of them leaves the
// coroutine at once, so the caller gets a complete map or none. A zero in the map can mean that
// there is nothing to count or that the user may not read the figure.
QCoro::Task<QVariantMap> RhStatsService::snapshot(QString boutiqueId, QString entrepriseId) const {
    const QDateTime now = s_.clock.now();
    const QDateTime dayStart = HrDays::dayStart(now);
    const QDateTime dayEnd(dayStart.date(), QTime(23, 59, 59));
    const QDate today = now.date();
    // First second to last second of the current month: for a day in February of a leap year, the
    // 1st at 00:00:00 to the 29th at 23:59:59.
    const QDateTime monthStart(QDate(today.year(), today.month(), 1), QTime(0, 0));
    const QDateTime monthEnd(QDate(today.year(), today.month(), today.daysInMonth()), QTime(23, 59, 59));
    const int Y = today.year();
    const int M = today.month();
    // Payslips and bonuses are filtered on the month as two-digit text: March gives "03", and "3"
    // would be a different text.
    const QString P = QStringLiteral("%1").arg(M, 2, 10, QLatin1Char('0'));

    // Each figure reads only what the user may read; the others stay at zero.
    const auto reads = [this](const std::vector<UserAction>& readers) { return HrRights::mayAny(s_.session, readers); };
    // One read of the scope's employees, counted by status.
    EmployerService employers(s_);
    std::vector<docdb::DocumentSnapshot> all;
    // Without this right the list stays empty: headcounts and the month's salaries are 0, and with
    // no active id, absences and entries naming an employee count for nothing below.
    if (reads(HrRights::Readers::employes())) {
        auto listing = boutiqueId.isEmpty() ? employers.fetchByEntrepriseScope(entrepriseId)
                                            : employers.fetchByBoutique(boutiqueId);
        all = co_await listing;
    }
    const RhsStaff staff = rhsStaff(all);
    const qint64 actifs = staff.activeIds.size();

    qint64 congesEnAttente = 0;
    if (reads(HrRights::Readers::conges())) {
        auto pendingLeave = countOf(s_.db.collection(CongeKeys::collection)
                                        .whereEqualTo(CongeKeys::entrepriseId, entrepriseId)
                                        .whereEqualTo(CongeKeys::statut, QStringLiteral("enAttente")));
        congesEnAttente = co_await pendingLeave;
    }
    // Kept in a variable because two separate places need it: the pending count here and the
    // approved absences further down.
    const bool absencesRead = reads(HrRights::Readers::absences());
    qint64 absencesEnAttente = 0;
    if (absencesRead) {
        auto pendingAbsence = countOf(s_.db.collection(AbsenceKeys::collection)
                                          .whereEqualTo(AbsenceKeys::entrepriseId, entrepriseId)
                                          .whereEqualTo(AbsenceKeys::status, AbsenceStatus::enAttente));
        absencesEnAttente = co_await pendingAbsence;
    }
    // Called whatever the rights are: payFigures tests them itself and leaves at zero what it does
    // not read.
    auto paying = payFigures(entrepriseId, Y, P);
    const PayFigures pay = co_await paying;

    // The company's entries of today, the shop's picked below: a manual entry names no shop and
    // belongs to its employee's.
    const docdb::Query entriesQuery = s_.db.collection(PointageKeys::collection)
                                          .whereEqualTo(PointageKeys::entrepriseId, entrepriseId)
                                          .whereEqualTo(PointageKeys::dateOnly, HrDays::today(s_.clock));
    std::vector<docdb::DocumentSnapshot> entries;
    // The right guards the read, not the building of the query. Without it the list stays empty
    // and both presence figures are 0.
    if (reads(HrRights::Readers::pointages())) {
        auto entriesRead = getQueryOfflineSafe(s_.guard, entriesQuery);
        entries = (co_await entriesRead).docs();
    }
    const RhsPresence presence = rhsPresence(entries, boutiqueId, staff.activeIds);

    std::vector<docdb::DocumentSnapshot> absentToday, monthAbsences;
    if (absencesRead) {
        // The query bounds only the start; rhsAbsentsToday tests the end. Seen on the 12th, an
        // absence from the 1st to the 10th is returned here and dropped there.
        auto absentRead = getQueryOfflineSafe(s_.guard, s_.db.collection(AbsenceKeys::collection)
                                                            .whereEqualTo(AbsenceKeys::entrepriseId, entrepriseId)
                                                            .whereEqualTo(AbsenceKeys::status, AbsenceStatus::approuve)
                                                            .whereLessThanOrEqualTo(AbsenceKeys::dateDebut, dayEnd));
        absentToday = (co_await absentRead).docs();
        // An absence belongs to the month in which it starts: one begun on the 30th of the month
        // before is not in this list, even if it runs on into this month.
        auto monthRead = getQueryOfflineSafe(s_.guard, s_.db.collection(AbsenceKeys::collection)
                                                           .whereEqualTo(AbsenceKeys::entrepriseId, entrepriseId)
                                                           .whereEqualTo(AbsenceKeys::status, AbsenceStatus::approuve)
                                                           .whereGreaterThanOrEqualTo(AbsenceKeys::dateDebut, monthStart)
                                                           .whereLessThanOrEqualTo(AbsenceKeys::dateDebut, monthEnd));
        monthAbsences = (co_await monthRead).docs();
    }
    const qint64 joursAbsence = rhsAbsenceDays(monthAbsences);
    // Working days of the whole month, those still to come included, so the rate's denominator
    // does not grow as the month goes by.
    const int W = joursOuvresEntre(monthStart, monthEnd);

    QVariantMap out;
    // The cast keeps to the integer type promised for the map; size() of a std::vector is an
    // unsigned size_t.
    out.insert(RhsK::effectifTotal, qint64(all.size()));
    out.insert(RhsK::effectifActif, actifs);
    out.insert(RhsK::effectifEnConge, staff.enConge);
    out.insert(RhsK::congesEnAttente, congesEnAttente);
    out.insert(RhsK::absencesEnAttente, absencesEnAttente);
    out.insert(RhsK::masseSalarialeAnnee, pay.masseAnnee);
    out.insert(RhsK::bulletinsMois, pay.bulletinsMois);
    out.insert(RhsK::primesMoisTotal, pay.primes);
    out.insert(RhsK::pointagesJour, presence.pointagesJour);
    out.insert(RhsK::presentsJour, presence.presentsJour);
    out.insert(RhsK::absentsJour, rhsAbsentsToday(absentToday, staff.activeIds, dayStart, dayEnd));
    out.insert(RhsK::masseSalarialeMensuelle, staff.masseMensuelle);
    out.insert(RhsK::tauxAbsenteismeMois, tauxAbsenteisme(joursAbsence, W, actifs));
    out.insert(RhsK::joursAbsenceMois, joursAbsence);
    out.insert(RhsK::anneeCourante, qint64(Y));
    out.insert(RhsK::moisCourant, qint64(M));
    co_return out;
}

// The date column is read from the clock once the snapshot is complete, so it is the time at which
// the reads ended, not the one at which they began.
QCoro::Task<QByteArray> RhStatsService::exportIso30414Csv(QString boutiqueId, QString entrepriseId, QString devise) const {
    auto taking = snapshot(boutiqueId, entrepriseId);
    const QVariantMap stats = co_await taking;
    co_return FileTexts::csvFile({csvHeader, csvLine(stats, s_.clock.now(), boutiqueId, entrepriseId, devise)});
}

// The twelve fields follow the order of the columns in csvHeader. A column added, removed or moved
// in one must be changed in the other too, or the figures land under the wrong titles.
QString RhStatsService::csvLine(const QVariantMap& stats, const QDateTime& at, const QString& boutiqueId,
                                const QString& entrepriseId, const QString& devise) {
    const QString currency = devise.isEmpty() ? Money::defaultCurrency : devise;
    // A key missing from the map gives an invalid QVariant, which converts to 0, so a partial map
    // writes zeros instead of failing.
    const auto integer = [&stats](const QString& key) { return QString::number(stats.value(key).toLongLong()); };
    const auto amount = [&](const QString& key) {
        // The conversion to major units and the number of decimals both depend on the currency, so
        // both use the resolved one: devise itself may be empty.
        return FileTexts::csvNumber(Money::montantStoredToMajeur(stats.value(key).toDouble(), currency),
                                    Money::getCurrencyDecimals(currency));
    };
    const QStringList fields{at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                             entrepriseId,
                             boutiqueId,
                             integer(RhsK::effectifActif),
                             integer(RhsK::effectifTotal),
                             integer(RhsK::effectifEnConge),
                             amount(RhsK::masseSalarialeAnnee),
                             amount(RhsK::masseSalarialeMensuelle),
                             currency,
                             FileTexts::csvNumber(stats.value(RhsK::tauxAbsenteismeMois).toDouble(), 2),
                             integer(RhsK::congesEnAttente),
                             integer(RhsK::absencesEnAttente)};
    QStringList written;
    // Ids and currency are passed through csvField like the figures: a bare semicolon inside one
    // would shift the columns after it.
    for (const QString& f : fields) written << FileTexts::csvField(f);
    return written.join(QLatin1Char(';'));
}

// Only the dates matter, not the times, and public holidays are not taken out. A 30-day month
// starting on a Monday has four full weeks, 20 days, plus Monday the 29th and Tuesday the 30th:
// 22. If fin falls on a day before debut, the loop does not run and the result is 0.
int RhStatsService::joursOuvresEntre(const QDateTime& debut, const QDateTime& fin) {
    int n = 0;
    for (QDate d = debut.date(); d <= fin.date(); d = d.addDays(1))
        if (d.dayOfWeek() <= 5) ++n;
    return n;
}

// Absence days as a percentage of the days the active employees have to work: 6 days over 22
// working days and 10 employees give 6 / 220 * 100, about 2.73. Nothing caps the result at 100.
double RhStatsService::tauxAbsenteisme(qint64 joursAbsence, int joursOuvres, qint64 effectifActif) {
    const qint64 denominator = qint64(joursOuvres) * effectifActif;
    // Dividing by zero in floating point would give infinity, or NaN when there are no absence
    // days either, and that would go into the map and the CSV.
    if (denominator == 0) return 0.0;
    return double(joursAbsence) / double(denominator) * 100.0;
}
