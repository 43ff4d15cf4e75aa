#pragma once

#include "hr/employer_form_screen.h"
#include "hr/ui/hr_ui_sources.h"
#include "ui/module_sheet_page.h"

#include <QHash>

#include <functional>
#include <memory>

class EmployerAvatar;
class EmployerFormState;
class FieldBox;
class Navigator;
class QBoxLayout;
class QCheckBox;
class QScrollArea;
class QVBoxLayout;

// The employee sheet on the navigator's stack, risen from the bottom: the photo, the personal
// and professional fields, the pay with its folded extras, and the folded tax and bank panels.
// A save answers the employee's id and leaves the stack; cancel leaves without writing.
class EmployerFormPage : public ModuleSheetPage {
    Q_OBJECT
public:
    using Answer = std::function<void(QString employeeId)>;
    EmployerFormPage(HrUiSources sources, const EmployerFormScreen::Args& args, Navigator& nav, Answer answer, QWidget* parent = nullptr);
    ~EmployerFormPage() override;

    EmployerFormState& state() const { return *state_; }
    // Runs the save as the footer's button does.
    void save();

protected:
    void mobileChanged(bool phone) override;

private:
    QWidget* fieldWidget(const QString& name);
    QWidget* row(const QStringList& names);
    QWidget* foldable(int section, const QString& titleKey, const QString& icon, const QList<QStringList>& rows);
    void showErrors();

    HrUiSources sources_;
    std::unique_ptr<EmployerFormState> state_;
    Answer answer_;
    QWidget* footer_ = nullptr;
    EmployerAvatar* photo_ = nullptr;
    QCheckBox* consent_ = nullptr;
    QHash<QString, FieldBox*> boxes_;
    QScrollArea* scroll_ = nullptr;
    // The rows of two fields: side by side, stacked on a phone.
    QList<QBoxLayout*> rows_;
};

// Registers the sheet for nav.open<EmployerFormScreen>; what the sources name outlives it.
void registerEmployerFormScreen(HrUiSources sources);
