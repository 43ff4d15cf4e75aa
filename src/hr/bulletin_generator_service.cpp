/*
 * Turns a month's HR records into draft payslips. For one employee it settles the settings and the
 * month first, reads bonuses, hours, leave and absences one after the other, hands them to
 * BulletinCalcul, adds the year-to-date sums and sends the payslip and its bonuses' change through
 * a single LedgerBatch. The run for a whole enterprise lists the active employees, leaves out
 * those already served and takes the others through the same path. The tasks read sources_ again
 * after they resume, so the service must still exist then.
 */
#include "hr/bulletin_generator_service.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "hr/absence_keys.h"
#include "hr/bulletin_keys.h"
#include "hr/bulletin_service.h"
#include "hr/conge.h"
#include "hr/conge_keys.h"
#include "hr/employer_copy.h"
#include "hr/employer_service.h"
#include "hr/hr_fields.h"
#include "hr/hr_rights.h"
#include "hr/ligne_bulletin_keys.h"
#include "hr/pointage_service.h"
#include "hr/prime_service.h"
#include "hr/rh_compliance_config.h"

#include <QSet>

#include <cmath>

namespace BulletinGenK = BulletinKeys;

namespace {

LigneBulletin storedLine(const LignePaie& l) {
    LigneBulletin out;
    out.libelle = l.params.isEmpty() ? AppTranslations::tr(l.libelleKey) : AppTranslations::trParams(l.libelleKey, l.params);
    out.base = l.base;
    out.taux = l.taux;
    out.gain = double(l.gain);
    out.retenue = double(l.retenue);
    out.type = l.type;
    return out;
}

dorvik::Error bulletinInvalid(const QString& key, const QString& detail) {
    return dorvik::Error(QString::fromLatin1(dorvik::Code::InvalidArgument), key, detail);
}

}  // namespace

BulletinGeneratorService::BulletinGeneratorService(HrSources sources) : sources_(std::move(sources)) {}

// The query narrows by start date alone, so it also returns approved leave that ended long before;
// the loop drops that by its end date. A leave from 28 February to 3 March passes for both months,
// and its full day count is added to each, not a share of it.
QCoro::Task<qint64> BulletinGeneratorService::congesPayesJours(QDateTime debut, QString employerId, QDateTime fin) const {
    namespace CK = CongeKeys;
    auto reading = getQueryOfflineSafe(sources_.guard, sources_.db.collection(CK::collection)
                                                           .whereEqualTo(CK::employerId, employerId)
                                                           .whereEqualTo(CK::statut, StatutConges::key(StatutConge::approuve))
                                                           .whereLessThanOrEqualTo(CK::dateDebut, docdb::Value(fin)));
    const docdb::QuerySnapshot found = co_await reading;
    qint64 jours = 0;
    for (const docdb::DocumentSnapshot& d : found.docs()) {
        const Conge c = Conge::fromJson(d.id(), d.data());
        if (c.type != TypeConge::paye || c.dateFin < debut || c.dateDebut > fin) continue;
        // A stored count of 0 is used as it is; the fallback is for a count that is absent.
        jours += c.nbJoursOuvres ? *c.nbJoursOuvres : HrFields::daysIncluded(c.dateDebut, c.dateFin);
    }
    co_return jours;
}

// own comes in by value with this payslip's amounts and serves as the running total. Drafts are
// left out: for March with an own net of 100, a validated January of 90 and a draft February, the
// net returned is 190.
QCoro::Task<BulletinCumuls> BulletinGeneratorService::computeYtd(int annee, QString employerId, QString mois, BulletinCumuls own) const {
    namespace K = BulletinGenK;
    bool ok = false;
    int m = mois.toInt(&ok);
    if (!ok) m = 0;
    auto reading = getQueryOfflineSafe(sources_.guard, sources_.db.collection(K::collection)
                                                           .whereEqualTo(K::employerId, employerId)
                                                           .whereEqualTo(K::annee, annee)
                                                           .whereEqualTo(K::statut, BulletinStatut::valide));
    const docdb::QuerySnapshot found = co_await reading;
    // A text, a missing field or a non-finite number adds 0, so one odd document cannot turn the
    // whole sum into NaN.
    const auto numberOr0 = [](const docdb::Value& v) { return v.isNumber() && std::isfinite(v.toDouble()) ? v.toDouble() : 0.0; };
    for (const docdb::DocumentSnapshot& d : found.docs()) {
        const docdb::Map data = d.data();
        bool read = false;
        const int month = records::textForm(data.value(K::periode)).value_or(QString()).toInt(&read);
        // For m = 3 the stored "01" and "02" are added and "03" is not, which keeps this month
        // from counting twice. A stored month that does not parse stands for 0 and so counts as
        // earlier.
        if ((read ? month : 0) >= m) continue;
        own.brut += numberOr0(data.value(K::totalBrut));
        own.net += numberOr0(data.value(K::totalNet));
        own.retenues += numberOr0(data.value(K::totalRetenues));
    }
    co_return own;
}

