#pragma once

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;
class ToastCenter;
struct PaiementFormIssue;

// What both supplier payment forms are laid in: a column the width of a phone, or of a sheet
// centred on a wide window, its scrolling body, the fully-paid banner, the close bar, and how
// a save's outcome is shown.
struct PaiementFormFrame {
    PaiementFormFrame(QWidget* root, bool mobile);
    QVBoxLayout* column = nullptr;
    // A scrolling body taking the column's free height.
    QVBoxLayout* scrollBody();

    // The layout the forms take on this device (the keypad on a phone).
    static bool mobileLayout();
    static QWidget* fullyPaidBanner(const QString& title, const QString& subtitle);
    static QWidget* closeBar(const QString& text, std::function<void()> onClose, bool compact);
    // The toast or dialog of the outcome; a recorded payment is answered, then the form closed.
    static void show(const PaiementFormIssue& issue, ToastCenter& toasts, QWidget* host, const std::function<void()>& onSaved,
                     const std::function<void()>& onClose);

private:
    bool mobile_;
};
