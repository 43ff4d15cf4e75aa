#pragma once

#include <QWidget>

class QVBoxLayout;
class SwitchButton;
class ToastCenter;
class UsersPageState;

// The selected user: his actions, his account's status and his orders.
class UserDetailPanel : public QWidget {
    Q_OBJECT
public:
    UserDetailPanel(UsersPageState& state, ToastCenter& toasts, QWidget* parent = nullptr);
    SwitchButton* statusSwitch() const { return status_; }

private:
    void rebuild();
    void askStatus(bool active);

    UsersPageState& state_;
    ToastCenter& toasts_;
    QVBoxLayout* layout_;
    QWidget* body_ = nullptr;
    SwitchButton* status_ = nullptr;
};

// What the users page does for one user, from a table row, a card's panel or the sheet.
namespace UserActions {
void reset(QWidget* host, UsersPageState& state, ToastCenter& toasts, const QString& userId);
void edit(QWidget* host, UsersPageState& state, ToastCenter& toasts, const QString& userId);
void remove(QWidget* host, UsersPageState& state, ToastCenter& toasts, const QString& userId);
}  // namespace UserActions
