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

// The first 50 overtime hours of a month take the first premium, the rest the second.
constexpr double kBulletinTier1Hours = 50;

LigneBulletin bulletinLine(const QString& key, const QString& type, double base, double taux, double gain, double retenue,
                           const TrParams& params = {}) {
    LigneBulletin l;
    l.libelle = params.isEmpty() ? AppTranslations::tr(key) : AppTranslations::trParams(key, params);
    l.base = base;
    l.taux = taux;
    l.gain = gain;
    l.retenue = retenue;
    l.type = type;
    return l;
}

dorvik::Error bulletinInvalid(const QString& key, const QString& detail) {
    return dorvik::Error(QString::fromLatin1(dorvik::Code::InvalidArgument), key, detail);
}

}  // namespace

BulletinBaseDuMois BulletinBaseDuMois::of(double salaire, const QDate& firstOfMonth, const std::optional<QDateTime>& engagement,
                                          const std::optional<QDateTime>& fin) {
    BulletinBaseDuMois out;
    out.joursDuMois = firstOfMonth.daysInMonth();
    const QDate last = firstOfMonth.addDays(out.joursDuMois - 1);
    QDate from = firstOfMonth;
    QDate to = last;
    if (engagement && engagement->isValid()) from = std::max(from, engagement->toLocalTime().date());
    if (fin && fin->isValid()) to = std::min(to, fin->toLocalTime().date());
    out.joursTravailles = from <= to ? int(from.daysTo(to)) + 1 : 0;
    out.montant = out.joursTravailles == out.joursDuMois
                      ? salaire
                      : double(Money::roundHalfAwayFromZero(salaire * out.joursTravailles / out.joursDuMois));
    return out;
}

