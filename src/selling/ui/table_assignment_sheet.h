#pragma once

#include "selling/selling_types.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class TableAssignmentState;
class QPushButton;
class UserSearchField;
class ToastCenter;

// The table, server and customer sheet of a new restaurant order. Only its buttons close it:
// finish answers the choices, cancel answers "user_close".
class TableAssignmentSheet : public QWidget {
    Q_OBJECT
public:
    // The sheet shares the state: a closing sheet may outlive the screen's hold on it.
    TableAssignmentSheet(std::shared_ptr<TableAssignmentState> state, bool mobile, ToastCenter& toasts, QWidget* parent = nullptr);

    // Shows the sheet over host's window and completes when a button closed it.
    static QCoro::Task<RestaurantAssignment> show(QWidget* host, std::shared_ptr<TableAssignmentState> state, bool mobile,
                                                  ToastCenter& toasts);

    QPushButton* nextButton() const { return next_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The table or server cards of the step shown, by their names.
    QList<QPushButton*> cards() const;
    // The customer picker of the last step; it lives as long as the sheet, so a choice keeps
    // its text while the steps are redrawn.
    UserSearchField* clientSearch() const { return clientSearch_; }

signals:
    void finished(bool userClose);

private:
    void rebuild();
    QWidget* header();
    QWidget* tableStep();
    QWidget* serverStep();
    QWidget* clientStep();
    void readServers();

    std::shared_ptr<TableAssignmentState> hold_;
    TableAssignmentState& state_;
    bool mobile_;
    ToastCenter& toasts_;
    class QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    QPushButton* back_;
    QPushButton* next_;
    QPushButton* cancel_;
    int serversReadFor_ = -1;
    UserSearchField* clientSearch_ = nullptr;
};
