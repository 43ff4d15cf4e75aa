#pragma once

#include "hr/prime_form_screen.h"
#include "hr/ui/hr_request_form_page.h"

class FormState;
class PrimeFormState;

// The bonus form, for a new bonus or one to edit: the employee, the kind, the amount in the
// shop's currency, the year and month, the label, the reason, the status and the recurring flag.
class PrimeFormPage : public HrRequestFormPage {
    Q_OBJECT
public:
    PrimeFormPage(HrUiSources sources, const PrimeFormScreen::Args& args, Navigator& nav, Answer answer, QWidget* parent = nullptr);
    PrimeFormState& state() const;

protected:
    HrRequestFormState::Outcome runSave() override;

private:
    FormState* fields_;
};

// Registers the form for nav.open<PrimeFormScreen>; what the sources name outlives it.
void registerPrimeFormScreen(HrUiSources sources);
