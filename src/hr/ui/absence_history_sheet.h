#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class BottomSheet;
class EmployerSheetState;
class QListView;
class RhHistoryDelegate;
class ToastCenter;

// An employee's absences in a sheet: the live list of 10 a page, each with its kind, status, days
// and justification, approve and refuse on a pending one for a holder of validerAbsences, the
// form on a tap and "new_absence" for a holder of gererAbsences.
class AbsenceHistorySheet : public QWidget {
    Q_OBJECT
public:
    AbsenceHistorySheet(std::shared_ptr<EmployerSheetState> state, ToastCenter& toasts, QWidget* parent = nullptr);

    // Opens the sheet over context; none (and the refusal's toast) without the right.
    static BottomSheet* open(QWidget* context, std::shared_ptr<EmployerSheetState> state, ToastCenter& toasts);

    QListView* list() const { return list_; }
    RhHistoryDelegate* delegate() const { return delegate_; }
    void tapRow(int row);
    void decide(int row, bool approve);
    // Closes the sheet, then opens the form for a new absence.
    void newAbsence();

private:
    std::shared_ptr<EmployerSheetState> state_;
    ToastCenter& toasts_;
    QListView* list_;
    RhHistoryDelegate* delegate_;
};
