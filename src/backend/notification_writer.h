#pragma once

#include "docdb/client.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>

namespace platform {
class Clock;
}

namespace backend {

// Writes "boutique_notifications"/<order id> once for every order added to "commandes", from
// the database's change logs (each enterprise's and the shared one). It remembers the last
// entry it handled of each (in its state file), so an order added while it was stopped is
// notified at the next start; on its very first start it begins at the logs' ends, so past
// orders raise nothing, and a log begun later is read from its start.
class NotificationWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 1000;

    // Reads the remembered position from stateFile (empty: kept in memory only).
    // clock stamps the first start, and outlives the writer.
    NotificationWriter(std::shared_ptr<docdb::Client> db, QString stateFile, platform::Clock& clock,
                       QObject* parent = nullptr);

    // Drains the log, then keeps polling it.
    void start();
    // Handles every change after the remembered one; concurrent calls share nothing.
    QCoro::Task<void> drain();

    // The last entry handled of a log ("" the shared one), -1 before the first start.
    qint64 position(const QString& log = QString()) const;

    // The notification document of an order, as the devices read it.
    static docdb::Map notificationFor(const QString& orderId, const docdb::Map& order);

private:
    QCoro::Task<qint64> logEnd(QString log);
    // Handles the log's entries after the remembered one.
    QCoro::Task<void> drainLog(QString log);
    QCoro::Task<void> handle(const docdb::ChangeLogEntry& entry);
    void loadState();
    void saveState() const;

    std::shared_ptr<docdb::Client> db_;
    QString stateFile_;
    platform::Clock& clock_;
    bool started_ = false;  // the state is known
    std::map<QString, qint64> after_;  // by log
    qint64 sinceMs_ = 0;   // orders dated before the first start are past orders
    bool draining_ = false;
    QTimer poll_;
};

}  // namespace backend
