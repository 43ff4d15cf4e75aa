#pragma once

#include "hr/employer.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>

class EmployerSheetState;
class ProduitImageLoader;
class ToastCenter;

// What the employees page shows of one employee, in its pane or in the sheet: the profile header
// (the pane's only), the contact and job sections, and the buttons to the absences, the
// payslips, the payslip generation and, for who may, the employee form and the deletion.
class EmployerDetailView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> edit;    // none: not shown
        std::function<void()> remove;  // none: not shown
    };
    EmployerDetailView(std::shared_ptr<EmployerSheetState> state, QColor statusColor, ProduitImageLoader* images, ToastCenter& toasts,
                       Actions actions, bool showProfileHeader = true, QWidget* parent = nullptr);

    EmployerSheetState& state() const { return *state_; }
    void openAbsences();
    void openBulletins();
    // The payslip form, or the refusal's toast.
    void generate();

private:
    std::shared_ptr<EmployerSheetState> state_;
    ToastCenter& toasts_;
};
