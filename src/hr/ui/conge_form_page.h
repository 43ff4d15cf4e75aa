#pragma once

#include "hr/conge_form_screen.h"
#include "hr/ui/hr_request_form_page.h"

class CongeFormState;

// The leave form: the employee, the kind, the two days and the reason.
class CongeFormPage : public HrRequestFormPage {
    Q_OBJECT
public:
    CongeFormPage(HrUiSources sources, const CongeFormScreen::Args& args, Navigator& nav, Answer answer, QWidget* parent = nullptr);
    CongeFormState& state() const;

protected:
    HrRequestFormState::Outcome runSave() override;
};

// Registers the form for nav.open<CongeFormScreen>; what the sources name outlives it.
void registerCongeFormScreen(HrUiSources sources);
