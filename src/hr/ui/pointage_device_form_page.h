#pragma once

#include "hr/pointage_device_form_screen.h"
#include "hr/ui/hr_ui_sources.h"
#include "ui/module_sheet_page.h"

#include <QHash>

#include <functional>
#include <memory>

class FieldBox;
class Navigator;
class PointageDeviceFormState;
class QLabel;
class QLineEdit;
class QPushButton;

// The terminal form on the navigator's stack, risen from the bottom: the terminal's name,
// serial number and make, its network address and port, and for an existing one its active
// switch and the push-address card (shown, copied to the clipboard). A save answers the
// terminal's id and leaves the stack; cancel leaves without writing.
class PointageDeviceFormPage : public ModuleSheetPage {
    Q_OBJECT
public:
    using Answer = std::function<void(QString deviceId)>;
    PointageDeviceFormPage(HrUiSources sources, const PointageDeviceFormScreen::Args& args, Navigator& nav, Answer answer,
                           QWidget* parent = nullptr);
    ~PointageDeviceFormPage() override;

    PointageDeviceFormState& state() const { return *state_; }
    // As the footer's button does.
    void save();
    // As the card's copy button does.
    void copyServerAddress();

private:
    QWidget* textField(const QString& name, const QString& labelKey, bool numeric);
    QWidget* addressCard();
    void showAddress();
    void showErrors();

    HrUiSources sources_;
    std::unique_ptr<PointageDeviceFormState> state_;
    Answer answer_;
    QHash<QString, FieldBox*> boxes_;
    QLineEdit* address_ = nullptr;
    QLabel* notice_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* retry_ = nullptr;
};

// Registers the sheet for nav.open<PointageDeviceFormScreen>; what the sources name outlives it.
void registerPointageDeviceFormScreen(HrUiSources sources);
