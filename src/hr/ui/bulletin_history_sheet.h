#pragma once

#include <QWidget>

#include <memory>

class BottomSheet;
class EmployerSheetState;
class QListView;
class RhHistoryDelegate;
class ToastCenter;

// An employee's payslips in a sheet: the live list of 10 a page, each with its month, status,
// date and net pay, and the view, download and print buttons; empty, the generation button.
class BulletinHistorySheet : public QWidget {
    Q_OBJECT
public:
    BulletinHistorySheet(std::shared_ptr<EmployerSheetState> state, ToastCenter& toasts, QWidget* parent = nullptr);

    // Opens the sheet over context; none (and the refusal's toast) without the right.
    static BottomSheet* open(QWidget* context, std::shared_ptr<EmployerSheetState> state, ToastCenter& toasts);

    QListView* list() const { return list_; }
    RhHistoryDelegate* delegate() const { return delegate_; }
    void view(int row);
    void download(int row);
    void print(int row);

private:
    std::shared_ptr<EmployerSheetState> state_;
    ToastCenter& toasts_;
    QListView* list_;
    RhHistoryDelegate* delegate_;
};
