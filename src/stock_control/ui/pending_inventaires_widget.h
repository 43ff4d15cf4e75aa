#pragma once

#include <QWidget>

class PendingInventairesState;
class QHBoxLayout;
class QLabel;
class QPushButton;
class Spinner;
class ToastCenter;

// The orange banner at the top of the inventories page: how many counts wait on the device and
// the button that synchronises them. Takes no space while none waits.
class PendingInventairesWidget : public QWidget {
    Q_OBJECT
public:
    PendingInventairesWidget(PendingInventairesState& state, ToastCenter& toasts, QWidget* parent = nullptr);

    QPushButton* syncButton() const { return button_; }
    QLabel* text() const { return text_; }

private:
    void refresh();

    PendingInventairesState& state_;
    ToastCenter& toasts_;
    QLabel* text_ = nullptr;
    QPushButton* button_ = nullptr;
    Spinner* spinner_ = nullptr;
};
