#pragma once

#include "hr/conge.h"
#include "hr/conge_service.h"
#include "hr/hr_request_form_state.h"

// The leave form without its widgets: an employee, the kind (paid leave at first), the two
// days and the reason; saved as a pending request with its working days, with gererConges.
class CongeFormState : public HrRequestFormState {
    Q_OBJECT
public:
    CongeFormState(HrSources sources, Boutique shop, QObject* parent = nullptr);

    TypeConge type() const { return type_; }
    void setType(TypeConge type) { type_ = type; }
    const std::optional<QDate>& debut() const { return debut_; }
    void setDebut(const QDate& day) { debut_ = day; emit changed(); }
    const std::optional<QDate>& fin() const { return fin_; }
    void setFin(const QDate& day) { fin_ = day; emit changed(); }
    const QString& motif() const { return motif_; }
    void setMotif(const QString& text) { motif_ = text; }

    // Missing fields: "fill_required_fields" / "invalid_form"; an end before the start:
    // "end_before_start" / "invalid_dates"; nothing is written then.
    Outcome save();

private:
    CongeService service_;
    TypeConge type_ = TypeConge::paye;
    std::optional<QDate> debut_;
    std::optional<QDate> fin_;
    QString motif_;
};
