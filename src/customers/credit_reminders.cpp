/*
 * Selects the orders due a credit reminder on one day, turns each into a card, and writes the
 * later date when a reminder is moved. The cards a user hides are kept apart, as one list per shop
 * in the device's key-value store, stamped with a day number. ignore() builds on ignoredOn(), so
 * the stamp is tested before the list is added to, and a list from another day is replaced, not
 * extended.
 */
#include "customers/credit_reminders.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/local_keys.h"
#include "orders/client_keys.h"
#include "orders/commande.h"
#include "orders/commande_keys.h"
#include "platform/key_value_store.h"

namespace {
namespace K = CommandeKeys;
namespace I = LocalKeys::CreditRemindersIgnored;
using docdb::Value;

// Only the type is tested: a missing value or a number gives the fallback, while an empty string
// is returned as it is.
QString textOr(const Value& v, const QString& fallback) { return v.isString() ? v.toString() : fallback; }
}  // namespace

namespace CreditReminders {

docdb::Query query(const docdb::Database& db, const QString& shopId, const QDate& day) {
    return db.collection(K::collection)
        .whereEqualTo(K::boutiqueId, shopId)
        .whereGreaterThan(K::credit, qint64(0))
        .whereGreaterThanOrEqualTo(K::dateRappel, Value(day.startOfDay()))
        .whereLessThanOrEqualTo(K::dateRappel, Value(QDateTime(day, QTime(23, 59, 59))))
        .whereEqualTo(K::proFormat, false)
        .whereEqualTo(K::trashed, false);
}

bool shows(const docdb::Map& order) { return !Commande::isCurrencyArchived(order); }

Card card(const docdb::DocumentSnapshot& doc) {
    const docdb::Map& m = doc.data();
    const docdb::Map client = m.value(K::client).toMap();
    Card c;
    c.id = doc.id();
    c.nom = textOr(client.value(ClientKeys::nom), T("unknown_client"));
    c.telephone = textOr(client.value(ClientKeys::telephone), QString());
    c.numero = textOr(m.value(K::numeroCommande), QString());
    c.credit = Commande::parseMoneyField(m.value(K::credit));
    const Value date = m.value(K::dateCommande);
    if (date.isTimestamp()) c.dateCommande = date.toDateTime();
    return c;
}

// The cast comes before the product, since 86400 s per day would overflow a 32-bit int from 24856
// days on. With days = 3, 10 March 22:00 becomes 13 March 22:00, then 13 March 00:00.
QDateTime postponedTo(const QDateTime& now, int days) { return midnightOf(now.addSecs(qint64(days) * 24 * 3600).date()); }

QDateTime midnightOf(const QDate& day) { return day.startOfDay(); }

QString postponedMessage(int days) {
    // The plural mark is empty below 2: 1 gives no "s", 2 gives one.
    return T("reminder_modified_message")
        .replace(QStringLiteral("{days}"), QString::number(days))
        .replace(QStringLiteral("{s}"), days < 2 ? QString() : QStringLiteral("s"));
}

QString movedToMessage(const QDate& day) {
    return T("reminder_modified_date").replace(QStringLiteral("{date}"), Dates::dateFormat(day.toString(Qt::ISODate)));
}

PickerDays pickerDays(const QDateTime& now) {
    return {now.date(), now.addDays(365).date(), now.addDays(1).date()};
}

QCoro::Task<void> moveReminder(docdb::Database db, QString orderId, QDateTime at) {
    docdb::Map patch;
    // The patch holds this one field, so the order's credit and payments are not part of the
    // write.
    patch.insert(K::dateRappel, Value(at));
    QCoro::Task<void> updating = db.collection(K::collection).doc(orderId).update(patch);
    co_await std::move(updating);
}

QSet<QString> ignoredOn(const platform::KeyValueStore& store, const QString& shopId, const QDate& today) {
    const Value kept = store.read(LocalKeys::creditRemindersIgnored(shopId));
    QSet<QString> out;
    if (!kept.isMap()) return out;
    const docdb::Map m = kept.toMap();
    const Value day = m.value(I::day);
    // A missing stamp counts like another day's: nothing is hidden.
    if (!day.isInt() || day.toInt() != Dates::dayKey(today)) return out;
    const Value ids = m.value(I::ids);
    for (const Value& id : ids.toArray())
        if (id.isString()) out.insert(id.toString());
    return out;
}

void ignore(platform::KeyValueStore& store, const QString& shopId, const QDate& today, const QString& orderId) {
    QSet<QString> ids = ignoredOn(store, shopId, today);
    if (ids.contains(orderId)) return;
    // The list is written back whole under today's stamp, so the first card hidden on a new day
    // drops the ids of the day before.
    ids.insert(orderId);
    docdb::Array list;
    for (const QString& id : ids) list.push_back(id);
    store.write(LocalKeys::creditRemindersIgnored(shopId),
                Value(docdb::Map{{I::day, qint64(Dates::dayKey(today))}, {I::ids, std::move(list)}}));
}

}  // namespace CreditReminders
