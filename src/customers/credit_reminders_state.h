#pragma once

#include "customers/credit_reminders.h"
#include "session/boutique.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>
#include <vector>

class SessionUserSource;
namespace platform {
class Clock;
class KeyValueStore;
}  // namespace platform

// The reminder cards of the sheet, from the last snapshot of its listener; the title is the
// customer's name.
class CreditReminderModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setCards(std::vector<CreditReminders::Card> cards);
    const CreditReminders::Card* at(int row) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<CreditReminders::Card> cards_;
};

// The credit reminders sheet without its widgets: its own listener on the day it was opened
// (bounds fixed then, so a sheet left open past midnight keeps that day's list), the cards it
// shows, and the moves and hiding of a reminder. In an archive it listens to nothing and shows
// none.
class CreditRemindersState : public QObject {
    Q_OBJECT
public:
    struct Sources {
        docdb::Database db;
        platform::KeyValueStore& store;
        platform::Clock& clock;
        const SessionUserSource& session;
    };
    CreditRemindersState(Boutique shop, bool archiveMode, Sources sources, QObject* parent = nullptr);
    ~CreditRemindersState() override;

    const Boutique& shop() const { return shop_; }
    const QDate& day() const { return day_; }
    // The first snapshot is awaited.
    bool loading() const { return loading_; }
    CreditReminderModel* model() const { return model_; }

    struct Outcome {
        bool ok = false;
        QString message;
        QString title;
    };
    // The reminder moved to the midnight of now + days × 24 h.
    QCoro::Task<Outcome> postpone(QString orderId, int days);
    // The picker's days, from the clock now.
    CreditReminders::PickerDays pickerDays() const;
    // The reminder moved to the midnight of the chosen day.
    QCoro::Task<Outcome> moveTo(QString orderId, QDate day);
    // The card hidden on this device until midnight.
    void ignoreToday(const QString& orderId);
    // The listener ends (the sheet closes).
    void close();

signals:
    void changed();
    // A card was hidden: the page's count follows.
    void ignored(const QString& orderId);

private:
    void apply();
    bool mayMove() const;

    Boutique shop_;
    Sources sources_;
    QDate day_;
    CreditReminderModel* model_;
    docdb::ListenerRegistration registration_;
    std::vector<docdb::DocumentSnapshot> docs_;
    bool loading_ = false;
};
