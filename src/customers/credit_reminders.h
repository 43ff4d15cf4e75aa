#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>

namespace platform {
class KeyValueStore;
}

// The day's credit reminders of a shop: the orders whose "date_rappel" falls on the day, what a
// reminder card reads of them, the moves of a reminder to a later day, and the cards hidden on
// this device for the rest of a day.
namespace CreditReminders {

// The shop's unpaid, untrashed sales whose reminder falls between 00:00:00 and 23:59:59 of day
// (local). Two inequalities: the shop's composite on "credit" serves it, "date_rappel" being
// tested on each order with credit.
docdb::Query query(const docdb::Database& db, const QString& shopId, const QDate& day);

// Listed and counted: the orders the query gives, but those of a currency change's archive.
bool shows(const docdb::Map& order);

// What a card shows of an order.
struct Card {
    QString id;
    QString nom;        // "unknown_client" translated when the customer has none
    QString telephone;  // empty when none
    QString numero;
    qint64 credit = 0;
    QDateTime dateCommande;  // invalid when none
};
Card card(const docdb::DocumentSnapshot& doc);

// Local midnight of the day now + days × 24 h falls on.
QDateTime postponedTo(const QDateTime& now, int days);
// Local midnight of day.
QDateTime midnightOf(const QDate& day);
// "reminder_modified_message" with its "{days}" and "{s}".
QString postponedMessage(int days);
// "reminder_modified_date" with its "{date}".
QString movedToMessage(const QDate& day);

// The days the picker offers and the one it opens on.
struct PickerDays {
    QDate first, last, initial;
};
PickerDays pickerDays(const QDateTime& now);

// The order's reminder moved to at: a plain update, awaited until the database confirms it.
QCoro::Task<void> moveReminder(docdb::Database db, QString orderId, QDateTime at);

// The orders hidden on this device for today; another day's list counts as none.
QSet<QString> ignoredOn(const platform::KeyValueStore& store, const QString& shopId, const QDate& today);
void ignore(platform::KeyValueStore& store, const QString& shopId, const QDate& today, const QString& orderId);

}  // namespace CreditReminders
