#pragma once

#include "hr/absence_form_screen.h"
#include "hr/ui/hr_request_form_page.h"

class AbsenceFormState;

// The absences page's form: the employee, the kind, the two days and the justification.
class AbsenceFormPage : public HrRequestFormPage {
    Q_OBJECT
public:
    AbsenceFormPage(HrUiSources sources, const AbsenceFormScreen::Args& args, Navigator& nav, Answer answer, QWidget* parent = nullptr);
    AbsenceFormState& state() const;

protected:
    HrRequestFormState::Outcome runSave() override;
};

// Registers the form for nav.open<AbsenceFormScreen>; what the sources name outlives it.
void registerAbsenceFormScreen(HrUiSources sources);
