#pragma once

#include "clock/clock.h"

#include <QWidget>

#include <memory>

class QBoxLayout;

// A body's entrance once its data is there: it fades in and rises from below its place, timed
// on the clock given (which outlives it) so that tests move time instead of waiting. The layout is the body's
// own, whose top margin carries the rise; both end exactly in place.
class EntranceAnimation : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int fadeMs = 800;      // opacity 0 to 1, ease in-out
        int slideMs = 600;     // from rise × the body's height below, ease-out cubic
        double rise = 0.3;
    };
    static EntranceAnimation* play(platform::Clock& clock, QWidget* body, QBoxLayout* layout, Timing timing);
    static EntranceAnimation* play(platform::Clock& clock, QWidget* body, QBoxLayout* layout) {
        return play(clock, body, layout, Timing{});
    }
    bool running() const { return running_; }

private:
    EntranceAnimation(platform::Clock& clock, QWidget* body, QBoxLayout* layout, Timing timing);
    void tick();
    void finish();

    platform::Clock& clock_;
    QWidget* body_;
    QBoxLayout* layout_;
    Timing timing_;
    qint64 startMs_;
    bool running_ = true;
    std::unique_ptr<platform::Timer> timer_;
};
