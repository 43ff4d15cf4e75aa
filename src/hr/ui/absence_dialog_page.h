#pragma once

#include "hr/absence_dialog_screen.h"
#include "hr/ui/hr_ui_sources.h"

#include <QHash>
#include <QWidget>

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
class AbsenceDialogPage : public QWidget {
    Q_OBJECT
public:
    using Answer = std::function<void(QString absenceId)>;
    static constexpr int topGap = 40;

    AbsenceDialogPage(HrUiSources sources, const AbsenceDialogScreen::Args& args, Navigator& nav, Answer answer, QWidget* parent = nullptr);
    ~AbsenceDialogPage() override;

    AbsenceDialogState& state() const { return *state_; }
    void save();
    void pickDocument();
    void downloadStored();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* dateField(const QString& name);
    void showErrors();
    void place();

    HrUiSources sources_;
    std::unique_ptr<AbsenceDialogState> state_;
    Navigator& nav_;
    Answer answer_;
    QWidget* panel_;
    QWidget* footer_ = nullptr;
    QPushButton* document_ = nullptr;
    QBoxLayout* dates_ = nullptr;
    QHash<QString, FieldBox*> boxes_;
    bool mobile_ = false;
};

// Registers the form for nav.open<AbsenceDialogScreen>; what the sources name outlives it.
void registerAbsenceDialogScreen(HrUiSources sources);
