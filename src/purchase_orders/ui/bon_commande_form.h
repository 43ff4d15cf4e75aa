#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class BonCommandeFormState;
class FormState;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ToastCenter;

// The four-step purchase-order form over its state: the header with the step line and the
// close button, the tappable step bar, the current step and the footer. Phones get read-only
// boxes that open the keypad; wider windows typed fields.
class BonCommandeForm : public QWidget {
    Q_OBJECT
public:
    // state and toasts outlive the form; onClose closes it without saving.
    BonCommandeForm(BonCommandeFormState& state, ToastCenter& toasts, std::function<void()> onClose, QWidget* parent = nullptr);
    ~BonCommandeForm() override;

    BonCommandeFormState& state() const { return state_; }
    bool mobileLayout() const { return mobile_; }
    // The layout for a window's size, chosen again on every build.
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildStepBar();
    QWidget* buildFooter();
    void buildBody();
    void refreshTotals();
    bool mobileForSize() const;

    BonCommandeFormState& state_;
    ToastCenter& toasts_;
    std::function<void()> onClose_;
    FormState* fields_;
    bool mobile_ = false;
    QVBoxLayout* root_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* stepBar_ = nullptr;
    QScrollArea* body_ = nullptr;
    QWidget* footer_ = nullptr;
    QList<QPointer<QLabel>> totalLabels_;  // the texts that follow the running total
};
