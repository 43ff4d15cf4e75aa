#pragma once

#include "hr/avenant_form_screen.h"
#include "hr/ui/hr_ui_sources.h"
#include "ui/module_sheet_page.h"

#include <functional>
#include <memory>

class AvenantFormState;
class Navigator;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TapField;

// The amendment form on the navigator's stack, risen from the bottom: the employee (whose file
// fills the terms), the effective date, the type and the working time, the job title, the base
// salary in the shop's currency, the duration and its end for the types that have one, the
// reason and the switch that carries the terms into the employee's file. A save answers the
// amendment's id and leaves the stack.
class AvenantFormPage : public ModuleSheetPage {
    Q_OBJECT
public:
    using Answer = std::function<void(QString contratId)>;
    AvenantFormPage(HrUiSources sources, const AvenantFormScreen::Args& args, Navigator& nav, Answer answer, QWidget* parent = nullptr);
    ~AvenantFormPage() override;

    AvenantFormState& state() const { return *state_; }
    void pickEmployee();
    void save();

protected:
    void mobileChanged(bool phone) override;

private:
    void showValues();

    HrUiSources sources_;
    std::unique_ptr<AvenantFormState> state_;
    Answer answer_;
    QVBoxLayout* employeeHost_;
    TapField* date_;
    QBoxLayout* choicesRow_;
    QWidget* durationBox_;
    QLineEdit* duration_;
    QWidget* endBox_;
    QLineEdit* end_;
    QLineEdit* poste_;
    QLineEdit* salary_;
    QPushButton* save_;
};

// Registers the form for nav.open<AvenantFormScreen>; what the sources name outlives it.
void registerAvenantFormScreen(HrUiSources sources);
