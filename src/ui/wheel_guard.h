#pragma once

#include <QObject>

class QApplication;

// A wheel turned over a list box or a number box the user has not picked scrolls what holds
// it, so scrolling a form never changes a value under the pointer (a chosen box still turns).
class WheelGuard : public QObject {
public:
    static void install(QApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
