#pragma once

#include "clock/clock.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>

// A keyboard-wedge reader types a code as fast keystrokes ended by Enter. This gathers the
// printable characters typed less than 200 ms apart; a longer pause starts a new run, so a
// person typing is never taken for a reader.
class BarcodeWedge {
public:
    static constexpr qint64 kMaxGapMs = 200;

    // A screen taking scans: canHandle says whether it may take one now.
    struct Subscriber {
        std::function<bool()> canHandle;
        std::function<void(const QString& code)> onScan;
    };

    explicit BarcodeWedge(platform::Clock& clock) : clock_(clock) {}

    // A printable character; returns true when it starts a new run.
    bool feedChar(QChar c);
    // Enter: the run when it is not empty and its last character came in time, else none. The
    // run is cleared either way.
    std::optional<QString> feedEnter();
    // The characters of the run under way (stale runs are still reported until the next key).
    const QString& pending() const { return run_; }

    int subscribe(Subscriber subscriber);
    void unsubscribe(int id);
    bool anyCanHandle() const;
    // Hands the code to the most recent subscriber able to take it; false when none could.
    bool dispatch(const QString& code);

private:
    bool inTime() const;

    platform::Clock& clock_;
    QString run_;
    qint64 lastAt_ = 0;
    int nextId_ = 1;
    std::map<int, Subscriber> subscribers_;
};
