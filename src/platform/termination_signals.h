#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// SIGTERM and SIGINT turned into a signal on the event loop, so a process asked to stop ends
// as a normal quit (its cleanup runs) instead of being cut off. One per process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    bool installed() const { return notifier_ != nullptr; }

signals:
    void requested(int signal);

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace platform
