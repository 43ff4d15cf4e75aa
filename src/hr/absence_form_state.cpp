/*
 * Checks a new absence's employee and days, then hands the base's write() a lambda that creates
 * the record through the service and gives back its id.
 */
#include "hr/absence_form_state.h"

#include "hr/absence_keys.h"
#include "hr/employer_copy.h"

AbsenceFormState::AbsenceFormState(HrSources sources, Boutique shop, QObject* parent)
    : HrRequestFormState(sources, std::move(shop), parent), service_(sources) {}

HrRequestFormState::Outcome AbsenceFormState::save() {
    // Must stay ahead of the lambda, which dereferences both days. Equal days pass the next test.
    if (!employee() || !debut_ || !fin_) return refusal("fill_required_fields", "invalid_form");
    if (*fin_ < *debut_) return refusal("end_before_start", "invalid_dates");
    const Employer who = *employee();
    return write(
        [&] {
            docdb::Map data{{AbsenceKeys::employer, EmployerCopy::of(who).embedded()},
                            {AbsenceKeys::dateDebut, dayValue(*debut_)},
                            {AbsenceKeys::dateFin, dayValue(*fin_)},
                            {AbsenceKeys::type, TypeAbsences::key(type_)},
                            {AbsenceKeys::justification, justification_.trimmed()}};
            return service_.create(std::move(data)).id();
        },
        "absence_saved");
}
