#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>

#include "clock/clock.h"

// The application's toasts: each is shown at the bottom of the window for 3 seconds (timed on
// the clock given, so tests move time instead of waiting). The state lives here; ToastLayer
// draws it.
class ToastCenter : public QObject {
    Q_OBJECT
public:
    enum class Kind { Error, Success, Info };
    struct Toast {
        int id = 0;
        Kind kind = Kind::Info;
        QString title;
        QString message;
    };
    static constexpr int durationMs = 3000;
    static constexpr int sideMargin = 16;
    static constexpr int bottomMargin = 24;

    // clock outlives the center.
    explicit ToastCenter(platform::Clock& clock, QObject* parent = nullptr) : QObject(parent), clock_(clock) {}

    int show(Kind kind, const QString& title, const QString& message);
    void dismiss(int id);
    void clear();
    QList<Toast> visible() const { return toasts_; }

    static QColor background(Kind kind);
    // The width a toast may take in a window: half of it on a tablet-sized window, else the
    // window less the side margins.
    static int maxWidth(int windowWidth, bool tablet);

signals:
    void changed();

private:
    platform::Clock& clock_;
    QList<Toast> toasts_;
    std::map<int, std::unique_ptr<platform::Timer>> timers_;
    int nextId_ = 1;
};

// Draws the toasts over a window, above every other layer; it lets every touch through.
class ToastLayer : public QWidget {
    Q_OBJECT
public:
    // The layer of a window drawing center's toasts, created on first use.
    static ToastLayer* of(QWidget* window, ToastCenter& center);
    QRect toastRect(int index) const;  // for tests and the gallery

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ToastLayer(QWidget* window, ToastCenter& center);
    ToastCenter& center_;
    int toastHeight(const ToastCenter::Toast& t, int width) const;
};
