#pragma once

#include "hr/hr_request_form_state.h"
#include "hr/ui/hr_ui_sources.h"
#include "ui/module_sheet_page.h"
#include "roles/user_action.h"

#include <QDate>

#include <functional>
#include <optional>

class Navigator;
class QBoxLayout;
class QPlainTextEdit;
class QVBoxLayout;

// The sheet the absence, leave and bonus forms share, on the navigator's stack risen from the
// bottom: the title and subtitle, one section of fields, and the footer whose save runs the
// form's own save; saved, it answers the document's id, says so and leaves the stack; refused
// or failed, it says why and stays with its fields. Cancel leaves without writing.
class HrRequestFormPage : public ModuleSheetPage {
    Q_OBJECT
public:
    struct Look {
        QString name;  // the objects' prefix
        QString titleKey;
        QString subtitleKey;
        QString icon;
        QString sectionKey;
        UserAction pickRight = UserAction::consulterLesEmployes;
    };
    using Answer = std::function<void(QString id)>;
    ~HrRequestFormPage() override;

    HrRequestFormState& requestState() const { return *state_; }
    // Runs the save as the footer's button does.
    void save();
    // The employee picker for the shop's company, as the employee field's tap opens it.
    void pickEmployee();

protected:
    HrRequestFormPage(HrUiSources sources, Navigator& nav, HrRequestFormState* state, Look look, Answer answer, QWidget* parent);
    // Called at the end of the form's constructor with the section's fields.
    void build(const QList<QWidget*>& fields);
    virtual HrRequestFormState::Outcome runSave() = 0;

    // The employee field, shown again when the choice changes; inactive when the form cannot pick.
    QWidget* employeeField();
    // A date field, shown again with each pick.
    QWidget* dateField(const QString& labelKey, const QString& name, std::function<std::optional<QDate>()> value,
                       std::function<void(const QDate&)> picked);
    // Two fields side by side, stacked on a phone.
    QWidget* pair(QWidget* a, QWidget* b);
    static QPlainTextEdit* lines(const QString& name, int count);

    void mobileChanged(bool phone) override;

    HrUiSources sources_;

private:

    HrRequestFormState* state_;
    Look look_;
    Answer answer_;
    QWidget* footer_ = nullptr;
    QList<QBoxLayout*> rows_;
};
