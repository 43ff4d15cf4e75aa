#pragma once

#include "suppliers/internet_probe.h"

#include <QCoro/QCoroSignal>
#include <QObject>

// Answers what it is told; held, a probe waits until release(), so a second tap can land while
// the first save is still asking.
class FakeInternetProbe : public InternetProbe {
public:
    bool reachable = true;
    bool hold = false;
    int asked = 0;

    QCoro::Task<bool> isInternet() override {
        ++asked;
        if (hold) co_await qCoro(&gate_, &QObject::objectNameChanged);
        co_return reachable;
    }
    void release() {
        hold = false;
        gate_.setObjectName(QString::number(++releases_));
    }

private:
    QObject gate_;
    int releases_ = 0;
};
