#pragma once

#include <QObject>

class QApplication;

// A wheel turned over a list box, a number or date box or a slider the user has not picked
// scrolls what holds it, so scrolling a form never changes a value under the pointer. A box
// turns only once the user clicked or typed in it since it took the focus: a focus that came
// by itself (a page opening, a hidden button handing it on) picks nothing. Installed once for
// the application, it holds for every form.
class WheelGuard : public QObject {
public:
    static void install(QApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
