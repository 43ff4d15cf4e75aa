#pragma once

#include <QObject>

class QGuiApplication;
class QWindow;

// Whether the application is in the foreground, and when it comes back: the application's
// state turning active, or a watched window being shown. The wiring hands the application in;
// without one (a headless test) nothing is in the foreground until a watched window shows.
class AppForeground : public QObject {
    Q_OBJECT
public:
    explicit AppForeground(QGuiApplication* app, QObject* parent = nullptr);
    virtual bool isResumed() const;
    // The window whose show event also counts as coming back.
    void watchWindow(QWindow* window);

signals:
    void resumed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGuiApplication* app_;
};
