/*
 * Computes a month's payslip in plain arithmetic, without reading or writing a record. calculer()
 * derives an hourly and a daily rate from the monthly salary, asks BulletinBaseDuMois for the base
 * pay of the days employed, then appends the earnings and deductions and sums them. Each computed
 * amount is rounded as its line is made, so the summing comes last and works on whole units.
 */
#include "hr/bulletin_calcul.h"

#include "foundation/money.h"
#include "hr/ligne_bulletin_keys.h"

#include <algorithm>

namespace {

// The first 50 overtime hours of a month take the first premium, the rest the second.
constexpr double kTier1Hours = 50;

LignePaie ligne(const QString& key, const QString& type, double base, double taux, qint64 gain, qint64 retenue,
                TrParams params = {}) {
    return LignePaie{key, std::move(params), type, base, taux, gain, retenue};
}

}  // namespace

// firstOfMonth must be day 1, as the last day is counted from it. For 300000 in a 30-day month and
// a hire on the 16th, the 16th to the 30th is 14 + 1 = 15 days, and 300000 × 15 / 30 = 150000.
BulletinBaseDuMois BulletinBaseDuMois::of(qint64 salaire, const QDate& firstOfMonth, const std::optional<QDateTime>& engagement,
                                          const std::optional<QDateTime>& fin) {
    BulletinBaseDuMois out;
    out.joursDuMois = firstOfMonth.daysInMonth();
    const QDate last = firstOfMonth.addDays(out.joursDuMois - 1);
    QDate from = firstOfMonth;
    QDate to = last;
    // Local calendar days count here. A hire before the month or an end after it changes nothing,
    // since the later start and the earlier end win.
    if (engagement && engagement->isValid()) from = std::max(from, engagement->toLocalTime().date());
    if (fin && fin->isValid()) to = std::min(to, fin->toLocalTime().date());
    // Someone who left before the month, or is hired after it, has from later than to: 0 days and
    // an amount of 0.
    out.joursTravailles = from <= to ? int(from.daysTo(to)) + 1 : 0;
    out.montant = out.joursTravailles == out.joursDuMois
                      ? salaire
                      : Money::roundHalfAwayFromZero(double(salaire) * out.joursTravailles / out.joursDuMois);
    return out;
}

namespace BulletinCalcul {

BulletinCalcule calculer(const Employer& employe, const BulletinEntreesDuMois& mois, const RhComplianceConfig& settings) {
    namespace LT = LigneBulletinType;
    const double S = double(employe.salaireBase);
    const double H = mois.heuresSupplementaires;
    // Both rates come from the full salary even in a prorated month, and stay unrounded. With
    // 352000, 22 days and 8 hours, R = 352000 / 176 = 2000 and J = 352000 / 22 = 16000.
    const double R = S / double(settings.joursOuvresMois * settings.heuresParJour);
    const double J = S / double(settings.joursOuvresMois);
    const auto whole = [](double amount) { return Money::roundHalfAwayFromZero(amount); };

    // Labels are translation keys here: the generator stores them in the language of the moment.
    BulletinCalcule out;
    std::vector<LignePaie>& lines = out.lignes;
    const BulletinBaseDuMois base = BulletinBaseDuMois::of(employe.salaireBase, mois.premierJour, employe.dateEngagement, employe.dateFin);
    // The base line is added even when it pays 0; the lines after it need an amount above 0.
    if (base.prorata())
        lines.push_back(ligne(trKey("bulletin_line_base_salary_prorated"), LT::normal, S,
                              double(base.joursTravailles) / double(base.joursDuMois), base.montant, 0,
                              TrParams{{QStringLiteral("days"), QString::number(base.joursTravailles)},
                                       {QStringLiteral("month_days"), QString::number(base.joursDuMois)}}));
    else
        lines.push_back(ligne(trKey("bulletin_line_base_salary"), LT::normal, S, 1, employe.salaireBase, 0));
    if (employe.avantageNature > 0)
        lines.push_back(ligne(trKey("bulletin_line_benefits_in_kind"), LT::avantage, double(employe.avantageNature), 1,
                              employe.avantageNature, 0));
    if (mois.primes > 0) lines.push_back(ligne(trKey("bulletin_line_primes"), LT::prime, double(mois.primes), 1, mois.primes, 0));
    // The overtime of each premium on a line of its own, so that each line says its premium;
    // the hourly rate beside it is rounded for the eye only.
    if (H > 0) {
        const double H1 = std::min(H, kTier1Hours);
        const double H2 = H > kTier1Hours ? H - kTier1Hours : 0;
        // For H = 60 the tiers hold 50 and 10 hours. With R = 2000 and premiums of 0.25 and 0.5
        // they pay 125000 and 30000. The rate on the line is R without its premium.
        const std::pair<double, qint64> tiers[] = {{H1, whole(H1 * R * (1 + settings.tauxHsTier1))},
                                                   {H2, H2 > 0 ? whole(H2 * R * (1 + settings.tauxHsTier2)) : 0}};
        for (const auto& [hours, pay] : tiers)
            if (pay > 0) lines.push_back(ligne(trKey("bulletin_line_overtime"), LT::heuresSup, hours, double(whole(R)), pay, 0));
    }
    // J is multiplied before rounding: 100000 over 22 days is 4545.45 a day, so 3 days cost 13636,
    // while the printed 4545 × 3 would give 13635.
    if (const qint64 unpaid = whole(double(mois.joursNonPayes) * J); unpaid > 0)
        lines.push_back(ligne(trKey("bulletin_line_unpaid_absence"), LT::deduction, double(whole(J)), double(mois.joursNonPayes), 0,
                              unpaid, TrParams{{QStringLiteral("days"), QString::number(mois.joursNonPayes)}}));
    const std::pair<QString, qint64> fixed[] = {{trKey("bulletin_line_income_tax"), employe.impotRevenu},
                                                {trKey("bulletin_line_health_insurance"), employe.mutuelleSante},
                                                {trKey("bulletin_line_life_insurance"), employe.assuranceVie}};
    for (const auto& [key, amount] : fixed)
        if (amount > 0) lines.push_back(ligne(key, LT::deduction, S, 1, 0, amount));

    // A line appended after this loop would be listed but missing from the totals.
    for (const LignePaie& l : lines) {
        out.brut += l.gain;
        out.retenues += l.retenue;
    }
    out.net = out.brut - out.retenues;
    out.sansHeures = mois.heuresNormales == 0 && H == 0;
    return out;
}

}  // namespace BulletinCalcul