QCoro::Task<BulletinGenerationResult> BulletinGeneratorService::generer(int annee, Employer employe, QString mois,
                                                                        std::optional<QString> commentaire) const {
    namespace K = BulletinGenK;
    HrRights::require(sources_.session, UserAction::gererBulletins);

    // Without a company there is no settings document to read: the defaults.
    const QString entrepriseId = employe.entrepriseId().value_or(QString());
    RhComplianceConfig settings = RhComplianceConfig::defaults(entrepriseId);
    if (!entrepriseId.isEmpty()) {
        auto loading = RhComplianceConfig::load(sources_.db, entrepriseId);
        settings = co_await loading;
    }
    // Refused before any other read or write: divisors of 0 would store infinite amounts.
    bool monthRead = false;
    // "3" and "03" both give 3 and so the same payslip id and number, but periode keeps the text
    // as given. computeYtd parses that text, while genererPourEntreprise compares it exactly.
    const int m = mois.toInt(&monthRead);
    if (!monthRead || m < 1 || m > 12)
        throw bulletinInvalid(periodInvalidKey, QStringLiteral("the month \"%1\" is not 1 to 12").arg(mois));
    if (!settings.ratesDefined())
        throw bulletinInvalid(settingsInvalidKey, QStringLiteral("%1 working days of %2 hours for %3")
                                                      .arg(settings.joursOuvresMois)
                                                      .arg(settings.heuresParJour)
                                                      .arg(entrepriseId));
    const QDate first(annee, m, 1);
    const QDateTime debut(first, QTime(0, 0));
    // One day less than the month's length lands on its last day: 1 April plus 29 days is 30
    // April. Both bounds are in local time.
    const QDateTime fin(first.addDays(first.daysInMonth() - 1), QTime(23, 59, 59));

    const PrimeService primes(sources_);
    // Takes the same year, employee and month as markIntegratedForPeriod below. The two must keep
    // matching, or the payslip would mark other bonuses than those it pays.
    auto bonuses = primes.totalPourPeriode(annee, employe.id, mois);
    const qint64 bonusTotal = co_await bonuses;
    const PointageService pointages(sources_);
    auto hours = pointages.totalHeures(employe.id, debut, fin, settings.heuresSupSeuilJour);
    const HeuresPointees heures = co_await hours;
    auto leave = congesPayesJours(debut, employe.id, fin);
    // Stored on the payslip but not passed to BulletinCalcul, so paid leave changes no amount
    // here.
    const qint64 congesPayes = co_await leave;

    namespace AK = AbsenceKeys;
    // Selected by start date alone, unlike paid leave: an absence from 30 January to 2 February
    // belongs to January's payslip and is not found for February's.
    auto absencesRead = getQueryOfflineSafe(sources_.guard, sources_.db.collection(AK::collection)
                                                                .whereEqualTo(AK::employerId, employe.id)
                                                                .whereEqualTo(AK::status, AbsenceStatus::approuve)
                                                                .whereGreaterThanOrEqualTo(AK::dateDebut, docdb::Value(debut))
                                                                .whereLessThanOrEqualTo(AK::dateDebut, docdb::Value(fin)));
    const docdb::QuerySnapshot absenceDocs = co_await absencesRead;
    docdb::Array absences;
    qint64 joursNonPayes = 0;
    for (const docdb::DocumentSnapshot& d : absenceDocs.docs()) {
        const Absence a = Absence::fromJson(d.id(), d.data());
        // Counted whole in the month it starts.
        if (a.type == TypeAbsence::conge_sans_solde || a.type == TypeAbsence::non_justifiee) joursNonPayes += a.nombreJours();
        // Unpaid or not, each absence found is copied onto the payslip. Its id comes from the
        // document, not from its data, and is put into the copy separately.
        docdb::Map kept = a.toJson();
        kept.insert(K::copyId, a.id);
        absences.push_back(std::move(kept));
    }

    const BulletinCalcule calcul = BulletinCalcul::calculer(
        employe, BulletinEntreesDuMois{first, bonusTotal, heures.normales, heures.supplementaires, joursNonPayes}, settings);
    auto cumulating = computeYtd(annee, employe.id, mois,
                                 BulletinCumuls{double(calcul.brut), double(calcul.net), double(calcul.retenues)});
    BulletinCumuls ytd = co_await cumulating;
    // Payslips stored before amounts were whole may carry fractions: the sums are whole.
    const auto whole = [](double amount) { return double(Money::roundHalfAwayFromZero(amount)); };
    ytd = BulletinCumuls{whole(ytd.brut), whole(ytd.net), whole(ytd.retenues)};

    // The granted bonuses move to the payslip in its own batch: a payslip that counts them
    // while they stay granted would never pay them.
    const QString numero = QStringLiteral("%1%2-%3").arg(annee).arg(m, 2, 10, QLatin1Char('0')).arg(employe.id.left(8));
    // Labels are stored translated, in the language of the moment.
    docdb::Array lignes;
    for (const LignePaie& l : calcul.lignes) lignes.push_back(storedLine(l).toJson());
    // Stored as a draft, so computeYtd for later months passes over it until its status is valide.
    // The number joins year, two-digit month and the first eight characters of the employee's id:
    // 2024, month 3 and "a1b2c3d4e5" give "202403-a1b2c3d4".
    docdb::Map map{
        {K::employe, employe.toJson()},
        {K::periode, mois},
        {K::annee, annee},
        {K::dateBulletin, docdb::Value(sources_.clock.now())},
        {K::periodeDebut, docdb::Value(debut)},
        {K::periodeFin, docdb::Value(fin)},
        {K::datePaiement, docdb::Value(sources_.clock.now())},
        {K::numeroBulletin, numero},
        {K::lignes, std::move(lignes)},
        {K::absences, std::move(absences)},
        {K::heuresTravaillees, heures.normales},
        {K::heuresSupplementaires, heures.supplementaires},
        {K::heuresEstimees, false},
        {K::congesPayes, congesPayes},
        {K::ytdBrut, ytd.brut},
        {K::ytdNet, ytd.net},
        {K::ytdRetenues, ytd.retenues},
        {K::commentaire, commentaire ? docdb::Value(*commentaire) : docdb::Value()},
        {K::statut, BulletinStatut::brouillon},
    };
    // Built from the employee, the year and the month number alone, so two devices generating the
    // same month aim at the same document.
    const QString id = BulletinService::idFor(employe.id, annee, m);
    LedgerBatch ledger(sources_.db, QStringLiteral("hr: payslip"));
    // The bonus updates must enter the ledger before it is moved into create; after that this
    // variable is spent.
    auto integrating = primes.markIntegratedForPeriod(ledger, annee, id, employe.id, mois);
    co_await integrating;
    const BulletinService bulletins(sources_);
    auto storing = bulletins.create(std::move(map), std::move(ledger));
    Bulletin stored = co_await storing;
    co_return BulletinGenerationResult{std::move(stored), calcul.sansHeures};
}

