#pragma once

#include <QObject>

class QWindow;

// Whether the application is in the foreground, and when it comes back: the application's
// state turning active, or a watched window being shown. Tests hand a fake that says so.
class AppForeground : public QObject {
    Q_OBJECT
public:
    explicit AppForeground(QObject* parent = nullptr);
    virtual bool isResumed() const;
    // The window whose show event also counts as coming back.
    void watchWindow(QWindow* window);

signals:
    void resumed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
