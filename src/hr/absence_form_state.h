#pragma once

#include "hr/absence.h"
#include "hr/absence_service.h"
#include "hr/hr_request_form_state.h"

// The absences page's form without its widgets: an employee, the kind (sick leave at first),
// the two days and the justification; saved as a pending absence with gererAbsences.
class AbsenceFormState : public HrRequestFormState {
    Q_OBJECT
public:
    AbsenceFormState(HrSources sources, Boutique shop, QObject* parent = nullptr);

    TypeAbsence type() const { return type_; }
    void setType(TypeAbsence type) { type_ = type; }
    const std::optional<QDate>& debut() const { return debut_; }
    void setDebut(const QDate& day) { debut_ = day; emit changed(); }
    const std::optional<QDate>& fin() const { return fin_; }
    void setFin(const QDate& day) { fin_ = day; emit changed(); }
    const QString& justification() const { return justification_; }
    void setJustification(const QString& text) { justification_ = text; }

    // Missing fields: "fill_required_fields" / "invalid_form"; an end before the start:
    // "end_before_start" / "invalid_dates"; nothing is written then.
    Outcome save();

private:
    AbsenceService service_;
    TypeAbsence type_ = TypeAbsence::maladie;
    std::optional<QDate> debut_;
    std::optional<QDate> fin_;
    QString justification_;
};
