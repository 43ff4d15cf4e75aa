#pragma once

#include "trucks/camion_form_screen.h"
#include "trucks/truck_sources.h"
#include "trucks/ui/camion_form_frame.h"

#include <functional>

class CamionFormState;
class FieldBox;
class FormState;
class QLabel;
class QPushButton;
class QWidget;
class ToastCenter;

// The two-step truck form over its state: the header, the step counter with its two bars, the
// step's title, the fields of both steps (those of the hidden step kept), and the back and next
// buttons.
class CamionFormPage : public CamionFormFrame {
    Q_OBJECT
public:
    CamionFormPage(TruckSources sources, ToastCenter& toasts, CamionFormScreen::Args args, std::function<void(QString)> answer,
                   std::function<void()> close, QWidget* parent = nullptr);
    ~CamionFormPage() override;

    CamionFormState& state() const { return *state_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* nextButton() const { return next_; }

private:
    void refresh();

    CamionFormState* state_;
    FormState* form_;
    ToastCenter& toasts_;
    std::function<void(QString)> answer_;
    std::function<void()> close_;
    QLabel* counter_ = nullptr;
    QList<QWidget*> bars_;
    QLabel* stepTitle_ = nullptr;
    QWidget* identity_ = nullptr;
    QWidget* driver_ = nullptr;
    QHash<QString, FieldBox*> boxes_;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    bool waiting_ = false;
};

void registerCamionFormScreen(TruckSources sources, ToastCenter& toasts);
