#pragma once

#include "hr/absence_dialog_screen.h"
#include "hr/ui/hr_ui_sources.h"
#include "ui/module_sheet_page.h"

#include <QHash>

#include <functional>
#include <memory>

class AbsenceDialogState;
class FieldBox;
class Navigator;
class QBoxLayout;
class QPushButton;
class TapField;

// The absence form on the navigator's stack, risen from the bottom: the kind, the two days side
// by side, the comment, the stored document with its download, the document to add, then cancel
// and save. A save answers the absence's id and leaves the stack; a failure says why and keeps
// what was typed.
class AbsenceDialogPage : public ModuleSheetPage {
    Q_OBJECT
public:
    using Answer = std::function<void(QString absenceId)>;

    AbsenceDialogPage(HrUiSources sources, const AbsenceDialogScreen::Args& args, Navigator& nav, Answer answer, QWidget* parent = nullptr);
    ~AbsenceDialogPage() override;

    AbsenceDialogState& state() const { return *state_; }
    void save();
    void pickDocument();
    void downloadStored();

protected:
    int sheetHeight() const override;
    void mobileChanged(bool phone) override;

private:
    QWidget* dateField(const QString& name);
    void showErrors();

    HrUiSources sources_;
    std::unique_ptr<AbsenceDialogState> state_;
    Answer answer_;
    QWidget* footer_ = nullptr;
    QPushButton* document_ = nullptr;
    QBoxLayout* dates_ = nullptr;
    QHash<QString, FieldBox*> boxes_;
};

// Registers the form for nav.open<AbsenceDialogScreen>; what the sources name outlives it.
void registerAbsenceDialogScreen(HrUiSources sources);
