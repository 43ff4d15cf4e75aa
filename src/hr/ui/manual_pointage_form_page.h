#pragma once

#include "hr/manual_pointage_screen.h"
#include "hr/ui/hr_ui_sources.h"
#include "ui/module_sheet_page.h"

#include <functional>
#include <memory>

class ManualPointageFormState;
class Navigator;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TapField;

// The manual time entry form on the navigator's stack, risen from the bottom (at most 92 % of the
// window): the employee, the day, the entry and exit times, the break and the comment. A save
// answers the entry's id and leaves the stack; cancel leaves without writing.
class ManualPointageFormPage : public ModuleSheetPage {
    Q_OBJECT
public:
    using Answer = std::function<void(QString id)>;
    ManualPointageFormPage(HrUiSources sources, const ManualPointageScreen::Args& args, Navigator& nav, Answer answer,
                           QWidget* parent = nullptr);
    ~ManualPointageFormPage() override;

    ManualPointageFormState& state() const { return *state_; }
    // Runs the save as the footer's button does.
    void save();
    void pickEmployee();
    void pickDate();
    // The time dialog for the entry (true) or the exit.
    void pickTime(bool entree);

protected:
    int sheetHeight() const override;

private:
    void refresh();

    HrUiSources sources_;
    std::unique_ptr<ManualPointageFormState> state_;
    Answer answer_;
    QWidget* footer_ = nullptr;
    TapField* employee_ = nullptr;
    TapField* date_ = nullptr;
    TapField* entree_ = nullptr;
    TapField* sortie_ = nullptr;
    QLineEdit* break_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QLabel* nextDay_ = nullptr;
};

// Registers the form for nav.open<ManualPointageScreen>; a user without gererPointages gets no page.
void registerManualPointageScreen(HrUiSources sources);
