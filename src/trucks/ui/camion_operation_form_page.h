#pragma once

#include "trucks/camion_operation_form_screen.h"
#include "trucks/truck_sources.h"
#include "trucks/ui/camion_form_frame.h"

#include <QPointer>

#include <functional>

class CamionOperationFormState;
class CalendarDialog;
class FieldBox;
class FormState;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QProgressBar;
class QWidget;
class TapField;
class ToastCenter;

// The form recording an income or an expense over its state, in the kind's colour: the header
// with the truck, the category chips (a thin bar while the shop's own load), the "autre" field,
// the amount as a money field of the shop's currency, the day, the note, cancel and save.
class CamionOperationFormPage : public CamionFormFrame {
    Q_OBJECT
public:
    CamionOperationFormPage(TruckSources sources, ToastCenter& toasts, CamionOperationFormScreen::Args args,
                            std::function<void(CamionOperation)> answer, std::function<void()> close, QWidget* parent = nullptr);
    ~CamionOperationFormPage() override;

    CamionOperationFormState& state() const { return *state_; }
    QColor accent() const;
    // The date picker, while it is open.
    CalendarDialog* datePicker() const;
    void pickDate();

private:
    void refresh();
    void rebuildChips();

    CamionOperationFormState* state_;
    FormState* form_;
    ToastCenter& toasts_;
    std::function<void(CamionOperation)> answer_;
    std::function<void()> close_;
    QProgressBar* loadingBar_ = nullptr;
    QWidget* chips_ = nullptr;
    QStringList shownCategories_;
    QString shownCategorie_;
    QWidget* autre_ = nullptr;
    FieldBox* autreBox_ = nullptr;
    FieldBox* montantBox_ = nullptr;
    TapField* date_ = nullptr;
    QPointer<CalendarDialog> picker_;
    bool waiting_ = false;
};

void registerCamionOperationFormScreen(TruckSources sources, ToastCenter& toasts);
