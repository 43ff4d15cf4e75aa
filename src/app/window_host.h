#pragma once

#include <QObject>

class QApplication;
class QWidget;
class ToastCenter;

// Gives every top-level window of the process the same platform services (theme, toast layer,
// remembered geometry of the main window), including windows opened later.
class WindowHost : public QObject {
    Q_OBJECT
public:
    // Every window shows the toasts of toasts, which outlives the host.
    explicit WindowHost(ToastCenter& toasts);
    // The theme and the wheel guard for app, whose windows are attached when first shown.
    void install(QApplication& app);
    // Called for each window once, before it is first shown.
    void attach(QWidget* window);
    static bool isAttached(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ToastCenter& toasts_;
};