BulletinGeneratorService::BulletinGeneratorService(HrSources sources) : sources_(std::move(sources)) {}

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
        jours += c.nbJoursOuvres ? *c.nbJoursOuvres : HrFields::daysIncluded(c.dateDebut, c.dateFin);
    }
    co_return jours;
}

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
    const auto numberOr0 = [](const docdb::Value& v) { return v.isNumber() && std::isfinite(v.toDouble()) ? v.toDouble() : 0.0; };
    for (const docdb::DocumentSnapshot& d : found.docs()) {
        const docdb::Map data = d.data();
        bool read = false;
        const int month = records::textForm(data.value(K::periode)).value_or(QString()).toInt(&read);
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
    namespace LT = LigneBulletinType;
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
    const QDateTime fin(first.addDays(first.daysInMonth() - 1), QTime(23, 59, 59));

    const double S = double(employe.salaireBase);
    const double A = double(employe.avantageNature);
    const PrimeService primes(sources_);
    auto bonuses = primes.totalPourPeriode(annee, employe.id, mois);
    const double Bn = double(co_await bonuses);
    const PointageService pointages(sources_);
    auto hours = pointages.totalHeures(employe.id, debut, fin, settings.heuresSupSeuilJour);
    const HeuresPointees heures = co_await hours;
    const double N = heures.normales;
    const double H = heures.supplementaires;
    auto leave = congesPayesJours(debut, employe.id, fin);
    const qint64 L = co_await leave;

    namespace AK = AbsenceKeys;
    auto absencesRead = getQueryOfflineSafe(sources_.guard, sources_.db.collection(AK::collection)
                                                                .whereEqualTo(AK::employerId, employe.id)
                                                                .whereEqualTo(AK::status, AbsenceStatus::approuve)
                                                                .whereGreaterThanOrEqualTo(AK::dateDebut, docdb::Value(debut))
                                                                .whereLessThanOrEqualTo(AK::dateDebut, docdb::Value(fin)));
    const docdb::QuerySnapshot absenceDocs = co_await absencesRead;
    docdb::Array absences;
    qint64 D = 0;
    for (const docdb::DocumentSnapshot& d : absenceDocs.docs()) {
        const Absence a = Absence::fromJson(d.id(), d.data());
        // Counted whole in the month it starts.
        if (a.type == TypeAbsence::conge_sans_solde || a.type == TypeAbsence::non_justifiee) D += a.nombreJours();
        docdb::Map kept = a.toJson();
        kept.insert(K::copyId, a.id);
        absences.push_back(std::move(kept));
    }

    const qint64 W = settings.joursOuvresMois;
    const qint64 P = settings.heuresParJour;
    const double R = S / double(W * P);
    const double J = S / double(W);
    // Every amount of a line is rounded once to the stored unit, so that the totals are the
    // sums of the lines as printed; the rates shown beside them are rounded for the eye only.
    const auto whole = [](double amount) { return double(Money::roundHalfAwayFromZero(amount)); };
    // The overtime of each premium on a line of its own, so that each line says its premium.
    struct Overtime {
        double hours, pay;
    };
    std::vector<Overtime> overtime;
    if (H > 0) {
        const double H1 = std::min(H, kBulletinTier1Hours);
        const double H2 = H > kBulletinTier1Hours ? H - kBulletinTier1Hours : 0;
        overtime.push_back({H1, whole(H1 * R * (1 + settings.tauxHsTier1))});
        if (H2 > 0) overtime.push_back({H2, whole(H2 * R * (1 + settings.tauxHsTier2))});
    }

    // Labels are stored translated, in the language of the moment.
    std::vector<LigneBulletin> lines;
    const BulletinBaseDuMois base = BulletinBaseDuMois::of(S, first, employe.dateEngagement, employe.dateFin);
    if (base.prorata())
        lines.push_back(bulletinLine(trKey("bulletin_line_base_salary_prorated"), LT::normal, S,
                                     double(base.joursTravailles) / double(base.joursDuMois), base.montant, 0,
                                     TrParams{{QStringLiteral("days"), QString::number(base.joursTravailles)},
                                              {QStringLiteral("month_days"), QString::number(base.joursDuMois)}}));
    else
        lines.push_back(bulletinLine(trKey("bulletin_line_base_salary"), LT::normal, S, 1, S, 0));
    if (A > 0) lines.push_back(bulletinLine(trKey("bulletin_line_benefits_in_kind"), LT::avantage, A, 1, A, 0));
    if (Bn > 0) lines.push_back(bulletinLine(trKey("bulletin_line_primes"), LT::prime, Bn, 1, Bn, 0));
    for (const Overtime& o : overtime)
        if (o.pay > 0) lines.push_back(bulletinLine(trKey("bulletin_line_overtime"), LT::heuresSup, o.hours, whole(R), o.pay, 0));
    if (const double unpaid = whole(double(D) * J); unpaid > 0)
        lines.push_back(bulletinLine(trKey("bulletin_line_unpaid_absence"), LT::deduction, whole(J), double(D), 0, unpaid,
                                     TrParams{{QStringLiteral("days"), QString::number(D)}}));
    if (employe.impotRevenu > 0)
        lines.push_back(bulletinLine(trKey("bulletin_line_income_tax"), LT::deduction, S, 1, 0, double(employe.impotRevenu)));
    if (employe.mutuelleSante > 0)
        lines.push_back(bulletinLine(trKey("bulletin_line_health_insurance"), LT::deduction, S, 1, 0, double(employe.mutuelleSante)));
    if (employe.assuranceVie > 0)
        lines.push_back(bulletinLine(trKey("bulletin_line_life_insurance"), LT::deduction, S, 1, 0, double(employe.assuranceVie)));

    BulletinCumuls totals;
    for (const LigneBulletin& l : lines) {
        totals.brut += l.gain;
        totals.retenues += l.retenue;
    }
    totals.net = totals.brut - totals.retenues;
    auto cumulating = computeYtd(annee, employe.id, mois, totals);
    BulletinCumuls ytd = co_await cumulating;
    // Payslips stored before amounts were whole may carry fractions: the sums are whole.
    ytd = BulletinCumuls{whole(ytd.brut), whole(ytd.net), whole(ytd.retenues)};

    // The granted bonuses move to the payslip in its own batch: a payslip that counts them
    // while they stay granted would never pay them.
    const QString numero = QStringLiteral("%1%2-%3").arg(annee).arg(m, 2, 10, QLatin1Char('0')).arg(employe.id.left(8));
    docdb::Array lignes;
    for (const LigneBulletin& l : lines) lignes.push_back(l.toJson());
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
        {K::heuresTravaillees, N},
        {K::heuresSupplementaires, H},
        {K::heuresEstimees, false},
        {K::congesPayes, L},
        {K::ytdBrut, ytd.brut},
        {K::ytdNet, ytd.net},
        {K::ytdRetenues, ytd.retenues},
        {K::commentaire, commentaire ? docdb::Value(*commentaire) : docdb::Value()},
        {K::statut, BulletinStatut::brouillon},
    };
    const QString id = BulletinService::idFor(employe.id, annee, m);
    docdb::WriteBatch batch = sources_.db.batch();
    auto integrating = primes.markIntegratedForPeriod(batch, annee, id, employe.id, mois);
    co_await integrating;
    const BulletinService bulletins(sources_);
    auto storing = bulletins.create(std::move(map), std::move(batch));
    Bulletin stored = co_await storing;
    co_return BulletinGenerationResult{std::move(stored), N == 0 && H == 0};
}

QCoro::Task<int> BulletinGeneratorService::genererPourEntreprise(int annee, QString entrepriseId, QString mois) const {
    namespace K = BulletinGenK;
    HrRights::require(sources_.session, UserAction::gererBulletins);
    const EmployerService employers(sources_);
    auto listing = employers.fetchByEntrepriseScope(entrepriseId, EmployerStatus::actif);
    const std::vector<docdb::DocumentSnapshot> actifs = co_await listing;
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