QCoro::Task<int> BulletinGeneratorService::genererPourEntreprise(int annee, QString entrepriseId, QString mois) const {
    namespace K = BulletinGenK;
    HrRights::require(sources_.session, UserAction::gererBulletins);
    const EmployerService employers(sources_);
    auto listing = employers.fetchByEntrepriseScope(entrepriseId, EmployerStatus::actif);
    const std::vector<docdb::DocumentSnapshot> actifs = co_await listing;
    // Compares the month as text, so mois must be written as the stored payslips have it: "3" does
    // not find "03".
    auto existing = getQueryOfflineSafe(sources_.guard, sources_.db.collection(K::collection)
                                                            .whereEqualTo(K::entrepriseId, entrepriseId)
                                                            .whereEqualTo(K::annee, annee)
                                                            .whereEqualTo(K::periode, mois));
    const docdb::QuerySnapshot made = co_await existing;
    QSet<QString> done;
    for (const docdb::DocumentSnapshot& d : made.docs())
        if (const docdb::Value v = d.data().value(K::employerId); v.isString()) done.insert(v.toString());
    int count = 0;
    for (const docdb::DocumentSnapshot& d : actifs) {
        if (done.contains(d.id())) continue;
        const Employer employe = Employer::fromJson(d.id(), d.data());
        try {
            // No comment is passed, so the payslip stores null for it. The result is dropped,
            // sansHeures with it: the caller gets only the count.
            auto generating = generer(annee, employe, mois);
            co_await generating;
        } catch (const dorvik::Error& e) {
            // Another device made this one meanwhile: the month is as it should be.
            if (e.translationKey() == BulletinService::alreadyExistsKey) continue;
            throw;
        }
        ++count;
    }
    co_return count;
}
