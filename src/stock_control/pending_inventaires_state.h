#pragma once

#include "stock_control/inventaire_sync_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

// The inventories page's banner without widgets: how many counts wait on the device and their
// synchronisation, one at a time. Hidden while none waits, and when the list cannot be read.
class PendingInventairesState : public QObject {
    Q_OBJECT
public:
    explicit PendingInventairesState(InventaireSyncService service, QObject* parent = nullptr);

    int count() const { return count_; }
    bool shown() const { return count_ > 0; }
    bool syncing() const { return syncing_; }
    bool canSync() const { return service_.mayReplay(); }
    // "3 inventaire(s) en attente de synchronisation".
    QString text() const;

    // Reads the count again; an unreadable list counts none.
    void check();
    // Replays every entry, then counts again: all gone is the success toast, some left shows
    // their number, a failure the error toast. Nothing while one runs.
    QCoro::Task<void> sync();

signals:
    void changed();
    // Texts fixed as the banner shows them.
    void toast(bool success, const QString& message, const QString& title);

private:
    InventaireSyncService service_;
    int count_ = 0;
    bool syncing_ = false;
};
