/*
 * Holds the values of the bonus form and turns them into one create or update. The constructor
 * fills them from the clock for a new bonus or from the existing one for an edit, and save()
 * checks them, builds the stored map and passes the write to the inherited write(). The amount
 * stays as typed text until amount() parses it in the shop's currency.
 */
#include "hr/prime_form_state.h"

#include "clock/clock.h"
#include "foundation/money_field.h"
#include "hr/employer_copy.h"
#include "hr/employer_keys.h"
#include "hr/prime_keys.h"

#include <algorithm>

// A new bonus starts on the current year and month, the month padded to two digits: March gives
// "03". For an edit the body replaces both.
PrimeFormState::PrimeFormState(HrSources sources, Boutique shop, std::optional<Prime> existing, QObject* parent)
    : HrRequestFormState(sources, std::move(shop), parent),
      service_(sources),
      existing_(std::move(existing)),
      annee_(sources.clock.now().date().year()),
      periode_(QStringLiteral("%1").arg(sources.clock.now().date().month(), 2, 10, QLatin1Char('0'))) {
    if (!existing_) return;
    const Prime& p = *existing_;
    setEmployeeName(p.employer.value(EmployerKeys::nom).toString());
    type_ = p.type;
    statut_ = p.statut;
    annee_ = p.annee;
    periode_ = p.periode;
    // The stored amount shown in the shop's currency, so that a save unchanged writes it back.
    amountText_ = MoneyField::textOfStored(p.montant, decimals());
    libelle_ = p.libelle.value_or(QString());
    motif_ = p.motif.value_or(QString());
    recurrente_ = p.recurrente;
}

int PrimeFormState::currentYear() const { return sources_.clock.now().date().year(); }

int PrimeFormState::decimals() const { return MoneyField::decimalsOf(devise()); }

std::optional<qint64> PrimeFormState::amount() const { return MoneyField::parse(amountText_.trimmed(), devise()); }

// In 2025 the choices run from 2022 to 2026. An edited bonus of 2019 adds its own year, sorted to
// the front, so the selection can still show it.
QList<int> PrimeFormState::yearChoices() const {
    const int now = currentYear();
    QList<int> years;
    for (int y = now - 3; y <= now + 1; ++y) years << y;
    if (existing_ && !years.contains(existing_->annee)) {
        years << existing_->annee;
        std::sort(years.begin(), years.end());
    }
    return years;
}

QStringList PrimeFormState::monthChoices() const {
    QStringList months;
    for (int m = 1; m <= 12; ++m) months << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    // A stored month outside "01" to "12", such as "1", is kept as a last choice.
    if (existing_ && !months.contains(existing_->periode)) months << existing_->periode;
    return months;
}

HrRequestFormState::Outcome PrimeFormState::save() {
    const std::optional<qint64> montant = amount();
    // An edit needs no chosen employee, as the bonus keeps its own. The test for a missing amount
    // must come before the amount is dereferenced; zero and negative amounts are refused too.
    if ((!isEdit() && !employee()) || !montant || *montant <= 0) return refusal("fill_required_fields", "invalid_form");
    docdb::Map data{{PrimeKeys::type, TypePrimes::key(type_)},
                    {PrimeKeys::montant, *montant},
                    {PrimeKeys::statut, StatutPrimes::key(statut_)},
                    {PrimeKeys::annee, annee_},
                    {PrimeKeys::periode, periode_},
                    {PrimeKeys::libelle, libelle_.trimmed()},
                    {PrimeKeys::motif, motif_.trimmed()},
                    {PrimeKeys::recurrente, recurrente_}};
    // The lambda holds data by reference, so it must run before save() returns. In the create
    // branch employee() has a value, because the check above refused a new bonus without one.
    return write(
        [&] {
            if (existing_) {
                service_.update(*existing_, data);
                return existing_->id;
            }
            return service_.create(data, EmployerCopy::of(*employee())).id();
        },
        "bonus_saved");
}
