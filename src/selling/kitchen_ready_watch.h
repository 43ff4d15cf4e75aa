#pragma once

#include "clock/clock.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class DisplayServices;

// The kitchen side of a restaurant's selling screen: every few seconds the tickets the kitchen
// made ready since the last look are told once each, at the top of the screen.
class KitchenReadyWatch {
public:
    static constexpr int kPollMs = 4000;
    // shown: whether the screen is on top (a hidden screen tells nothing and keeps its time);
    // notice: the green notice with its title and text.
    KitchenReadyWatch(std::shared_ptr<DisplayServices> displays, platform::Clock& clock, std::function<bool()> shown,
                      std::function<void(QString title, QString text)> notice);
    ~KitchenReadyWatch();

    // Looks every kPollMs until destroyed.
    void startPolling();
    void check();

    const QSet<QString>& alerted() const { return alerted_; }
    qint64 lastCheckMs() const { return lastCheckMs_; }

private:
    void schedule();

    std::shared_ptr<DisplayServices> displays_;
    platform::Clock& clock_;
    std::function<bool()> shown_;
    std::function<void(QString, QString)> notice_;
    std::unique_ptr<platform::Timer> timer_;
    qint64 lastCheckMs_ = 0;
    QSet<QString> alerted_;
};
