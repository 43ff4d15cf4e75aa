/*
 * Checks the leave form's fields, then hands CongeService::create a map of them with the working
 * days already counted.
 */
#include "hr/conge_form_state.h"

#include "hr/conge_keys.h"
#include "hr/employer_copy.h"

CongeFormState::CongeFormState(HrSources sources, Boutique shop, QObject* parent)
    : HrRequestFormState(sources, std::move(shop), parent), service_(sources) {}

HrRequestFormState::Outcome CongeFormState::save() {
    if (!employee() || !debut_ || !fin_) return refusal("fill_required_fields", "invalid_form");
    // Equal days pass: a leave from Monday to the same Monday is saved with 1 working day.
    if (*fin_ < *debut_) return refusal("end_before_start", "invalid_dates");
    const Employer who = *employee();
    return write(
        [&] {
            // Midnight in local time, the zone joursOuvres converts back to, so the days counted
            // are the days picked.
            const QDateTime debut(*debut_, QTime(0, 0));
            const QDateTime fin(*fin_, QTime(0, 0));
            docdb::Map data{{CongeKeys::dateDebut, docdb::Value(debut)},
                            {CongeKeys::dateFin, docdb::Value(fin)},
                            {CongeKeys::type, TypeConges::key(type_)},
                            {CongeKeys::motif, motif_.trimmed()},
                            {CongeKeys::nbJoursOuvres, Conge::joursOuvres(debut, fin)}};
            return service_.create(std::move(data), EmployerCopy::of(who)).id();
        },
        "leave_saved");
}
